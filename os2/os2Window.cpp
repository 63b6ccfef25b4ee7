/*
 * The port's windows: every toolkit window is a PM window of the class
 * "QvChild" whose window word holds the address of its drawable record (the
 * record's address is also the X window id).  This unit makes those PM
 * windows and keeps the table from PM handles back to drawables, and
 * carries out the Xlib window requests: destroy, map and unmap (with their
 * notifications), move, resize, stacking, reparenting and clearing.
 *
 * The port works in X coordinates (origin top left, y down); PM's origin is
 * bottom left, so a window's top edge y becomes the bottom edge
 * parentHeight - y - height.  Windows are made hidden: only XMapWindow shows
 * them, so a window that exists but is not mapped never appears.
 */
#include <string.h>
#include "os2Int.h"

static Zel_HashTable handleTable; /* PM window handles to drawables */
static int handleTableReady = 0;

void OS2InitHandleTable(void) {
    if (handleTableReady) return;
    Zel_InitHashTable(&handleTable, ZEL_ONE_WORD_KEYS);
    handleTableReady = 1;
}

/* Enters a new PM window's drawable; a handle known already is fatal. */
void OS2EnterWindowHandle(HWND hwnd, OS2Drawable *drawable) {
    OS2InitHandleTable();
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&handleTable, (char *)hwnd, &isNew);
    if (!isNew) Zel_Panic("Duplicate window handle: %p", (void *)hwnd);
    Zel_SetHashValue(entry, drawable);
}

/* The drawable of a toolkit PM window, or NULL for any other window. */
OS2Drawable *OS2WindowFromHandle(HWND hwnd) {
    if (!handleTableReady) return NULL;
    Zel_HashEntry *entry = Zel_FindHashEntry(&handleTable, (char *)hwnd);
    return entry ? (OS2Drawable *)Zel_GetHashValue(entry) : NULL;
}

/*
 * WM_DESTROY's clean-up: forgets the handle; a drawable that no window
 * record holds any more is freed, a toplevel's keeps living with its
 * record without a handle.
 */
void OS2ForgetWindowHandle(HWND hwnd) {
    if (handleTableReady) {
        Zel_HashEntry *entry = Zel_FindHashEntry(&handleTable, (char *)hwnd);
        if (entry != NULL) Zel_DeleteHashEntry(entry);
    }
    OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(hwnd, QWL_USER);
    if (drawable == NULL) return;
    WinSetWindowPtr(hwnd, QWL_USER, NULL);
    if (drawable->u.winPtr == NULL)
        Zel_MemFree(drawable);
    else if (drawable->u.winPtr->flags & QV_TOP_LEVEL)
        drawable->handle = NULLHANDLE;
}

/* The height of a PM window's parent. */
static LONG ParentHeight(HWND hwnd) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent == NULLHANDLE || parent == HWND_DESKTOP) return OS2Screen.height;
    return OS2WindowHeight(parent);
}

/* The PM y of a window's bottom edge for its X y and height in a parent of
 * the given height, computed wide and clamped, so that no size overflows. */
static LONG FlipY(LONG parentHeight, long long y, long long height) {
    return Qv_ClampCoord((long long)parentHeight - Qv_ClampCoord(y) - height);
}

/*
 * A new hidden "QvChild" window for the record, inside the parent drawable
 * (at desktop level when NULL), at the record's stored geometry.  Returns
 * its drawable, or NULL when PM refused the window.
 */
OS2Drawable *OS2CreateChildWindow(QvWindow *win, OS2Drawable *parent) {
    OS2RegisterMessageQueue();
    OS2Drawable *drawable = (OS2Drawable *)Zel_MemAlloc(sizeof(OS2Drawable));
    drawable->kind = OS2_CHILD;
    drawable->u.winPtr = win;
    HWND parentHandle;
    LONG parentHeight;
    ULONG style;
    if (parent != NULL && parent->handle != HWND_DESKTOP) {
        parentHandle = parent->handle;
        parentHeight = OS2DrawableHeight(parent);
        style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    } else {
        parentHandle = HWND_DESKTOP;
        parentHeight = OS2Screen.height;
        style = WS_CLIPCHILDREN | WS_PARENTCLIP;
    }
    int width = Qv_ClampSize(win->changes.width), height = Qv_ClampSize(win->changes.height);
    HWND hwnd = WinCreateWindow(parentHandle, "QvChild", "", style, Qv_ClampCoord(win->changes.x),
                                FlipY(parentHeight, win->changes.y, height), width, height, NULLHANDLE, HWND_TOP,
                                FID_CLIENT, drawable, NULL);
    if (hwnd == NULLHANDLE) {
        Zel_MemFree(drawable);
        return NULL;
    }
    drawable->handle = hwnd;
    return drawable;
}

