/*
 * Timers and idle callbacks: work deferred until a moment has come (a timer
 * handler, run once after a number of milliseconds) or until the event loop
 * has nothing else to do (an idle callback, run once).  Timers reach the
 * notifier through an event source of this module that keeps the block time
 * short enough and queues one timer event when the first handler is due;
 * idle callbacks are run by Zel_DoOneEvent through Zel_ServiceIdle.
 *
 * A handler or callback is unlinked and freed before its procedure is
 * called, so the procedure may run nested loops, create and delete handlers
 * or leave by a longjmp.  Tokens and idle generations are 32-bit counters
 * compared by their wrapping difference: work created during a pass waits for
 * the next pass, also when a counter wraps round.
 *
 * Both lists are linked both ways, so the binding's after command, which
 * holds its handler, takes it out at once however many are pending; a new
 * timer is placed from the end, where one of the same delay as the last
 * belongs.
 */
#include <limits.h>
#include "zelEventInt.h"

#define USEC_PER_SEC 1000000

struct ZelTimerHandler {
    Zel_Time due;          /* run no earlier than this */
    Zel_TimerProc *proc;
    void *clientData;
    uint32_t token;        /* never 0 */
    struct ZelTimerHandler *nextPtr; /* sorted by due time, then creation */
    struct ZelTimerHandler *prevPtr;
};

struct ZelIdleHandler {
    Zel_IdleProc *proc;
    void *clientData;
    uint32_t generation;   /* the generation current when it was queued */
    struct ZelIdleHandler *nextPtr;
    struct ZelIdleHandler *prevPtr;
};

typedef struct ZelTimerState {
    ZelTimerHandler *firstTimerPtr;
    ZelTimerHandler *lastTimerPtr;
    uint32_t lastToken;      /* the token issued last */
    int timerEventPending;   /* a timer event is queued */
    ZelIdleHandler *idleFirstPtr;
    ZelIdleHandler *idleLastPtr;
    uint32_t idleGeneration; /* rises with every Zel_ServiceIdle that ran work */
} ZelTimerState;

static ZelTimerState timers;
static int timersInitialised = 0;
static uint32_t timersEpoch = 0; /* exit passes so far */

static void TimerSetupProc(void *clientData, int flags);
static void TimerCheckProc(void *clientData, int flags);

/* 1 when counter value a was issued after b, across wrap-around. */
static int IsNewer(uint32_t a, uint32_t b) { return (int32_t)(b - a) < 0; }

/* Exit handler: drops the source and every pending handler and callback; a
 * later use starts afresh. */
static void TimerExitProc(void *) {
    Zel_DeleteEventSource(TimerSetupProc, TimerCheckProc, NULL);
    while (timers.firstTimerPtr != NULL) {
        ZelTimerHandler *t = timers.firstTimerPtr;
        timers.firstTimerPtr = t->nextPtr;
        Zel_MemFree(t);
    }
    while (timers.idleFirstPtr != NULL) {
        ZelIdleHandler *h = timers.idleFirstPtr;
        timers.idleFirstPtr = h->nextPtr;
        Zel_MemFree(h);
    }
    timers.lastTimerPtr = NULL;
    timers.idleLastPtr = NULL;
    timersInitialised = 0;
    timersEpoch++;
}

/* Clears the state and registers the timer source on first use. */
static void InitTimers(void) {
    if (timersInitialised) return;
    timersInitialised = 1;
    ZelTimerState empty = {};
    timers = empty;
    Zel_CreateEventSource(TimerSetupProc, TimerCheckProc, NULL);
    Zel_CreateExitHandler(TimerExitProc, NULL);
}

/* Takes a timer handler out of the list (without freeing it). */
static void UnlinkTimer(ZelTimerHandler *t) {
    if (t->prevPtr) t->prevPtr->nextPtr = t->nextPtr; else timers.firstTimerPtr = t->nextPtr;
    if (t->nextPtr) t->nextPtr->prevPtr = t->prevPtr; else timers.lastTimerPtr = t->prevPtr;
}

/* Takes an idle callback out of the queue (without freeing it). */
static void UnlinkIdle(ZelIdleHandler *idle) {
    if (idle->prevPtr) idle->prevPtr->nextPtr = idle->nextPtr; else timers.idleFirstPtr = idle->nextPtr;
    if (idle->nextPtr) idle->nextPtr->prevPtr = idle->prevPtr; else timers.idleLastPtr = idle->prevPtr;
}

