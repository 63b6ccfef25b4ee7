/*
 * The grid's selection: an ordered list of rectangular blocks, each of
 * which clears, sets or toggles the cells it covers, so that whole rows,
 * columns or everything from a cell on stay one small record in an
 * unbounded grid.  The "selection" subcommands change and test it; the
 * display pass turns it into the selected flags of the render block.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "juxGrid.h"

enum { SEL_CLEAR = 1, SEL_SET = 2, SEL_TOGGLE = 3 };

typedef struct JuxGridSelectBlock {
    struct JuxGridSelectBlock *next;
    int range[2][2]; /* columns, rows: first and last; INT_MAX is "max" */
    int type;        /* SEL_CLEAR, SEL_SET, SEL_TOGGLE */
} JuxGridSelectBlock;

/* The new state of a cell that was selected, under a block. */
static int Apply(int type, int selected) {
    return type == SEL_TOGGLE ? !selected : type == SEL_SET;
}

/* 1 when (x, y) is selected after every block of the list. */
int JuxGridIsSelected(JuxGridWidget *wPtr, int x, int y) {
    int selected = 0;
    for (JuxGridSelectBlock *b = (JuxGridSelectBlock *)wPtr->selList.head; b; b = b->next)
        if (x >= b->range[0][0] && x <= b->range[0][1] && y >= b->range[1][0] && y <= b->range[1][1])
            selected = Apply(b->type, selected);
    return selected;
}

/* Frees every block of the list. */
void JuxGridFreeSelection(JuxGridWidget *wPtr) {
    Jux_ListIterator li;
    Jux_SimpleListIterInit(&li);
    for (Jux_SimpleListStart(&wPtr->selList, &li); li.curr; Jux_SimpleListNext(&wPtr->selList, &li)) {
        void *block = li.curr;
        Jux_SimpleListDeleteCurrent(&wPtr->selList, &li);
        Zel_MemFree(block);
    }
}

/* Applies the list to the elements of one area: grid columns x1..x2 and
 * rows y1..y2 shown from block position (grid index - origin). */
static void JuxGridApplySelectBlocks(JuxGridWidget *wPtr, int x1, int x2, int y1, int y2, int ox, int oy) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    for (JuxGridSelectBlock *b = (JuxGridSelectBlock *)wPtr->selList.head; b; b = b->next) {
        int cx1 = b->range[0][0] > x1 ? b->range[0][0] : x1, cx2 = b->range[0][1] < x2 ? b->range[0][1] : x2;
        int cy1 = b->range[1][0] > y1 ? b->range[1][0] : y1, cy2 = b->range[1][1] < y2 ? b->range[1][1] : y2;
        for (int x = cx1; x <= cx2; x++)
            for (int y = cy1; y <= cy2; y++) {
                JuxGridRenderElem *e = &rb->elms[x - ox][y - oy];
                int selected = Apply(b->type, e->flags & JUX_GRID_SELECTED);
                e->flags = selected ? e->flags | JUX_GRID_SELECTED : e->flags & ~JUX_GRID_SELECTED;
            }
    }
}

/* The selected flags of the render block, area by area. */
void JuxGridComputeSelection(JuxGridWidget *wPtr) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    if (rb == NULL) return;
    for (int i = 0; i < rb->size[0]; i++)
        for (int j = 0; j < rb->size[1]; j++) rb->elms[i][j].flags &= ~JUX_GRID_SELECTED;
    int h0 = rb->hdr[0], h1 = rb->hdr[1], cols = rb->size[0], rows = rb->size[1];
    int xo = rb->offset[0], yo = rb->offset[1];
    int mc = cols < h0 ? cols : h0, mr = rows < h1 ? rows : h1;
    if (mc > 0 && mr > 0) JuxGridApplySelectBlocks(wPtr, 0, mc - 1, 0, mr - 1, 0, 0);
    if (h1 > 0 && cols > h0) JuxGridApplySelectBlocks(wPtr, xo + h0, xo + cols - 1, 0, mr - 1, xo, 0);
    if (h0 > 0 && rows > h1) JuxGridApplySelectBlocks(wPtr, 0, mc - 1, yo + h1, yo + rows - 1, 0, yo);
    if (cols > h0 && rows > h1) JuxGridApplySelectBlocks(wPtr, xo + h0, xo + cols - 1, yo + h1, yo + rows - 1, xo, yo);
}

