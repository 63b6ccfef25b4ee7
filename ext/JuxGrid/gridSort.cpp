/*
 * The grid's "sort" subcommand: reorders a range of whole rows (or
 * columns) by the text of their cells in one key column (or row), as
 * ascii, integer or real values or through a script comparison; the rows
 * move with their cells and size settings through the data set.  The
 * state of the one sort that may run at a time is module-wide, because
 * the runtime's qsort hands the comparison nothing else.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <utility>
#include "juxGrid.h"
#include "qvWords.h"

enum { SORT_ASCII, SORT_INTEGER, SORT_REAL, SORT_COMMAND };

static struct {
    LangInterp *interp; /* of the running sort; NULL when none runs */
    int type;
    int increasing;
    int error;
    LangCallback command;
} sortState;

/* The -text of the text or imagetext item at (x, y), or NULL. */
static Arg JuxGridKeyOfCell(JuxGridWidget *wPtr, int x, int y) {
    JuxGridEntry *chPtr = JuxGridFindEntry(wPtr->dataSet, x, y);
    if (chPtr == NULL || chPtr->item == NULL) return NULL;
    Jux_DItem *item = chPtr->item;
    switch (item->base.diTypePtr->type) {
    case JUX_TYPE_TEXT: return ((Jux_TextItem *)item)->text;
    case JUX_TYPE_IMAGETEXT: return ((Jux_ImageTextItem *)item)->text;
    default: return NULL;
    }
}

/* A conversion failure: the context line, and every later comparison
 * reports equality. */
static int ConversionFailed(const char *context) {
    Zel_AddErrorInfo(sortState.interp, context);
    sortState.error = 1;
    return 0;
}

/* A key read as a real number.  A text Perl reads as nan is refused as
 * one that is not a number: it would compare equal to every key, and a
 * comparison that is not transitive leaves the other rows in no order. */
static int RealKey(LangInterp *interp, Arg key, double *out) {
    if (Zel_ArgToDouble(interp, key, out) != ZEL_OK) return ZEL_ERROR;
    if (!isnan(*out)) return ZEL_OK;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "'", LangValueToString(key), "' isn't numeric", (char *)NULL);
    return ZEL_ERROR;
}

/* The comparison of two keys by the sort's type. */
static int CompareKeys(Arg a, Arg b) {
    LangInterp *interp = sortState.interp;
    switch (sortState.type) {
    case SORT_INTEGER: {
        int x, y;
        if (Zel_ArgToInt(interp, a, &x) != ZEL_OK || Zel_ArgToInt(interp, b, &y) != ZEL_OK)
            return ConversionFailed("\n    (converting list element from string to integer)");
        return (x > y) - (x < y);
    }
    case SORT_REAL: {
        double x, y;
        if (RealKey(interp, a, &x) != ZEL_OK || RealKey(interp, b, &y) != ZEL_OK)
            return ConversionFailed("\n    (converting list element from string to real)");
        return (x > y) - (x < y);
    }
    case SORT_COMMAND: {
        /* The command gets both texts and answers with a number. */
        int order;
        if (LangInvokeCallback(interp, sortState.command, LANG_SCALAR, 2, " %s %s", LangValueToString(a),
                               LangValueToString(b)) != ZEL_OK ||
            Zel_ArgToInt(interp, Zel_GetObjResult(interp), &order) != ZEL_OK) {
            sortState.error = 1;
            return 0;
        }
        return (order > 0) - (order < 0);
    }
    default: return strcmp(LangValueToString(a), LangValueToString(b));
    }
}

/* qsort's comparison: rows without a key first (in increasing order). */
static int JuxGridSortCompare(const void *p, const void *q) {
    if (sortState.error) return 0;
    Arg a = ((const JuxGridSortItem *)p)->data, b = ((const JuxGridSortItem *)q)->data;
    if (a == NULL && b == NULL) return 0;
    int order = a == NULL ? -1 : b == NULL ? 1 : CompareKeys(a, b);
    return sortState.increasing ? order : -order;
}

/* One option pair of the sort; key is the key index of the other axis. */
static int SortOption(JuxGridWidget *wPtr, LangInterp *interp, int rows, Arg optArg, Arg value, int *key) {
    const char *option = LangValueToString(optArg), *text = LangValueToString(value);
    if (QvWordIsPrefix(option, "-type", 1)) {
        static const char *const types[] = {"ascii", "integer", "real"};
        for (int t = 0; t < 3; t++)
            if (strcmp(text, types[t]) == 0) {
                sortState.type = t;
                return ZEL_OK;
            }
        Zel_AppendToResult(interp, "wrong type \"", text, "\": must be ascii, integer or real", (char *)NULL);
    } else if (QvWordIsPrefix(option, "-order", 1)) {
        if (strcmp(text, "increasing") == 0 || strcmp(text, "decreasing") == 0) {
            sortState.increasing = text[0] == 'i';
            return ZEL_OK;
        }
        Zel_AppendToResult(interp, "wrong order \"", text, "\": must be increasing or decreasing", (char *)NULL);
    } else if (QvWordIsPrefix(option, "-key", 1)) {
        return JuxGridGetIndex(interp, wPtr, rows ? value : NULL, rows ? NULL : value, key, key);
    } else if (QvWordIsPrefix(option, "-command", 1)) {
        if (sortState.command != NULL) LangCallbackFree(sortState.command);
        sortState.type = SORT_COMMAND;
        sortState.command = LangMakeCallback(value);
        return ZEL_OK;
    } else {
        Zel_AppendToResult(interp, "wrong option \"", option, "\": must be -command, -key, -order or -type",
                           (char *)NULL);
    }
    return ZEL_ERROR;
}

