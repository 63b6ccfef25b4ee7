/*
 * The extension Qv::JuxGrid: the grid widget, a spreadsheet-like matrix of
 * cells each showing a display item of the Jux core, with header rows and
 * columns that never scroll.  This unit is the widget itself: its record
 * and options, creation and configure over the hosts' skeleton
 * (juxHost.h), the events it cares for, the one idle procedure that serves
 * both resize and redraw requests, the geometry request and the release.
 * Cells live in gridData.cpp, sizes in gridSize.cpp, drawing in
 * gridDraw.cpp, the widget command in gridCmd.cpp.
 */
#include <stddef.h>
#include <string.h>
#include "langInt.h" /* Perl's headers: the registration is a Perl call */
#include "juxGrid.h"

static Zel_FreeProc DestroyJuxGrid, CancelJuxGridUpdate;
static Qv_EventProc JuxGridEventProc;
static Zel_IdleProc JuxGridIdleHandler;
static void *NewJuxGrid(LangInterp *interp, QvWindow *win);
static int ConfigureJuxGrid(LangInterp *interp, void *record, int argc, Arg *argv, int flags);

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

/* The grid as the hosts' skeleton sees it. */
static const JuxHostClass JuxGridClass = {
    .className = "JuxGrid",
    .wrongArgs = "wrong # args:  should be \"",
    .specs = JuxGridConfigSpecs,
    .cmdInfo = &JuxGridCmdInfo,
    .subCmds = JuxGridSubCmds,
    .newRecord = NewJuxGrid,
    .configure = ConfigureJuxGrid,
    .finishCreate = NULL,
    .event = JuxGridEventProc,
    .windowGone = NULL,
    .cancelIdle = CancelJuxGridUpdate,
    .freeRecord = DestroyJuxGrid,
};

/* Queues a resize (kind 1) or redraw (kind 2); one idle call serves all.
 * A grid whose window is gone queues nothing: its record is on its way to
 * being freed (items freed with it may still report a size change). */
void ScheduleJuxGridUpdate(JuxGridWidget *wPtr, int kind) {
    wPtr->flags |= kind == JG_UPDATE_RESIZE ? JG_RESIZE : JG_REDRAW;
    if (kind == JG_UPDATE_RESIZE) JuxGridDropSums(wPtr);
    if ((wPtr->flags & JG_IDLE_PENDING) || JG_WINDOW(wPtr) == NULL) return;
    wPtr->flags |= JG_IDLE_PENDING;
    Zel_DoWhenIdle(JuxGridIdleHandler, wPtr);
}

/* Drops both requests and the queued idle call. */
static void CancelJuxGridUpdate(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    wPtr->flags &= ~(JG_RESIZE | JG_REDRAW);
    if (wPtr->flags & JG_IDLE_PENDING) {
        Zel_CancelIdleCall(JuxGridIdleHandler, wPtr);
        wPtr->flags &= ~JG_IDLE_PENDING;
    }
}

/* The size-changed procedure of the widget's items. */
static void JuxGridItemSizeChanged(Jux_DItem *item) {
    JuxGridWidget *wPtr = (JuxGridWidget *)item->base.clientData;
    if (wPtr != NULL) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
}

/* Requests room for -width columns and -height rows (0: every used one
 * and one more), at most JG_MAX_REQUEST pixels, then asks for a rebuilt
 * block and a redraw. */
static void ComputeJuxGridGeometry(JuxGridWidget *wPtr) {
    int req[2];
    for (int i = 0; i < 2; i++) {
        long long n = wPtr->reqSize[i] == 0 ? JuxGridExtentOf(wPtr, i) + 1LL : wPtr->reqSize[i];
        long long pixels = 2LL * wPtr->bdPad + JuxGridSpan(wPtr, i, 0, n);
        req[i] = pixels > JG_MAX_REQUEST ? JG_MAX_REQUEST : (int)pixels;
    }
    QvWindow *win = JG_WINDOW(wPtr);
    if (req[0] != win->reqWidth || req[1] != win->reqHeight) Qv_GeometryRequest(win, req[0], req[1]);
    wPtr->flags |= JG_REBUILD_BLOCK | JG_RECOMPUTE_SEL | JG_REDRAW_HIGHLIGHT;
    ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
}

