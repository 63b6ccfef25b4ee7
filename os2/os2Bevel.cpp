/*
 * The port's half of 3-D borders: the border record with its one platform
 * field (the black GC of the "solid" relief), the shadow colours and GCs,
 * and the two single bevels that rectangles are built of, filled with the
 * emulation's XFillRectangle.  Deep screens with free colours get computed
 * shadow colours; shallow or stressed ones a 50% stipple of the
 * background over black and white.
 */
#include <string.h>
#include <algorithm>
#include "os2Int.h"
#include "qvBorder.h"

/* A new border record, all fields zero, without solid GC. */
QvBorder *QvpGetBorder(void) {
    QvBorder *borderPtr = (QvBorder *)Zel_MemAlloc(sizeof(QvBorder));
    memset(borderPtr, 0, sizeof *borderPtr);
    return borderPtr;
}

/* Releases the platform part of a border; the core frees the record. */
void QvpFreeBorder(QvBorder *borderPtr) {
    if (borderPtr->solidGC != NULL) Qv_FreeGC(borderPtr->screen->display, borderPtr->solidGC);
    borderPtr->solidGC = NULL;
}

/* A GC with the foreground pixel alone. */
static GC PlainGC(QvWindow *win, unsigned long pixel) {
    XGCValues values;
    values.foreground = pixel;
    return Qv_GetGC(win, GCForeground, &values);
}

/* A GC that draws the stipple's set bits in fg and its clear bits in bg. */
static GC StippledGC(QvWindow *win, Pixmap stipple, unsigned long fg, unsigned long bg) {
    XGCValues values;
    values.foreground = fg;
    values.background = bg;
    values.stipple = stipple;
    values.fill_style = FillOpaqueStippled;
    return Qv_GetGC(win, GCForeground | GCBackground | GCFillStyle | GCStipple, &values);
}

/* The dark shade of a 16-bit component: 60%. */
static unsigned short DarkComponent(unsigned int c) { return (unsigned short)((c * 60) / 100); }

/* The light shade: 140% (at most full), but at least halfway to white. */
static unsigned short LightComponent(unsigned int c) {
    unsigned int brighter = (c * 14) / 10;
    if (brighter > 65535) brighter = 65535;
    unsigned int halfway = (c + 65535) >> 1;
    return (unsigned short)(brighter > halfway ? brighter : halfway);
}

/* Computed shadow colours and their GCs. */
static void ColorShadows(QvBorder *borderPtr, QvWindow *win) {
    const XColor *bg = borderPtr->bgColorPtr;
    XColor shade;
    memset(&shade, 0, sizeof shade);
    shade.red = DarkComponent(bg->red);
    shade.green = DarkComponent(bg->green);
    shade.blue = DarkComponent(bg->blue);
    borderPtr->darkColorPtr = Qv_GetColorByValue(win, &shade);
    borderPtr->darkGC = PlainGC(win, borderPtr->darkColorPtr->pixel);
    shade.red = LightComponent(bg->red);
    shade.green = LightComponent(bg->green);
    shade.blue = LightComponent(bg->blue);
    borderPtr->lightColorPtr = Qv_GetColorByValue(win, &shade);
    borderPtr->lightGC = PlainGC(win, borderPtr->lightColorPtr->pixel);
}

/* Stippled shadows: the background half over black (dark) and half over
 * white (light); on a two-colour screen black and white themselves. */
static void StippleShadows(QvBorder *borderPtr, QvWindow *win) {
    if (borderPtr->shadow == None) {
        borderPtr->shadow = Qv_GetBitmap(NULL, win, Qv_InternString("gray50"));
        if (borderPtr->shadow == None) Zel_Panic("QvpGetShadows couldn't allocate bitmap for border");
    }
    unsigned long bgPixel = borderPtr->bgColorPtr->pixel;
    unsigned long white = borderPtr->screen->white_pixel, black = borderPtr->screen->black_pixel;
    if (borderPtr->visual->map_entries > 2) {
        borderPtr->darkGC = StippledGC(win, borderPtr->shadow, bgPixel, black);
        borderPtr->lightGC = StippledGC(win, borderPtr->shadow, bgPixel, white);
        return;
    }
    GC stippled = StippledGC(win, borderPtr->shadow, white, black);
    if (bgPixel == white) {
        borderPtr->lightGC = stippled;
        borderPtr->darkGC = PlainGC(win, black);
    } else {
        borderPtr->darkGC = stippled;
        borderPtr->lightGC = PlainGC(win, white);
    }
}

/*
 * Gives a border its shadows for the window, unless it has them: colours
 * 60% and 140% of the background, or the "gray50" stipple when the
 * colormap is stressed or the window is 5 bits deep or less.  A stipple
 * that cannot be had is fatal.
 */
