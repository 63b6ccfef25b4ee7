/*
 * The hierarchical list's measuring and drawing.  Measuring is
 * incremental: only marked rows (and their marked descendants) are sized
 * again unless every entry is marked; it runs from idle time and ends by
 * scheduling the redraw.  A redraw paints the whole window into one
 * off-screen buffer, skipping subtrees outside the list area by their
 * heights, then the header row into its own subwindow.  "info bbox" and
 * "info item" map between entries and window coordinates.
 */
#include <stdio.h>
#include <string.h>
#include "HList.h"

/* ---- measuring ---- */

/* The branch point (where the line to the children starts) and the icon
 * point (where the line from the parent ends) of a row, from its item. */
static void HListComputeBranch(HListWidget *wPtr, HListEntry *chPtr) {
    Jux_DItem *iPtr = chPtr->col[0].iPtr;
    int bx = wPtr->indent / 2, by = chPtr->height, ix = 0, iy = 0;
    if (iPtr != NULL) {
        int itemH = iPtr->base.size[1];
        by = itemH;
        if (iPtr->base.diTypePtr->type == JUX_TYPE_IMAGETEXT) {
            Jux_ImageTextItem *it = (Jux_ImageTextItem *)iPtr;
            int w = 0, h = -1;
            if (it->image != NULL) {
                w = it->imageW;
                h = it->imageH;
            } else if (it->bitmap != None) {
                w = it->bitmapW;
                h = it->bitmapH;
            }
            if (h >= 0) {
                bx = w / 2;
                by = h + (itemH > h ? (itemH - h) / 2 : 0);
            }
        }
        int padX = iPtr->base.stylePtr != NULL ? iPtr->base.stylePtr->base.pad[0] : 0;
        bx += padX;
        ix = padX;
        iy = itemH / 2;
    }
    if (wPtr->useIndicator && chPtr->parent == wPtr->root) bx += wPtr->indent;
    int *v[4] = {&bx, &by, &ix, &iy};
    for (int *p : v) {
        *p -= 1;
        if (*p < 0) *p = 0;
        *p += wPtr->selBorderWidth;
    }
    chPtr->branchX = bx;
    chPtr->branchY = by;
    chPtr->iconX = ix;
    chPtr->iconY = iy;
}

/* Sizes one row at indentation indent. */
static void HListComputeEntry(HListWidget *wPtr, HListEntry *chPtr, int indent) {
    chPtr->indent = indent;
    chPtr->height = 0;
    HListComputeBranch(wPtr, chPtr);
    for (int i = 0; i < wPtr->numColumns; i++) {
        int w = 2 * wPtr->selBorderWidth, h = w;
        Jux_DItem *iPtr = chPtr->col[i].iPtr;
        if (iPtr != NULL) {
            Jux_CalculateItemSize(iPtr);
            w += iPtr->base.size[0];
            h += iPtr->base.size[1];
        }
        if (h > chPtr->height) chPtr->height = h;
        chPtr->col[i].width = w;
    }
    chPtr->col[0].width += indent;
}

/* Sizes the marked rows below and at chPtr; the widths of chPtr's cells
 * become the widest of its unhidden descendants'. */
static void HListComputeSubtree(HListWidget *wPtr, HListEntry *chPtr, int indent) {
    int all = wPtr->flags & HLIST_ALL_SUBWINDOWS;
    chPtr->flags &= ~HLIST_DIRTY;
    if (chPtr == wPtr->root) {
        chPtr->height = 0;
        chPtr->indent = 0;
        for (int i = 0; i < wPtr->numColumns; i++) chPtr->col[i].width = 0;
    } else {
        HListComputeEntry(wPtr, chPtr, indent);
        indent += wPtr->indent;
    }
    chPtr->allHeight = chPtr->height;
    for (HListEntry *c = chPtr->childHead; c != NULL; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        if (all || (c->flags & HLIST_DIRTY)) HListComputeSubtree(wPtr, c, indent);
        for (int i = 0; i < wPtr->numColumns; i++)
            if (c->col[i].width > chPtr->col[i].width) chPtr->col[i].width = c->col[i].width;
        chPtr->allHeight += c->allHeight;
    }
}

