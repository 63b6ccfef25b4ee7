/*
** pmPaint.cpp: update regions, WM_PAINT's begin/end protocol, window and
** screen presentation spaces, WinFillRect and WinScrollWindow.
**
** Every WinGetPS (and WinBeginPaint) hands out a fresh PS with default
** attributes that draws on the window's own surface; WinReleasePS frees it
** and refuses PSs that were not obtained that way.  WinGetScreenPS draws on
** the screen as it shows, over every window, and WinGetClipPS without
** PSF_CLIPCHILDREN on a window over its children; their release puts what
** they drew into the windows that show it.  WinFillRect paints with
** the area bundle's foreground mix, so xor and invert fills work.
*/
#include "pmPaint.h"

#include <algorithm>
#include <cstring>

#include "pmPs.h"
#include "pmView.h"

namespace qvpm {

void invalidateWindow(Window *w, const RECTL *rect, bool children) {
    RECTL whole{0, 0, w->cx, w->cy};
    RECTL r = rect ? rectIntersect(*rect, whole) : whole;
    if (!rectEmpty(r)) {
        w->update.combine(Region(r), Region::Or);
        noteUpdate(w);
    }
    if (!children) return;
    for (Window *c : w->children) {
        RECTL cr{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y};
        invalidateWindow(c, &cr, true);
    }
}

void invalidateShowingTree(Window *w) {
    invalidateWindow(w, nullptr, false);
    for (Window *c : w->children)
        if ((c->style & WS_VISIBLE) && !c->minimized) invalidateShowingTree(c);
}

namespace {

/* Copy the pixels of rect r (clipped) by (dx, dy) within r on surface s. */
void shiftPixels(Surface &s, const RECTL &r, LONG dx, LONG dy) {
    RECTL dst = rectIntersect(RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}, r);
    if (rectEmpty(dst)) return;
    int w = int(dst.xRight - dst.xLeft);
    size_t bpp = s.wide() ? 4 : 1;
    auto copyRow = [&](int y) {
        int sy = int(y - dy);
        uint8_t *d = s.wide() ? reinterpret_cast<uint8_t *>(s.at32(dst.xLeft, y)) : s.at8(dst.xLeft, y);
        uint8_t *src = s.wide() ? reinterpret_cast<uint8_t *>(s.at32(dst.xLeft - dx, sy)) : s.at8(dst.xLeft - dx, sy);
        std::memmove(d, src, size_t(w) * bpp);
    };
    if (dy > 0)
        for (int y = int(dst.yTop) - 1; y >= dst.yBottom; y--) copyRow(y);
    else
        for (int y = int(dst.yBottom); y < dst.yTop; y++) copyRow(y);
}

} // namespace
} // namespace qvpm

using namespace qvpm;

namespace qvpm {

/* Pending damage inside the scrolled rectangle travels with its pixels;
** damage in the part the scroll vacates stays where it was, since those
** pixels did not change. */
static void movePendingUpdate(Window *w, const RECTL &r, LONG dx, LONG dy) {
    if (w->update.empty()) return;
    Region inside = combine(w->update, Region(r), Region::And);
    if (inside.empty()) return;
    Region moved = inside, target(RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy});
    moved.offset(dx, dy);
    moved.combine(Region(r), Region::And);
    Region vacated = combine(Region(r), target, Region::Diff);
    w->update.combine(Region(r), Region::Diff);
    w->update.combine(moved, Region::Or);
    w->update.combine(combine(inside, vacated, Region::And), Region::Or);
    noteUpdate(w);
}

} // namespace qvpm

extern "C" {

BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren) {
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    invalidateWindow(w, prcl, fIncludeChildren != 0);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren) {
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    if (!prcl)
        w->update.clear();
    else
        w->update.combine(Region(*prcl), Region::Diff);
    noteUpdate(w);
    if (fIncludeChildren)
        for (Window *c : w->children) {
            RECTL cr = prcl ? RECTL{prcl->xLeft - c->x, prcl->yBottom - c->y, prcl->xRight - c->x,
                                    prcl->yTop - c->y}
                            : RECTL{0, 0, c->cx, c->cy};
            WinValidateRect(c->hwnd(), &cr, TRUE);
        }
    return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    if (prcl) *prcl = w->update.box();
    return !w->update.empty();
}

