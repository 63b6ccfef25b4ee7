/*
 * What the port's drawing units share: taking and releasing a presentation
 * space for a drawable, the tables from GC values to GPI attributes, the
 * point converter, stipple patterns, and the image buffers the image put
 * builds.
 */
#ifndef QV_OS2_DRAW_H
#define QV_OS2_DRAW_H

#include "os2Int.h"
#include "qvDraw.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The local identifier under which a stipple is a PS's pattern set. */
#define OS2_STIPPLE_SET_ID 254

extern const LONG OS2RasterOpTable[16];
extern const LONG OS2MixTable[16];
extern const LONG OS2LineTypeTable[3];
extern const LONG OS2LineEndTable[4];
extern const LONG OS2LineJoinTable[3];

/* What a GC is here: the Xlib value record, then the clip region that
 * QvSetRegion gave it (NULL for none), in X coordinates relative to the
 * clip origin. */
typedef struct OS2GC {
    XGCValues values;
    QvRegion clipRegion;
} OS2GC;

#define OS2_GC_CLIP_REGION(gc) (((OS2GC *)(gc))->clipRegion)

/* ---- regions (os2Region.cpp) ---- */
int OS2RegionRects(QvRegion region, XRectangle **rectsPtr);

/* ---- presentation spaces (os2Draw.cpp) ---- */
HPS OS2GetDrawablePS(Display *display, Drawable d, HPAL *savedPalette);
/* As OS2GetDrawablePS, drawing over the window's children as well when the
 * GC's subwindow mode includes inferiors. */
HPS OS2GetGCDrawablePS(Display *display, Drawable d, GC gc, HPAL *savedPalette);
void OS2ReleaseDrawablePS(Drawable d, HPS hps, HPAL savedPalette);
PPOINTL OS2ConvertPoints(Drawable d, XPoint *points, int count, int relative, int pixelAddressed, RECTL *bbox);

/* ---- pixmaps (os2Pixmap.cpp) ---- */
int OS2PixmapSize(OS2Drawable *pixmap, LONG *width, LONG *height);

/* ---- images and scratch bitmaps (os2Image.cpp) ---- */
HPS OS2ScratchPS(void);
HBITMAP OS2ScratchBitmap(HPS hps, int width, int height, int bits);
void OS2FreeScratchBitmap(HPS hps, HBITMAP bitmap);
int OS2PutPixel24(XImage *image, int x, int y, unsigned long pixel);
int OS2DestroyImage(XImage *image);

/* ---- cursors (os2Cursor.cpp) ---- */
typedef struct OS2Cursor {
    QvCursor info;             /* the core's head */
    HPOINTER pointer;
    int system;                /* 1: a system pointer, 0: a loaded resource */
} OS2Cursor;

void OS2UpdatePointerShape(QvWindow *win);

#ifdef __cplusplus
}
#endif

#endif
