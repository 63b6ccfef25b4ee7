/*
 * The widget command of the tabular list (see tlist.h): a table of
 * subcommand rows for the Jux dispatcher, where the first row whose name
 * begins with the typed word wins, and the index forms entries are
 * addressed by ("end", "@x,y" or a number, clamped to the list).
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvWords.h"
#include "tlist.h"

/* ---- indices ---- */

/* A coordinate of "@x,y" clamped to an int. */
static int ClampCoord(long value) { return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value; }

/* "@x,y" read as two integers with nothing after the second, each clamped
 * to an int; 0 when the text is not of that form. */
static int TListParseXY(const char *text, int *x, int *y) {
    char *end;
    if (text[0] != '@') return 0;
    long lx = strtol(text + 1, &end, 10);
    if (end == text + 1 || *end != ',') return 0;
    const char *second = end + 1;
    long ly = strtol(second, &end, 10);
    if (end == second || *end != '\0') return 0;
    *x = ClampCoord(lx);
    *y = ClampCoord(ly);
    return 1;
}

/* The index a word names, clamped to the list (one past its end for an
 * insertion) and to at least 0.  A point runs a queued layout, whose
 * scroll commands may change the list: the clamp takes the list as it is
 * after. */
static int TListGetIndex(LangInterp *interp, TListWidget *wPtr, Arg arg, int *index, int isInsert) {
    const char *word = LangValueToString(arg);
    int x, y;
    if (strcmp(word, "end") == 0) {
        *index = wPtr->entList.numItems;
    } else if (TListParseXY(word, &x, &y)) {
        *index = TListNearestIndex(wPtr, x, y);
    } else {
        if (Zel_ValueGetInt(interp, arg, index) != ZEL_OK) return ZEL_ERROR;
        if (*index < 0) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "expected non-negative integer but got \"", word, "\"", (char *)NULL);
            return ZEL_ERROR;
        }
    }
    int numItems = wPtr->entList.numItems, limit = isInsert ? numItems : numItems - 1;
    if (*index > limit) *index = limit;
    if (*index < 0) *index = 0;
    return ZEL_OK;
}

/* The indices of the entries from the lower to the higher of one or two
 * index words; *to is below *from on an empty list, which names no entry. */
static int TListGetRange(LangInterp *interp, TListWidget *wPtr, int argc, Arg *argv, int *from, int *to) {
    if (TListGetIndex(interp, wPtr, argv[0], from, 0) != ZEL_OK) return ZEL_ERROR;
    *to = *from;
    if (argc > 1 && TListGetIndex(interp, wPtr, argv[1], to, 0) != ZEL_OK) return ZEL_ERROR;
    if (*to < *from) {
        int t = *to;
        *to = *from;
        *from = t;
    }
    int last = wPtr->entList.numItems - 1; /* the second word's layout may have changed the list */
    if (*to > last) *to = last;
    if (*from > last) *from = last < 0 ? 0 : last;
    return ZEL_OK;
}

/* The result: the index of a marked entry, or empty for none. */
static int TListEntryIndex(LangInterp *interp, TListWidget *wPtr, TListEntry *chPtr) {
    Zel_ResetResult(interp);
    if (chPtr != NULL) Zel_IntResults(interp, 1, 0, TListIndexOf(wPtr, chPtr));
    return ZEL_OK;
}

/* The entry at the index word, or the "does not exist" message. */
static int SingleEntry(LangInterp *interp, TListWidget *wPtr, Arg arg, TListEntry **chPtr) {
    int index;
    if (TListGetIndex(interp, wPtr, arg, &index, 0) != ZEL_OK) return ZEL_ERROR;
    *chPtr = TListEntryAt(wPtr, index);
    if (*chPtr != NULL) return ZEL_OK;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "list entry \"", LangValueToString(arg), "\" does not exist", (char *)NULL);
    return ZEL_ERROR;
}

/* ---- subcommands ---- */

