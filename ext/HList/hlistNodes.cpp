/*
 * The hierarchical list's entry records, their compact nodes and the
 * selection kept on the nodes.  Records come from blocks of the widget,
 * HLIST_BLOCK_ENTRIES at a time, so that entries made one after another
 * lie one after another; every record has an index (from 1, in block
 * order) that is also its node's place in the widget's array of nodes.
 * A node holds only what a walk over the tree in order and the selection
 * touch: the parent, the next sibling and the first child as indices, and
 * the selected and hidden bits, 16 bytes, four to a cache line.  Selecting
 * a range of 10^5 entries then reads and writes 1.6 MB of nodes and no
 * record.  The records keep their own pointer links for everything else;
 * the tree's changes (hlistTree.cpp) copy them into the nodes with
 * HListSyncNode.
 *
 * The selected entries are also linked into a list through their nodes,
 * so that clearing the whole selection costs the selected entries, not
 * the tree.  The list is kept lazily: selecting links a node in once (its
 * listed bit says it is there), deselecting only clears its selected bit;
 * when the nodes no longer selected outnumber the selected ones (and a
 * few more) they are dropped from the list, and clearing everything walks
 * it.  Every selected node is listed once; a freed record's node stays
 * listed until it is dropped.
 */
#include <stdint.h>
#include <string.h>
#include <sanitizer/asan_interface.h>
#include "HList.h"

/* Room for one more block in the block table and for its records' nodes:
 * both grow by doubling, the new nodes cleared. */
static void GrowBlockTable(HListWidget *wPtr) {
    int space = wPtr->blockSpace > 0 ? 2 * wPtr->blockSpace : 4;
    long oldNodes = wPtr->blockSpace > 0 ? (long)wPtr->blockSpace * HLIST_BLOCK_ENTRIES + 1 : 0;
    long newNodes = (long)space * HLIST_BLOCK_ENTRIES + 1;
    wPtr->blocks = (HListEntryBlock **)Zel_MemRealloc(wPtr->blocks, (long)space * (long)sizeof(HListEntryBlock *));
    wPtr->nodes = (HListNode *)Zel_MemRealloc(wPtr->nodes, newNodes * (long)sizeof(HListNode));
    memset(wPtr->nodes + oldNodes, 0, (size_t)(newNodes - oldNodes) * sizeof(HListNode));
    wPtr->blockSpace = space;
}

/* A new block, its records put on the free list (the first given out
 * first) with their indices, poisoned for the sanitizer build. */
static void AddBlock(HListWidget *wPtr) {
    if ((long)(wPtr->numBlocks + 1) * HLIST_BLOCK_ENTRIES > (long)HLIST_MAX_INDEX) /* 2^29 records: 128 GB */
        Zel_Panic("juxHList: more entries than a list can index");
    if (wPtr->numBlocks == wPtr->blockSpace) GrowBlockTable(wPtr);
    void *raw = Zel_MemAlloc(sizeof(HListEntryBlock) + HLIST_LINE - 1);
    HListEntryBlock *block = (HListEntryBlock *)(((uintptr_t)raw + HLIST_LINE - 1) & ~(uintptr_t)(HLIST_LINE - 1));
    block->raw = raw;
    uint32_t first = (uint32_t)wPtr->numBlocks * HLIST_BLOCK_ENTRIES + 1;
    wPtr->blocks[wPtr->numBlocks++] = block;
    for (int i = HLIST_BLOCK_ENTRIES - 1; i >= 0; i--) {
        block->entries[i].index = first + (uint32_t)i;
        block->entries[i].next = wPtr->freeEntries;
        wPtr->freeEntries = &block->entries[i];
        ASAN_POISON_MEMORY_REGION(&block->entries[i], sizeof(HListEntry));
    }
}

/* A cleared entry record from the widget's blocks (a new block when none
 * is free), its index set and its node without links.  A walk over many
 * entries (rows drawn, measured) then reads memory in order instead of
 * wherever the allocator put each record. */
