/*
 * The grid solver.  Each slot of an axis gets a range for its far edge:
 * the smallest offset its own and its spanning slaves allow going left to
 * right, and the largest that still leaves room for everything right of
 * it within the minimum total.  Runs of slots whose edges can still move
 * share the slack by weight until every edge is fixed; the slots' offsets
 * are then the smallest edges.  Sums are 64 bits wide, so large weights,
 * minimum sizes and slot counts cannot wrap them.
 */
#include <limits.h>
#include "qvGridLayout.h"
#include "qvLang.h"

typedef long long Wide;

/* Working entry of one slot (index -1 is a leading entry of zeros). */
typedef struct LayoutEntry {
    int binFirst;     /* first slave (index into the spans) whose span ends here, or -1 */
    Wide minSize;
    int pad;
    Wide weight;
    Wide minOffset;
    Wide maxOffset;
} LayoutEntry;

#define LOCAL_ENTRIES 24 /* slots solved without allocation */

static int Clamp(Wide value) { return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value; }

/* Copies the constraints and sorts the slaves: a single-slot slave raises
 * its slot's minimum, a spanning one joins the bin of its last slot. */
static void FillEntries(LayoutEntry *e, const QvGridSlot *slots, int configured, int n, const QvGridSpan *spans,
                        int count, int *binNext) {
    for (int i = 0; i < n; i++) {
        e[i].binFirst = -1;
        e[i].minSize = i < configured ? slots[i].minSize : 0;
        e[i].weight = i < configured ? slots[i].weight : 0;
        e[i].pad = i < configured ? slots[i].pad : 0;
    }
    for (int k = 0; k < count; k++) {
        int last = spans[k].position + spans[k].span - 1;
        if (spans[k].span == 1) {
            Wide need = (Wide)spans[k].size + e[last].pad;
            if (need > e[last].minSize) e[last].minSize = need;
        } else {
            binNext[k] = e[last].binFirst;
            e[last].binFirst = k;
        }
    }
}

/* Smallest edges left to right, then largest edges right to left;
 * returns the required size. */
static Wide EdgeRanges(LayoutEntry *e, int n, const QvGridSpan *spans, const int *binNext) {
    Wide offset = 0;
    for (int i = 0; i < n; i++) {
        e[i].minOffset = e[i].minSize + offset;
        for (int k = e[i].binFirst; k >= 0; k = binNext[k]) {
            Wide required = spans[k].size + e[i - spans[k].span].minOffset;
            if (required > e[i].minOffset) e[i].minOffset = required;
        }
        offset = e[i].minOffset;
    }
    Wide required = offset;
    for (int i = 0; i < n; i++) e[i].maxOffset = offset;
    for (int i = n - 1; i > 0;) {
        for (int k = e[i].binFirst; k >= 0; k = binNext[k]) {
            int start = i - spans[k].span;
            Wide limit = offset - spans[k].size;
            if (start >= 0 && limit < e[start].maxOffset) e[start].maxOffset = limit;
        }
        offset -= e[i].minSize;
        i--;
        if (e[i].maxOffset < offset) offset = e[i].maxOffset;
        else e[i].maxOffset = offset;
    }
    return required;
}

/* Shares the slack of the run start..end (whose last edge is fixed) by
 * weight, as far as no inner edge passes its largest value. */
static void ShareSlack(LayoutEntry *e, int start, int end) {
    Wide total = 0, need = 0;
    for (int i = start; i <= end; i++) {
        total += e[i].weight;
        need += e[i].minSize;
    }
    Wide have = e[end].maxOffset - e[start - 1].minOffset;
    int noWeights = total == 0;
    if (noWeights) total = end - start + 1;
    Wide weight = 0;
    for (int i = start; i < end; i++) {
        Wide diff = e[i].maxOffset - e[i].minOffset;
        weight += noWeights ? 1 : e[i].weight;
        if ((noWeights || e[i].weight > 0) && diff * total / weight < have - need) have = diff * total / weight + need;
    }
    weight = 0;
    int i;
    for (i = start; i < end; i++) {
        weight += noWeights ? 1 : e[i].weight;
        e[i].minOffset += (Wide)((long double)(have - need) * weight / total + 0.5L);
        e[i].minSize = e[i].minOffset - e[i - 1].minOffset;
    }
    e[i].minSize = e[i].minOffset - e[i - 1].minOffset;
    for (i = end; i > start; i--) e[i - 1].maxOffset = e[i].maxOffset - e[i].minSize;
}

