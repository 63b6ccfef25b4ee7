/*
 * The hierarchical list widget Qv::HList: a tree of entries shown as rows
 * of display items, one item a column, indented by depth and joined by
 * branch lines, with an optional header row and indicators.  The record
 * begins with the Jux display data its items receive; every record that
 * owns an item (column cell, header, entry) begins with a kind word and
 * the record itself, so the size-changed procedure can tell them apart.
 *
 * HList.cpp holds the widget (options, its steps of configure and of its
 * events, the rules its idle work is queued by, scrolling), hlistTree.cpp
 * the entry tree and the subcommands on entries, hlistNodes.cpp the
 * entry records' blocks, their compact nodes and the selection kept on
 * them, hlistPaths.cpp the table of entries by path, hlistIndex.cpp the
 * index of each entry's children by height, hlistLayout.cpp measuring,
 * drawing and the bbox and item queries, hlistColumns.cpp cells,
 * headers, indicators and their subcommands.
 */
#ifndef QV_HLIST_H
#define QV_HLIST_H

#include <stddef.h>
#include <stdint.h>
#include "qvLang.h"
#include "juxHost.h"
#include "qvVtabCalls.h"
#include "qvWidget.h"

/* Record kinds, the first word of every item owner. */
enum { HLIST_KIND_COLUMN = 1, HLIST_KIND_HEADER = 2, HLIST_KIND_ENTRY = 3 };

/* Widget flags (the queued re-measuring and redraw are the head's). */
#define HLIST_ALL_SUBWINDOWS 0x10 /* every entry needs re-measuring */
#define HLIST_INITIALIZED 0x20
#define HLIST_HEADER_DIRTY 0x40
#define HLIST_REDRAW_HEADER_WINDOWS 0x80 /* raise window items at the next header drawing */
#define HLIST_REDRAW_ALL 0x100 /* more than a move of the rows changed: the next redraw paints them all */
#define HLIST_ASK_MOVED 0x200 /* the layout being asked for is for rows that only moved */

/* The most columns a list may have: every entry holds a cell for each,
 * and each has a header made with the list. */
#define HLIST_MAX_COLUMNS 10000

/* The selection an exporting list claims (the predefined atom). */
#define HLIST_XA_PRIMARY ((Atom)1)

/* Entry flags: HLIST_HIDDEN and HLIST_DIRTY in the record, HLIST_HIDDEN
 * copied into the entry's node, HLIST_SELECTED and HLIST_LISTED in the
 * node only (HLIST_LISTED and HLIST_DIRTY share a bit, each in its own
 * word). */
#define HLIST_SELECTED 0x1
#define HLIST_HIDDEN 0x2
#define HLIST_DIRTY 0x4
#define HLIST_LISTED 0x4 /* (in a node) it is in the widget's list of selected entries */

typedef struct HListWidget HListWidget;

typedef struct HListEntry HListEntry;
typedef struct HListEntryBlock HListEntryBlock;
#define HLIST_LINE 64 /* bytes of a cache line */

/* The compact node of an entry (hlistNodes.cpp): what a walk over the tree
 * in order and the selection touch, in 16 bytes, four to a cache line.
 * The links are indices into the widget's nodes, 0 for none. */
typedef struct HListNode {
    uint32_t parent, next, childHead;
    /* HLIST_SELECTED, HLIST_HIDDEN and HLIST_LISTED in the low
     * HLIST_NODE_FLAG_BITS bits; above them the next index in the
     * widget's list of selected entries */
    uint32_t flags;
} HListNode;
#define HLIST_NODE_FLAG_BITS 3
#define HLIST_NODE_FLAGS 0x7u
#define HLIST_MAX_INDEX (UINT32_MAX >> HLIST_NODE_FLAG_BITS) /* the largest index a list link holds */

/* A slot of the widget's table of paths (hlistPaths.cpp): the hash of the
 * path and the index of its entry, 0 for a free slot. */
typedef struct HListPathSlot {
    uint32_t hash, index;
} HListPathSlot;

