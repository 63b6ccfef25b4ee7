/*
 * The notifier: the process-wide queue of pending events, the list of event
 * sources and the block time of the coming wait, and Zel_DoOneEvent, one pass
 * of the event loop built on them.  The waiting itself is the file
 * notifier's (zelFile.cpp), timers and idle callbacks are the timer module's
 * (zelTimer.cpp).
 *
 * Re-entrancy is the design's concern: an event procedure may run a nested
 * pass, queue or delete events.  The event being serviced has its procedure
 * field cleared, so nested passes skip it and Zel_DeleteEvents knows not to
 * free it; after the call the servicer looks for it from the head again and
 * frees it itself when it is gone.  Procedures called from here may leave by
 * a longjmp, so nothing here keeps state on the stack that must be undone.
 */
#include <assert.h>
#include <string.h>
#include "zelEventInt.h"

typedef struct ZelEventSource {
    Zel_EventSetupProc *setupProc; /* may be NULL */
    Zel_EventCheckProc *checkProc; /* may be NULL */
    void *clientData;
    struct ZelEventSource *nextPtr;
} ZelEventSource;

typedef struct ZelNotifierState {
    Zel_Event *firstEventPtr;     /* queue head */
    Zel_Event *lastEventPtr;      /* queue tail */
    Zel_Event *markerEventPtr;    /* last event queued at the mark, or NULL */
    int serviceMode;              /* ZEL_SERVICE_NONE or ZEL_SERVICE_ALL */
    int blockTimeSet;             /* blockTime bounds the coming wait */
    Zel_Time blockTime;
    int inTraversal;              /* source procedures are being called */
    ZelEventSource *firstSourcePtr; /* newest source first */
    int loopServiceMode;          /* mode saved by the innermost Zel_DoOneEvent, -1 outside */
} ZelNotifierState;

static ZelNotifierState notifier;
static int notifierInitialised = 0;

/*
 * What passes in progress have changed, kept outside the C stack: an event
 * procedure may leave by a longjmp (a Perl die that no eval catches inside
 * the pass), and ZelNotifierUnwind then puts back what the abandoned passes
 * had taken away.  Nesting deeper than the records only loses the repair.
 */
#define ZEL_UNWIND_DEPTH 256
static struct {
    Zel_Event *evPtr;    /* an event in service */
    Zel_EventProc *proc; /* its procedure, cleared while it runs */
} inService[ZEL_UNWIND_DEPTH];
static int serviceDepth; /* entries of inService in use (may exceed the array) */
static struct {
    int savedMode;     /* the service mode before the loop or traversal */
    int outerLoopMode; /* loopServiceMode before it */
    int traversal;     /* a Zel_ServiceAll traversal, not a Zel_DoOneEvent */
} inLoop[ZEL_UNWIND_DEPTH];
static int loopDepth;

static void PushService(Zel_Event *evPtr, Zel_EventProc *proc) {
    if (serviceDepth < ZEL_UNWIND_DEPTH) inService[serviceDepth] = {evPtr, proc};
    serviceDepth++;
}

static void PushLoop(int savedMode, int outerLoopMode, int traversal) {
    if (loopDepth < ZEL_UNWIND_DEPTH) inLoop[loopDepth] = {savedMode, outerLoopMode, traversal};
    loopDepth++;
}

/* Exit handler: a later call starts from an empty state (queued events of
 * this life are not freed). */
static void NotifierExitProc(void *) { notifierInitialised = 0; }

/* Clears the state on the first call after start or exit. */
static void InitNotifier(void) {
    if (notifierInitialised) return;
    notifierInitialised = 1;
    memset(&notifier, 0, sizeof notifier);
    notifier.loopServiceMode = -1;
    Zel_CreateExitHandler(NotifierExitProc, NULL);
}

/* Adds a source at the head of the list, so it is set up and checked before
 * every older source.  Either procedure may be NULL. */
void Zel_CreateEventSource(Zel_EventSetupProc *setupProc, Zel_EventCheckProc *checkProc, void *clientData) {
    InitNotifier();
    ZelEventSource *source = (ZelEventSource *)Zel_MemAlloc(sizeof(ZelEventSource));
    source->setupProc = setupProc;
    source->checkProc = checkProc;
    source->clientData = clientData;
    source->nextPtr = notifier.firstSourcePtr;
    notifier.firstSourcePtr = source;
}

/* Removes the first source whose three values all match; no match does
 * nothing. */