HPS WinGetPS(HWND hwnd) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    if (w == world().desktop) return createPs(PresSpace::ScreenPs, HWND_DESKTOP, 0, true);
    return createPs(PresSpace::WindowPs, hwnd, 0, true);
}

/* The whole screen, its windows included: what it draws shows over them. */
HPS WinGetScreenPS(HWND) {
    HPS hps = createPs(PresSpace::ScreenPs, HWND_DESKTOP, 0, true);
    if (PresSpace *ps = findPs(hps)) ps->overWindows = true;
    return hps;
}

/* A window's PS clipped as fl says: without PSF_CLIPCHILDREN it draws over
** the window's showing children too (the desktop's: over every window).
** hwndClip is not used. */
HPS WinGetClipPS(HWND hwnd, HWND, ULONG fl) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    if (fl & PSF_CLIPCHILDREN) return WinGetPS(hwnd);
    if (w == world().desktop) return WinGetScreenPS(HWND_DESKTOP);
    HPS hps = WinGetPS(hwnd);
    bool showingChild = false;
    for (const Window *c : w->children) showingChild |= (c->style & WS_VISIBLE) && !c->minimized;
    if (PresSpace *ps = findPs(hps)) ps->overWindows = showingChild;
    return hps;
}

BOOL WinReleasePS(HPS hps) {
    PresSpace *ps = findPs(hps);
    if (!ps || !ps->cached) return FALSE;
    finishScreenDrawing(ps);
    if (Palette *p = lookup<Palette>(ps->palette)) p->selections--;
    for (auto &id : ps->bitmapIds)
        if (Bitmap *b = lookup<Bitmap>(id.second)) b->setIds--;
    handles().remove(hps);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    if (prclPaint) *prclPaint = w->update.box();
    w->update.clear();
    noteUpdate(w);
    if (hps) {
        PresSpace *ps = findPs(hps);
        if (!ps) return 0;
        return hps;
    }
    HPS h = WinGetPS(hwnd);
    if (PresSpace *ps = findPs(h)) ps->inPaint = true;
    return h;
}

BOOL WinEndPaint(HPS hps) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    if (ps->inPaint) return WinReleasePS(hps);
    return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor) {
    PresSpace *ps = findPs(hps);
    Surface *s = ps ? targetOf(ps) : nullptr;
    if (!ps || !prcl) return FALSE;
    if (!s) return TRUE;
    paintRect(*s, *prcl, solidBrush(ps, *s, lColor, ps->area.mix));
    return TRUE;
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL *prclScroll, const RECTL *prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG) {
    Window *w = findWindow(hwnd);
    if (!w) return RGN_ERROR;
    RECTL whole{0, 0, w->cx, w->cy};
    RECTL r = rectIntersect(prclScroll ? *prclScroll : whole, whole);
    if (prclClip) r = rectIntersect(r, *prclClip);
    RECTL kept = rectIntersect(r, w->surface.bounds());
    noteWindowDrawn(w);
    shiftPixels(w->surface, kept, dx, dy);
    movePendingUpdate(w, r, dx, dy);
    if (!w->surface.whole()) {
        /* Pixels scrolled in from the part of a huge window that is not
        ** kept are unknown: the window paints them again. */
        Region stale(kept);
        stale.combine(Region(RECTL{kept.xLeft + dx, kept.yBottom + dy, kept.xRight + dx, kept.yTop + dy}),
                      Region::Diff);
        stale.combine(Region(rectIntersect(r, RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy})),
                      Region::And);
        w->update.combine(stale, Region::Or);
        noteUpdate(w);
    }
    Region exposed(r);
    exposed.combine(Region(RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}),
                    Region::Diff);
    if (RegionObj *u = lookup<RegionObj>(hrgnUpdate)) u->rgn = exposed;
    if (prclUpdate) *prclUpdate = exposed.box();
    return exposed.complexity();
}

BOOL WinShowCursor(HWND hwnd, BOOL) { return findWindow(hwnd) != nullptr; }

} // extern "C"
