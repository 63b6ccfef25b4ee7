/*
 * The generic commands that run nested event loops: update and qvwait.
 * Any window may be destroyed while they run, so after the loop update
 * uses no window at all and qvwait reaches its window only through the
 * handler it installed, whose record learns of the window's destruction.
 */
#include <iterator>
#include "qvWords.h"
#include "qvCmds.h"
#include "qvVar.h"
#include "qvWindowInt.h"
#include <string.h>

/* ---- update ---- */

/* Brings every open display up to date with the requests made so far. */
static void SyncDisplays(void) {
    for (QvDisplay *dispPtr = Qv_DisplayListHead; dispPtr != NULL; dispPtr = dispPtr->nextPtr)
        dispPtr->display->request++;
}

int Qv_UpdateCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    int flags = ZEL_DONT_WAIT;
    if (argc == 2) {
        const char *option = LangValueToString(argv[1]);
        if (!QvWordIsPrefix(option, "idletasks", 0)) {
            Zel_AppendToResult(interp, "bad option \"", option, "\": must be idletasks", NULL);
            return ZEL_ERROR;
        }
        flags = ZEL_IDLE_EVENTS;
    } else if (argc != 1) {
        Zel_WrongArgsMessage(interp, 1, argv, "?idletasks?");
        return ZEL_ERROR;
    }
    for (;;) {
        while (Zel_DoOneEvent(flags) != 0) {
        }
        SyncDisplays();
        if (Zel_DoOneEvent(flags) == 0) break;
    }
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* ---- qvwait ---- */

/* What a wait is waiting for, shared with its trace or event handler.  It
 * comes from the allocator so that a wait abandoned by a longjmp leaves no
 * handler pointing into a dead frame. */
typedef struct QvWaitInfo {
    int done;      /* the awaited thing happened */
    int destroyed; /* the window's DestroyNotify came first */
} QvWaitInfo;

enum { WAIT_VARIABLE, WAIT_VISIBILITY, WAIT_WINDOW };

/* The wait kinds' words, by kind. */
static const QvWord waitWords[] = {{"variable", 2}, {"visibility", 2}, {"window", 1}};

/* Which wait the option word names, or -1 with the bad-option message. */
static int WaitKind(LangInterp *interp, const char *option) {
    int kind = QvLookupWord(option, waitWords, (int)std::size(waitWords), 0);
    if (kind >= 0) return kind;
    Zel_AppendToResult(interp, "bad option \"", option, "\": must be variable, visibility, or window", NULL);
    return -1;
}

/* The variable was written or unset. */
static char *WaitVariableProc(void *clientData, LangInterp *, Arg, const char *, int) {
    ((QvWaitInfo *)clientData)->done = 1;
    return NULL;
}

/* A structure or visibility event of the awaited window. */
static void WaitWindowProc(void *clientData, XEvent *eventPtr) {
    QvWaitInfo *info = (QvWaitInfo *)clientData;
    if (eventPtr->type == VisibilityNotify) info->done = 1;
    if (eventPtr->type == DestroyNotify) info->destroyed = 1;
}

/*
 * Waits for a write or unset of the variable.  When the loop finds nothing
 * at all to wait for (no window, timer or file handler), the variable can
 * never change, and the wait fails rather than spin for ever.
 */
static int WaitVariable(LangInterp *interp, Arg name, QvWaitInfo *info) {
    Arg variable;
    if (LangResolveVarRef(interp, name, &variable, LANG_VAR_SCALAR) != ZEL_OK) return ZEL_ERROR;
    int flags = ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS;
    if (Zel_VarTrace(interp, variable, flags, WaitVariableProc, info) != ZEL_OK) {
        LangVarRelease(variable);
        return ZEL_ERROR;
    }
    int forever = 0;
    while (!info->done && !forever) forever = Zel_DoOneEvent(0) == 0;
    Zel_VarUntrace(interp, variable, flags, WaitVariableProc, info);
    LangVarRelease(variable);
    Zel_ResetResult(interp);
    if (!info->done) {
        Zel_AppendToResult(interp, "can't wait for variable \"", LangValueToString(name), "\":  would wait forever",
                           NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Waits for the window's destruction, or with visibility set, for its
 * visibility to change first. */
static int WaitWindow(LangInterp *interp, QvWindow *win, Arg name, int visibility, QvWaitInfo *info) {
    unsigned long mask = StructureNotifyMask | (visibility ? VisibilityChangeMask : 0);
    Qv_CreateEventHandler(win, mask, WaitWindowProc, info);
    while (!info->destroyed && !(visibility && info->done)) Zel_DoOneEvent(0);
    /* the window still exists exactly when its DestroyNotify has not come */
    if (!info->destroyed) Qv_DeleteEventHandler(win, mask, WaitWindowProc, info);
    Zel_ResetResult(interp);
    if (visibility && !info->done) {
        Zel_AppendToResult(interp, "window \"", LangValueToString(name), "\" was deleted before its visibility changed",
                           NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

int Qv_QvwaitCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 3) {
        Zel_WrongArgsMessage(interp, 1, argv, "variable|visibility|window name");
        return ZEL_ERROR;
    }
    int kind = WaitKind(interp, LangValueToString(argv[1]));
    if (kind < 0) return ZEL_ERROR;
    QvWindow *win = NULL;
    if (kind != WAIT_VARIABLE) {
        win = Qv_NameToWindow(interp, LangValueToString(argv[2]), (QvWindow *)clientData);
        if (win == NULL) return ZEL_ERROR;
    }
    QvWaitInfo *info = (QvWaitInfo *)Zel_MemAlloc(sizeof(QvWaitInfo));
    memset(info, 0, sizeof *info);
    int status = kind == WAIT_VARIABLE ? WaitVariable(interp, argv[2], info)
                                       : WaitWindow(interp, win, argv[2], kind == WAIT_VISIBILITY, info);
    Zel_MemFree(info);
    return status;
}