void Zel_DeleteEventSource(Zel_EventSetupProc *setupProc, Zel_EventCheckProc *checkProc, void *clientData) {
    InitNotifier();
    for (ZelEventSource **link = &notifier.firstSourcePtr; *link; link = &(*link)->nextPtr) {
        ZelEventSource *source = *link;
        if (source->setupProc == setupProc && source->checkProc == checkProc && source->clientData == clientData) {
            *link = source->nextPtr;
            Zel_MemFree(source);
            return;
        }
    }
}

/* Links evPtr in at ZEL_QUEUE_TAIL, ZEL_QUEUE_HEAD or ZEL_QUEUE_MARK; the
 * queue owns it from now on.  Events queued at the mark keep their own order
 * and stay ahead of every tail event queued before them.  Any other position
 * frees the event at once. */
QV_HOT void Zel_QueueEvent(Zel_Event *evPtr, int position) {
    InitNotifier();
    switch (position) {
    case ZEL_QUEUE_TAIL:
        evPtr->nextPtr = NULL;
        if (notifier.firstEventPtr == NULL)
            notifier.firstEventPtr = evPtr;
        else
            notifier.lastEventPtr->nextPtr = evPtr;
        notifier.lastEventPtr = evPtr;
        break;
    case ZEL_QUEUE_HEAD:
        evPtr->nextPtr = notifier.firstEventPtr;
        if (notifier.firstEventPtr == NULL) notifier.lastEventPtr = evPtr;
        notifier.firstEventPtr = evPtr;
        break;
    case ZEL_QUEUE_MARK:
        if (notifier.markerEventPtr == NULL) {
            evPtr->nextPtr = notifier.firstEventPtr;
            notifier.firstEventPtr = evPtr;
        } else {
            evPtr->nextPtr = notifier.markerEventPtr->nextPtr;
            notifier.markerEventPtr->nextPtr = evPtr;
        }
        notifier.markerEventPtr = evPtr;
        if (evPtr->nextPtr == NULL) notifier.lastEventPtr = evPtr;
        break;
    default:
        Zel_MemFree(evPtr);
        break;
    }
}

/* Unlinks evPtr, whose predecessor is prevPtr (NULL at the head); the tail
 * and the mark move to the predecessor when they were evPtr. */
static void UnlinkEvent(Zel_Event *prevPtr, Zel_Event *evPtr) {
    if (prevPtr == NULL)
        notifier.firstEventPtr = evPtr->nextPtr;
    else
        prevPtr->nextPtr = evPtr->nextPtr;
    if (notifier.lastEventPtr == evPtr) notifier.lastEventPtr = prevPtr;
    if (notifier.markerEventPtr == evPtr) notifier.markerEventPtr = prevPtr;
    evPtr->nextPtr = NULL;
}

/* Finds evPtr from the head: 1 with its predecessor in *prevPtr, or 0 when
 * it is no longer queued. */
static int FindEvent(Zel_Event *evPtr, Zel_Event **prevPtr) {
    Zel_Event *prev = NULL;
    for (Zel_Event *e = notifier.firstEventPtr; e; prev = e, e = e->nextPtr) {
        if (e == evPtr) {
            *prevPtr = prev;
            return 1;
        }
    }
    return 0;
}

/* Unlinks and frees every queued event for which proc returns exactly 1; the
 * others keep their order.  An event that is being serviced is only unlinked:
 * its servicer frees it when its procedure returns. */
void Zel_DeleteEvents(Zel_EventDeleteProc *proc, void *clientData) {
    InitNotifier();
    Zel_Event *prevPtr = NULL; /* last event kept */
    Zel_Event *evPtr = notifier.firstEventPtr;
    while (evPtr != NULL) {
        Zel_Event *nextPtr = evPtr->nextPtr;
        if (proc(evPtr, clientData) == 1) {
            UnlinkEvent(prevPtr, evPtr);
            if (evPtr->proc != NULL) Zel_MemFree(evPtr);
        } else {
            prevPtr = evPtr;
        }
        evPtr = nextPtr;
    }
}

/* Runs the marked asynchronous handlers: 1 when there were any. */
static int RunAsyncHandlers(void) {
    if (!Zel_AsyncHandlersPending()) return 0;
    (void)Zel_InvokeAsyncHandlers(NULL, 0);
    return 1;
}

/* Flags that name no event type name them all. */
static int FullFlags(int flags) {
    if ((flags & ZEL_ALL_EVENTS) == 0) flags |= ZEL_ALL_EVENTS;
    return flags;
}

/* Offers evPtr, not in service, to its procedure.  Returns 1 when the event
 * is done with (handled, or deleted while it was serviced) and freed, else 0
 * with the event back in place. */