/* The headers' widths and the header row's height. */
static void HListComputeHeaders(HListWidget *wPtr) {
    wPtr->headerHeight = 0;
    for (int i = 0; i < wPtr->numColumns; i++) {
        HListHeader *hPtr = wPtr->headers[i];
        int w = 2 * hPtr->borderWidth, h = w;
        if (hPtr->iPtr != NULL) {
            w += hPtr->iPtr->base.size[0];
            h += hPtr->iPtr->base.size[1];
        }
        hPtr->width = w;
        if (h > wPtr->headerHeight) wPtr->headerHeight = h;
    }
    wPtr->flags &= ~HLIST_HEADER_DIRTY;
}

/* The idle re-measuring: rows, columns, the total and requested sizes. */
void ComputeHListGeometry(void *clientData) {
    HListWidget *wPtr = (HListWidget *)clientData;
    wPtr->flags &= ~HLIST_RESIZE_PENDING;
    if (wPtr->head.dispData.qvWin == NULL) return;
    if (wPtr->useHeader && (wPtr->flags & HLIST_HEADER_DIRTY)) HListComputeHeaders(wPtr);
    HListEntry *root = wPtr->root;
    if ((root->flags & HLIST_DIRTY) || (wPtr->flags & HLIST_ALL_SUBWINDOWS)) {
        HListComputeSubtree(wPtr, root, wPtr->useIndicator ? wPtr->indent : 0);
        wPtr->drawHint = NULL; /* its offset may have moved */
    }
    int totalW = 0;
    for (int i = 0; i < wPtr->numColumns; i++) {
        int w = wPtr->reqSize[i].width;
        if (w == -1) {
            w = root->col[i].width;
            if (wPtr->useHeader && wPtr->headers[i]->width > w) w = wPtr->headers[i]->width;
        }
        wPtr->actualSize[i].width = w;
        totalW += w;
    }
    wPtr->flags &= ~HLIST_ALL_SUBWINDOWS;
    int pad = 2 * HListInset(wPtr);
    int reqW = wPtr->width > 0 ? wPtr->width * wPtr->scrollUnit[0] : totalW;
    int reqH = wPtr->height > 0 ? wPtr->height * wPtr->scrollUnit[1] : root->allHeight;
    wPtr->totalSize[0] = totalW + pad;
    wPtr->totalSize[1] = root->allHeight + pad;
    reqW += pad;
    reqH += pad + HListHeaderTop(wPtr);
    Qv_GeometryRequest(wPtr->head.dispData.qvWin, reqW, reqH);
    Zel_Preserve(wPtr); /* the callbacks may destroy the list */
    HListUpdateScrollbars(wPtr, 1);
    HListRedrawWhenIdle(wPtr); /* nothing once the window went */
    Zel_Release(wPtr);
}

/* Runs a pending re-measuring at once when the tree needs it. */
void HListMeasureNow(HListWidget *wPtr) {
    if (!(wPtr->root->flags & HLIST_DIRTY) && !(wPtr->flags & HLIST_ALL_SUBWINDOWS)) return;
    HListCancelResize(wPtr);
    ComputeHListGeometry(wPtr);
}

/* ---- drawing ---- */

/* Draws an item; a window item is noted as shown and, when its window was
 * not mapped yet, put below its siblings so the header stays on top. */
static void DrawItem(HListWidget *wPtr, Drawable d, GC gc, Jux_DItem *iPtr, int x, int y, int w, int h,
                     int flags) {
    if (iPtr->base.diTypePtr->type != JUX_TYPE_WINDOW) {
        Jux_DisplayItem(d, gc, iPtr, x, y, w, h, flags);
        return;
    }
    QvWindow *itemWin = ((Jux_WindowItem *)iPtr)->qvWin;
    Jux_NoteWindowItemShown(&wPtr->mappedWindows, iPtr, wPtr->serial);
    int wasMapped = itemWin == NULL || (itemWin->flags & QV_MAPPED);
    Jux_DisplayItem(d, gc, iPtr, x, y, w, h, flags);
    if (!wasMapped && itemWin->window != None) XLowerWindow(itemWin->display, itemWin->window);
}