/* The PM window of an X window id, 0 for none. */
static HWND HandleOf(Window w) { return w != None ? OS2_DRAWABLE(w)->handle : NULLHANDLE; }

/* The window record of an X window id, or NULL. */
static QvWindow *RecordOf(Window w) { return w != None ? OS2_DRAWABLE(w)->u.winPtr : NULL; }

/* Forgets the record, then destroys the PM window (WM_DESTROY frees the
 * drawable); a toplevel's drawable whose PM window went with its frame is
 * freed here. */
int XDestroyWindow(Display *display, Window w) {
    display->request++;
    OS2Drawable *drawable = OS2_DRAWABLE(w);
    OS2ForgetPointerWindow(drawable->u.winPtr);
    drawable->u.winPtr = NULL;
    if (drawable->handle != NULLHANDLE)
        WinDestroyWindow(drawable->handle);
    else
        Zel_MemFree(drawable);
    return 0;
}

/* Queues a notification about the window itself at the tail. */
static void QueueStructureEvent(Display *display, Window w, int type, QvWindow *win) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.type = type;
    event.xmap.serial = display->request;
    event.xmap.display = display;
    event.xmap.event = w;
    event.xmap.window = w;
    if (type == MapNotify && win != NULL) event.xmap.override_redirect = win->atts.override_redirect;
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
}

/* Queues VisibilityNotify (unobscured) for a window and, depth first, its
 * mapped children. */
static void NotifyVisibility(QvWindow *win) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.type = VisibilityNotify;
    event.xvisibility.serial = win->display->request;
    event.xvisibility.display = win->display;
    event.xvisibility.window = win->window;
    event.xvisibility.state = VisibilityUnobscured;
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr)
        if ((child->flags & QV_MAPPED) && child->window != None) NotifyVisibility(child);
}

/* Is the window on screen once mapped: a toplevel, or every ancestor up to
 * the nearest toplevel mapped? */
static int WouldBeVisible(QvWindow *win) {
    for (QvWindow *w = win; w != NULL; w = w->parentPtr) {
        if (!(w->flags & QV_MAPPED)) return 0;
        if (w->flags & QV_TOP_LEVEL) return 1;
    }
    return 0;
}

/* Does the window hear of its own mapping and unmapping from the queue?
 * The core tells a child window at once, as it maps or unmaps it; a
 * toplevel, mapped by the window manager, and a window of no record hear
 * of it only here (a second event would run the bindings twice). */
static int QueuesOwnMapping(const QvWindow *win) { return win == NULL || (win->flags & QV_TOP_LEVEL); }

/* Shows the window and queues its MapNotify (QueuesOwnMapping), and
 * VisibilityNotify when it is now on screen. */
int XMapWindow(Display *display, Window w) {
    display->request++;
    WinShowWindow(HandleOf(w), TRUE);
    QvWindow *win = RecordOf(w);
    if (win != NULL) win->flags |= QV_MAPPED;
    if (QueuesOwnMapping(win)) QueueStructureEvent(display, w, MapNotify, win);
    if (win != NULL && WouldBeVisible(win)) NotifyVisibility(win);
    return 0;
}

int XUnmapWindow(Display *display, Window w) {
    display->request++;
    WinShowWindow(HandleOf(w), FALSE);
    QvWindow *win = RecordOf(w);
    if (win != NULL) win->flags &= ~QV_MAPPED;
    if (QueuesOwnMapping(win)) QueueStructureEvent(display, w, UnmapNotify, NULL);
    return 0;
}

/*
 * Places a PM window with its top-left corner at X position (x, y); sizes
 * and positions are clamped to the coordinate range as X clamps them.  A
 * framed toplevel's record holds its position on the screen, while its PM
 * window sits where the window manager put it in the frame: there only the
 * size changes, the top-left corner staying.
 */