/* insert where ?option value ...?: the new entry's index. */
static int TListInsertCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int at;
    if (TListGetIndex(interp, wPtr, argv[0], &at, 1) != ZEL_OK) return ZEL_ERROR;
    const char *typeName = wPtr->diTypePtr->name;
    if (argc > 1) {
        if ((argc - 1) % 2 != 0) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing", (char *)NULL);
            return ZEL_ERROR;
        }
        for (int i = 1; i < argc; i += 2)
            if (QvWordIsPrefix(LangValueToString(argv[i]), "-itemtype", 1)) typeName = LangValueToString(argv[i + 1]);
    }
    if (Jux_FindItemType(interp, typeName) == NULL) return ZEL_ERROR;
    TListEntry *chPtr = TListNewEntry();
    chPtr->item = Jux_CreateItem(&wPtr->head.dispData, typeName);
    if (chPtr->item == NULL) {
        TListFreeEntry(wPtr, chPtr);
        return ZEL_ERROR;
    }
    chPtr->item->base.clientData = chPtr; /* its size changes reach the entry (TListItemSizeChanged) */
    TListEntrySized(wPtr, chPtr);
    TListAddEntry(wPtr, chPtr, at);
    /* the entry's own options start from their defaults (-state normal) */
    Qv_ConfigureWidget(interp, wPtr->head.dispData.qvWin, TListEntryConfigSpecs, 0, NULL, (char *)chPtr, 0);
    if (TListConfigEntry(wPtr, chPtr, argc - 1, argv + 1, 0, 1) != ZEL_OK) {
        TListDeleteRange(wPtr, at, at);
        return ZEL_ERROR;
    }
    ScheduleTListResize(wPtr);
    Zel_ResetResult(interp);
    Zel_IntResults(interp, 1, 0, at);
    return ZEL_OK;
}

static int TListDeleteCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int from, to;
    if (TListGetRange(interp, wPtr, argc, argv, &from, &to) != ZEL_OK) return ZEL_ERROR;
    if (TListDeleteRange(wPtr, from, to)) ScheduleTListResize(wPtr);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

static int TListEntryCgetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    TListEntry *chPtr;
    if (SingleEntry(interp, wPtr, argv[0], &chPtr) != ZEL_OK) return ZEL_ERROR;
    return Jux_EntryItemCget(interp, wPtr->head.dispData.qvWin, (char *)chPtr, TListEntryConfigSpecs, chPtr->item,
                             LangValueToString(argv[1]), 0);
}

static int TListEntryConfigureCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    TListEntry *chPtr;
    if (SingleEntry(interp, wPtr, argv[0], &chPtr) != ZEL_OK) return ZEL_ERROR;
    if (argc <= 2)
        return Jux_EntryItemConfigureInfo(interp, wPtr->head.dispData.qvWin, (char *)chPtr, TListEntryConfigSpecs,
                                          chPtr->item, argc == 2 ? LangValueToString(argv[1]) : NULL, 0);
    /* only the options given: a refill from the defaults would drop the
     * entry's -data and the item's other options */
    return TListConfigEntry(wPtr, chPtr, argc - 1, argv + 1, QV_OPTF_ARGV_ONLY, 0);
}

/* Both scroll informations' fractions as "{first last} {first last}". */
static int TListGeometryInfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    double f[2][2];
    int size;
    for (int i = 0; i < argc; i++)
        if (Zel_ValueGetInt(interp, argv[i], &size) != ZEL_OK) return ZEL_ERROR;
    if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK; /* the entries inserted since the last layout count */
    Jux_ScrollInfoFractions(&wPtr->scrollInfo[0], &f[0][0], &f[0][1]);
    Jux_ScrollInfoFractions(&wPtr->scrollInfo[1], &f[1][0], &f[1][1]);
    Zel_ResetResult(interp);
    Zel_FormatResult(interp, "{%f %f} {%f %f}", f[0][0], f[0][1], f[1][0], f[1][1]);
    return ZEL_OK;
}

static int TListIndexCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int index;
    if (TListGetIndex(interp, wPtr, argv[0], &index, 0) != ZEL_OK) return ZEL_ERROR;
    Zel_ResetResult(interp);
    Zel_IntResults(interp, 1, 0, index);
    return ZEL_OK;
}

enum { INFO_ANCHOR, INFO_ACTIVE, INFO_DOWN, INFO_LEFT, INFO_RIGHT, INFO_SELECTION, INFO_SIZE, INFO_UP };
static const QvWord infoOptions[] = {{"anchor", 0}, {"active", 0}, {"down", 0},  {"left", 0}, {"right", 0},
                                     {"selection", 0}, {"size", 0}, {"up", 0}, {NULL, 0}};

