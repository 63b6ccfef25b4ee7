/*
 * The hierarchical list widget's frame: its options, the creation command
 * "hlist" and configuration over the hosts' skeleton (juxHost.h), the
 * widget command's dispatch table, its steps of configure, what its
 * events add to the skeleton's, what the record frees, the rules its
 * re-measuring and redrawing are queued by, and the two scroll directions.
 * Re-measuring always ends by asking for a redraw, so asking for it drops
 * a queued redraw; both run from idle time.
 */
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "HList.h"
#include "langInt.h" /* Perl's headers: the module's registration is a Perl call */

extern "C" void QvExtRegister(pTHX);

#define F(field) ((int)offsetof(HListWidget, field))
#define NUL QV_OPTF_NULL_OK

static Qv_ConfigSpec HListConfigSpecs[] = {
    {QV_OPT_COLOR, "-background", "background", "Background", "SystemButtonFace", F(normalBg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_COLOR, "-background", "background", "Background", "White", F(normalBg), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_CALLBACK, "-browsecmd", "browseCmd", "BrowseCmd", NULL, F(browseCmd), NUL, NULL},
    {QV_OPT_INT, "-columns", "columns", "Columns", "1", F(numColumns), 0, NULL},
    {QV_OPT_CALLBACK, "-command", "command", "Command", NULL, F(command), NUL, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", NULL, F(cursor), NUL, NULL},
    {QV_OPT_CALLBACK, "-dragcmd", "dragCmd", "DragCmd", NULL, F(dragCmd), NUL, NULL},
    {QV_OPT_BOOLEAN, "-drawbranch", "drawBranch", "DrawBranch", "true", F(drawBranch), 0, NULL},
    {QV_OPT_CALLBACK, "-dropcmd", "dropCmd", "DropCmd", NULL, F(dropCmd), NUL, NULL},
    {QV_OPT_BOOLEAN, "-exportselection", "exportSelection", "ExportSelection", "0", F(exportSelection), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "-Adobe-Helvetica-Bold-R-Normal--*-120-*", F(font), 0, NULL},
    {QV_OPT_PIXELS, "-gap", "gap", "Gap", "5", F(gap), 0, NULL},
    {QV_OPT_BOOLEAN, "-header", "header", "Header", "0", F(useHeader), 0, NULL},
    {QV_OPT_INT, "-height", "height", "Height", "10", F(height), 0, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(border), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "White", F(border),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColorPtr), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_PIXELS, "-indent", "indent", "Indent", "10", F(indent), 0, NULL},
    {QV_OPT_BOOLEAN, "-indicator", "indicator", "Indicator", "0", F(useIndicator), 0, NULL},
    {QV_OPT_CALLBACK, "-indicatorcmd", "indicatorCmd", "IndicatorCmd", NULL, F(indicatorCmd), NUL, NULL},
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "text", F(diTypePtr), 0, &JuxHostItemTypeOption},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "2", F(padX), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "2", F(padY), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemButtonHighlight", F(selectBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selectBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBorderWidth), 0, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "Black", F(selectFg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selectFg), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_UID, "-selectmode", "selectMode", "SelectMode", "browse", F(selectMode), 0, NULL},
    {QV_OPT_STRING, "-separator", "separator", "Separator", ".", F(separator), 0, NULL},
    {QV_OPT_CALLBACK, "-sizecmd", "sizeCmd", "SizeCmd", NULL, F(sizeCmd), NUL, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "1", F(takeFocus), NUL, NULL},
    {QV_OPT_BOOLEAN, "-wideselection", "wideSelection", "WideSelection", "true", F(wideSelect), 0, NULL},
    {QV_OPT_INT, "-width", "width", "Width", "20", F(width), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", NULL, F(xScrollCmd), NUL, NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", NULL, F(yScrollCmd), NUL, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static Jux_SubCmdProc HListGeometryInfoCmd, HListXviewCmd, HListYviewCmd;

static Jux_SubCmdRow HListSubCmds[] = {
    {JUX_DEFAULT_LEN, "add", 1, JUX_VAR_ARGS, HListAddCmd, "entryPath", NULL},
    {JUX_DEFAULT_LEN, "addchild", 1, JUX_VAR_ARGS, HListAddChildCmd, "parentEntryPath", NULL},
    {JUX_DEFAULT_LEN, "anchor", 1, 2, HListAnchorCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "cget", 1, 1, JuxHostCgetCmd, "option", NULL},
    {JUX_DEFAULT_LEN, "column", 0, JUX_VAR_ARGS, HListColumnCmd, "?option? ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "configure", 0, JUX_VAR_ARGS, JuxHostConfigureCmd, "?option? ?value? ?option value ... ?",
     NULL},
    {JUX_DEFAULT_LEN, "delete", 1, 2, HListDeleteCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "dragsite", 1, 2, HListAnchorCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "dropsite", 1, 2, HListAnchorCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "entrycget", 2, 2, HListEntryCgetCmd, "entryPath option", NULL},
    {JUX_DEFAULT_LEN, "entryconfigure", 1, JUX_VAR_ARGS, HListEntryConfigureCmd,
     "entryPath ?option? ?value? ?option value ... ?", NULL},
    {JUX_DEFAULT_LEN, "geometryinfo", 0, 2, HListGeometryInfoCmd, "?width height?", NULL},
    {JUX_DEFAULT_LEN, "header", 1, JUX_VAR_ARGS, HListHeaderCmd, "option ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "hide", 2, 2, HListHideCmd, "option entryPath", NULL},
    {JUX_DEFAULT_LEN, "item", 0, JUX_VAR_ARGS, HListItemCmd, "?option? ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "indicator", 1, JUX_VAR_ARGS, HListIndicatorCmd, "option ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "info", 1, JUX_VAR_ARGS, HListInfoCmd, "option ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "nearest", 1, 1, HListNearestCmd, "y", NULL},
    {JUX_DEFAULT_LEN, "see", 1, 1, HListSeeCmd, "entryPath", NULL},
    {JUX_DEFAULT_LEN, "selection", 1, 3, HListSelectionCmd, "option arg ?arg ...?", NULL},
    {JUX_DEFAULT_LEN, "show", 2, 2, HListShowCmd, "option entryPath", NULL},
    {JUX_DEFAULT_LEN, "xview", 0, 3, HListXviewCmd, "args", NULL},
    {JUX_DEFAULT_LEN, "yview", 0, 3, HListYviewCmd, "args", NULL},
};
static const Jux_CmdInfo HListCmdInfo = {(int)(sizeof(HListSubCmds) / sizeof(HListSubCmds[0])), 1, JUX_VAR_ARGS,
                                         "?option? arg ?arg ...?"};

static const char *const SCROLL_CONTEXT = "\n    (scrolling command executed by juxHList)";
static const char *const SIZE_CONTEXT = "\n    (size command executed by juxHList)";

static void HListItemSizeChanged(Jux_DItem *iPtr);
static void *NewHList(LangInterp *interp, QvWindow *win);
static int CheckHList(LangInterp *interp, void *record, int result, const int *before);
static void HListFontChanged(void *record);
static void DeriveHList(LangInterp *interp, void *record, const int *before);
static int FinishHList(LangInterp *interp, void *record);
static Qv_EventProc HListEventProc;
static Zel_FreeProc ReleaseHList;
static void HListResizeAsked(void *record);
static void HListApplyView(void *record, int axis, const JuxHostViewStep *step);

/* The hierarchical list as the hosts' skeleton sees it: the number of
 * columns and -exportselection as they were before a configure are kept
 * for its steps (before[0], before[1]). */
static const JuxHostClass HListClass = {
    .className = "JuxHList",
    .wrongArgs = "wrong # args:\t should be \"",
    .specs = HListConfigSpecs,
    .cmdInfo = &HListCmdInfo,
    .subCmds = HListSubCmds,
    .fields = {F(normalBg), F(normalFg), F(selectFg), F(highlightColorPtr), F(border), F(selectBorder), F(font),
               F(padX), F(padY), JUX_HOST_NONE},
    .gcs = {F(backgroundGC), F(selectGC), F(anchorGC), F(highlightGC), F(normalGC), F(dropSiteGC)},
    .numGCs = 6,
    .newRecord = NewHList,
    .finishCreate = FinishHList,
    .keep = {F(numColumns), F(exportSelection)},
    .numKeep = 2,
    .check = CheckHList,
    .stateRule = JUX_STATE_KEEPS_EARLIER,
    .fontChanged = HListFontChanged,
    .derive = DeriveHList,
    .onConfigure = JUX_HOST_REDRAW,
    .event = HListEventProc,
    .idle = {ComputeHListGeometry, DisplayHList, JUX_IDLE_MAPPED_ONLY, HListResizeAsked},
    .applyView = HListApplyView,
    .windowGone = NULL,
    .release = ReleaseHList,
};

/* ---- geometry helpers ---- */

/* Border width plus highlight thickness: where the list area begins. */
int HListInset(HListWidget *wPtr) { return wPtr->borderWidth + wPtr->highlightWidth; }

/* The header row's height when it is shown, else 0. */
int HListHeaderTop(HListWidget *wPtr) { return wPtr->useHeader ? wPtr->headerHeight : 0; }

/* v brought into the range of an int. */
static int ClampInt(long long v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v; }

/* The list area's width and height inside a window of w by h (any ints:
 * geometryinfo takes them from the script); none, not less, when the
 * borders or the header take all of it. */
static void ListArea(HListWidget *wPtr, int w, int h, int *areaW, int *areaH) {
    long long pad = 2LL * HListInset(wPtr);
    *areaW = w - pad < 0 ? 0 : ClampInt(w - pad);
    *areaH = h - pad - HListHeaderTop(wPtr) < 0 ? 0 : ClampInt(h - pad - HListHeaderTop(wPtr));
}

/* ---- scheduling ---- */

/* Asks for a re-measuring at idle time (a queued redraw waits for it); all
 * 0 when the rows drawn last only moved as the caller noted
 * (HListNoteRowsLeave), so the redraw may move them. */
void HListScheduleResize(HListWidget *wPtr, int all) {
    if (!all) wPtr->flags |= HLIST_ASK_MOVED;
    JuxHostAskResize(&wPtr->head);
    wPtr->flags &= ~HLIST_ASK_MOVED;
}

/* At every layout request: unless it is for rows that only moved, the
 * redraw after it paints every row. */
static void HListResizeAsked(void *record) {
    HListWidget *wPtr = (HListWidget *)record;
    if (!(wPtr->flags & HLIST_ASK_MOVED)) wPtr->flags |= HLIST_REDRAW_ALL;
}

/* Asks for one redraw of a mapped window at idle time; all 0 when only the
 * view moved since the last one (a scroll), so the rows that stay may be
 * moved. */
void HListScheduleRedraw(HListWidget *wPtr, int all) {
    if (all) wPtr->flags |= HLIST_REDRAW_ALL;
    JuxHostAskRedraw(&wPtr->head);
}

/* ---- scrolling ---- */

/* The visible fractions of total for a view of visible from first. */
static void HListScrollFractions(int total, int visible, int first, double *f1, double *f2) {
    if (total == 0 || total < visible) {
        *f1 = 0.0;
        *f2 = 1.0;
        return;
    }
    *f1 = (double)first / total;
    *f2 = ((double)first + visible) / total;
}

/* Clamps one offset, in pixels and of any size (a double: a view request
 * far out of range neither overflows nor wraps; NaN is 0), to what total
 * and visible allow. */
static int LimitOffset(double offset, int total, int visible) {
    if (!(offset > 0) || total < visible) return 0;
    if (offset + visible > total) return total - visible;
    return (int)offset;
}

/* Clamps both offsets to the list area of the current window. */
static void HListLimitView(HListWidget *wPtr) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int areaW, areaH;
    ListArea(wPtr, win->changes.width, win->changes.height, &areaW, &areaH);
    wPtr->leftPixel = LimitOffset(wPtr->leftPixel, wPtr->totalSize[0], areaW);
    wPtr->topPixel = LimitOffset(wPtr->topPixel, wPtr->totalSize[1], areaH);
}

/* Calls a scroll command with the view's two fractions; a failure is a
 * background error. */
static void HListInvokeScrollCmd(HListWidget *wPtr, LangCallback cmd, int total, int visible, int first) {
    LangInterp *interp = wPtr->head.dispData.interp;
    double f1, f2;
    HListScrollFractions(total, visible, first, &f1, &f2);
    if (LangInvokeCallback(interp, cmd, 0, 2, " %g %g", f1, f2) != ZEL_OK) {
        Zel_AddErrorInfo(interp, SCROLL_CONTEXT);
        Zel_BackgroundError(interp);
    }
}

/* Runs -sizecmd; a failure is a background error. */
void HListInvokeSizeCmd(HListWidget *wPtr) {
    LangInterp *interp = wPtr->head.dispData.interp;
    if (wPtr->sizeCmd == NULL) return;
    if (LangInvokeCallback(interp, wPtr->sizeCmd, 0, 0, "") != ZEL_OK) {
        Zel_AddErrorInfo(interp, SIZE_CONTEXT);
        Zel_BackgroundError(interp);
    }
}

/* Clamps the view and tells both scroll commands; sizeChanged also runs
 * -sizecmd.  The callbacks may destroy the widget: the record is kept. */
void HListUpdateScrollbars(HListWidget *wPtr, int sizeChanged) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    if (win == NULL) return;
    HListLimitView(wPtr);
    int areaW, areaH;
    ListArea(wPtr, win->changes.width, win->changes.height, &areaW, &areaH);
    Zel_Preserve(wPtr);
    if (wPtr->xScrollCmd != NULL)
        HListInvokeScrollCmd(wPtr, wPtr->xScrollCmd, wPtr->totalSize[0], areaW, wPtr->leftPixel);
    if (wPtr->yScrollCmd != NULL && wPtr->head.dispData.qvWin != NULL)
        HListInvokeScrollCmd(wPtr, wPtr->yScrollCmd, wPtr->totalSize[1], areaH, wPtr->topPixel);
    if (sizeChanged && wPtr->head.dispData.qvWin != NULL) HListInvokeSizeCmd(wPtr);
    Zel_Release(wPtr);
}

/* Applies a view request to the left (axis 0) or top pixel (axis 1) of
 * the entries as now laid out.  The request is computed in doubles and
 * clamped to the list's extent, so a count or fraction far out of range
 * moves the view to its end; an entry deleted since the request was made
 * leaves the view.  The scroll commands told may destroy the list. */
static void HListApplyView(void *record, int axis, const JuxHostViewStep *step) {
    HListWidget *wPtr = (HListWidget *)record;
    int *offset = axis == 1 ? &wPtr->topPixel : &wPtr->leftPixel;
    QvWindow *win = wPtr->head.dispData.qvWin;
    int areaW, areaH;
    double newOffset; /* the request, unclamped */
    ListArea(wPtr, win->changes.width, win->changes.height, &areaW, &areaH);
    switch (step->kind) {
        case JUX_VIEW_ENTRY: {
            HListEntry *chPtr = HListFindEntry(NULL, wPtr, step->path);
            if (chPtr == NULL) return;
            newOffset = axis == 1 ? HListEntryTop(wPtr, chPtr) : HListEntryIndent(wPtr, chPtr);
            break;
        }
        case JUX_VIEW_SEE: HListShowOnAxis(wPtr, step->path, axis); return;
        case JUX_VIEW_OFFSET: newOffset = step->count; break;
        case JUX_VIEW_MOVETO: newOffset = step->fraction * wPtr->totalSize[axis]; break;
        case JUX_VIEW_PAGES: newOffset = *offset + (double)step->count * (axis == 1 ? areaH : win->changes.width); break;
        case JUX_VIEW_UNITS: {
            int unit = wPtr->scrollUnit[0];
            if (axis == 1) {
                HListEntry *top = HListEntryAtY(wPtr, 0);
                if (top == NULL) top = wPtr->root->childHead;
                unit = top != NULL ? top->height : 0;
            }
            newOffset = *offset + (double)step->count * unit;
            break;
        }
        default: newOffset = *offset; break;
    }
    int clamped = LimitOffset(newOffset, wPtr->totalSize[axis], axis == 1 ? areaH : areaW);
    if (clamped != *offset) {
        *offset = clamped;
        HListUpdateScrollbars(wPtr, 0);
        HListScheduleRedraw(wPtr, 0);
    }
}

/* xview or yview (vertical) with the arguments after the view word: the
 * offset asked for, after a pending layout (which then runs first), or a
 * new view: now, or once a pending layout has placed the entries added
 * before it (JuxHostViewLater). */
static int HListView(HListWidget *wPtr, LangInterp *interp, int argc, Arg *argv, int vertical) {
    if (argc == 0) {
        if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK;
        Zel_IntResults(interp, 1, 0, vertical ? wPtr->topPixel : wPtr->leftPixel);
        return ZEL_OK;
    }
    JuxHostViewStep step = {JUX_VIEW_OFFSET, 0, 0.0, NULL};
    const char *word = LangValueToString(argv[0]);
    if (HListFindEntry(NULL, wPtr, word) != NULL) {
        step = {JUX_VIEW_ENTRY, 0, 0.0, word};
    } else if (Zel_ArgToInt(NULL, argv[0], &step.count) != ZEL_OK &&
               JuxHostScrollStep(interp, argc, argv, &step) != ZEL_OK) {
        return ZEL_ERROR;
    }
    if (!HListViewTakesSee(wPtr, vertical)) return ZEL_OK;
    if (!JuxHostViewLater(&wPtr->head, vertical, &step)) HListApplyView(wPtr, vertical, &step);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* xview ?entryPath | pixels | moveto f | scroll n units|pages? */
static int HListXviewCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return HListView((HListWidget *)cd, interp, argc, argv, 0);
}

/* yview ?entryPath | pixels | moveto f | scroll n units|pages? */
static int HListYviewCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return HListView((HListWidget *)cd, interp, argc, argv, 1);
}

/* geometryinfo ?width height?: the four fractions of a view of that size. */
static int HListGeometryInfoCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int w = wPtr->head.dispData.qvWin->changes.width, h = wPtr->head.dispData.qvWin->changes.height;
    if (argc == 2) {
        if (Zel_ArgToInt(interp, argv[0], &w) != ZEL_OK || Zel_ArgToInt(interp, argv[1], &h) != ZEL_OK)
            return ZEL_ERROR;
    }
    if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK; /* the entries added since the last layout count */
    int areaW, areaH;
    ListArea(wPtr, w, h, &areaW, &areaH);
    double f[4];
    HListScrollFractions(wPtr->totalSize[0], areaW, wPtr->leftPixel, &f[0], &f[1]);
    HListScrollFractions(wPtr->totalSize[1], areaH, wPtr->topPixel, &f[2], &f[3]);
    Zel_DoubleResults(interp, 4, 0, f[0], f[1], f[2], f[3]);
    return ZEL_OK;
}