/* Draws one row at window y, starting at x offset xOff. */
static void HListDrawEntry(HListWidget *wPtr, Drawable d, GC gc, HListEntry *chPtr, int y, int xOff) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int sbw = wPtr->selBorderWidth;
    int selX, selW, selH = chPtr->height;
    if (wPtr->wideSelect) {
        selX = xOff;
        selW = wPtr->selectWidth;
    } else {
        selX = xOff + chPtr->indent;
        selW = (chPtr->col[0].iPtr != NULL ? chPtr->col[0].iPtr->base.size[0] : 0) + 2 * sbw;
    }
    int bgFlags, fgFlags;
    if (chPtr->flags & HLIST_SELECTED) {
        Qv_Fill3DRectangle(win, d, wPtr->selectBorder, selX, y, selW, selH, sbw, QV_RELIEF_RAISED);
        gc = wPtr->selectGC;
        bgFlags = 0;
        fgFlags = JUX_DITEM_NORMAL_FG | JUX_DITEM_SELECTED_FG;
    } else {
        bgFlags = JUX_DITEM_NORMAL_BG;
        fgFlags = JUX_DITEM_NORMAL_FG;
    }
    if (chPtr == wPtr->anchor) {
        fgFlags |= JUX_DITEM_ACTIVE_FG;
        if (!(chPtr->flags & HLIST_SELECTED)) bgFlags |= JUX_DITEM_ACTIVE_BG;
    }
    if (chPtr == wPtr->dropSite)
        XDrawRectangle(wPtr->head.dispData.display, d, wPtr->dropSiteGC, selX, y, (unsigned)(selW - 1),
                       (unsigned)(selH - 1));
    for (int i = 0, x = xOff; i < wPtr->numColumns; x += wPtr->actualSize[i].width, i++) {
        Jux_DItem *iPtr = chPtr->col[i].iPtr;
        if (iPtr == NULL) continue;
        int colW = wPtr->actualSize[i].width, indent = i == 0 ? chPtr->indent : 0;
        Jux_FillItemBackground(d, gc, iPtr, x + sbw, y + sbw, colW - 2 * sbw, selH - 2 * sbw, bgFlags);
        DrawItem(wPtr, d, gc, iPtr, x + sbw + indent, y + sbw, colW - 2 * sbw - indent, selH - 2 * sbw, fgFlags);
    }
    if (chPtr == wPtr->anchor)
        Jux_DrawBoxOutline(wPtr->head.dispData.display, d, wPtr->anchorGC, selX, y, selW - 1, selH - 1);
}

/* A window band at y of height h shows in the list area. */
static int Visible(HListWidget *wPtr, int y, int h) {
    return y < wPtr->bottomPixel && y + h >= HListHeaderTop(wPtr);
}

/*
 * The first unhidden child of chPtr whose rows reach the view, its list y
 * in *childY (which holds the y of the first child on entry): from the
 * last pass's hint when it is a child of chPtr, so that paging through a
 * long list walks the rows scrolled over, not every row above them.  The
 * hint becomes the child found.  NULL when no child reaches the view.
 */
static HListEntry *FirstChildInView(HListWidget *wPtr, HListEntry *chPtr, HListEntry *end, int *childY) {
    int top = HListHeaderTop(wPtr), base = *childY, offset = 0;
    HListEntry *c = chPtr->childHead;
    if (wPtr->drawHint != NULL && wPtr->drawHint->parent == chPtr) {
        c = wPtr->drawHint;
        offset = wPtr->drawHintOffset;
        while (c->prev != NULL && base + offset > top) { /* back over the rows scrolled into view above */
            c = c->prev;
            if (!(c->flags & HLIST_HIDDEN)) offset -= c->allHeight;
        }
    }
    for (; c != end; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        if (base + offset + c->allHeight >= top) break;
        offset += c->allHeight;
    }
    if (c == end) return NULL;
    wPtr->drawHint = c;
    wPtr->drawHintOffset = offset;
    *childY = base + offset;
    return c;
}

/* Draws the rows below chPtr (and chPtr's own) at x, y, with branch lines
 * and indicators; the children walked are those from the first in view
 * to the last in view. */