/* info up|down|left|right index: the neighbouring cell's index, or the
 * index itself when there is none that way. */
static int TListNeighbour(TListWidget *wPtr, LangInterp *interp, int which, int argc, Arg *argv) {
    if (argc != 2) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "index");
    int index;
    if (TListGetIndex(interp, wPtr, argv[1], &index, 0) != ZEL_OK) return ZEL_ERROR;
    TListResizeNow(wPtr); /* the lines of the current entries */
    Zel_ResetResult(interp);
    int numItems = wPtr->entList.numItems;
    if (numItems == 0) return ZEL_OK;
    int n = wPtr->rows[0].numEnt;
    int vertical = (wPtr->flags & TLIST_VERTICAL) != 0;
    int step = which == INFO_UP || which == INFO_DOWN ? (vertical ? 1 : n) : (vertical ? n : 1);
    int next = which == INFO_UP || which == INFO_LEFT ? index - step : index + step;
    Zel_IntResults(interp, 1, 0, next >= 0 && next < numItems ? next : index);
    return ZEL_OK;
}

static int TListInfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    const char *word = LangValueToString(argv[0]);
    int which = QvLookupWord(word, infoOptions, -1, 0);
    switch (which) {
    case INFO_ANCHOR:
        return TListEntryIndex(interp, wPtr, wPtr->anchor);
    case INFO_ACTIVE:
        return TListEntryIndex(interp, wPtr, wPtr->active);
    case INFO_SELECTION: {
        Zel_ResetResult(interp);
        const char *sep = "";
        char number[16];
        for (int i = 0; i < wPtr->entList.numItems; i++) {
            if (!TListIsSelected(wPtr, i)) continue;
            snprintf(number, sizeof number, "%d", i);
            Zel_AppendToResult(interp, sep, number, (char *)NULL);
            sep = " ";
        }
        return ZEL_OK;
    }
    case INFO_SIZE:
        Zel_ResetResult(interp);
        Zel_IntResults(interp, 1, 0, wPtr->entList.numItems);
        return ZEL_OK;
    case -1:
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "unknown option \"", word, "\": must be anchor or selection", (char *)NULL);
        return ZEL_ERROR;
    default:
        return TListNeighbour(wPtr, interp, which, argc, argv);
    }
}

static int TListNearestCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int x, y;
    if (Zel_ValueGetInt(interp, argv[0], &x) != ZEL_OK || Zel_ValueGetInt(interp, argv[1], &y) != ZEL_OK)
        return ZEL_ERROR;
    int index = TListNearestIndex(wPtr, x, y);
    Zel_ResetResult(interp);
    if (index >= 0) Zel_IntResults(interp, 1, 0, index);
    return ZEL_OK;
}

static int TListSeeCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int index;
    if (TListGetIndex(interp, wPtr, argv[0], &index, 0) != ZEL_OK) return ZEL_ERROR;
    if (wPtr->entList.numItems > 0) {
        wPtr->seeElem = TListMarkAt(wPtr, index);
        wPtr->seeSerial++;
        ScheduleTListRedraw(wPtr);
    }
    Zel_ResetResult(interp);
    return ZEL_OK;
}

enum { SEL_CLEAR, SEL_INCLUDES, SEL_SET };
static const QvWord selectionOptions[] = {{"clear", 0}, {"includes", 0}, {"set", 0}, {NULL, 0}};

