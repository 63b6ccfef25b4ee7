/*
 * The pointer on PM.  PM reports mouse messages only to the window under
 * the pointer (or to the window holding capture) and never reports the
 * pointer entering or leaving a window.  This unit gives the core what an X
 * server would: it routes every pointer event to its window, holds the
 * implicit button grab with PM capture, implements the pointer and keyboard
 * grabs and the pointer and focus queries of the Xlib interface, keeps the
 * PM pointer shape of the window that should show it, and synthesises
 * EnterNotify and LeaveNotify by comparing the window under the pointer with
 * the last one, on every mouse message and every 250 ms by polling.  It also
 * makes the platform side of a focus change.
 *
 * Root y flips against one less than the screen height, as every pointer
 * position of the port does.
 */
#include <string.h>
#include "os2Int.h"
#include "os2Draw.h"
#include "qvFocusGrab.h"
#include "qvGC.h"

#define POLL_INTERVAL 250

/* The process's pointer state: the emulation serves one display. */
static struct {
    int capture;               /* this unit holds PM capture */
    QvWindow *grabWinPtr;      /* the active pointer grab, or NULL */
    QvWindow *keyboardWinPtr;  /* the keyboard grab, recorded only */
    QvWindow *buttonWinPtr;    /* the port's implicit button grab, or NULL */
    POINTL lastPos;            /* pointer position of the last update, PM coordinates */
    HWND lastHwnd;             /* PM window under the pointer then */
    QvWindow *pointerWinPtr;   /* toolkit window under the pointer then, or NULL */
    int pollArmed;
} ptr;

static int RootY(LONG pmY) { return (int)(OS2Screen.height - 1 - pmY); }
static LONG PmY(int rootY) { return OS2Screen.height - 1 - rootY; }

/* The PM window of a record, 0 without one. */
static HWND HandleOf(QvWindow *win) {
    return win != NULL && win->window != None ? OS2_DRAWABLE(win->window)->handle : NULLHANDLE;
}

/* The toolkit window of a PM window when it is a toolkit child window. */
static QvWindow *WindowOfHandle(HWND hwnd) {
    OS2Drawable *drawable = OS2WindowFromHandle(hwnd);
    return drawable != NULL && drawable->kind == OS2_CHILD ? drawable->u.winPtr : NULL;
}

static int Inside(QvWindow *win, QvWindow *tree) { return win != NULL && QvPositionInTree(win, tree) == 1; }

static void SetCapture(QvWindow *win) {
    if (WinSetCapture(HWND_DESKTOP, HandleOf(win))) ptr.capture = 1;
}

static void ReleaseCapture(void) {
    if (WinSetCapture(HWND_DESKTOP, NULLHANDLE)) ptr.capture = 0;
}

/* The window whose pointer shape shows when the pointer is over win. */
static QvWindow *ShapeWindow(QvWindow *win) {
    if (ptr.buttonWinPtr != NULL) return ptr.buttonWinPtr;
    if (ptr.grabWinPtr != NULL && !Inside(win, ptr.grabWinPtr)) return ptr.grabWinPtr;
    return win;
}

static void ShowShape(QvWindow *win) {
    if (win != NULL) OS2UpdatePointerShape(win);
}

/* ---- state ---- */

/* Called when the display opens: no capture, grab or poll; the pointer's
 * position and the PM window under it are recorded. */
void OS2InitPointerState(void) {
    memset(&ptr, 0, sizeof ptr);
    WinQueryPointerPos(HWND_DESKTOP, &ptr.lastPos);
    POINTL pos = ptr.lastPos;
    ptr.lastHwnd = WinWindowFromPoint(HWND_DESKTOP, &pos, TRUE);
}

/* Called when a window is destroyed: it stops being pointer, grab or button
 * window; capture ends when neither grab nor button window is left. */
void OS2ForgetPointerWindow(QvWindow *win) {
    if (win == NULL) return;
    if (ptr.pointerWinPtr == win) ptr.pointerWinPtr = NULL;
    if (ptr.grabWinPtr == win) ptr.grabWinPtr = NULL;
    if (ptr.buttonWinPtr == win) ptr.buttonWinPtr = NULL;
    if (ptr.keyboardWinPtr == win) ptr.keyboardWinPtr = NULL;
    if (ptr.capture && ptr.grabWinPtr == NULL && ptr.buttonWinPtr == NULL) ReleaseCapture();
}