/* One cell: in an entry, or in the widget's requested and actual widths. */
typedef struct HListColumn {
    int kind; /* HLIST_KIND_COLUMN */
    struct HListColumn *self;
    HListEntry *entry; /* NULL in the widget's width arrays */
    Jux_DItem *iPtr;
    int width;
} HListColumn;

typedef struct HListHeader {
    int kind; /* HLIST_KIND_HEADER */
    struct HListHeader *self;
    HListWidget *wPtr;
    Jux_DItem *iPtr;
    int width;
    Qv_3DBorder background; /* -headerbackground */
    int relief;
    int borderWidth;
} HListHeader;

/* Records start on a cache line (the blocks of hlistNodes.cpp are aligned
 * for it), and their fields are grouped by the walks that read them: the
 * first line holds the node of the height index (what summing, climbing
 * and rotating it read), the second the tree links and the row's
 * geometry, the first three what measuring a row reads and writes; the
 * rest follows.  A walk over many entries in order (a range selected, the
 * selection listed) reads the entries' nodes instead, which the tree's
 * changes keep in step (HListSyncNode). */
struct alignas(HLIST_LINE) HListEntry {
    /* line 0: the entry's node in its parent's height index (hlistIndex.cpp) */
    int kind; /* HLIST_KIND_ENTRY */
    int flags;
    HListEntry *self;
    HListEntry *tLeft, *tRight, *tUp;
    /* heights in 64 bits: rows of any height a script names, many of
     * them, sum past the int range */
    long long tSum;      /* the unhidden heights of its index subtree */
    long long allHeight; /* row plus unhidden children's subtrees */
    unsigned tPrio;      /* the node's priority */
    int tCount;          /* the unhidden entries of its index subtree */
    /* line 1 */
    HListEntry *parent, *next, *childHead;
    HListColumn *col;
    int height; /* row height */
    int indent;
    int branchX, branchY;
    int iconX, iconY;
    uint32_t index; /* of the entry's node, and of the record in the blocks */
    int numCreatedChild;
    /* line 2 */
    HListColumn size[1];
    HListEntry *childRoot; /* the children's height index */
    HListEntry *prev;
    Jux_DItem *indicator;
    /* line 3 */
    HListEntry *childTail;
    HListWidget *wPtr;
    char *pathName; /* NULL for the root; the key of the widget's table of paths */
    char *name;     /* last component, the end of pathName; NULL for the root */
    Qv_Uid state;   /* -state */
    Arg data;       /* -data */
    int tSize;      /* the entries of its index subtree, hidden ones too (add -at) */
};
static_assert(offsetof(HListEntry, parent) == HLIST_LINE && offsetof(HListEntry, size) == 2 * HLIST_LINE &&
                  offsetof(HListEntry, childTail) == 3 * HLIST_LINE,
              "an entry's fields lie in the lines their walks read");

