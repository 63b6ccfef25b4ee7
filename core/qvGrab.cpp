/*
 * Grabs.  A grab confines pointer and keyboard interaction on a display to
 * one window's subtree: a local grab only among the grabbing application's
 * windows, a global one for every application (and on the platform pointer
 * and keyboard).  This unit implements the grab command, filters every
 * pointer and crossing event through the grab before it is dispatched,
 * keeps the implicit grab that lasts while a mouse button is down,
 * synthesises the Enter and Leave events that a grab change implies, and
 * owns the crossing-event generator that the focus package shares.
 *
 * The grab window of a display changes through a queued event, so that
 * events queued before the change are still filtered by the old grab; the
 * eventual grab window is the one that will hold it once the queue has
 * caught up, and is what the command reports.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "qvWords.h"
#include "qvFocusGrab.h"
#include "qvWm.h"

/* A queued change of a display's grab window. */
typedef struct GrabChange {
    Zel_Event header;
    QvDisplay *dispPtr;
    Window grabWindow; /* the new grab window's id, None for no grab */
} GrabChange;

/* The texts of the platform's grab failures, by result code. */
static const char *const grabFailures[] = {
    NULL,
    "grab failed: another application has grab",
    "grab failed: invalid time",
    "grab failed: window not viewable",
    "grab failed: keyboard or pointer frozen",
};

#define POINTER_GRAB_MASK (ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask)
#define BUTTON_GRAB_MASK (ButtonPressMask | ButtonReleaseMask | ButtonMotionMask)
#define GRAB_ATTEMPTS 10

/* ---- positions in the tree ---- */

/*
 * Where a window stands relative to a tree: 1 inside it (the tree's root
 * is the window or one of its ancestors), 2 an ancestor of the tree's root
 * within its toplevel, 3 neither.
 */
int QvPositionInTree(QvWindow *win, QvWindow *tree) {
    for (QvWindow *w = win; w != tree; w = w->parentPtr) {
        if (w != NULL) continue;
        for (QvWindow *t = tree; t != NULL; t = t->parentPtr) {
            if (t == win) return 2;
            if (t->flags & QV_TOP_LEVEL) break;
        }
        return 3;
    }
    return 1;
}

/* The window's state under its display's grab: 0 no grab that concerns it,
 * else its position in the grab window's tree. */
QV_HOT int QvGrabState(QvWindow *win) {
    QvDisplay *dispPtr = win->dispPtr;
    QvWindow *grabWin = dispPtr->grabWinPtr;
    if (grabWin == NULL) return 0;
    if (grabWin->mainPtr != win->mainPtr && !(dispPtr->grabFlags & QV_GRAB_GLOBAL)) return 0;
    return QvPositionInTree(win, grabWin);
}

/* ---- crossing events ---- */

/*
 * Retargets a pointer or crossing event to the window: its window id, and,
 * on the window's screen, its coordinates and the child under the point.
 * Returns the event's same-screen value.
 */
static_assert(offsetof(XButtonEvent, same_screen) == offsetof(XCrossingEvent, same_screen) &&
                  offsetof(XButtonEvent, same_screen) == offsetof(XMotionEvent, same_screen) &&
                  offsetof(XButtonEvent, y_root) == offsetof(XCrossingEvent, y_root) &&
                  offsetof(XButtonEvent, y_root) == offsetof(XMotionEvent, y_root),
              "the pointer fields of button, motion and crossing events must sit alike");

