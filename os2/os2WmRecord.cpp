/*
 * The window manager's record of each toplevel: made with the toplevel,
 * linked on the process's list of toplevels (newest first), and freed with
 * it; the structure handler that follows the toplevel's death; the protocol
 * handlers that run when the frame asks the toplevel to close; and the
 * small questions the focus code asks about toplevels.
 */
#include <string.h>
#include "os2Wm.h"
#include "qvAtom.h"
#include "qvBorder.h"
#include "qvGC.h"

QvWmInfo *OS2WmListHead = NULL;

static void WmTopLevelReqProc(void *clientData, QvWindow *win);
static const Qv_GeomMgr wmMgr = {"wm", WmTopLevelReqProc, NULL};

/* A toplevel's geometry request: the frame follows at idle. */
static void WmTopLevelReqProc(void *, QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL) return;
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
}

/* Every X error is ignored while a dying window's remains are destroyed. */
static int IgnoreError(void *, XErrorEvent *) { return 0; }

/* A toplevel's DestroyNotify that did not come from its own destruction
 * destroys the record's window. */
static void WmStructureEventProc(void *clientData, XEvent *eventPtr) {
    QvWmInfo *wmPtr = (QvWmInfo *)clientData;
    if (eventPtr->type != DestroyNotify) return;
    QvWindow *win = wmPtr->winPtr;
    if (win->flags & QV_ALREADY_DEAD) return;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(win->display, -1, -1, -1, IgnoreError, NULL);
    Qv_DestroyWindow(win);
    Qv_DeleteErrorHandler(handler);
}

/* Gives a new toplevel its record with the defaults, links it at the head
 * of the list, and makes "wm" its geometry manager. */
void QvWmNewWindow(QvWindow *win) {
    QvWmInfo *wmPtr = (QvWmInfo *)Zel_MemAlloc(sizeof(QvWmInfo));
    wmPtr->winPtr = win;
    wmPtr->hintFlags = InputHint | StateHint;
    wmPtr->input = 1;
    wmPtr->initialState = NormalState;
    wmPtr->sysMaxWidth = (int)OS2Screen.width;
    wmPtr->sysMaxHeight = (int)OS2Screen.height;
    wmPtr->minWidth = wmPtr->minHeight = 1;
    wmPtr->widthInc = wmPtr->heightInc = 1;
    wmPtr->minAspectX = wmPtr->minAspectY = wmPtr->maxAspectX = wmPtr->maxAspectY = 1;
    wmPtr->reqGridWidth = wmPtr->reqGridHeight = -1;
    wmPtr->gravity = NorthWestGravity;
    wmPtr->width = wmPtr->height = -1;
    wmPtr->x = win->changes.x;
    wmPtr->y = win->changes.y;
    wmPtr->configWidth = wmPtr->configHeight = -1;
    wmPtr->style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    wmPtr->frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_NOBYTEALIGN;
    wmPtr->flags = QV_WM_NEVER_MAPPED | QV_WM_PLACE_MENUBAR;
    wmPtr->nextPtr = OS2WmListHead;
    OS2WmListHead = wmPtr;
    win->wmInfoPtr = wmPtr;
    Qv_CreateEventHandler(win, StructureNotifyMask, WmStructureEventProc, wmPtr);
    Qv_ManageGeometry(win, &wmMgr, NULL);
}

/* ---- protocol handlers ---- */

/* Frees a handler once nothing runs it: its callback, then the record. */
static void WmFreeProtocolHandler(void *block) {
    QvWmProtocolHandler *handler = (QvWmProtocolHandler *)block;
    if (handler->command != NULL) LangCallbackFree(handler->command);
    Zel_MemFree(handler);
}

/* Replaces the handler of a protocol; an empty or missing command only
 * removes it.  The old handler goes once nothing runs it any more. */
void WmSetProtocolHandler(LangInterp *interp, QvWmInfo *wmPtr, Atom protocol, Arg command) {
    for (QvWmProtocolHandler **link = &wmPtr->protPtr; *link != NULL; link = &(*link)->nextPtr) {
        if ((*link)->protocol == protocol) {
            QvWmProtocolHandler *old = *link;
            *link = old->nextPtr;
            Zel_EventuallyFree(old, WmFreeProtocolHandler);
            break;
        }
    }
    if (command == NULL || LangValueToString(command)[0] == '\0') return;
    QvWmProtocolHandler *handler = (QvWmProtocolHandler *)Zel_MemAlloc(sizeof(QvWmProtocolHandler));
    handler->protocol = protocol;
    handler->interp = interp;
    handler->command = LangMakeCallback(command);
    handler->nextPtr = wmPtr->protPtr;
    wmPtr->protPtr = handler;
}

/* Runs a protocol's handler with the handler and its interpreter held; an
 * error becomes a background error naming the protocol. */
static void RunProtocolHandler(QvWindow *win, QvWmProtocolHandler *handler, Atom protocol) {
    LangInterp *interp = handler->interp;
    Zel_Preserve(handler);
    Zel_Preserve(interp);
    if (LangInvokeCallback(interp, handler->command, LANG_DISCARD, 0, "") != ZEL_OK) {
        char info[200];
        snprintf(info, sizeof info, "\n    (command for \"%.100s\" window manager protocol)",
                 Qv_GetAtomName(win, protocol));
        Zel_AddErrorInfo(interp, info);
        Zel_BackgroundError(interp);
    }
    Zel_Release(interp);
    Zel_Release(handler);
}

