/*
 * The grid's sparse store of cells: a hash table of column records and one
 * of row records, each record holding the cells it crosses keyed by the
 * crossing record's address (the tables are gridTable.cpp's), so a cell is
 * filed twice and found from the smaller of its two records.  The records
 * come from the data set's pools (gridPool.cpp).  Only cells that were set and rows or columns
 * with a cell or a size setting take memory.  Also here: the parsing of
 * cell indices, the grid's extent, and deleting or moving whole rows and
 * columns.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "juxGrid.h"

/* A zero-filled block of size bytes from the core's allocator. */
static void *NewBlock(long size) {
    void *block = Zel_MemAlloc(size);
    memset(block, 0, (size_t)size);
    return block;
}

/* An empty data set. */
JuxGridDataSet *JuxGridNewDataSet(void) {
    JuxGridDataSet *dataSet = (JuxGridDataSet *)NewBlock(sizeof(JuxGridDataSet));
    for (int i = 0; i < 2; i++) {
        JuxGridTableInit(&dataSet->index[i], 0);
        dataSet->maxIdx[i] = -1;
    }
    static_assert(sizeof(JuxGridRowCol) <= JG_ROWCOL_STRIDE, "row records overlap");
    JuxGridPoolInit(&dataSet->rowCols, (int)sizeof(JuxGridRowCol), JG_ROWCOL_STRIDE);
    JuxGridPoolInit(&dataSet->entries, (int)sizeof(JuxGridEntry), 16);
    return dataSet;
}

/* A record for row or column index with no cells and the default setting. */
static JuxGridRowCol *NewRowCol(JuxGridDataSet *dataSet, int index) {
    JuxGridRowCol *rowCol = (JuxGridRowCol *)JuxGridPoolAlloc(&dataSet->rowCols);
    JuxGridTableInit(&rowCol->table, JG_TABLE_ADDRESS_SHIFT);
    rowCol->dispIndex = index;
    rowCol->size.sizeType = JUX_GRID_DEFAULT;
    rowCol->size.pad0 = 2;
    rowCol->size.pad1 = 2;
    return rowCol;
}

/* The record filed under index on axis which, or NULL. */
JuxGridRowCol *JuxGridFindRowCol(JuxGridDataSet *dataSet, int which, int index) {
    return (JuxGridRowCol *)JuxGridTableFind(&dataSet->index[which], index);
}

/* The record at index on axis which, made and filed (raising maxIdx) when
 * missing; *isNew tells which happened when asked. */
JuxGridRowCol *JuxGridFindOrNewRowCol(JuxGridDataSet *dataSet, int which, int index, int *isNew) {
    JuxGridRowCol *rowCol = JuxGridFindRowCol(dataSet, which, index);
    if (isNew) *isNew = rowCol == NULL;
    if (rowCol != NULL) return rowCol;
    rowCol = NewRowCol(dataSet, index);
    JuxGridTableInsert(&dataSet->index[which], index, rowCol, NULL);
    if (index > dataSet->maxIdx[which]) dataSet->maxIdx[which] = index;
    return rowCol;
}

/* The cell at (x, y), or NULL; searched in the record with fewer cells. */
JuxGridEntry *JuxGridFindEntry(JuxGridDataSet *dataSet, int x, int y) {
    JuxGridRowCol *col = JuxGridFindRowCol(dataSet, 0, x), *row = JuxGridFindRowCol(dataSet, 1, y);
    if (col == NULL || row == NULL) return NULL;
    return (JuxGridEntry *)(col->table.count <= row->table.count ? JuxGridTableFind(&col->table, (intptr_t)row)
                                                                  : JuxGridTableFind(&row->table, (intptr_t)col));
}

/* The cell at (x, y): the existing one, or defaultEntry once filed there. */
JuxGridEntry *JuxGridCreateEntry(JuxGridDataSet *dataSet, int x, int y, JuxGridEntry *defaultEntry) {
    JuxGridRowCol *col = JuxGridFindOrNewRowCol(dataSet, 0, x, NULL);
    JuxGridRowCol *row = JuxGridFindOrNewRowCol(dataSet, 1, y, NULL);
    int isNew;
    JuxGridEntry *chPtr = (JuxGridEntry *)JuxGridTableInsert(&col->table, (intptr_t)row, defaultEntry, &isNew);
    if (isNew) JuxGridTableInsert(&row->table, (intptr_t)col, defaultEntry, NULL);
    return chPtr;
}

