/*
 * The grid's format callback: the grid paints no cell backgrounds or
 * borders of its own; during each display pass it calls -formatcmd once
 * for every visible area (the margins and the main part), and the script
 * answers with "format border" and "format grid", which paint backgrounds,
 * 3-D borders and grid lines into the picture being built and record the
 * border widths the selection fill must keep inside.  A cache keeps the
 * borders they use alive while the picture that shows them is on screen.
 */
#include <stddef.h>
#include <string.h>
#include <utility>
#include "juxGrid.h"

#define JG_COLOR_BORDER 9

typedef struct JuxGridColorInfo {
    struct JuxGridColorInfo *next;
    int counter;          /* the last pass that used it */
    int type;             /* JG_COLOR_BORDER */
    unsigned long pixel;  /* the key */
    Qv_3DBorder border;
} JuxGridColorInfo;

/* The temporary record of "format border" and "format grid". */
typedef struct FormatStruct {
    int x1, y1, x2, y2;
    Qv_3DBorder bg, selectBg, borderColor;
    int borderWidth, filled, relief, anchor;
    int xon, xoff, yon, yoff;
} FormatStruct;

#define F(field) ((int)offsetof(FormatStruct, field))
#define FMT_COMMON                                                                                            \
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},                                           \
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},                                           \
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},              \
    {QV_OPT_BOOLEAN, "-filled", "filled", "Filled", "0", F(filled), 0, NULL},                                 \
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},                             \
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemButtonHighlight",          \
     F(selectBg), QV_OPTF_COLOR_ONLY, NULL},                                                                 \
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selectBg),             \
     QV_OPTF_MONO_ONLY, NULL},                                                                                \
    {QV_OPT_INT, "-xoff", "xoff", "Xoff", "0", F(xoff), 0, NULL},                                             \
    {QV_OPT_INT, "-xon", "xon", "Xon", "1", F(xon), 0, NULL},                                                 \
    {QV_OPT_INT, "-yoff", "yoff", "Yoff", "0", F(yoff), 0, NULL},                                             \
    {QV_OPT_INT, "-yon", "yon", "Yon", "1", F(yon), 0, NULL},                                                 \
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL}

static Qv_ConfigSpec JuxGridBorderFmtSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(bg), QV_OPTF_MONO_ONLY, NULL},
    FMT_COMMON,
};

static Qv_ConfigSpec JuxGridGridFmtSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "se", F(anchor), 0, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bg), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_BORDER, "-bordercolor", "borderColor", "BorderColor", "Black", F(borderColor), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-bordercolor", "borderColor", "BorderColor", "Black", F(borderColor), QV_OPTF_MONO_ONLY,
     NULL},
    FMT_COMMON,
};

static const char *const areaNames[4] = {"s-margin", "x-margin", "y-margin", "main"};

/* The bounds of area n in the current block; 0 when it is not present. */
static int AreaBounds(JuxGridWidget *wPtr, int n, int b[4]) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    int h0 = rb->hdr[0], h1 = rb->hdr[1], cols = rb->size[0], rows = rb->size[1];
    int xo = rb->offset[0], yo = rb->offset[1];
    int mc = cols < h0 ? cols : h0, mr = rows < h1 ? rows : h1;
    int scrolledX[2] = {xo + h0, xo + cols - 1}, scrolledY[2] = {yo + h1, yo + rows - 1};
    int marginX[2] = {0, mc - 1}, marginY[2] = {0, mr - 1};
    int present[4] = {mc > 0 && mr > 0, h1 > 0 && cols > h0, h0 > 0 && rows > h1, cols > h0 && rows > h1};
    const int *xs = (n == 1 || n == 3) ? scrolledX : marginX, *ys = (n == 2 || n == 3) ? scrolledY : marginY;
    b[0] = xs[0];
    b[1] = ys[0];
    b[2] = xs[1];
    b[3] = ys[1];
    return present[n];
}

/* Runs -formatcmd for the areas present: x-margin, y-margin, s-margin, main. */
void JuxGridFormatAreas(JuxGridWidget *wPtr) {
    if (wPtr->formatCmd == NULL) return;
    static const int order[4] = {1, 2, 0, 3};
    LangInterp *interp = JG_INTERP(wPtr);
    for (int n : order) {
        int b[4];
        if (!AreaBounds(wPtr, n, b)) continue;
        JuxGridRenderInfo *ri = wPtr->renderInfo;
        ri->fmt.x1 = b[0];
        ri->fmt.y1 = b[1];
        ri->fmt.x2 = b[2];
        ri->fmt.y2 = b[3];
        ri->fmt.whichArea = n;
        if (LangInvokeCallback(interp, wPtr->formatCmd, 0, 5, "%s %d %d %d %d", areaNames[n], b[0], b[1], b[2],
                               b[3]) != ZEL_OK) {
            Zel_AddErrorInfo(interp, "\n    (format command executed by juxGrid)");
            Zel_BackgroundError(interp);
        }
        if (JG_WINDOW(wPtr) == NULL || wPtr->renderInfo == NULL) return;
    }
}

