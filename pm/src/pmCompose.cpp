/*
** pmCompose.cpp: desktop composition, row by row with memcpy.  Children
** are drawn bottom of the z-order first, so the topmost ends on top.
*/
#include "pmCompose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pmView.h"
#include "pmWindow.h"

namespace qvpm {

namespace {

/* The part of clip where w, with its origin at (ox, oy), keeps pixels. */
RECTL keptPart(const Window *w, LONG ox, LONG oy, const RECTL &clip) {
    // The surface's bounds are in its own coordinates, so they are shifted by the origin before
    // clipping. With the origin at x 100 and bounds from 0 to 50, a clip from 120 to 200 leaves
    // 120 to 150.
    const RECTL &b = w->surface.bounds();
    return rectIntersect(clip, RECTL{ox + b.xLeft, oy + b.yBottom, ox + b.xRight, oy + b.yTop});
}

void drawWindow(Surface &out, const Window *w, LONG ox, LONG oy, RECTL clip) {
    RECTL r = keptPart(w, ox, oy, clip);
    // An empty part ends the branch here: children are clipped to r, so none of them could show
    // either.
    if (rectEmpty(r)) return;
    size_t n = size_t(r.xRight - r.xLeft);
    for (LONG y = r.yBottom; y < r.yTop; y++)
        std::memcpy(out.at32(r.xLeft, y), w->surface.at32(r.xLeft - ox, y - oy), n * sizeof(uint32_t));
    for (const Window *c = w->children.back(); c; c = c->above) {
        // Passing r rather than clip confines a child to what its ancestors keep. A hidden or
        // minimized child takes its whole subtree with it.
        if ((c->style & WS_VISIBLE) && !c->minimized) drawWindow(out, c, ox + c->x, oy + c->y, r);
    }
}

/* Which window shows each pixel of a rectangle of the screen, and where
** that window's origin lies: filled in the order drawWindow paints. */
struct Owners {
    RECTL area;
    struct Owner {
        Window *w = nullptr;
        LONG ox = 0, oy = 0;
    };
    std::vector<Owner> at;
    // Entries run row by row from the lower-left corner of area: for an area (10,20)-(14,23),
    // pixel (12,21) is entry 1 * 4 + 2 = 6. The pixel must lie inside area.
    Owner &of(LONG x, LONG y) { return at[size_t(y - area.yBottom) * size_t(area.xRight - area.xLeft) + size_t(x - area.xLeft)]; }
};

// A later window overwrites an earlier one's entries, so the last to paint a pixel owns it.
// Clipping and child test must match drawWindow, or pixels would go back to a window that does not
// show them.
void ownPixels(Owners &own, Window *w, LONG ox, LONG oy, RECTL clip) {
    RECTL r = keptPart(w, ox, oy, clip);
    if (rectEmpty(r)) return;
    for (LONG y = r.yBottom; y < r.yTop; y++)
        for (LONG x = r.xLeft; x < r.xRight; x++) own.of(x, y) = {w, ox, oy};
    for (Window *c = w->children.back(); c; c = c->above) {
        if ((c->style & WS_VISIBLE) && !c->minimized) ownPixels(own, c, ox + c->x, oy + c->y, r);
    }
}

/* The smallest rectangle holding every pixel where a and b (of one size
** and bounds) differ. */
RECTL changedArea(const Surface &a, const Surface &b) {
    const RECTL &k = a.bounds();
    // The box starts inside out: the first differing row then sets all its edges, and without a
    // difference it stays empty for the caller's test.
    RECTL box{k.xRight, k.yTop, k.xLeft, k.yBottom};
    size_t row = size_t(k.xRight - k.xLeft);
    for (LONG y = k.yBottom; y < k.yTop; y++) {
        const uint32_t *pa = a.at32(k.xLeft, y), *pb = b.at32(k.xLeft, y);
        // Skipping equal rows also ensures that both scans below stop at a differing pixel. x1 is
        // exclusive: differences at columns 2 and 5 give x0 = 2 and x1 = 6.
        if (std::memcmp(pa, pb, row * sizeof(uint32_t)) == 0) continue;
        LONG x0 = 0, x1 = LONG(row);
        while (pa[x0] == pb[x0]) x0++;
        while (pa[x1 - 1] == pb[x1 - 1]) x1--;
        box = RECTL{std::min(box.xLeft, k.xLeft + x0), std::min(box.yBottom, y), std::max(box.xRight, k.xLeft + x1),
                    y + 1};
    }
    return box;
}

} // namespace

bool composeTree(Surface &out, const Window *w) {
    if (!out.reset(0, 0, 32) || !out.reshape(w->cx, w->cy, w->surface.bounds(), 0)) return false;
    drawWindow(out, w, 0, 0, out.bounds());
    return true;
}

void writeBackTree(const Surface &after, const Surface &before, Window *top) {
    RECTL box = changedArea(after, before);
    if (rectEmpty(box)) return;
    Owners own;
    own.area = box;
    // Each entry starts with a null window, which is what a pixel covered by no window keeps; the
    // loop below skips those.
    own.at.resize(size_t(box.xRight - box.xLeft) * size_t(box.yTop - box.yBottom));
    ownPixels(own, top, 0, 0, box);
    std::vector<const Window *> drawn;
    for (LONG y = box.yBottom; y < box.yTop; y++)
        for (LONG x = box.xLeft; x < box.xRight; x++) {
            uint32_t v = *after.at32(x, y);
            if (v == *before.at32(x, y)) continue;
            Owners::Owner &o = own.of(x, y);
            if (!o.w || !o.w->surface.contains(x - o.ox, y - o.oy)) continue;
            o.w->surface.put(x - o.ox, y - o.oy, v);
            // A window is listed once however many of its pixels changed, so it is reported once,
            // after its surface is complete.
            if (std::find(drawn.begin(), drawn.end(), o.w) == drawn.end()) drawn.push_back(o.w);
        }
    for (const Window *w : drawn) noteWindowDrawn(w);
}

void writeBackDesktop(const Surface &after, const Surface &before) {
    writeBackTree(after, before, world().desktop);
}

bool composeDesktopArea(Surface &out, const RECTL &area) {
    const Window *d = world().desktop;
    RECTL all{0, 0, d->cx, d->cy};
    // A surface that does not match the desktop holds no earlier composition to build on, so area
    // is then ignored and everything is drawn.
    bool fresh = out.width() != d->cx || out.height() != d->cy || !out.wide() || !out.whole();
    if (fresh && !out.reset(d->cx, d->cy, 32)) return false;
    drawWindow(out, d, 0, 0, fresh ? all : rectIntersect(area, all));
    return true;
}

bool composeDesktop(Surface &out) {
    const Window *d = world().desktop;
    return composeDesktopArea(out, RECTL{0, 0, d->cx, d->cy});
}

} // namespace qvpm
