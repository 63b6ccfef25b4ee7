/*
 * The grid manager's arithmetic (widgets/qvGridLayout.cpp), as pure
 * functions over slot arrays: the solver that finds the smallest offsets
 * of one axis's slots satisfying every slave, and the distribution of a
 * master's extra or missing space over the slots by weight.  The grid
 * manager (widgets/qvGrid.cpp) copies its records in and reads the
 * offsets back.
 */
#ifndef QV_GRID_LAYOUT_H
#define QV_GRID_LAYOUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Slots per axis: indices run from 0 to QV_GRID_MAX_SLOTS - 1. */
#define QV_GRID_MAX_SLOTS 10000

typedef struct QvGridSlot {
    int minSize; /* -minsize, pixels */
    int weight;  /* -weight */
    int pad;     /* -pad: pixels added to the slot's minimum */
    int offset;  /* the slot's far edge from the grid origin (solver output) */
    int temp;    /* scratch weight while shrinking */
} QvGridSlot;

/* One slave on the axis being solved. */
typedef struct QvGridSpan {
    int position; /* first slot */
    int span;     /* slots covered, at least 1 */
    int size;     /* requested extent with paddings and border */
} QvGridSpan;

/* Writes the offsets of slots 0..n-1 (the array holds at least n) and
 * returns the axis's minimum size.  Only the first `configured` slots
 * carry constraints; the rest count as unconstrained.  Every slave's
 * position + span must be at most n. */
int QvGridSolveAxis(QvGridSlot *slots, int configured, int n, const QvGridSpan *spans, int count);

/* Stretches or shrinks the solved offsets of n slots (n >= 1) to size by
 * weight; returns where the grid starts (non-zero only when no slot has
 * weight and there is room: the grid is centred). */
int QvGridDistributeExtra(int size, int n, QvGridSlot *slots);

#ifdef __cplusplus
}
#endif

#endif