/* ---- crossing events ---- */

/* The fields of a crossing event at the root position; the caller sets
 * type and detail, and the generator retargets it. */
static void OS2InitCrossingEvent(XEvent *eventPtr, QvWindow *win, int rootX, int rootY) {
    memset(eventPtr, 0, sizeof *eventPtr);
    XCrossingEvent *e = &eventPtr->xcrossing;
    e->serial = win->display->request++;
    e->send_event = False;
    e->display = win->display;
    e->root = RootWindow(win->display, win->screenNum);
    e->time = QvCurrentTime(win->dispPtr);
    e->x_root = rootX;
    e->y_root = rootY;
    Window root, child;
    int x, y, wx, wy;
    XQueryPointer(win->display, win->window, &root, &child, &x, &y, &wx, &wy, &e->state);
    e->mode = NotifyNormal;
    e->focus = False;
}

static void PointerPollProc(void *clientData);

/* While a button is held, only the button window hears of the pointer
 * crossing into or out of its own tree. */
static void ButtonWindowCrossing(QvWindow *win, int rootX, int rootY) {
    QvWindow *button = ptr.buttonWinPtr;
    int newPos = win != NULL ? QvPositionInTree(win, button) : 3;
    int oldPos = ptr.pointerWinPtr != NULL ? QvPositionInTree(ptr.pointerWinPtr, button) : 3;
    if (newPos == oldPos || (newPos != 1 && oldPos != 1) || button->window == None) return;
    XEvent event;
    OS2InitCrossingEvent(&event, button, rootX, rootY);
    event.type = newPos == 1 ? EnterNotify : LeaveNotify;
    event.xcrossing.detail = (newPos == 2 || oldPos == 2) ? NotifyAncestor : NotifyVirtual;
    QvChangeEventWindow(&event, button);
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
}

/*
 * Notes the window now under the pointer (NULL: none of the toolkit's) and
 * queues the crossing events of a change.  Returns 1 when it synthesised
 * the Leave and Enter events of a new pointer window, else 0.
 */
QV_HOT static int OS2UpdatePointerWindow(HWND hwnd, QvWindow *win, int rootX, int rootY) {
    int result = 0;
    if (win != ptr.pointerWinPtr) {
        if (ptr.buttonWinPtr != NULL) {
            ButtonWindowCrossing(win, rootX, rootY);
        } else {
            QvWindow *templWin = ptr.pointerWinPtr;
            if (templWin == NULL || templWin->window == None) templWin = win;
            if (templWin != NULL && templWin->window != None) {
                XEvent event;
                OS2InitCrossingEvent(&event, templWin, rootX, rootY);
                QvGenerateCrossingEvents(&event, ptr.pointerWinPtr, win, LeaveNotify, EnterNotify, ZEL_QUEUE_TAIL);
            }
            result = 1;
        }
        ptr.pointerWinPtr = win;
    }
    ShowShape(ShapeWindow(win));
    ptr.lastHwnd = hwnd;
    ptr.lastPos.x = rootX;
    ptr.lastPos.y = PmY(rootY);
    if (win != NULL && !ptr.pollArmed) {
        ptr.pollArmed = 1;
        Zel_CreateTimerHandler(POLL_INTERVAL, PointerPollProc, NULL);
    }
    return result;
}

/* The poll: finds the pointer's window without a mouse message, so that
 * leaving every toolkit window still produces its Leave events. */
static void PointerPollProc(void *) {
    ptr.pollArmed = 0;
    POINTL pos;
    if (!WinQueryPointerPos(HWND_DESKTOP, &pos)) return;
    HWND hwnd = ptr.lastHwnd;
    if (pos.x != ptr.lastPos.x || pos.y != ptr.lastPos.y) {
        POINTL p = pos;
        hwnd = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    }
    QvWindow *win = hwnd == ptr.lastHwnd ? ptr.pointerWinPtr : WindowOfHandle(hwnd);
    OS2UpdatePointerWindow(hwnd, win, (int)pos.x, RootY(pos.y));
}

