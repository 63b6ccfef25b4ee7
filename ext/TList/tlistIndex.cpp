/*
 * The tabular list's index array (see tlist.h): beside the linked entry
 * list, an array of the entries in list order, kept in step with it, so
 * that the entry at an index and the index of an entry cost O(1).  The
 * entries sit in slots[slotStart .. slotStart + count) and each entry
 * knows its slot; free slots are kept at both ends, so inserting or
 * deleting at either end moves nothing and a change in the middle moves
 * the shorter side only.  When the side to move into is full, the array
 * is laid out afresh with room for half the entries again at each end.
 */
#include <string.h>
#include "tlist.h"

/* The entries the array holds. */
static int Count(TListWidget *wPtr) { return wPtr->entList.numItems; }

/* Copies count entries from slot from to slot to (the runs may overlap)
 * and tells each moved entry its new slot. */
static void MoveSlots(TListWidget *wPtr, int from, int to, int count) {
    if (count <= 0 || from == to) return;
    memmove(wPtr->slots + to, wPtr->slots + from, (size_t)count * sizeof(TListEntry *));
    for (int i = to; i < to + count; i++) wPtr->slots[i]->slot = i;
}

/* Lays the n entries out in a new array with room for n / 2 + 4 more at
 * each end; every entry learns its slot. */
static void Recenter(TListWidget *wPtr, int n) {
    int room = n / 2 + 4, cap = n + 2 * room;
    TListEntry **slots = (TListEntry **)Zel_MemAlloc((long)cap * (long)sizeof(TListEntry *));
    for (int i = 0; i < n; i++) {
        slots[room + i] = wPtr->slots[wPtr->slotStart + i];
        slots[room + i]->slot = room + i;
    }
    if (wPtr->slots != NULL) Zel_MemFree(wPtr->slots);
    wPtr->slots = slots;
    wPtr->slotStart = room;
    wPtr->slotCap = cap;
}

/* The entry at index, or NULL outside 0 .. count - 1. */
TListEntry *TListEntryAt(TListWidget *wPtr, int index) {
    if (index < 0 || index >= Count(wPtr)) return NULL;
    return wPtr->slots[wPtr->slotStart + index];
}

/* The index of a listed entry; one that is not listed is a fault of this
 * module. */
int TListIndexOf(TListWidget *wPtr, TListEntry *chPtr) {
    int index = chPtr->slot - wPtr->slotStart;
    if (index < 0 || index >= Count(wPtr) || wPtr->slots[chPtr->slot] != chPtr)
        Zel_Panic("TList list entry is invalid");
    return index;
}

/* Files a new entry at index at (0 .. count, count appending) while the
 * list holds count entries, before the entry is linked. */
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
}

/* Takes the count entries from index from out of the array, while the
 * list still holds them; an array that has become mostly free shrinks. */
void TListIndexRemove(TListWidget *wPtr, int from, int count) {
    int n = Count(wPtr), start = wPtr->slotStart;
    int before = from, after = n - from - count;
    if (before <= after) {
        MoveSlots(wPtr, start, start + count, before);
        wPtr->slotStart += count;
    } else {
        MoveSlots(wPtr, start + from + count, start + from, after);
    }
    if (wPtr->slotCap > 64 && 8 * (n - count) < wPtr->slotCap) Recenter(wPtr, n - count);
}

/* Frees the array (the entries are the list's). */
void TListIndexFree(TListWidget *wPtr) {
    if (wPtr->slots != NULL) Zel_MemFree(wPtr->slots);
    wPtr->slots = NULL;
    wPtr->slotStart = wPtr->slotCap = 0;
}