/* The time from now until due, zero when due has passed. */
static Zel_Time TimeUntil(const Zel_Time *due, const Zel_Time *now) {
    long long usec = ((long long)due->sec - now->sec) * USEC_PER_SEC + ((long long)due->usec - now->usec);
    Zel_Time left = {0, 0};
    if (usec <= 0) return left;
    long long sec = usec / USEC_PER_SEC;
    left.sec = sec > INT_MAX ? INT_MAX : (int)sec;
    left.usec = (int)(usec % USEC_PER_SEC);
    return left;
}

/* 1 when a is strictly later than b. */
static int IsLater(const Zel_Time *a, const Zel_Time *b) {
    return a->sec > b->sec || (a->sec == b->sec && a->usec > b->usec);
}

/* Now plus milliseconds (negative counts as 0), the seconds held at INT_MAX. */
static Zel_Time DueTime(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    Zel_Time now;
    Zel_GetTime(&now);
    long long sec = (long long)now.sec + milliseconds / 1000;
    int usec = now.usec + (milliseconds % 1000) * 1000;
    if (usec >= USEC_PER_SEC) { /* carry into the seconds */
        usec -= USEC_PER_SEC;
        sec++;
    }
    Zel_Time due;
    due.sec = sec > INT_MAX ? INT_MAX : (int)sec;
    due.usec = sec > INT_MAX ? USEC_PER_SEC - 1 : usec;
    return due;
}

/* Timer source, setup: no blocking while an idle callback waits (with
 * IDLE_EVENTS) or a timer event is queued (with TIMER_EVENTS); else, with
 * TIMER_EVENTS, block no longer than until the first handler is due.  A
 * DONT_WAIT pass has set its block time to zero before the sources are
 * set up, so no time of ours could lower it: the clock is not read then. */
QV_HOT static void TimerSetupProc(void *, int flags) {
    Zel_Time block = {0, 0};
    if (flags & ZEL_DONT_WAIT) return;
    if ((flags & ZEL_IDLE_EVENTS) && timers.idleFirstPtr != NULL) {
        /* block stays zero */
    } else if ((flags & ZEL_TIMER_EVENTS) && timers.timerEventPending) {
        /* block stays zero */
    } else if ((flags & ZEL_TIMER_EVENTS) && timers.firstTimerPtr != NULL) {
        Zel_Time now;
        Zel_GetTime(&now);
        block = TimeUntil(&timers.firstTimerPtr->due, &now);
    } else {
        return;
    }
    Zel_SetMaxBlockTime(&block);
}

/* Timer event: runs every handler that was due when it started and that
 * existed before it started, in list order, then re-arms the block time.
 * Without TIMER_EVENTS it leaves itself queued. */
static int TimerEventProc(Zel_Event *, int flags) {
    if (!(flags & ZEL_TIMER_EVENTS)) return 0;
    timers.timerEventPending = 0;
    uint32_t lastToken = timers.lastToken; /* handlers issued after this wait */
    Zel_Time now;
    Zel_GetTime(&now);
    for (;;) {
        ZelTimerHandler *t = timers.firstTimerPtr;
        if (t == NULL || IsLater(&t->due, &now) || IsNewer(t->token, lastToken)) break;
        UnlinkTimer(t);
        Zel_TimerProc *proc = t->proc;
        void *clientData = t->clientData;
        Zel_MemFree(t);
        proc(clientData);
    }
    TimerSetupProc(NULL, ZEL_TIMER_EVENTS);
    return 1;
}

/* Timer source, check: with TIMER_EVENTS, queues one timer event at the tail
 * when the first handler is due and none is queued yet. */
QV_HOT static void TimerCheckProc(void *, int flags) {
    if (!(flags & ZEL_TIMER_EVENTS) || timers.firstTimerPtr == NULL || timers.timerEventPending) return;
    /* most passes come well before the first handler is due (a poll every
     * quarter second): the coarse clock tells them so for less */
    if (ZelpTimeSurelyBefore(&timers.firstTimerPtr->due)) return;
    Zel_Time now;
    Zel_GetTime(&now);
    Zel_Time left = TimeUntil(&timers.firstTimerPtr->due, &now);
    if (left.sec != 0 || left.usec != 0) return;
    timers.timerEventPending = 1;
    Zel_Event *evPtr = (Zel_Event *)Zel_MemAlloc(sizeof(Zel_Event));
    evPtr->proc = TimerEventProc;
    Zel_QueueEvent(evPtr, ZEL_QUEUE_TAIL);
}