/* ---- routing ---- */

/* Queues the event at the tail for the target, retargeted when needed. */
static void QueueFor(XEvent *eventPtr, QvWindow *target) {
    if (target != NULL && target->window != None && eventPtr->xany.window != target->window)
        QvChangeEventWindow(eventPtr, target);
    Qv_QueueWindowEvent(eventPtr, ZEL_QUEUE_TAIL);
}

/* A press: starts the port's button grab (capture) unless one is held. */
static void RoutePress(XEvent *eventPtr, QvWindow *win) {
    if (ptr.buttonWinPtr != NULL) return;
    if (ptr.grabWinPtr == NULL) {
        ptr.buttonWinPtr = win;
    } else if ((eventPtr->xbutton.state & QV_ALL_BUTTONS) == 0) {
        ptr.buttonWinPtr = Inside(win, ptr.grabWinPtr) ? win : ptr.grabWinPtr;
    } else {
        return;
    }
    SetCapture(ptr.buttonWinPtr);
}

/* The release of the last button held: capture ends (without pointer
 * grab), the release goes to the button window, and the window now under
 * the pointer gets its Enter.  0 when another button is still down. */
static int RouteLastRelease(XEvent *eventPtr, HWND hwnd, QvWindow *under) {
    XButtonEvent *e = &eventPtr->xbutton;
    if ((e->state & QV_ALL_BUTTONS) != QV_BUTTON_MASK(e->button)) return 0;
    if (ptr.grabWinPtr == NULL) ReleaseCapture();
    if (ptr.buttonWinPtr == NULL) return 0;
    QvWindow *button = ptr.buttonWinPtr;
    QueueFor(eventPtr, button);
    ptr.pointerWinPtr = button;
    ptr.buttonWinPtr = NULL;
    OS2UpdatePointerWindow(hwnd, under, e->x_root, e->y_root);
    return 1;
}

/*
 * Routes a ButtonPress, ButtonRelease or MotionNotify made from a PM mouse
 * message for the window and queues it for the window it belongs to.  The
 * core's grab filtering comes later, at dispatch.
 */
QV_HOT void OS2RoutePointerEvent(XEvent *eventPtr, QvWindow *win) {
    XButtonEvent *e = &eventPtr->xbutton;
    HWND hwnd;
    QvWindow *under;
    if (ptr.capture) {
        POINTL pos = {e->x_root, PmY(e->y_root)};
        hwnd = WinWindowFromPoint(HWND_DESKTOP, &pos, TRUE);
        under = WindowOfHandle(hwnd);
    } else {
        hwnd = HandleOf(win);
        under = win;
    }
    if (e->type == ButtonPress) {
        RoutePress(eventPtr, win);
    } else if (e->type == ButtonRelease) {
        if (RouteLastRelease(eventPtr, hwnd, under)) return;
    } else if (e->type == MotionNotify) {
        if (OS2UpdatePointerWindow(hwnd, under, e->x_root, e->y_root)) return;
    }
    QvWindow *target = ptr.buttonWinPtr;
    if (target == NULL) target = under != NULL || ptr.grabWinPtr == NULL ? under : ptr.grabWinPtr;
    QueueFor(eventPtr, target);
}

/* ---- the Xlib entries ---- */

/* The pointer grab: the window holds PM capture and shows its shape (or
 * that of the window under the pointer inside its tree).  Always
 * GrabSuccess for a toolkit window. */
int XGrabPointer(Display *display, Window w, Bool, unsigned int, int, int, Window, Cursor, Time) {
    display->request++;
    QvWindow *win = w != None ? OS2_DRAWABLE(w)->u.winPtr : NULL;
    if (win == NULL) return GrabNotViewable;
    ptr.grabWinPtr = win;
    ptr.buttonWinPtr = NULL;
    SetCapture(win);
    ShowShape(Inside(ptr.pointerWinPtr, win) ? ptr.pointerWinPtr : win);
    return GrabSuccess;
}

/* Ends the pointer grab and the port's button grab with the capture. */
int XUngrabPointer(Display *display, Time) {
    display->request++;
    ptr.grabWinPtr = NULL;
    ptr.buttonWinPtr = NULL;
    ReleaseCapture();
    ptr.capture = 0;
    ShowShape(ptr.pointerWinPtr);
    return 0;
}

