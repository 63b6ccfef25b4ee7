/*
 * The tabular list's index array (see tlist.h): beside the linked entry
 * list, an array of the entries in list order, kept in step with it, so
 * that the entry at an index costs O(1), and beside it one byte an entry
 * for the selection, so that selecting a range writes a run of bytes and
 * touches no entry.  The entries sit in slots[slotStart .. slotStart +
 * count); free slots are kept at both ends, so inserting or deleting at
 * either end moves nothing and a change in the middle moves the shorter
 * side only, as one memmove.  When the side to move into is full, the
 * entries are centred again, in a larger array when fewer than half the
 * entries again would be free at each end.  The array keeps its size
 * until the widget goes (nine bytes for each entry the list once held):
 * giving a large block back in a run of deletions makes the allocator
 * sort out every small block freed so far, touching memory all over the
 * heap.
 *
 * An entry's slot field is a hint that moves do not keep up to date (that
 * would touch every moved entry); only the marked entries (the anchor,
 * the active entry, the drag and drop sites and the entry to bring into
 * view) have their hints moved with them, so that their indices cost
 * O(1).
 */
#include <string.h>
#include "tlist.h"

/* The entries the array holds. */
static int Count(TListWidget *wPtr) { return wPtr->entList.numItems; }

/* The entries whose slot hints are kept exact. */
static void Marks(TListWidget *wPtr, TListEntry *marks[5]) {
    marks[0] = wPtr->seeElem;
    marks[1] = wPtr->anchor;
    marks[2] = wPtr->active;
    marks[3] = wPtr->dropSite;
    marks[4] = wPtr->dragSite;
}

/* The marked entries held in slots lo .. hi - 1 move by delta slots. */
static void ShiftMarks(TListWidget *wPtr, int lo, int hi, int delta) {
    TListEntry *marks[5];
    Marks(wPtr, marks);
    for (int i = 0; i < 5; i++) {
        TListEntry *m = marks[i];
        int seen = 0; /* a mark may name the same entry as another */
        for (int j = 0; j < i; j++) seen |= marks[j] == m;
        if (m != NULL && !seen && m->slot >= lo && m->slot < hi) m->slot += delta;
    }
}

/* Moves count slots (entries and selection bytes) from slot from to slot
 * to; the runs may overlap. */
static void MoveSlots(TListWidget *wPtr, int from, int to, int count) {
    if (count <= 0 || from == to) return;
    memmove(wPtr->slots + to, wPtr->slots + from, (size_t)count * sizeof(TListEntry *));
    memmove(wPtr->selected + to, wPtr->selected + from, (size_t)count);
    ShiftMarks(wPtr, from, from + count, to - from);
}

/* Centres the n entries in an array with room for at least n / 2 + 4
 * more at each end: within the array when it is large enough, else in a
 * larger one (grown in place where the allocator can, so that neither
 * clearing nor copying the whole block is paid). */
static void Recenter(TListWidget *wPtr, int n) {
    int oldCap = wPtr->slotCap, oldStart = wPtr->slotStart;
    int cap = n + 2 * (n / 2 + 4);
    if (cap < oldCap) cap = oldCap;
    int room = (cap - n) / 2;
    if (cap > oldCap) {
        /* one block: the entry pointers, then the selection bytes */
        char *block = (char *)Zel_MemRealloc(wPtr->slots, (long)cap * (long)(sizeof(TListEntry *) + 1));
        wPtr->slots = (TListEntry **)block;
        unsigned char *oldSelected = (unsigned char *)(block + (size_t)oldCap * sizeof(TListEntry *));
        wPtr->selected = (unsigned char *)(block + (size_t)cap * sizeof(TListEntry *));
        /* the bytes first: their new place lies past every pointer's */
        memmove(wPtr->selected + room, oldSelected + oldStart, (size_t)n);
    } else {
        memmove(wPtr->selected + room, wPtr->selected + oldStart, (size_t)n);
    }
    memmove(wPtr->slots + room, wPtr->slots + oldStart, (size_t)n * sizeof(TListEntry *));
    ShiftMarks(wPtr, oldStart, oldStart + n, room - oldStart);
    wPtr->slotStart = room;
    wPtr->slotCap = cap;
}