/* The cell at (x, y) of the widget, made (without an item) when missing. */
JuxGridEntry *JuxGridFindOrCreateEntry(JuxGridWidget *wPtr, int x, int y) {
    JuxGridPool *pool = &wPtr->dataSet->entries;
    JuxGridEntry *spare = (JuxGridEntry *)JuxGridPoolAlloc(pool);
    JuxGridEntry *chPtr = JuxGridCreateEntry(wPtr->dataSet, x, y, spare);
    if (chPtr != spare) JuxGridPoolFree(pool, spare);
    return chPtr;
}

/* Unfiles the cell at (x, y): 1 when there was one (the caller frees it). */
int JuxGridDeleteEntry(JuxGridDataSet *dataSet, int x, int y) {
    JuxGridRowCol *col = JuxGridFindRowCol(dataSet, 0, x), *row = JuxGridFindRowCol(dataSet, 1, y);
    if (col == NULL || row == NULL) return 0;
    void *inCol = JuxGridTableFind(&col->table, (intptr_t)row);
    void *inRow = JuxGridTableFind(&row->table, (intptr_t)col);
    if (inCol == NULL && inRow == NULL) return 0;
    if (inCol != inRow)
        Zel_Panic("Inconsistent grid dataset: (%d,%d) : %x %x", x, y, (unsigned)(uintptr_t)inCol,
                  (unsigned)(uintptr_t)inRow);
    JuxGridTableRemove(&col->table, (intptr_t)row);
    JuxGridTableRemove(&row->table, (intptr_t)col);
    return 1;
}

/* Frees a cell's item; a window item leaves the widget's list of shown
 * windows first, so no freed item stays listed there. */
void JuxGridFreeItem(JuxGridWidget *wPtr, Jux_DItem *item) {
    if (item->base.diTypePtr->type == JUX_TYPE_WINDOW) Jux_DropWindowItem(&wPtr->mappedWindows, item);
    Jux_FreeItem(item);
}

/* Frees a cell that is no longer filed, with its item.  The render block
 * may still point at it: it must be rebuilt before cells are drawn. */
void JuxGridFreeEntry(JuxGridWidget *wPtr, JuxGridEntry *chPtr) {
    if (chPtr->item != NULL) JuxGridFreeItem(wPtr, chPtr->item);
    JuxGridPoolFree(&wPtr->dataSet->entries, chPtr);
    wPtr->flags |= JG_REBUILD_BLOCK;
}

/* The largest key of an index table. */
static int LargestIndex(JuxGridTable *table) {
    int largest = 0;
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(table, &pos)) != NULL;)
        if (slot->key > largest) largest = (int)slot->key;
    return largest;
}

/* Columns and rows the grid spans: one past the largest record of each
 * axis; 1 x 1 while either axis has none. */
void JuxGridGetGridSize(JuxGridDataSet *dataSet, int *numCols, int *numRows) {
    int n[2] = {1, 1};
    if (dataSet->index[0].count > 0 && dataSet->index[1].count > 0)
        for (int i = 0; i < 2; i++) n[i] = LargestIndex(&dataSet->index[i]) + 1;
    if (numCols) *numCols = n[0];
    if (numRows) *numRows = n[1];
}

/* A row or column number clamped to 0 .. JG_MAX_INDEX. */
int JuxGridClampIndex(long long index) { return index < 0 ? 0 : index > JG_MAX_INDEX ? JG_MAX_INDEX : (int)index; }

/* One index argument of axis which: "max", "end" or an integer. */
static int GetOneIndex(LangInterp *interp, JuxGridWidget *wPtr, Arg arg, int which, int *out) {
    const char *text = LangValueToString(arg);
    long long value;
    if (strcmp(text, "max") == 0 || strcmp(text, "end") == 0) {
        value = wPtr->dataSet->maxIdx[which] + (text[0] == 'e' ? 1LL : 0LL);
        if (value < wPtr->hdrSize[which]) value = wPtr->hdrSize[which];
    } else {
        int number;
        if (Zel_ArgToInt(interp, arg, &number) != ZEL_OK) return ZEL_ERROR;
        value = number;
    }
    *out = JuxGridClampIndex(value);
    return ZEL_OK;
}

/* The column of xArg and the row of yArg (either may be NULL): 0, or 1
 * with the integer parser's message and the outputs unchanged. */
int JuxGridGetIndex(LangInterp *interp, JuxGridWidget *wPtr, Arg xArg, Arg yArg, int *xPtr, int *yPtr) {
    if (xArg != NULL && GetOneIndex(interp, wPtr, xArg, 0, xPtr) != ZEL_OK) return ZEL_ERROR;
    if (yArg != NULL && GetOneIndex(interp, wPtr, yArg, 1, yPtr) != ZEL_OK) return ZEL_ERROR;
    return ZEL_OK;
}

