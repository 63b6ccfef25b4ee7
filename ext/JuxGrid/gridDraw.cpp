/*
 * What the grid shows and how it gets there: the scroll state of both axes,
 * the render block (the matrix of visible cells, headers first, then the
 * scrolled rows and columns from the offsets on, with their pixel sizes),
 * the display pass of the idle handler that redraws only the damaged
 * rectangle through a pixmap of its size, the cells, selection backgrounds,
 * anchor outline, border and focus ring, window items, and the scroll and
 * size callbacks, which run whenever the block is rebuilt.
 */
#include <limits.h>
#include <string.h>
#include "juxGrid.h"

/* The extent (pads and content) of row or column index of axis which,
 * each part clamped to 0 .. JG_MAX_PIXELS. */
int JuxGridRowColExtent(JuxGridWidget *wPtr, int which, int index) {
    int pad0, pad1;
    int size = JuxGridElementSize(wPtr, wPtr->dataSet, which, index, &wPtr->defSize[which], &pad0, &pad1);
    return JuxGridClampPixels(pad0) + JuxGridClampPixels(size) + JuxGridClampPixels(pad1);
}

/* The pixels inside the border and highlight ring, per axis. */
static void InsideSize(JuxGridWidget *wPtr, int avail[2]) {
    QvWindow *win = JG_WINDOW(wPtr);
    avail[0] = win->changes.width - 2 * wPtr->highlightWidth - 2 * wPtr->borderWidth;
    avail[1] = win->changes.height - 2 * wPtr->highlightWidth - 2 * wPtr->borderWidth;
}

/*
 * max and window of one axis for avail pixels; the offset clamped.  The
 * rows that fit at the end are counted backwards from the last one until
 * one no longer fits or the pixels are used up exactly; w is what is left
 * of the pixels then (below 0 when a row did not fit).
 */
static void UpdateAxis(JuxGridWidget *wPtr, int which, int avail, int n, JuxGridScrollInfo *si) {
    int h = wPtr->hdrSize[which];
    long long r = avail - JuxGridSpan(wPtr, which, 0, h < n ? h : n);
    if (r <= 0 || h >= n) {
        si->max = 0;
        si->window = 1.0;
    } else {
        long long count = JuxGridFitBackward(wPtr, which, n, h, r), w;
        long long used = JuxGridSpan(wPtr, which, n - count, n);
        if (used == r) {
            count = JuxGridFitBackward(wPtr, which, n, h, r - 1) + 1;
            w = 0;
        } else if (count < n - h) {
            w = r - JuxGridSpan(wPtr, which, n - count - 1, n);
        } else {
            w = r - used;
        }
        if (count < 1) count = 1;
        si->max = (int)(n - h - count);
        long long total = JuxGridSpan(wPtr, which, h, n);
        si->window = total - w > 0 ? (double)r / (double)(total - w) : 1.0;
    }
    if (si->offset > si->max) si->offset = si->max;
    if (si->offset < 0) si->offset = 0;
}

/* The scroll state of both axes for a width x height inside. */
void JuxGridUpdateScrollInfo(JuxGridWidget *wPtr, int width, int height, JuxGridScrollInfo *siPtr) {
    UpdateAxis(wPtr, 0, width, JuxGridExtentOf(wPtr, 0), &siPtr[0]);
    UpdateAxis(wPtr, 1, height, JuxGridExtentOf(wPtr, 1), &siPtr[1]);
}

/* The scrollbar fractions of one axis. */
void JuxGridScrollFractions(JuxGridWidget *, JuxGridScrollInfo *siPtr, double *first, double *last) {
    if (siPtr->max <= 0) {
        *first = 0.0;
        *last = 1.0;
        return;
    }
    *first = (1.0 - siPtr->window) * siPtr->offset / siPtr->max;
    *last = *first + siPtr->window;
}