/* ---- options ---- */

/* After the skeleton's four GCs: the plain text's and the drop site's
 * solid box; and, when -exportselection has just been switched on
 * (before[1] held it before), the selection claimed. */
static void DeriveHList(LangInterp *, void *record, const int *before) {
    HListWidget *wPtr = (HListWidget *)record;
    XGCValues v;
    memset(&v, 0, sizeof v);
    v.graphics_exposures = False;
    v.foreground = wPtr->normalFg->pixel;
    v.background = wPtr->normalBg->pixel;
    v.font = Qv_FontId(wPtr->font);
    wPtr->normalGC =
        JuxHostReplaceGC(&wPtr->head, wPtr->normalGC, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &v);
    v.line_style = LineSolid;
    v.subwindow_mode = IncludeInferiors;
    wPtr->dropSiteGC = JuxHostReplaceGC(&wPtr->head, wPtr->dropSiteGC,
                                        GCForeground | GCBackground | GCLineStyle | GCSubwindowMode | GCGraphicsExposures,
                                        &v);
    if (!before[1] && wPtr->exportSelection && wPtr->root != NULL && HListHasSelection(wPtr))
        Qv_OwnSelection(wPtr->head.dispData.qvWin, HLIST_XA_PRIMARY, HListLostSelection, wPtr);
}