int QvChangeEventWindow(XEvent *eventPtr, QvWindow *win) {
    XButtonEvent *e = &eventPtr->xbutton; /* the fields sit alike in all three kinds */
    e->window = win->window;
    if (e->root != RootWindow(win->display, win->screenNum)) {
        e->x = 0;
        e->y = 0;
        e->subwindow = None;
        e->same_screen = False;
        return False;
    }
    int rootX, rootY;
    Qv_GetRootCoords(win, &rootX, &rootY);
    e->x = e->x_root - rootX;
    e->y = e->y_root - rootY;
    e->subwindow = None;
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr) {
        if (child->flags & QV_TOP_LEVEL) continue;
        int bd = child->changes.border_width;
        if (e->x >= child->changes.x - bd && e->y >= child->changes.y - bd &&
            e->x < child->changes.x + child->changes.width + bd && e->y < child->changes.y + child->changes.height + bd)
            e->subwindow = child->window;
    }
    e->same_screen = True;
    return True;
}

/*
 * The common ancestor of a and b within their toplevels (NULL when they
 * have none) with the number of levels up from a and down to b.  a may be
 * NULL (no levels up); a window outside every common tree counts its
 * toplevel as one more level.
 */
static QvWindow *FindCommonAncestor(QvWindow *a, QvWindow *b, int *upPtr, int *downPtr) {
    for (QvWindow *w = a; w != NULL; w = w->parentPtr) {
        w->flags |= QV_GRAB_FLAG;
        if (w->flags & QV_TOP_LEVEL) break;
    }
    QvWindow *ancestor = NULL;
    int down = 0;
    for (QvWindow *w = b; w != NULL; w = w->parentPtr) {
        if (w->flags & QV_GRAB_FLAG) {
            ancestor = w;
            break;
        }
        down++;
        if (w->flags & QV_TOP_LEVEL) break;
    }
    int up = 0, found = 0;
    for (QvWindow *w = a; w != NULL; w = w->parentPtr) {
        w->flags &= ~QV_GRAB_FLAG;
        if (w == ancestor) found = 1;
        if (!found) up++;
        if (w->flags & QV_TOP_LEVEL) break;
    }
    *upPtr = up;
    *downPtr = down;
    return ancestor;
}

/* Queues one crossing or focus event from the template for a window that
 * has a platform window. */
static void QueueCrossing(XEvent *templ, int type, QvWindow *win, int detail, int focus, int position) {
    if (win == NULL || win->window == None || type == 0) return;
    XEvent event = *templ;
    event.type = type;
    if (focus) {
        event.xfocus.window = win->window;
        event.xfocus.detail = detail;
    } else {
        event.xcrossing.detail = detail;
        QvChangeEventWindow(&event, win);
    }
    Qv_QueueWindowEvent(&event, position);
}

/* The ancestor of win that is the given number of levels up. */
static QvWindow *LevelsUp(QvWindow *win, int levels) {
    while (levels-- > 0 && win != NULL) win = win->parentPtr;
    return win;
}

/*
 * Queues the events of a move from one window to another: leave events
 * from `from` up to the common ancestor and enter events down to `to`, with
 * the X notify details.  A zero type suppresses that half; leaveType
 * FocusOut or enterType FocusIn makes focus events.
 */
void QvGenerateCrossingEvents(XEvent *templ, QvWindow *from, QvWindow *to, int leaveType, int enterType,
                              int position) {
    if (from == to) return;
    int focus = leaveType == FocusOut || enterType == FocusIn;
    int up, down;
    FindCommonAncestor(from, to, &up, &down);
    if (down == 0) {
        QueueCrossing(templ, leaveType, from, NotifyAncestor, focus, position);
        for (int i = 1; i < up; i++)
            QueueCrossing(templ, leaveType, LevelsUp(from, i), NotifyVirtual, focus, position);
        QueueCrossing(templ, enterType, to, NotifyInferior, focus, position);
    } else if (up == 0) {
        QueueCrossing(templ, leaveType, from, NotifyInferior, focus, position);
        for (int i = down - 1; i > 0; i--)
            QueueCrossing(templ, enterType, LevelsUp(to, i), NotifyVirtual, focus, position);
        QueueCrossing(templ, enterType, to, NotifyAncestor, focus, position);
    } else {
        QueueCrossing(templ, leaveType, from, NotifyNonlinear, focus, position);
        for (int i = 1; i < up; i++)
            QueueCrossing(templ, leaveType, LevelsUp(from, i), NotifyNonlinearVirtual, focus, position);
        for (int i = down - 1; i > 0; i--)
            QueueCrossing(templ, enterType, LevelsUp(to, i), NotifyNonlinearVirtual, focus, position);
        QueueCrossing(templ, enterType, to, NotifyNonlinear, focus, position);
    }
}