static int TListSelectionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    const char *word = LangValueToString(argv[0]);
    int from, to;
    Zel_ResetResult(interp);
    switch (QvLookupWord(word, selectionOptions, -1, 0)) {
    case SEL_CLEAR:
        if (argc == 1) {
            from = 0;
            to = wPtr->entList.numItems - 1;
        } else if (TListGetRange(interp, wPtr, argc - 1, argv + 1, &from, &to) != ZEL_OK) {
            return ZEL_ERROR;
        }
        if (to < from) return ZEL_OK;
        TListSelectRange(wPtr, from, to, 0);
        break;
    case SEL_INCLUDES:
        if (argc != 2) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "index");
        if (TListGetRange(interp, wPtr, 1, argv + 1, &from, &to) != ZEL_OK) return ZEL_ERROR;
        Zel_IntResults(interp, 1, 0, to >= from && TListIsSelected(wPtr, from) ? 1 : 0);
        return ZEL_OK;
    case SEL_SET:
        if (argc < 2 || argc > 3) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "from ?to?");
        if (TListGetRange(interp, wPtr, argc - 1, argv + 1, &from, &to) != ZEL_OK) return ZEL_ERROR;
        if (to < from) return ZEL_OK;
        TListSelectRange(wPtr, from, to, 1);
        break;
    default:
        Zel_AppendToResult(interp, "unknown option \"", word, "\": must be anchor, clear, includes or set",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    ScheduleTListRedraw(wPtr);
    return ZEL_OK;
}

/* The mark a subcommand word of active, anchor, dragsite or dropsite names. */
static TListEntry **MarkOf(TListWidget *wPtr, const char *word) {
    if (QvWordIsPrefix(word, "active", 1)) return &wPtr->active; /* "a" is active, as in the table */
    if (QvWordIsPrefix(word, "anchor", 1)) return &wPtr->anchor;
    if (QvWordIsPrefix(word, "dragsite", 1)) return &wPtr->dragSite;
    return &wPtr->dropSite;
}

/* anchor|active|dragsite|dropsite set index | clear. */
static int TListAnchorCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    const char *subCmd = LangValueToString(argv[-1]), *option = LangValueToString(argv[0]);
    TListEntry **mark = MarkOf(wPtr, subCmd), *old = *mark;
    Zel_ResetResult(interp);
    if (QvWordIsPrefix(option, "set", 1)) {
        if (argc != 2) return JuxHostMarkUsage(interp, wPtr->head.dispData.qvWin->pathName, subCmd, " set index");
        int index;
        if (TListGetIndex(interp, wPtr, argv[1], &index, 0) != ZEL_OK) return ZEL_ERROR;
        *mark = TListMarkAt(wPtr, index); /* none on an empty list */
    } else if (QvWordIsPrefix(option, "clear", 1)) {
        *mark = NULL;
    } else {
        return JuxHostMarkWordError(interp, option, "clear or set");
    }
    if (*mark != old) ScheduleTListRedraw(wPtr);
    return ZEL_OK;
}

/* An offset clamped to an int; NaN is 0. */
static int IntOffset(double offset) {
    return offset >= 2147483647.0 ? 2147483647 : offset <= -2147483648.0 ? -2147483647 - 1 : offset == offset ? (int)offset : 0;
}

/* Applies a moveto or scroll request to axis (0 x, 1 y) of the entries as
 * now laid out: a fraction or count far out of range moves the view as
 * far as it goes, never wrapping; then the offsets are clamped, the scroll
 * commands told (they may destroy the list) and a redraw asked for. */
void TListApplyView(void *record, int axis, const JuxHostViewStep *step) {
    TListWidget *wPtr = (TListWidget *)record;
    if (step->kind == JUX_VIEW_SEE) { /* skipped when another see came after it */
        if ((unsigned)step->count == wPtr->seeSerial && wPtr->seeElem != NULL) TListSeeNow(wPtr);
        return;
    }
    Jux_IntScrollInfo *si = &wPtr->scrollInfo[axis].i;
    double fraction = step->fraction == step->fraction ? step->fraction : 0.0;
    if (step->kind == JUX_VIEW_MOVETO) si->offset = IntOffset(fraction * si->total);
    if (step->kind == JUX_VIEW_PAGES) si->offset = IntOffset(si->offset + (double)step->count * si->window);
    if (step->kind == JUX_VIEW_UNITS) si->offset = IntOffset(si->offset + (double)step->count * si->unit);
    TListUpdateScrollbars(wPtr, 0);
    ScheduleTListRedraw(wPtr);
}

/* A view request on axis (0 x, 1 y) made after a "see" still to come: on
 * the axis the see scrolls, the see moves first, at once or, while a
 * layout is pending, as the request before this one.  0 when a scroll
 * command it ran destroyed the list. */
