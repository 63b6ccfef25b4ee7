/*
 * The extension Qv::JuxGrid: the grid widget, a spreadsheet-like matrix of
 * cells each showing a display item of the Jux core, with header rows and
 * columns that never scroll.  This unit is the widget itself: its record
 * and options, creation, configure, events, the one idle procedure that
 * serves both resize and redraw requests, the geometry request and the
 * release.  Cells live in gridData.cpp, sizes in gridSize.cpp, drawing in
 * gridDraw.cpp, the widget command in gridCmd.cpp.
 */
#include <stddef.h>
#include <string.h>
#include "langInt.h" /* Perl's headers: the registration is a Perl call */
#include "juxGrid.h"

static Zel_FreeProc DestroyJuxGrid;
static Qv_EventProc JuxGridEventProc;
static Zel_CmdDeleteProc JuxGridCmdDeletedProc;
static Zel_IdleProc JuxGridIdleHandler;

static int JuxGridItemTypeParseProc(void *clientData, LangInterp *interp, QvWindow *win, Arg value,
                                    char *widgRec, int offset) {
    return Jux_ItemTypeOptionParse(clientData, interp, win, value, widgRec, offset);
}

static Arg JuxGridItemTypePrintProc(void *clientData, QvWindow *win, char *widgRec, int offset,
                                    Zel_FreeProc **freeProcPtr) {
    return Jux_ItemTypeOptionPrint(clientData, win, widgRec, offset, freeProcPtr);
}

