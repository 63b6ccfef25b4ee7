/*
 * Layout, scrolling and drawing of the tabular list (see tlist.h).  Every
 * cell is as large as the largest entry; a line (a column in vertical
 * orientation, a row in horizontal) holds as many cells as fit along it,
 * and the lines stand side by side across.  "Along" is the axis a line
 * runs in, "across" the other.  The layout is redone by every resize and
 * the redraw repaints the whole window through one pixmap.
 */
#include <limits.h>
#include <string.h>
#include "tlist.h"

/* The axis a line runs in: 1 (y) for columns, 0 (x) for rows. */
static int Along(TListWidget *wPtr) { return (wPtr->flags & TLIST_VERTICAL) ? 1 : 0; }

/* Highlight ring plus border: where the cells begin. */
int TListBdPad(TListWidget *wPtr) { return wPtr->highlightWidth + wPtr->borderWidth; }

/* Sets the row array's capacity (at least 1), keeping the rows in use. */
void TListResizeRowArray(TListWidget *wPtr, int numRows) {
    if (numRows < 1) numRows = 1;
    wPtr->rows = (TListRow *)Zel_MemRealloc(wPtr->rows, (long)numRows * (long)sizeof(TListRow));
    if (numRows > wPtr->numRowAllocd)
        memset(wPtr->rows + wPtr->numRowAllocd, 0, (size_t)(numRows - wPtr->numRowAllocd) * sizeof(TListRow));
    wPtr->numRowAllocd = numRows;
}

/* Cuts the entries into lines of perLine cells, each line's size along
 * the sum of its entries' sizes; with max given, also finds the largest
 * entry size on each axis (at least 1).  The walk goes through the index
 * array and reads the entries' own copies of their items' sizes: the
 * loads do not wait on one another as a walk along the links does. */
static void CutLines(TListWidget *wPtr, int perLine, int along, int *max) {
    int across = 1 - along, numItems = wPtr->entList.numItems;
    wPtr->numRow = 0;
    for (int first = 0; first < numItems; first += perLine) {
        if (wPtr->numRow == wPtr->numRowAllocd) TListResizeRowArray(wPtr, 2 * wPtr->numRow);
        TListRow *row = &wPtr->rows[wPtr->numRow++];
        int end = numItems - first < perLine ? numItems : first + perLine;
        long long sum = 0; /* 64 bits: a line of many large entries */
        for (int i = first; i < end; i++) {
            const int *size = TListEntryAt(wPtr, i)->size;
            sum += size[along];
            if (max != NULL && size[across] > max[across]) max[across] = size[across];
            if (max != NULL && size[along] > max[along]) max[along] = size[along];
        }
        row->first = TListEntryAt(wPtr, first);
        row->numEnt = end - first;
        row->size[along] = sum > INT_MAX ? INT_MAX : (int)sum;
    }
}

/* The cells of size cell that a line of room pixels holds, at least 1. */
static int PerLine(int room, int cell) {
    int perLine = room / (cell < 1 ? 1 : cell);
    return perLine < 1 ? 1 : perLine;
}

/* Lays the entries out for an area of width x height (-1: the window's)
 * and sets the scroll totals and windows. */