static void HListDrawEntries(HListWidget *wPtr, Drawable d, GC gc, HListEntry *chPtr, int x, int y, int xOff) {
    Display *display = wPtr->head.dispData.display;
    int isRoot = chPtr == wPtr->root, childX = x, childY = y, bx = 0, by = 0;
    if (!isRoot) {
        if (Visible(wPtr, y, chPtr->height)) HListDrawEntry(wPtr, d, gc, chPtr, y, xOff);
        bx = x + chPtr->branchX;
        by = y + chPtr->branchY;
        childX = x + wPtr->indent * (wPtr->useIndicator && chPtr->parent == wPtr->root ? 2 : 1);
        if (bx > childX) bx = childX;
        childY = y + chPtr->height;
    }
    HListEntry *last = NULL;
    for (HListEntry *c = chPtr->childTail; c != NULL && last == NULL; c = c->prev)
        if (!(c->flags & HLIST_HIDDEN)) last = c;
    if (last == NULL) return;
    int winH = wPtr->head.dispData.qvWin->changes.height;
    int lines = wPtr->drawBranch && !isRoot;
    int firstY = childY;
    HListEntry *first = FirstChildInView(wPtr, chPtr, last->next, &firstY);
    childY = firstY;
    for (HListEntry *c = first, *end = last->next; c != NULL && c != end && childY < wPtr->bottomPixel; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        int iconX = childX + c->iconX, iconY = childY + c->iconY;
        if (Visible(wPtr, childY, c->allHeight)) {
            HListDrawEntries(wPtr, d, gc, c, childX, childY, xOff);
            if (lines) XDrawLine(display, d, gc, bx, iconY, iconX, iconY);
        }
        childY += c->allHeight;
    }
    if (lines) { /* the branch line down to the last child, wherever the view is */
        int lastIconY = y + chPtr->allHeight - last->allHeight + last->iconY;
        XDrawLine(display, d, gc, bx, by < 0 ? 0 : by, bx, lastIconY > winH ? winH : lastIconY);
    }
    if (!wPtr->useIndicator) return;
    childY = firstY;
    for (HListEntry *c = first, *end = last->next; c != NULL && c != end && childY < wPtr->bottomPixel; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        Jux_DItem *ind = c->indicator;
        if (ind != NULL && Visible(wPtr, childY, c->height)) {
            int cx = isRoot ? wPtr->indent / 2 + HListInset(wPtr) - wPtr->leftPixel : bx;
            int w = ind->base.size[0], h = ind->base.size[1];
            DrawItem(wPtr, d, gc, ind, cx - w / 2, childY + c->iconY - h / 2, w, h,
                     JUX_DITEM_NORMAL_BG | JUX_DITEM_NORMAL_FG);
        }
        childY += c->allHeight;
    }
}

/* Draws the header row into d at x, y; the columns start at -xOff. */
static void HListDrawHeader(HListWidget *wPtr, Drawable d, GC gc, int x, int y, int width, int height, int xOff) {
    int raise = wPtr->flags & HLIST_REDRAW_HEADER_WINDOWS;
    if (raise && wPtr->headerWin->window != None) XRaiseWindow(wPtr->head.dispData.display, wPtr->headerWin->window);
    int drawn = x - xOff, inset = HListInset(wPtr);
    for (int i = 0; i < wPtr->numColumns; i++) {
        HListHeader *hPtr = wPtr->headers[i];
        int colW = wPtr->actualSize[i].width, w = colW;
        if (i == wPtr->numColumns - 1 && drawn + w < width) w = width - drawn;
        Qv_Fill3DRectangle(wPtr->head.dispData.qvWin, d, hPtr->background, drawn, y, w, wPtr->headerHeight,
                           hPtr->borderWidth, hPtr->relief);
        Jux_DItem *iPtr = hPtr->iPtr;
        if (iPtr != NULL) {
            int bw = hPtr->borderWidth, isWin = iPtr->base.diTypePtr->type == JUX_TYPE_WINDOW;
            int ix = drawn + bw + (isWin ? inset : 0), iy = y + bw + (isWin ? inset : 0);
            Jux_DisplayItem(d, gc, iPtr, ix, iy, colW - 2 * bw, wPtr->headerHeight - 2 * bw, JUX_DITEM_NORMAL_FG);
            if (raise && isWin) {
                QvWindow *itemWin = ((Jux_WindowItem *)iPtr)->qvWin;
                Qv_MakeWindowExist(itemWin);
                XRaiseWindow(itemWin->display, itemWin->window);
            }
        }
        drawn += w;
    }
    (void)height;
    wPtr->flags &= ~HLIST_REDRAW_HEADER_WINDOWS;
}