/* Orders from and to, both at least 0. */
static void ClampRange(int *from, int *to) {
    if (*from < 0) *from = 0;
    if (*to < 0) *to = 0;
    if (*from > *to) {
        int t = *from;
        *from = *to;
        *to = t;
    }
}

/* Unfiles every cell record rowCol of axis which holds from the crossing
 * records' tables and frees it with its item; 1 when there was one.  The
 * record's own table is left as it is, for its owner to free or empty.
 * The walk is over the record's own cells, so the cost follows the cells
 * it holds, not the records of the other axis. */
static int FreeCellsOf(JuxGridWidget *wPtr, JuxGridRowCol *rowCol) {
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(&rowCol->table, &pos)) != NULL;) {
        JuxGridTableRemove(&((JuxGridRowCol *)slot->key)->table, (intptr_t)rowCol);
        JuxGridFreeEntry(wPtr, (JuxGridEntry *)slot->value);
    }
    return rowCol->table.count > 0;
}

/* Arrays of up to this many elements live in the caller's frame. */
#define JG_LOCAL_ITEMS 16

/* Removes record rowCol of axis which with every cell it crosses; 1 when
 * a cell was freed.  The cells are freed once the record and their places
 * in the crossing records are gone: freeing a window item runs its
 * window's bindings, which may change the data set. */
static int DeleteRowCol(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, JuxGridRowCol *rowCol) {
    int n = 0;
    JuxGridEntry *local[JG_LOCAL_ITEMS];
    JuxGridEntry **cells = rowCol->table.count <= JG_LOCAL_ITEMS
                               ? local
                               : (JuxGridEntry **)Zel_MemAlloc((long)sizeof(JuxGridEntry *) * rowCol->table.count);
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(&rowCol->table, &pos)) != NULL;) {
        JuxGridTableRemove(&((JuxGridRowCol *)slot->key)->table, (intptr_t)rowCol);
        cells[n++] = (JuxGridEntry *)slot->value;
    }
    JuxGridTableFree(&rowCol->table);
    JuxGridTableRemove(&dataSet->index[which], rowCol->dispIndex);
    JuxGridPoolFree(&dataSet->rowCols, rowCol);
    for (int i = 0; i < n; i++) JuxGridFreeEntry(wPtr, cells[i]);
    if (cells != local) Zel_MemFree(cells);
    return n > 0;
}

static int CompareIndices(const void *a, const void *b) {
    int x = *(const int *)a, y = *(const int *)b;
    return (x > y) - (x < y);
}

/* The indices of the records of axis which in from..to, increasing, in
 * the caller's array local of JG_LOCAL_ITEMS when they fit, else in one
 * the caller frees; *count tells how many.  The walk is over the records
 * or over the range, whichever is shorter. */
static int *RecordsIn(JuxGridDataSet *dataSet, int which, int from, int to, int *local, int *count) {
    JuxGridTable *table = &dataSet->index[which];
    long long span = (long long)to - from + 1, most = span < table->count ? span : table->count;
    int *found = most <= JG_LOCAL_ITEMS ? local : (int *)Zel_MemAlloc((long)sizeof(int) * most);
    int n = 0;
    if (span <= table->count) {
        for (long long i = from; i <= to; i++)
            if (JuxGridFindRowCol(dataSet, which, (int)i) != NULL) found[n++] = (int)i;
    } else {
        unsigned long pos = 0;
        for (JuxGridSlot *slot; (slot = JuxGridTableNext(table, &pos)) != NULL;)
            if (slot->key >= from && slot->key <= to) found[n++] = (int)slot->key;
        qsort(found, (size_t)n, sizeof(int), CompareIndices);
    }
    *count = n;
    return found;
}

/* Deletes rows or columns from..to with their cells and size settings;
 * the others keep their numbers. */
void JuxGridDeleteRange(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int from, int to) {
    ClampRange(&from, &to);
    int freed = 0, n, local[JG_LOCAL_ITEMS];
    int *found = RecordsIn(dataSet, which, from, to, local, &n);
    for (int k = 0; k < n; k++) { /* a binding run by an earlier deletion may have taken the record */
        JuxGridRowCol *rowCol = JuxGridFindRowCol(dataSet, which, found[k]);
        if (rowCol != NULL) freed |= DeleteRowCol(wPtr, dataSet, which, rowCol);
    }
    if (found != local) Zel_MemFree(found);
    if (freed) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
}