/* Runs a callback from idle time: a failure becomes a background error. */
static void RunCallback(LangInterp *interp, int result, const char *context) {
    if (result == ZEL_OK) return;
    Zel_AddErrorInfo(interp, context);
    Zel_BackgroundError(interp);
}

/* Tells the scroll commands their fractions, and -sizecmd when asked. */
static void JuxGridUpdateScrollbars(JuxGridWidget *wPtr, int sizeChanged) {
    LangInterp *interp = JG_INTERP(wPtr);
    for (int i = 0; i < 2; i++) {
        JuxGridScrollInfo *si = &wPtr->scrollInfo[i];
        if (si->command == NULL) continue;
        double first, last;
        JuxGridScrollFractions(wPtr, si, &first, &last);
        RunCallback(interp, LangInvokeCallback(interp, si->command, 0, 2, " %g %g", first, last),
                    "\n    (scrolling command executed by juxGrid)");
    }
    if (sizeChanged && wPtr->sizeCmd != NULL)
        RunCallback(interp, LangInvokeCallback(interp, wPtr->sizeCmd, 0, 0, ""),
                    "\n    (size command executed by juxGrid)");
}

/* The grid index shown at block position k of axis which. */
static int BlockToIndex(JuxGridWidget *wPtr, int which, int k) {
    int h = wPtr->hdrSize[which];
    return k < h ? k : k + wPtr->scrollInfo[which].offset;
}

/* The positions from start on (below hi) whose first pixel falls inside
 * avail pixels. */
static long long CountShown(JuxGridWidget *wPtr, int which, long long start, long long hi, long long avail) {
    if (avail <= 0 || hi <= start) return 0;
    long long m = JuxGridFitForward(wPtr, which, start, hi, avail - 1) + 1;
    return m < hi - start ? m : hi - start;
}

/* The positions of one axis that fit in avail pixels: the margin's, then
 * the scrolled ones from the offset on.  Past the grid's extent every
 * position takes the default size; when that is 0 pixels the window would
 * never fill, so the count stops there.  Positions of no pixels never
 * make the block larger than the window has pixels. */
static int CountPositions(JuxGridWidget *wPtr, int which, int avail) {
    int h = wPtr->hdrSize[which], n = JuxGridExtentOf(wPtr, which);
    if (avail <= 0) return 0;
    long long count = CountShown(wPtr, which, 0, h, avail);
    long long rest = avail - JuxGridSpan(wPtr, which, 0, count);
    long long start = (long long)wPtr->scrollInfo[which].offset + h;
    long long hi = wPtr->sums[which].defExtent > 0 ? (long long)INT_MAX + 1 : (n > start ? n : start);
    if (count == h) count += CountShown(wPtr, which, start, hi, rest);
    return count > avail ? avail : (int)count;
}