/* Queues, at the mark, the Leave and (or) Enter events of a grab change
 * between two windows, marked as the grab package's own. */
static void GenerateGrabCrossings(QvWindow *from, QvWindow *to, int mode, int leave, int enter) {
    QvWindow *w = from != NULL && from->window != None ? from : to;
    if (w == NULL || w->window == None) return;
    XEvent event;
    memset(&event, 0, sizeof event);
    XCrossingEvent *e = &event.xcrossing;
    e->serial = LastKnownRequestProcessed(w->display);
    e->send_event = QV_GRAB_MARKER;
    e->display = w->display;
    e->root = RootWindow(w->display, w->screenNum);
    e->time = QvCurrentTime(w->dispPtr);
    Window root, child;
    int winX, winY;
    XQueryPointer(w->display, w->window, &root, &child, &e->x_root, &e->y_root, &winX, &winY, &e->state);
    e->mode = mode;
    e->focus = False;
    QvGenerateCrossingEvents(&event, from, to, leave ? LeaveNotify : 0, enter ? EnterNotify : 0, ZEL_QUEUE_MARK);
}

/* ---- grab changes and stale events ---- */

static int GrabChangeProc(Zel_Event *evPtr, int flags) {
    if (!(flags & ZEL_WINDOW_EVENTS)) return 0;
    GrabChange *change = (GrabChange *)evPtr;
    QvDisplay *dispPtr = change->dispPtr;
    dispPtr->grabWinPtr = change->grabWindow != None ? Qv_IdToWindow(dispPtr->display, change->grabWindow) : NULL;
    return 1;
}

/* Makes the window the eventual grab window and queues the change at the
 * mark. */
static void QueueGrabWindowChange(QvDisplay *dispPtr, QvWindow *win) {
    GrabChange *change = (GrabChange *)Zel_MemAlloc(sizeof(GrabChange));
    change->header.proc = GrabChangeProc;
    change->dispPtr = dispPtr;
    change->grabWindow = win != NULL ? win->window : None;
    dispPtr->eventualGrabWinPtr = win;
    Zel_QueueEvent(&change->header, ZEL_QUEUE_MARK);
}

typedef struct StaleInfo {
    Display *display;
    unsigned long serial; /* events from this serial on are stale */
} StaleInfo;

/* The mode of an event that has one, else NotifyNormal. */
static int EventMode(XEvent *eventPtr) {
    if (eventPtr->type == EnterNotify || eventPtr->type == LeaveNotify) return eventPtr->xcrossing.mode;
    if (eventPtr->type == FocusIn || eventPtr->type == FocusOut) return eventPtr->xfocus.mode;
    return NotifyNormal;
}

static int StaleRestrictProc(void *arg, XEvent *eventPtr) {
    StaleInfo *info = (StaleInfo *)arg;
    if (eventPtr->xany.display == info->display && (long)(eventPtr->xany.serial - info->serial) >= 0 &&
        EventMode(eventPtr) != NotifyNormal)
        return QV_DISCARD_EVENT;
    return QV_DEFER_EVENT;
}

/* Drops the queued crossing and focus events that the platform's grab
 * change made (from the serial on), keeping everything else queued. */
static void DiscardGrabEvents(QvDisplay *dispPtr, unsigned long serial) {
    StaleInfo info = {dispPtr->display, serial};
    void *prevArg;
    Qv_RestrictProc *prev = Qv_RestrictEvents(StaleRestrictProc, &info, &prevArg);
    while (Zel_DoOneEvent(ZEL_WINDOW_EVENTS | ZEL_DONT_WAIT)) {
    }
    void *dummy;
    Qv_RestrictEvents(prev, prevArg, &dummy);
}