/* Caches border for the pass: 1 when the cache held its colour already
 * (the caller releases its own), 0 when the cache took it over. */
static int JuxGridRememberColor(JuxGridWidget *wPtr, Qv_3DBorder border) {
    unsigned long pixel = Qv_3DBorderColor(border)->pixel;
    for (JuxGridColorInfo *c = (JuxGridColorInfo *)wPtr->colorInfo.head; c; c = c->next)
        if (c->pixel == pixel) {
            c->counter = wPtr->colorInfoCounter;
            return 1;
        }
    JuxGridColorInfo *c = (JuxGridColorInfo *)Zel_MemAlloc(sizeof(JuxGridColorInfo));
    memset(c, 0, sizeof *c);
    c->counter = wPtr->colorInfoCounter;
    c->type = JG_COLOR_BORDER;
    c->pixel = pixel;
    c->border = border;
    Jux_SimpleListAppend(&wPtr->colorInfo, c, JUX_LIST_NEW);
    return 0;
}

/* Releases the cached borders an older pass used (all of them with all). */
void JuxGridFreeUnusedColors(JuxGridWidget *wPtr, int all) {
    Jux_ListIterator li;
    Jux_SimpleListIterInit(&li);
    for (Jux_SimpleListStart(&wPtr->colorInfo, &li); li.curr; Jux_SimpleListNext(&wPtr->colorInfo, &li)) {
        JuxGridColorInfo *c = (JuxGridColorInfo *)li.curr;
        if (!all && c->counter == wPtr->colorInfoCounter) continue;
        Jux_SimpleListDeleteCurrent(&wPtr->colorInfo, &li);
        Qv_Free3DBorder(c->border);
        Zel_MemFree(c);
    }
}

/* After a successful subcommand hands the record's borders to the cache
 * (or lets the release drop a duplicate); releases the other options. */
static void FinishFormat(JuxGridWidget *wPtr, Qv_ConfigSpec *specs, FormatStruct *fs, int code) {
    Qv_3DBorder *fields[3] = {&fs->bg, &fs->selectBg, &fs->borderColor};
    for (Qv_3DBorder *f : fields)
        if (code == ZEL_OK && *f != NULL && !JuxGridRememberColor(wPtr, *f)) *f = NULL;
    Qv_FreeOptions(specs, (char *)fs, wPtr->head.dispData.display, 0);
}

/* x1 y1 x2 y2 ?option value ...? into fs, clipped to the current area:
 * 1 when something of it is in the area. */
static int JuxGridFormatArgs(JuxGridWidget *wPtr, LangInterp *interp, int argc, Arg *argv, Qv_ConfigSpec *specs,
                             FormatStruct *fs, int *code) {
    *code = ZEL_ERROR;
    int *c[4] = {&fs->x1, &fs->y1, &fs->x2, &fs->y2};
    for (int i = 0; i < 4; i++)
        if (Zel_ArgToInt(interp, argv[i], c[i]) != ZEL_OK) return 0;
    if (Qv_ConfigureWidget(interp, JG_WINDOW(wPtr), specs, argc - 4, argv + 4, (char *)fs, 0) != ZEL_OK)
        return 0;
    *code = ZEL_OK;
    if (fs->x1 > fs->x2) std::swap(fs->x1, fs->x2);
    if (fs->y1 > fs->y2) std::swap(fs->y1, fs->y2);
    JuxGridRenderInfo *ri = wPtr->renderInfo;
    if (fs->x2 < ri->fmt.x1 || fs->x1 > ri->fmt.x2 || fs->y2 < ri->fmt.y1 || fs->y1 > ri->fmt.y2) return 0;
    if (fs->x1 < ri->fmt.x1) fs->x1 = ri->fmt.x1;
    if (fs->x2 > ri->fmt.x2) fs->x2 = ri->fmt.x2;
    if (fs->y1 < ri->fmt.y1) fs->y1 = ri->fmt.y1;
    if (fs->y2 > ri->fmt.y2) fs->y2 = ri->fmt.y2;
    return 1;
}