static int OfferEvent(Zel_Event *evPtr, int flags) {
    Zel_EventProc *proc = evPtr->proc;
    evPtr->proc = NULL;
    PushService(evPtr, proc);
    int handled = proc(evPtr, flags);
    serviceDepth--;
    Zel_Event *prevPtr;
    if (!FindEvent(evPtr, &prevPtr)) {
        Zel_MemFree(evPtr); /* Zel_DeleteEvents left it to us */
        return 1;
    }
    if (handled) {
        UnlinkEvent(prevPtr, evPtr);
        Zel_MemFree(evPtr);
        return 1;
    }
    evPtr->proc = proc;
    return 0;
}

/* Services the first queued event whose procedure accepts it under flags
 * (events in service by an outer pass are skipped).  Returns 1 when one was
 * serviced, or when marked asynchronous handlers ran instead; else 0. */
QV_HOT int Zel_ServiceEvent(int flags) {
    InitNotifier();
    if (RunAsyncHandlers()) return 1;
    flags = FullFlags(flags);
    Zel_Event *evPtr = notifier.firstEventPtr;
    while (evPtr != NULL) {
        if (evPtr->proc != NULL && OfferEvent(evPtr, flags)) return 1;
        evPtr = evPtr->nextPtr; /* still queued: its link is current */
    }
    return 0;
}

/* The service mode: ZEL_SERVICE_NONE or ZEL_SERVICE_ALL. */
int Zel_GetServiceMode(void) {
    InitNotifier();
    return notifier.serviceMode;
}

/* Sets the service mode and returns the previous one. */
int Zel_SetServiceMode(int mode) {
    InitNotifier();
    int previous = notifier.serviceMode;
    notifier.serviceMode = mode;
    return previous;
}

/* A time that select accepts: negative parts become zero, microseconds are
 * carried into whole seconds. */
static Zel_Time NormalTime(const Zel_Time *timePtr) {
    long long usec = (long long)timePtr->sec * 1000000 + timePtr->usec;
    if (usec < 0) usec = 0;
    long long sec = usec / 1000000;
    Zel_Time t;
    t.sec = sec > 0x7fffffff ? 0x7fffffff : (int)sec;
    t.usec = (int)(usec % 1000000);
    return t;
}

/* Lowers the block time of the coming wait to *timePtr (a negative time
 * counts as zero) when none is set or this one is shorter. */
void Zel_SetMaxBlockTime(const Zel_Time *timePtr) {
    InitNotifier();
    Zel_Time t = NormalTime(timePtr);
    if (!notifier.blockTimeSet || t.sec < notifier.blockTime.sec ||
        (t.sec == notifier.blockTime.sec && t.usec < notifier.blockTime.usec)) {
        notifier.blockTime = t;
        notifier.blockTimeSet = 1;
    }
    if (!notifier.inTraversal) Zel_NotifierSetTimer(notifier.blockTimeSet ? &notifier.blockTime : NULL);
}

/* Told the block time (NULL for none) whenever it changes outside a source
 * traversal.  No wait of this system needs telling in advance, so it does
 * nothing; it stays a published entry for ports that do. */
void Zel_NotifierSetTimer(const Zel_Time *) {}

/* Calls every source's setup procedure, newest first, inside a traversal. */
static void SetupSources(int flags) {
    notifier.inTraversal = 1;
    for (ZelEventSource *s = notifier.firstSourcePtr; s; s = s->nextPtr)
        if (s->setupProc) s->setupProc(s->clientData, flags);
    notifier.inTraversal = 0;
}

/* Calls every source's check procedure, newest first. */
static void CheckSources(int flags) {
    for (ZelEventSource *s = notifier.firstSourcePtr; s; s = s->nextPtr)
        if (s->checkProc) s->checkProc(s->clientData, flags);
}

/* The loop of Zel_DoOneEvent, with the service mode already switched off:
 * queue, sources and wait, queue again, idle callbacks, until something was
 * done, a DONT_WAIT pass found nothing, or there is nothing to wait for. */
static int OnePass(int flags) {
    for (;;) {
        if ((flags & ~ZEL_DONT_WAIT) != ZEL_IDLE_EVENTS) {
            if (Zel_ServiceEvent(flags)) return 1;
            if (flags & ZEL_DONT_WAIT) {
                notifier.blockTime.sec = 0;
                notifier.blockTime.usec = 0;
                notifier.blockTimeSet = 1;
            } else {
                notifier.blockTimeSet = 0;
            }
            SetupSources(flags);
            if (Zel_WaitForEvent(notifier.blockTimeSet ? &notifier.blockTime : NULL) < 0) return 0;
            CheckSources(flags);
            if (Zel_ServiceEvent(flags)) return 1;
        } else {
            flags |= ZEL_DONT_WAIT; /* an idle-only pass never waits */
        }
        if ((flags & ZEL_IDLE_EVENTS) && Zel_ServiceIdle()) return 1;
        if (flags & ZEL_DONT_WAIT) return 0;
    }
}

