/*
 * The port's colour procedures that other port units use: the colour-name
 * lookup, the "#" forms, the real colours of a colormap's pixels, the
 * colormap record behind every Colormap id, and the palette selection the
 * drawing layer makes before it draws with a colormap's pixels.
 */
#ifndef QV_OS2_COLOR_H
#define QV_OS2_COLOR_H

#include "os2Int.h"
#include "qvResource.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The record a Colormap id points to.  Palette entries without a pixel
 * entry in refCounts are holes that the next new colour fills. */
typedef struct OS2Colormap {
    HPAL palette;              /* 0 without the palette manager */
    int size;                  /* palette entries in use, holes included */
    int unused;
    Zel_HashTable refCounts;   /* allocated pixel -> reference count */
} OS2Colormap;

OS2Colormap *OS2ColormapOf(Colormap colormap);
int OS2LookupColorName(const char *name, XColor *colorPtr);
int OS2ParseHexColor(const char *digits, XColor *colorPtr);
void OS2QueryColors(Display *display, Colormap colormap, XColor *colors, int count);
HPAL OS2SelectPalette(HPS hps, HWND hwnd, Colormap colormap);
void OS2ForgetStressedColormap(Display *display, Colormap colormap);

#ifdef __cplusplus
}
#endif

#endif
