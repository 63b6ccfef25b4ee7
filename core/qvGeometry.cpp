/*
 * Window geometry, attributes and stacking.  Every operation stores the new
 * value in the window record at once.  When the platform window exists the
 * change is passed on through the Xlib emulation and, for geometry, a
 * ConfigureNotify is dispatched before the call returns (geometry managers
 * and widgets rely on that); otherwise the change is only remembered in the
 * dirty masks, and the platform window is later made with the stored values.
 */
#include <string.h>
#include "qvWindowInt.h"
#include "qvWm.h"

/* Geometry changed: tell the platform window and dispatch the notify, or
 * remember that one is owed. */
static void GeometryChanged(QvWindow *win, unsigned int dirtyBits) {
    if (win->window == None) {
        win->dirtyChanges |= dirtyBits;
        win->flags |= QV_NEED_CONFIG_NOTIFY;
        return;
    }
    QvDoConfigureNotify(win);
}

/* Dispatches a ConfigureNotify for the window's current geometry. */
void QvDoConfigureNotify(QvWindow *win) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.type = ConfigureNotify;
    event.xconfigure.serial = LastKnownRequestProcessed(win->display);
    event.xconfigure.send_event = False;
    event.xconfigure.display = win->display;
    event.xconfigure.event = win->window;
    event.xconfigure.window = win->window;
    event.xconfigure.x = win->changes.x;
    event.xconfigure.y = win->changes.y;
    event.xconfigure.width = win->changes.width;
    event.xconfigure.height = win->changes.height;
    event.xconfigure.border_width = win->changes.border_width;
    event.xconfigure.above = win->changes.stack_mode == Above ? win->changes.sibling : None;
    event.xconfigure.override_redirect = win->atts.override_redirect;
    Qv_HandleEvent(&event);
}

/* A border width clamped to 0 .. QV_COORD_MAX. */
static int ClampBorder(int width) { return width < 0 ? 0 : Qv_ClampCoord(width); }

/* Sets the geometry fields selected by the mask (clamped to the coordinate
 * range, in the changes too); sibling and stacking go
 * through Qv_RestackWindow, and asking for them here is a fatal error. */
void Qv_ConfigureWindow(QvWindow *win, unsigned int mask, XWindowChanges *changes) {
    if (mask & (CWSibling | CWStackMode)) Zel_Panic("Can't set sibling or stack mode from Qv_ConfigureWindow.");
    if (mask & CWX) win->changes.x = changes->x = Qv_ClampCoord(changes->x);
    if (mask & CWY) win->changes.y = changes->y = Qv_ClampCoord(changes->y);
    if (mask & CWWidth) win->changes.width = changes->width = Qv_ClampSize(changes->width);
    if (mask & CWHeight) win->changes.height = changes->height = Qv_ClampSize(changes->height);
    if (mask & CWBorderWidth) win->changes.border_width = changes->border_width = ClampBorder(changes->border_width);
    if (win->window != None) XConfigureWindow(win->display, win->window, mask, changes);
    GeometryChanged(win, mask);
}

void Qv_MoveWindow(QvWindow *win, int x, int y) {
    win->changes.x = x = Qv_ClampCoord(x);
    win->changes.y = y = Qv_ClampCoord(y);
    if (win->window != None) XMoveWindow(win->display, win->window, x, y);
    GeometryChanged(win, CWX | CWY);
}

void Qv_ResizeWindow(QvWindow *win, int width, int height) {
    win->changes.width = width = Qv_ClampSize(width);
    win->changes.height = height = Qv_ClampSize(height);
    if (win->window != None) XResizeWindow(win->display, win->window, (unsigned)width, (unsigned)height);
    GeometryChanged(win, CWWidth | CWHeight);
}

