/*
 * Pixel positions along the grid's axes.  A row or column without a record
 * of its own takes the default extent; the records of an axis, in index
 * order, carry running sums of how far their extents differ from it.  So
 * the pixels of any range of rows, and how many rows fit in some pixels,
 * cost a binary search over the records, never a walk over the rows a
 * range names (a grid may hold one cell at row 10^9).  The sums are made
 * on first use after a change: every resize request of the widget drops
 * them, and every change of a size, a cell or an item asks for a resize.
 */
#include <string.h>
#include <algorithm>
#include "juxGrid.h"

/* Pixels clamped to 0 .. JG_MAX_PIXELS. */
int JuxGridClampPixels(long long pixels) { return Jux_ClampPixels(pixels); }

/* The sums are stale: the next use makes them again. */
void JuxGridDropSums(JuxGridWidget *wPtr) { wPtr->sumsValid = 0; }

/* Frees both axes' arrays. */
void JuxGridFreeSums(JuxGridWidget *wPtr) {
    for (int i = 0; i < 2; i++) {
        Zel_MemFree(wPtr->sums[i].index);
        Zel_MemFree(wPtr->sums[i].before);
        wPtr->sums[i].index = NULL;
        wPtr->sums[i].before = NULL;
        wPtr->sums[i].numRecs = 0;
    }
    wPtr->sumsValid = 0;
}

/* One record in the making of the sums: its index and how far its extent
 * differs from the default extent. */
typedef struct AxisRec {
    int index;
    long long delta;
} AxisRec;

/* Sorts the n records of recs by index (all at least 0) with a radix sort
 * over 11-bit digits, through the scratch array tmp of n records: three
 * passes over the array in place of a comparison sort's log n, and every
 * key read from the array itself.  A few records take a plain sort. */
