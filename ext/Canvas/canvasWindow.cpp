/*
 * The item type "window": another widget's window placed on the canvas
 * at a point by an anchor, with an optional fixed size.  The item is the
 * window's geometry manager: its display procedure draws nothing but
 * moves, sizes, maps and unmaps the window so that it follows the
 * canvas's view, which is why the type asks to be called for every damage
 * its box meets and when the canvas is unmapped.
 */
#include <math.h>
#include <stddef.h>
#include "canvasInt.h"

typedef struct WindowItem {
    QvCanvasItem header;
    double x, y;
    QvWindow *win;                   /* NULL once destroyed or taken */
    int width, height;               /* 0 or less: the requested size */
    int anchor;
    CanvasWidget *canvas;
} WindowItem;

#define W(field) ((int)offsetof(WindowItem, field))

static Qv_ConfigSpec WindowItemConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", NULL, NULL, "center", W(anchor), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_PIXELS, "-height", NULL, NULL, "0", W(height), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "0", W(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_WINDOW, "-window", NULL, NULL, NULL, W(win), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static void WindowItemRequestProc(void *clientData, QvWindow *win);
static void WindowItemLostSlaveProc(void *clientData, QvWindow *win);
static const Qv_GeomMgr WindowItemGeomMgr = {"canvas", WindowItemRequestProc, WindowItemLostSlaveProc};

/* The window item's box: the fixed or requested size placed by the anchor;
 * 1 x 1 at the point without a window. */
static void WindowItemComputeBbox(CanvasWidget *, WindowItem *wi) {
    if (wi->win == NULL) {
        CanvasAnchorBox(&wi->header, wi->x, wi->y, QV_ANCHOR_NW, 1, 1);
        return;
    }
    int w = wi->width > 0 ? wi->width : (wi->win->reqWidth > 0 ? wi->win->reqWidth : 1);
    int h = wi->height > 0 ? wi->height : (wi->win->reqHeight > 0 ? wi->win->reqHeight : 1);
    CanvasAnchorBox(&wi->header, wi->x, wi->y, wi->anchor, w, h);
}

/* The embedded window was destroyed: the item keeps nothing of it. */
static void WindowItemStructureProc(void *clientData, XEvent *eventPtr) {
    if (eventPtr->type == DestroyNotify) ((WindowItem *)clientData)->win = NULL;
}

/* Gives the embedded window up: no handler, no manager, unmapped.  The
 * item forgets it first; the Unmap bindings that run may destroy it, so
 * its record is held until the last call. */
static void ReleaseWindow(WindowItem *wi, int unmanage) {
    QvWindow *win = wi->win, *canvasWin = wi->canvas->head.window;
    wi->win = NULL;
    Zel_Preserve(win);
    Qv_DeleteEventHandler(win, StructureNotifyMask, WindowItemStructureProc, wi);
    if (unmanage) Qv_ManageGeometry(win, NULL, NULL);
    if (canvasWin != NULL && win->parentPtr != canvasWin) Qv_UnmaintainGeometry(win, canvasWin);
    if (!(win->flags & QV_ALREADY_DEAD)) Qv_UnmapWindow(win);
    Zel_Release(win);
}

/* 1 when win may live in the canvas: not a toplevel, not the canvas nor
 * one of its ancestors (a window holding the canvas cannot show inside
 * it), and its parent the canvas or an ancestor reached without passing a
 * toplevel. */
static int Embeddable(QvWindow *canvasWin, QvWindow *win) {
    if (win == canvasWin || (win->flags & QV_TOP_LEVEL)) return 0;
    for (QvWindow *up = canvasWin; up != NULL; up = up->parentPtr) {
        if (up == win) return 0;
        if (up == win->parentPtr) return 1;
        if (up->flags & QV_TOP_LEVEL) return 0;
    }
    return 0;
}

/* Sets the options; the item then uses the window the record names, or
 * none when that window cannot live in this canvas (the message), also
 * after a failed option.  Giving the old window up runs its Unmap
 * bindings, which may destroy the new one or the canvas. */
static int WindowItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                               int flags) {
    WindowItem *wi = (WindowItem *)item;
    QvWindow *old = wi->win, *canvasWin = canvas->head.window;
    int result = Qv_ConfigureWidget(interp, canvasWin, WindowItemConfigSpecs, argc, argv, (char *)wi, flags);
    if (item->dead || canvas->head.window == NULL) {
        wi->win = NULL; /* a window the options named is not taken */
        CanvasItemGone(interp, canvas, item);
        return ZEL_ERROR;
    }
    if (wi->win != old) {
        QvWindow *fresh = wi->win;
        if (fresh != NULL && !Embeddable(canvasWin, fresh)) {
            if (result == ZEL_OK)
                Zel_AppendToResult(interp, "can't use ", fresh->pathName, " in a window item of this canvas",
                                   (char *)NULL);
            result = ZEL_ERROR;
            fresh = NULL;
        }
        wi->win = old;
        if (fresh != NULL) Zel_Preserve(fresh);
        if (old != NULL) ReleaseWindow(wi, 1);
        if (fresh != NULL && !(fresh->flags & QV_ALREADY_DEAD) && !item->dead && canvas->head.window != NULL) {
            wi->win = fresh;
            Qv_CreateEventHandler(fresh, StructureNotifyMask, WindowItemStructureProc, wi);
            Qv_ManageGeometry(fresh, &WindowItemGeomMgr, wi);
            /* the former manager's scripts deleted the item meanwhile: it
             * let the window go, and the core then made it the manager
             * all the same, of a record about to be freed */
            if (wi->win != fresh && fresh->geomMgrPtr == &WindowItemGeomMgr && fresh->geomData == wi)
                Qv_ManageGeometry(fresh, NULL, NULL);
        }
        if (fresh != NULL) Zel_Release(fresh);
    }
    WindowItemComputeBbox(canvas, wi);
    return result;
}