/* A block of the cells that fit in width x height pixels. */
static JuxGridRenderBlock *JuxGridMakeRenderBlock(JuxGridWidget *wPtr, int width, int height) {
    JuxGridRenderBlock *rbPtr = (JuxGridRenderBlock *)Zel_MemAlloc(sizeof(JuxGridRenderBlock));
    memset(rbPtr, 0, sizeof *rbPtr);
    rbPtr->visArea[0] = width;
    rbPtr->visArea[1] = height;
    for (int i = 0; i < 2; i++) {
        rbPtr->hdr[i] = wPtr->hdrSize[i];
        rbPtr->offset[i] = wPtr->scrollInfo[i].offset;
    }
    for (int i = 0; i < 2; i++) {
        int n = CountPositions(wPtr, i, rbPtr->visArea[i]);
        rbPtr->size[i] = n;
        rbPtr->dispSize[i] = (JuxGridDispSize *)Zel_MemAlloc((long)sizeof(JuxGridDispSize) * (n ? n : 1));
        for (int k = 0; k < n; k++) {
            JuxGridDispSize *d = &rbPtr->dispSize[i][k];
            d->size = JuxGridClampPixels(JuxGridElementSize(wPtr, wPtr->dataSet, i, BlockToIndex(wPtr, i, k),
                                                            &wPtr->defSize[i], &d->preBorder, &d->postBorder));
            d->preBorder = JuxGridClampPixels(d->preBorder);
            d->postBorder = JuxGridClampPixels(d->postBorder);
            d->total = d->preBorder + d->size + d->postBorder;
        }
    }
    int cols = rbPtr->size[0], rows = rbPtr->size[1];
    rbPtr->elms = (JuxGridRenderElem **)Zel_MemAlloc((long)sizeof(JuxGridRenderElem *) * (cols ? cols : 1));
    for (int x = 0; x < cols; x++) {
        rbPtr->elms[x] = (JuxGridRenderElem *)Zel_MemAlloc((long)sizeof(JuxGridRenderElem) * (rows ? rows : 1));
        memset(rbPtr->elms[x], 0, sizeof(JuxGridRenderElem) * (size_t)rows);
        for (int y = 0; y < rows; y++) {
            JuxGridRenderElem *e = &rbPtr->elms[x][y];
            e->index[0] = BlockToIndex(wPtr, 0, x);
            e->index[1] = BlockToIndex(wPtr, 1, y);
            e->chPtr = JuxGridFindEntry(wPtr->dataSet, e->index[0], e->index[1]);
        }
    }
    return rbPtr;
}

void JuxGridFreeRenderBlock(JuxGridWidget *, JuxGridRenderBlock *rbPtr) {
    for (int x = 0; x < rbPtr->size[0]; x++) Zel_MemFree(rbPtr->elms[x]);
    Zel_MemFree(rbPtr->elms);
    Zel_MemFree(rbPtr->dispSize[0]);
    Zel_MemFree(rbPtr->dispSize[1]);
    Zel_MemFree(rbPtr);
}

/* New scroll state and block for the current window; the whole window is
 * damaged and the callbacks are told.  The block is made before they run,
 * so that what they ask of the grid's positions is answered from it; one
 * of them that asks again for a new block gets this one (a new block would
 * run them again, without end). */
void JuxGridResetRenderBlock(JuxGridWidget *wPtr) {
    int avail[2];
    InsideSize(wPtr, avail);
    JuxGridUpdateScrollInfo(wPtr, avail[0], avail[1], wPtr->scrollInfo);
    if (wPtr->mainRB != NULL) JuxGridFreeRenderBlock(wPtr, wPtr->mainRB);
    wPtr->mainRB = JuxGridMakeRenderBlock(wPtr, avail[0], avail[1]);
    QvWindow *win = JG_WINDOW(wPtr);
    wPtr->expArea[0] = wPtr->expArea[1] = 0;
    wPtr->expArea[2] = win->changes.width - 1;
    wPtr->expArea[3] = win->changes.height - 1;
    if (wPtr->flags & JG_NOTIFYING) return;
    wPtr->flags |= JG_NOTIFYING;
    Zel_Preserve(wPtr);
    JuxGridUpdateScrollbars(wPtr, 1);
    wPtr->flags &= ~JG_NOTIFYING;
    Zel_Release(wPtr);
}

/* A current block for the commands that need positions; while a display
 * pass runs (a -formatcmd asking), or the callbacks of a new block do,
 * the block there is stays. */
void JuxGridEnsureRenderBlock(JuxGridWidget *wPtr) {
    if (wPtr->mainRB != NULL && (wPtr->renderInfo != NULL || (wPtr->flags & JG_NOTIFYING))) return;
    if (wPtr->mainRB == NULL || (wPtr->flags & JG_REBUILD_BLOCK)) {
        wPtr->flags &= ~JG_REBUILD_BLOCK;
        JuxGridResetRenderBlock(wPtr);
    }
}

/* The span of block position index on one axis into rect, or 0 when the
 * position is not in the block. */
