/*
 * The grid widget's shared declarations: the sparse data set of cells and
 * row/column records, the size settings of rows and columns, the widget
 * record, the render block of visible cells and the procedures the units of
 * ext/JuxGrid/ call in one another.  Axis 0 is the column axis (x), axis 1
 * the row axis (y); "x y" always means column, then row.
 */
#ifndef JUX_GRID_H
#define JUX_GRID_H

#include <limits.h>
#include "juxHost.h"
#include "qvVtabCalls.h"

/* ---- sizes of rows and columns ---- */

enum { JUX_GRID_AUTO = 0, JUX_GRID_DEFAULT = 1, JUX_GRID_PIXELS = 2, JUX_GRID_CHARS = 3 };

typedef struct JuxGridSize {
    int sizeType;    /* JUX_GRID_AUTO ... JUX_GRID_CHARS */
    int sizeValue;   /* pixels of JUX_GRID_PIXELS */
    int pixels;      /* computed pixels, in the widget's two defaults only */
    int pad0, pad1;  /* before and after the content */
    double charValue; /* characters of JUX_GRID_CHARS */
} JuxGridSize;

/* ---- the data set ---- */

/* One slot of a word-keyed table (gridTable.cpp); value NULL when empty. */
typedef struct JuxGridSlot {
    intptr_t key;
    void *value;
} JuxGridSlot;

/* Four slots inside the table serve up to two entries without allocating;
 * keys are placed in runs of eight neighbouring slots; an address key is
 * taken in units of 128 bytes, less than any record the tables hold. */
#define JG_TABLE_INLINE_SHIFT 2
#define JG_TABLE_RUN_SHIFT 3
#define JG_TABLE_ADDRESS_SHIFT 7

typedef struct JuxGridTable {
    JuxGridSlot *slots;     /* 1 << shift of them; inlineSlots until it grows */
    int count;              /* entries filed */
    unsigned char shift;
    unsigned char keyShift; /* bits of the key below its unit */
    JuxGridSlot inlineSlots[1 << JG_TABLE_INLINE_SHIFT];
} JuxGridTable;

typedef struct JuxGridEntry {
    Jux_DItem *item;
} JuxGridEntry;

typedef struct JuxGridRowCol {
    JuxGridTable table; /* crossing record's address -> JuxGridEntry */
    int dispIndex;      /* its key in the data set's index */
    JuxGridSize size;
} JuxGridRowCol;

/* Records of one size handed out from blocks (gridPool.cpp). */
#define JG_POOL_BLOCK_RECORDS 256

typedef struct JuxGridPool {
    struct JuxGridPoolBlock *blocks; /* the newest first */
    void *freeList;                  /* records given back, linked through their first word */
    int size, stride;                /* bytes of a record; bytes from one to the next */
    int carved;                      /* records of the newest block handed out so far */
    long live;                       /* records handed out and not given back */
} JuxGridPool;

/* Row and column records lie 128 bytes apart: the cell tables hash their
 * addresses in units of that size. */
#define JG_ROWCOL_STRIDE (1 << JG_TABLE_ADDRESS_SHIFT)

typedef struct JuxGridDataSet {
    JuxGridTable index[2]; /* column / row number -> JuxGridRowCol */
    int maxIdx[2];         /* largest number ever used; -1 when none */
    JuxGridPool rowCols;   /* the JuxGridRowCol records of both axes */
    JuxGridPool entries;   /* the JuxGridEntry records */
} JuxGridDataSet;

/* ---- the render block ---- */

typedef struct JuxGridDispSize {
    int preBorder, size, postBorder, total;
} JuxGridDispSize;

#define JUX_GRID_SELECTED 1
#define JUX_GRID_FILLED 2

typedef struct JuxGridRenderElem {
    JuxGridEntry *chPtr;
    int borderW[2][2]; /* left, right; top, bottom */
    int index[2];
    int flags;         /* JUX_GRID_SELECTED, JUX_GRID_FILLED */
} JuxGridRenderElem;

typedef struct JuxGridRenderBlock {
    int size[2];
    JuxGridRenderElem **elms; /* size[0] columns of size[1] elements */
    JuxGridDispSize *dispSize[2];
    int visArea[2];
    /* The margins and scroll offsets the block shows: a script may change
     * the widget's (from a -formatcmd too) before the block is rebuilt. */
    int hdr[2], offset[2];
} JuxGridRenderBlock;

typedef struct JuxGridRenderInfo {
    Drawable drawable;
    int origin[2];
    struct {
        int x1, x2, y1, y2;
        int whichArea;
    } fmt;
} JuxGridRenderInfo;

typedef struct JuxGridScrollInfo {
    LangCallback command;
    int max;
    int offset;
    int unit;
    double window;
} JuxGridScrollInfo;

