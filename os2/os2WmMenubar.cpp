/*
 * Menubars: a window the platform menu code hands to a toplevel is shown
 * inside the toplevel's frame, between the title bar and the client, with
 * the toplevel's width and its own requested height.  The menubar shares
 * the toplevel's record; the frame grows by the menubar's height.
 */
#include "os2Wm.h"

static void MenubarReqProc(void *clientData, QvWindow *win);
static const Qv_GeomMgr menubarMgr = {"menubar", MenubarReqProc, NULL};

/* Changes the menubar height and with it the frame's top decoration. */
static void SetMenuHeight(QvWmInfo *wmPtr, int height) {
    wmPtr->topDecoration += height - wmPtr->menuHeight;
    wmPtr->menuHeight = height;
}

/* The menubar asked for a new height: the frame follows at idle. */
static void MenubarReqProc(void *clientData, QvWindow *win) {
    QvWmInfo *wmPtr = (QvWmInfo *)clientData;
    SetMenuHeight(wmPtr, win->reqHeight < 1 ? 1 : win->reqHeight);
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
}

/* The menubar died: the toplevel goes on without one. */
static void MenubarStructureProc(void *clientData, XEvent *eventPtr) {
    QvWmInfo *wmPtr = (QvWmInfo *)clientData;
    if (eventPtr->type != DestroyNotify) return;
    wmPtr->menubar = NULL;
    SetMenuHeight(wmPtr, 0);
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS | QV_WM_PLACE_MENUBAR;
    WmScheduleUpdate(wmPtr);
}

/* Gives the menubar to the record and places it above the client. */
void WmPlaceMenubar(QvWmInfo *wmPtr, QvWindow *menubar) {
    menubar->wmInfoPtr = wmPtr;
    Qv_CreateEventHandler(menubar, StructureNotifyMask, MenubarStructureProc, wmPtr);
    Qv_ManageGeometry(menubar, &menubarMgr, wmPtr);
    Qv_MoveResizeWindow(menubar, wmPtr->borderLeft, wmPtr->topDecoration - wmPtr->menuHeight,
                        wmPtr->winPtr->changes.width, wmPtr->menuHeight);
}

/* Moves the menubar's PM window into the frame and maps it, last: the
 * map may run bindings that destroy the menubar (one that went while it
 * was placed is not there to move). */
void WmReparentMenubar(QvWmInfo *wmPtr) {
    QvWindow *menubar = wmPtr->menubar;
    if (menubar == NULL) return;
    menubar->flags |= QV_WIN_MANAGED;
    wmPtr->flags &= ~QV_WM_PLACE_MENUBAR;
    WinSetParent(OS2_DRAWABLE(menubar->window)->handle, wmPtr->frame->handle, TRUE);
    Qv_MapWindow(menubar);
}

/* Takes a menubar back out of the frame into its own parent's window. */
static void DetachMenubar(QvWmInfo *wmPtr) {
    QvWindow *old = wmPtr->menubar;
    wmPtr->menubar = NULL;
    old->wmInfoPtr = NULL;
    old->flags &= ~QV_WIN_MANAGED;
    Qv_UnmapWindow(old);
    if (old->window != None) {
        Window parent = old->parentPtr != NULL && old->parentPtr->window != None
                            ? old->parentPtr->window
                            : RootWindow(old->display, old->screenNum);
        XReparentWindow(old->display, old->window, parent, 0, 0);
    }
    Qv_DeleteEventHandler(old, StructureNotifyMask, MenubarStructureProc, wmPtr);
    Qv_ManageGeometry(old, NULL, NULL);
    SetMenuHeight(wmPtr, 0);
}

/*
 * Makes menubar (or none) the toplevel's menubar.  A previous menubar goes
 * back to its own parent; a new one joins the frame, which grows by its
 * height at the next update.  The caller holds win: a binding this runs
 * may destroy it, or the menubar, and then nothing more is done.
 */
void QvUnixSetMenubar(QvWindow *win, QvWindow *menubar) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL || wmPtr->menubar == menubar) return;
    if (wmPtr->menubar != NULL) DetachMenubar(wmPtr);
    if (menubar != NULL) {
        if ((menubar->flags & QV_TOP_LEVEL) || menubar->screenNum != win->screenNum ||
            menubar->display != win->display)
            Zel_Panic("QvUnixSetMenubar got bad menubar");
        wmPtr->menubar = menubar;
        wmPtr->flags |= QV_WM_CREATE_PENDING | QV_WM_MOVE_PENDING;
        WmUpdateGeometryInfo(win);
        wmPtr->flags &= ~(QV_WM_CREATE_PENDING | QV_WM_MOVE_PENDING);
        SetMenuHeight(wmPtr, menubar->reqHeight <= 1 ? 8 : menubar->reqHeight);
        /* making, placing and reparenting the windows runs their owed
         * ConfigureNotify, whose bindings may destroy either window and
         * the record with them */
        Zel_Preserve(wmPtr);
        Zel_Preserve(menubar);
        const int dead = QV_ALREADY_DEAD;
        Qv_MakeWindowExist(win);
        if (!((win->flags | menubar->flags) & dead)) Qv_MakeWindowExist(menubar);
        if (!((win->flags | menubar->flags) & dead)) WmPlaceMenubar(wmPtr, menubar);
        if (!((win->flags | menubar->flags) & dead) && wmPtr->frame != NULL) WmReparentMenubar(wmPtr);
        int alive = !((win->flags | menubar->flags) & dead);
        Zel_Release(menubar);
        Zel_Release(wmPtr);
        if (!alive) return;
    }
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
}
