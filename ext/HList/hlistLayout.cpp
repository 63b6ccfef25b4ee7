/*
 * The hierarchical list's measuring and drawing.  Measuring is
 * incremental: only marked rows (and their marked descendants) are sized
 * again unless every entry is marked; it runs from idle time and ends by
 * scheduling the redraw.  A redraw paints the whole window into one
 * off-screen buffer, skipping subtrees outside the list area by their
 * heights, then the header row into its own subwindow; both buffers are
 * kept for the next redraw of the same size.  When the rows only moved
 * (a scroll, a top-level row deleted) the next redraw moves those that
 * stay in the kept buffer and draws only those entering.  "info bbox" and
 * "info item" map between entries and window coordinates.
 */
#include <limits.h>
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
 * become the widest of its unhidden descendants'.  The children are
 * visited in the post order of their height index, which sums each one
 * there as soon as it is measured (the order of the children does not
 * matter to the widths and the total). */
static void HListComputeSubtree(HListWidget *wPtr, HListEntry *chPtr, int indent) {
    int all = wPtr->flags & HLIST_ALL_SUBWINDOWS;
    chPtr->flags &= ~HLIST_DIRTY;
    if (chPtr == wPtr->root) {
        chPtr->height = 0;
        chPtr->indent = 0;
        for (int i = 0; i < wPtr->numColumns; i++) chPtr->col[i].width = 0;
    } else {
        HListComputeEntry(wPtr, chPtr, indent);
        indent = Jux_ClampPixels((long long)indent + wPtr->indent); /* deep trees stop at the largest */
    }
    chPtr->allHeight = chPtr->height;
    for (HListEntry *c = HListIndexPostFirst(chPtr); c != NULL; c = HListIndexPostNext(c)) {
        if (!(c->flags & HLIST_HIDDEN)) {
            if (all || (c->flags & HLIST_DIRTY)) HListComputeSubtree(wPtr, c, indent);
            for (int i = 0; i < wPtr->numColumns; i++)
                if (c->col[i].width > chPtr->col[i].width) chPtr->col[i].width = c->col[i].width;
            chPtr->allHeight += c->allHeight;
        }
        HListIndexResum(c); /* its subtrees in the index came before it */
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
    if (wPtr->head.dispData.qvWin == NULL) return;
    if (wPtr->useHeader && (wPtr->flags & HLIST_HEADER_DIRTY)) HListComputeHeaders(wPtr);
    HListEntry *root = wPtr->root;
    if ((root->flags & HLIST_DIRTY) || (wPtr->flags & HLIST_ALL_SUBWINDOWS)) {
        HListComputeSubtree(wPtr, root, wPtr->useIndicator ? wPtr->indent : 0);
        wPtr->flags |= HLIST_REDRAW_ALL; /* rows measured again are drawn again */
    }
    long long totalW = 0;
    for (int i = 0; i < wPtr->numColumns; i++) {
        int w = wPtr->reqSize[i].width;
        if (w == -1) {
            w = root->col[i].width;
            if (wPtr->useHeader && wPtr->headers[i]->width > w) w = wPtr->headers[i]->width;
        }
        if (w != wPtr->actualSize[i].width) wPtr->flags |= HLIST_REDRAW_ALL;
        wPtr->actualSize[i].width = w;
        totalW += w;
    }
    wPtr->flags &= ~HLIST_ALL_SUBWINDOWS;
    /* the sums in 64 bits: many wide columns, or -width and -height in a
     * large font, reach past the int range */
    long long pad = 2LL * HListInset(wPtr);
    long long reqW = wPtr->width > 0 ? (long long)wPtr->width * wPtr->scrollUnit[0] : totalW;
    long long reqH = wPtr->height > 0 ? (long long)wPtr->height * wPtr->scrollUnit[1] : root->allHeight;
    wPtr->totalSize[0] = totalW + pad > INT_MAX ? INT_MAX : (int)(totalW + pad);
    wPtr->totalSize[1] = root->allHeight + pad > INT_MAX ? INT_MAX : (int)(root->allHeight + pad);
    Qv_GeometryRequest(wPtr->head.dispData.qvWin, Jux_ClampPixels(reqW + pad),
                       Jux_ClampPixels(reqH + pad + HListHeaderTop(wPtr)));
    Zel_Preserve(wPtr); /* the callbacks may destroy the list */
    HListUpdateScrollbars(wPtr, 1);
    HListScheduleRedraw(wPtr, 0); /* nothing once the window went */
    Zel_Release(wPtr);
}

/* Runs a pending re-measuring at once when the tree needs it, or view
 * requests wait for it. */
void HListMeasureNow(HListWidget *wPtr) {
    if (!(wPtr->root->flags & HLIST_DIRTY) && !(wPtr->flags & HLIST_ALL_SUBWINDOWS) &&
        !JuxHostViewsPending(&wPtr->head))
        return;
    JuxHostResizeNow(&wPtr->head);
}

/* ---- drawing ---- */

/* What a redraw's walk over the entries depends on, as one count: the
 * entry records made and freed, the layouts and the redraws run.  Placing
 * a window item runs its window's bindings, which may change any of them
 * or destroy the list. */
static unsigned DrawEpoch(const HListWidget *wPtr) {
    return wPtr->changes + wPtr->head.passes[0] + wPtr->head.passes[1];
}

/* Nothing the walk begun at epoch reads has changed since. */
static int Undisturbed(const HListWidget *wPtr, unsigned epoch) {
    return wPtr->head.dispData.qvWin != NULL && DrawEpoch(wPtr) == epoch;
}

/* Draws an item; a window item is noted as shown and, when its window was
 * not mapped yet, put below its siblings so the header stays on top.  0
 * when the window's bindings disturbed the walk begun at epoch: it stops
 * (the layout or redraw they asked for draws anew). */
static int DrawItem(HListWidget *wPtr, Drawable d, GC gc, Jux_DItem *iPtr, int x, int y, int w, int h, int flags,
                    unsigned epoch) {
    if (iPtr->base.diTypePtr->type != JUX_TYPE_WINDOW) {
        Jux_DisplayItem(d, gc, iPtr, x, y, w, h, flags);
        return 1;
    }
    Jux_WindowItem *wi = (Jux_WindowItem *)iPtr;
    QvWindow *itemWin = wi->qvWin;
    Jux_NoteWindowItemShown(&wPtr->mappedWindows, iPtr, wPtr->serial);
    int wasMapped = itemWin == NULL || (itemWin->flags & QV_MAPPED);
    Zel_Preserve(wi);
    Jux_DisplayItem(d, gc, iPtr, x, y, w, h, flags);
    int going = !Undisturbed(wPtr, epoch);
    if (!going && !wasMapped && wi->qvWin == itemWin && itemWin->window != None)
        XLowerWindow(itemWin->display, itemWin->window);
    Zel_Release(wi);
    return !going;
}

/* The cell's background would be filled with the list's own background
 * GC (the cache shares a GC of the same values), over what the pass has
 * just filled with it: the fill would change nothing, unless it covers a
 * drop-site outline, which it does without a selection border. */
static int OnListBackground(HListWidget *wPtr, HListEntry *chPtr, Jux_DItem *iPtr, int bgFlags) {
    GC back = NULL;
    Jux_ItemStateGCs(iPtr, &back, NULL, bgFlags);
    return back == wPtr->backgroundGC && !(chPtr == wPtr->dropSite && wPtr->selBorderWidth == 0);
}

/* Draws one row at window y, starting at x offset xOff; 0 when a window
 * item's bindings disturbed the walk begun at epoch. */
static int HListDrawEntry(HListWidget *wPtr, Drawable d, GC gc, HListEntry *chPtr, int y, int xOff, unsigned epoch) {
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
    if (HListIsSelected(wPtr, chPtr)) {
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
        if (!HListIsSelected(wPtr, chPtr)) bgFlags |= JUX_DITEM_ACTIVE_BG;
    }
    if (chPtr == wPtr->dropSite)
        XDrawRectangle(wPtr->head.dispData.display, d, wPtr->dropSiteGC, selX, y, (unsigned)(selW - 1),
                       (unsigned)(selH - 1));
    for (int i = 0, x = xOff; i < wPtr->numColumns; x += wPtr->actualSize[i].width, i++) {
        Jux_DItem *iPtr = chPtr->col[i].iPtr;
        if (iPtr == NULL) continue;
        int colW = wPtr->actualSize[i].width, indent = i == 0 ? chPtr->indent : 0;
        if (!OnListBackground(wPtr, chPtr, iPtr, bgFlags))
            Jux_FillItemBackground(d, gc, iPtr, x + sbw, y + sbw, colW - 2 * sbw, selH - 2 * sbw, bgFlags);
        if (!DrawItem(wPtr, d, gc, iPtr, x + sbw + indent, y + sbw, colW - 2 * sbw - indent, selH - 2 * sbw, fgFlags,
                      epoch))
            return 0;
    }
    if (chPtr == wPtr->anchor)
        Jux_DrawBoxOutline(wPtr->head.dispData.display, d, wPtr->anchorGC, selX, y, selW - 1, selH - 1);
    return 1;
}

/* A window band at y of height h reaches the band this pass paints. */
static int Visible(HListWidget *wPtr, long long y, long long h) { return y < wPtr->drawBottom && y + h >= wPtr->drawTop; }

/* A window y far out of the window (the rows' extent passes the int
 * range) held to just outside it, for a line drawn there. */
static int WindowY(HListWidget *wPtr, long long y) {
    int winH = wPtr->head.dispData.qvWin->changes.height;
    return y < -1 ? -1 : y > winH + 1 ? winH + 1 : (int)y;
}

/* The first unhidden child of chPtr whose rows reach the band painted,
 * its window y in *childY (which holds the y of the first child on
 * entry), found through the children's index; NULL when none does. */
static HListEntry *FirstChildInView(HListWidget *wPtr, HListEntry *chPtr, long long *childY) {
    long long offset = 0;
    HListEntry *c = HListIndexFind(chPtr, wPtr->drawTop - *childY, &offset);
    if (c != NULL) *childY += offset;
    return c;
}

/* Draws the rows below chPtr (and chPtr's own) at x, y, with branch lines
 * and indicators; the children walked are those from the first in view
 * to the last in view.  0 when a window item's bindings disturbed the
 * walk begun at epoch: it stops at once, reading no entry again. */
static int HListDrawEntries(HListWidget *wPtr, Drawable d, GC gc, HListEntry *chPtr, int x, long long y, int xOff,
                            unsigned epoch) {
    Display *display = wPtr->head.dispData.display;
    int isRoot = chPtr == wPtr->root, childX = x, bx = 0, by = 0;
    long long childY = y;
    if (!isRoot) {
        /* a row in view lies within its own height of the window */
        if (Visible(wPtr, y, chPtr->height) && !HListDrawEntry(wPtr, d, gc, chPtr, (int)y, xOff, epoch)) return 0;
        bx = x + chPtr->branchX;
        by = WindowY(wPtr, y + chPtr->branchY);
        childX = x + wPtr->indent * (wPtr->useIndicator && chPtr->parent == wPtr->root ? 2 : 1);
        if (bx > childX) bx = childX;
        childY = y + chPtr->height;
    }
    HListEntry *last = NULL;
    for (HListEntry *c = chPtr->childTail; c != NULL && last == NULL; c = c->prev)
        if (!(c->flags & HLIST_HIDDEN)) last = c;
    if (last == NULL) return 1;
    int winH = wPtr->head.dispData.qvWin->changes.height;
    int lines = wPtr->drawBranch && !isRoot;
    long long firstY = childY;
    HListEntry *first = FirstChildInView(wPtr, chPtr, &firstY);
    childY = firstY;
    for (HListEntry *c = first, *end = last->next; c != NULL && c != end && childY < wPtr->drawBottom; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        int iconX = childX + c->iconX;
        long long iconY = childY + c->iconY;
        if (Visible(wPtr, childY, c->allHeight)) {
            if (!HListDrawEntries(wPtr, d, gc, c, childX, childY, xOff, epoch)) return 0;
            if (lines && iconY == WindowY(wPtr, iconY)) XDrawLine(display, d, gc, bx, (int)iconY, iconX, (int)iconY);
        }
        childY += c->allHeight;
    }
    if (lines) { /* the branch line down to the last child, wherever the view is */
        int lastIconY = WindowY(wPtr, y + chPtr->allHeight - last->allHeight + last->iconY);
        XDrawLine(display, d, gc, bx, by < 0 ? 0 : by, bx, lastIconY > winH ? winH : lastIconY);
    }
    if (!wPtr->useIndicator) return 1;
    childY = firstY;
    for (HListEntry *c = first, *end = last->next; c != NULL && c != end && childY < wPtr->drawBottom; c = c->next) {
        if (c->flags & HLIST_HIDDEN) continue;
        Jux_DItem *ind = c->indicator;
        if (ind != NULL && Visible(wPtr, childY, c->height)) {
            int cx = isRoot ? wPtr->indent / 2 + HListInset(wPtr) - wPtr->leftPixel : bx;
            int w = ind->base.size[0], h = ind->base.size[1];
            if (!DrawItem(wPtr, d, gc, ind, cx - w / 2, (int)(childY + c->iconY - h / 2), w, h,
                          JUX_DITEM_NORMAL_BG | JUX_DITEM_NORMAL_FG, epoch))
                return 0;
        }
        childY += c->allHeight;
    }
    return 1;
}

/* Draws the header row into d at x, y; the columns start at -xOff.  A
 * header's window item runs its window's bindings, which may delete
 * header items or destroy the list: the row stops then. */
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
            Zel_Preserve(iPtr);
            Jux_DisplayItem(d, gc, iPtr, ix, iy, colW - 2 * bw, wPtr->headerHeight - 2 * bw, JUX_DITEM_NORMAL_FG);
            Zel_Release(iPtr);
            if (wPtr->head.dispData.qvWin == NULL) return;
            if (raise && isWin && hPtr->iPtr == iPtr && ((Jux_WindowItem *)iPtr)->qvWin != NULL) {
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

/* Draws the header subwindow, or hides it.  Placing and mapping it run
 * the bindings of its tags (its toplevel's among them), which may destroy
 * the list: the redraw holds the record and stops then. */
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
        Window hwin = hw->window;
        int depth = hw->depth;
        Drawable buf = JuxHostTakeBuffer(&wPtr->head, &wPtr->headerBuffer, hwin, w, h, depth);
        XFillRectangle(wPtr->head.dispData.display, buf, wPtr->backgroundGC, 0, 0, (unsigned)w, (unsigned)h);
        HListDrawHeader(wPtr, buf, wPtr->normalGC, 0, 0, w, h, wPtr->leftPixel);
        if (buf != hwin && wPtr->head.dispData.qvWin != NULL)
            XCopyArea(wPtr->head.dispData.display, buf, hwin, wPtr->normalGC, 0, 0, (unsigned)w, (unsigned)h, 0, 0);
        JuxHostKeepBuffer(&wPtr->head, &wPtr->headerBuffer, buf, hwin, w, h, depth);
        if (wPtr->head.dispData.qvWin == NULL) return;
    }
    Zel_Preserve(wPtr);
    HListInvokeSizeCmd(wPtr);
    Zel_Release(wPtr);
}

