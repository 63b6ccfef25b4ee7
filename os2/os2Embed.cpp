/*
 * Window embedding over PM.  A frame or toplevel made with -container
 * becomes a container: a record on one process-wide list keeps its window
 * id, its screen's root, the window record, and the embedded half (the
 * wrapper id the embedded application created inside it and the embedded
 * toplevel's record when that lives in this process).  A toplevel made
 * with -use names a container by id; its platform window is made at root
 * level on the container's screen.  Structure requests, size notices,
 * focus claims and key events pass between the halves through Xlib calls.
 *
 * The emulation can neither query another window's attributes nor send
 * events to one, so -use always fails here and the messages to the other
 * half are lost; the container side is set up in full.  A record goes when
 * both of its halves have died, so neither half keeps a dangling pointer.
 */
#include <string.h>
#include <stdlib.h>
#include "os2Int.h"
#include "qvEmbed.h"
#include "qvFocusGrab.h"
#include "qvGC.h"

typedef struct QvContainer {
    Window parent;              /* the container's id, as -use names it */
    Window parentRoot;          /* root window of the container's screen */
    QvWindow *parentPtr;        /* the container, NULL when foreign or gone */
    Window wrapper;             /* the embedded application's top window, or None */
    QvWindow *embeddedPtr;      /* the embedded toplevel, NULL when foreign or gone */
    struct QvContainer *nextPtr;
} QvContainer;

static QvContainer *firstContainerPtr = NULL;

static void ContainerEventProc(void *clientData, XEvent *eventPtr);
static void OS2ContainerStructureProc(void *clientData, XEvent *eventPtr);
static void OS2ContainerFocusProc(void *clientData, XEvent *eventPtr);
static void OS2EmbeddedEventProc(void *clientData, XEvent *eventPtr);

/* A new record at the front of the list. */
static QvContainer *NewContainer(Window parent, Window root, QvWindow *parentPtr) {
    QvContainer *cont = (QvContainer *)Zel_MemAlloc(sizeof(QvContainer));
    cont->parent = parent;
    cont->parentRoot = root;
    cont->parentPtr = parentPtr;
    cont->wrapper = None;
    cont->embeddedPtr = NULL;
    cont->nextPtr = firstContainerPtr;
    firstContainerPtr = cont;
    return cont;
}

/* The record whose container id is parent, or NULL. */
static QvContainer *FindByParent(Window parent) {
    for (QvContainer *cont = firstContainerPtr; cont != NULL; cont = cont->nextPtr)
        if (cont->parent == parent) return cont;
    return NULL;
}

/* The record whose container half is win, or NULL. */
static QvContainer *FindByContainer(QvWindow *win) {
    for (QvContainer *cont = firstContainerPtr; cont != NULL; cont = cont->nextPtr)
        if (cont->parentPtr == win) return cont;
    return NULL;
}

/* The record whose embedded half is win, or NULL. */
static QvContainer *FindByEmbedded(QvWindow *win) {
    for (QvContainer *cont = firstContainerPtr; cont != NULL; cont = cont->nextPtr)
        if (cont->embeddedPtr == win) return cont;
    return NULL;
}

/* Accepts every error: the other half may vanish at any moment. */
static int AcceptError(void *, XErrorEvent *) { return 0; }

/* Records that an error happened while -use looked at its container. */
static int OS2EmbedErrorProc(void *clientData, XErrorEvent *) {
    *(int *)clientData = 1;
    return 0;
}

/* ---- the container side ---- */

/* Makes the window a container: its record, its substructure selected,
 * and the handlers that serve the embedded half.  The structure and focus
 * handlers find the record from the window each time: the record may go
 * before the window's handlers do.  Making the platform window can run a
 * <Configure> binding that destroys the window: then nothing is done, and
 * the caller, which holds the window, finds it dead. */
void QvpMakeContainer(QvWindow *win) {
    if (!QvMakeWindowExistAlive(win) || win->window == None) return;
    NewContainer(win->window, RootWindow(win->display, win->screenNum), win);
    win->flags |= QV_CONTAINER;
    win->atts.event_mask |= SubstructureNotifyMask | SubstructureRedirectMask;
    XSelectInput(win->display, win->window, win->atts.event_mask);
    Qv_CreateEventHandler(win, SubstructureNotifyMask | SubstructureRedirectMask, ContainerEventProc, win);
    Qv_CreateEventHandler(win, StructureNotifyMask, OS2ContainerStructureProc, win);
    Qv_CreateEventHandler(win, FocusChangeMask, OS2ContainerFocusProc, win);
}

/* Puts the wrapper over the whole inside of the container. */
static void FitWrapper(QvContainer *cont) {
    QvWindow *win = cont->parentPtr;
    XMoveResizeWindow(win->display, cont->wrapper, 0, 0, (unsigned)win->changes.width,
                      (unsigned)win->changes.height);
}

/* Tells the wrapper the size and place (0, 0) it has in the container; a
 * foreign embedded half is also put there directly. */
