/*
 * The grid subcommands that move the view and map window pixels to cells:
 * xview and yview (the scrollbar protocol and page scrolling), geometryinfo
 * (the fractions a window of another size would show), nearest (the cell
 * under a point) and bdtype (a point on a row or column border inside the
 * margins, for resizing by the script).  Window coordinates become block
 * coordinates by taking off bdPad on both axes.
 */
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include "juxGrid.h"

/* Rows or columns that fit in avail pixels from start forwards (below
 * hi), or backwards ending before start (from lo): at least 1. */
static long long PageRows(JuxGridWidget *wPtr, int which, long long start, int forward, long long limit,
                          long long avail) {
    long long m = forward ? JuxGridFitForward(wPtr, which, start, limit, avail)
                          : JuxGridFitBackward(wPtr, which, start, limit, avail);
    return m < 1 ? 1 : m;
}

/*
 * Scrolls axis which by count pages of whole rows or columns.  Between
 * records every row has the default extent, so the pages over such a gap
 * are taken together; a page over records is measured.  The walk stops at
 * either end of the grid, so its cost follows the records, not count.
 */
static void JuxGridScrollPage(JuxGridWidget *wPtr, int count, int which) {
    long long n = JuxGridExtentOf(wPtr, which);
    int h = wPtr->hdrSize[which];
    if (n < h || count == 0) return;
    QvWindow *win = JG_WINDOW(wPtr);
    long long avail = (which == 0 ? win->changes.width : win->changes.height) - 2 * wPtr->bdPad;
    avail -= JuxGridSpan(wPtr, which, 0, h < n ? h : n);
    if (avail <= 0) return;
    long long def = wPtr->sums[which].defExtent, start = (long long)wPtr->scrollInfo[which].offset + h;
    long long uniform = def > 0 ? (avail / def < 1 ? 1 : avail / def) : 0, left = count < 0 ? -(long long)count : count;
    while (left > 0 && (count > 0 ? start < n : start > h)) {
        if (uniform > 0) {
            long long gap;
            if (count > 0) {
                int next = JuxGridNextRecord(wPtr, which, start);
                gap = (next < 0 ? n : next) - start;
            } else {
                int prev = JuxGridPrevRecord(wPtr, which, start);
                gap = start - (prev < h - 1 ? h - 1 : prev) - 1;
            }
            long long pages = gap / uniform < left ? gap / uniform : left;
            start += (count > 0 ? pages : -pages) * uniform;
            left -= pages;
            if (left == 0) break;
        }
        start += count > 0 ? PageRows(wPtr, which, start, 1, n, avail) : -PageRows(wPtr, which, start, 0, h, avail);
        left--;
    }
    if (start > n) start = n;
    if (start < h) start = h;
    wPtr->scrollInfo[which].offset = (int)(start - h);
}

/* The scroll state of both axes for the window as it is now. */
static void UpdateScrollState(JuxGridWidget *wPtr) {
    QvWindow *win = JG_WINDOW(wPtr);
    JuxGridUpdateScrollInfo(wPtr, win->changes.width - 2 * wPtr->bdPad, win->changes.height - 2 * wPtr->bdPad,
                            wPtr->scrollInfo);
}

/* Applies a view request to axis which of the cells as now held (the
 * scroll state brought up to date first, as the redraw would): the offset
 * is clamped to 0 .. max, and a change of either axis's asks for a new
 * block and a redraw. */
void JuxGridApplyView(void *record, int which, const JuxHostViewStep *step) {
    JuxGridWidget *wPtr = (JuxGridWidget *)record;
    JuxGridScrollInfo *si = &wPtr->scrollInfo[which];
    int old[2] = {wPtr->scrollInfo[0].offset, wPtr->scrollInfo[1].offset};
    UpdateScrollState(wPtr);
    switch (step->kind) {
    case JUX_VIEW_OFFSET: si->offset = step->count; break;
    case JUX_VIEW_MOVETO: {
        double fraction = step->fraction;
        if (si->window < 1.0) fraction /= 1.0 - si->window;
        double offset = fraction * (si->max + 1.0);
        si->offset = offset >= 0 ? (offset < si->max ? (int)offset : si->max) : 0; /* NaN goes to 0 */
        break;
    }
    case JUX_VIEW_PAGES: JuxGridScrollPage(wPtr, step->count, which); break;
    case JUX_VIEW_UNITS: {
        long long offset = si->offset + (long long)step->count * si->unit;
        si->offset = offset < 0 ? 0 : offset > si->max ? si->max : (int)offset;
        break;
    }
    default: break;
    }
    if (si->offset > si->max) si->offset = si->max;
    if (si->offset < 0) si->offset = 0;
    if (old[0] != wPtr->scrollInfo[0].offset || old[1] != wPtr->scrollInfo[1].offset) {
        wPtr->flags |= JG_REBUILD_BLOCK | JG_RECOMPUTE_SEL;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
    }
}

/* xview|yview ?args?: the fractions of the cells the grid holds now (a
 * pending layout runs first), or a new view: now, or once a pending
 * layout has measured the cells set before it (JuxHostViewLater). */
int JuxGridViewCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int which = LangValueToString(argv[-1])[0] == 'x' ? 0 : 1;
    if (argc == 0) {
        if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK;
        UpdateScrollState(wPtr);
        double first, last;
        char text[80];
        JuxGridScrollFractions(wPtr, &wPtr->scrollInfo[which], &first, &last);
        snprintf(text, sizeof text, "%f %f", first, last);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, text, (char *)NULL);
        return ZEL_OK;
    }
    JuxHostViewStep step = {JUX_VIEW_OFFSET, 0, 0.0, NULL};
    if (!(argc == 1 && Zel_ArgToInt(NULL, argv[0], &step.count) == ZEL_OK) &&
        JuxHostScrollStep(interp, argc, argv, &step) != ZEL_OK)
        return ZEL_ERROR;
    if (!JuxHostViewLater(&wPtr->head, which, &step)) JuxGridApplyView(wPtr, which, &step);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* geometryinfo ?width height?: the fractions for a window of that size. */
int JuxGridGeometryInfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    QvWindow *win = JG_WINDOW(wPtr);
    int size[2] = {win->changes.width, win->changes.height};
    if (argc == 2) {
        if (Zel_ArgToInt(interp, argv[0], &size[0]) != ZEL_OK) return ZEL_ERROR;
        if (Zel_ArgToInt(interp, argv[1], &size[1]) != ZEL_OK) return ZEL_ERROR;
    }
    if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK; /* the cells set since the last layout count */
    JuxGridScrollInfo si[2];
    memcpy(si, wPtr->scrollInfo, sizeof si);
    JuxGridUpdateScrollInfo(wPtr, size[0] - 2 * wPtr->bdPad, size[1] - 2 * wPtr->bdPad, si);
    double f[2][2];
    for (int i = 0; i < 2; i++) JuxGridScrollFractions(wPtr, &si[i], &f[i][0], &f[i][1]);
    char text[160];
    snprintf(text, sizeof text, "{%f %f} {%f %f}", f[0][0], f[0][1], f[1][0], f[1][1]);
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, text, (char *)NULL);
    return ZEL_OK;
}

/* The block position of axis which that holds coordinate c: the last one
 * past the block, the first one at 0 or less. */
static int PositionAt(JuxGridRenderBlock *rb, int which, int c) {
    long long rest = c; /* c may be INT_MIN */
    int k = 0;
    for (; k < rb->size[which] - 1; k++) {
        rest -= rb->dispSize[which][k].total;
        if (rest <= 0) break;
    }
    return k;
}

/* Two integer coordinates in block pixels (a point far above or left of
 * the window stays there, held at INT_MIN); 0 with an empty result when
 * the grid shows nothing to report. */
static int BlockPoint(JuxGridWidget *wPtr, LangInterp *interp, Arg *argv, int pt[2], int *code) {
    *code = ZEL_OK;
    if (Zel_ArgToInt(interp, argv[0], &pt[0]) != ZEL_OK || Zel_ArgToInt(interp, argv[1], &pt[1]) != ZEL_OK) {
        *code = ZEL_ERROR;
        return 0;
    }
    if (!(JG_WINDOW(wPtr)->flags & QV_MAPPED)) return 0;
    if (!JuxHostViewNow(&wPtr->head)) return 0; /* the cells set since the last layout count */
    JuxGridEnsureRenderBlock(wPtr);
    if (JG_WINDOW(wPtr) == NULL || wPtr->mainRB->size[0] == 0 || wPtr->mainRB->size[1] == 0) return 0;
    for (int i = 0; i < 2; i++) {
        long long c = (long long)pt[i] - wPtr->bdPad;
        pt[i] = c < INT_MIN ? INT_MIN : (int)c;
    }
    return 1;
}

/* nearest x y: the grid column and row shown under the point. */
int JuxGridNearestCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int pt[2], code;
    if (!BlockPoint(wPtr, interp, argv, pt, &code)) return code;
    JuxGridRenderBlock *rb = wPtr->mainRB;
    JuxGridRenderElem *e = &rb->elms[PositionAt(rb, 0, pt[0])][PositionAt(rb, 1, pt[1])];
    Zel_IntResults(interp, 2, 0, e->index[0], e->index[1]);
    return ZEL_OK;
}

/* The border of axis which at coordinate c (-1 none) and its position. */
static int BorderAt(JuxGridRenderBlock *rb, int which, int c, int bdWidth, int *posn) {
    int j = 0;
    for (; j < rb->size[which]; j++) {
        if (c < rb->dispSize[which][j].total) break;
        c -= rb->dispSize[which][j].total;
    }
    if (j >= rb->size[which]) {
        *posn = 0;
        return -1;
    }
    *posn = j;
    JuxGridDispSize *d = &rb->dispSize[which][j];
    if (bdWidth < 0) {
        if (c < d->preBorder) return j - 1;
        if (c >= d->preBorder + d->size) return j;
    } else {
        if (c < bdWidth) return j - 1;
        if (d->total - c <= bdWidth) return j;
    }
    return -1;
}

/* bdtype x y ?xbdWidth ybdWidth? */
int JuxGridBdtypeCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (argc != 2 && argc != 4) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 2, "x y ?xbdWidth ybdWidth?");
    int bd[2] = {-1, -1};
    if (argc == 4)
        for (int i = 0; i < 2; i++)
            if (Zel_ArgToInt(interp, argv[2 + i], &bd[i]) != ZEL_OK) return ZEL_ERROR;
    int pt[2], code;
    if (!BlockPoint(wPtr, interp, argv, pt, &code)) return code;
    int posn[2], border[2];
    for (int i = 0; i < 2; i++) border[i] = BorderAt(wPtr->mainRB, i, pt[i], bd[i], &posn[i]);
    const char *type = NULL;
    if (posn[0] < wPtr->hdrSize[0] && border[1] != -1)
        type = "y";
    else if (posn[1] < wPtr->hdrSize[1] && border[0] != -1)
        type = "x";
    if (type == NULL) return ZEL_OK;
    for (int i = 0; i < 2; i++)
        if (border[i] < 0) border[i] = 0;
    Zel_ResetResult(interp);
    Zel_AppendElement(interp, type);
    Zel_IntResults(interp, 2, 1, border[0], border[1]);
    return ZEL_OK;
}