/* Rows from window y shiftFrom moved up by shiftBy since the last pass
 * (a top-level row of that height deleted there); a second such move
 * before the redraw makes it paint every row. */
void HListNoteRowsLeave(HListWidget *wPtr, int y, int height) {
    if (wPtr->shiftBy != 0 || height <= 0) {
        wPtr->flags |= HLIST_REDRAW_ALL;
        return;
    }
    wPtr->shiftFrom = y;
    wPtr->shiftBy = height;
}

/* The buffer shows the last pass's rows, and since then they only moved
 * (by a scroll, or by a delete HListNoteRowsLeave noted): nothing else
 * changed that a redraw shows, and nothing it draws lies outside rows
 * (no header, indicators or window items). */
static int RowsOnlyMoved(HListWidget *wPtr, Drawable buf) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int scrolled = wPtr->topPixel != wPtr->drawnTop;
    return !(wPtr->flags & HLIST_REDRAW_ALL) && wPtr->drawnValid && buf != win->window && !wPtr->useHeader &&
           !wPtr->useIndicator && wPtr->mappedWindows.numItems == 0 && win->changes.width == wPtr->drawnWidth &&
           win->changes.height == wPtr->drawnHeight && wPtr->leftPixel == wPtr->drawnLeft &&
           wPtr->selectWidth == wPtr->drawnSelectWidth && wPtr->head.hasFocus == wPtr->drawnFocus &&
           scrolled != (wPtr->shiftBy != 0);
}