static void OS2EmbedSendConfigure(QvContainer *cont) {
    QvWindow *win = cont->parentPtr;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.serial = LastKnownRequestProcessed(win->display);
    event.xconfigure.send_event = True;
    event.xconfigure.display = win->display;
    event.xconfigure.event = cont->wrapper;
    event.xconfigure.window = cont->wrapper;
    event.xconfigure.width = win->changes.width;
    event.xconfigure.height = win->changes.height;
    event.xconfigure.above = None;
    event.xconfigure.override_redirect = False;
    XSendEvent(win->display, cont->wrapper, False, 0, &event);
    if (cont->embeddedPtr == NULL) FitWrapper(cont);
}

/* The embedded half asked for a size: the container asks its manager for
 * it, lets the managers act, and says so when it got another size.  An
 * idle callback may destroy the container, and with it the record when
 * the embedded half is foreign: the window is held and its record looked
 * up again. */
static void OS2EmbedGeometryRequest(QvContainer *cont, int width, int height) {
    QvWindow *win = cont->parentPtr;
    Qv_GeometryRequest(win, width, height);
    Zel_Preserve(win);
    while (Zel_DoOneEvent(ZEL_IDLE_EVENTS)) {}
    cont = (win->flags & QV_ALREADY_DEAD) ? NULL : FindByContainer(win);
    if (cont != NULL && (win->changes.width != width || win->changes.height != height)) OS2EmbedSendConfigure(cont);
    Zel_Release(win);
}

/* The container's substructure: the embedded application's top window
 * being made, asking for a size or a place, mapped, or gone. */
static void ContainerEventProc(void *clientData, XEvent *eventPtr) {
    QvWindow *win = (QvWindow *)clientData;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(win->display, -1, -1, -1, AcceptError, NULL);
    QvContainer *cont = FindByParent(eventPtr->xany.window); /* a substructure notice's parent */
    if (cont == NULL) Zel_Panic("ContainerEventProc couldn't find Container record");
    switch (eventPtr->type) {
    case CreateNotify:
        cont->wrapper = eventPtr->xcreatewindow.window;
        FitWrapper(cont);
        break;
    case ConfigureRequest: {
        XConfigureRequestEvent *req = &eventPtr->xconfigurerequest;
        if ((req->x != 0 || req->y != 0) && req->width == win->changes.width &&
            req->height == win->changes.height)
            OS2EmbedSendConfigure(cont);
        OS2EmbedGeometryRequest(cont, req->width, req->height);
        break;
    }
    case MapRequest:
        XMapWindow(win->display, eventPtr->xmaprequest.window);
        break;
    case DestroyNotify:
        Qv_DestroyWindow(win);
        break;
    default:
        break;
    }
    Qv_DeleteErrorHandler(handler);
}

/* Forgets one half of the embedding; a record left with neither half is
 * unlinked and freed. */
static void OS2EmbedWindowDeleted(QvWindow *win) {
    QvContainer **link = &firstContainerPtr;
    QvContainer *cont;
    for (cont = firstContainerPtr; cont != NULL; link = &cont->nextPtr, cont = cont->nextPtr)
        if (cont->embeddedPtr == win) break;
    if (cont != NULL) {
        cont->wrapper = None;
        cont->embeddedPtr = NULL;
    } else {
        link = &firstContainerPtr;
        for (cont = firstContainerPtr; cont != NULL; link = &cont->nextPtr, cont = cont->nextPtr)
            if (cont->parentPtr == win) break;
        if (cont == NULL) return;
        cont->parentPtr = NULL;
    }
    if (cont->parentPtr == NULL && cont->embeddedPtr == NULL) {
        *link = cont->nextPtr;
        Zel_MemFree(cont);
    }
}

/* The container's own structure: the wrapper follows its size; its death
 * ends the container half.  Only the window's real destruction does: a
 * DestroyNotify a script generates leaves the container as it is. */
static void OS2ContainerStructureProc(void *clientData, XEvent *eventPtr) {
    QvWindow *win = (QvWindow *)clientData;
    QvContainer *cont = FindByContainer(win);
    if (cont == NULL) return;
    if (eventPtr->type == ConfigureNotify && cont->wrapper != None) {
        Qv_ErrorHandler handler = Qv_CreateErrorHandler(win->display, -1, -1, -1, AcceptError, NULL);
        FitWrapper(cont);
        Qv_DeleteErrorHandler(handler);
    } else if (eventPtr->type == DestroyNotify && (win->flags & QV_ALREADY_DEAD)) {
        OS2EmbedWindowDeleted(win);
    }
}

/* The focus coming to the container passes on to the wrapper. */
static void OS2ContainerFocusProc(void *clientData, XEvent *eventPtr) {
    QvWindow *win = (QvWindow *)clientData;
    QvContainer *cont = FindByContainer(win);
    if (eventPtr->type != FocusIn || cont == NULL || cont->wrapper == None) return;
    Display *display = win->display;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(display, -1, -1, -1, AcceptError, NULL);
    XSetInputFocus(display, cont->wrapper, RevertToParent, CurrentTime);
    Qv_DeleteErrorHandler(handler);
}

/* ---- the embedded side ---- */

/* The container id a -use value names: an integer, or a text that is
 * wholly an unsigned number in any base.  0 with the id, 1 with the
 * integer conversion's message. */