/* Ends a temporary global grab of the platform pointer and keyboard. */
static void ReleaseTempGlobal(QvDisplay *dispPtr) {
    dispPtr->grabFlags &= ~(unsigned int)(QV_GRAB_GLOBAL | QV_GRAB_TEMP_GLOBAL);
    unsigned long serial = NextRequest(dispPtr->display);
    XUngrabPointer(dispPtr->display, CurrentTime);
    XUngrabKeyboard(dispPtr->display, CurrentTime);
    DiscardGrabEvents(dispPtr, serial);
}

/* Ends the implicit grab of a held button, with the crossing events back
 * to the window really under the pointer. */
static void ReleaseButtonGrab(QvDisplay *dispPtr) {
    QvWindow *buttonWin = dispPtr->buttonWinPtr;
    if (buttonWin != NULL) {
        if (buttonWin != dispPtr->serverWinPtr)
            GenerateGrabCrossings(buttonWin, dispPtr->serverWinPtr, NotifyUngrab, 1, 1);
        dispPtr->buttonWinPtr = NULL;
    }
    if (dispPtr->grabFlags & QV_GRAB_TEMP_GLOBAL) {
        dispPtr->grabFlags &= ~(unsigned int)QV_GRAB_TEMP_GLOBAL;
        unsigned long serial = NextRequest(dispPtr->display);
        XUngrabPointer(dispPtr->display, CurrentTime);
        XUngrabKeyboard(dispPtr->display, CurrentTime);
        DiscardGrabEvents(dispPtr, serial);
    }
}

/* ---- grabbing ---- */

/* Grabs the platform pointer and keyboard for the window; 0 or the failure
 * code of the call that failed. */
static int GrabPlatform(QvWindow *win) {
    Display *display = win->display;
    int result = AlreadyGrabbed;
    for (int attempt = 0; attempt < GRAB_ATTEMPTS; attempt++) {
        result = XGrabPointer(display, win->window, True, POINTER_GRAB_MASK, GrabModeAsync, GrabModeAsync, None,
                              win->atts.cursor, CurrentTime);
        if (result != AlreadyGrabbed) break;
        Zel_Sleep(100);
    }
    if (result != GrabSuccess) return result;
    result = XGrabKeyboard(display, win->window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result != GrabSuccess) XUngrabPointer(display, CurrentTime);
    return result;
}

/* Puts the text of a platform grab failure in the interpreter. */
static void GrabFailure(LangInterp *interp, int code) {
    Zel_ResetResult(interp);
    if (code > 0 && code < (int)(sizeof grabFailures / sizeof grabFailures[0])) {
        Zel_AppendToResult(interp, grabFailures[code], NULL);
        return;
    }
    char text[64];
    snprintf(text, sizeof text, "grab failed for unknown reason (code %d)", code);
    Zel_AppendToResult(interp, text, NULL);
}

/* The current pointer's modifier and button state. */
static unsigned int PointerState(QvWindow *win) {
    Window root, child;
    int x, y, wx, wy;
    unsigned int state = 0;
    XQueryPointer(win->display, win->window, &root, &child, &x, &y, &wx, &wy, &state);
    return state;
}

/*
 * Grabs for the window: locally, or globally (also when buttons are down,
 * as a temporary global grab).  An existing grab of this application is
 * released first.  Returns ZEL_OK, or ZEL_ERROR with the message.
 */