static int AxisPosn(JuxGridWidget *wPtr, int which, int index, int rect[2], int nearest) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    int h = rb->hdr[which];
    if (index >= h) {
        index -= rb->offset[which];
        if (index < h) return 0;
    }
    if (index < 0 || index >= rb->size[which]) {
        if (!nearest || rb->size[which] == 0) return 0;
        index = index < 0 ? 0 : rb->size[which] - 1;
    }
    int start = 0;
    for (int k = 0; k < index; k++) start += rb->dispSize[which][k].total;
    rect[0] = start;
    rect[1] = start + rb->dispSize[which][index].total - 1;
    return 1;
}

/* The block rectangle rect[axis] = {start, end} of cell (x, y): 1 when it
 * is in the block.  A site with -selectunit row or column spans the block
 * across; isScr adds the border's offset for window coordinates. */
int JuxGridGetElementPosn(JuxGridWidget *wPtr, int x, int y, int rect[2][2], int isSite, int isScr,
                          int nearest) {
    if (x == -1 || y == -1 || wPtr->mainRB == NULL) return 0;
    int pos[2] = {x, y};
    for (int i = 0; i < 2; i++) {
        int across = isSite && ((i == 0 && wPtr->selectUnit == Jux_RowUid) ||
                                (i == 1 && wPtr->selectUnit == Jux_ColumnUid));
        if (across) {
            rect[i][0] = 0;
            rect[i][1] = wPtr->mainRB->visArea[i] - 1;
        } else if (!AxisPosn(wPtr, i, pos[i], rect[i], nearest)) {
            return 0;
        }
        if (isScr) {
            rect[i][0] += wPtr->bdPad;
            rect[i][1] += wPtr->bdPad;
        }
    }
    return 1;
}

/* Redraws the cells from corner (x1, y1) to corner (x2, y2) (a site
 * under -selectunit row or column across the block): each corner in the
 * block grows the damaged rectangle. */
void JuxGridRefreshSiteArea(JuxGridWidget *wPtr, int x1, int y1, int x2, int y2, int isSite) {
    if (wPtr->mainRB == NULL) return;
    int corners[2][2] = {{x1, y1}, {x2, y2}}, grew = 0, *a = wPtr->expArea;
    for (auto &c : corners) {
        int rect[2][2];
        if (!JuxGridGetElementPosn(wPtr, c[0], c[1], rect, isSite, 1, 1)) continue;
        for (int i = 0; i < 2; i++) {
            if (rect[i][0] < a[i]) a[i] = rect[i][0], grew = 1;
            if (rect[i][1] > a[i + 2]) a[i + 2] = rect[i][1], grew = 1;
        }
    }
    if (grew) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
}

/* The cells of the block that meet the damaged rectangle.  Placing a
 * window item runs its window's bindings: when they destroyed the grid or
 * freed cells of the block, the drawing stops (the resize they asked for
 * draws anew). */