void Qv_MoveResizeWindow(QvWindow *win, int x, int y, int width, int height) {
    win->changes.x = x = Qv_ClampCoord(x);
    win->changes.y = y = Qv_ClampCoord(y);
    win->changes.width = width = Qv_ClampSize(width);
    win->changes.height = height = Qv_ClampSize(height);
    if (win->window != None)
        XMoveResizeWindow(win->display, win->window, x, y, (unsigned)width, (unsigned)height);
    GeometryChanged(win, CWX | CWY | CWWidth | CWHeight);
}

void Qv_SetWindowBorderWidth(QvWindow *win, int width) {
    win->changes.border_width = width = ClampBorder(width);
    if (win->window != None) XSetWindowBorderWidth(win->display, win->window, (unsigned)width);
    GeometryChanged(win, CWBorderWidth);
}

/* Stores the attributes selected by the mask. */
static void StoreAttributes(QvWindow *win, unsigned long mask, const XSetWindowAttributes *a) {
    XSetWindowAttributes *w = &win->atts;
    if (mask & CWBackPixmap) w->background_pixmap = a->background_pixmap;
    if (mask & CWBackPixel) w->background_pixel = a->background_pixel;
    if (mask & CWBorderPixmap) w->border_pixmap = a->border_pixmap;
    if (mask & CWBorderPixel) w->border_pixel = a->border_pixel;
    if (mask & CWBitGravity) w->bit_gravity = a->bit_gravity;
    if (mask & CWWinGravity) w->win_gravity = a->win_gravity;
    if (mask & CWBackingStore) w->backing_store = a->backing_store;
    if (mask & CWBackingPlanes) w->backing_planes = a->backing_planes;
    if (mask & CWBackingPixel) w->backing_pixel = a->backing_pixel;
    if (mask & CWOverrideRedirect) w->override_redirect = a->override_redirect;
    if (mask & CWSaveUnder) w->save_under = a->save_under;
    if (mask & CWEventMask) w->event_mask = a->event_mask;
    if (mask & CWDontPropagate) w->do_not_propagate_mask = a->do_not_propagate_mask;
    if (mask & CWColormap) w->colormap = a->colormap;
    if (mask & CWCursor) w->cursor = a->cursor;
}

void Qv_ChangeWindowAttributes(QvWindow *win, unsigned long mask, XSetWindowAttributes *attributes) {
    StoreAttributes(win, mask, attributes);
    if (win->window != None)
        XChangeWindowAttributes(win->display, win->window, mask, attributes);
    else
        win->dirtyAtts |= mask;
}

/* Before the window exists: one attribute of a pixel/pixmap pair becomes
 * dirty and the other clean, so that only the latest is applied. */
static void DirtyPair(QvWindow *win, unsigned long set, unsigned long clear) {
    win->dirtyAtts = (win->dirtyAtts | set) & ~clear;
}

void Qv_SetWindowBackground(QvWindow *win, unsigned long pixel) {
    win->atts.background_pixel = pixel;
    if (win->window != None)
        XSetWindowBackground(win->display, win->window, pixel);
    else
        DirtyPair(win, CWBackPixel, CWBackPixmap);
}

void Qv_SetWindowBackgroundPixmap(QvWindow *win, Pixmap pixmap) {
    win->atts.background_pixmap = pixmap;
    if (win->window != None)
        XSetWindowBackgroundPixmap(win->display, win->window, pixmap);
    else
        DirtyPair(win, CWBackPixmap, CWBackPixel);
}

void Qv_SetWindowBorder(QvWindow *win, unsigned long pixel) {
    win->atts.border_pixel = pixel;
    if (win->window != None)
        XSetWindowBorder(win->display, win->window, pixel);
    else
        DirtyPair(win, CWBorderPixel, CWBorderPixmap);
}

void Qv_SetWindowBorderPixmap(QvWindow *win, Pixmap pixmap) {
    win->atts.border_pixmap = pixmap;
    if (win->window != None)
        XSetWindowBorderPixmap(win->display, win->window, pixmap);
    else
        DirtyPair(win, CWBorderPixmap, CWBorderPixel);
}