struct HListWidget {
    JuxHostHead head; /* the skeleton's (juxHost.h) */
    LangCallback command;
    int width, height; /* -width in characters, -height in lines */
    int borderWidth, selBorderWidth;
    int relief;
    int indent;
    Qv_3DBorder border; /* -highlightbackground */
    Qv_3DBorder selectBorder;
    XColor *normalFg, *normalBg, *selectFg;
    Qv_Font font;
    GC backgroundGC, normalGC, selectGC, anchorGC, dropSiteGC;
    Cursor cursor;
    int topPixel, leftPixel, bottomPixel;
    int wideSelect, selectWidth;
    int exportSelection;
    int highlightWidth;
    XColor *highlightColorPtr;
    GC highlightGC;
    int gap, padX, padY;
    char *separator;
    Qv_Uid selectMode;
    int drawBranch;
    HListPathSlot *paths; /* the table of the entries by path (hlistPaths.cpp), NULL while empty */
    uint32_t pathMask;    /* its slots less one, a power of two less one */
    long numPaths;        /* the slots in use */
    HListEntry *root, *anchor, *dragSite, *dropSite;
    /* entry records come from blocks of the widget (hlistNodes.cpp), so that
     * entries made one after another lie one after another */
    HListEntry *freeEntries;  /* records free in the blocks */
    HListEntryBlock **blocks; /* by index: record i lies in block (i - 1) / HLIST_BLOCK_ENTRIES */
    int numBlocks, blockSpace; /* blocks made, room in blocks (and in nodes for their records) */
    HListNode *nodes;          /* by index; nodes[0] stands for none */
    uint32_t selFirst;         /* the first listed node: the selected ones and some no longer selected */
    long numListed, numSelected; /* nodes with HLIST_LISTED, with HLIST_SELECTED */
    LangCallback yScrollCmd, xScrollCmd, sizeCmd, browseCmd, indicatorCmd, dragCmd, dropCmd;
    char *takeFocus;
    Jux_List mappedWindows;
    int serial;
    unsigned changes; /* entry records made and freed (modulo 2^32): a redraw sees its entries go */
    int numColumns;
    int totalSize[2];
    HListColumn *reqSize, *actualSize;
    HListHeader **headers;
    int useHeader;
    int headerHeight;
    Jux_DItemType *diTypePtr; /* -itemtype */
    int useIndicator;
    int scrollUnit[2];
    QvWindow *headerWin;
    JuxHostBuffer listBuffer, headerBuffer; /* the window's and the header's, kept for the next redraw */
    JuxHostBuffer bandBuffer;               /* where a redraw that moves the rows draws those entering */
    /* what the window's buffer shows: the view, size, selection width and
     * focus it was drawn with (drawnValid 0: nothing known) */
    int drawnTop, drawnLeft, drawnWidth, drawnHeight, drawnSelectWidth, drawnFocus, drawnValid;
    int shiftFrom, shiftBy; /* since then the rows from window y shiftFrom moved up by shiftBy (0: none) */
    int drawTop, drawBottom; /* the band of window y a drawing pass paints */
    char *elmToSee;
    int seeAxes; /* the axes (1 x, 2 y) elmToSee still moves: a later view request on one takes it */
    int flags;
};

/* ---- HList.cpp ---- */
void HListScheduleResize(HListWidget *wPtr, int all);
void HListScheduleRedraw(HListWidget *wPtr, int all);
/* Asks for a re-measuring at idle time, then a redraw of every row. */
inline void HListResizeWhenIdle(HListWidget *wPtr) { HListScheduleResize(wPtr, 1); }
/* Asks for one redraw of every row of a mapped window at idle time. */
inline void HListRedrawWhenIdle(HListWidget *wPtr) { HListScheduleRedraw(wPtr, 1); }
void HListUpdateScrollbars(HListWidget *wPtr, int sizeChanged);
void HListInvokeSizeCmd(HListWidget *wPtr);
void HListLostSelection(void *clientData);
int HListInset(HListWidget *wPtr);
int HListHeaderTop(HListWidget *wPtr);

/* ---- hlistNodes.cpp ---- */
#define HLIST_BLOCK_ENTRIES 128 /* entry records a block holds */
/* A block of entry records; raw is what the allocator gave, the block
 * itself lies at the first cache line boundary in it. */
struct HListEntryBlock {
    void *raw;
    HListEntry entries[HLIST_BLOCK_ENTRIES];
};
/* The record of index (1 or more, of a record made). */
inline HListEntry *HListEntryOfIndex(const HListWidget *wPtr, uint32_t index) {
    return &wPtr->blocks[(index - 1) / HLIST_BLOCK_ENTRIES]->entries[(index - 1) % HLIST_BLOCK_ENTRIES];
}
HListEntry *HListAllocEntry(HListWidget *wPtr);
void HListReleaseEntry(HListWidget *wPtr, HListEntry *chPtr);
void HListFreeEntryBlocks(HListWidget *wPtr);
void HListSyncNode(HListWidget *wPtr, const HListEntry *chPtr);
void HListSelectNode(HListWidget *wPtr, uint32_t index);
void HListDeselectNode(HListWidget *wPtr, uint32_t index);
int HListSelectNodes(HListWidget *wPtr, uint32_t from, uint32_t to, int select);
int HListUnselectAll(HListWidget *wPtr);
void HListAppendSelection(LangInterp *interp, HListWidget *wPtr);
/* 1 when any entry is selected. */
inline int HListHasSelection(const HListWidget *wPtr) { return wPtr->numSelected > 0; }
/* 1 when chPtr is selected. */
inline int HListIsSelected(const HListWidget *wPtr, const HListEntry *chPtr) {
    return (wPtr->nodes[chPtr->index].flags & HLIST_SELECTED) != 0;
}

