/*
 * A toplevel's life on the screen: at its first map its PM window is put
 * into a PM frame window (title bar, borders, system menu, task-list entry)
 * sized from the toplevel's request and placed where the system suggests a
 * new task's window; later maps and unmaps show and hide the frame; the
 * three states normal, iconic (frame minimised, client unmapped) and
 * withdrawn (frame and task entry hidden); and restacking of frames.
 *
 * The frame's own notifications come back through OS2FrameWindowProc; the
 * record's SYNC_PENDING flag marks the changes the toolkit makes itself so
 * that they are not taken as the user's.
 */
#include <stdio.h>
#include <string.h>
#include "os2Wm.h"

#define FRAME_ICON_ID 4096

static HPOINTER frameIcon = NULLHANDLE; /* shared by all frames */

/* The frame flags of a toplevel: a thin border for override-redirect
 * windows, no sizing for transient ones. */
static ULONG ChooseFrameFlags(QvWindow *win, QvWmInfo *wmPtr) {
    if (win->atts.override_redirect) return FCF_BORDER | FCF_NOBYTEALIGN;
    if (wmPtr->master != None) return FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER | FCF_TASKLIST | FCF_NOBYTEALIGN;
    return FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_NOBYTEALIGN;
}

/* The decoration sizes the frame flags give, from the system values. */
static void ComputeDecorations(QvWmInfo *wmPtr) {
    ULONG fcf = wmPtr->frameFlags;
    LONG bw = 0, bh = 0;
    if (fcf & FCF_SIZEBORDER) {
        bw = OS2Screen.sizeBorderWidth;
        bh = OS2Screen.sizeBorderHeight;
    } else if (fcf & FCF_DLGBORDER) {
        bw = OS2Screen.dlgFrameWidth;
        bh = OS2Screen.dlgFrameHeight;
    } else if (fcf & FCF_BORDER) {
        bw = OS2Screen.borderWidth;
        bh = OS2Screen.borderHeight;
    }
    wmPtr->borderLeft = (int)bw;
    wmPtr->decorWidth = (int)(2 * bw);
    wmPtr->decorHeight = (int)(2 * bh);
    wmPtr->topDecoration = (int)bh + wmPtr->menuHeight;
    if (fcf & FCF_TITLEBAR) {
        wmPtr->decorHeight += (int)OS2Screen.titleBarHeight;
        wmPtr->topDecoration += (int)OS2Screen.titleBarHeight;
    }
}

/* Pulls one coordinate back so that the extent fits on the screen. */
static int FitOnScreen(int at, int extent, int screen) {
    if (at + extent > screen) at = screen - extent;
    return at < 0 ? 0 : at;
}

/* Where a new frame goes: the toplevel's own position when one was given,
 * else the system's suggestion for a new task window, inside the screen
 * (recorded, so that later updates keep the frame there). */
static void ChooseFramePosition(QvWindow *win, QvWmInfo *wmPtr, int width, int height, int *xPtr, int *yPtr) {
    if (wmPtr->sizeHintsFlags & (QV_USPosition | QV_PPosition)) {
        *xPtr = win->changes.x;
        *yPtr = win->changes.y;
        return;
    }
    SWP swp;
    memset(&swp, 0, sizeof swp);
    ULONG rc = WinQueryTaskSizePos(OS2Screen.hab, 0, &swp);
    int x = (int)swp.x;
    int y = (int)OS2Screen.height - height - (int)swp.y;
    if (rc != 0) {
        /* without a suggestion the frame goes to the screen's top-left corner */
        fprintf(stdout, "WinQueryTaskSizePos, rc => %d\n", (int)rc);
        fflush(stdout);
        x = y = 0;
    }
    *xPtr = FitOnScreen(x, width, (int)OS2Screen.width);
    *yPtr = FitOnScreen(y, height, (int)OS2Screen.height);
    wmPtr->x = *xPtr;
    wmPtr->y = *yPtr;
}

/* Makes the frame window, subclassed, with the shared icon. */
static void CreateFrame(QvWindow *win, QvWmInfo *wmPtr, int x, int y, int width, int height) {
    OS2Drawable *frame = (OS2Drawable *)Zel_MemAlloc(sizeof(OS2Drawable));
    frame->kind = OS2_FRAME;
    frame->u.winPtr = win;
    FRAMECDATA data;
    memset(&data, 0, sizeof data);
    data.cb = 10;
    data.flCreateFlags = wmPtr->frameFlags;
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, WC_FRAME, wmPtr->titleUid, wmPtr->style, x,
                                (LONG)OS2Screen.height - y - height, width, height, NULLHANDLE, HWND_TOP, 1, &data,
                                NULL);
    WinSendMsg(hwnd, WM_UPDATEFRAME, MPFROMLONG(wmPtr->frameFlags), 0);
    WinSetWindowPtr(hwnd, QWL_USER, frame);
    PFNWP old = WinSubclassWindow(hwnd, OS2FrameWindowProc);
    if (OS2OldFrameProc == NULL) OS2OldFrameProc = old;
    if (frameIcon == NULLHANDLE) frameIcon = WinLoadPointer(HWND_DESKTOP, OS2Screen.module, FRAME_ICON_ID);
    WinSendMsg(hwnd, WM_SETICON, MPFROMP((void *)frameIcon), 0);
    frame->handle = hwnd;
    OS2EnterWindowHandle(hwnd, frame);
    wmPtr->frame = frame;
}