static void TListLayoutRows(TListWidget *wPtr, int width, int height) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    if (width == -1) width = win->changes.width;
    if (height == -1) height = win->changes.height;
    int along = Along(wPtr), across = 1 - along;
    int avail[2] = {width, height};
    if (wPtr->entList.numItems > 0) {
        /* the lines are cut for the largest entry the list has kept track
         * of (else the cell of the last layout) while the walk finds the
         * cell; only a cell of another size along cuts them again, so that
         * a layout usually walks the entries once */
        int max[2] = {1, 1};
        int guess = PerLine(avail[along], wPtr->boundValid ? wPtr->sizeBound[along] : wPtr->maxSize[along]);
        CutLines(wPtr, guess, along, max);
        if (PerLine(avail[along], max[along]) != guess) CutLines(wPtr, PerLine(avail[along], max[along]), along, NULL);
        for (int i = 0; i < wPtr->numRow; i++) wPtr->rows[i].size[across] = max[across];
        wPtr->maxSize[0] = wPtr->sizeBound[0] = max[0];
        wPtr->maxSize[1] = wPtr->sizeBound[1] = max[1];
        wPtr->boundValid = 1;
    } else {
        wPtr->numRow = 1;
        wPtr->rows[0].first = NULL;
        wPtr->rows[0].size[0] = wPtr->rows[0].size[1] = 1;
        wPtr->rows[0].numEnt = 0;
        wPtr->sizeBound[0] = wPtr->sizeBound[1] = 1;
        wPtr->boundValid = 1;
    }
    long long totals[2] = {0, 0}; /* 64 bits: many wide lines; the scroll total is clamped */
    for (int i = 0; i < wPtr->numRow; i++) {
        totals[across] += wPtr->rows[i].size[across];
        if (wPtr->rows[i].size[along] > totals[along]) totals[along] = wPtr->rows[i].size[along];
    }
    for (int axis = 0; axis < 2; axis++) {
        Jux_IntScrollInfo *si = &wPtr->scrollInfo[axis].i;
        si->total = totals[axis] < 1 ? 1 : totals[axis] > INT_MAX ? INT_MAX : (int)totals[axis];
        si->window = avail[axis] < 1 ? 1 : avail[axis];
    }
    /* the row array keeps its size, as the index array does: giving a large
     * block back after a run of deletions made the allocator sort every
     * block freed so far inside this layout */
    TListUpdateScrollbars(wPtr, 1);
}

/* Clamps the offsets and tells the scroll commands, then -sizecmd when the
 * layout changed; failures become background errors.  The caller preserves
 * the record: a command that destroys the widget is the last one told. */
void TListUpdateScrollbars(TListWidget *wPtr, int sizeChanged) {
    LangInterp *interp = wPtr->head.dispData.interp;
    Jux_ScrollInfoNotify(interp, &wPtr->scrollInfo[0]);
    if (wPtr->head.dispData.qvWin == NULL) return;
    Jux_ScrollInfoNotify(interp, &wPtr->scrollInfo[1]);
    if (wPtr->head.dispData.qvWin == NULL || !sizeChanged || wPtr->sizeCmd == NULL) return;
    if (LangInvokeCallback(interp, wPtr->sizeCmd, LANG_DISCARD, 0, "") != ZEL_OK) {
        Zel_AddErrorInfo(interp, "\n    (size command executed by juxTList)");
        Zel_BackgroundError(interp);
    }
}

/* The idle layout: the window less ring and border on each side. */
void ResizeTList(void *clientData) {
    TListWidget *wPtr = (TListWidget *)clientData;
    if (wPtr->head.dispData.qvWin == NULL) return;
    QvWindow *win = wPtr->head.dispData.qvWin;
    int pad = 2 * TListBdPad(wPtr);
    Zel_Preserve(wPtr); /* the notified commands may destroy the widget */
    TListLayoutRows(wPtr, win->changes.width - pad, win->changes.height - pad);
    if (wPtr->head.dispData.qvWin != NULL) TListUpdateScrollbars(wPtr, 1);
    ScheduleTListRedraw(wPtr);
    Zel_Release(wPtr);
}

/* Every line is as wide across as the cell (CutLines), so a line's start
 * across is its number times that size, clamped to the int range. */
static int LineStart(TListWidget *wPtr, int across, long long line) {
    long long start = line * wPtr->rows[0].size[across];
    return start > INT_MAX ? INT_MAX : (int)start;
}

/* Scrolls across so that seeElem's line is in view, then forgets it. */
static void TListSeeElem(TListWidget *wPtr, int across, int room) {
    int index = TListIndexOf(wPtr, wPtr->seeElem);
    wPtr->seeElem = NULL;
    int line = index / wPtr->rows[0].numEnt;
    if (line >= wPtr->numRow) return;
    int start = LineStart(wPtr, across, line);
    int size = wPtr->rows[line].size[across];
    Jux_IntScrollInfo *si = &wPtr->scrollInfo[across].i;
    long long offset = si->offset;
    if (room + offset < (long long)start + size) offset = (long long)start + size - room;
    if (start < offset) offset = start;
    if (offset == si->offset) return;
    si->offset = (int)offset; /* between start and si->offset */
    TListUpdateScrollbars(wPtr, 0);
}

/* The axis (0 x, 1 y) the lines stand side by side on. */
int TListAcross(TListWidget *wPtr) { return 1 - Along(wPtr); }

