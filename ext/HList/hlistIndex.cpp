/*
 * The hierarchical list's index of an entry's children by height: beside
 * the sibling list, the children of each entry form a treap (a binary
 * search tree in sibling order, heap-ordered by random priorities, so of
 * logarithmic depth) whose every node sums the heights of the unhidden
 * children in its subtree.  Finding the child at a list y, and the pixels
 * above a child, cost a walk down or up the treap instead of a walk over
 * the siblings before it: drawing, "see", "nearest" and "info bbox" do
 * not grow with the number of rows above the view.  The nodes count
 * their subtree's entries too, for "add -at".
 *
 * A node's weight is its subtree height (allHeight), or 0 when hidden.
 * Every change of a child's weight updates the sums up its treap at once
 * (HListIndexUpdate), except while measuring, which visits the children
 * in the treap's post order and sums each node right after its height is
 * set, its subtrees being summed by then (HListIndexPostFirst,
 * HListIndexPostNext, HListIndexResum): one visit a child.
 */
#include "HList.h"

/* ---- nodes ---- */

/* What one child counts for: its height and 1, or nothing when hidden. */
static long long Weight(const HListEntry *chPtr) { return (chPtr->flags & HLIST_HIDDEN) ? 0 : chPtr->allHeight; }
static int Shown(const HListEntry *chPtr) { return (chPtr->flags & HLIST_HIDDEN) ? 0 : 1; }
static long long SumOf(const HListEntry *node) { return node != NULL ? node->tSum : 0; }
static int CountOf(const HListEntry *node) { return node != NULL ? node->tCount : 0; }
static int SizeOf(const HListEntry *node) { return node != NULL ? node->tSize : 0; }

/* Sums node's subtree from its own weight and its two subtrees'. */
static void Resum(HListEntry *node) {
    node->tSum = Weight(node) + SumOf(node->tLeft) + SumOf(node->tRight);
    node->tCount = Shown(node) + CountOf(node->tLeft) + CountOf(node->tRight);
    node->tSize = 1 + SizeOf(node->tLeft) + SizeOf(node->tRight);
}

