/*
 * Exit handlers: procedures run once when the process leaves through the
 * toolkit (Zel_Exit).  The notifier, the timers, the file notifier, the
 * preserve module and window destruction each register one.  The list is
 * kept newest first, so the handler registered last runs first.
 */
#include "qvLang.h"

typedef struct ZelExitHandler {
    Zel_ExitProc *proc;
    void *clientData;
    struct ZelExitHandler *nextPtr;
} ZelExitHandler;

static ZelExitHandler *firstExitPtr = NULL; /* newest handler */
static int inExit = 0;                      /* set while the handlers run */

/* Registers proc(clientData) to run at exit, before every handler registered
 * earlier.  The same pair may be registered more than once. */
void Zel_CreateExitHandler(Zel_ExitProc *proc, void *clientData) {
    ZelExitHandler *handler = (ZelExitHandler *)Zel_MemAlloc(sizeof(ZelExitHandler));
    handler->proc = proc;
    handler->clientData = clientData;
    handler->nextPtr = firstExitPtr;
    firstExitPtr = handler;
}

/* Removes the first (newest) handler registered with both proc and
 * clientData; no such handler does nothing. */
void Zel_DeleteExitHandler(Zel_ExitProc *proc, void *clientData) {
    for (ZelExitHandler **link = &firstExitPtr; *link; link = &(*link)->nextPtr) {
        ZelExitHandler *handler = *link;
        if (handler->proc == proc && handler->clientData == clientData) {
            *link = handler->nextPtr;
            Zel_MemFree(handler);
            return;
        }
    }
}

/* Runs and frees every exit handler, newest first.  Each is taken off the list
 * before it runs, so handlers registered meanwhile run too.  Zel_InExit
 * answers 1 throughout. */
void Zel_RunExitHandlers(void) {
    inExit = 1;
    while (firstExitPtr != NULL) {
        ZelExitHandler *handler = firstExitPtr;
        firstExitPtr = handler->nextPtr;
        handler->proc(handler->clientData);
        Zel_MemFree(handler);
    }
    firstExitPtr = NULL;
    inExit = 0;
}

/* 1 while Zel_RunExitHandlers runs, else 0. */
int Zel_InExit(void) { return inExit; }

/* Runs the exit handlers and ends the process with the status; never
 * returns. */
void Zel_Exit(int status) {
    Zel_RunExitHandlers();
    LangExit(status);
}