/* Once creation finished the number of columns stays (before[0]); more
 * than HLIST_MAX_COLUMNS are refused at creation; a separator that is
 * empty or none becomes "."; sizes are clamped. */
static int CheckHList(LangInterp *interp, void *record, int result, const int *before) {
    HListWidget *wPtr = (HListWidget *)record;
    int oldColumns = before[0];
    if (result == ZEL_OK && (wPtr->flags & HLIST_INITIALIZED) && wPtr->numColumns != oldColumns) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "Cannot change the number of columns ", (char *)NULL);
        result = ZEL_ERROR;
    }
    if (result == ZEL_OK && wPtr->numColumns > HLIST_MAX_COLUMNS) {
        char number[24];
        snprintf(number, sizeof number, "%d", wPtr->numColumns);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "integer \"", number, "\" is out of range", (char *)NULL);
        result = ZEL_ERROR;
    }
    if (wPtr->flags & HLIST_INITIALIZED) wPtr->numColumns = oldColumns;
    if (wPtr->numColumns < 1 || wPtr->numColumns > HLIST_MAX_COLUMNS) wPtr->numColumns = 1;
    int *const pixels[] = {&wPtr->borderWidth, &wPtr->gap, &wPtr->highlightWidth, &wPtr->indent, &wPtr->padX,
                           &wPtr->padY, &wPtr->selBorderWidth, &wPtr->width, &wPtr->height};
    Jux_ClampPixelFields(pixels, 9); /* -width and -height in characters and lines */
    if (wPtr->separator == NULL || wPtr->separator[0] == '\0') {
        Zel_MemFree(wPtr->separator);
        wPtr->separator = Jux_StrDup(".");
    }
    return result;
}