/* Moves a band of the list area in buf from y to toY, through band (a
 * copy inside one drawable would first copy all of it aside). */
static void MoveBand(HListWidget *wPtr, Drawable buf, Drawable band, int y, int height, int toY) {
    Display *display = wPtr->head.dispData.display;
    int pad = HListInset(wPtr);
    unsigned width = (unsigned)(wPtr->head.dispData.qvWin->changes.width - 2 * pad);
    XCopyArea(display, buf, band, wPtr->normalGC, pad, y, width, (unsigned)height, pad, toY);
    XCopyArea(display, band, buf, wPtr->normalGC, pad, toY, width, (unsigned)height, pad, toY);
}

/*
 * Moves the rows that stay in buf, inside the list area, as the scroll or
 * the delete moved them (band is the buffer that carries them), and sets
 * *bandTop and *bandBottom to the window band the rows entering fill
 * (empty when none do); 0 when none stay.
 */
static int MoveRows(HListWidget *wPtr, Drawable buf, Drawable band, int *bandTop, int *bandBottom) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int pad = HListInset(wPtr), top = pad, bottom = win->changes.height - pad, width = win->changes.width - 2 * pad;
    int from = wPtr->shiftFrom, by = wPtr->shiftBy;
    if (by == 0) { /* a scroll: the whole area moves */
        from = top;
        by = wPtr->topPixel - wPtr->drawnTop;
    }
    if (from < top) from = top;
    if (from >= bottom) { /* it all happened below the view */
        *bandTop = *bandBottom = bottom;
        return 1;
    }
    int stays = bottom - from - (by < 0 ? -by : by);
    if (stays <= 0 || width <= 0) return 0;
    if (by > 0) { /* up: the rows below from + by come to from */
        MoveBand(wPtr, buf, band, from + by, stays, from);
        *bandTop = bottom - by;
        *bandBottom = bottom;
    } else { /* down (a scroll only, from the top) */
        MoveBand(wPtr, buf, band, from, stays, from - by);
        *bandTop = from;
        *bandBottom = from - by;
    }
    return 1;
}