/* ---- hlistPaths.cpp ---- */
uint32_t HListPathHash(const char *path);
HListEntry *HListPathFind(const HListWidget *wPtr, const char *path, uint32_t hash);
void HListPathAdd(HListWidget *wPtr, HListEntry *chPtr, uint32_t hash);
void HListPathRemove(HListWidget *wPtr, const HListEntry *chPtr);
void HListPathFree(HListWidget *wPtr);

/* ---- hlistTree.cpp ---- */
HListEntry *HListNewRoot(HListWidget *wPtr);
void HListFreeRoot(HListWidget *wPtr);
void HListDeleteOffsprings(HListWidget *wPtr, HListEntry *chPtr);
HListEntry *HListFindEntry(LangInterp *interp, HListWidget *wPtr, const char *path);
void HListMarkEntryDirty(HListEntry *chPtr);
void HListShowPendingEntry(HListWidget *wPtr);
int HListViewTakesSee(HListWidget *wPtr, int axis);
void HListShowOnAxis(HListWidget *wPtr, const char *path, int axis);
HListEntry *HListEntryAtY(HListWidget *wPtr, int y);
long long HListEntryTop(HListWidget *wPtr, HListEntry *chPtr);
int HListEntryIndent(HListWidget *wPtr, HListEntry *chPtr);
void HListDropItem(HListWidget *wPtr, Jux_DItem *iPtr);
Jux_DItemType *HListOptionItemType(LangInterp *interp, HListWidget *wPtr, int argc, Arg *argv);
Jux_SubCmdProc HListAddCmd, HListAddChildCmd, HListAnchorCmd, HListDeleteCmd, HListEntryCgetCmd,
    HListEntryConfigureCmd, HListHideCmd, HListShowCmd, HListInfoCmd, HListNearestCmd, HListSeeCmd,
    HListSelectionCmd;

/* ---- hlistIndex.cpp ---- */
void HListIndexInsert(HListEntry *parent, HListEntry *chPtr);
void HListIndexRemove(HListEntry *parent, HListEntry *chPtr);
void HListIndexUpdate(HListEntry *chPtr);
void HListIndexResum(HListEntry *node);
HListEntry *HListIndexPostFirst(const HListEntry *parent);
HListEntry *HListIndexPostNext(const HListEntry *node);
long long HListIndexOffset(const HListEntry *chPtr);
HListEntry *HListIndexFind(const HListEntry *parent, long long target, long long *offsetPtr);
HListEntry *HListIndexAt(const HListEntry *parent, int position);

/* ---- hlistLayout.cpp ---- */
void ComputeHListGeometry(void *clientData);
void DisplayHList(void *clientData);
void HListNoteRowsLeave(HListWidget *wPtr, int y, int height);
void HListMeasureNow(HListWidget *wPtr);
int HListEntryBbox(HListWidget *wPtr, LangInterp *interp, int argc, Arg *argv);
int HListInfoItem(HListWidget *wPtr, LangInterp *interp, int argc, Arg *argv);

/* ---- hlistColumns.cpp ---- */
HListColumn *HListAllocColumns(HListWidget *wPtr, HListEntry *chPtr);
int HListCreateHeaders(LangInterp *interp, HListWidget *wPtr);
void HListFreeHeaders(HListWidget *wPtr);
Jux_SubCmdProc HListItemCmd, HListColumnCmd, HListHeaderCmd, HListIndicatorCmd;

#endif