/* Brings seeElem into view now, on the entries as laid out (no layout
 * pending), then forgets it.  The scroll commands told may destroy the
 * list. */
void TListSeeNow(TListWidget *wPtr) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    if (wPtr->entList.numItems == 0 || wPtr->numRow == 0) {
        wPtr->seeElem = NULL;
        return;
    }
    int across = TListAcross(wPtr);
    int room = (across == 0 ? win->changes.width : win->changes.height) - 2 * TListBdPad(wPtr);
    TListSeeElem(wPtr, across, room < 1 ? 1 : room);
    if (wPtr->head.dispData.qvWin != NULL) ScheduleTListRedraw(wPtr);
}

/* Whether the entries and lines a redraw began with are all still there:
 * placing a window entry runs its window's bindings, which may delete
 * entries, lay the list out anew or destroy it. */
static int Undisturbed(TListWidget *wPtr, unsigned freed, unsigned layouts) {
    return wPtr->head.dispData.qvWin != NULL && wPtr->freed == freed && wPtr->head.passes[0] == layouts;
}

/* Draws one line's entries (the first at index first) from pos[along] on,
 * skipping those scrolled off along the line and stopping at the window's
 * end (limit); window entries drawn are noted as shown.  0 when a window
 * entry's bindings disturbed the list (the drawing stops: the layout they
 * asked for draws anew). */
static int TListDrawLine(TListWidget *wPtr, Pixmap pixmap, TListRow *row, int first, int along, int pos[2],
                         int limit) {
    unsigned freed = wPtr->freed, layouts = wPtr->head.passes[0];
    int offset = wPtr->scrollInfo[along].i.offset;
    long long extent = 0; /* below offset, which is an int */
    TListEntry *chPtr = row->first;
    int left = row->numEnt, index = first;
    for (; left > 0 && offset > 0; left--, index++, chPtr = chPtr->next) {
        long long end = extent + chPtr->size[along];
        if (end > offset) break;
        extent = end;
    }
    if (offset > 0) pos[along] += (int)(extent - offset); /* the part scrolled off */
    for (; left > 0 && pos[along] < limit; left--, index++, chPtr = chPtr->next) {
        int flags = TListIsSelected(wPtr, index) ? JUX_DITEM_SELECTED_BG | JUX_DITEM_SELECTED_FG | JUX_DITEM_NORMAL_FG
                                                 : JUX_DITEM_NORMAL_FG;
        int isWindow = chPtr->item->base.diTypePtr->type == JUX_TYPE_WINDOW;
        Jux_DisplayItem(pixmap, NULL, chPtr->item, pos[0], pos[1], wPtr->maxSize[0], wPtr->maxSize[1], flags);
        if (isWindow) {
            if (!Undisturbed(wPtr, freed, layouts)) return 0;
            Jux_NoteWindowItemShown(&wPtr->mappedWindows, chPtr->item, wPtr->serial);
        }
        if (chPtr == wPtr->anchor)
            Jux_DrawBoxOutline(wPtr->head.dispData.display, pixmap, wPtr->anchorGC, pos[0], pos[1], wPtr->maxSize[0] - 1,
                               wPtr->maxSize[1] - 1);
        pos[along] += wPtr->maxSize[along];
    }
    return 1;
}

/* Draws the lines from the first one in view across on, as far as the
 * window reaches. */
static void TListDrawRows(TListWidget *wPtr, Pixmap pixmap) {
    if (wPtr->entList.numItems == 0) return;
    QvWindow *win = wPtr->head.dispData.qvWin;
    int along = Along(wPtr), across = 1 - along, bdPad = TListBdPad(wPtr);
    int winSize[2] = {win->changes.width, win->changes.height};
    int room = winSize[across] - 2 * bdPad;
    if (room < 1) room = 1;
    unsigned freed = wPtr->freed, layouts = wPtr->head.passes[0];
    if (wPtr->seeElem != NULL && wPtr->seeQueued == wPtr->seeSerial) {
        wPtr->seeElem = NULL; /* a later view request took it, and the layout it waited for has run */
    } else if (wPtr->seeElem != NULL) {
        TListSeeElem(wPtr, across, room);
    }
    /* the scroll commands told may have destroyed the list or changed its
     * entries: the layout that asks for draws them */
    if (!Undisturbed(wPtr, freed, layouts) || (wPtr->head.idle & JUX_HOST_RESIZE)) return;
    int pos[2];
    pos[across] = bdPad;
    /* the first line that ends after the offset (one ending at it is off) */
    int offset = wPtr->scrollInfo[across].i.offset, lineSize = wPtr->rows[0].size[across];
    int i = offset > 0 && lineSize > 0 ? offset / lineSize : 0;
    if (i >= wPtr->numRow) return;
    pos[across] += LineStart(wPtr, across, i) - offset;
    for (; i < wPtr->numRow && pos[across] < winSize[across]; i++) {
        pos[along] = bdPad;
        if (!TListDrawLine(wPtr, pixmap, &wPtr->rows[i], i * wPtr->rows[0].numEnt, along, pos, winSize[along]))
            return;
        pos[across] += wPtr->rows[i].size[across];
    }
}