/* Ends the running sort with code. */
static int EndSort(int code) {
    if (sortState.command != NULL) LangCallbackFree(sortState.command);
    sortState.command = NULL;
    sortState.interp = NULL;
    return code;
}

/* The records of axis which in start..end as sort items keyed on key;
 * *count tells how many. */
static JuxGridSortItem *RecordItems(JuxGridWidget *wPtr, int rows, int start, int end, int key, int *count) {
    JuxGridTable *table = &wPtr->dataSet->index[rows];
    JuxGridSortItem *items = (JuxGridSortItem *)Zel_MemAlloc((long)sizeof(JuxGridSortItem) * (table->count + 1));
    int m = 0;
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(table, &pos)) != NULL;) {
        int i = ((JuxGridRowCol *)slot->value)->dispIndex;
        if (i < start || i > end) continue;
        items[m].index = i;
        items[m++].data = rows ? JuxGridKeyOfCell(wPtr, key, i) : JuxGridKeyOfCell(wPtr, i, key);
    }
    *count = m;
    return items;
}

/* With own set, each key becomes a copy of its own, so that a comparison
 * command that changes or frees the cells' items leaves the sort's keys
 * alone; with own clear, the copies are released. */
static void OwnKeys(JuxGridSortItem *items, int m, int own) {
    for (int i = 0; i < m; i++) {
        if (items[i].data == NULL) continue;
        else if (own) items[i].data = LangArgCopy(items[i].data);
        else {
            LangArgFree(items[i].data);
            items[i].data = NULL;
        }
    }
}

/* Whether the widget is alive and start..end holds exactly the m records
 * of the sort items still: a comparison command may destroy the widget or
 * set, delete and move rows, and then the order found applies to rows
 * that are no longer there. */
static int SameRecords(JuxGridWidget *wPtr, int rows, int start, int end, JuxGridSortItem *items, int m) {
    if (JG_WINDOW(wPtr) == NULL) return 0;
    for (int i = 0; i < m; i++)
        if (JuxGridFindRowCol(wPtr->dataSet, rows, items[i].index) == NULL) return 0;
    int now = 0;
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(&wPtr->dataSet->index[rows], &pos)) != NULL;)
        now += slot->key >= start && slot->key <= end;
    return now == m;
}

/*
 * Sorts start..end by key and refiles the records.  Only the rows that
 * hold a record take part: those without one have no key, and rows
 * without a key come first in increasing order and last in decreasing
 * order, so the records sorted fill the range's end or its start.
 */
static int SortRange(JuxGridWidget *wPtr, LangInterp *interp, int rows, int start, int end, int key) {
    int m;
    JuxGridSortItem *items = RecordItems(wPtr, rows, start, end, key, &m);
    int runsPerl = sortState.type == SORT_COMMAND;
    if (runsPerl) OwnKeys(items, m, 1);
    qsort(items, (size_t)m, sizeof *items, JuxGridSortCompare);
    if (runsPerl) {
        OwnKeys(items, m, 0);
        if (!SameRecords(wPtr, rows, start, end, items, m)) {
            Zel_MemFree(items);
            if (!sortState.error) Zel_ResetResult(interp);
            return sortState.error ? ZEL_ERROR : ZEL_OK;
        }
    }
    int first = sortState.increasing ? end - m + 1 : start;
    if (JuxGridRefileSorted(wPtr->dataSet, rows, first, m, items, end)) {
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    } else {
        JuxGridDropSums(wPtr); /* the rows moved with their sizes */
        wPtr->flags |= JG_REBUILD_BLOCK;
        ScheduleJuxGridUpdate(wPtr, JG_UPDATE_REDRAW);
    }
    Zel_MemFree(items);
    if (!sortState.error) Zel_ResetResult(interp);
    return sortState.error ? ZEL_ERROR : ZEL_OK;
}

/* sort rows|column start end ?option value ...? */
int JuxGridSortCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    if (sortState.interp != NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't invoke the juxGrid sort command recursively", (char *)NULL);
        return ZEL_ERROR;
    }
    const char *dim = LangValueToString(argv[0]);
    int rows = QvWordIsPrefix(dim, "rows", 1);
    if (!rows && !QvWordIsPrefix(dim, "column", 1)) {
        Zel_AppendToResult(interp, "wrong dimension \"", dim, "\", should be row or column", (char *)NULL);
        return ZEL_ERROR;
    }
    int start, end;
    if (JuxGridGetIndex(interp, wPtr, rows ? NULL : argv[1], rows ? argv[1] : NULL, &start, &start) != ZEL_OK ||
        JuxGridGetIndex(interp, wPtr, rows ? NULL : argv[2], rows ? argv[2] : NULL, &end, &end) != ZEL_OK)
        return ZEL_ERROR;
    if (start > end) std::swap(start, end);
    int extent[2];
    JuxGridGetGridSize(wPtr->dataSet, &extent[0], &extent[1]);
    if (end >= extent[rows]) end = extent[rows] - 1; /* rows past the extent hold nothing */
    if (start >= extent[rows] || start >= end) return ZEL_OK;
    if ((argc - 3) % 2) {
        Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing", (char *)NULL);
        return ZEL_ERROR;
    }
    sortState.type = SORT_ASCII;
    sortState.increasing = 1;
    sortState.error = 0;
    sortState.interp = interp;
    int key = wPtr->hdrSize[rows ? 0 : 1];
    for (int i = 3; i < argc; i += 2)
        if (SortOption(wPtr, interp, rows, argv[i], argv[i + 1], &key) != ZEL_OK) {
            sortState.error = 1;
            return EndSort(ZEL_ERROR);
        }
    return EndSort(SortRange(wPtr, interp, rows, start, end, key));
}