/* The idle procedure: a resize first, else a redraw. */
static void JuxGridIdleHandler(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (!(wPtr->flags & JG_IDLE_PENDING)) return;
    wPtr->flags &= ~JG_IDLE_PENDING;
    if (JG_WINDOW(wPtr) == NULL) return;
    if (wPtr->flags & JG_RESIZE) {
        wPtr->flags &= ~JG_RESIZE;
        ComputeJuxGridGeometry(wPtr);
    } else if (wPtr->flags & JG_REDRAW) {
        wPtr->flags &= ~JG_REDRAW;
        Zel_Preserve(wPtr);
        DisplayJuxGrid(wPtr);
        Zel_Release(wPtr);
    }
}

/* The four GCs and the default item style from the current options. */
static void MakeGCs(JuxGridWidget *wPtr) {
    const JuxHostLook look = {wPtr->normalBg,     wPtr->normalFg, wPtr->selectFg, wPtr->highlightColorPtr,
                              wPtr->selectBorder, wPtr->font,     wPtr->padX,     wPtr->padY};
    const JuxHostGCs gcs = {&wPtr->backgroundGC, &wPtr->selectGC, &wPtr->anchorGC, &wPtr->highlightGC};
    JuxHostMakeGCs(&wPtr->head, &look, &gcs);
}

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

/* Applies option/value pairs; each ends in a resize request. */
static int ConfigureJuxGrid(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    JuxGridWidget *wPtr = (JuxGridWidget *)record;
    Qv_Font oldFont = wPtr->font;
    QvWindow *win = JG_WINDOW(wPtr);
    /* a configure failing part-way set the options before the failing one:
     * what derives from them is derived all the same, unless the record
     * never had a complete set (a failing creation, freed at once) */
    int result = Qv_ConfigureWidget(interp, win, JuxGridConfigSpecs, argc, argv, (char *)wPtr, flags);
    if (result != ZEL_OK && wPtr->backgroundGC == NULL) return ZEL_ERROR;
    ClampSizes(wPtr);
    wPtr->bdPad = wPtr->highlightWidth + wPtr->borderWidth;
    if (wPtr->state != Jux_NormalUid && wPtr->state != Jux_DisabledUid) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad state value \"", wPtr->state, "\":  must be normal or disabled",
                           (char *)NULL);
        wPtr->state = Jux_NormalUid;
        result = ZEL_ERROR;
    }
    if (wPtr->font != oldFont) {
        wPtr->flags |= JG_REBUILD_BLOCK;
        Jux_MeasureText(wPtr->font, "0", 1, 0, &wPtr->fontSize[0], &wPtr->fontSize[1]);
        JuxGridDefaultPixels(wPtr);
    }
    Qv_SetBackgroundFromBorder(win, wPtr->border);
    MakeGCs(wPtr);
    ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    return result;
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

/* Focus, exposure and size: the damaged area and what is to be done. */
static void JuxGridEventProc(void *clientData, XEvent *eventPtr) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    QvWindow *win = JG_WINDOW(wPtr);
    switch (eventPtr->type) {
    case FocusIn:
    case FocusOut:
        wPtr->flags |= JG_REDRAW_HIGHLIGHT;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
        break;
    case Expose:
        AddDamage(wPtr, eventPtr->xexpose.x, eventPtr->xexpose.y, eventPtr->xexpose.width,
                  eventPtr->xexpose.height);
        wPtr->flags |= JG_REDRAW_HIGHLIGHT;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
        break;
    case ConfigureNotify:
        wPtr->expArea[0] = wPtr->expArea[1] = 0;
        wPtr->expArea[2] = win->changes.width - 1;
        wPtr->expArea[3] = win->changes.height - 1;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
        break;
    default:
        break;
    }
}

/* Releases the record once nobody preserves it. */
static void DestroyJuxGrid(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    Display *display = wPtr->head.dispData.display;
    JuxGridFreeAllEntries(wPtr, wPtr->dataSet);
    JuxGridFreeDataSet(wPtr->dataSet);
    GC gcs[] = {wPtr->backgroundGC, wPtr->selectGC, wPtr->anchorGC, wPtr->highlightGC};
    for (GC gc : gcs)
        if (gc != NULL) Qv_FreeGC(display, gc);
    if (wPtr->mainRB != NULL) JuxGridFreeRenderBlock(wPtr, wPtr->mainRB);
    JuxGridFreeSelection(wPtr);
    JuxGridFreeUnusedColors(wPtr, 1);
    JuxGridFreeSums(wPtr);
    if (wPtr->mappedWindows.numItems != 0) Zel_Panic("juxGrid: mappedWindows not NULL");
    Qv_FreeOptions(JuxGridConfigSpecs, (char *)wPtr, display, 0);
    Zel_MemFree(wPtr);
}

extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("juxGrid", Jux_GridCmd);
}