/* A new font: the scroll units are the width and height of "0" in it. */
static void HListFontChanged(void *record) {
    HListWidget *wPtr = (HListWidget *)record;
    Jux_MeasureText(wPtr->font, "0", 1, -1, &wPtr->scrollUnit[0], &wPtr->scrollUnit[1]);
}

/* Another window took PRIMARY: an exporting widget forgets its selection. */
void HListLostSelection(void *clientData) {
    HListWidget *wPtr = (HListWidget *)clientData;
    if (wPtr->exportSelection && HListUnselectAll(wPtr)) HListRedrawWhenIdle(wPtr);
}

/* ---- items ---- */

/* An item's size changed: its owner's row (or the headers) is measured
 * again. */
static void HListItemSizeChanged(Jux_DItem *iPtr) {
    int *owner = (int *)iPtr->base.clientData;
    if (owner == NULL) return;
    HListWidget *wPtr = (HListWidget *)iPtr->base.ddPtr;
    switch (*owner) {
        case HLIST_KIND_COLUMN: {
            HListColumn *col = (HListColumn *)owner;
            if (col->entry == NULL) return;
            HListMarkEntryDirty(col->entry);
            HListResizeWhenIdle(wPtr);
            break;
        }
        case HLIST_KIND_HEADER:
            wPtr->flags |= HLIST_HEADER_DIRTY;
            if (wPtr->useHeader) HListResizeWhenIdle(wPtr);
            break;
        case HLIST_KIND_ENTRY:
            HListMarkEntryDirty((HListEntry *)owner);
            HListResizeWhenIdle(wPtr);
            break;
        default: break;
    }
}