/* Draws the header subwindow, or hides it. */
static void DisplayHeader(HListWidget *wPtr) {
    QvWindow *win = wPtr->head.dispData.qvWin, *hw = wPtr->headerWin;
    if (!wPtr->useHeader) {
        Qv_UnmapWindow(hw);
        return;
    }
    int pad = HListInset(wPtr), w = win->changes.width - 2 * pad, h = wPtr->headerHeight;
    /* placing and mapping the header run its bindings, which may destroy
     * the list and the header with it (the caller holds the record) */
    Qv_MoveResizeWindow(hw, pad, pad, w, h);
    if (wPtr->head.dispData.qvWin == NULL) return;
    Qv_MapWindow(hw);
    if (wPtr->head.dispData.qvWin == NULL) return;
    if (w > 0 && h > 0) {
        Qv_MakeWindowExist(hw);
        Pixmap buf = Jux_AllocRenderPixmap(wPtr->head.dispData.display, hw->window, w, h, hw->depth);
        XFillRectangle(wPtr->head.dispData.display, buf, wPtr->backgroundGC, 0, 0, (unsigned)w, (unsigned)h);
        HListDrawHeader(wPtr, buf, wPtr->normalGC, 0, 0, w, h, wPtr->leftPixel);
        if (buf != hw->window) {
            XCopyArea(wPtr->head.dispData.display, buf, hw->window, wPtr->normalGC, 0, 0, (unsigned)w, (unsigned)h, 0, 0);
            Qv_FreePixmap(wPtr->head.dispData.display, buf);
        }
    }
    Zel_Preserve(wPtr);
    HListInvokeSizeCmd(wPtr);
    Zel_Release(wPtr);
}

/* The idle redraw of the whole window and header. */
void DisplayHList(void *clientData) {
    HListWidget *wPtr = (HListWidget *)clientData;
    QvWindow *win = wPtr->head.dispData.qvWin;
    wPtr->flags &= ~HLIST_REDRAW_PENDING;
    wPtr->serial++;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    HListShowPendingEntry(wPtr);
    Display *display = wPtr->head.dispData.display;
    int pad = HListInset(wPtr), winW = win->changes.width, winH = win->changes.height;
    wPtr->selectWidth = winW - 2 * pad;
    if (wPtr->selectWidth < wPtr->totalSize[0]) wPtr->selectWidth = wPtr->totalSize[0];
    wPtr->bottomPixel = winH - 2 * pad;
    int xOff = pad - wPtr->leftPixel, yOff = pad - wPtr->topPixel + HListHeaderTop(wPtr);
    Pixmap buf = Jux_AllocRenderPixmap(display, win->window, winW, winH, win->depth);
    XFillRectangle(display, buf, wPtr->backgroundGC, 0, 0, (unsigned)winW, (unsigned)winH);
    HListDrawEntries(wPtr, buf, wPtr->normalGC, wPtr->root, xOff, yOff, xOff);
    if (wPtr->borderWidth > 0)
        Qv_Draw3DRectangle(win, buf, wPtr->border, wPtr->highlightWidth, wPtr->highlightWidth,
                           winW - 2 * wPtr->highlightWidth, winH - 2 * wPtr->highlightWidth, wPtr->borderWidth,
                           wPtr->relief);
    if (wPtr->highlightWidth > 0) {
        GC ring = wPtr->head.hasFocus ? wPtr->highlightGC : Qv_3DBorderGC(win, wPtr->border, QV_3D_FLAT_GC);
        Qv_DrawFocusHighlight(win, ring, wPtr->highlightWidth, buf);
    }
    if (buf != win->window) {
        XCopyArea(display, buf, win->window, wPtr->normalGC, 0, 0, (unsigned)winW, (unsigned)winH, 0, 0);
        Qv_FreePixmap(display, buf);
    }
    Zel_Preserve(wPtr);
    DisplayHeader(wPtr);
    if (wPtr->head.dispData.qvWin != NULL) Jux_UnmapHiddenWindowItems(&wPtr->mappedWindows, wPtr->serial);
    Zel_Release(wPtr);
}

/* ---- coordinate queries ---- */

