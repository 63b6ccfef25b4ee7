/*
 * The hierarchical list's table of entry paths: every entry but the root
 * is found by its full path here.  The table is the widget's own, open
 * addressed with linear probing over slots of {hash, entry index}, at most
 * half full and doubled when it would be more.  A path is hashed once a
 * command (the caller passes the hash along), a slot whose hash differs is
 * passed without reading its entry, and doubling places the slots by the
 * hashes they hold without reading a path.  The key is the entry's own
 * copy of its path (the record's pathName); removal shifts the slots
 * behind back, so no slot is ever left marked deleted.
 */
#include <stdint.h>
#include <string.h>
#include "HList.h"

/* The hash of a path: FNV-1a over its bytes. */
uint32_t HListPathHash(const char *path) {
    uint32_t h = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)path; *p != '\0'; p++) h = (h ^ *p) * 16777619u;
    return h;
}

/* The entry of path, whose hash is hash; NULL when there is none. */
HListEntry *HListPathFind(const HListWidget *wPtr, const char *path, uint32_t hash) {
    if (wPtr->paths == NULL) return NULL;
    for (uint32_t i = hash & wPtr->pathMask; wPtr->paths[i].index != 0; i = (i + 1) & wPtr->pathMask) {
        if (wPtr->paths[i].hash != hash) continue;
        HListEntry *chPtr = HListEntryOfIndex(wPtr, wPtr->paths[i].index);
        if (strcmp(chPtr->pathName, path) == 0) return chPtr;
    }
    return NULL;
}

/* Puts {hash, index} in the first free slot from hash's own on. */
static void PlaceSlot(HListPathSlot *slots, uint32_t mask, uint32_t hash, uint32_t index) {
    uint32_t i = hash & mask;
    while (slots[i].index != 0) i = (i + 1) & mask;
    slots[i].hash = hash;
    slots[i].index = index;
}

/* Doubles the slots (64 at first), placing the old ones again. */
static void GrowPaths(HListWidget *wPtr) {
    uint32_t oldCount = wPtr->paths != NULL ? wPtr->pathMask + 1 : 0;
    uint32_t count = oldCount > 0 ? 2 * oldCount : 64;
    HListPathSlot *slots = (HListPathSlot *)Zel_MemAlloc((long)count * (long)sizeof(HListPathSlot));
    for (uint32_t i = 0; i < oldCount; i++)
        if (wPtr->paths[i].index != 0) PlaceSlot(slots, count - 1, wPtr->paths[i].hash, wPtr->paths[i].index);
    Zel_MemFree(wPtr->paths);
    wPtr->paths = slots;
    wPtr->pathMask = count - 1;
}

/* Enters chPtr, whose path (of hash hash) is in no entry yet. */
void HListPathAdd(HListWidget *wPtr, HListEntry *chPtr, uint32_t hash) {
    if (wPtr->paths == NULL || 2 * (wPtr->numPaths + 1) > (long)wPtr->pathMask + 1) GrowPaths(wPtr);
    PlaceSlot(wPtr->paths, wPtr->pathMask, hash, chPtr->index);
    wPtr->numPaths++;
}

/* Takes chPtr, which is in the table, out of it.  The slots behind it up
 * to the next free one move back into the hole when their own slot does
 * not lie between the hole and them. */
void HListPathRemove(HListWidget *wPtr, const HListEntry *chPtr) {
    HListPathSlot *slots = wPtr->paths;
    uint32_t mask = wPtr->pathMask;
    uint32_t hole = HListPathHash(chPtr->pathName) & mask;
    while (slots[hole].index != chPtr->index) hole = (hole + 1) & mask;
    for (uint32_t j = (hole + 1) & mask; slots[j].index != 0; j = (j + 1) & mask) {
        uint32_t home = slots[j].hash & mask;
        int stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        slots[hole] = slots[j];
        hole = j;
    }
    slots[hole].index = 0;
    wPtr->numPaths--;
}

/* Frees the table's slots (its entries are freed by then). */
void HListPathFree(HListWidget *wPtr) {
    Zel_MemFree(wPtr->paths);
    wPtr->paths = NULL;
    wPtr->pathMask = 0;
    wPtr->numPaths = 0;
}