/* See qvGridLayout.h. */
int QvGridSolveAxis(QvGridSlot *slots, int configured, int n, const QvGridSpan *spans, int count) {
    if (n <= 0) return 0;
    LayoutEntry local[LOCAL_ENTRIES + 1];
    LayoutEntry *all = n <= LOCAL_ENTRIES ? local : (LayoutEntry *)Zel_MemAlloc((long)(n + 1) * (long)sizeof(LayoutEntry));
    int *binNext = count > 0 ? (int *)Zel_MemAlloc((long)count * (long)sizeof(int)) : NULL;
    LayoutEntry *e = all + 1;
    e[-1].minSize = e[-1].weight = e[-1].minOffset = e[-1].maxOffset = 0;
    e[-1].pad = 0;
    FillEntries(e, slots, configured, n, spans, count, binNext);
    Wide required = EdgeRanges(e, n, spans, binNext);
    for (int start = 0; start < n;) {
        if (e[start].minOffset == e[start].maxOffset) {
            start++;
            continue;
        }
        int end = start + 1;
        while (end < n && e[end].minOffset != e[end].maxOffset) end++;
        ShareSlack(e, start, end < n ? end : n - 1);
    }
    for (int i = 0; i < n; i++) slots[i].offset = Clamp(e[i].minOffset);
    if (all != local) Zel_MemFree(all);
    if (binNext) Zel_MemFree(binNext);
    return Clamp(required);
}

/* The width of slot i from the offsets. */
static Wide Width(const QvGridSlot *slots, int i) { return i == 0 ? slots[0].offset : (Wide)slots[i].offset - slots[i - 1].offset; }

/* Shrinks the slots toward size: weighted slots give up space down to
 * their minimum size, in passes, each pass taking no slot below it. */
static void Shrink(int size, int n, QvGridSlot *slots) {
    Wide minimum = 0; /* the smallest the layout can get */
    for (int i = 0; i < n; i++) minimum += slots[i].weight > 0 ? slots[i].minSize : Width(slots, i);
    if (size <= minimum) {
        Wide offset = 0, previous = 0; /* previous: the last slot's offset before this step */
        for (int i = 0; i < n; i++) {
            Wide width = slots[i].offset - previous;
            previous = slots[i].offset;
            offset += slots[i].weight > 0 ? slots[i].minSize : width;
            slots[i].offset = Clamp(offset);
        }
        return;
    }
    Wide diff = (Wide)size - slots[n - 1].offset;
    while (diff < 0) {
        Wide total = 0;
        for (int i = 0; i < n; i++) {
            slots[i].temp = Width(slots, i) > slots[i].minSize ? slots[i].weight : 0;
            total += slots[i].temp;
        }
        if (total == 0) break;
        Wide step = diff;
        for (int i = 0; i < n; i++) {
            if (slots[i].temp == 0) continue;
            Wide most = total * (slots[i].minSize - Width(slots, i)) / slots[i].temp;
            if (most > step) step = most;
        }
        Wide weight = 0;
        for (int i = 0; i < n; i++) {
            weight += slots[i].temp;
            slots[i].offset = Clamp(slots[i].offset + step * weight / total);
        }
        diff -= step;
    }
}

/* See qvGridLayout.h. */
int QvGridDistributeExtra(int size, int n, QvGridSlot *slots) {
    Wide diff = (Wide)size - slots[n - 1].offset;
    if (diff == 0) return 0;
    Wide total = 0;
    for (int i = 0; i < n; i++) total += slots[i].weight;
    if (total == 0) return diff > 0 ? Clamp(diff / 2) : 0;
    if (diff > 0) {
        Wide weight = 0;
        for (int i = 0; i < n; i++) {
            weight += slots[i].weight;
            slots[i].offset = Clamp(slots[i].offset + diff * weight / total);
        }
        return 0;
    }
    Shrink(size, n, slots);
    return 0;
}