/* ---- life cycle ---- */

/* Frees the entries, columns and headers, once nobody preserves the record. */
static void ReleaseHList(void *clientData) {
    HListWidget *wPtr = (HListWidget *)clientData;
    if (wPtr->root != NULL) HListFreeRoot(wPtr); /* none when creation failed before making it */
    HListFreeEntryBlocks(wPtr);
    Zel_MemFree(wPtr->reqSize);
    Zel_MemFree(wPtr->actualSize);
    Zel_MemFree(wPtr->elmToSee);
    JuxHostFreeBuffer(&wPtr->head, &wPtr->listBuffer);
    JuxHostFreeBuffer(&wPtr->head, &wPtr->headerBuffer);
    JuxHostFreeBuffer(&wPtr->head, &wPtr->bandBuffer);
    HListFreeHeaders(wPtr);
    if (wPtr->mappedWindows.numItems != 0) Zel_Panic("juxHList: mappedWindows not NULL");
    wPtr->headerWin = NULL;
    HListPathFree(wPtr);
}

/* A new size, once the skeleton asked for a redraw: the scroll commands
 * and -sizecmd hear of it. */
static void HListEventProc(void *clientData, XEvent *eventPtr) {
    if (eventPtr->type == ConfigureNotify) HListUpdateScrollbars((HListWidget *)clientData, 1);
}