/* A WM_PROTOCOLS message for a toplevel: its handler runs; without one, a
 * close request destroys the toplevel. */
void QvWmProtocolEventProc(QvWindow *win, XEvent *eventPtr) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL) return;
    Atom protocol = (Atom)eventPtr->xclient.data.l[0];
    for (QvWmProtocolHandler *handler = wmPtr->protPtr; handler != NULL; handler = handler->nextPtr) {
        if (handler->protocol == protocol) {
            RunProtocolHandler(win, handler, protocol);
            return;
        }
    }
    if (protocol == Qv_InternAtom(win, "WM_DELETE_WINDOW")) Qv_DestroyWindow(win);
}

/* ---- death ---- */

/* Takes the record off the list of toplevels; a record not on it is fatal. */
static void UnlinkRecord(QvWmInfo *wmPtr) {
    for (QvWmInfo **link = &OS2WmListHead; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == wmPtr) {
            *link = wmPtr->nextPtr;
            return;
        }
    }
    Zel_Panic("couldn't unlink window in QvWmDeadWindow");
}

/* Undoes the icon-window relations of a dying toplevel. */
static void ForgetIcons(QvWmInfo *wmPtr) {
    if (wmPtr->icon != NULL && wmPtr->icon->wmInfoPtr != NULL) {
        QvWmInfo *iconWm = wmPtr->icon->wmInfoPtr;
        iconWm->iconFor = NULL;
        iconWm->withdrawn = 1;
    }
    if (wmPtr->iconFor != NULL && wmPtr->iconFor->wmInfoPtr != NULL) {
        QvWmInfo *forWm = wmPtr->iconFor->wmInfoPtr;
        forWm->icon = NULL;
        forWm->hintFlags &= ~QV_IconWindowHint;
    }
}

/* Frees the command words and the command value; the record has none
 * after it. */
void WmFreeCommand(QvWmInfo *wmPtr) {
    for (int i = 0; i < wmPtr->cmdArgc; i++) Zel_MemFree(wmPtr->cmdArgv[i]);
    Zel_MemFree(wmPtr->cmdArgv);
    if (wmPtr->cmdArg != NULL) LangArgFree(wmPtr->cmdArg);
    wmPtr->cmdArgv = NULL;
    wmPtr->cmdArgc = 0;
    wmPtr->cmdArg = NULL;
}

/* The frame goes; its drawable is freed when PM destroys it. */
static void DestroyFrame(QvWmInfo *wmPtr) {
    OS2Drawable *frame = wmPtr->frame;
    if (frame == NULL) return;
    wmPtr->frame = NULL;
    frame->u.winPtr = NULL;
    if (frame->handle != NULLHANDLE)
        WinDestroyWindow(frame->handle);
    else
        Zel_MemFree(frame);
}

/* A toplevel's record and everything it holds go with the toplevel. */
void QvWmDeadWindow(QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL) return;
    UnlinkRecord(wmPtr);
    if ((wmPtr->hintFlags & QV_IconPixmapHint) && wmPtr->iconPixmap != None)
        Qv_FreeBitmap(win->display, wmPtr->iconPixmap);
    if ((wmPtr->hintFlags & QV_IconMaskHint) && wmPtr->iconMask != None)
        Qv_FreeBitmap(win->display, wmPtr->iconMask);
    Zel_MemFree(wmPtr->leaderName);
    Zel_MemFree(wmPtr->masterWindowName);
    ForgetIcons(wmPtr);
    while (wmPtr->protPtr != NULL) {
        QvWmProtocolHandler *handler = wmPtr->protPtr;
        wmPtr->protPtr = handler->nextPtr;
        Zel_EventuallyFree(handler, WmFreeProtocolHandler);
    }
    WmFreeCommand(wmPtr);
    Zel_MemFree(wmPtr->clientMachine);
    Zel_MemFree(wmPtr->cmapList);
    if (wmPtr->flags & QV_WM_UPDATE_PENDING) Zel_CancelIdleCall(WmUpdateGeometryInfo, win);
    if (wmPtr->menubar != NULL) {
        QvWindow *menubar = wmPtr->menubar;
        wmPtr->menubar = NULL;
        menubar->wmInfoPtr = NULL;
        Qv_DestroyWindow(menubar);
    }
    DestroyFrame(wmPtr);
    win->wmInfoPtr = NULL;
    wmPtr->winPtr = NULL; /* a geometry update that holds the record stops */
    Zel_EventuallyFree(wmPtr, Zel_MemFree);
}

/* Starts a structure event about the toplevel (or its menubar) for the
 * queue: type, serial, display, and the window as event and window. */
void WmStartEvent(XEvent *eventPtr, int type, QvWindow *win) {
    memset(eventPtr, 0, sizeof *eventPtr);
    eventPtr->type = type;
    eventPtr->xany.serial = win->display->request;
    eventPtr->xany.display = win->display;
    eventPtr->xconfigure.event = eventPtr->xconfigure.window = win->window;
}

/* ---- focus ---- */

QvWindow *QvWmFocusToplevel(QvWindow *win) { return (win->flags & QV_TOP_LEVEL) ? win : NULL; }

/* The window that takes the platform focus for a toplevel: the toplevel's
 * own window, the client of its frame. */
QvWindow *QvpGetWrapperWindow(QvWindow *win) { return win; }
