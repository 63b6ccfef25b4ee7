/*
 * The display item type "window": a child window of the host shown in the
 * item's cavity, managed by the host under the juxWindowItem geometry
 * manager.  Hosts keep a list of the window items they showed in a redraw
 * and unmap the rest (Jux_NoteWindowItemShown, Jux_UnmapHiddenWindowItems).
 */
#include "juxItemInt.h"

#define HEAD(field) ((int)offsetof(Jux_DItemHead, field))
#define SHEAD(field) ((int)offsetof(Jux_StyleHead, field))

static Qv_ConfigSpec windowItemConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "window", HEAD(diTypePtr), 0, &JuxItemTypeOptionRecord},
    {QV_OPT_CUSTOM, "-style", "windowStyle", "WindowStyle", "", HEAD(stylePtr), QV_OPTF_NULL_OK,
     &JuxStyleOptionRecord},
    {QV_OPT_SYNONYM, "-widget", "window", NULL, NULL, 0, 0, NULL},
    {QV_OPT_WINDOW, "-window", "window", "Window", "", (int)offsetof(Jux_WindowItem, qvWin), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static Qv_ConfigSpec windowStyleConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "w", SHEAD(anchor), 0, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "0", SHEAD(pad[0]), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "0", SHEAD(pad[1]), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static const Jux_ListInfo windowItemListInfo = {(int)offsetof(Jux_WindowItem, next), -1};

static void JuxWindowItemEventProc(void *clientData, XEvent *eventPtr);
static void JuxWindowItemRequestProc(void *clientData, QvWindow *qvWin);
static void JuxWindowItemLostSlaveProc(void *clientData, QvWindow *qvWin);
static const Qv_GeomMgr juxWindowItemType = {"juxWindowItem", JuxWindowItemRequestProc, JuxWindowItemLostSlaveProc};

/* Ends the maintained geometry of a window the host is not the parent of
 * (a host that has forgotten its window, qvWin NULL, is being destroyed,
 * and the destruction of its window ended that already). */
static void StopMaintaining(Jux_WindowItem *wi) {
    QvWindow *host = wi->head.ddPtr->qvWin;
    if (host != NULL && wi->qvWin->parentPtr != host) Qv_UnmaintainGeometry(wi->qvWin, host);
}

/* Hides the item's window (nothing without one).  The window's bindings
 * run: they may free the item (its record stays until this returns, its
 * window field cleared) or destroy the window. */
static void JuxWindowItemUnmap(Jux_WindowItem *wi) {
    QvWindow *qvWin = wi->qvWin;
    if (qvWin == NULL) return;
    Zel_Preserve(wi);
    StopMaintaining(wi);
    if (wi->qvWin == qvWin) Qv_UnmapWindow(qvWin);
    Zel_Release(wi);
}

/* Lets go of a window: its handler, its manager, its place on screen. */
static void ReleaseWindow(Jux_WindowItem *wi, QvWindow *qvWin) {
    Qv_DeleteEventHandler(qvWin, StructureNotifyMask, JuxWindowItemEventProc, wi);
    Qv_ManageGeometry(qvWin, NULL, NULL);
    QvWindow *host = wi->head.ddPtr->qvWin;
    if (host != NULL && qvWin->parentPtr != host) Qv_UnmaintainGeometry(qvWin, host);
    Qv_UnmapWindow(qvWin);
}

static Jux_DItem *WindowCreate(Jux_DispData *ddPtr, Jux_DItemType *typePtr) {
    return JuxNewItem(sizeof(Jux_WindowItem), ddPtr, typePtr);
}

/* A new window must be a child of the host, and no toplevel; the message
 * of a refusal goes to interp unless that is NULL. */
static int CheckWindow(Jux_WindowItem *wi, QvWindow *qvWin, LangInterp *interp) {
    QvWindow *host = wi->head.ddPtr->qvWin;
    if (qvWin->parentPtr != host) {
        if (interp) Zel_AppendToResult(interp, "can't use ", qvWin->pathName,
                           " in a window item of the master widget: must be a child", " of ", host->pathName, NULL);
        return ZEL_ERROR;
    }
    if (qvWin->flags & QV_TOP_LEVEL) {
        if (interp) Zel_AppendToResult(interp, "can't manage toplevel window", qvWin->pathName, " as a window item of ",
                           qvWin->parentPtr->pathName, NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Lets go of the item's old window; whether the window's bindings, which
 * run then, freed the item. */
static int ReleaseOldWindow(Jux_WindowItem *wi, QvWindow *oldWin) {
    Zel_Preserve(wi);
    ReleaseWindow(wi, oldWin);
    int freed = wi->freed;
    Zel_Release(wi);
    return freed;
}

/* A window named before a bad option is taken as well (else the item would
 * name a window it does not watch, and the old one would stay watched by
 * the item); the first failure's message stands.  The new window is
 * watched before the old one goes: the old one's bindings may destroy the
 * new one or free the item. */
static int WindowConfigure(Jux_DItem *item, int argc, Arg *argv, int flags) {
    Jux_WindowItem *wi = (Jux_WindowItem *)item;
    QvWindow *oldWin = wi->qvWin;
    Jux_DItemStyle *old;
    int result = JuxItemApplyOptions(item, argc, argv, flags, &old);
    if (wi->qvWin != oldWin) {
        if (wi->qvWin &&
            CheckWindow(wi, wi->qvWin, result == ZEL_OK ? wi->head.ddPtr->interp : NULL) != ZEL_OK) {
            wi->qvWin = NULL;
            result = ZEL_ERROR;
        }
        if (wi->qvWin) {
            Qv_CreateEventHandler(wi->qvWin, StructureNotifyMask, JuxWindowItemEventProc, wi);
            Qv_ManageGeometry(wi->qvWin, &juxWindowItemType, wi);
        }
        if (oldWin && ReleaseOldWindow(wi, oldWin)) return result;
    }
    JuxItemFinishConfigure(item, old);
    return result;
}

static void WindowCalculateSize(Jux_DItem *item) {
    Jux_WindowItem *wi = (Jux_WindowItem *)item;
    Jux_DItemStyle *s = item->base.stylePtr;
    int px = s ? s->base.pad[0] : 0, py = s ? s->base.pad[1] : 0;
    item->base.size[0] = (wi->qvWin ? wi->qvWin->reqWidth : 0) + 2 * px;
    item->base.size[1] = (wi->qvWin ? wi->qvWin->reqHeight : 0) + 2 * py;
}

/* Places the window in the cavity, or hides it when nothing of it fits.
 * The window keeps to the item's anchored box where the cavity is larger,
 * so that it never reaches outside the cavity. */
static void WindowDisplay(Drawable, GC, Jux_DItem *item, int x, int y, int width, int height, int) {
    Jux_WindowItem *wi = (Jux_WindowItem *)item;
    Jux_DItemStyle *s = item->base.stylePtr;
    if (wi->qvWin == NULL || s == NULL) return;
    Jux_AnchorPosition(s->base.anchor, x, y, width, height, item->base.size[0], item->base.size[1], &x, &y);
    x += s->base.pad[0];
    y += s->base.pad[1];
    int boxW = width < item->base.size[0] ? width : item->base.size[0];
    int boxH = height < item->base.size[1] ? height : item->base.size[1];
    int w = boxW - 2 * s->base.pad[0], h = boxH - 2 * s->base.pad[1];
    QvWindow *host = item->base.ddPtr->qvWin, *qvWin = wi->qvWin;
    if (w < 1 || h < 1) {
        JuxWindowItemUnmap(wi);
    } else if (qvWin->parentPtr == host) {
        Zel_Preserve(wi); /* the window's map binding may free the item or destroy the window */
        Qv_MapWindow(qvWin);
        if (wi->qvWin == qvWin) Qv_MoveResizeWindow(qvWin, x, y, w, h);
        Zel_Release(wi);
    } else {
        Qv_MaintainGeometry(qvWin, host, x, y, w, h);
    }
}

static void WindowFree(Jux_DItem *item) {
    Jux_WindowItem *wi = (Jux_WindowItem *)item;
    wi->freed = 1;
    if (wi->qvWin) ReleaseWindow(wi, wi->qvWin);
    wi->qvWin = NULL;
    JuxItemFreeCommon(item);
}

/* The embedded window changed: a destroyed one leaves the item; the host
 * hears of every change of the item's size. */
static void JuxWindowItemEventProc(void *clientData, XEvent *eventPtr) {
    Jux_WindowItem *wi = (Jux_WindowItem *)clientData;
    int w = wi->head.size[0], h = wi->head.size[1];
    if (eventPtr->type == DestroyNotify && wi->qvWin && (wi->qvWin->flags & QV_ALREADY_DEAD)) wi->qvWin = NULL;
    Jux_CalculateItemSize((Jux_DItem *)wi);
    if ((w != wi->head.size[0] || h != wi->head.size[1]) && wi->head.ddPtr->sizeChangedProc)
        wi->head.ddPtr->sizeChangedProc((Jux_DItem *)wi);
}

static void JuxWindowItemRequestProc(void *clientData, QvWindow *) {
    JuxItemSizeChanged((Jux_DItem *)clientData);
}

/* Another manager took the window. */
static void JuxWindowItemLostSlaveProc(void *clientData, QvWindow *qvWin) {
    Jux_WindowItem *wi = (Jux_WindowItem *)clientData;
    if (wi->qvWin != qvWin) return;
    wi->qvWin = NULL;
    Qv_DeleteEventHandler(qvWin, StructureNotifyMask, JuxWindowItemEventProc, wi);
    QvWindow *host = wi->head.ddPtr->qvWin;
    if (host != NULL && qvWin->parentPtr != host) Qv_UnmaintainGeometry(qvWin, host);
    Qv_UnmapWindow(qvWin);
    JuxItemSizeChanged((Jux_DItem *)wi);
}

/* ---- the host's list of shown window items ---- */

void Jux_NoteWindowItemShown(Jux_List *mappedWindows, Jux_DItem *iPtr, int serial) {
    ((Jux_WindowItem *)iPtr)->serial = serial;
    Jux_ListAppend(&windowItemListInfo, mappedWindows, iPtr, 0);
}

/* Unmaps the listed items not shown in pass serial, taking them off the
 * list.  Each leaves the list before its window is unmapped, and the walk
 * starts again after each: the bindings that run may change the list. */
void Jux_UnmapHiddenWindowItems(Jux_List *mappedWindows, int serial) {
    for (;;) {
        Jux_ListIterator li;
        Jux_ListIterInit(&li);
        Jux_ListStart(&windowItemListInfo, mappedWindows, &li);
        while (li.curr != NULL && ((Jux_WindowItem *)li.curr)->serial == serial)
            Jux_ListNext(&windowItemListInfo, mappedWindows, &li);
        Jux_WindowItem *wi = (Jux_WindowItem *)li.curr;
        if (wi == NULL) return;
        Jux_ListDeleteCurrent(&windowItemListInfo, mappedWindows, &li);
        JuxWindowItemUnmap(wi);
    }
}

/* Takes an item off the list and hides its window; the bindings that run
 * then find it off the list. */
void Jux_DropWindowItem(Jux_List *mappedWindows, Jux_DItem *iPtr) {
    Jux_ListIterator li;
    Jux_ListIterInit(&li);
    if (!Jux_ListFind(&windowItemListInfo, mappedWindows, iPtr, &li)) return;
    Jux_ListDeleteCurrent(&windowItemListInfo, mappedWindows, &li);
    JuxWindowItemUnmap((Jux_WindowItem *)iPtr);
}

/* ---- the window style: anchor and pads only ---- */

static Jux_DItemStyle *WindowStyleCreate(LangInterp *, QvWindow *, Jux_DItemType *, char *) {
    return JuxNewStyle(sizeof(Jux_WindowStyle));
}

static int WindowStyleConfigure(Jux_DItemStyle *style, int argc, Arg *argv, int flags) {
    Jux_StyleHead *h = &style->base;
    int padX = h->pad[0], padY = h->pad[1];
    int result = ZEL_OK;
    if (!(flags & JUX_CONFIG_TEMPLATE))
        result = Qv_ConfigureWidget(h->interp, h->qvWin, windowStyleConfigSpecs, argc, argv, (char *)style, flags);
    if (padX != h->pad[0] || padY != h->pad[1]) Jux_NotifyStyleItems(h->diTypePtr, style);
    return result;
}

static void WindowStyleFree(Jux_DItemStyle *style) {
    Qv_FreeOptions(windowStyleConfigSpecs, (char *)style, style->base.qvWin->display, 0);
    Zel_MemFree(style);
}

static void WindowStyleSetTemplate(Jux_DItemStyle *style, Jux_StyleTemplate *tmplPtr) {
    JuxStyleApplyTemplate(style, NULL, NULL, tmplPtr);
    Jux_NotifyStyleItems(style->base.diTypePtr, style);
}

Jux_DItemType Jux_WindowItemType = {
    "window", JUX_TYPE_WINDOW, WindowCreate, WindowConfigure, WindowCalculateSize, JuxItemComponent,
    WindowDisplay, WindowFree, JuxItemStyleChanged, JuxItemLostStyle, WindowStyleCreate, WindowStyleConfigure,
    WindowStyleFree, WindowStyleSetTemplate, windowItemConfigSpecs, windowStyleConfigSpecs, NULL,
};
