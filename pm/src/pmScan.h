/*
** pmScan.h: scan conversion of closed figures and thin lines into span
** sets.  Areas are sampled at pixel centres: pixel (x, y) is inside when
** (x + 0.5, y + 0.5) is, under the alternate (even-odd) or winding
** (non-zero) rule.  Thin lines set every pixel they pass through, end
** points included, and follow the line-type dash pattern.
*/
#ifndef QVPM_SCAN_H
#define QVPM_SCAN_H

#include "pmPs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qvpm {

void scanFigures(const std::vector<Figure> &figs, bool winding, SpanSet &out);

/* The spans of figures whose edges cross no row centre more than twice
** (boxes, ovals, chords, pie slices, any convex polygon): at most one span
** a row, so neither the fill rule nor merging matters. */
struct RowSpans {
    static constexpr int kMaxRows = 256;
    int y0 = 0, rows = 0;
    int x[kMaxRows][2]; /* [x0, x1) of row y0 + i; empty when x0 >= x1 */
};
/* Fills out with the spans of figs on rows [yMin, yMax) and returns true,
** or returns false when a row is crossed more than twice or the figures are
** too large for the bound (the general scanner takes those).  The spans are
** those scanFigures finds, pixel for pixel. */
bool scanSimpleFigures(const std::vector<Figure> &figs, int yMin, int yMax, RowSpans &out);

/* Dash state carried along a polyline so patterns continue over joints. */
struct DashState {
    LONG type = LINETYPE_SOLID;
    int phase = 0;
};
/* Visit every pixel of the thin line from a to b, both ends included, in
** order from a: the one stepping rule of every thin line. */
template <class F>
void walkLine(POINTL a, POINTL b, F visit) {
    long dx = std::labs(long(b.x) - a.x), dy = -std::labs(long(b.y) - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    long err = dx + dy;
    LONG x = a.x, y = a.y;
    for (;;) {
        visit(x, y);
        if (x == b.x && y == b.y) break;
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

/* Pixel-addressed thin line from a to b, both ends included. */
void scanThinLine(POINTL a, POINTL b, DashState &dash, SpanSet &out);

/* The number of straight steps that draws a curve wanting `want`, at least
** lo: past 65536 steps a curve is as smooth as pixels can show, and the
** bound keeps a huge radius from asking for unbounded memory. */
inline int curveSteps(double want, int lo) {
    return int(std::clamp(std::ceil(want), double(lo), 65536.0));
}

/* A box that figures must meet to be kept (page coordinates). */
struct FBox {
    double x0, y0, x1, y1;
    bool meets(const Figure &f) const;
};

/* For a convex counter-clockwise piece: whether the whole box lies inside
** it, each corner at least margin from every edge; and whether one edge
** has the whole box at least margin beyond it, so the piece holds no point
** of the box.  Both answer false when unsure (an edge of no length). */
bool coversBox(const Figure &piece, const FBox &box, double margin);
bool clearOfBox(const Figure &piece, const FBox &box, double margin);

/* The drawn pieces of a polyline under a line type, dash runs scaled by
** unit (the geometric width): solid gives the line, invisible nothing.
** With keep, dashes that miss it are dropped as they are made. */
std::vector<Figure> dashPieces(const Figure &line, LONG type, double unit, const FBox *keep = nullptr);

/* Outline polygons of a geometric stroke of the given width along an open
** (or closed) polyline of pixel-addressed points. */
std::vector<Figure> strokeOutline(const Figure &line, bool closed, double width, LONG end, LONG join);

} // namespace qvpm

#endif
