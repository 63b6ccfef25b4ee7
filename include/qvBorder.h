/*
 * 3-D borders, bevels, focus rings and shared bitmaps.
 *
 * A border (Qv_3DBorder) is a shared, reference-counted background colour
 * with its light and dark shadow colours and the graphics contexts that
 * draw them, got by colour name for a window's screen and colormap.  The
 * portable half (core/qv3DBorder.cpp) draws raised, sunken, groove, ridge,
 * flat and solid rectangles and polygons; the port (os2/os2Bevel.cpp)
 * computes the shadows and draws the single bevels they are built of.
 *
 * Shared bitmaps are depth-1 pixmaps named by text: a built-in name such
 * as "gray50", a name defined from bits in memory, or "@" and an X bitmap
 * file (core/qvBitmap.cpp, with the X bitmap reader in
 * core/qvBitmapFile.cpp).
 */
#ifndef QV_BORDER_H
#define QV_BORDER_H

#include "qvGC.h"
#include "qvResource.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The record behind a Qv_3DBorder. */
typedef struct QvBorder {
    Screen *screen;
    Visual *visual;
    int depth;
    Colormap colormap;
    int resourceRefCount;
    XColor *bgColorPtr;        /* from Qv_GetColor */
    XColor *darkColorPtr;      /* NULL until shadows exist, and with stipples */
    XColor *lightColorPtr;     /* likewise */
    Pixmap shadow;             /* "gray50" when shadows are stippled, else None */
    GC bgGC;                   /* foreground the background pixel */
    GC darkGC;                 /* NULL until shadows exist */
    GC lightGC;                /* NULL until shadows exist: no light GC, no shadows */
    Zel_HashEntry *hashPtr;    /* its entry in the border cache */
    GC solidGC;                /* the port's part: black, for "solid"; NULL until used */
} QvBorder;
typedef QvBorder *Qv_3DBorder;

/* Which GC Qv_3DBorderGC gives. */
#define QV_3D_FLAT_GC 1
#define QV_3D_LIGHT_GC 2
#define QV_3D_DARK_GC 3

/* ---- borders (core/qv3DBorder.cpp) ---- */
Qv_3DBorder Qv_Get3DBorder(LangInterp *interp, QvWindow *win, Qv_Uid colorName);
const char *Qv_NameOf3DBorder(Qv_3DBorder border);
void Qv_Free3DBorder(Qv_3DBorder border);
XColor *Qv_3DBorderColor(Qv_3DBorder border);
GC Qv_3DBorderGC(QvWindow *win, Qv_3DBorder border, int which);
void Qv_SetBackgroundFromBorder(QvWindow *win, Qv_3DBorder border);
void Qv_Draw3DRectangle(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int borderWidth, int relief);
void Qv_Fill3DRectangle(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int borderWidth, int relief);
void Qv_Draw3DPolygon(QvWindow *win, Drawable drawable, Qv_3DBorder border, XPoint *points, int numPoints,
                      int borderWidth, int leftRelief);
void Qv_Fill3DPolygon(QvWindow *win, Drawable drawable, Qv_3DBorder border, XPoint *points, int numPoints,
                      int borderWidth, int leftRelief);

/* ---- the geometry of polygon bevels (core/qvBevelGeometry.cpp) ---- */
void Shift3DLine(const XPoint *p1, const XPoint *p2, int distance, XPoint *out);
int Intersect3DLines(const XPoint *a1, const XPoint *a2, const XPoint *b1, const XPoint *b2, XPoint *out);

/* ---- a colour's own GC (core/qvColor.cpp) ---- */
GC Qv_GCForColor(XColor *colorPtr, Drawable drawable);

/* ---- the port's part of borders (os2/os2Bevel.cpp) ---- */
QvBorder *QvpGetBorder(void);
void QvpFreeBorder(QvBorder *borderPtr);
void QvpGetShadows(QvBorder *borderPtr, QvWindow *win);
void Qv_3DVerticalBevel(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int leftBevel, int relief);
void Qv_3DHorizontalBevel(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width,
                          int height, int leftIn, int rightIn, int topBevel, int relief);

/* ---- focus rings (core/qvFocusRing.cpp) ---- */
void Qv_DrawFocusHighlight(QvWindow *win, GC gc, int width, Drawable drawable);
void QvDrawInsetFocusHighlight(QvWindow *win, GC gc, int width, Drawable drawable, int padding);

/* ---- shared bitmaps (core/qvBitmap.cpp) ---- */

/* An entry of the table of bit patterns that bitmap names can stand for. */
typedef struct QvPredefBitmap {
    const char *source;        /* X bitmap layout; kept alive by whoever defined it */
    int width, height;
    int native;                /* always 0 on this platform */
} QvPredefBitmap;

/* Name uid -> QvPredefBitmap; published so that extensions can read it.
 * Initialised by the first call of any bitmap service. */
extern Zel_HashTable Qv_PredefinedBitmapTable;

Pixmap Qv_GetBitmap(LangInterp *interp, QvWindow *win, Qv_Uid name);
int Qv_DefineBitmap(LangInterp *interp, Qv_Uid name, const char *source, int width, int height);
Pixmap Qv_GetBitmapFromData(LangInterp *interp, QvWindow *win, const char *source, int width, int height);
const char *Qv_NameOfBitmap(Display *display, Pixmap bitmap);
void Qv_SizeOfBitmap(Display *display, Pixmap bitmap, int *widthPtr, int *heightPtr);
const char *Qv_BitmapBits(Display *display, Pixmap bitmap, int *widthPtr, int *heightPtr);
void Qv_FreeBitmap(Display *display, Pixmap bitmap);

/* ---- X bitmap text (core/qvBitmapFile.cpp) ---- */
#define BitmapSuccess 0
#define BitmapFileInvalid 2
char *QvGetBitmapData(LangInterp *interp, const char *string, const char *fileName, int *widthPtr,
                      int *heightPtr, int *hotXPtr, int *hotYPtr);
int XReadBitmapFile(Display *display, Drawable drawable, const char *fileName, unsigned int *widthPtr,
                    unsigned int *heightPtr, Pixmap *bitmapPtr, int *hotXPtr, int *hotYPtr);

#ifdef __cplusplus
}
#endif

#endif