/* The entry at index, or NULL outside 0 .. count - 1. */
TListEntry *TListEntryAt(TListWidget *wPtr, int index) {
    if (index < 0 || index >= Count(wPtr)) return NULL;
    return wPtr->slots[wPtr->slotStart + index];
}

/* The entry at index (0 .. count - 1) with its slot hint made exact, for
 * an entry about to become a mark. */
TListEntry *TListMarkAt(TListWidget *wPtr, int index) {
    TListEntry *chPtr = TListEntryAt(wPtr, index);
    if (chPtr != NULL) chPtr->slot = wPtr->slotStart + index;
    return chPtr;
}

/* The index of a listed entry: O(1) for a mark, a search of the array for
 * another entry whose hint is out of date; one that is not listed is a
 * fault of this module. */
int TListIndexOf(TListWidget *wPtr, TListEntry *chPtr) {
    int n = Count(wPtr), index = chPtr->slot - wPtr->slotStart;
    if (index >= 0 && index < n && wPtr->slots[chPtr->slot] == chPtr) return index;
    for (index = 0; index < n; index++)
        if (wPtr->slots[wPtr->slotStart + index] == chPtr) return index;
    Zel_Panic("TList list entry is invalid");
    return -1;
}

/* Whether the entry at index (0 .. count - 1) is selected. */
int TListIsSelected(TListWidget *wPtr, int index) { return wPtr->selected[wPtr->slotStart + index]; }

/* Selects (on 1) or unselects the entries from index from to index to,
 * both within 0 .. count - 1. */
void TListSelectRange(TListWidget *wPtr, int from, int to, int on) {
    if (from > to) return;
    memset(wPtr->selected + wPtr->slotStart + from, on ? 1 : 0, (size_t)(to - from + 1));
}

/* Files a new, unselected entry at index at (0 .. count, count appending)
 * while the list holds count entries, before the entry is linked. */
void TListIndexInsert(TListWidget *wPtr, TListEntry *chPtr, int at) {
    int n = Count(wPtr);
    int moveLeft = at <= n - at; /* the entries before it are the fewer */
    int roomLeft = wPtr->slotStart > 0, roomRight = wPtr->slotStart + n < wPtr->slotCap;
    if (wPtr->slots == NULL || (moveLeft ? !roomLeft : !roomRight)) Recenter(wPtr, n);
    if (moveLeft) {
        MoveSlots(wPtr, wPtr->slotStart, wPtr->slotStart - 1, at);
        wPtr->slotStart--;
    } else {
        MoveSlots(wPtr, wPtr->slotStart + at, wPtr->slotStart + at + 1, n - at);
    }
    chPtr->slot = wPtr->slotStart + at;
    wPtr->slots[chPtr->slot] = chPtr;
    wPtr->selected[chPtr->slot] = 0;
}

/* Takes the count entries from index from out of the array, while the
 * list still holds them; the marks among them are the caller's to clear. */
void TListIndexRemove(TListWidget *wPtr, int from, int count) {
    int n = Count(wPtr), start = wPtr->slotStart;
    int before = from, after = n - from - count;
    if (before <= after) {
        MoveSlots(wPtr, start, start + count, before);
        wPtr->slotStart += count;
    } else {
        MoveSlots(wPtr, start + from + count, start + from, after);
    }
}

/* Frees the array (the entries are the list's). */
void TListIndexFree(TListWidget *wPtr) {
    if (wPtr->slots != NULL) Zel_MemFree(wPtr->slots);
    wPtr->slots = NULL;
    wPtr->selected = NULL;
    wPtr->slotStart = wPtr->slotCap = 0;
}