/* info bbox entryPath: the row's box in window coordinates, or empty. */
int HListEntryBbox(HListWidget *wPtr, LangInterp *interp, int, Arg *argv) {
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(argv[0]));
    if (chPtr == NULL) return ZEL_ERROR;
    QvWindow *win = wPtr->head.dispData.qvWin;
    Zel_ResetResult(interp);
    if (!(win->flags & QV_MAPPED)) return ZEL_OK;
    HListMeasureNow(wPtr);
    int pad = HListInset(wPtr), head = HListHeaderTop(wPtr);
    int y = HListEntryTop(wPtr, chPtr) - wPtr->topPixel;
    int W = win->changes.width - 2 * pad, H = win->changes.height - 2 * pad - head, h = chPtr->height;
    if (W < 1) W = 1;
    if (H < 1) H = 1;
    if (h < 1) h = 1;
    if (y >= H || y + h <= 0) return ZEL_OK;
    int top = pad + head + y, bottom = pad + head + y + h - 1;
    if (top < pad + head) top = pad + head;
    if (bottom > pad + head + H - 1) bottom = pad + head + H - 1;
    if (bottom < top) return ZEL_OK;
    Zel_IntResults(interp, 4, 0, pad, top, pad + W - 1, bottom);
    return ZEL_OK;
}

/* Appends the item's type name and the component at x, y. */
static void AppendItemPart(LangInterp *interp, Jux_DItem *iPtr, int x, int y) {
    Zel_AppendElement(interp, iPtr->base.diTypePtr->name);
    Zel_AppendElement(interp, Jux_ItemComponent(iPtr, x, y));
}

/* The indicator's answer to info item at row-relative dx, dy. */
static void IndicatorAt(HListWidget *wPtr, LangInterp *interp, HListEntry *chPtr, int dx, int dy) {
    Jux_DItem *ind = chPtr->indicator;
    if (ind == NULL) return;
    HListEntry *parent = chPtr->parent;
    int cx = parent == wPtr->root                  ? wPtr->indent / 2
             : parent->parent == wPtr->root ? parent->branchX - wPtr->indent
                                            : parent->branchX;
    int px = dx - (cx - ind->base.size[0] / 2), py = dy - (chPtr->iconY - ind->base.size[1] / 2);
    if (px < 0 || px >= ind->base.size[0] || py < 0 || py >= ind->base.size[1]) return;
    Zel_AppendElement(interp, chPtr->pathName);
    Zel_AppendElement(interp, "indicator");
    AppendItemPart(interp, ind, px, py);
}

/* info item x y: what lies under a window point. */
int HListInfoItem(HListWidget *wPtr, LangInterp *interp, int argc, Arg *argv) {
    int x, y;
    if (argc != 2) return Jux_WrongArgsError(interp, argc + 3, argv - 3, 3, "x y");
    if (Zel_ArgToInt(interp, argv[0], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[1], &y) != ZEL_OK)
        return ZEL_ERROR;
    HListMeasureNow(wPtr);
    Zel_ResetResult(interp);
    HListEntry *chPtr = HListEntryAtY(wPtr, y);
    if (chPtr == NULL) return ZEL_OK;
    int pad = HListInset(wPtr);
    int lx = x - pad + wPtr->leftPixel, ly = y - pad + wPtr->topPixel - HListHeaderTop(wPtr);
    int dx = lx - HListEntryIndent(wPtr, chPtr), dy = ly - HListEntryTop(wPtr, chPtr);
    if (dy < 0 || dy >= chPtr->height || dx < 0) return ZEL_OK;
    if (wPtr->useIndicator && dx < wPtr->indent) {
        IndicatorAt(wPtr, interp, chPtr, dx, dy);
        return ZEL_OK;
    }
    for (int i = 0, left = 0; i < wPtr->numColumns; left += wPtr->actualSize[i].width, i++) {
        if (left + wPtr->actualSize[i].width <= lx) continue;
        char number[16];
        snprintf(number, sizeof number, "%d", i);
        Zel_AppendElement(interp, chPtr->pathName);
        Zel_AppendElement(interp, number);
        if (chPtr->col[i].iPtr != NULL) AppendItemPart(interp, chPtr->col[i].iPtr, lx - left, dy);
        break;
    }
    return ZEL_OK;
}
