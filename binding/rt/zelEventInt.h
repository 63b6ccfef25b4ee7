/*
 * What the notifier, the timer module and the file notifier tell each other
 * and nobody else: the signal check the wait runs after an interrupted
 * select, the counter setting through which the unit tests reach the
 * wrap-around of timer tokens and idle generations, and the handler records
 * the after command holds to take its work out at once.
 */
#ifndef ZEL_EVENT_INT_H
#define ZEL_EVENT_INT_H

#include "zelEvent.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs ZelSignalCheckHook (when set) with the service mode that the
 * innermost running Zel_DoOneEvent saved put back for the duration. */
void ZelNotifierSignalCheck(void);

/* Makes the next timer token lastToken + 1 (skipping 0) and the current idle
 * generation the given one. */
void ZelTimerSetCounters(uint32_t lastToken, uint32_t idleGeneration);

typedef struct ZelTimerHandler ZelTimerHandler;
typedef struct ZelIdleHandler ZelIdleHandler;

/* Zel_CreateTimerHandler, returning the handler record; it stays valid
 * until the handler runs or is deleted, or the exit handlers run (see
 * ZelpTimerEpoch). */
ZelTimerHandler *ZelpCreateTimer(int milliseconds, Zel_TimerProc *proc, void *clientData);

/* Cancels a pending handler and frees it, in constant time. */
void ZelpDeleteTimer(ZelTimerHandler *timer);

/* Zel_DoWhenIdle, returning the queued callback's record; valid as long as
 * a timer handler's. */
ZelIdleHandler *ZelpDoWhenIdle(Zel_IdleProc *proc, void *clientData);

/* Takes a queued idle callback out and frees it, in constant time. */
void ZelpCancelIdle(ZelIdleHandler *idle);

/* The number of times the exit handlers have dropped every pending handler
 * and callback: a record obtained under another epoch is gone. */
uint32_t ZelpTimerEpoch(void);

#ifdef __cplusplus
}
#endif

#endif
