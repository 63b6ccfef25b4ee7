/*
 * The extension Qv::JuxGrid: the grid widget, a spreadsheet-like matrix of
 * cells each showing a display item of the Jux core, with header rows and
 * columns that never scroll.  This unit is the widget itself: its record
 * and options, its steps of configure over the hosts' skeleton
 * (juxHost.h), what its events add (the damaged area), the one idle call
 * that serves both resize and redraw requests, the geometry request and
 * the release.
 * Cells live in gridData.cpp, sizes in gridSize.cpp, drawing in
 * gridDraw.cpp, the widget command in gridCmd.cpp.
 */
#include <stddef.h>
#include <string.h>
#include "langInt.h" /* Perl's headers: the registration is a Perl call */
#include "juxGrid.h"

static Zel_FreeProc ReleaseJuxGrid;
static Qv_EventProc JuxGridEventProc;
static Zel_IdleProc ComputeJuxGridGeometry, DisplayWhenIdle;
static void *NewJuxGrid(LangInterp *interp, QvWindow *win);
static int CheckJuxGrid(LangInterp *interp, void *record, int result, const int *before);
static void JuxGridFontChanged(void *record);
static void JuxGridResizeAsked(void *record);

#define F(field) ((int)offsetof(JuxGridWidget, field))
#define COLOR QV_OPTF_COLOR_ONLY
#define MONO QV_OPTF_MONO_ONLY
#define NULL_OK QV_OPTF_NULL_OK

