/*
 * The drawing resources that the port supplies to the core and the
 * extensions beside the Xlib drawing calls: off-screen pixmaps, regions,
 * the transfer of images into drawables, window scrolling and the
 * platform's half of the cursor cache.
 *
 * A region (QvRegion) is a platform region handle.  Its rectangles are kept
 * flipped against the screen height, so that every region, whatever it
 * came from, reads back in X coordinates through QvClipBox.
 */
#ifndef QV_DRAW_H
#define QV_DRAW_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef Region QvRegion;

/* ---- pixmaps (os2/os2Pixmap.cpp) ---- */
Pixmap Qv_GetPixmap(Display *display, Drawable d, int width, int height, int depth);
void Qv_FreePixmap(Display *display, Pixmap pixmap);
void QvSetPixmapColormap(Pixmap pixmap, Colormap colormap);

/* ---- regions (os2/os2Region.cpp) ---- */
QvRegion QvCreateRegion(void);
void QvDestroyRegion(QvRegion region);
void QvClipBox(QvRegion region, XRectangle *rectPtr);
void QvIntersectRegion(QvRegion a, QvRegion b, QvRegion result);
void QvUnionRectWithRegion(XRectangle *rectPtr, QvRegion source, QvRegion result);
int QvRectInRegion(QvRegion region, int x, int y, unsigned int width, unsigned int height);

/* ---- graphics contexts (os2/os2Gc.cpp) ---- */
void QvSetRegion(Display *display, GC gc, QvRegion region);

/* ---- images (os2/os2Image.cpp) ---- */
int QvPutImage(unsigned long *colors, int ncolors, Display *display, Drawable d, GC gc, XImage *image, int srcX,
               int srcY, int destX, int destY, unsigned int width, unsigned int height);

/* ---- scrolling (os2/os2Draw.cpp) ---- */
int QvScrollWindow(QvWindow *win, GC gc, int x, int y, int width, int height, int dx, int dy,
                   QvRegion damageRgn);

/* ---- the platform's cursors (os2/os2Cursor.cpp) ---- */
typedef struct QvCursor {
    Cursor cursor;             /* the id callers hold: the record's address */
    int refCount;
    Zel_HashTable *otherTable; /* the name cache or the data cache */
    Zel_HashEntry *hashPtr;    /* its entry there */
} QvCursor;

QvCursor *QvGetCursorByName(LangInterp *interp, QvWindow *win, Arg value);
QvCursor *QvCreateCursorFromData(QvWindow *win, const char *source, const char *mask, int width, int height,
                                 int xHot, int yHot, XColor fg, XColor bg);
void QvFreeCursor(QvCursor *cursorPtr);

#ifdef __cplusplus
}
#endif

#endif