static Qv_CustomOption JuxGridItemTypeOption = {JuxGridItemTypeParseProc, JuxGridItemTypePrintProc, NULL};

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
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "text", F(diTypePtr), 0, &JuxGridItemTypeOption},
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
static void CancelJuxGridUpdate(JuxGridWidget *wPtr) {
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

/* The shared GC for values, the old one released afterwards. */
static GC ReplaceGC(JuxGridWidget *wPtr, GC old, unsigned long mask, XGCValues *values) {
    GC gc = Qv_GetGC(JG_WINDOW(wPtr), mask, values);
    if (old != NULL) Qv_FreeGC(wPtr->dispData.display, old);
    return gc;
}

/* The four GCs from the current options. */
static void MakeGCs(JuxGridWidget *wPtr) {
    XGCValues v;
    memset(&v, 0, sizeof v);
    v.foreground = wPtr->normalBg->pixel;
    v.graphics_exposures = False;
    wPtr->backgroundGC = ReplaceGC(wPtr, wPtr->backgroundGC, GCForeground | GCGraphicsExposures, &v);
    v.foreground = wPtr->selectFg->pixel;
    v.background = Qv_3DBorderColor(wPtr->selectBorder)->pixel;
    v.font = Qv_FontId(wPtr->font);
    wPtr->selectGC =
        ReplaceGC(wPtr, wPtr->selectGC, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &v);
    v.foreground = wPtr->normalFg->pixel;
    v.background = wPtr->normalBg->pixel;
    v.line_style = LineDoubleDash;
    v.dashes = 2;
    v.subwindow_mode = IncludeInferiors;
    wPtr->anchorGC = ReplaceGC(wPtr, wPtr->anchorGC,
                               GCForeground | GCBackground | GCLineStyle | GCSubwindowMode | GCGraphicsExposures |
                                   GCDashList,
                               &v);
    v.foreground = wPtr->highlightColorPtr->pixel;
    v.background = wPtr->selectFg->pixel;
    wPtr->highlightGC = ReplaceGC(wPtr, wPtr->highlightGC, GCForeground | GCBackground | GCGraphicsExposures, &v);
}

/* The colours, pads and font the widget's default item styles take. */
static void SetStyleTemplate(JuxGridWidget *wPtr) {
    Jux_StyleTemplate tmpl;
    memset(&tmpl, 0, sizeof tmpl);
    tmpl.colors[JUX_STATE_NORMAL].bg = wPtr->normalBg;
    tmpl.colors[JUX_STATE_NORMAL].fg = wPtr->normalFg;
    tmpl.colors[JUX_STATE_SELECTED].bg = Qv_3DBorderColor(wPtr->selectBorder);
    tmpl.colors[JUX_STATE_SELECTED].fg = wPtr->selectFg;
    tmpl.font = wPtr->font;
    tmpl.pad[0] = wPtr->padX;
    tmpl.pad[1] = wPtr->padY;
    tmpl.flags = JUX_TMPL_BG(JUX_STATE_NORMAL) | JUX_TMPL_FG(JUX_STATE_NORMAL) | JUX_TMPL_BG(JUX_STATE_SELECTED) |
                 JUX_TMPL_FG(JUX_STATE_SELECTED) | JUX_TMPL_FONT | JUX_TMPL_PADX | JUX_TMPL_PADY;
    Jux_SetDefaultStyleTemplate(JG_WINDOW(wPtr), &tmpl);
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
static int ConfigureJuxGrid(LangInterp *interp, JuxGridWidget *wPtr, int argc, Arg *argv, int flags) {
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
    SetStyleTemplate(wPtr);
    ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    return result;
}

/* A new record for win with its starting values. */
static JuxGridWidget *NewJuxGrid(LangInterp *interp, QvWindow *win) {
    JuxGridWidget *wPtr = (JuxGridWidget *)Zel_MemAlloc(sizeof(JuxGridWidget));
    memset(wPtr, 0, sizeof *wPtr);
    wPtr->dispData.display = win->display;
    wPtr->dispData.interp = interp;
    wPtr->dispData.qvWin = win;
    wPtr->dispData.sizeChangedProc = JuxGridItemSizeChanged;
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
    if (argc < 2) {
        Zel_AppendToResult(interp, "wrong # args:  should be \"", LangValueToString(argv[0]),
                           " pathName ?options?\"", (char *)NULL);
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    Qv_SetClass(win, "JuxGrid");
    JuxGridWidget *wPtr = NewJuxGrid(interp, win);
    Qv_CreateEventHandler(win, ExposureMask | StructureNotifyMask | FocusChangeMask, JuxGridEventProc, wPtr);
    wPtr->widgetCmd = Lang_CreateWidget(interp, win, JuxGridWidgetCmd, wPtr, JuxGridCmdDeletedProc);
    if (ConfigureJuxGrid(interp, wPtr, argc - 2, argv + 2, 0) != ZEL_OK) {
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* Grows the damaged rectangle by an exposed one. */
static void AddDamage(JuxGridWidget *wPtr, int x, int y, int width, int height) {
    int *a = wPtr->expArea;
    if (x < a[0]) a[0] = x;
    if (y < a[1]) a[1] = y;
    if (x + width - 1 > a[2]) a[2] = x + width - 1;
    if (y + height - 1 > a[3]) a[3] = y + height - 1;
}

static void JuxGridEventProc(void *clientData, XEvent *eventPtr) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    QvWindow *win = JG_WINDOW(wPtr);
    switch (eventPtr->type) {
    case FocusIn:
    case FocusOut:
        if (eventPtr->type == FocusIn)
            wPtr->flags |= JG_HAS_FOCUS;
        else
            wPtr->flags &= ~JG_HAS_FOCUS;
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
    case DestroyNotify:
        if (win != NULL) {
            wPtr->dispData.qvWin = NULL;
            Lang_DeleteWidget(wPtr->dispData.interp, wPtr->widgetCmd);
        }
        CancelJuxGridUpdate(wPtr);
        Zel_EventuallyFree(wPtr, DestroyJuxGrid);
        break;
    default:
        break;
    }
}

/* The command went first: its window follows. */
static void JuxGridCmdDeletedProc(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    QvWindow *win = JG_WINDOW(wPtr);
    if (win == NULL) return;
    wPtr->dispData.qvWin = NULL;
    Qv_DestroyWindow(win);
}

/* Releases the record once nobody preserves it. */
static void DestroyJuxGrid(void *clientData) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    Display *display = wPtr->dispData.display;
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

/* The widget command's cget and configure. */
int JuxGridCgetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    return Qv_ConfigureValue(interp, JG_WINDOW(wPtr), JuxGridConfigSpecs, (char *)wPtr,
                             LangValueToString(argv[0]), 0);
}

int JuxGridConfigureCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (argc <= 1)
        return Qv_ConfigureInfo(interp, JG_WINDOW(wPtr), JuxGridConfigSpecs, (char *)wPtr,
                                argc == 1 ? LangValueToString(argv[0]) : NULL, 0);
    return ConfigureJuxGrid(interp, wPtr, argc, argv, QV_OPTF_ARGV_ONLY);
}

/* The widget command: the subcommand rows of gridCmd.cpp, the record
 * preserved for the whole call. */
int JuxGridWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    Zel_Preserve(clientData);
    int result = Jux_DispatchSubCmd(&JuxGridCmdInfo, JuxGridSubCmds, clientData, interp, argc, argv);
    Zel_Release(clientData);
    return result;
}

extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("juxGrid", Jux_GridCmd);
}