/* The running sums of one axis: the records' indices in increasing order
 * and, before each, the sum of how far the earlier records' extents differ
 * from the default extent (gridExtent.cpp). */
typedef struct JuxGridAxisSums {
    int numRecs;
    int *index;
    long long *before; /* numRecs + 1 sums */
    long long defExtent;
    int extent;        /* rows or columns the grid spans */
} JuxGridAxisSums;

/* The largest pixel size of one row or column, of a margin in rows, and of
 * a geometry request: larger values are clamped where they are parsed. */
#define JG_MAX_PIXELS JUX_MAX_PIXELS
/* The largest row or column number: one past it, the grid's extent, is
 * still an int. */
#define JG_MAX_INDEX (INT_MAX - 1)
#define JG_MAX_REQUEST 32767

/* ---- the widget ---- */

/* Flags of the record (the queued idle call and its requests are the head's). */
#define JG_REBUILD_BLOCK 0x10
#define JG_RECOMPUTE_SEL 0x20
#define JG_REDRAW_HIGHLIGHT 0x40
#define JG_PASS_AGAIN 0x80 /* a redraw came due while a pass ran: one follows it */
#define JG_NOTIFYING 0x100 /* the scroll and size commands of a new block run */

/* Kinds of ScheduleJuxGridUpdate. */
#define JG_UPDATE_RESIZE 1
#define JG_UPDATE_REDRAW 2

typedef struct JuxGridWidget {
    JuxHostHead head; /* the skeleton's (juxHost.h) */
    int reqSize[2];
    int borderWidth;
    int selBorderWidth;
    int relief;
    Qv_3DBorder border;
    Qv_3DBorder selectBorder;
    XColor *normalFg, *normalBg, *selectFg;
    Qv_Uid state;
    GC backgroundGC, selectGC, anchorGC;
    Qv_Font font;
    Cursor cursor;
    int highlightWidth;
    int bdPad;
    XColor *highlightColorPtr;
    GC highlightGC;
    int padX, padY;
    Qv_Uid selectMode;
    Qv_Uid selectUnit;
    int anchor[2];
    int dropSite[2];
    int dragSite[2];
    LangCallback editNotifyCmd, editDoneCmd;
    LangCallback formatCmd;
    LangCallback sizeCmd;
    char *takeFocus;
    int serial;
    JuxGridDataSet *dataSet;
    JuxGridRenderBlock *mainRB;
    int hdrSize[2];
    int floatingRows, floatingCols;
    Jux_DItemType *diTypePtr;
    int expArea[4]; /* x1, y1, x2, y2 */
    JuxGridRenderInfo *renderInfo;
    JuxGridScrollInfo scrollInfo[2];
    int fontSize[2];
    JuxGridSize defSize[2];
    Jux_List colorInfo;
    Jux_List selList;
    Jux_List mappedWindows;
    int colorInfoCounter;
    int flags;
    int sumsValid;
    JuxGridAxisSums sums[2];
} JuxGridWidget;

#define JG_WINDOW(w) ((w)->head.dispData.qvWin)
#define JG_INTERP(w) ((w)->head.dispData.interp)

/* One row or column of a sort: its key text (NULL for none) and index. */
typedef struct JuxGridSortItem {
    Arg data;
    int index;
} JuxGridSortItem;

/* ---- gridTable.cpp ---- */
void JuxGridTableInit(JuxGridTable *table, int keyShift);
void JuxGridTableFree(JuxGridTable *table);
void *JuxGridTableFind(const JuxGridTable *table, intptr_t key);
void *JuxGridTableInsert(JuxGridTable *table, intptr_t key, void *value, int *isNew);
void *JuxGridTableRemove(JuxGridTable *table, intptr_t key);
JuxGridSlot *JuxGridTableNext(const JuxGridTable *table, unsigned long *pos);

/* ---- gridPool.cpp ---- */
void JuxGridPoolInit(JuxGridPool *pool, int size, int stride);
void *JuxGridPoolAlloc(JuxGridPool *pool);
void JuxGridPoolFree(JuxGridPool *pool, void *record);
void JuxGridPoolRelease(JuxGridPool *pool);