/* One pass of the event loop.  Runs marked asynchronous handlers instead when
 * there are any; else services one queued event, or prepares, waits and
 * services one, or runs the idle callbacks queued so far.  Without
 * ZEL_DONT_WAIT it waits until one of these happened, or returns 0 when there
 * is nothing it could wait for.  Returns 1 when something was done, else 0.
 * flags 0 means all event types.  Zel_ServiceAll is off during the call. */
QV_HOT int Zel_DoOneEvent(int flags) {
    InitNotifier();
    if (RunAsyncHandlers()) return 1;
    flags = FullFlags(flags);
    int outerLoopMode = notifier.loopServiceMode; /* an enclosing call's, or -1 */
    int savedMode = notifier.serviceMode;
    notifier.loopServiceMode = savedMode;
    notifier.serviceMode = ZEL_SERVICE_NONE;
    PushLoop(savedMode, outerLoopMode, 0);
    int result = OnePass(flags);
    loopDepth--;
    assert(loopDepth >= 0);
    notifier.serviceMode = savedMode;
    notifier.loopServiceMode = outerLoopMode;
    return result;
}

/* Services without waiting, when the service mode allows it: sets up and
 * checks every source, services every queued event, runs the idle callbacks
 * once.  Returns 1 when any of these did something, else 0 (at once in
 * ZEL_SERVICE_NONE).  Leaves the mode at ZEL_SERVICE_ALL. */
int Zel_ServiceAll(void) {
    InitNotifier();
    if (notifier.serviceMode == ZEL_SERVICE_NONE) return 0;
    notifier.serviceMode = ZEL_SERVICE_NONE;
    PushLoop(ZEL_SERVICE_ALL, notifier.loopServiceMode, 1);
    (void)RunAsyncHandlers();
    notifier.inTraversal = 1;
    notifier.blockTimeSet = 0;
    for (ZelEventSource *s = notifier.firstSourcePtr; s; s = s->nextPtr)
        if (s->setupProc) s->setupProc(s->clientData, ZEL_ALL_EVENTS);
    CheckSources(ZEL_ALL_EVENTS);
    int result = 0;
    while (Zel_ServiceEvent(0)) result = 1;
    if (Zel_ServiceIdle()) result = 1;
    Zel_NotifierSetTimer(notifier.blockTimeSet ? &notifier.blockTime : NULL);
    notifier.inTraversal = 0;
    loopDepth--;
    assert(loopDepth >= 0);
    notifier.serviceMode = ZEL_SERVICE_ALL;
    return result;
}

QV_HOT ZelNotifierMark ZelNotifierGetMark(void) { return {serviceDepth, loopDepth}; }

/*
 * Puts right what passes begun after mark left behind when they were
 * abandoned by a longjmp: each event they had in service gets its procedure
 * back (or is freed when Zel_DeleteEvents took it out meanwhile), and the
 * service mode and loop state are those from before the outermost abandoned
 * pass.  With nothing abandoned it does nothing.
 */
QV_HOT void ZelNotifierUnwind(ZelNotifierMark mark) {
    for (; serviceDepth > mark.serviceDepth; serviceDepth--) {
        if (serviceDepth > ZEL_UNWIND_DEPTH) continue;
        Zel_Event *evPtr = inService[serviceDepth - 1].evPtr;
        Zel_Event *prevPtr;
        if (FindEvent(evPtr, &prevPtr))
            evPtr->proc = inService[serviceDepth - 1].proc;
        else
            Zel_MemFree(evPtr);
    }
    for (; loopDepth > mark.loopDepth; loopDepth--) {
        if (loopDepth > ZEL_UNWIND_DEPTH) continue;
        notifier.serviceMode = inLoop[loopDepth - 1].savedMode;
        notifier.loopServiceMode = inLoop[loopDepth - 1].outerLoopMode;
        if (inLoop[loopDepth - 1].traversal) notifier.inTraversal = 0;
    }
}

/* Runs the signal hook with the mode that the innermost Zel_DoOneEvent would
 * restore, so a hook that leaves by a longjmp leaves the mode as that call's
 * caller had it.  Afterwards the mode in force before is put back. */
void ZelNotifierSignalCheck(void) {
    if (ZelSignalCheckHook == NULL) return;
    InitNotifier();
    int mode = notifier.serviceMode;
    if (notifier.loopServiceMode >= 0) notifier.serviceMode = notifier.loopServiceMode;
    ZelSignalCheckHook();
    notifier.serviceMode = mode;
}