int Qv_Grab(LangInterp *interp, QvWindow *win, int grabGlobal) {
    QvDisplay *dispPtr = win->dispPtr;
    ReleaseButtonGrab(dispPtr);
    QvWindow *current = dispPtr->eventualGrabWinPtr;
    if (current != NULL) {
        if (current == win && (grabGlobal != 0) == ((dispPtr->grabFlags & QV_GRAB_GLOBAL) != 0)) return ZEL_OK;
        if (current->mainPtr != win->mainPtr) {
            GrabFailure(interp, AlreadyGrabbed);
            return ZEL_ERROR;
        }
        Qv_Ungrab(current);
    }
    if (QvMakeWindowExistOrFail(interp, win) != ZEL_OK) return ZEL_ERROR;
    int platform = grabGlobal;
    dispPtr->grabFlags &= ~(unsigned int)(QV_GRAB_GLOBAL | QV_GRAB_TEMP_GLOBAL);
    if (grabGlobal)
        dispPtr->grabFlags |= QV_GRAB_GLOBAL;
    else if (PointerState(win) & QV_ALL_BUTTONS) {
        dispPtr->grabFlags |= QV_GRAB_TEMP_GLOBAL;
        platform = 1;
    }
    if (platform) {
        XUngrabPointer(win->display, CurrentTime);
        unsigned long serial = NextRequest(win->display);
        int code = GrabPlatform(win);
        if (code != GrabSuccess) {
            dispPtr->grabFlags &= ~(unsigned int)(QV_GRAB_GLOBAL | QV_GRAB_TEMP_GLOBAL);
            GrabFailure(interp, code);
            return ZEL_ERROR;
        }
        DiscardGrabEvents(dispPtr, serial);
    }
    QvWindow *server = dispPtr->serverWinPtr;
    if (server != NULL && server->mainPtr == win->mainPtr && QvPositionInTree(server, win) != 1)
        GenerateGrabCrossings(server, win, NotifyGrab, 1, 0);
    QueueGrabWindowChange(dispPtr, win);
    return ZEL_OK;
}

/* Releases the grab when the window holds it (as the eventual grab window);
 * the window really under the pointer gets its Enter events back. */
void Qv_Ungrab(QvWindow *win) {
    QvDisplay *dispPtr = win->dispPtr;
    if (win != dispPtr->eventualGrabWinPtr) return;
    ReleaseButtonGrab(dispPtr);
    QueueGrabWindowChange(dispPtr, NULL);
    if (dispPtr->grabFlags & (QV_GRAB_GLOBAL | QV_GRAB_TEMP_GLOBAL)) ReleaseTempGlobal(dispPtr);
    QvWindow *server = dispPtr->serverWinPtr;
    if (server != NULL && QvPositionInTree(server, win) == 1) return;
    if (server == NULL || server->mainPtr == win->mainPtr) GenerateGrabCrossings(win, server, NotifyUngrab, 0, 1);
}

/* Forgets the dying window as grab, button and server window. */
void QvGrabDeadWindow(QvWindow *win) {
    QvDisplay *dispPtr = win->dispPtr;
    if (win == dispPtr->eventualGrabWinPtr)
        Qv_Ungrab(win);
    else if (win == dispPtr->buttonWinPtr)
        ReleaseButtonGrab(dispPtr);
    if (win == dispPtr->serverWinPtr) dispPtr->serverWinPtr = (win->flags & QV_TOP_LEVEL) ? NULL : win->parentPtr;
    if (win == dispPtr->grabWinPtr) dispPtr->grabWinPtr = NULL;
    if (win == dispPtr->buttonWinPtr) dispPtr->buttonWinPtr = NULL;
}

/* ---- filtering ---- */

/* Sends the event to another window: retargeted, at the head of the queue. */
static int Redirect(XEvent *eventPtr, QvWindow *target) {
    QvChangeEventWindow(eventPtr, target);
    Qv_QueueWindowEvent(eventPtr, ZEL_QUEUE_HEAD);
    return 0;
}

/* Enter and Leave under a grab: only the grab tree and its ancestors see
 * them, and only the button window while a button is held. */
