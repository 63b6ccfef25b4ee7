/*
 * The grid's widget command: the table of subcommand rows the Jux
 * dispatcher walks (its order decides the abbreviations), and the
 * subcommands on cells, the anchor and drag-and-drop sites, the editing
 * hooks into the script-level class, and whole rows and columns.
 */
#include <string.h>
#include "juxGrid.h"
#include "qvWords.h"

// The command table at the end of the file takes the addresses of these four functions, so they
// must be declared ahead of it.
int JuxGridViewCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int JuxGridNearestCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int JuxGridGeometryInfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int JuxGridBdtypeCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

// The list holds only its end mark, so a cell has no options of its own. It is still passed beside
// the cell's item whenever options are set, read or listed.
static Qv_ConfigSpec JuxGridEntryConfigSpecs[] = {
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Configures the cell's item: a resize when its size changed (also by a
 * configure that failed part-way), else a redraw. */
static int JuxGridConfigEntry(JuxGridWidget *wPtr, JuxGridEntry *chPtr, int argc, Arg *argv, int flags,
                              int forced) {
    // Starts at 0 so that a configure which ends before reporting a size counts as leaving the
    // size alone.
    int sizeChanged = 0;
    int code = Jux_EntryItemConfigure(JG_INTERP(wPtr), JG_WINDOW(wPtr), (char *)chPtr, JuxGridEntryConfigSpecs, chPtr->item, argc, argv,
                                     flags, forced, &sizeChanged);
    // Success with an unchanged size asks for a redraw, and any size change asks for a resize,
    // even when code is an error. An error with sizeChanged still 0 schedules nothing.
    if (sizeChanged || code == ZEL_OK) ScheduleJuxGridUpdate(wPtr, sizeChanged ? JG_UPDATE_RESIZE : JG_UPDATE_REDRAW);
    return code;
}

/* set x y ?option value ...?: a new item whose options fail stays in the cell,
 * measured by the options it holds. */
static int JuxGridSetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int x, y;
    // argv starts after the subcommand word, so argv[0] and argv[1] are the cell's x and y, and
    // options begin at argv[2].
    if (JuxGridGetIndex(interp, wPtr, argv[0], argv[1], &x, &y) != ZEL_OK) return ZEL_ERROR;
    // The widget's own item type applies unless an -itemtype option below names another.
    const char *typeName = wPtr->diTypePtr->name;
    if (argc > 2) {
        // argc also counts x and y, an even two, so an odd argc means an option without its value:
        // "set 0 0 -text" arrives with argc 3 and is refused before any cell is touched.
        if (argc % 2) {
            Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing",
                               (char *)NULL);
            return ZEL_ERROR;
        }
        // The type must be known before the item can be made, so the options are scanned for it
        // ahead of the real configure. The loop runs to the end, so the last -itemtype given wins.
        for (int i = 2; i < argc; i += 2)
            if (QvWordIsPrefix(LangValueToString(argv[i]), "-itemtype", 1))
                typeName = LangValueToString(argv[i + 1]);
    }
    // Tested before the cell is looked up or created, so an unknown type name leaves the grid as
    // it was.
    if (Jux_FindItemType(interp, typeName) == NULL) return ZEL_ERROR;
    JuxGridEntry *chPtr = JuxGridFindOrCreateEntry(wPtr, x, y);
    Jux_DItem *item = Jux_CreateItem(&wPtr->head.dispData, typeName);
    if (item == NULL) return ZEL_ERROR;
    item->base.clientData = wPtr;
    // The new item goes into the cell before the old one is freed, so bindings run by the freeing
    // find the cell holding a live item and not the one being destroyed.
    Jux_DItem *old = chPtr->item;
    chPtr->item = item;
    if (old != NULL) {
        JuxGridFreeItem(wPtr, old); /* hiding a window item runs its window's bindings */
        // Those bindings may have destroyed the window, or removed or replaced this cell. The cell
        // is therefore looked up afresh and only its address compared, since chPtr may no longer
        // be valid to read. If it is gone there is nothing left to configure, and the command ends
        // as a success.
        if (JG_WINDOW(wPtr) == NULL || JuxGridFindEntry(wPtr->dataSet, x, y) != chPtr) return ZEL_OK;
    }
    // The last argument, forced, is 1 here because the item is new; entryconfigure passes 0 for an
    // item already in place.
    if (JuxGridConfigEntry(wPtr, chPtr, argc - 2, argv + 2, 0, 1) != ZEL_OK) return ZEL_ERROR;
    // JuxGridConfigEntry may have asked only for a redraw. A cell with a new item needs the layout
    // measured again in any case.
    ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* unset x y */
