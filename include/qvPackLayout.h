/*
 * The packer's arithmetic (widgets/qvPackLayout.cpp): the size a master
 * needs for its slaves and the geometry of each slave in a master of a
 * given size, as pure functions over an array of slots in packing order.
 * The packer (widgets/qvPack.cpp) copies its records into such an array,
 * solves, and then moves the windows.
 */
#ifndef QV_PACK_LAYOUT_H
#define QV_PACK_LAYOUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sides a slave is packed against. */
enum { QV_PACK_TOP, QV_PACK_BOTTOM, QV_PACK_LEFT, QV_PACK_RIGHT };

/* Slave flags that the arithmetic reads (the packer keeps them in its
 * record's flags word with its own bits beside them). */
#define QV_PACK_FILL_X 2
#define QV_PACK_FILL_Y 4
#define QV_PACK_EXPAND 8
#define QV_PACK_OLD_STYLE 0x10

typedef struct QvPackSlot {
    int side;                 /* QV_PACK_TOP ... */
    int anchor;               /* QV_ANCHOR_N ... QV_ANCHOR_CENTER */
    int padX, padY;           /* external padding, both sides together */
    int iPadX, iPadY;         /* internal padding, both sides together */
    int doubleBw;             /* twice the slave's border width */
    int reqWidth, reqHeight;  /* the slave's requested size */
    int flags;                /* QV_PACK_FILL_X ... */
    int x, y, width, height;  /* out: the slave's place, its own size without border */
} QvPackSlot;

/* The size a master with internal border `border` needs to hold the slots. */
void QvPackNeededSize(const QvPackSlot *slots, int count, int border, int *widthOut, int *heightOut);

/* Fills in x, y, width and height of every slot for a master of the given
 * size and internal border.  A width or height below 1 means the slave
 * does not fit.  An anchor out of range panics. */
void QvPackArrangeSlots(QvPackSlot *slots, int count, int border, int masterWidth, int masterHeight);

#ifdef __cplusplus
}
#endif

#endif