/* A priority for a new node: a xorshift sequence, the same every run. */
static unsigned NextPriority(void) {
    static unsigned state = 2463534242u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/* Puts child where node was below up (or as parent's treap root). */
static void Replace(HListEntry *parent, HListEntry *up, HListEntry *node, HListEntry *child) {
    if (up == NULL)
        parent->childRoot = child;
    else if (up->tLeft == node)
        up->tLeft = child;
    else
        up->tRight = child;
    if (child != NULL) child->tUp = up;
}

/* Lifts node above its treap parent, keeping the order; both sums are
 * made again (the pair's total is unchanged). */
static void RotateUp(HListEntry *parent, HListEntry *node) {
    HListEntry *up = node->tUp;
    Replace(parent, up->tUp, up, node);
    if (up->tLeft == node) {
        up->tLeft = node->tRight;
        if (node->tRight != NULL) node->tRight->tUp = up;
        node->tRight = up;
    } else {
        up->tRight = node->tLeft;
        if (node->tLeft != NULL) node->tLeft->tUp = up;
        node->tLeft = up;
    }
    up->tUp = node;
    Resum(up);
    Resum(node);
}

/* ---- changes ---- */

/* A new leaf's counts join the sums of every node above it: each node on
 * the way up is read once, its other subtree not at all. */
static void AddAbove(const HListEntry *leaf) {
    long long sum = leaf->tSum;
    int count = leaf->tCount;
    for (HListEntry *node = leaf->tUp; node != NULL; node = node->tUp) {
        node->tSum += sum;
        node->tCount += count;
        node->tSize++;
    }
}

/* Enters chPtr, already linked among parent's children, at its place:
 * right of its previous sibling or left of its next one, both of which
 * have a free link there; then lifts it by its priority. */
void HListIndexInsert(HListEntry *parent, HListEntry *chPtr) {
    chPtr->tLeft = chPtr->tRight = chPtr->tUp = NULL;
    chPtr->tPrio = NextPriority();
    HListEntry *prev = chPtr->prev, *next = chPtr->next;
    if (prev != NULL && prev->tRight == NULL) {
        prev->tRight = chPtr;
        chPtr->tUp = prev;
    } else if (next != NULL) {
        /* prev (if any) has a right subtree: its leftmost node is next,
         * which has no left child; without prev, next was the first */
        next->tLeft = chPtr;
        chPtr->tUp = next;
    } else {
        parent->childRoot = chPtr;
    }
    Resum(chPtr);
    AddAbove(chPtr);
    while (chPtr->tUp != NULL && chPtr->tUp->tPrio < chPtr->tPrio) RotateUp(parent, chPtr);
}

/* Takes chPtr out of parent's treap (the sibling links are the caller's). */
void HListIndexRemove(HListEntry *parent, HListEntry *chPtr) {
    while (chPtr->tLeft != NULL && chPtr->tRight != NULL)
        RotateUp(parent, chPtr->tLeft->tPrio > chPtr->tRight->tPrio ? chPtr->tLeft : chPtr->tRight);
    HListEntry *up = chPtr->tUp, *child = chPtr->tLeft != NULL ? chPtr->tLeft : chPtr->tRight;
    Replace(parent, up, chPtr, child);
    chPtr->tLeft = chPtr->tRight = chPtr->tUp = NULL;
    for (; up != NULL; up = up->tUp) Resum(up);
}

/* chPtr's weight changed (its height or its hidden flag): the sums above
 * it follow. */
void HListIndexUpdate(HListEntry *chPtr) {
    for (HListEntry *node = chPtr; node != NULL; node = node->tUp) Resum(node);
}

/* Sums node again from its own weight and its subtrees' sums. */
void HListIndexResum(HListEntry *node) { Resum(node); }

/* The first node in post order of the subtree at node (none: NULL): the
 * leaf reached by going left where there is a left child, else right. */
static HListEntry *PostFirstBelow(HListEntry *node) {
    while (node != NULL) {
        if (node->tLeft != NULL)
            node = node->tLeft;
        else if (node->tRight != NULL)
            node = node->tRight;
        else
            return node;
    }
    return NULL;
}

/* The first of parent's children in the post order of their treap (a
 * node after both its subtrees), NULL without children. */
HListEntry *HListIndexPostFirst(const HListEntry *parent) { return PostFirstBelow(parent->childRoot); }

/* The child after node in that post order, NULL after the treap's root. */
HListEntry *HListIndexPostNext(const HListEntry *node) {
    HListEntry *up = node->tUp;
    if (up != NULL && up->tLeft == node && up->tRight != NULL) return PostFirstBelow(up->tRight);
    return up;
}

/* ---- queries ---- */

/* The pixels of the unhidden siblings before chPtr. */
long long HListIndexOffset(const HListEntry *chPtr) {
    long long offset = SumOf(chPtr->tLeft);
    for (const HListEntry *node = chPtr; node->tUp != NULL; node = node->tUp)
        if (node->tUp->tRight == node) offset += SumOf(node->tUp->tLeft) + Weight(node->tUp);
    return offset;
}

/*
 * The first unhidden child of parent whose rows reach down to offset
 * target from the first child's top (its pixels before it plus its own
 * height at least target; with target 0 or less the first unhidden
 * child), with those pixels before it in *offsetPtr; NULL when none does.
 */
HListEntry *HListIndexFind(const HListEntry *parent, long long target, long long *offsetPtr) {
    HListEntry *node = parent->childRoot;
    long long before = 0;
    while (node != NULL) {
        HListEntry *left = node->tLeft;
        if (CountOf(left) > 0 && SumOf(left) >= target - before) {
            node = left;
            continue;
        }
        before += SumOf(left);
        if (Shown(node) && before + node->allHeight >= target) {
            *offsetPtr = before;
            return node;
        }
        before += Weight(node);
        node = node->tRight;
    }
    return NULL;
}

/* The child of parent at position (from 0, hidden ones counted); NULL
 * when it has no more children than that. */
HListEntry *HListIndexAt(const HListEntry *parent, int position) {
    HListEntry *node = parent->childRoot;
    while (node != NULL) {
        int left = SizeOf(node->tLeft);
        if (position < left) {
            node = node->tLeft;
        } else if (position == left) {
            return node;
        } else {
            position -= left + 1;
            node = node->tRight;
        }
    }
    return NULL;
}
