/*
 * The tabular list of Qv::TList: a flat list of entries, each a Jux
 * display item, laid out in equal cells that fill the window line by line
 * (columns in vertical orientation, rows in horizontal), with a selection,
 * an anchor, an active entry and two drag-and-drop marks.  tlist.cpp holds
 * the record, options, creation, events and entries; tlistLayout.cpp the
 * layout, scrolling and drawing; tlistIndex.cpp the array that finds an
 * entry by index and holds the selection; tlistCmd.cpp the widget command.  The
 * module reaches the core only through the function tables.
 */
#ifndef QV_TLIST_H
#define QV_TLIST_H

#include "qvLang.h"
#include "juxHost.h"
#include "ownRequest.h"
#include "qvVtabCalls.h"
#include "qvWindow.h"

/* Record flags (the queued resize and redraw are the head's). */
#define TLIST_VERTICAL 0x08

typedef struct TListEntry {
    struct TListEntry *next;
    Jux_DItem *item;
    Qv_Uid state;  /* -state, for the script */
    Arg data;      /* -data, for the script */
    int size[2];   /* the item's width and height, kept by configure and TListItemSizeChanged */
    int slot;      /* its place in the widget's index array: exact for a mark only (tlistIndex.cpp) */
} TListEntry;

/* One laid-out line: a column in vertical orientation, a row otherwise. */
typedef struct TListRow {
    TListEntry *first; /* NULL for the one line of an empty list */
    int size[2];       /* across: the largest entry; along: the sum of the entries' sizes */
    int numEnt;
} TListRow;

typedef struct TListWidget {
    JuxHostHead head; /* the skeleton's (juxHost.h) */
    QvOwnRequest ownRequest;     /* asked again on a resize only when it changes */
    int width, height;           /* -width characters, -height lines */
    int borderWidth, selBorderWidth, relief;
    Qv_3DBorder border;          /* -highlightbackground */
    Qv_3DBorder selectBorder;    /* -selectbackground */
    XColor *normalFg, *normalBg, *selectFg;
    GC backgroundGC, selectGC, anchorGC;
    Qv_Font font;
    Cursor cursor;
    int highlightWidth;
    XColor *highlightColor;
    GC highlightGC;
    int padX, padY;
    Qv_Uid selectMode;
    Qv_Uid state;
    Jux_List entList;
    TListEntry **slots;          /* the entries in list order, from slotStart on */
    unsigned char *selected;     /* beside slots: 1 for a selected entry */
    int slotStart, slotCap;
    int numRowAllocd, numRow;
    TListRow *rows;
    TListEntry *seeElem;         /* to be brought into view at the next redraw */
    unsigned seeSerial;          /* "see" commands so far (modulo 2^32) */
    unsigned seeQueued;          /* the see that a later view request queued before itself */
    TListEntry *anchor, *active, *dropSite, *dragSite;
    LangCallback command, browseCmd, sizeCmd;
    Qv_Uid orient;
    int maxSize[2];              /* the cell: largest entry width and height */
    int sizeBound[2];            /* with boundValid: the largest entry size now (at least 1) */
    int boundValid;              /* 0 once an entry of the largest size shrank or went */
    char *takeFocus;
    int serial;                  /* display passes */
    unsigned freed;              /* entries freed so far (modulo 2^32): a redraw sees its entries go */
    Jux_List mappedWindows;      /* window entries shown by the last pass */
    Jux_DItemType *diTypePtr;    /* -itemtype */
    Jux_ScrollInfo scrollInfo[2]; /* x and y, in pixels */
    JuxHostBuffer back;          /* the redraw's off-screen pixmap, kept for the next */
    int flags;
} TListWidget;

extern const Jux_ListInfo tlistListInfo;

/* tlist.cpp */
/* Asks for a new layout at idle time; it drops a queued redraw and asks for one. */
inline void ScheduleTListResize(TListWidget *wPtr) { JuxHostAskResize(&wPtr->head); }
/* Asks for one redraw, never while a layout is queued or the window is unmapped. */
inline void ScheduleTListRedraw(TListWidget *wPtr) { JuxHostAskRedraw(&wPtr->head); }
void TListResizeNow(TListWidget *wPtr);
TListEntry *TListNewEntry(void);
void TListAddEntry(TListWidget *wPtr, TListEntry *chPtr, int at);
void TListFreeEntry(TListWidget *wPtr, TListEntry *chPtr);
void TListEntrySized(TListWidget *wPtr, TListEntry *chPtr);
int TListDeleteRange(TListWidget *wPtr, int from, int to);
int TListConfigEntry(TListWidget *wPtr, TListEntry *chPtr, int argc, Arg *argv, int flags, int forced);
extern Qv_ConfigSpec TListConfigSpecs[], TListEntryConfigSpecs[];

/* tlistLayout.cpp */
void ResizeTList(void *clientData);
void DisplayTList(void *clientData);
void TListResizeRowArray(TListWidget *wPtr, int numRows);
void TListUpdateScrollbars(TListWidget *wPtr, int sizeChanged);
void TListApplyView(void *record, int axis, const JuxHostViewStep *step);
int TListAcross(TListWidget *wPtr);
void TListSeeNow(TListWidget *wPtr);
int TListNearestIndex(TListWidget *wPtr, int x, int y);
int TListBdPad(TListWidget *wPtr);
void TListFreeBackPixmap(TListWidget *wPtr);

/* tlistIndex.cpp */
TListEntry *TListEntryAt(TListWidget *wPtr, int index);
TListEntry *TListMarkAt(TListWidget *wPtr, int index);
int TListIndexOf(TListWidget *wPtr, TListEntry *chPtr);
int TListIsSelected(TListWidget *wPtr, int index);
void TListSelectRange(TListWidget *wPtr, int from, int to, int on);
void TListIndexInsert(TListWidget *wPtr, TListEntry *chPtr, int at);
void TListIndexRemove(TListWidget *wPtr, int from, int count);
void TListIndexFree(TListWidget *wPtr);

/* tlistCmd.cpp: the widget command's rows */
extern Jux_SubCmdRow TListSubCmds[];
extern const Jux_CmdInfo TListCmdInfo;

#endif