/* The rectangle as block positions {bx1, by1, bx2, by2}. */
static void JuxGridFormatBlockPos(JuxGridWidget *wPtr, FormatStruct *fs, int bp[4]) {
    int area = wPtr->renderInfo->fmt.whichArea;
    int dx = (area == 1 || area == 3) ? wPtr->mainRB->offset[0] : 0;
    int dy = (area == 2 || area == 3) ? wPtr->mainRB->offset[1] : 0;
    bp[0] = fs->x1 - dx;
    bp[1] = fs->y1 - dy;
    bp[2] = fs->x2 - dx;
    bp[3] = fs->y2 - dy;
}

/* The pixel rectangle {x, y, width, height} of positions bx1..bx2 by1..by2. */
static void JuxGridFormatBlockRect(JuxGridWidget *wPtr, int bx1, int by1, int bx2, int by2, int r[4]) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    int lo[2] = {bx1, by1}, hi[2] = {bx2, by2};
    for (int i = 0; i < 2; i++) {
        int start = 0;
        for (int k = 0; k < lo[i]; k++) start += rb->dispSize[i][k].total;
        int end = start;
        for (int k = lo[i]; k <= hi[i]; k++) end += rb->dispSize[i][k].total;
        r[i] = start + wPtr->renderInfo->origin[i];
        r[i + 2] = end - start;
    }
}

typedef struct FormatBlock {
    Qv_3DBorder bg, selectBg;
    int bd, relief, filled;
    int edges[4]; /* left, right, top, bottom */
} FormatBlock;

/* Draws the block of positions bx1..bx2 by1..by2. */
static void JuxGridFormatBlock(JuxGridWidget *wPtr, const FormatBlock *fb, int bx1, int by1, int bx2, int by2) {
    JuxGridRenderBlock *rb = wPtr->mainRB;
    QvWindow *win = JG_WINDOW(wPtr);
    Drawable d = wPtr->renderInfo->drawable;
    for (int i = bx1; i <= bx2; i++)
        for (int j = by1; j <= by2; j++) {
            JuxGridRenderElem *e = &rb->elms[i][j];
            if (fb->filled) {
                int r[4];
                JuxGridFormatBlockRect(wPtr, i, j, i, j, r);
                Qv_Fill3DRectangle(win, d, (e->flags & JUX_GRID_SELECTED) ? fb->selectBg : fb->bg, r[0], r[1], r[2],
                                   r[3], 0, QV_RELIEF_FLAT);
                e->flags |= JUX_GRID_FILLED;
            } else if (!(e->flags & JUX_GRID_FILLED)) {
                if (i == bx1) e->borderW[0][0] = fb->edges[0];
                if (i == bx2) e->borderW[0][1] = fb->edges[1];
                if (j == by1) e->borderW[1][0] = fb->edges[2];
                if (j == by2) e->borderW[1][1] = fb->edges[3];
            }
        }
    if (fb->bd <= 0) return;
    int r[4], relief = fb->relief;
    JuxGridFormatBlockRect(wPtr, bx1, by1, bx2, by2, r);
    if (bx1 == bx2 && by1 == by2 && (rb->elms[bx1][by1].flags & JUX_GRID_SELECTED)) {
        if (relief == QV_RELIEF_RAISED)
            relief = QV_RELIEF_SUNKEN;
        else if (relief == QV_RELIEF_SUNKEN)
            relief = QV_RELIEF_RAISED;
    }
    Qv_Draw3DRectangle(win, d, fb->bg, r[0], r[1], r[2], r[3], fb->bd, relief);
}

/* The grid lines of a block along the edges its anchor names. */
static void GridLines(JuxGridWidget *wPtr, GC gc, const int edges[4], int bx1, int by1, int bx2, int by2) {
    int r[4];
    JuxGridFormatBlockRect(wPtr, bx1, by1, bx2, by2, r);
    Display *display = wPtr->head.dispData.display;
    Drawable d = wPtr->renderInfo->drawable;
    int x2 = r[0] + r[2] - 1, y2 = r[1] + r[3] - 1;
    if (edges[2]) XDrawLine(display, d, gc, r[0], r[1], x2, r[1]);
    if (edges[3]) XDrawLine(display, d, gc, r[0], y2, x2, y2);
    if (edges[0]) XDrawLine(display, d, gc, r[0], r[1], r[0], y2);
    if (edges[1]) XDrawLine(display, d, gc, x2, r[1], x2, y2);
}

/* Walks the blocks of bp in steps of on + off (a step below 1 makes one
 * block of the whole range), drawing each; grid lines too with gc.  The
 * steps are summed in 64 bits: an -xoff near the largest int steps past
 * the range instead of wrapping back into it. */