/* Files rowCol of axis which under a new number. */
static void Rekey(JuxGridDataSet *dataSet, int which, JuxGridRowCol *rowCol, int index) {
    JuxGridTableRemove(&dataSet->index[which], rowCol->dispIndex);
    JuxGridTableInsert(&dataSet->index[which], index, rowCol, NULL);
    rowCol->dispIndex = index;
}

/* Moves rows or columns from..to by places, deleting what they would land
 * on and what would fall below 0 or past JG_MAX_INDEX; the moved
 * records ask for a resize. */
void JuxGridMoveRange(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int from, int to, int by) {
    if (by == 0) return;
    ClampRange(&from, &to);
    long long f = from, t = to, b = by;
    if (f + b < 0) {
        long long e = t + 1 < -b ? t + 1 : -b; /* the first that stays at 0 or more */
        JuxGridDeleteRange(wPtr, dataSet, which, from, (int)(e - 1));
        if (t < e) return;
        f = e;
    }
    long long lo = b < 0 ? f + b : (f + b > t + 1 ? f + b : t + 1);
    long long hi = b < 0 ? (t + b < f - 1 ? t + b : f - 1) : t + b;
    if (lo <= JG_MAX_INDEX) JuxGridDeleteRange(wPtr, dataSet, which, (int)lo, JuxGridClampIndex(hi));
    int n, local[JG_LOCAL_ITEMS];
    int *found = RecordsIn(dataSet, which, (int)f, to, local, &n);
    for (int k = 0; k < n; k++) { /* the first to land goes first, so no record lands on one not yet moved */
        int i = found[b < 0 ? k : n - 1 - k];
        JuxGridRowCol *rowCol = JuxGridFindRowCol(dataSet, which, i);
        if (rowCol == NULL) continue; /* taken by a binding an earlier deletion ran */
        if (i + b > JG_MAX_INDEX) DeleteRowCol(wPtr, dataSet, which, rowCol);
        else Rekey(dataSet, which, rowCol, (int)(i + b));
    }
    if (found != local) Zel_MemFree(found);
    if (n > 0) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
}

/* Unfiles and frees every cell with its item (the records stay, empty). */
void JuxGridFreeAllEntries(JuxGridWidget *wPtr, JuxGridDataSet *dataSet) {
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(&dataSet->index[0], &pos)) != NULL;) {
        JuxGridRowCol *col = (JuxGridRowCol *)slot->value;
        FreeCellsOf(wPtr, col);
        JuxGridTableFree(&col->table);
        JuxGridTableInit(&col->table, JG_TABLE_ADDRESS_SHIFT);
    }
}

/* Frees the records and the data set; the cells are gone already. */
void JuxGridFreeDataSet(JuxGridDataSet *dataSet) {
    for (int i = 0; i < 2; i++) {
        unsigned long pos = 0;
        for (JuxGridSlot *slot; (slot = JuxGridTableNext(&dataSet->index[i], &pos)) != NULL;) {
            JuxGridRowCol *rowCol = (JuxGridRowCol *)slot->value;
            JuxGridTableFree(&rowCol->table);
        }
        JuxGridTableFree(&dataSet->index[i]);
    }
    JuxGridPoolRelease(&dataSet->rowCols);
    JuxGridPoolRelease(&dataSet->entries);
    Zel_MemFree(dataSet);
}

/* Files the records of the m sorted items (each naming the index of a
 * record of axis which) at first, first+1 ...; the same maxIdx rule as
 * the sort subcommand expects for a range ending at end: one past the last
 * position filled when the range reaches the largest index. */
int JuxGridRefileSorted(JuxGridDataSet *dataSet, int which, int first, int m, JuxGridSortItem *items, int end) {
    JuxGridRowCol **taken = (JuxGridRowCol **)NewBlock((long)sizeof(JuxGridRowCol *) * (m + 1));
    for (int i = 0; i < m; i++) taken[i] = (JuxGridRowCol *)JuxGridTableRemove(&dataSet->index[which], items[i].index);
    for (int i = 0; i < m; i++) {
        JuxGridTableInsert(&dataSet->index[which], first + i, taken[i], NULL);
        taken[i]->dispIndex = first + i;
    }
    Zel_MemFree(taken);
    int lastFilled = m > 0 ? first + m - 1 : 0;
    if (end + 1 >= dataSet->maxIdx[which] && dataSet->maxIdx[which] != lastFilled + 1) {
        dataSet->maxIdx[which] = lastFilled + 1;
        return 1;
    }
    return 0;
}