/* Tells the toplevel it now lives in the frame. */
static void QueueReparent(QvWindow *win, QvWmInfo *wmPtr) {
    XEvent event;
    WmStartEvent(&event, ReparentNotify, win);
    event.xreparent.parent = OS2_XID(wmPtr->frame);
    event.xreparent.x = wmPtr->borderLeft;
    event.xreparent.y = wmPtr->topDecoration;
    event.xreparent.override_redirect = win->atts.override_redirect;
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
}

/* Has the toplevel, or its record, gone while a binding ran?  The caller
 * holds both, so either may still be read. */
static int ToplevelDied(QvWindow *win, QvWmInfo *wmPtr) {
    return (win->flags & QV_ALREADY_DEAD) || wmPtr->winPtr != win || win->wmInfoPtr != wmPtr;
}

/* The first map: the frame is made around the toplevel's window, in the
 * toplevel's settled size.  Mapping the menubar runs its <Map> bindings,
 * which may destroy the toplevel: then the reparent is not announced.
 * The caller holds win and wmPtr. */
static void FrameToplevel(QvWindow *win, QvWmInfo *wmPtr) {
    OS2RegisterMessageQueue();
    wmPtr->flags &= ~QV_WM_NEVER_MAPPED;
    if (wmPtr->titleUid == NULL) wmPtr->titleUid = win->nameUid;
    wmPtr->frameFlags = ChooseFrameFlags(win, wmPtr);
    if (wmPtr->initialState == NormalState) wmPtr->style |= WS_VISIBLE;
    ComputeDecorations(wmPtr);
    wmPtr->flags |= QV_WM_CREATE_PENDING | QV_WM_MOVE_PENDING;
    WmUpdateGeometryInfo(win);
    wmPtr->flags &= ~(QV_WM_CREATE_PENDING | QV_WM_MOVE_PENDING);
    int width = wmPtr->decorWidth + win->changes.width;
    int height = wmPtr->decorHeight + win->changes.height + wmPtr->menuHeight;
    int x, y;
    ChooseFramePosition(win, wmPtr, width, height, &x, &y);
    CreateFrame(win, wmPtr, x, y, width, height);
    WmSetTaskTitle(wmPtr); /* a long title is cut where the entry can show it */
    HWND client = OS2_DRAWABLE(win->window)->handle;
    WinSetParent(client, wmPtr->frame->handle, TRUE);
    WinSetWindowPos(client, HWND_TOP, wmPtr->borderLeft, height - wmPtr->topDecoration - win->changes.height,
                    win->changes.width, win->changes.height, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    if (wmPtr->menubar != NULL) {
        WmPlaceMenubar(wmPtr, wmPtr->menubar);
        WmReparentMenubar(wmPtr);
        if (ToplevelDied(win, wmPtr)) return;
    }
    QueueReparent(win, wmPtr);
}

/* Shows or hides the frame's task-list entry. */
void WmShowTaskEntry(QvWmInfo *wmPtr, ULONG visibility) {
    if (!(wmPtr->frameFlags & FCF_TASKLIST) || wmPtr->frame == NULL) return;
    HSWITCH hsw = WinQuerySwitchHandle(wmPtr->frame->handle, 0);
    SWCNTRL entry;
    if (hsw == NULLHANDLE || WinQuerySwitchEntry(hsw, &entry) != 0) return;
    entry.uchVisibility = visibility;
    WinChangeSwitchEntry(hsw, &entry);
}

/* A change of the frame's state or stacking that the toolkit makes itself. */
void WmSetFrameState(QvWmInfo *wmPtr, HWND insertBehind, ULONG swpFlags) {
    if (wmPtr->frame == NULL) return;
    wmPtr->flags |= QV_WM_SYNC_PENDING;
    WinSetWindowPos(wmPtr->frame->handle, insertBehind, 0, 0, 0, 0, swpFlags);
    wmPtr->flags &= ~QV_WM_SYNC_PENDING;
}

/* A later map: the geometry catches up at once, a waiting menubar goes
 * into the frame, and the task entry shows again.  0 for a withdrawn
 * toplevel, which stays hidden, and for one a binding of the menubar's
 * map destroyed.  The caller holds win and wmPtr. */
static int RemapToplevel(QvWindow *win, QvWmInfo *wmPtr) {
    if (wmPtr->initialState == WithdrawnState) return 0;
    if (wmPtr->flags & QV_WM_UPDATE_PENDING) {
        Zel_CancelIdleCall(WmUpdateGeometryInfo, win);
        wmPtr->flags &= ~QV_WM_UPDATE_PENDING;
    }
    WmUpdateGeometryInfo(win); /* the menubar's ConfigureNotify may end the toplevel */
    if (ToplevelDied(win, wmPtr)) return 0;
    if ((wmPtr->flags & QV_WM_PLACE_MENUBAR) && wmPtr->menubar != NULL) {
        WmPlaceMenubar(wmPtr, wmPtr->menubar);
        WmReparentMenubar(wmPtr);
        if (ToplevelDied(win, wmPtr)) return 0;
    }
    WmShowTaskEntry(wmPtr, SWL_VISIBLE);
    return 1;
}

/* Shows a framed toplevel in its state. */
static void ShowToplevel(QvWindow *win, QvWmInfo *wmPtr) {
    switch (wmPtr->initialState) {
    case IconicState:
        WmSetFrameState(wmPtr, NULLHANDLE, SWP_MINIMIZE);
        if (!wmPtr->withdrawn && (win->flags & QV_MAPPED)) XUnmapWindow(win->display, win->window);
        break;
    case WithdrawnState: WmShowTaskEntry(wmPtr, SWL_INVISIBLE); break;
    default:
        XMapWindow(win->display, win->window);
        WmSetFrameState(wmPtr, HWND_TOP, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER);
        break;
    }
}

/* Maps a toplevel: frames it at its first map, then shows it in its state.
 * The toplevel and its record are held across the map, whose bindings may
 * destroy either, or the whole application; a dead one is left alone. */
void QvWmMapWindow(QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL) return;
    Zel_Preserve(win);
    Zel_Preserve(wmPtr);
    int show = 1;
    if (wmPtr->flags & QV_WM_NEVER_MAPPED)
        FrameToplevel(win, wmPtr);
    else
        show = RemapToplevel(win, wmPtr);
    if (show && !ToplevelDied(win, wmPtr)) ShowToplevel(win, wmPtr);
    Zel_Release(wmPtr);
    Zel_Release(win);
}

