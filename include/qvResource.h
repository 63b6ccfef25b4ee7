/*
 * Resources and small conversions of the window core: the name tables of
 * anchors, join and cap styles and justification, screen distances, state
 * maps, scroll-command arguments, anchored placement, visuals and the
 * reference-counted colormaps the core makes, and the shared colour cache
 * with the port's colour calls beneath it.  The Xlib colour entries of the
 * emulation (parsing, allocation, freeing, colormaps) are declared here too,
 * beside the part of the emulation that the window core already has.
 */
#ifndef QV_RESOURCE_H
#define QV_RESOURCE_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Anchors, join and cap styles, justification: the values the get calls
 * store and the name calls print. */
enum { QV_ANCHOR_N, QV_ANCHOR_NE, QV_ANCHOR_E, QV_ANCHOR_SE, QV_ANCHOR_S, QV_ANCHOR_SW, QV_ANCHOR_W,
       QV_ANCHOR_NW, QV_ANCHOR_CENTER };
enum { QV_JUSTIFY_LEFT, QV_JUSTIFY_RIGHT, QV_JUSTIFY_CENTER };
#ifndef JoinMiter /* the Xlib values, also wanted by the GC emulation */
#define JoinMiter 0
#define JoinRound 1
#define JoinBevel 2
#define CapButt 1
#define CapRound 2
#define CapProjecting 3
#endif

/* A number/name map: rows closed by one whose name is NULL; that row's
 * number answers names the map does not hold. */
typedef struct QvStateMap {
    int numKey;
    const char *strKey;
} QvStateMap;

/* What Qv_GetScrollInfo found. */
enum { QV_SCROLL_MOVETO = 1, QV_SCROLL_PAGES = 2, QV_SCROLL_UNITS = 3, QV_SCROLL_ERROR = 4 };

/* One colormap the core made on a display, on the display's list
 * (QvDisplay.cmapPtr). */
typedef struct QvColormapUse {
    Colormap colormap;
    Visual *visual;
    int refCount;
    int shareable;             /* made by Qv_GetVisual: other windows of the visual may use it */
    struct QvColormapUse *nextPtr;
} QvColormapUse;

/* The record behind every shared colour; holders see only its XColor. */
#define QV_COLOR_STAMP 0x46140277
typedef struct QvColor {
    XColor color;              /* pixel and 16-bit components as allocated */
    unsigned int magic;        /* QV_COLOR_STAMP while live, 0 once freed */
    GC gc;                     /* made on demand; NULL until then */
    Screen *screen;            /* of the window the colour was got for */
    Colormap colormap;
    Visual *visual;
    int resourceRefCount;
    Zel_HashTable *tablePtr;   /* the name cache or the value cache */
    Zel_HashEntry *hashPtr;    /* its entry there */
} QvColor;

/* ---- names and values (qvParse.cpp) ---- */
int Qv_GetAnchor(LangInterp *interp, const char *name, int *anchorPtr);
const char *Qv_NameOfAnchor(int anchor);
int Qv_GetJoinStyle(LangInterp *interp, const char *name, int *joinPtr);
const char *Qv_NameOfJoinStyle(int join);
int Qv_GetCapStyle(LangInterp *interp, const char *name, int *capPtr);
const char *Qv_NameOfCapStyle(int cap);
int Qv_GetJustify(LangInterp *interp, const char *name, int *justifyPtr);
const char *Qv_NameOfJustify(int justify);
int QvFindStateNum(LangInterp *interp, const char *option, const QvStateMap *mapPtr, const char *strKey);
const char *QvFindStateString(const QvStateMap *mapPtr, int numKey);
int QvGetReal(LangInterp *interp, Arg value, double *out);
int Qv_GetScrollInfo(LangInterp *interp, int argc, Arg *argv, double *dblPtr, int *intPtr);
void QvComputeAnchor(int anchor, QvWindow *win, int padX, int padY, int innerWidth, int innerHeight, int *xPtr,
                     int *yPtr);

/* ---- screen distances (qvDistance.cpp) ---- */
int Qv_GetPixels(LangInterp *interp, QvWindow *win, const char *string, int *intPtr);
int Qv_GetScreenMM(LangInterp *interp, QvWindow *win, const char *string, double *doublePtr);

/* ---- visuals and colormaps (qvVisual.cpp) ---- */
Visual *Qv_GetVisual(LangInterp *interp, QvWindow *win, Arg value, int *depthPtr, Colormap *colormapPtr);
Colormap Qv_GetColormap(LangInterp *interp, QvWindow *win, const char *string);
void Qv_FreeColormap(Display *display, Colormap colormap);
void Qv_PreserveColormap(Display *display, Colormap colormap);

/* ---- the colour cache (qvColor.cpp) ---- */
XColor *Qv_GetColor(LangInterp *interp, QvWindow *win, Qv_Uid name);
XColor *Qv_GetColorByValue(QvWindow *win, XColor *colorPtr);
const char *Qv_NameOfColor(XColor *colorPtr);
void Qv_FreeColor(XColor *colorPtr);

/* ---- the port's colours (os2/os2Color.cpp) ---- */
QvColor *QvpGetColor(QvWindow *win, Qv_Uid name);
QvColor *QvpGetColorByValue(QvWindow *win, XColor *colorPtr);
void QvpFreeColor(QvColor *colorPtr);
int QvpColormapStressed(QvWindow *win, Colormap colormap);

/* ---- reliefs (core/qvRelief.cpp) ---- */
#define QV_RELIEF_RAISED 1
#define QV_RELIEF_FLAT 2
#define QV_RELIEF_SUNKEN 4
#define QV_RELIEF_GROOVE 8
#define QV_RELIEF_RIDGE 16
#define QV_RELIEF_SOLID 32
int Qv_GetRelief(LangInterp *interp, const char *name, int *reliefPtr);
const char *Qv_NameOfRelief(int relief);

/* ---- Xlib colour entries of the emulation (os2/os2Color.cpp) ---- */
Status XParseColor(Display *display, Colormap colormap, const char *spec, XColor *colorPtr);
Status XAllocColor(Display *display, Colormap colormap, XColor *colorPtr);
Status XAllocNamedColor(Display *display, Colormap colormap, const char *name, XColor *screenPtr,
                        XColor *exactPtr);
int XFreeColors(Display *display, Colormap colormap, unsigned long *pixels, int count, unsigned long planes);
Colormap XCreateColormap(Display *display, Window w, Visual *visual, int alloc);
int XFreeColormap(Display *display, Colormap colormap);

#ifdef __cplusplus
}
#endif

#endif