static void SortByIndex(AxisRec *recs, AxisRec *tmp, int n) {
    enum { BITS = 11, DIGITS = 1 << BITS, FEW = 256 };
    if (n < FEW) {
        std::sort(recs, recs + n, [](const AxisRec &a, const AxisRec &b) { return a.index < b.index; });
        return;
    }
    AxisRec *from = recs, *to = tmp;
    for (int shift = 0; shift < 31; shift += BITS) {
        int count[DIGITS + 1] = {0};
        for (int i = 0; i < n; i++) count[((from[i].index >> shift) & (DIGITS - 1)) + 1]++;
        for (int d = 0; d < DIGITS; d++) count[d + 1] += count[d];
        for (int i = 0; i < n; i++) to[count[(from[i].index >> shift) & (DIGITS - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != recs) memcpy(recs, from, sizeof(AxisRec) * (size_t)n);
}

/* The sums of axis which from the records filed now; the extent is one
 * past the largest record, 1 while either axis has none.  Each record is
 * read once, in the table's order; the sort then works on the indices and
 * sizes alone. */
static void MakeAxisSums(JuxGridWidget *wPtr, int which, int bothFilled) {
    JuxGridAxisSums *s = &wPtr->sums[which];
    JuxGridTable *table = &wPtr->dataSet->index[which];
    int n = table->count;
    JuxGridSize *d = &wPtr->defSize[which];
    s->defExtent = (long long)JuxGridClampPixels(d->pixels) + JuxGridClampPixels(d->pad0) + JuxGridClampPixels(d->pad1);
    AxisRec *recs = (AxisRec *)Zel_MemAlloc((long)sizeof(AxisRec) * 2 * (n ? n : 1));
    unsigned long pos = 0;
    int k = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(table, &pos)) != NULL; k++) {
        JuxGridRowCol *rowCol = (JuxGridRowCol *)slot->value;
        int pad0, pad1, size = JuxGridRecordSize(wPtr, rowCol, which, d, &pad0, &pad1);
        long long extent = (long long)JuxGridClampPixels(pad0) + JuxGridClampPixels(size) + JuxGridClampPixels(pad1);
        recs[k].index = rowCol->dispIndex;
        recs[k].delta = extent - s->defExtent;
    }
    SortByIndex(recs, recs + n, n);
    s->index = (int *)Zel_MemAlloc((long)sizeof(int) * (n ? n : 1));
    s->before = (long long *)Zel_MemAlloc((long)sizeof(long long) * (n + 1));
    s->before[0] = 0;
    for (int i = 0; i < n; i++) {
        s->index[i] = recs[i].index;
        s->before[i + 1] = s->before[i] + recs[i].delta;
    }
    Zel_MemFree(recs);
    s->numRecs = n;
    s->extent = bothFilled && n > 0 ? s->index[n - 1] + 1 : 1;
}

/* Makes the sums when they are stale. */
static void EnsureSums(JuxGridWidget *wPtr) {
    if (wPtr->sumsValid) return;
    JuxGridFreeSums(wPtr);
    JuxGridDataSet *dataSet = wPtr->dataSet;
    int bothFilled = dataSet->index[0].count > 0 && dataSet->index[1].count > 0;
    for (int i = 0; i < 2; i++) MakeAxisSums(wPtr, i, bothFilled);
    wPtr->sumsValid = 1;
}

/* The number of records of the axis with an index below k. */
static int RecordsBelow(JuxGridAxisSums *s, long long k) {
    int lo = 0, hi = s->numRecs;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (s->index[mid] < k) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

/* The pixels of rows (columns) 0 .. k-1. */
static long long OffsetOf(JuxGridAxisSums *s, long long k) {
    if (k <= 0) return 0;
    return k * s->defExtent + s->before[RecordsBelow(s, k)];
}

/* Rows or columns the grid spans on axis which. */
int JuxGridExtentOf(JuxGridWidget *wPtr, int which) {
    EnsureSums(wPtr);
    return wPtr->sums[which].extent;
}

/* The pixels of rows (columns) from .. to-1; 0 for an empty range. */
long long JuxGridSpan(JuxGridWidget *wPtr, int which, long long from, long long to) {
    if (to <= from) return 0;
    EnsureSums(wPtr);
    return OffsetOf(&wPtr->sums[which], to) - OffsetOf(&wPtr->sums[which], from);
}

/* The most rows (columns) from start on, below hi, whose pixels add up to
 * avail at most. */
long long JuxGridFitForward(JuxGridWidget *wPtr, int which, long long start, long long hi, long long avail) {
    long long lo = 0, top = hi - start;
    if (top <= 0 || avail < 0) return 0;
    while (lo < top) {
        long long mid = lo + (top - lo + 1) / 2;
        if (JuxGridSpan(wPtr, which, start, start + mid) <= avail) lo = mid;
        else top = mid - 1;
    }
    return lo;
}

/* The most rows (columns) ending just before end, from lo on, whose pixels
 * add up to avail at most. */
long long JuxGridFitBackward(JuxGridWidget *wPtr, int which, long long end, long long lo, long long avail) {
    long long m = 0, top = end - lo;
    if (top <= 0 || avail < 0) return 0;
    while (m < top) {
        long long mid = m + (top - m + 1) / 2;
        if (JuxGridSpan(wPtr, which, end - mid, end) <= avail) m = mid;
        else top = mid - 1;
    }
    return m;
}

/* The first record index of axis which at from or after; -1 when none. */
int JuxGridNextRecord(JuxGridWidget *wPtr, int which, long long from) {
    EnsureSums(wPtr);
    JuxGridAxisSums *s = &wPtr->sums[which];
    int k = RecordsBelow(s, from);
    return k < s->numRecs ? s->index[k] : -1;
}

/* The last record index of axis which below before; -1 when none. */
int JuxGridPrevRecord(JuxGridWidget *wPtr, int which, long long before) {
    EnsureSums(wPtr);
    JuxGridAxisSums *s = &wPtr->sums[which];
    int k = RecordsBelow(s, before);
    return k > 0 ? s->index[k - 1] : -1;
}
