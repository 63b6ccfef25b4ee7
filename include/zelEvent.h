/*
 * The event loop's public face: the header every queued event begins with,
 * the event flags, event sources, the notifier's queue and one pass of the
 * loop (Zel_DoOneEvent), timers and idle callbacks, file handlers and the one
 * place where the loop waits (Zel_WaitForEvent) with its replaceable wait
 * procedure.
 *
 * Everything runs on the interpreter thread.  Event procedures, source
 * procedures, timer, idle and file procedures may all run nested loops and
 * create or delete handlers; the notifier and the handler lists are built
 * for that.  Nothing here needs perl.h.
 */
#ifndef ZEL_EVENT_H
#define ZEL_EVENT_H

#include <stdint.h>
#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the notifier ---- */

typedef struct Zel_Event Zel_Event;

/* Handles a queued event: 1 when done (the queue frees the record), 0 to
 * leave it queued for a later pass (for instance without its event type in
 * the flags). */
typedef int Zel_EventProc(Zel_Event *evPtr, int flags);

/* The header of every queued event.  The producer allocates the whole record
 * (this header first, its own fields behind it) with Zel_MemAlloc and hands it
 * to Zel_QueueEvent, which owns it from then on.  While the event is being
 * serviced its proc field reads NULL, so nested passes skip it. */
struct Zel_Event {
    Zel_EventProc *proc;
    Zel_Event *nextPtr;
};

/* Event flags.  A flags value naming no event type means all of them. */
#define ZEL_DONT_WAIT 2
#define ZEL_WINDOW_EVENTS 4
#define ZEL_FILE_EVENTS 8
#define ZEL_TIMER_EVENTS 0x10
#define ZEL_IDLE_EVENTS 0x20
#define ZEL_ALL_EVENTS (~ZEL_DONT_WAIT)

/* Where Zel_QueueEvent links an event in. */
#define ZEL_QUEUE_TAIL 0
#define ZEL_QUEUE_HEAD 1
#define ZEL_QUEUE_MARK 2 /* after the last event queued here, ahead of older tail events */

/* Service modes: whether Zel_ServiceAll may service events. */
#define ZEL_SERVICE_NONE 0
#define ZEL_SERVICE_ALL 1

/* An event source's two procedures: setup before the wait (may lower the block
 * time), check after it (queues events for what became ready or due). */
typedef void Zel_EventSetupProc(void *clientData, int flags);
typedef void Zel_EventCheckProc(void *clientData, int flags);

/* A predicate for Zel_DeleteEvents: exactly 1 deletes the event. */
typedef int Zel_EventDeleteProc(Zel_Event *evPtr, void *clientData);

void Zel_CreateEventSource(Zel_EventSetupProc *setupProc, Zel_EventCheckProc *checkProc, void *clientData);
void Zel_DeleteEventSource(Zel_EventSetupProc *setupProc, Zel_EventCheckProc *checkProc, void *clientData);
void Zel_QueueEvent(Zel_Event *evPtr, int position);
void Zel_DeleteEvents(Zel_EventDeleteProc *proc, void *clientData);
int Zel_ServiceEvent(int flags);
int Zel_GetServiceMode(void);
int Zel_SetServiceMode(int mode);
void Zel_SetMaxBlockTime(const Zel_Time *timePtr);
void Zel_NotifierSetTimer(const Zel_Time *timePtr);
int Zel_DoOneEvent(int flags);
int Zel_ServiceAll(void);

/* The notifier's nesting at a moment, and the repair after a longjmp left
 * passes begun since then abandoned (see zelNotify.cpp).  Whoever calls into
 * the notifier from code that can be unwound takes a mark first and has
 * ZelNotifierUnwind(mark) run on the way out, however it leaves. */
typedef struct ZelNotifierMark {
    int serviceDepth;
    int loopDepth;
} ZelNotifierMark;
ZelNotifierMark ZelNotifierGetMark(void);
void ZelNotifierUnwind(ZelNotifierMark mark);

/* ---- timers and idle callbacks ---- */

typedef int Zel_TimerToken; /* identifies a timer handler; never 0 */
typedef void Zel_TimerProc(void *clientData);
typedef void Zel_IdleProc(void *clientData);

Zel_TimerToken Zel_CreateTimerHandler(int milliseconds, Zel_TimerProc *proc, void *clientData);
void Zel_DeleteTimerHandler(Zel_TimerToken token);
void Zel_DoWhenIdle(Zel_IdleProc *proc, void *clientData);
void Zel_CancelIdleCall(Zel_IdleProc *proc, void *clientData);
int Zel_ServiceIdle(void);

/* The after command; it lives with the Perl binding, beside the callbacks it
 * makes. */
int Zel_AfterCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- file handlers and waiting ---- */

/* Interest and ready masks of a file handler. */
#define ZEL_READABLE 2
#define ZEL_WRITABLE 4
#define ZEL_EXCEPTION 8

/* Descriptors 0 .. ZEL_FD_LIMIT - 1 are the only ones a handler may watch. */
#define ZEL_FD_LIMIT 256
#define ZEL_FD_WORDS (ZEL_FD_LIMIT / 32)

/* Three descriptor sets, in the order readable, writable, exception (96
 * bytes); descriptor d is bit d % 32 of word d / 32 of a set. */
typedef struct ZelFdMasks {
    uint32_t sets[3][ZEL_FD_WORDS];
} ZelFdMasks;

/* Called with (client data, the ready conditions of interest) when the
 * descriptor is ready. */
typedef void Zel_FileProc(void *clientData, int mask);

/* A wait procedure in place of select: on entry masks hold the watched
 * descriptors below bound; it waits at most *blockTime (no limit when NULL,
 * zero polls), leaves in masks exactly the descriptors found ready and returns
 * how many it left, -1 on error, or ZEL_WAIT_NOTHING at once when nothing
 * could ever end a wait without limit. */
typedef int ZelWaitProc(int bound, ZelFdMasks *masks, const Zel_Time *blockTime);
enum { ZEL_WAIT_NOTHING = -2 };

/* The installed wait procedure, NULL for select.  Set and cleared by the
 * platform port. */
extern ZelWaitProc *ZelWaitHook;

/* Counts the handlers made and deleted.  A descriptor whose handler went
 * and came back with the same masks may name another file now: a wait
 * procedure that watches copies of the masks compares this count too. */
extern unsigned ZelFileHandlerChanges;

/* Run by the wait after select was interrupted by a signal, NULL for nothing.
 * The Perl binding sets it to let Perl's deferred signal handlers run; when it
 * runs, the notifier's state is consistent and the service mode is that of
 * the caller of the innermost Zel_DoOneEvent, so the hook may leave by a
 * longjmp. */
extern void (*ZelSignalCheckHook)(void);

void Zel_CreateFileHandler(int fd, int mask, Zel_FileProc *proc, void *clientData);
void Zel_DeleteFileHandler(int fd);
int Zel_WaitForEvent(const Zel_Time *timePtr);

#ifdef __cplusplus
}
#endif

#endif