static int TListViewTakesSee(TListWidget *wPtr, int axis) {
    if (wPtr->seeElem == NULL || axis != TListAcross(wPtr) || wPtr->seeQueued == wPtr->seeSerial) return 1;
    JuxHostViewStep see = {JUX_VIEW_SEE, (int)wPtr->seeSerial, 0.0, NULL};
    if (JuxHostViewLater(&wPtr->head, axis, &see)) {
        wPtr->seeQueued = wPtr->seeSerial;
    } else {
        TListSeeNow(wPtr);
    }
    return wPtr->head.dispData.qvWin != NULL;
}

/* xview|yview ?args?: the fractions, after a pending layout (which then
 * runs first), or a new view: now, or once a pending layout has placed
 * the entries inserted before it (JuxHostViewLater). */
static int TListViewCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TListWidget *wPtr = (TListWidget *)clientData;
    int axis = LangValueToString(argv[-1])[0] == 'x' ? 0 : 1;
    if (argc == 0) {
        if (!JuxHostViewNow(&wPtr->head)) return ZEL_OK;
        double first, last;
        Jux_ScrollInfoFractions(&wPtr->scrollInfo[axis], &first, &last);
        Zel_ResetResult(interp);
        Zel_FormatResult(interp, "{%f %f}", first, last);
        return ZEL_OK;
    }
    JuxHostViewStep step;
    if (JuxHostScrollStep(interp, argc, argv, &step) != ZEL_OK) return ZEL_ERROR;
    if (!TListViewTakesSee(wPtr, axis)) return ZEL_OK;
    if (!JuxHostViewLater(&wPtr->head, axis, &step)) TListApplyView(wPtr, axis, &step);
    return ZEL_OK;
}

Jux_SubCmdRow TListSubCmds[] = {
    {JUX_DEFAULT_LEN, "active", 1, 2, TListAnchorCmd, "option ?index?", NULL},
    {JUX_DEFAULT_LEN, "anchor", 1, 2, TListAnchorCmd, "option ?index?", NULL},
    {JUX_DEFAULT_LEN, "cget", 1, 1, JuxHostCgetCmd, "option", NULL},
    {JUX_DEFAULT_LEN, "configure", 0, JUX_VAR_ARGS, JuxHostConfigureCmd, "?option? ?value? ?option value ... ?",
     NULL},
    {JUX_DEFAULT_LEN, "delete", 1, 2, TListDeleteCmd, "from ?to?", NULL},
    {JUX_DEFAULT_LEN, "dragsite", 1, 2, TListAnchorCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "dropsite", 1, 2, TListAnchorCmd, "option ?entryPath?", NULL},
    {JUX_DEFAULT_LEN, "entrycget", 2, 2, TListEntryCgetCmd, "entryPath option", NULL},
    {JUX_DEFAULT_LEN, "entryconfigure", 1, JUX_VAR_ARGS, TListEntryConfigureCmd,
     "index ?option? ?value? ?option value ... ?", NULL},
    {JUX_DEFAULT_LEN, "geometryinfo", 0, 2, TListGeometryInfoCmd, "?width height?", NULL},
    {JUX_DEFAULT_LEN, "index", 1, 1, TListIndexCmd, "index", NULL},
    {JUX_DEFAULT_LEN, "info", 1, JUX_VAR_ARGS, TListInfoCmd, "option ?args ...?", NULL},
    {JUX_DEFAULT_LEN, "insert", 1, JUX_VAR_ARGS, TListInsertCmd, "where ?option value ...", NULL},
    {JUX_DEFAULT_LEN, "nearest", 2, 2, TListNearestCmd, "x y", NULL},
    {JUX_DEFAULT_LEN, "see", 1, 1, TListSeeCmd, "entryPath", NULL},
    {JUX_DEFAULT_LEN, "selection", 1, 3, TListSelectionCmd, "option arg ?arg ...?", NULL},
    {JUX_DEFAULT_LEN, "xview", 0, 3, TListViewCmd, "args", NULL},
    {JUX_DEFAULT_LEN, "yview", 0, 3, TListViewCmd, "args", NULL},
};

const Jux_CmdInfo TListCmdInfo = {18, 1, JUX_VAR_ARGS, "?option? arg ?arg ...?"};