/* The header subwindow's exposures redraw the widget. */
static void HListHeaderEventProc(void *clientData, XEvent *eventPtr) {
    HListWidget *wPtr = (HListWidget *)clientData;
    if (eventPtr->type == Expose && wPtr->headerWin != NULL) HListRedrawWhenIdle(wPtr);
}

/* A new record for win and its header subwindow, with their starting
 * values; NULL when the subwindow cannot be made. */
static void *NewHList(LangInterp *interp, QvWindow *win) {
    QvWindow *headerWin = Jux_CreateSubWindow(interp, win, "header");
    if (headerWin == NULL) return NULL;
    Qv_SetClass(headerWin, "JuxHListHeader");
    HListWidget *wPtr = (HListWidget *)Zel_MemAlloc(sizeof(HListWidget));
    wPtr->head.dispData.sizeChangedProc = HListItemSizeChanged;
    wPtr->numColumns = 1;
    wPtr->scrollUnit[0] = wPtr->scrollUnit[1] = 1;
    wPtr->drawBranch = 1;
    wPtr->headerWin = headerWin;
    Jux_ListInit(&wPtr->mappedWindows);
    Qv_CreateEventHandler(headerWin, ExposureMask | StructureNotifyMask, HListHeaderEventProc, wPtr);
    return wPtr;
}

/* After the first configure: the headers, the column widths and the root. */
static int FinishHList(LangInterp *interp, void *record) {
    HListWidget *wPtr = (HListWidget *)record;
    if (HListCreateHeaders(interp, wPtr) != ZEL_OK) return ZEL_ERROR;
    wPtr->reqSize = HListAllocColumns(wPtr, NULL);
    wPtr->actualSize = HListAllocColumns(wPtr, NULL);
    wPtr->root = HListNewRoot(wPtr);
    wPtr->flags |= HLIST_INITIALIZED;
    return ZEL_OK;
}

/* The creation command: hlist pathName ?options?. */
static int Jux_HListCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return JuxHostCreate(&HListClass, clientData, interp, argc, argv);
}

/* The module's one registration: the creation command "hlist". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("hlist", Jux_HListCmd);
}
