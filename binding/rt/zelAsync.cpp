/*
 * Asynchronous handlers: procedures that may be marked ready at any moment
 * (from a signal handler, say) and that the event loop runs at its next safe
 * point, before anything else.  Marking only writes two flags; the handlers
 * run later on the interpreter thread, in list (creation) order.
 */
#include "qvLang.h"

struct ZelAsyncHandler {
    volatile int ready;              /* marked and not yet run */
    struct ZelAsyncHandler *nextPtr; /* next in creation order */
    Zel_AsyncProc *proc;
    void *clientData;
};

static ZelAsyncHandler *firstHandler = NULL;
static ZelAsyncHandler *lastHandler = NULL;
static volatile int asyncReady = 0;  /* some handler is marked */
static volatile int asyncActive = 0; /* handlers are being run */

/* Appends a handler for proc(clientData, interp, code); its address is the
 * handle. */
Zel_AsyncHandler Zel_CreateAsyncHandler(Zel_AsyncProc *proc, void *clientData) {
    ZelAsyncHandler *handler = (ZelAsyncHandler *)Zel_MemAlloc(sizeof(ZelAsyncHandler));
    handler->ready = 0;
    handler->nextPtr = NULL;
    handler->proc = proc;
    handler->clientData = clientData;
    if (firstHandler == NULL)
        firstHandler = handler;
    else
        lastHandler->nextPtr = handler;
    lastHandler = handler;
    return handler;
}

/* Marks the handler ready.  Safe at any moment: writes flags only.  While the
 * handlers run the pending flag stays clear, since the running loop rescans
 * the list anyway. */
void Zel_MarkAsyncHandler(Zel_AsyncHandler handler) {
    handler->ready = 1;
    if (!asyncActive) asyncReady = 1;
}

/* 1 when a handler has been marked and not yet run, else 0. */
int Zel_AsyncHandlersPending(void) { return asyncReady; }

/* The first ready handler from the head of the list, or NULL. */
static ZelAsyncHandler *FirstReady(void) {
    for (ZelAsyncHandler *handler = firstHandler; handler; handler = handler->nextPtr)
        if (handler->ready) return handler;
    return NULL;
}

/* Runs the ready handlers, each pass from the head of the list, threading the
 * code through them (it starts at 0 when interp is NULL), and returns the
 * final code; with nothing pending returns code unchanged.  A handler may mark
 * or delete handlers. */
int Zel_InvokeAsyncHandlers(LangInterp *interp, int code) {
    if (!asyncReady) return code;
    asyncReady = 0;
    asyncActive = 1;
    if (interp == NULL) code = 0;
    ZelAsyncHandler *handler;
    while ((handler = FirstReady()) != NULL) {
        handler->ready = 0;
        code = handler->proc(handler->clientData, interp, code);
    }
    asyncActive = 0;
    return code;
}

/* Unlinks the handler and frees it; the handle is dead afterwards. */
void Zel_DeleteAsyncHandler(Zel_AsyncHandler handler) {
    ZelAsyncHandler *prev = NULL; /* handler's predecessor on the list */
    for (ZelAsyncHandler *h = firstHandler; h && h != handler; h = h->nextPtr) prev = h;
    if (prev == NULL) {
        if (firstHandler == handler) firstHandler = handler->nextPtr;
    } else if (prev->nextPtr == handler) {
        prev->nextPtr = handler->nextPtr;
    }
    if (lastHandler == handler) lastHandler = prev;
    Zel_MemFree(handler);
}