static int JuxGridUnsetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int x, y;
    if (JuxGridGetIndex(interp, wPtr, argv[0], argv[1], &x, &y) != ZEL_OK) return ZEL_ERROR;
    JuxGridEntry *chPtr = JuxGridFindEntry(wPtr->dataSet, x, y);
    if (chPtr != NULL) {
        // The cell leaves the data set before its memory is released, so no lookup can return a
        // freed cell. Unsetting an empty cell skips all this and still succeeds.
        JuxGridDeleteEntry(wPtr->dataSet, x, y);
        JuxGridFreeEntry(wPtr, chPtr);
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    }
    return ZEL_OK;
}

/* The cell at the words x y, or NULL with the "does not exist" message. */
static JuxGridEntry *CellOfWords(JuxGridWidget *wPtr, LangInterp *interp, Arg *argv) {
    int x, y;
    // A bad index and a missing cell both give NULL, so callers just return ZEL_ERROR without
    // adding a message of their own.
    if (JuxGridGetIndex(interp, wPtr, argv[0], argv[1], &x, &y) != ZEL_OK) return NULL;
    JuxGridEntry *chPtr = JuxGridFindEntry(wPtr->dataSet, x, y);
    if (chPtr == NULL)
        Zel_AppendToResult(interp, "entry \"", LangValueToString(argv[0]), ",", LangValueToString(argv[1]),
                           "\" does not exist", (char *)NULL);
    return chPtr;
}

/* entrycget x y option */
static int JuxGridEntryCgetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    JuxGridEntry *chPtr = CellOfWords(wPtr, interp, argv);
    if (chPtr == NULL) return ZEL_ERROR;
    return Jux_EntryItemCget(interp, JG_WINDOW(wPtr), (char *)chPtr, JuxGridEntryConfigSpecs, chPtr->item,
                             LangValueToString(argv[2]), 0);
}

/* entryconfigure x y ?option? ?value? ... */
static int JuxGridEntryConfigureCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    JuxGridEntry *chPtr = CellOfWords(wPtr, interp, argv);
    if (chPtr == NULL) return ZEL_ERROR;
    // argc includes x and y: 2 asks about the options in general, 3 about the one in argv[2], and
    // 4 or more sets options from argv[2] on.
    if (argc <= 3)
        return Jux_EntryItemConfigureInfo(interp, JG_WINDOW(wPtr), (char *)chPtr, JuxGridEntryConfigSpecs,
                                          chPtr->item, argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
    return JuxGridConfigEntry(wPtr, chPtr, argc - 2, argv + 2, 0, 0);
}

/* index x y: the two numbers. */
static int JuxGridIndexCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int x, y;
    if (JuxGridGetIndex(interp, wPtr, argv[0], argv[1], &x, &y) != ZEL_OK) return ZEL_ERROR;
    Zel_IntResults(interp, 2, 0, x, y);
    return ZEL_OK;
}

/* info bbox x y: the cell's rectangle in window pixels, if it shows. */
static int JuxGridInfoBbox(JuxGridWidget *wPtr, LangInterp *interp, int x, int y) {
    // An unmapped window is no error: the command succeeds and adds no rectangle, as it also does
    // below when the cell has no position on screen.
    if (!(JG_WINDOW(wPtr)->flags & QV_MAPPED)) return ZEL_OK;
    if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK; /* the cells set since the last layout count */
    JuxGridEnsureRenderBlock(wPtr);
    int rect[2][2];
    // The window is tested again because it may have gone while the layout and render block were
    // brought up to date. rect[0] holds the first and last pixel across and rect[1] those down,
    // both inclusive, hence the + 1: columns 10 to 29 give a width of 20. The result is x, y,
    // width, height.
    if (JG_WINDOW(wPtr) != NULL && JuxGridGetElementPosn(wPtr, x, y, rect, 0, 1, 0))
        Zel_IntResults(interp, 4, 0, rect[0][0], rect[1][0], rect[0][1] - rect[0][0] + 1,
                       rect[1][1] - rect[1][0] + 1);
    return ZEL_OK;
}

/* info bbox|exists x y */
static int JuxGridInfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    const char *word = LangValueToString(argv[0]);
    int isBbox = QvWordIsPrefix(word, "bbox", 1);
    if (!isBbox && !QvWordIsPrefix(word, "exists", 1)) {
        Zel_AppendToResult(interp, "unknown option \"", word, "\": must be bbox or exists", (char *)NULL);
        return ZEL_ERROR;
    }
    // The table sets no upper limit for info, so the count is checked here. Stepping back two
    // words brings the widget and subcommand into the usage message, and the 3 keeps those two and
    // the option word.
    if (argc != 3) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "x y");
    int x, y;
    if (JuxGridGetIndex(interp, wPtr, argv[1], argv[2], &x, &y) != ZEL_OK) return ZEL_ERROR;
    if (isBbox) return JuxGridInfoBbox(wPtr, interp, x, y);
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, JuxGridFindEntry(wPtr->dataSet, x, y) ? "1" : "0", (char *)NULL);
    return ZEL_OK;
}