void Qv_DefineCursor(QvWindow *win, Cursor cursor) {
    win->atts.cursor = cursor;
    if (win->window != None) {
        XSetWindowAttributes a;
        memset(&a, 0, sizeof a);
        a.cursor = cursor;
        XChangeWindowAttributes(win->display, win->window, CWCursor, &a);
    } else {
        win->dirtyAtts |= CWCursor;
    }
}

void Qv_UndefineCursor(QvWindow *win) { Qv_DefineCursor(win, None); }

void Qv_SetWindowColormap(QvWindow *win, Colormap colormap) {
    win->atts.colormap = colormap;
    if (win->window != None) {
        XSetWindowColormap(win->display, win->window, colormap);
        if (!(win->flags & QV_TOP_LEVEL)) {
            QvWmAddToColormapWindows(win);
            win->flags |= QV_WM_COLORMAP_WINDOW;
        }
    } else {
        win->dirtyAtts |= CWColormap;
    }
}

/*
 * Gives a window that has no platform window yet another visual, depth and
 * colormap; returns 1, or 0 (nothing changed) once the window exists.  The
 * border pixel becomes dirty too unless a border pixmap is, so that the
 * window is not made with a border pixmap of the other visual.
 */
int Qv_SetWindowVisual(QvWindow *win, Visual *visual, int depth, Colormap colormap) {
    if (win->window != None) return 0;
    win->visual = visual;
    win->depth = depth;
    win->atts.colormap = colormap;
    win->dirtyAtts |= CWColormap;
    if (!(win->dirtyAtts & CWBorderPixmap)) win->dirtyAtts |= CWBorderPixel;
    return 1;
}

/* other's ancestor-or-self among win's siblings, or NULL when the walk
 * reaches a toplevel or the root first. */
static QvWindow *SiblingOf(QvWindow *win, QvWindow *other) {
    while (other != NULL && other->parentPtr != win->parentPtr) {
        if (other->flags & QV_TOP_LEVEL) return NULL;
        other = other->parentPtr;
    }
    return other;
}

/* Moves win in its parent's child list to just before (Below) or after
 * (Above) other. */
static void MoveInChildList(QvWindow *win, int aboveBelow, QvWindow *other) {
    QvUnlinkChild(win);
    /* the sibling win goes behind, NULL for the front of the list */
    QvLinkChildAfter(win, aboveBelow == Above ? other : other->prevPtr);
}

/*
 * Puts the window just above or below other among its siblings (other may
 * be any descendant of a sibling; NULL means the top or the bottom).
 * Returns 0, or 1 without change when other is not in the window's family.
 */
int Qv_RestackWindow(QvWindow *win, int aboveBelow, QvWindow *other) {
    if (win->flags & QV_TOP_LEVEL) { /* toplevels are stacked by the window manager */
        while (other != NULL && !(other->flags & QV_TOP_LEVEL)) other = other->parentPtr;
        QvWmRestackToplevel(win, aboveBelow, other);
        return 0;
    }
    if (win->parentPtr == NULL) return 0;
    if (other != NULL) {
        other = SiblingOf(win, other);
        if (other == NULL) return 1;
    } else {
        other = aboveBelow == Above ? win->parentPtr->lastChildPtr : win->parentPtr->childList;
    }
    if (other == win) return 0;
    MoveInChildList(win, aboveBelow, other);
    if (win->window == None) return 0;
    XWindowChanges changes;
    memset(&changes, 0, sizeof changes);
    QvWindow *sib = NULL;
    for (QvWindow *s = win->nextPtr; s != NULL && sib == NULL; s = s->nextPtr)
        if (s->window != None && !(s->flags & (QV_TOP_LEVEL | QV_WIN_MANAGED))) sib = s;
    if (sib != NULL) {
        changes.sibling = sib->window;
        changes.stack_mode = Below;
        XConfigureWindow(win->display, win->window, CWSibling | CWStackMode, &changes);
    } else {
        changes.stack_mode = Above;
        XConfigureWindow(win->display, win->window, CWStackMode, &changes);
    }
    return 0;
}