static int FilterCrossing(XEvent *eventPtr, QvWindow *win, int state) {
    QvDisplay *dispPtr = win->dispPtr;
    if (eventPtr->xcrossing.send_event != QV_GRAB_MARKER)
        dispPtr->serverWinPtr = (eventPtr->type == LeaveNotify && (win->flags & QV_TOP_LEVEL)) ? NULL : win;
    if (dispPtr->grabWinPtr == NULL) return 1;
    if (state == 2 || state == 3) {
        if (state == 3) return 0;
        int *detail = &eventPtr->xcrossing.detail;
        if (*detail == NotifyInferior) return 0;
        if (*detail == NotifyAncestor) *detail = NotifyVirtual;
        if (*detail == NotifyNonlinear) *detail = NotifyNonlinearVirtual;
    }
    if (dispPtr->buttonWinPtr != NULL && win != dispPtr->buttonWinPtr) return 0;
    return 1;
}

/* The first press inside the grab tree starts the implicit button grab,
 * holding the platform pointer for a local grab. */
static void StartButtonGrab(QvDisplay *dispPtr, QvWindow *win) {
    if (!(dispPtr->grabFlags & QV_GRAB_GLOBAL)) {
        QvWindow *grabWin = dispPtr->grabWinPtr;
        Cursor cursor = dispPtr->eventualGrabWinPtr != NULL ? dispPtr->eventualGrabWinPtr->atts.cursor : None;
        unsigned long serial = NextRequest(win->display);
        if (XGrabPointer(win->display, grabWin->window, True, BUTTON_GRAB_MASK, GrabModeAsync, GrabModeAsync, None,
                         cursor, CurrentTime) == GrabSuccess) {
            DiscardGrabEvents(dispPtr, serial);
            if (XGrabKeyboard(win->display, win->window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                GrabSuccess)
                dispPtr->grabFlags |= QV_GRAB_TEMP_GLOBAL;
            else
                XUngrabPointer(win->display, CurrentTime);
        }
    }
    dispPtr->buttonWinPtr = win;
}

/*
 * Filters a pointer or crossing event for the window through the display's
 * grab.  0 means the event is not to be dispatched to this window: it was
 * dropped, or retargeted and queued at the head for the window it belongs
 * to.
 */
QV_HOT int QvGrabFilterPointerEvent(XEvent *eventPtr, QvWindow *win) {
    int state = QvGrabState(win);
    int outside = state == 2 || state == 3;
    int type = eventPtr->type;
    if (type == EnterNotify || type == LeaveNotify) return FilterCrossing(eventPtr, win, state);
    if (state == 0) return 1;
    QvDisplay *dispPtr = win->dispPtr;
    QvWindow *target;
    if (type == MotionNotify) {
        if (dispPtr->buttonWinPtr != NULL)
            target = dispPtr->buttonWinPtr;
        else if (outside || dispPtr->serverWinPtr == NULL)
            target = dispPtr->grabWinPtr;
        else
            target = win;
        return target != win ? Redirect(eventPtr, target) : 1;
    }
    if (type == ButtonPress && (eventPtr->xbutton.state & QV_ALL_BUTTONS) == 0) {
        if (outside) return Redirect(eventPtr, dispPtr->grabWinPtr);
        StartButtonGrab(dispPtr, win);
        return 1;
    }
    if (type != ButtonPress && type != ButtonRelease) return 1;
    if (dispPtr->buttonWinPtr != NULL)
        target = dispPtr->buttonWinPtr;
    else
        target = outside ? dispPtr->grabWinPtr : win;
    if (type == ButtonRelease && (eventPtr->xbutton.state & QV_ALL_BUTTONS) == QV_BUTTON_MASK(eventPtr->xbutton.button))
        ReleaseButtonGrab(dispPtr);
    return target != win ? Redirect(eventPtr, target) : 1;
}

/* ---- the grab command ---- */

/* The usage message of a grab form: the command word and the form. */
static int WrongArgs(LangInterp *interp, Arg *argv, const char *form) {
    Zel_WrongArgsMessage(interp, 1, argv, form);
    return ZEL_ERROR;
}

/* Grabs the window named by the word. */
static int GrabNamed(LangInterp *interp, QvWindow *mainWin, Arg word, int grabGlobal) {
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(word), mainWin);
    if (win == NULL) return ZEL_ERROR;
    return Qv_Grab(interp, win, grabGlobal);
}