/* ---- gridData.cpp ---- */
JuxGridDataSet *JuxGridNewDataSet(void);
JuxGridEntry *JuxGridFindEntry(JuxGridDataSet *dataSet, int x, int y);
JuxGridEntry *JuxGridCreateEntry(JuxGridDataSet *dataSet, int x, int y, JuxGridEntry *defaultEntry);
JuxGridEntry *JuxGridFindOrCreateEntry(JuxGridWidget *wPtr, int x, int y);
int JuxGridDeleteEntry(JuxGridDataSet *dataSet, int x, int y);
void JuxGridFreeItem(JuxGridWidget *wPtr, Jux_DItem *item);
void JuxGridFreeEntry(JuxGridWidget *wPtr, JuxGridEntry *chPtr);
void JuxGridGetGridSize(JuxGridDataSet *dataSet, int *numCols, int *numRows);
int JuxGridGetIndex(LangInterp *interp, JuxGridWidget *wPtr, Arg xArg, Arg yArg, int *xPtr, int *yPtr);
int JuxGridClampIndex(long long index);
void JuxGridDeleteRange(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int from, int to);
void JuxGridMoveRange(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int from, int to, int by);
JuxGridRowCol *JuxGridFindOrNewRowCol(JuxGridDataSet *dataSet, int which, int index, int *isNew);
JuxGridRowCol *JuxGridFindRowCol(JuxGridDataSet *dataSet, int which, int index);
void JuxGridFreeAllEntries(JuxGridWidget *wPtr, JuxGridDataSet *dataSet);
int JuxGridRefileSorted(JuxGridDataSet *dataSet, int which, int first, int m, JuxGridSortItem *items, int end);
void JuxGridFreeDataSet(JuxGridDataSet *dataSet);

/* ---- gridSize.cpp ---- */
int JuxGridElementSize(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int index, JuxGridSize *defSize,
                       int *pad0, int *pad1);
int JuxGridRecordSize(JuxGridWidget *wPtr, JuxGridRowCol *rowCol, int which, JuxGridSize *defSize, int *pad0,
                      int *pad1);
int JuxGridAutoSize(JuxGridRowCol *rowCol, int which, JuxGridSize *defSize);
int JuxGridConfigSize(LangInterp *interp, JuxGridWidget *wPtr, int argc, Arg *argv, JuxGridSize *sizePtr,
                      int *changed);
int JuxGridParseCharSize(LangInterp *interp, const char *text, double *out);
void JuxGridDefaultPixels(JuxGridWidget *wPtr);
int JuxGridSizeCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- gridExtent.cpp ---- */
void JuxGridDropSums(JuxGridWidget *wPtr);
void JuxGridFreeSums(JuxGridWidget *wPtr);
int JuxGridExtentOf(JuxGridWidget *wPtr, int which);
long long JuxGridSpan(JuxGridWidget *wPtr, int which, long long from, long long to);
long long JuxGridFitForward(JuxGridWidget *wPtr, int which, long long start, long long hi, long long avail);
long long JuxGridFitBackward(JuxGridWidget *wPtr, int which, long long end, long long lo, long long avail);
int JuxGridNextRecord(JuxGridWidget *wPtr, int which, long long from);
int JuxGridPrevRecord(JuxGridWidget *wPtr, int which, long long before);
int JuxGridClampPixels(long long pixels);

/* ---- gridWidget.cpp ---- */
void ScheduleJuxGridUpdate(JuxGridWidget *wPtr, int kind);

/* ---- gridDraw.cpp ---- */
void JuxGridResetRenderBlock(JuxGridWidget *wPtr);
void JuxGridFreeRenderBlock(JuxGridWidget *wPtr, JuxGridRenderBlock *rbPtr);
void DisplayJuxGrid(JuxGridWidget *wPtr);
int JuxGridGetElementPosn(JuxGridWidget *wPtr, int x, int y, int rect[2][2], int isSite, int isScr,
                          int nearest);
void JuxGridScrollFractions(JuxGridWidget *wPtr, JuxGridScrollInfo *siPtr, double *first, double *last);
void JuxGridRefreshSiteArea(JuxGridWidget *wPtr, int x1, int y1, int x2, int y2, int isSite);
void JuxGridEnsureRenderBlock(JuxGridWidget *wPtr);
int JuxGridRowColExtent(JuxGridWidget *wPtr, int which, int index);
void JuxGridUpdateScrollInfo(JuxGridWidget *wPtr, int width, int height, JuxGridScrollInfo *siPtr);

/* ---- gridSelect.cpp ---- */
void JuxGridComputeSelection(JuxGridWidget *wPtr);
int JuxGridIsSelected(JuxGridWidget *wPtr, int x, int y);
void JuxGridFreeSelection(JuxGridWidget *wPtr);
int JuxGridSelectionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- gridFormat.cpp ---- */
void JuxGridFormatAreas(JuxGridWidget *wPtr);
void JuxGridFreeUnusedColors(JuxGridWidget *wPtr, int all);
int JuxGridFormatCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- gridSort.cpp ---- */
int JuxGridSortCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- gridCmd.cpp ---- */
extern Jux_CmdInfo JuxGridCmdInfo;
extern Jux_SubCmdRow JuxGridSubCmds[];

#endif
