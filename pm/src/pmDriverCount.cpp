/*
** pmDriverCount.cpp: the driver's pixel counter, with which a test sees how
** much of a window a redisplay touched.  While a window is counted each of
** its pixels carries, in the byte above its colour (which no drawing keeps),
** a tag of the row it stands in.  Every drawing call stores bare colours, so
** a pixel without a tag was drawn; the window's own scrolling moves pixels
** with their tags, so a pixel whose tag names another row was copied there.
** Read-backs of a counted window see the tags: tests stop counting before
** they read pixels.
*/
#include "pmWindow.h"

using namespace qvpm;

namespace {

/* The tag of surface row y: never 0, which marks a drawn pixel. */
uint32_t rowTag(LONG y) { return (uint32_t(y % 255) + 1) << 24; }

} // namespace

ULONG QvpmDrvPixelCounts(HWND hwnd, ULONG *drawn, ULONG *copied, BOOL keepCounting) {
    ULONG d = 0, c = 0;
    Window *w = findWindow(hwnd);
    if (w && w->surface.wide()) {
        const RECTL &b = w->surface.bounds();
        for (LONG y = b.yBottom; y < b.yTop; y++) {
            uint32_t tag = rowTag(y), *p = w->surface.at32(b.xLeft, y);
            for (LONG x = b.xLeft; x < b.xRight; x++, p++) {
                uint32_t had = *p & 0xff000000u;
                if (had == 0)
                    d++;
                else if (had != tag)
                    c++;
                *p = (*p & 0xffffffu) | (keepCounting ? tag : 0);
            }
        }
    }
    if (drawn) *drawn = d;
    if (copied) *copied = c;
    return w && w->surface.wide() ? 1 : 0;
}