/* anchor|dragsite|dropsite get|set|clear ?x y? */
static int JuxGridAnchorCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    // One function serves three table rows, so it reads back to argv[-1], the subcommand word, to
    // learn which was called.
    const char *sub = LangValueToString(argv[-1]), *word = LangValueToString(argv[0]);
    // site points at the widget's own x and y pair, so writing through it changes the widget. The
    // last branch needs no test, because only the anchor, dragsite and dropsite rows lead here.
    int *site = QvWordIsPrefix(sub, "anchor", 1)     ? wPtr->anchor
                : QvWordIsPrefix(sub, "dragsite", 1) ? wPtr->dragSite
                                                     : wPtr->dropSite;
    const char *path = JG_WINDOW(wPtr)->pathName;
    if (QvWordIsPrefix(word, "get", 1)) {
        Zel_IntResults(interp, 2, 0, site[0], site[1]);
    } else if (QvWordIsPrefix(word, "set", 1)) {
        if (argc != 3) return JuxHostMarkUsage(interp, path, sub, " set x y");
        int x, y;
        if (JuxGridGetIndex(interp, wPtr, argv[1], argv[2], &x, &y) != ZEL_OK) return ZEL_ERROR;
        // Setting the site to the cell it already occupies costs no redraw. Otherwise the old cell
        // is refreshed before the pair changes and the new one after, so both are drawn again.
        if (x != site[0] || y != site[1]) {
            JuxGridRefreshSiteArea(wPtr, site[0], site[1], site[0], site[1], 1);
            site[0] = x;
            site[1] = y;
            JuxGridRefreshSiteArea(wPtr, x, y, x, y, 1);
        }
    } else if (QvWordIsPrefix(word, "clear", 1)) {
        if (argc != 1) return JuxHostMarkUsage(interp, path, sub, " clear");
        // An x of -1 marks a site that is not set, and "get" then reports -1 -1. Clearing twice
        // does nothing the second time.
        if (site[0] != -1) {
            JuxGridRefreshSiteArea(wPtr, site[0], site[1], site[0], site[1], 1);
            site[0] = site[1] = -1;
        }
    } else {
        return JuxHostMarkWordError(interp, word, "clear, get or set");
    }
    return ZEL_OK;
}

/* edit set x y; edit apply: the script-level class's editing methods. */
static int JuxGridEditCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    const char *word = LangValueToString(argv[0]), *widget = LangValueToString(argv[-2]);
    Arg object = Lang_WidgetOfWindow(interp, JG_WINDOW(wPtr));
    if (QvWordIsPrefix(word, "set", 1)) {
        if (argc != 3) return JuxHostMarkUsage(interp, widget, "edit", " set x y");
        int x, y;
        if (JuxGridGetIndex(interp, wPtr, argv[1], argv[2], &x, &y) != ZEL_OK) return ZEL_ERROR;
        // The method's return code becomes the subcommand's own, so a failure in EditCell is
        // reported as a failure of "edit set"; EditApply below works alike.
        return LangCallMethod(interp, object, "EditCell", 0, 2, " %d %d", x, y);
    }
    if (QvWordIsPrefix(word, "apply", 1)) {
        if (argc != 1) return JuxHostMarkUsage(interp, widget, "edit", " apply");
        return LangCallMethod(interp, object, "EditApply", 0, 0, "");
    }
    Zel_AppendToResult(interp, "unknown option \"", word, "\", must be apply or set", (char *)NULL);
    return ZEL_ERROR;
}

/* The axis of a dimension word: 1 rows, 0 columns, -1 neither. */
static int DimensionOf(LangInterp *interp, Arg arg) {
    const char *word = LangValueToString(arg);
    if (QvWordIsPrefix(word, "row", 1)) return 1;
    if (QvWordIsPrefix(word, "column", 1)) return 0;
    Zel_AppendToResult(interp, "unknown option \"", word, "\": must be row or column", (char *)NULL);
    return -1;
}

/* from (and to) of a row or column range through the index parser; a
 * range of one names its index once. */
static int GetRowColRange(JuxGridWidget *wPtr, LangInterp *interp, int which, Arg fromArg, Arg toArg, int *from,
                          int *to) {
    // Only the chosen axis gets words and the other is passed as NULL, its result going to dummy.
    // For "delete row 3 5", which is 1, so xs is {NULL, NULL}, ys is {3, 5}, and from and to
    // become 3 and 5.
    Arg xs[2] = {which == 0 ? fromArg : NULL, which == 0 ? toArg : NULL};
    Arg ys[2] = {which == 1 ? fromArg : NULL, which == 1 ? toArg : NULL};
    int dummy;
    if (JuxGridGetIndex(interp, wPtr, xs[0], ys[0], which == 0 ? from : &dummy, which == 1 ? from : &dummy) !=
        ZEL_OK)
        return ZEL_ERROR;
    // This compares the arguments themselves and not their text: JuxGridDeleteCmd passes the same
    // word twice when "to" is left out. The ends are not put in order here, so from may be greater
    // than to.
    if (toArg == fromArg) {
        *to = *from;
        return ZEL_OK;
    }
    return JuxGridGetIndex(interp, wPtr, xs[1], ys[1], which == 0 ? to : &dummy, which == 1 ? to : &dummy);
}