void QvpGetShadows(QvBorder *borderPtr, QvWindow *win) {
    if (borderPtr->lightGC != NULL) return;
    if (QvpColormapStressed(win, borderPtr->colormap) || win->depth <= 5) StippleShadows(borderPtr, win);
    else ColorShadows(borderPtr, win);
}

/* Fills a rectangle unless it is empty. */
static void Fill(Display *display, Drawable drawable, GC gc, int x, int y, int width, int height) {
    if (width > 0 && height > 0) XFillRectangle(display, drawable, gc, x, y, (unsigned)width, (unsigned)height);
}

/* The black GC of the "solid" relief, made on first use. */
static GC SolidGC(QvBorder *borderPtr, QvWindow *win) {
    if (borderPtr->solidGC == NULL) borderPtr->solidGC = PlainGC(win, borderPtr->screen->black_pixel);
    return borderPtr->solidGC;
}

/* The GC of the outer side (or all) of a single bevel in a relief: light
 * or dark as the side faces the light.  NULL for groove, ridge and
 * unknown reliefs. */
static GC SideGC(QvWindow *win, QvBorder *borderPtr, int facesLight, int relief) {
    switch (relief) {
    case QV_RELIEF_RAISED: return facesLight ? borderPtr->lightGC : borderPtr->darkGC;
    case QV_RELIEF_SUNKEN: return facesLight ? borderPtr->darkGC : borderPtr->lightGC;
    case QV_RELIEF_FLAT: return borderPtr->bgGC;
    case QV_RELIEF_SOLID: return SolidGC(borderPtr, win);
    }
    return NULL;
}

/*
 * Draws the left (leftBevel 1) or right (0) side of a 3-D border, filling
 * the rectangle: raised and sunken in one shade each, flat in the
 * background, solid in black, groove and ridge as two halves in opposite
 * shades (the odd column goes to the inner half of a right side).
 */
void Qv_3DVerticalBevel(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int leftBevel, int relief) {
    if (border->lightGC == NULL && relief != QV_RELIEF_FLAT) QvpGetShadows(border, win);
    Display *display = win->display;
    if (relief == QV_RELIEF_GROOVE || relief == QV_RELIEF_RIDGE) {
        GC first = relief == QV_RELIEF_GROOVE ? border->darkGC : border->lightGC;
        GC second = relief == QV_RELIEF_GROOVE ? border->lightGC : border->darkGC;
        int half = width / 2;
        if (!leftBevel && (width & 1)) half++;
        Fill(display, drawable, first, x, y, half, height);
        Fill(display, drawable, second, x + half, y, width - half, height);
        return;
    }
    GC gc = SideGC(win, border, leftBevel, relief);
    if (gc != NULL) Fill(display, drawable, gc, x, y, width, height);
}

/*
 * Draws the top (topBevel 1) or bottom (0) side of a 3-D border, one row
 * at a time: each row's left end moves one pixel inward per row when
 * leftIn is set and outward otherwise, the right end likewise, so that the
 * ends meet the vertical sides in mitred corners.  Groove and ridge give
 * the rows above the middle one shade and the rest the other; solid fills
 * the whole rectangle in black.  Only the rows inside the drawable are
 * drawn, however deep the border, each from its distance to the first.
 */
void Qv_3DHorizontalBevel(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width,
                          int height, int leftIn, int rightIn, int topBevel, int relief) {
    if (border->lightGC == NULL && relief != QV_RELIEF_FLAT && relief != QV_RELIEF_SOLID)
        QvpGetShadows(border, win);
    Display *display = win->display;
    if (relief == QV_RELIEF_SOLID) {
        Fill(display, drawable, SolidGC(border, win), x, y, width, height);
        return;
    }
    GC upper, lower;
    if (relief == QV_RELIEF_GROOVE || relief == QV_RELIEF_RIDGE) {
        upper = relief == QV_RELIEF_GROOVE ? border->darkGC : border->lightGC;
        lower = relief == QV_RELIEF_GROOVE ? border->lightGC : border->darkGC;
    } else {
        upper = lower = SideGC(win, border, topBevel, relief);
    }
    if (upper == NULL) return;
    long long x1 = leftIn ? x : (long long)x + height;
    long long x2 = rightIn ? (long long)x + width : (long long)x + width - height;
    int dx1 = leftIn ? 1 : -1, dx2 = rightIn ? -1 : 1;
    long long middle = y + (long long)height / 2;
    if (!topBevel && (height & 1)) middle++;
    long long first = std::max<long long>(y, 0);
    long long end = std::min<long long>((long long)y + height, OS2DrawableHeight(OS2_DRAWABLE(drawable)));
    for (long long row = first; row < end; row++) {
        int left = Qv_ClampCoord(x1 + dx1 * (row - y)), right = Qv_ClampCoord(x2 + dx2 * (row - y));
        Fill(display, drawable, row < middle ? upper : lower, left, (int)row, right - left, 1);
    }
}