HListEntry *HListAllocEntry(HListWidget *wPtr) {
    if (wPtr->freeEntries == NULL) AddBlock(wPtr);
    HListEntry *chPtr = wPtr->freeEntries;
    wPtr->changes++;
    ASAN_UNPOISON_MEMORY_REGION(chPtr, sizeof(HListEntry));
    wPtr->freeEntries = chPtr->next;
    uint32_t index = chPtr->index;
    memset(chPtr, 0, sizeof *chPtr);
    chPtr->index = index;
    HListNode *node = &wPtr->nodes[index];
    node->parent = node->next = node->childHead = 0;
    node->flags &= ~(uint32_t)HLIST_HIDDEN; /* a listed node stays in the list until it is dropped there */
    return chPtr;
}

/* Gives a deselected entry record back to the widget's blocks; a sanitizer
 * build then refuses any use of it as it would of freed memory. */
void HListReleaseEntry(HListWidget *wPtr, HListEntry *chPtr) {
    HListNode *node = &wPtr->nodes[chPtr->index];
    wPtr->changes++;
    node->parent = node->next = node->childHead = 0;
    node->flags &= ~(uint32_t)HLIST_HIDDEN;
    chPtr->next = wPtr->freeEntries;
    wPtr->freeEntries = chPtr;
    ASAN_POISON_MEMORY_REGION(chPtr, sizeof(HListEntry));
}

/* Frees the widget's blocks of entry records and the nodes, once every
 * entry is freed. */
void HListFreeEntryBlocks(HListWidget *wPtr) {
    for (int i = 0; i < wPtr->numBlocks; i++) {
        ASAN_UNPOISON_MEMORY_REGION(wPtr->blocks[i]->entries, sizeof wPtr->blocks[i]->entries);
        Zel_MemFree(wPtr->blocks[i]->raw);
    }
    Zel_MemFree(wPtr->blocks);
    Zel_MemFree(wPtr->nodes);
    wPtr->blocks = NULL;
    wPtr->nodes = NULL;
    wPtr->numBlocks = wPtr->blockSpace = 0;
    wPtr->selFirst = 0;
    wPtr->numListed = wPtr->numSelected = 0;
    wPtr->freeEntries = NULL;
}

/* The index of chPtr, 0 for none. */
static uint32_t IndexOf(const HListEntry *chPtr) { return chPtr != NULL ? chPtr->index : 0; }

/* Copies chPtr's parent, next sibling and first child, and its hidden
 * bit, into its node; none does nothing.  Called after every change of
 * those links or of the bit. */
void HListSyncNode(HListWidget *wPtr, const HListEntry *chPtr) {
    if (chPtr == NULL) return;
    HListNode *node = &wPtr->nodes[chPtr->index];
    node->parent = IndexOf(chPtr->parent);
    node->next = IndexOf(chPtr->next);
    node->childHead = IndexOf(chPtr->childHead);
    node->flags = (node->flags & ~(uint32_t)HLIST_HIDDEN) | ((uint32_t)chPtr->flags & HLIST_HIDDEN);
}

/* The node after index in tree order, hidden ones included; 0 at the end. */
static uint32_t NextNode(const HListNode *nodes, uint32_t index) {
    if (nodes[index].childHead != 0) return nodes[index].childHead;
    for (; nodes[index].parent != 0; index = nodes[index].parent)
        if (nodes[index].next != 0) return nodes[index].next;
    return 0;
}

/* ---- the selection ---- */

/* The next listed node after node, 0 at the list's end. */
static uint32_t ListNext(const HListNode *node) { return node->flags >> HLIST_NODE_FLAG_BITS; }

/* Drops the nodes no longer selected from the list of selected entries. */
[[gnu::noinline]] static void DropUnselected(HListWidget *wPtr) {
    HListNode *nodes = wPtr->nodes;
    uint32_t last = 0; /* the last node kept, 0 while none is */
    for (uint32_t i = wPtr->selFirst, next; i != 0; i = next) {
        next = ListNext(&nodes[i]);
        if (nodes[i].flags & HLIST_SELECTED) {
            if (last == 0)
                wPtr->selFirst = i;
            else
                nodes[last].flags = (nodes[last].flags & HLIST_NODE_FLAGS) | (i << HLIST_NODE_FLAG_BITS);
            last = i;
        } else {
            nodes[i].flags &= HLIST_NODE_FLAGS & ~(uint32_t)HLIST_LISTED;
            wPtr->numListed--;
        }
    }
    if (last == 0)
        wPtr->selFirst = 0;
    else
        nodes[last].flags &= HLIST_NODE_FLAGS;
}