/* Draws the rows of the window band from bandTop to bandBottom into buf,
 * through the band buffer so that nothing outside the band changes; 0
 * when a window item's bindings disturbed the rows. */
static int DrawBand(HListWidget *wPtr, Drawable buf, Drawable band, int bandTop, int bandBottom, int xOff, int yOff) {
    Display *display = wPtr->head.dispData.display;
    int pad = HListInset(wPtr), winW = wPtr->head.dispData.qvWin->changes.width;
    if (bandBottom <= bandTop) return 1;
    XFillRectangle(display, band, wPtr->backgroundGC, 0, bandTop, (unsigned)winW, (unsigned)(bandBottom - bandTop));
    wPtr->drawTop = bandTop;
    wPtr->drawBottom = bandBottom < wPtr->bottomPixel ? bandBottom : wPtr->bottomPixel;
    int whole = HListDrawEntries(wPtr, band, wPtr->normalGC, wPtr->root, xOff, yOff, xOff, DrawEpoch(wPtr));
    if (wPtr->head.dispData.qvWin == NULL) return 0;
    XCopyArea(display, band, buf, wPtr->normalGC, pad, bandTop, (unsigned)(winW - 2 * pad),
              (unsigned)(bandBottom - bandTop), pad, bandTop);
    return whole;
}