/* The keyboard grab is recorded only: PM keys follow the focus. */
int XGrabKeyboard(Display *display, Window w, Bool, int, int, Time) {
    display->request++;
    ptr.keyboardWinPtr = w != None ? OS2_DRAWABLE(w)->u.winPtr : NULL;
    return GrabSuccess;
}

int XUngrabKeyboard(Display *display, Time) {
    display->request++;
    ptr.keyboardWinPtr = NULL;
    return 0;
}

/* The pointer's root position from PM, y flipped. */
void QvGetPointerCoords(QvWindow *, int *xPtr, int *yPtr) {
    POINTL pos = {0, 0};
    WinQueryPointerPos(HWND_DESKTOP, &pos);
    *xPtr = (int)pos.x;
    *yPtr = RootY(pos.y);
}

/* Fills only the root position and the modifier and button mask. */
Bool XQueryPointer(Display *, Window, Window *, Window *, int *rootX, int *rootY, int *, int *, unsigned int *mask) {
    QvGetPointerCoords(NULL, rootX, rootY);
    const USHORT *keys = WinQueryKeyStateTable(HWND_DESKTOP);
    *mask = OS2ModifierStateOf(keys, 0, OS2HeldModifierFlags(keys), 0, 0);
    return True;
}

/* The toolkit window holding the PM focus, None for any other window. */
int XGetInputFocus(Display *, Window *focus, int *revertTo) {
    OS2Drawable *drawable = OS2WindowFromHandle(WinQueryFocus(HWND_DESKTOP));
    /* an active frame holds the focus for its toplevel */
    *focus = drawable != NULL && drawable->u.winPtr != NULL ? drawable->u.winPtr->window : None;
    *revertTo = RevertToParent;
    return 0;
}

/* Gives the PM focus to the window; PointerRoot or None gives it back to
 * the desktop, so that no toolkit window holds it. */
int XSetInputFocus(Display *display, Window focus, int, Time) {
    display->request++;
    HWND hwnd = focus == None || focus == PointerRoot ? HWND_DESKTOP : OS2_DRAWABLE(focus)->handle;
    WinSetFocus(HWND_DESKTOP, hwnd);
    return 0;
}

/* Shows the window's new cursor at once only when its shape is the one
 * showing; the record holds the cursor already. */
int XDefineCursor(Display *display, Window w, Cursor) {
    display->request++;
    QvWindow *win = w != None ? OS2_DRAWABLE(w)->u.winPtr : NULL;
    if (win != NULL && win == ShapeWindow(ptr.pointerWinPtr)) OS2UpdatePointerShape(win);
    return 0;
}

/* ---- focus ---- */

/* Does the platform focus lie in the window's application? */
static int FocusInApplication(QvWindow *win) {
    Window focus;
    int revertTo;
    XGetInputFocus(win->display, &focus, &revertTo);
    for (;;) {
        if (focus == None || focus == PointerRoot) return 0;
        QvWindow *w = Qv_IdToWindow(win->display, focus);
        if (w != NULL && w->mainPtr == win->mainPtr) return 1;
        Window root, parent, *children = NULL;
        unsigned int count;
        if (!XQueryTree(win->display, focus, &root, &parent, &children, &count)) return 0;
        if (children != NULL) XFree(children);
        if (parent == root) return 0;
        focus = parent;
    }
}

/*
 * The platform side of a focus change for the focus package: gives the PM
 * focus to the window (without force only when the focus is in its
 * application already).  Returns the serial of the change, after which
 * platform focus events are news; 0 when nothing changed.
 */
unsigned long ChangeXFocus(QvWindow *win, int force) {
    if (win->atts.override_redirect) return 0;
    if (!force && !FocusInApplication(win)) return 0;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(win->display, -1, -1, -1, NULL, NULL);
    if (win->window == None) Zel_Panic("ChangeXFocus got null X window");
    XSetInputFocus(win->display, win->window, RevertToParent, CurrentTime);
    Qv_DeleteErrorHandler(handler);
    return ++win->display->request;
}