/* Selects the node of index, not selected yet, and links it into the list
 * of selected entries when it is not listed already; a list grown to
 * twice the selected nodes, and 64 more, first drops those no longer
 * selected, paid for by the deselections that left them. */
static inline void SelectOne(HListWidget *wPtr, HListNode *node, uint32_t index) {
    wPtr->numSelected++;
    if (node->flags & HLIST_LISTED) {
        node->flags |= HLIST_SELECTED;
        return;
    }
    if (wPtr->numListed > 2 * wPtr->numSelected + 64) DropUnselected(wPtr);
    node->flags = (node->flags & HLIST_NODE_FLAGS) | HLIST_SELECTED | HLIST_LISTED |
                  (wPtr->selFirst << HLIST_NODE_FLAG_BITS);
    wPtr->selFirst = index;
    wPtr->numListed++;
}

/* Selects the entry of index, when not selected yet. */
void HListSelectNode(HListWidget *wPtr, uint32_t index) {
    HListNode *node = &wPtr->nodes[index];
    if (!(node->flags & HLIST_SELECTED)) SelectOne(wPtr, node, index);
}

/* Deselects the entry of index, when selected; it stays listed. */
void HListDeselectNode(HListWidget *wPtr, uint32_t index) {
    HListNode *node = &wPtr->nodes[index];
    if (!(node->flags & HLIST_SELECTED)) return;
    node->flags &= ~(uint32_t)HLIST_SELECTED;
    wPtr->numSelected--;
}

/* Selects (select 1) or deselects the unhidden entries from the one of
 * index from to the one of index to, in tree order: the walk ends after
 * to, or at the end of the tree.  Returns 1 when any entry changed. */
int HListSelectNodes(HListWidget *wPtr, uint32_t from, uint32_t to, int select) {
    HListNode *nodes = wPtr->nodes; /* selecting only grows the list, never the nodes */
    int changed = 0;
    for (uint32_t i = from; i != 0; i = NextNode(nodes, i)) {
        uint32_t flags = nodes[i].flags;
        if (!(flags & HLIST_HIDDEN) && (int)!!(flags & HLIST_SELECTED) != select) {
            if (select) {
                SelectOne(wPtr, &nodes[i], i);
            } else {
                nodes[i].flags = flags & ~(uint32_t)HLIST_SELECTED;
                wPtr->numSelected--;
            }
            changed = 1;
        }
        if (i == to) break;
    }
    return changed;
}

/* Clears the whole selection, hidden entries too, walking the list of
 * selected entries only; 1 when any entry was selected. */
int HListUnselectAll(HListWidget *wPtr) {
    int changed = wPtr->numSelected > 0;
    HListNode *nodes = wPtr->nodes;
    for (uint32_t i = wPtr->selFirst, next; i != 0; i = next) {
        next = ListNext(&nodes[i]);
        nodes[i].flags &= HLIST_HIDDEN;
    }
    wPtr->selFirst = 0;
    wPtr->numListed = wPtr->numSelected = 0;
    return changed;
}

/* Appends to interp's result the paths of the selected unhidden entries in
 * tree order (an entry before its children), those below hidden entries
 * too. */
void HListAppendSelection(LangInterp *interp, HListWidget *wPtr) {
    if (wPtr->numSelected == 0) return;
    const HListNode *nodes = wPtr->nodes;
    for (uint32_t i = nodes[wPtr->root->index].childHead; i != 0; i = NextNode(nodes, i))
        if ((nodes[i].flags & (HLIST_SELECTED | HLIST_HIDDEN)) == HLIST_SELECTED)
            Zel_AppendElement(interp, HListEntryOfIndex(wPtr, i)->pathName);
}