/* The window item's delete procedure: gives the window up (its Unmap
 * bindings run). */
static void WindowItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    WindowItem *wi = (WindowItem *)item;
    if (wi->win != NULL) ReleaseWindow(wi, 1);
    Qv_FreeOptions(WindowItemConfigSpecs, (char *)wi, display, 0);
}

/* The window item's create procedure: x y, options. */
static int WindowItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    WindowItem *wi = (WindowItem *)item;
    if (argc < 2) {
        return CanvasCreateUsage(interp, canvas, item, "x y ?options?");
    }
    wi->anchor = QV_ANCHOR_CENTER;
    wi->canvas = canvas;
    if (CanvasGetCoord(interp, canvas, argv[0], &wi->x) != ZEL_OK || CanvasGetCoord(interp, canvas, argv[1], &wi->y) != ZEL_OK)
        return ZEL_ERROR;
    if (WindowItemConfigure(interp, canvas, item, argc - 2, argv + 2, 0) != ZEL_OK) {
        WindowItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The window item's coords procedure. */
static int WindowItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    WindowItem *wi = (WindowItem *)item;
    int set;
    if (CanvasPointCoords(interp, canvas, argc, argv, &wi->x, &wi->y, &set) != ZEL_OK) return ZEL_ERROR;
    if (set) WindowItemComputeBbox(canvas, wi);
    return ZEL_OK;
}

/* Places the window where the item's box shows in the canvas window, or
 * takes it away while the box lies outside.  Moving and mapping run the
 * window's bindings at once, which may delete the item or destroy either
 * window: the display list is held and the item looked at again. */
static void WindowItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *, Drawable, int, int, int, int) {
    WindowItem *wi = (WindowItem *)item;
    QvWindow *win = wi->win, *canvasWin = canvas->head.window;
    if (win == NULL || canvasWin == NULL || item->dead) return;
    short wx, wy;
    CanvasWindowCoords(canvas, item->x1, item->y1, &wx, &wy);
    int w = item->x2 - item->x1, h = item->y2 - item->y1;
    int isChild = win->parentPtr == canvasWin;
    CanvasHoldItems(canvas);
    /* a box may be nearly as wide as the int range: its right edge is
     * summed wide, or a window covering the view would count as left of it */
    if ((long long)wx + w <= 0 || (long long)wy + h <= 0 || wx >= canvasWin->changes.width ||
        wy >= canvasWin->changes.height ||
        !(canvasWin->flags & QV_MAPPED)) {
        if (isChild)
            Qv_UnmapWindow(win);
        else
            Qv_UnmaintainGeometry(win, canvasWin);
    } else if (!isChild) {
        Qv_MaintainGeometry(win, canvasWin, wx, wy, w, h);
    } else {
        if (wx != win->changes.x || wy != win->changes.y || w != win->changes.width || h != win->changes.height)
            Qv_MoveResizeWindow(win, wx, wy, w, h);
        if (wi->win == win && !item->dead && canvas->head.window == canvasWin) Qv_MapWindow(win);
    }
    CanvasReleaseItems(canvas);
}

/* The box's right and bottom edges are exclusive here. */
static double WindowItemPoint(CanvasWidget *, QvCanvasItem *item, double *p) {
    double xd = p[0] < item->x1 ? item->x1 - p[0] : (p[0] >= item->x2 ? p[0] + 1 - item->x2 : 0.0);
    double yd = p[1] < item->y1 ? item->y1 - p[1] : (p[1] >= item->y2 ? p[1] + 1 - item->y2 : 0.0);
    return hypot(xd, yd);
}

/* The window item's scale procedure: the point moves; a fixed size scales. */
static void WindowItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY, double scaleX,
                            double scaleY) {
    WindowItem *wi = (WindowItem *)item;
    wi->x = CanvasClampCoord((wi->x - originX) * scaleX + originX);
    wi->y = CanvasClampCoord((wi->y - originY) * scaleY + originY);
    if (wi->width > 0) wi->width = QvClassicToInt(scaleX * wi->width);
    if (wi->height > 0) wi->height = QvClassicToInt(scaleY * wi->height);
    WindowItemComputeBbox(canvas, wi);
}

/* The window item's translate procedure. */
static void WindowItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    WindowItem *wi = (WindowItem *)item;
    wi->x = CanvasClampCoord(wi->x + dx);
    wi->y = CanvasClampCoord(wi->y + dy);
    WindowItemComputeBbox(canvas, wi);
}

/* The window asks for another size: the box follows and the window is
 * placed again. */
static void WindowItemRequestProc(void *clientData, QvWindow *) {
    WindowItem *wi = (WindowItem *)clientData;
    WindowItemComputeBbox(wi->canvas, wi);
    WindowItemDisplay(wi->canvas, &wi->header, NULL, None, 0, 0, 0, 0);
}

/* Another geometry manager took the window: the item lets it go. */
static void WindowItemLostSlaveProc(void *clientData, QvWindow *) {
    WindowItem *wi = (WindowItem *)clientData;
    if (wi->win != NULL) ReleaseWindow(wi, 0);
}

QvCanvasItemType QvWindowType = {
    "window", sizeof(WindowItem), WindowItemCreate, WindowItemConfigSpecs, WindowItemConfigure, WindowItemCoords,
    WindowItemDelete, WindowItemDisplay, 1, WindowItemPoint, CanvasBoxArea, NULL, WindowItemScale,
    WindowItemTranslate, NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};