/* Paints every row, the border and the focus ring into buf; 0 when a
 * window item's bindings disturbed the rows (the border and ring are
 * drawn still, while the list is there). */
static int DrawAll(HListWidget *wPtr, Drawable buf, int xOff, int yOff) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int winW = win->changes.width, winH = win->changes.height;
    XFillRectangle(wPtr->head.dispData.display, buf, wPtr->backgroundGC, 0, 0, (unsigned)winW, (unsigned)winH);
    wPtr->drawTop = HListHeaderTop(wPtr);
    wPtr->drawBottom = wPtr->bottomPixel;
    int whole = HListDrawEntries(wPtr, buf, wPtr->normalGC, wPtr->root, xOff, yOff, xOff, DrawEpoch(wPtr));
    if (wPtr->head.dispData.qvWin == NULL) return 0;
    if (wPtr->borderWidth > 0)
        Qv_Draw3DRectangle(win, buf, wPtr->border, wPtr->highlightWidth, wPtr->highlightWidth,
                           winW - 2 * wPtr->highlightWidth, winH - 2 * wPtr->highlightWidth, wPtr->borderWidth,
                           wPtr->relief);
    if (wPtr->highlightWidth > 0) {
        GC ring = wPtr->head.hasFocus ? wPtr->highlightGC : Qv_3DBorderGC(win, wPtr->border, QV_3D_FLAT_GC);
        Qv_DrawFocusHighlight(win, ring, wPtr->highlightWidth, buf);
    }
    return whole;
}