ZelTimerHandler *ZelpCreateTimer(int milliseconds, Zel_TimerProc *proc, void *clientData) {
    InitTimers();
    ZelTimerHandler *timer = (ZelTimerHandler *)Zel_MemAlloc(sizeof(ZelTimerHandler));
    timer->due = DueTime(milliseconds);
    timer->proc = proc;
    timer->clientData = clientData;
    if (++timers.lastToken == 0) timers.lastToken = 1;
    timer->token = timers.lastToken;
    ZelTimerHandler *before = timers.lastTimerPtr; /* the handler it follows */
    while (before != NULL && IsLater(&before->due, &timer->due)) before = before->prevPtr;
    timer->prevPtr = before;
    timer->nextPtr = before ? before->nextPtr : timers.firstTimerPtr;
    if (timer->nextPtr) timer->nextPtr->prevPtr = timer; else timers.lastTimerPtr = timer;
    if (before) before->nextPtr = timer; else timers.firstTimerPtr = timer;
    TimerSetupProc(NULL, ZEL_ALL_EVENTS);
    return timer;
}

/* Arranges for proc(clientData) to run once, no earlier than milliseconds
 * from now (a negative delay counts as 0), after every handler due at the
 * same moment or earlier.  Returns the handler's token, never 0. */
Zel_TimerToken Zel_CreateTimerHandler(int milliseconds, Zel_TimerProc *proc, void *clientData) {
    return (Zel_TimerToken)ZelpCreateTimer(milliseconds, proc, clientData)->token;
}

void ZelpDeleteTimer(ZelTimerHandler *timer) {
    UnlinkTimer(timer);
    Zel_MemFree(timer);
}

/* Cancels the handler with the token; an unknown or spent token does
 * nothing. */
void Zel_DeleteTimerHandler(Zel_TimerToken token) {
    for (ZelTimerHandler *t = timers.firstTimerPtr; t; t = t->nextPtr) {
        if (t->token == (uint32_t)token) {
            ZelpDeleteTimer(t);
            return;
        }
    }
}

ZelIdleHandler *ZelpDoWhenIdle(Zel_IdleProc *proc, void *clientData) {
    InitTimers();
    ZelIdleHandler *idle = (ZelIdleHandler *)Zel_MemAlloc(sizeof(ZelIdleHandler));
    idle->proc = proc;
    idle->clientData = clientData;
    idle->generation = timers.idleGeneration;
    idle->nextPtr = NULL;
    idle->prevPtr = timers.idleLastPtr;
    if (timers.idleFirstPtr == NULL)
        timers.idleFirstPtr = idle;
    else
        timers.idleLastPtr->nextPtr = idle;
    timers.idleLastPtr = idle;
    Zel_Time zero = {0, 0};
    Zel_SetMaxBlockTime(&zero);
    return idle;
}

/* Queues proc(clientData) to run once at idle time, after every callback
 * queued before it; the coming wait does not block. */
void Zel_DoWhenIdle(Zel_IdleProc *proc, void *clientData) { (void)ZelpDoWhenIdle(proc, clientData); }

void ZelpCancelIdle(ZelIdleHandler *idle) {
    UnlinkIdle(idle);
    Zel_MemFree(idle);
}

/* Removes every queued idle callback with both this procedure and this
 * client data; none does nothing. */
void Zel_CancelIdleCall(Zel_IdleProc *proc, void *clientData) {
    ZelIdleHandler *idle = timers.idleFirstPtr;
    while (idle != NULL) {
        ZelIdleHandler *next = idle->nextPtr;
        if (idle->proc == proc && idle->clientData == clientData) ZelpCancelIdle(idle);
        idle = next;
    }
}

uint32_t ZelpTimerEpoch(void) { return timersEpoch; }

/* Runs, oldest first, the idle callbacks queued before this call; callbacks
 * they queue wait for the next call.  Returns 1 when the list was not empty,
 * else 0.  When callbacks remain the coming wait does not block. */
QV_HOT int Zel_ServiceIdle(void) {
    if (timers.idleFirstPtr == NULL) return 0;
    uint32_t generation = timers.idleGeneration++; /* callbacks of this pass */
    while (timers.idleFirstPtr != NULL && !IsNewer(timers.idleFirstPtr->generation, generation)) {
        ZelIdleHandler *idle = timers.idleFirstPtr;
        UnlinkIdle(idle);
        Zel_IdleProc *proc = idle->proc;
        void *clientData = idle->clientData;
        Zel_MemFree(idle);
        proc(clientData);
    }
    if (timers.idleFirstPtr != NULL) {
        Zel_Time zero = {0, 0};
        Zel_SetMaxBlockTime(&zero);
    }
    return 1;
}

/* Sets the token and generation counters (for tests of their wrap-round). */
void ZelTimerSetCounters(uint32_t lastToken, uint32_t idleGeneration) {
    InitTimers();
    timers.lastToken = lastToken;
    timers.idleGeneration = idleGeneration;
}