/* delete row|column from ?to? */
static int JuxGridDeleteCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int which = DimensionOf(interp, argv[0]), from, to;
    if (which < 0) return ZEL_ERROR;
    // Without a third word, argv[1] serves as both ends, so "delete column 4" covers column 4
    // alone.
    if (GetRowColRange(wPtr, interp, which, argv[1], argv[argc == 3 ? 2 : 1], &from, &to) != ZEL_OK)
        return ZEL_ERROR;
    JuxGridDeleteRange(wPtr, wPtr->dataSet, which, from, to);
    return ZEL_OK;
}

/* move row|column from to by */
static int JuxGridMoveCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int which = DimensionOf(interp, argv[0]), from, to, by;
    if (which < 0) return ZEL_ERROR;
    if (GetRowColRange(wPtr, interp, which, argv[1], argv[2], &from, &to) != ZEL_OK) return ZEL_ERROR;
    // All words are parsed before anything moves, so a bad number leaves the grid unchanged.
    if (Zel_ArgToInt(interp, argv[3], &by) != ZEL_OK) return ZEL_ERROR;
    JuxGridMoveRange(wPtr, wPtr->dataSet, which, from, to, by);
    return ZEL_OK;
}

// min and max count the words after the subcommand, matching the argc its function receives.
#define ROW(name, min, max, proc, usage) {JUX_DEFAULT_LEN, name, min, max, proc, usage, NULL}
#define ANY JUX_VAR_ARGS
// Functions rely on these limits when they index argv: JuxGridEntryCgetCmd reads argv[2] unchecked
// because its row demands exactly 3 words. Lowering a minimum therefore means adding a check in
// the function.
Jux_SubCmdRow JuxGridSubCmds[] = {
    ROW("anchor", 1, 3, JuxGridAnchorCmd, "option ?x y?"),
    ROW("bdtype", 2, 4, JuxGridBdtypeCmd, "x y ?xbdWidth ybdWidth?"),
    ROW("cget", 1, 1, JuxHostCgetCmd, "option"),
    ROW("configure", 0, ANY, JuxHostConfigureCmd, "?option? ?value? ?option value ... ?"),
    ROW("delete", 2, 3, JuxGridDeleteCmd, "option from ?to?"),
    ROW("dragsite", 1, 3, JuxGridAnchorCmd, "option ?x y?"),
    ROW("dropsite", 1, 3, JuxGridAnchorCmd, "option ?x y?"),
    ROW("entrycget", 3, 3, JuxGridEntryCgetCmd, "x y option"),
    ROW("edit", 1, 3, JuxGridEditCmd, "option ?args ...?"),
    ROW("entryconfigure", 2, ANY, JuxGridEntryConfigureCmd, "x y ?option? ?value? ?option value ... ?"),
    ROW("format", 1, ANY, JuxGridFormatCmd, "option ?args ...?"),
    ROW("geometryinfo", 0, 2, JuxGridGeometryInfoCmd, "?width height?"),
    ROW("info", 1, ANY, JuxGridInfoCmd, "option ?args ...?"),
    ROW("index", 2, 2, JuxGridIndexCmd, "x y"),
    ROW("move", 4, 4, JuxGridMoveCmd, "option from to by"),
    ROW("nearest", 2, 2, JuxGridNearestCmd, "x y"),
    ROW("selection", 3, 5, JuxGridSelectionCmd, "option x1 y1 ?x2 y2?"),
    ROW("set", 2, ANY, JuxGridSetCmd, "x y ?option value ...?"),
    ROW("size", 1, ANY, JuxGridSizeCmd, "option ?args ...?"),
    ROW("sort", 3, ANY, JuxGridSortCmd, "dimension start end ?args ...?"),
    ROW("unset", 2, 2, JuxGridUnsetCmd, "x y"),
    ROW("xview", 0, 3, JuxGridViewCmd, "args"),
    ROW("yview", 0, 3, JuxGridViewCmd, "args"),
};
// The 23 is the number of rows in JuxGridSubCmds and is written by hand, so it must change
// whenever a row is added or removed.
Jux_CmdInfo JuxGridCmdInfo = {23, 1, ANY, "?option? arg ?arg ...?"};