static void JuxGridDrawCells(JuxGridWidget *wPtr, JuxGridRenderInfo *riPtr) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    QvWindow *win = JG_WINDOW(wPtr);
    int *a = wPtr->expArea, pad = wPtr->bdPad;
    for (int x = 0, i = 0; i < rb->size[0]; x += rb->dispSize[0][i].total, i++) {
        JuxGridDispSize *cs = &rb->dispSize[0][i];
        if (pad + x + cs->total - 1 < a[0] || pad + x > a[2]) continue;
        for (int y = 0, j = 0; j < rb->size[1]; y += rb->dispSize[1][j].total, j++) {
            JuxGridDispSize *rs = &rb->dispSize[1][j];
            if (pad + y + rs->total - 1 < a[1] || pad + y > a[3]) continue;
            JuxGridRenderElem *e = &rb->elms[i][j];
            if ((e->flags & JUX_GRID_SELECTED) && !(e->flags & JUX_GRID_FILLED))
                Qv_Fill3DRectangle(win, riPtr->drawable, wPtr->selectBorder,
                                   riPtr->origin[0] + x + e->borderW[0][0], riPtr->origin[1] + y + e->borderW[1][0],
                                   cs->total - e->borderW[0][0] - e->borderW[0][1],
                                   rs->total - e->borderW[1][0] - e->borderW[1][1], 0, QV_RELIEF_FLAT);
            if (e->chPtr == NULL || e->chPtr->item == NULL) continue;
            Jux_DItem *item = e->chPtr->item;
            if (item->base.diTypePtr->type == JUX_TYPE_WINDOW) {
                Jux_DisplayItem(win->window, NULL, item, pad + x, pad + y, cs->size, rs->size, 0x10);
                if (JG_WINDOW(wPtr) == NULL || (wPtr->flags & JG_REBUILD_BLOCK)) return;
            } else
                Jux_DisplayItem(riPtr->drawable, NULL, item, riPtr->origin[0] + x + cs->preBorder,
                                riPtr->origin[1] + y + rs->preBorder, cs->size, rs->size, 0x10);
        }
    }
    for (int i = 0; i < rb->size[0]; i++)
        for (int j = 0; j < rb->size[1]; j++) {
            JuxGridEntry *chPtr = rb->elms[i][j].chPtr;
            if (chPtr && chPtr->item && chPtr->item->base.diTypePtr->type == JUX_TYPE_WINDOW)
                Jux_NoteWindowItemShown(&wPtr->mappedWindows, chPtr->item, wPtr->serial);
        }
    Jux_UnmapHiddenWindowItems(&wPtr->mappedWindows, wPtr->serial);
}

/* The dashed outline of the anchor cell. */
static void JuxGridDrawAnchor(JuxGridWidget *wPtr, JuxGridRenderInfo *riPtr) {
    int rect[2][2];
    if (!JuxGridGetElementPosn(wPtr, wPtr->anchor[0], wPtr->anchor[1], rect, 1, 0, 0)) return;
    Jux_DrawBoxOutline(wPtr->head.dispData.display, riPtr->drawable, wPtr->anchorGC, riPtr->origin[0] + rect[0][0],
                       riPtr->origin[1] + rect[1][0], rect[0][1] - rect[0][0] + 1, rect[1][1] - rect[1][0] + 1);
}

/* The block into drawable (the window, or a pixmap of the damaged size). */
static void JuxGridDrawArea(JuxGridWidget *wPtr, Drawable drawable) {
    JuxGridRenderInfo ri;
    memset(&ri, 0, sizeof ri);
    ri.drawable = drawable;
    int isWindow = drawable == JG_WINDOW(wPtr)->window;
    ri.origin[0] = isWindow ? wPtr->bdPad : wPtr->bdPad - wPtr->expArea[0];
    ri.origin[1] = isWindow ? wPtr->bdPad : wPtr->bdPad - wPtr->expArea[1];
    wPtr->colorInfoCounter++;
    wPtr->renderInfo = &ri;
    JuxGridRenderBlock *rb = wPtr->mainRB;
    for (int i = 0; i < rb->size[0]; i++)
        for (int j = 0; j < rb->size[1]; j++) {
            memset(rb->elms[i][j].borderW, 0, sizeof rb->elms[i][j].borderW);
            rb->elms[i][j].flags &= ~JUX_GRID_FILLED;
        }
    JuxGridFormatAreas(wPtr);
    /* A callback that freed cells left the block pointing at them: the
     * resize it scheduled draws them anew. */
    if (JG_WINDOW(wPtr) != NULL && !(wPtr->flags & JG_REBUILD_BLOCK)) JuxGridDrawCells(wPtr, &ri);
    if (JG_WINDOW(wPtr) != NULL && !(wPtr->flags & JG_REBUILD_BLOCK)) JuxGridDrawAnchor(wPtr, &ri);
    wPtr->renderInfo = NULL;
    JuxGridFreeUnusedColors(wPtr, 0);
}