/* A corner word: an integer, or (for an upper bound) "max". */
static int CornerOf(LangInterp *interp, Arg arg, int maxOk, int *out) {
    if (maxOk && strcmp(LangValueToString(arg), "max") == 0) {
        *out = INT_MAX;
        return ZEL_OK;
    }
    return Zel_ArgToInt(interp, arg, out);
}

/* Orders a range unless its upper bound is "max". */
static void Order(int r[2]) {
    if (r[1] != INT_MAX && r[0] > r[1]) {
        int t = r[0];
        r[0] = r[1];
        r[1] = t;
    }
}

/* The ranges of x1 y1 ?x2 y2? into b. */
static int ParseBlock(JuxGridWidget *wPtr, LangInterp *interp, int argc, Arg *argv, JuxGridSelectBlock *b) {
    if (CornerOf(interp, argv[0], 0, &b->range[0][0]) != ZEL_OK) return ZEL_ERROR;
    if (CornerOf(interp, argv[1], 0, &b->range[1][0]) != ZEL_OK) return ZEL_ERROR;
    b->range[0][1] = b->range[0][0];
    b->range[1][1] = b->range[1][0];
    if (argc == 4) {
        if (CornerOf(interp, argv[2], 1, &b->range[0][1]) != ZEL_OK) return ZEL_ERROR;
        if (CornerOf(interp, argv[3], 1, &b->range[1][1]) != ZEL_OK) return ZEL_ERROR;
    }
    for (int i = 0; i < 2; i++) {
        if (wPtr->selectUnit == (i == 0 ? Jux_RowUid : Jux_ColumnUid)) {
            b->range[i][0] = 0;
            b->range[i][1] = INT_MAX;
        } else {
            Order(b->range[i]);
        }
    }
    return ZEL_OK;
}

/* Redraws the cells of ranges. */
static void Refresh(JuxGridWidget *wPtr, int range[2][2]) {
    JuxGridRefreshSiteArea(wPtr, range[0][0], range[1][0], range[0][1], range[1][1], 0);
}

/* selection adjust|clear|set|toggle x1 y1 ?x2 y2? */
static int JuxGridSelectionModifyCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (argc != 2 && argc != 4) return JuxHostWrongArgs(interp, argc + 3, argv - 3, 2, "x1 y1 ?x2 y2?");
    char op = LangValueToString(argv[-1])[0];
    if (op == 'a' && wPtr->selList.numItems == 0) {
        Zel_AppendToResult(interp, "selection list is empty", (char *)NULL);
        return ZEL_ERROR;
    }
    JuxGridSelectBlock b;
    memset(&b, 0, sizeof b);
    if (ParseBlock(wPtr, interp, argc, argv, &b) != ZEL_OK) return ZEL_ERROR;
    if (op == 'a') {
        JuxGridSelectBlock *last = (JuxGridSelectBlock *)wPtr->selList.tail;
        Refresh(wPtr, last->range);
        memcpy(last->range, b.range, sizeof b.range);
        Refresh(wPtr, last->range);
    } else {
        b.type = op == 'c' ? SEL_CLEAR : op == 's' ? SEL_SET : SEL_TOGGLE;
        int all = b.range[0][0] == 0 && b.range[1][0] == 0 && b.range[0][1] == INT_MAX && b.range[1][1] == INT_MAX;
        if (all && b.type != SEL_TOGGLE) JuxGridFreeSelection(wPtr);
        if (!(all && b.type == SEL_CLEAR)) {
            JuxGridSelectBlock *block = (JuxGridSelectBlock *)Zel_MemAlloc(sizeof b);
            *block = b;
            Jux_SimpleListAppend(&wPtr->selList, block, JUX_LIST_NEW);
        }
        Refresh(wPtr, b.range);
    }
    wPtr->flags |= JG_RECOMPUTE_SEL;
    Zel_ResetResult(interp);
    return ZEL_OK;
}

