/*
** pmCompose.cpp: desktop composition, row by row with memcpy.  Children
** are drawn bottom of the z-order first, so the topmost ends on top.
*/
#include "pmCompose.h"

#include <algorithm>
#include <cstring>

#include "pmWindow.h"

namespace qvpm {

namespace {

void drawWindow(Surface &out, const Window *w, LONG ox, LONG oy, RECTL clip) {
    RECTL r = rectIntersect(clip, RECTL{ox, oy, ox + w->cx, oy + w->cy});
    if (rectEmpty(r)) return;
    size_t n = size_t(r.xRight - r.xLeft);
    for (LONG y = r.yBottom; y < r.yTop; y++)
        std::memcpy(out.at32(r.xLeft, y), w->surface.at32(r.xLeft - ox, y - oy), n * sizeof(uint32_t));
    for (const Window *c = w->children.back(); c; c = c->above) {
        if ((c->style & WS_VISIBLE) && !c->minimized) drawWindow(out, c, ox + c->x, oy + c->y, r);
    }
}

} // namespace

bool composeDesktopArea(Surface &out, const RECTL &area) {
    const Window *d = world().desktop;
    RECTL all{0, 0, d->cx, d->cy};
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