static void PlaceWindow(HWND hwnd, QvWindow *win, long long x, long long y, long long width, long long height) {
    LONG parentHeight = ParentHeight(hwnd);
    int cx = Qv_ClampSize(width), cy = Qv_ClampSize(height);
    SWP swp;
    if (win != NULL && (win->flags & QV_TOP_LEVEL) && WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP &&
        WinQueryWindowPos(hwnd, &swp)) {
        x = swp.x;
        y = (long long)parentHeight - swp.y - swp.cy;
    }
    WinSetWindowPos(hwnd, HWND_TOP, Qv_ClampCoord(x), FlipY(parentHeight, y, cy), cx, cy, SWP_MOVE | SWP_SIZE);
}

int XMoveResizeWindow(Display *display, Window w, int x, int y, unsigned int width, unsigned int height) {
    display->request++;
    PlaceWindow(HandleOf(w), RecordOf(w), x, y, width, height);
    return 0;
}

int XMoveWindow(Display *display, Window w, int x, int y) {
    display->request++;
    QvWindow *win = RecordOf(w);
    if (win != NULL) PlaceWindow(HandleOf(w), win, x, y, win->changes.width, win->changes.height);
    return 0;
}

/* The top-left corner stays where it is. */
int XResizeWindow(Display *display, Window w, unsigned int width, unsigned int height) {
    display->request++;
    QvWindow *win = RecordOf(w);
    if (win != NULL) PlaceWindow(HandleOf(w), win, win->changes.x, win->changes.y, width, height);
    return 0;
}

int XRaiseWindow(Display *display, Window w) {
    display->request++;
    WinSetWindowPos(HandleOf(w), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    return 0;
}

int XLowerWindow(Display *display, Window w) {
    display->request++;
    WinSetWindowPos(HandleOf(w), HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    return 0;
}

/* Moves the PM window into another parent at X position (x, y). */
int XReparentWindow(Display *display, Window w, Window parent, int x, int y) {
    display->request++;
    HWND hwnd = HandleOf(w);
    HWND parentHandle = parent != None ? HandleOf(parent) : HWND_DESKTOP;
    WinSetParent(hwnd, parentHandle, TRUE);
    SWP swp;
    if (WinQueryWindowPos(hwnd, &swp)) PlaceWindow(hwnd, NULL, x, y, swp.cx, swp.cy);
    return 0;
}

/* Stacking of XConfigureWindow: directly above or behind a sibling, or at
 * the top or bottom. */
static void Restack(HWND hwnd, unsigned int mask, XWindowChanges *changes) {
    if ((mask & CWSibling) && changes->sibling != None) {
        HWND sibling = HandleOf(changes->sibling);
        WinSetWindowPos(hwnd, sibling, 0, 0, 0, 0, SWP_ZORDER);
        if (changes->stack_mode == Above) WinSetWindowPos(sibling, hwnd, 0, 0, 0, 0, SWP_ZORDER);
        return;
    }
    WinSetWindowPos(hwnd, changes->stack_mode == Above ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
}

/* Geometry from the window record (which holds the new values already) and
 * stacking from the changes. */
int XConfigureWindow(Display *display, Window w, unsigned int mask, XWindowChanges *changes) {
    display->request++;
    HWND hwnd = HandleOf(w);
    QvWindow *win = RecordOf(w);
    if ((mask & (CWX | CWY | CWWidth | CWHeight)) && win != NULL)
        PlaceWindow(hwnd, win, win->changes.x, win->changes.y, win->changes.width, win->changes.height);
    if (mask & CWStackMode) Restack(hwnd, mask, changes);
    return 0;
}

/* Fills the window with its background pixel (0x00RRGGBB). */
int XClearWindow(Display *display, Window w) {
    display->request++;
    HWND hwnd = HandleOf(w);
    QvWindow *win = RecordOf(w);
    if (win == NULL || hwnd == NULLHANDLE) return 0;
    HPS hps = WinGetPS(hwnd);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
    LONG oldPattern = GpiQueryPattern(hps);
    GpiSetPattern(hps, PATSYM_SOLID);
    RECTL rect;
    WinQueryWindowRect(hwnd, &rect);
    WinFillRect(hps, &rect, (LONG)win->atts.background_pixel);
    GpiSetPattern(hps, oldPattern);
    WinReleasePS(hps);
    return 0;
}

/* Of all attributes only the cursor reaches PM; the pointer code takes it
 * up from the window record. */
int XChangeWindowAttributes(Display *, Window, unsigned long, XSetWindowAttributes *) { return 0; }