static int CompareCuts(const void *a, const void *b) {
    long long x = *(const long long *)a, y = *(const long long *)b;
    return (x > y) - (x < y);
}

/* The first index of each piece the blocks' edges cut lo..hi into, sorted
 * (duplicates kept: they test a cell twice); *count tells how many. */
static long long *Cuts(JuxGridWidget *wPtr, int axis, int lo, int hi, int *count) {
    long long *cuts = (long long *)Zel_MemAlloc((long)sizeof(long long) * (2 * wPtr->selList.numItems + 1));
    int n = 0;
    cuts[n++] = lo;
    for (JuxGridSelectBlock *b = (JuxGridSelectBlock *)wPtr->selList.head; b; b = b->next) {
        long long edges[2] = {b->range[axis][0], b->range[axis][1] + 1LL};
        for (long long e : edges)
            if (e > lo && e <= hi) cuts[n++] = e;
    }
    qsort(cuts, (size_t)n, sizeof *cuts, CompareCuts);
    *count = n;
    return cuts;
}

/* 1 when every cell of the rectangle r is selected.  The blocks' edges cut
 * it into pieces over each of which the state is the same, so one cell of
 * each piece is tested: the cost follows the blocks, not the cells. */
static int RectSelected(JuxGridWidget *wPtr, int r[2][2]) {
    int nx, ny, all = 1;
    long long *xs = Cuts(wPtr, 0, r[0][0], r[0][1], &nx), *ys = Cuts(wPtr, 1, r[1][0], r[1][1], &ny);
    for (int i = 0; all && i < nx; i++)
        for (int j = 0; all && j < ny; j++) all = JuxGridIsSelected(wPtr, (int)xs[i], (int)ys[j]);
    Zel_MemFree(xs);
    Zel_MemFree(ys);
    return all;
}

/* selection includes x1 y1 ?x2 y2? */
static int JuxGridSelectionIncludesCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (argc != 2 && argc != 4) return JuxHostWrongArgs(interp, argc + 3, argv - 3, 2, "x1 y1 ?x2 y2?");
    int r[2][2];
    for (int i = 0; i < 2; i++)
        if (Zel_ArgToInt(interp, argv[i], &r[i][0]) != ZEL_OK) return ZEL_ERROR;
    r[0][1] = r[0][0];
    r[1][1] = r[1][0];
    if (argc == 4) {
        for (int i = 0; i < 2; i++)
            if (Zel_ArgToInt(interp, argv[2 + i], &r[i][1]) != ZEL_OK) return ZEL_ERROR;
        Order(r[0]);
        Order(r[1]);
    }
    Zel_IntResults(interp, 1, 0, RectSelected(wPtr, r));
    return ZEL_OK;
}

#define SELROW(name, proc) {JUX_DEFAULT_LEN, name, 2, 4, proc, "x1 y1 ?x2 y2?", NULL}
static Jux_SubCmdRow JuxGridSelectionSubCmds[] = {
    SELROW("adjust", JuxGridSelectionModifyCmd), SELROW("clear", JuxGridSelectionModifyCmd),
    SELROW("includes", JuxGridSelectionIncludesCmd), SELROW("set", JuxGridSelectionModifyCmd),
    SELROW("toggle", JuxGridSelectionModifyCmd),
};
static const Jux_CmdInfo JuxGridSelectionCmdInfo = {5, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* selection ...: words from "selection" on. */
int JuxGridSelectionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return Jux_DispatchSubCmd(&JuxGridSelectionCmdInfo, JuxGridSelectionSubCmds, clientData, interp, argc + 1,
                              argv - 1);
}