/* grab current ?window? */
static int GrabCurrent(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc > 3) return WrongArgs(interp, argv, "current ?window?");
    if (argc == 3) {
        QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
        if (win == NULL) return ZEL_ERROR;
        QvWindow *grabWin = win->dispPtr->eventualGrabWinPtr;
        if (grabWin != NULL && grabWin->pathName != NULL)
            Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, grabWin));
        return ZEL_OK;
    }
    for (QvDisplay *d = Qv_DisplayListHead; d != NULL; d = d->nextPtr)
        if (d->eventualGrabWinPtr != NULL && d->eventualGrabWinPtr->pathName != NULL)
            Zel_AppendElement(interp, d->eventualGrabWinPtr->pathName);
    return ZEL_OK;
}

/* grab status window */
static int GrabStatus(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3) return WrongArgs(interp, argv, "status window");
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    QvDisplay *dispPtr = win->dispPtr;
    const char *status = "none";
    if (dispPtr->eventualGrabWinPtr == win) status = (dispPtr->grabFlags & QV_GRAB_GLOBAL) ? "global" : "local";
    Zel_AppendToResult(interp, status, NULL);
    return ZEL_OK;
}

/* grab set ?-global? window */
static int GrabSet(LangInterp *interp, QvWindow *mainWin, const char *cmd, int argc, Arg *argv) {
    if (argc == 3) return GrabNamed(interp, mainWin, argv[2], 0);
    if (argc != 4) return WrongArgs(interp, argv, "set ?-global? window");
    const char *word = LangValueToString(argv[2]);
    if (!QvWordIsPrefix(word, "-global", 2)) {
        Zel_AppendToResult(interp, "bad argument \"", word, "\": must be \"", cmd, " set ?-global? window\"", NULL);
        return ZEL_ERROR;
    }
    return GrabNamed(interp, mainWin, argv[3], 1);
}

/*
 * The grab command; clientData is the application's main window.  Forms:
 * window, -global window, current ?window?, release window, set ?-global?
 * window, status window.
 */
int Qv_GrabCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    const char *cmd = LangValueToString(argv[0]);
    if (argc < 2) {
    usage:
        Zel_AppendToResult(interp, "wrong # args: should be \"", cmd, " ?-global? window\" or \"", cmd,
                           " option ?arg arg ...?\"", NULL);
        return ZEL_ERROR;
    }
    const char *word = LangValueToString(argv[1]);
    if (word[0] == '.') {
        if (argc != 2) goto usage;
        return GrabNamed(interp, mainWin, argv[1], 0);
    }
    if (word[0] == '-' && QvWordIsPrefix(word, "-global", 2)) {
        if (argc != 3) goto usage;
        return GrabNamed(interp, mainWin, argv[2], 1);
    }
    if (QvWordIsPrefix(word, "current", 1)) return GrabCurrent(interp, mainWin, argc, argv);
    if (QvWordIsPrefix(word, "release", 1)) {
        if (argc != 3) return WrongArgs(interp, argv, "release window");
        QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
        if (win == NULL)
            Zel_ResetResult(interp);
        else
            Qv_Ungrab(win);
        return ZEL_OK;
    }
    if (QvWordIsPrefix(word, "set", 2)) return GrabSet(interp, mainWin, cmd, argc, argv);
    if (QvWordIsPrefix(word, "status", 2)) return GrabStatus(interp, mainWin, argc, argv);
    Zel_AppendToResult(interp, "unknown or ambiguous option \"", word, "\": must be current, release, set, or status",
                       NULL);
    return ZEL_ERROR;
}