/* The idle redraw of the window and header.  When the rows only moved
 * since the last pass (RowsOnlyMoved) those that stay are moved in the
 * kept buffer and only the rows entering are drawn; else every row is.
 * Window items' bindings that run while their windows are placed may
 * change the list or destroy it: the record is held, the rows stop there
 * and the next pass paints them all. */
void DisplayHList(void *clientData) {
    HListWidget *wPtr = (HListWidget *)clientData;
    QvWindow *win = wPtr->head.dispData.qvWin;
    wPtr->serial++;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    Zel_Preserve(wPtr); /* the scroll commands a remembered see runs may destroy the list */
    HListShowPendingEntry(wPtr);
    win = wPtr->head.dispData.qvWin;
    if (win == NULL) {
        Zel_Release(wPtr); /* a list destroyed goes once this returns, not at once: its idle calls are off */
        return;
    }
    Display *display = wPtr->head.dispData.display;
    Window xwin = win->window;
    int pad = HListInset(wPtr), winW = win->changes.width, winH = win->changes.height, depth = win->depth;
    wPtr->selectWidth = winW - 2 * pad;
    if (wPtr->selectWidth < wPtr->totalSize[0]) wPtr->selectWidth = wPtr->totalSize[0];
    wPtr->bottomPixel = winH - 2 * pad;
    int xOff = pad - wPtr->leftPixel, yOff = pad - wPtr->topPixel + HListHeaderTop(wPtr);
    Drawable buf = JuxHostTakeBuffer(&wPtr->head, &wPtr->listBuffer, xwin, winW, winH, depth);
    int bandTop, bandBottom, whole;
    Drawable band = RowsOnlyMoved(wPtr, buf) ? JuxHostTakeBuffer(&wPtr->head, &wPtr->bandBuffer, xwin, winW, winH, depth)
                                             : xwin;
    if (band != xwin && MoveRows(wPtr, buf, band, &bandTop, &bandBottom))
        whole = DrawBand(wPtr, buf, band, bandTop, bandBottom, xOff, yOff);
    else
        whole = DrawAll(wPtr, buf, xOff, yOff);
    wPtr->flags &= ~HLIST_REDRAW_ALL;
    wPtr->shiftBy = 0;
    wPtr->drawnTop = wPtr->topPixel;
    wPtr->drawnLeft = wPtr->leftPixel;
    wPtr->drawnWidth = winW;
    wPtr->drawnHeight = winH;
    wPtr->drawnSelectWidth = wPtr->selectWidth;
    wPtr->drawnFocus = wPtr->head.hasFocus;
    wPtr->drawnValid = whole && buf != xwin;
    if (!whole && wPtr->head.dispData.qvWin != NULL) HListRedrawWhenIdle(wPtr);
    if (wPtr->head.dispData.qvWin != NULL && buf != xwin)
        XCopyArea(display, buf, xwin, wPtr->normalGC, 0, 0, (unsigned)winW, (unsigned)winH, 0, 0);
    JuxHostKeepBuffer(&wPtr->head, &wPtr->listBuffer, buf, xwin, winW, winH, depth);
    JuxHostKeepBuffer(&wPtr->head, &wPtr->bandBuffer, band, xwin, winW, winH, depth);
    if (wPtr->head.dispData.qvWin != NULL) DisplayHeader(wPtr); /* -sizecmd may destroy the list */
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
    long long y = HListEntryTop(wPtr, chPtr) - wPtr->topPixel;
    int W = win->changes.width - 2 * pad, H = win->changes.height - 2 * pad - head, h = chPtr->height;
    if (W < 1) W = 1;
    if (H < 1) H = 1;
    if (h < 1) h = 1;
    if (y >= H || y + h <= 0) return ZEL_OK;
    /* the row reaches into the area: y lies within its height of it */
    int top = pad + head + (int)y, bottom = pad + head + (int)y + h - 1;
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
    if (argc != 2) return JuxHostWrongArgs(interp, argc + 3, argv - 3, 3, "x y");
    if (Zel_ArgToInt(interp, argv[0], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[1], &y) != ZEL_OK)
        return ZEL_ERROR;
    HListMeasureNow(wPtr);
    Zel_ResetResult(interp);
    HListEntry *chPtr = HListEntryAtY(wPtr, y);
    if (chPtr == NULL) return ZEL_OK;
    int pad = HListInset(wPtr);
    long long lx = (long long)x - pad + wPtr->leftPixel, ly = (long long)y - pad + wPtr->topPixel - HListHeaderTop(wPtr);
    long long rowX = lx - HListEntryIndent(wPtr, chPtr), rowY = ly - HListEntryTop(wPtr, chPtr);
    if (rowY < 0 || rowY >= chPtr->height || rowX < 0) return ZEL_OK;
    int dx = rowX > INT_MAX ? INT_MAX : (int)rowX, dy = (int)rowY;
    if (wPtr->useIndicator && dx < wPtr->indent) {
        IndicatorAt(wPtr, interp, chPtr, dx, dy);
        return ZEL_OK;
    }
    long long left = 0;
    for (int i = 0; i < wPtr->numColumns; left += wPtr->actualSize[i].width, i++) {
        if (left + wPtr->actualSize[i].width <= lx) continue;
        char number[16];
        snprintf(number, sizeof number, "%d", i);
        Zel_AppendElement(interp, chPtr->pathName);
        Zel_AppendElement(interp, number);
        if (chPtr->col[i].iPtr != NULL) AppendItemPart(interp, chPtr->col[i].iPtr, (int)(lx - left), dy);
        break;
    }
    return ZEL_OK;
}