static int ParseContainerId(LangInterp *interp, Arg value, Window *idPtr) {
    int number;
    if (Zel_ArgToInt(interp, value, &number) == 0) {
        *idPtr = (Window)(unsigned long)(long)number;
        return 0;
    }
    const char *text = LangValueToString(value);
    char *end;
    unsigned long id = strtoul(text, &end, 0);
    if (end == text || *end != '\0') return 1;
    if (interp != NULL) Zel_ResetResult(interp);
    *idPtr = (Window)id;
    return 0;
}

/* Makes the toplevel an embedded window of the container whose id the
 * value gives.  0, or 1 with a message when the value is no number or
 * names no window that can take it. */
int QvUseWindow(LangInterp *interp, QvWindow *win, Arg value) {
    if (win->window != None) Zel_Panic("QvUseWindow: X window already assigned");
    Window parent;
    if (ParseContainerId(interp, value, &parent) != 0) return 1;
    int failed = 0;
    XWindowAttributes parentAtts;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(win->display, -1, -1, -1, OS2EmbedErrorProc, &failed);
    Status got = XGetWindowAttributes(win->display, parent, &parentAtts);
    win->display->request++; /* the synchronisation: the emulation has no queue to flush */
    Qv_DeleteErrorHandler(handler);
    if (!got || failed) {
        if (interp != NULL) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "couldn't create child of window \"", LangValueToString(value), "\"",
                               (char *)NULL);
        }
        return 1;
    }
    Qv_SetWindowVisual(win, parentAtts.visual, parentAtts.depth, parentAtts.colormap);
    Qv_CreateEventHandler(win, StructureNotifyMask, OS2EmbeddedEventProc, win);
    QvContainer *cont = FindByParent(parent);
    if (cont != NULL) {
        win->flags |= QV_BOTH_HALVES;
        cont->parentPtr->flags |= QV_BOTH_HALVES;
    } else {
        cont = NewContainer(parent, parentAtts.root, NULL);
    }
    cont->embeddedPtr = win;
    win->flags |= QV_EMBEDDED;
    return 0;
}

/* An embedded toplevel's death ends the embedded half of its record. */
static void OS2EmbeddedEventProc(void *clientData, XEvent *eventPtr) {
    if (eventPtr->type == DestroyNotify) OS2EmbedWindowDeleted((QvWindow *)clientData);
}

/* The platform window of a record: inside its parent's, or, for an
 * embedded toplevel, at root level on its container's screen. */
Window QvMakeWindow(QvWindow *win, Window parent) {
    if (win->flags & QV_EMBEDDED) {
        QvContainer *cont = FindByEmbedded(win);
        if (cont == NULL) Zel_Panic("QvMakeWindow couldn't find container for window");
        parent = cont->parentRoot;
    }
    OS2Drawable *drawable = OS2CreateChildWindow(win, parent != None ? OS2_DRAWABLE(parent) : NULL);
    return drawable ? OS2_XID(drawable) : None;
}

/* The other half of the window's embedding (used when a container with a
 * local embedded toplevel dies). */
QvWindow *QvpGetOtherWindow(QvWindow *win) {
    for (QvContainer *cont = firstContainerPtr; cont != NULL; cont = cont->nextPtr) {
        if (cont->embeddedPtr == win) return cont->parentPtr;
        if (cont->parentPtr == win) return cont->embeddedPtr;
    }
    Zel_Panic("QvpGetOtherWindow couldn't find window");
}

/* The container id of an embedded window. */
Window QvUnixContainerId(QvWindow *win) {
    QvContainer *cont = FindByEmbedded(win);
    if (cont == NULL) Zel_Panic("QvUnixContainerId couldn't find window");
    return cont->parent;
}

/* A key event that found no focus window in this application: an
 * embedded toplevel passes it on to its container. */
void QvpRedirectKeyEvent(QvWindow *win, XEvent *eventPtr) {
    while (!(win->flags & QV_TOP_LEVEL)) {
        win = win->parentPtr;
        if (win == NULL) return;
    }
    if (!(win->flags & QV_EMBEDDED)) return;
    Window saved = eventPtr->xkey.window;
    eventPtr->xkey.window = QvUnixContainerId(win);
    XSendEvent(win->display, eventPtr->xkey.window, False, KeyPressMask | KeyReleaseMask, eventPtr);
    eventPtr->xkey.window = saved;
}

/* An embedded toplevel that wants the focus asks its container for it. */
void QvpClaimFocus(QvWindow *topLevelPtr, int force) {
    if (!(topLevelPtr->flags & QV_EMBEDDED)) return;
    Window container = QvUnixContainerId(topLevelPtr);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xfocus.type = FocusIn;
    event.xfocus.serial = LastKnownRequestProcessed(topLevelPtr->display);
    event.xfocus.send_event = True;
    event.xfocus.display = topLevelPtr->display;
    event.xfocus.window = container;
    event.xfocus.mode = QV_FOCUS_CLAIM_MODE;
    event.xfocus.detail = force;
    XSendEvent(topLevelPtr->display, container, False, 0, &event);
}