/* Unmaps a toplevel: its frame and task entry are hidden. */
void QvWmUnmapWindow(QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr != NULL && wmPtr->frame != NULL) {
        wmPtr->flags |= QV_WM_SYNC_PENDING;
        WinShowWindow(wmPtr->frame->handle, FALSE);
        WmShowTaskEntry(wmPtr, SWL_INVISIBLE);
        wmPtr->flags &= ~QV_WM_SYNC_PENDING;
    }
    XUnmapWindow(win->display, win->window);
}

/* Iconic state: the frame is minimised and the client unmapped. */
void WmIconify(QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    wmPtr->initialState = IconicState;
    if (wmPtr->flags & QV_WM_NEVER_MAPPED) return;
    if (wmPtr->withdrawn) {
        Zel_Preserve(wmPtr); /* the map's bindings may destroy the toplevel */
        Qv_MapWindow(win);
        wmPtr->withdrawn = 0;
        Zel_Release(wmPtr);
        return;
    }
    WmSetFrameState(wmPtr, NULLHANDLE, SWP_MINIMIZE);
    if (win->flags & QV_MAPPED) XUnmapWindow(win->display, win->window);
}

/* Normal state again: the toplevel is mapped unless it never was. */
void WmDeiconify(QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    wmPtr->initialState = NormalState;
    wmPtr->withdrawn = 0;
    if (!(wmPtr->flags & QV_WM_NEVER_MAPPED)) Qv_MapWindow(win);
}

/* Makes both toplevels exist and framed; 0 when a binding this runs
 * destroyed either.  The caller holds both. */
static int FrameBoth(QvWindow *tops[2]) {
    for (int i = 0; i < 2; i++) {
        QvWindow *top = tops[i];
        if (top == NULL) continue;
        Qv_MakeWindowExist(top);
        if (top->wmInfoPtr != NULL && (top->wmInfoPtr->flags & QV_WM_NEVER_MAPPED)) QvWmMapWindow(top);
    }
    for (int i = 0; i < 2; i++)
        if (tops[i] != NULL && ((tops[i]->flags & QV_ALREADY_DEAD) || tops[i]->wmInfoPtr == NULL)) return 0;
    return 1;
}

/* Stacks a toplevel's frame above or below another's (or all others).
 * Framing them first may run bindings; a toplevel they destroy is not
 * restacked. */
void QvWmRestackToplevel(QvWindow *win, int aboveBelow, QvWindow *other) {
    QvWindow *tops[2] = {win, other};
    Zel_Preserve(win);
    if (other != NULL) Zel_Preserve(other);
    int alive = FrameBoth(tops);
    if (other != NULL) Zel_Release(other);
    Zel_Release(win);
    if (!alive) return;
    XWindowChanges changes;
    memset(&changes, 0, sizeof changes);
    changes.stack_mode = aboveBelow;
    unsigned int mask = CWStackMode;
    if (other != NULL) {
        changes.sibling = other->wmInfoPtr->frame != NULL ? OS2_XID(other->wmInfoPtr->frame) : other->window;
        mask |= CWSibling;
    }
    Window w = win->wmInfoPtr->frame != NULL ? OS2_XID(win->wmInfoPtr->frame) : win->window;
    XConfigureWindow(win->display, w, mask, &changes);
}
