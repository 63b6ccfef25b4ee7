/*
 * Regions of the emulation: GPI regions whose rectangles are X rectangles
 * flipped against the screen height S, so that X (x, y, w, h) is the PM
 * rectangle (x, S - y - h) to (x + w, S - y).  GPI wants a presentation
 * space for every region call; each call borrows one of the desktop.
 */
#include "os2Draw.h"

#define HRGN_OF(region) ((HRGN)(uintptr_t)(region))
#define REGION_OF(hrgn) ((QvRegion)(uintptr_t)(hrgn))

/* The PM rectangle of an X rectangle in the region frame. */
static RECTL FlipRect(int x, int y, unsigned int width, unsigned int height) {
    RECTL rect;
    rect.xLeft = x;
    rect.xRight = x + (LONG)width;
    rect.yTop = OS2Screen.height - y;
    rect.yBottom = rect.yTop - (LONG)height;
    return rect;
}

/* A new empty region; NULL when GPI refuses. */
QvRegion QvCreateRegion(void) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    HRGN hrgn = GpiCreateRegion(hps, 0, NULL);
    WinReleasePS(hps);
    return hrgn == NULLHANDLE || hrgn == HRGN_ERROR ? NULL : REGION_OF(hrgn);
}

void QvDestroyRegion(QvRegion region) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    GpiDestroyRegion(hps, HRGN_OF(region));
    WinReleasePS(hps);
}

/* The bounding box of the region in X coordinates (0 by 0 when empty); the
 * rectangle stays as it was when the region cannot be asked. */
void QvClipBox(QvRegion region, XRectangle *rectPtr) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    RECTL box;
    LONG kind = GpiQueryRegionBox(hps, HRGN_OF(region), &box);
    WinReleasePS(hps);
    if (kind == RGN_ERROR) return;
    if (kind == RGN_NULL) box.xLeft = box.xRight = box.yBottom = box.yTop = 0;
    rectPtr->x = (short)box.xLeft;
    rectPtr->y = (short)(kind == RGN_NULL ? 0 : OS2Screen.height - box.yTop);
    rectPtr->width = (unsigned short)(box.xRight - box.xLeft);
    rectPtr->height = (unsigned short)(box.yTop - box.yBottom);
}

/* result = a AND b. */
void QvIntersectRegion(QvRegion a, QvRegion b, QvRegion result) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    GpiCombineRegion(hps, HRGN_OF(result), HRGN_OF(a), HRGN_OF(b), CRGN_AND);
    WinReleasePS(hps);
}

/* result = source OR the rectangle. */
void QvUnionRectWithRegion(XRectangle *rectPtr, QvRegion source, QvRegion result) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    RECTL rect = FlipRect(rectPtr->x, rectPtr->y, rectPtr->width, rectPtr->height);
    HRGN temporary = GpiCreateRegion(hps, 1, &rect);
    GpiCombineRegion(hps, HRGN_OF(result), HRGN_OF(source), temporary, CRGN_OR);
    GpiDestroyRegion(hps, temporary);
    WinReleasePS(hps);
}

/* RectangleIn, RectanglePart or RectangleOut for the X rectangle. */
int QvRectInRegion(QvRegion region, int x, int y, unsigned int width, unsigned int height) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    RECTL rect = FlipRect(x, y, width, height);
    LONG answer = GpiRectInRegion(hps, HRGN_OF(region), &rect);
    WinReleasePS(hps);
    if (answer == RRGN_INSIDE) return RectangleIn;
    if (answer == RRGN_PARTIAL) return RectanglePart;
    return RectangleOut;
}

/*
 * The rectangles of a region in X coordinates, in a new array for the
 * caller to free with Zel_MemFree (NULL when the region is empty); returns
 * their count.
 */
int OS2RegionRects(QvRegion region, XRectangle **rectsPtr) {
    *rectsPtr = NULL;
    HPS hps = WinGetPS(HWND_DESKTOP);
    LONG count = 0;
    GpiQueryRegionRects(hps, HRGN_OF(region), NULL, &count, 0, NULL);
    RECTL *rects = count > 0 ? (RECTL *)Zel_MemAlloc((long)count * (long)sizeof(RECTL)) : NULL;
    if (rects != NULL) GpiQueryRegionRects(hps, HRGN_OF(region), NULL, &count, count, rects);
    WinReleasePS(hps);
    if (rects == NULL) return 0;
    XRectangle *out = (XRectangle *)Zel_MemAlloc((long)count * (long)sizeof(XRectangle));
    for (LONG i = 0; i < count; i++) {
        out[i].x = (short)rects[i].xLeft;
        out[i].y = (short)(OS2Screen.height - rects[i].yTop);
        out[i].width = (unsigned short)(rects[i].xRight - rects[i].xLeft);
        out[i].height = (unsigned short)(rects[i].yTop - rects[i].yBottom);
    }
    Zel_MemFree(rects);
    *rectsPtr = out;
    return (int)count;
}