static void WalkBlocks(JuxGridWidget *wPtr, FormatStruct *fs, const FormatBlock *fb, const int bp[4], GC gc) {
    long long xon = fs->xon, xstep = xon + fs->xoff, yon = fs->yon, ystep = yon + fs->yoff;
    if (xstep < 1 || xon < 1) xon = xstep = bp[2] - bp[0] + 1;
    if (ystep < 1 || yon < 1) yon = ystep = bp[3] - bp[1] + 1;
    for (long long bx = bp[0]; bx <= bp[2]; bx += xstep)
        for (long long by = bp[1]; by <= bp[3]; by += ystep) {
            int ex = (int)(bx + xon - 1 < bp[2] ? bx + xon - 1 : bp[2]);
            int ey = (int)(by + yon - 1 < bp[3] ? by + yon - 1 : bp[3]);
            JuxGridFormatBlock(wPtr, fb, (int)bx, (int)by, ex, ey);
            if (gc != NULL && fs->borderWidth > 0) GridLines(wPtr, gc, fb->edges, (int)bx, (int)by, ex, ey);
        }
}

/* format border x1 y1 x2 y2 ?option value ...? */
static int JuxGridFormatBorderCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    FormatStruct fs;
    memset(&fs, 0, sizeof fs);
    int code;
    if (JuxGridFormatArgs(wPtr, interp, argc, argv, JuxGridBorderFmtSpecs, &fs, &code)) {
        if (fs.xon == 0) fs.xon = fs.x2 - fs.x1 + 1, fs.xoff = 0;
        if (fs.yon == 0) fs.yon = fs.y2 - fs.y1 + 1, fs.yoff = 0;
        int bp[4];
        JuxGridFormatBlockPos(wPtr, &fs, bp);
        int b = fs.borderWidth;
        FormatBlock fb = {fs.bg, fs.selectBg, b, fs.relief, fs.filled, {b, b, b, b}};
        WalkBlocks(wPtr, &fs, &fb, bp, NULL);
    }
    FinishFormat(wPtr, JuxGridBorderFmtSpecs, &fs, code);
    return code;
}

/* format grid x1 y1 x2 y2 ?option value ...? */
static int JuxGridFormatGridCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    FormatStruct fs;
    memset(&fs, 0, sizeof fs);
    int code;
    if (JuxGridFormatArgs(wPtr, interp, argc, argv, JuxGridGridFmtSpecs, &fs, &code)) {
        GC gc = Qv_3DBorderGC(JG_WINDOW(wPtr), fs.borderColor, QV_3D_FLAT_GC);
        int bp[4];
        JuxGridFormatBlockPos(wPtr, &fs, bp);
        int a = fs.anchor, b = fs.borderWidth;
        int left = a == QV_ANCHOR_SW || a == QV_ANCHOR_W || a == QV_ANCHOR_NW;
        int right = a == QV_ANCHOR_NE || a == QV_ANCHOR_E || a == QV_ANCHOR_SE;
        int top = a == QV_ANCHOR_N || a == QV_ANCHOR_NE || a == QV_ANCHOR_NW;
        int bottom = a == QV_ANCHOR_SE || a == QV_ANCHOR_S || a == QV_ANCHOR_SW;
        FormatBlock fb = {fs.bg, fs.selectBg, 0, QV_RELIEF_FLAT, fs.filled,
                          {left ? b : 0, right ? b : 0, top ? b : 0, bottom ? b : 0}};
        WalkBlocks(wPtr, &fs, &fb, bp, gc);
    }
    FinishFormat(wPtr, JuxGridGridFmtSpecs, &fs, code);
    return code;
}

static Jux_SubCmdRow JuxGridFormatSubCmds[] = {
    {JUX_DEFAULT_LEN, "border", 4, JUX_VAR_ARGS, JuxGridFormatBorderCmd, "x1 y1 x2 y2 ?option value ...?", NULL},
    {JUX_DEFAULT_LEN, "grid", 4, JUX_VAR_ARGS, JuxGridFormatGridCmd, "x1 y1 x2 y2 ?option value ...?", NULL},
};
static const Jux_CmdInfo JuxGridFormatCmdInfo = {2, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* format border|grid ...: only inside a display pass's -formatcmd. */
int JuxGridFormatCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (wPtr->renderInfo == NULL) {
        Zel_AppendToResult(interp, "the \"format\" command can only be called ",
                           "by the -formatcmd handler of the juxGrid widget", (char *)NULL);
        return ZEL_ERROR;
    }
    return Jux_DispatchSubCmd(&JuxGridFormatCmdInfo, JuxGridFormatSubCmds, clientData, interp, argc + 1, argv - 1);
}