static Qv_ConfigSpec JuxGridConfigSpecs[] = {
    {QV_OPT_COLOR, "-background", "background", "Background", "SystemButtonFace", F(normalBg), COLOR, NULL},
    {QV_OPT_COLOR, "-background", "background", "Background", "White", F(normalBg), MONO, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), NULL_OK, NULL},
    {QV_OPT_CALLBACK, "-editdonecmd", "editDoneCmd", "EditDoneCmd", "", F(editDoneCmd), NULL_OK, NULL},
    {QV_OPT_CALLBACK, "-editnotifycmd", "editNotifyCmd", "EditNotifyCmd", "", F(editNotifyCmd), NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_BOOLEAN, "-floatingcols", "floatingCols", "FloatingCols", "0", F(floatingCols), 0, NULL},
    {QV_OPT_BOOLEAN, "-floatingrows", "floatingRows", "FloatingRows", "0", F(floatingRows), 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "-Adobe-Helvetica-Bold-R-Normal--*-120-*", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), COLOR, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), MONO, NULL},
    {QV_OPT_CALLBACK, "-formatcmd", "formatCmd", "FormatCmd", "", F(formatCmd), NULL_OK, NULL},
    {QV_OPT_PIXELS, "-height", "height", "Height", "10", F(reqSize[1]), 0, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(border), COLOR, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "White", F(border),
     MONO, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColorPtr), COLOR,
     NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColorPtr), MONO,
     NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_INT, "-leftmargin", "leftMargin", "LeftMargin", "1", F(hdrSize[0]), 0, NULL},
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "text", F(diTypePtr), 0, &JuxHostItemTypeOption},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "2", F(padX), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "2", F(padY), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemButtonHighlight",
     F(selectBorder), COLOR, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selectBorder), MONO, NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBorderWidth), 0, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "Black", F(selectFg), COLOR, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selectFg), MONO, NULL},
    {QV_OPT_UID, "-selectmode", "selectMode", "SelectMode", "single", F(selectMode), 0, NULL},
    {QV_OPT_UID, "-selectunit", "selectUnit", "SelectUnit", "row", F(selectUnit), 0, NULL},
    {QV_OPT_CALLBACK, "-sizecmd", "sizeCmd", "SizeCmd", "", F(sizeCmd), NULL_OK, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", F(state), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "1", F(takeFocus), NULL_OK, NULL},
    {QV_OPT_INT, "-topmargin", "topMargin", "TopMargin", "1", F(hdrSize[1]), 0, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "4", F(reqSize[0]), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(scrollInfo[0].command),
     NULL_OK, NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", "", F(scrollInfo[1].command),
     NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The grid as the hosts' skeleton sees it: a bad -state's message
 * replaces an earlier failure's; the mapped state is tested by the display
 * pass, not when a redraw is asked for. */
static const JuxHostClass JuxGridClass = {
    .className = "JuxGrid",
    .wrongArgs = "wrong # args:  should be \"",
    .specs = JuxGridConfigSpecs,
    .cmdInfo = &JuxGridCmdInfo,
    .subCmds = JuxGridSubCmds,
    .fields = {F(normalBg), F(normalFg), F(selectFg), F(highlightColorPtr), F(border), F(selectBorder), F(font),
               F(padX), F(padY), F(state)},
    .gcs = {F(backgroundGC), F(selectGC), F(anchorGC), F(highlightGC)},
    .numGCs = 4,
    .newRecord = NewJuxGrid,
    .finishCreate = NULL,
    .keep = {},
    .numKeep = 0,
    .check = CheckJuxGrid,
    .stateRule = JUX_STATE_REPLACES,
    .fontChanged = JuxGridFontChanged,
    .derive = NULL,
    .onConfigure = JUX_HOST_RESIZE,
    .event = JuxGridEventProc,
    .idle = {ComputeJuxGridGeometry, DisplayWhenIdle, JUX_IDLE_ONE_CALL, JuxGridResizeAsked},
    .applyView = JuxGridApplyView,
    .windowGone = NULL,
    .release = ReleaseJuxGrid,
};

/* Asks for a resize (kind 1) or redraw (kind 2) at idle time; one idle
 * call serves all. */
void ScheduleJuxGridUpdate(JuxGridWidget *wPtr, int kind) {
    if (kind == JG_UPDATE_RESIZE)
        JuxHostAskResize(&wPtr->head);
    else
        JuxHostAskRedraw(&wPtr->head);
}

/* A resize was asked for: the sums of sizes are out of date. */
static void JuxGridResizeAsked(void *record) { JuxGridDropSums((JuxGridWidget *)record); }

/* The size-changed procedure of the widget's items. */
static void JuxGridItemSizeChanged(Jux_DItem *item) {
    JuxGridWidget *wPtr = (JuxGridWidget *)item->base.clientData;
    if (wPtr != NULL) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
}

/* The idle resize: requests room for -width columns and -height rows (0:
 * every used one and one more), at most JG_MAX_REQUEST pixels, then asks
 * for a rebuilt block and a redraw. */
static void ComputeJuxGridGeometry(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int req[2];
    for (int i = 0; i < 2; i++) {
        long long n = wPtr->reqSize[i] == 0 ? JuxGridExtentOf(wPtr, i) + 1LL : wPtr->reqSize[i];
        long long pixels = 2LL * wPtr->bdPad + JuxGridSpan(wPtr, i, 0, n);
        req[i] = pixels > JG_MAX_REQUEST ? JG_MAX_REQUEST : (int)pixels;
    }
    QvWindow *win = JG_WINDOW(wPtr);
    QvRequestOwnSize(&wPtr->ownRequest, win, req[0], req[1]);
    wPtr->flags |= JG_REBUILD_BLOCK | JG_RECOMPUTE_SEL | JG_REDRAW_HIGHLIGHT;
    ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
}

/* The idle redraw: the display pass. */
static void DisplayWhenIdle(void *clientData) { DisplayJuxGrid((JuxGridWidget *)clientData); }

/* Sizes, pads and margins below 0 become 0, pixel sizes above
 * JG_MAX_PIXELS that many; -width and -height keep 0 (every used one). */
static void ClampSizes(JuxGridWidget *wPtr) {
    int *const pixels[] = {&wPtr->borderWidth, &wPtr->highlightWidth, &wPtr->selBorderWidth, &wPtr->padX,
                           &wPtr->padY};
    Jux_ClampPixelFields(pixels, 5);
    for (int i = 0; i < 2; i++) {
        if (wPtr->hdrSize[i] < 0) wPtr->hdrSize[i] = 0;
        if (wPtr->reqSize[i] < 0) wPtr->reqSize[i] = 0;
    }
}

/* Clamps the sizes; the border and ring together are bdPad. */
static int CheckJuxGrid(LangInterp *, void *record, int result, const int *) {
    JuxGridWidget *wPtr = (JuxGridWidget *)record;
    ClampSizes(wPtr);
    wPtr->bdPad = wPtr->highlightWidth + wPtr->borderWidth;
    return result;
}

/* A new font: the block is rebuilt, "0" measured again and the defaults
 * in characters rescaled. */
static void JuxGridFontChanged(void *record) {
    JuxGridWidget *wPtr = (JuxGridWidget *)record;
    wPtr->flags |= JG_REBUILD_BLOCK;
    Jux_MeasureText(wPtr->font, "0", 1, 0, &wPtr->fontSize[0], &wPtr->fontSize[1]);
    JuxGridDefaultPixels(wPtr);
}

/* A new record for win with its starting values. */
static void *NewJuxGrid(LangInterp *, QvWindow *) {
    JuxGridWidget *wPtr = (JuxGridWidget *)Zel_MemAlloc(sizeof(JuxGridWidget));
    memset(wPtr, 0, sizeof *wPtr);
    wPtr->head.dispData.sizeChangedProc = JuxGridItemSizeChanged;
    wPtr->relief = QV_RELIEF_FLAT;
    wPtr->state = Jux_NormalUid;
    for (int i = 0; i < 2; i++) {
        wPtr->anchor[i] = wPtr->dropSite[i] = wPtr->dragSite[i] = -1;
        wPtr->hdrSize[i] = 1;
        wPtr->scrollInfo[i].max = 1;
        wPtr->scrollInfo[i].unit = 1;
        wPtr->scrollInfo[i].window = 1.0;
        wPtr->defSize[i].sizeType = JUX_GRID_CHARS;
        wPtr->defSize[i].pad0 = wPtr->defSize[i].pad1 = 2;
    }
    wPtr->defSize[0].charValue = 10.0;
    wPtr->defSize[1].charValue = 1.2;
    wPtr->expArea[0] = wPtr->expArea[1] = 10000;
    wPtr->dataSet = JuxGridNewDataSet();
    Jux_SimpleListInit(&wPtr->colorInfo);
    Jux_SimpleListInit(&wPtr->selList);
    Jux_SimpleListInit(&wPtr->mappedWindows);
    return wPtr;
}

/* juxGrid pathName ?options?: the creation command. */
static int Jux_GridCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return JuxHostCreate(&JuxGridClass, clientData, interp, argc, argv);
}

/* Grows the damaged rectangle by an exposed one. */
static void AddDamage(JuxGridWidget *wPtr, int x, int y, int width, int height) {
    int *a = wPtr->expArea;
    if (x < a[0]) a[0] = x;
    if (y < a[1]) a[1] = y;
    if (x + width - 1 > a[2]) a[2] = x + width - 1;
    if (y + height - 1 > a[3]) a[3] = y + height - 1;
}

/* What focus, exposure and size add to the skeleton's request: the ring
 * is drawn again with the exposed area, a new size damages the whole
 * window. */
static void JuxGridEventProc(void *clientData, XEvent *eventPtr) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    QvWindow *win = JG_WINDOW(wPtr);
    switch (eventPtr->type) {
    case FocusIn:
    case FocusOut:
        wPtr->flags |= JG_REDRAW_HIGHLIGHT;
        break;
    case Expose:
        AddDamage(wPtr, eventPtr->xexpose.x, eventPtr->xexpose.y, eventPtr->xexpose.width,
                  eventPtr->xexpose.height);
        wPtr->flags |= JG_REDRAW_HIGHLIGHT;
        break;
    case ConfigureNotify:
        wPtr->expArea[0] = wPtr->expArea[1] = 0;
        wPtr->expArea[2] = win->changes.width - 1;
        wPtr->expArea[3] = win->changes.height - 1;
        break;
    default:
        break;
    }
}

/* Frees the cells, the render block, the selection, the cached colours and
 * the sums once nobody preserves the record. */
static void ReleaseJuxGrid(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    JuxGridFreeAllEntries(wPtr, wPtr->dataSet);
    JuxGridFreeDataSet(wPtr->dataSet);
    if (wPtr->mainRB != NULL) JuxGridFreeRenderBlock(wPtr, wPtr->mainRB);
    JuxGridFreeSelection(wPtr);
    JuxGridFreeUnusedColors(wPtr, 1);
    JuxGridFreeSums(wPtr);
    if (wPtr->mappedWindows.numItems != 0) Zel_Panic("juxGrid: mappedWindows not NULL");
}

extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("juxGrid", Jux_GridCmd);
}