/* Fills the damaged part inside the border and draws the block into it. */
static void DrawDamage(JuxGridWidget *wPtr) {
    QvWindow *win = JG_WINDOW(wPtr);
    int *a = wPtr->expArea, pad = wPtr->bdPad;
    if (a[0] < pad) a[0] = pad;
    if (a[1] < pad) a[1] = pad;
    if (a[2] > win->changes.width - pad - 1) a[2] = win->changes.width - pad - 1;
    if (a[3] > win->changes.height - pad - 1) a[3] = win->changes.height - pad - 1;
    if (a[2] < a[0] || a[3] < a[1]) return;
    int w = a[2] - a[0] + 1, h = a[3] - a[1] + 1;
    Display *display = wPtr->head.dispData.display;
    Drawable d = Jux_AllocRenderPixmap(display, win->window, w, h, win->depth);
    int isWindow = d == win->window;
    XFillRectangle(display, d, wPtr->backgroundGC, isWindow ? a[0] : 0, isWindow ? a[1] : 0, (unsigned)w,
                   (unsigned)h);
    if (wPtr->mainRB != NULL) JuxGridDrawArea(wPtr, d);
    if (isWindow) return;
    if (JG_WINDOW(wPtr) != NULL)
        XCopyArea(display, d, win->window, wPtr->backgroundGC, 0, 0, (unsigned)w, (unsigned)h, a[0], a[1]);
    Qv_FreePixmap(display, d);
}

/* The display pass of the idle handler. */
void DisplayJuxGrid(JuxGridWidget *wPtr) {
    QvWindow *win = JG_WINDOW(wPtr);
    if (!(win->flags & QV_MAPPED)) return;
    if (wPtr->renderInfo != NULL) { /* a -formatcmd ran the event loop: the pass it is in keeps its block */
        wPtr->flags |= JG_PASS_AGAIN;
        return;
    }
    wPtr->serial++;
    int avail[2];
    InsideSize(wPtr, avail);
    if (avail[0] > 0 && avail[1] > 0) {
        if (wPtr->flags & JG_REBUILD_BLOCK) {
            wPtr->flags &= ~JG_REBUILD_BLOCK;
            JuxGridResetRenderBlock(wPtr);
            if (JG_WINDOW(wPtr) == NULL) return;
        }
        if (wPtr->flags & JG_RECOMPUTE_SEL) {
            JuxGridComputeSelection(wPtr);
            wPtr->flags &= ~JG_RECOMPUTE_SEL;
        }
        DrawDamage(wPtr);
        if (JG_WINDOW(wPtr) == NULL) return;
        int hw = wPtr->highlightWidth;
        Qv_Draw3DRectangle(win, win->window, wPtr->border, hw, hw, win->changes.width - 2 * hw,
                           win->changes.height - 2 * hw, wPtr->borderWidth, wPtr->relief);
        if ((wPtr->flags & JG_REDRAW_HIGHLIGHT) && hw > 0) {
            GC gc = wPtr->head.hasFocus ? wPtr->highlightGC : Qv_3DBorderGC(win, wPtr->border, 1);
            Qv_DrawFocusHighlight(win, gc, hw, win->window);
        }
    }
    wPtr->expArea[0] = wPtr->expArea[1] = 10000;
    wPtr->expArea[2] = wPtr->expArea[3] = 0;
    if ((wPtr->flags & JG_PASS_AGAIN) && JG_WINDOW(wPtr) != NULL) {
        wPtr->flags &= ~JG_PASS_AGAIN;
        wPtr->expArea[0] = wPtr->expArea[1] = 0;
        wPtr->expArea[2] = win->changes.width - 1;
        wPtr->expArea[3] = win->changes.height - 1;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
    }
}