/* Frees the kept pixmap, if any. */
void TListFreeBackPixmap(TListWidget *wPtr) { JuxHostFreeBuffer(&wPtr->head, &wPtr->back); }

/* The idle redraw of the whole window. */
void DisplayTList(void *clientData) {
    TListWidget *wPtr = (TListWidget *)clientData;
    QvWindow *win = wPtr->head.dispData.qvWin;
    if (win == NULL) return;
    wPtr->serial++;
    Display *display = wPtr->head.dispData.display;
    int width = win->changes.width, height = win->changes.height;
    int hw = wPtr->highlightWidth, pad = 2 * TListBdPad(wPtr);
    Zel_Preserve(wPtr); /* seeing an entry notifies the scroll commands */
    int depth = win->depth;
    Window target = win->window; /* win may go with the list while the rows are drawn */
    Drawable pixmap = JuxHostTakeBuffer(&wPtr->head, &wPtr->back, target, width, height, depth);
    XFillRectangle(display, pixmap, wPtr->backgroundGC, 0, 0, (unsigned)width, (unsigned)height);
    if (width - pad > 0 && height - pad > 0) TListDrawRows(wPtr, pixmap);
    if (wPtr->head.dispData.qvWin != NULL) Jux_UnmapHiddenWindowItems(&wPtr->mappedWindows, wPtr->serial);
    if (wPtr->head.dispData.qvWin != NULL) { /* the unmapped windows' bindings may have destroyed the list */
        Qv_Draw3DRectangle(win, pixmap, wPtr->border, hw, hw, width - 2 * hw, height - 2 * hw, wPtr->borderWidth,
                           wPtr->relief);
        if (hw > 0)
            Qv_DrawFocusHighlight(win,
                                  wPtr->head.hasFocus ? wPtr->highlightGC : Qv_3DBorderGC(win, wPtr->border, 1),
                                  hw, pixmap);
        if (pixmap != target)
            XCopyArea(display, pixmap, target, wPtr->backgroundGC, 0, 0, (unsigned)width, (unsigned)height, 0, 0);
    }
    JuxHostKeepBuffer(&wPtr->head, &wPtr->back, pixmap, target, width, height, depth);
    Zel_Release(wPtr);
}

/* The index of the entry nearest to window point (x, y); -1 when empty. */
int TListNearestIndex(TListWidget *wPtr, int x, int y) {
    TListResizeNow(wPtr);
    int numItems = wPtr->entList.numItems;
    if (numItems == 0 || wPtr->head.dispData.qvWin == NULL) return -1;
    QvWindow *win = wPtr->head.dispData.qvWin;
    int bdPad = TListBdPad(wPtr);
    long long point[2] = {(long long)x - bdPad, (long long)y - bdPad}; /* a point far left stays left */
    int winSize[2] = {win->changes.width, win->changes.height}, p[2];
    for (int axis = 0; axis < 2; axis++) {
        int limit = winSize[axis] - 2 * bdPad - 1;
        long long c = point[axis] > limit ? limit : point[axis];
        p[axis] = c < 0 ? 0 : (int)c;
        p[axis] += wPtr->scrollInfo[axis].i.offset;
    }
    int perLine = wPtr->rows[0].numEnt;
    int cellX = p[0] / wPtr->maxSize[0], cellY = p[1] / wPtr->maxSize[1];
    int index = (wPtr->flags & TLIST_VERTICAL) ? cellY + cellX * perLine : cellX + cellY * perLine;
    return index > numItems - 1 ? numItems - 1 : index;
}
