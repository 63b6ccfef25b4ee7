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
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qvpm {

void scanFigures(const std::vector<Figure> &figs, bool winding, SpanSet &out);

/* Where an edge running up from (x0, y0) to (x1, y1) meets height yc, and
** the first pixel whose centre lies right of a crossing: the one rounding
** of every scanner. */
inline double crossingAt(double x0, double y0, double x1, double y1, double yc) {
    return x0 + (yc - y0) * (x1 - x0) / (y1 - y0);
}
inline int firstPixelRightOf(double x) {
    /* ceil(x - 0.5) without a library call, clamped to the int range */
    double t = x - 0.5;
    if (!(t > double(INT_MIN) && t < double(INT_MAX))) return t > 0 ? INT_MAX : INT_MIN;
    int i = int(t); /* toward zero */
    return double(i) < t ? i + 1 : i;
}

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
/* The same for one figure. */
bool scanSimpleFigure(const Figure &fig, int yMin, int yMax, RowSpans &out);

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

/* The one edge through which a piece meets a box, from its lower end to
** its upper one; up: the edge runs upwards, so the piece lies left of it. */
struct HalfPlaneEdge {
    FPoint lo, hi;
    bool up;
};
/* How a convex counter-clockwise piece meets a box, each corner taken at
** least margin from an edge: it covers the box (every corner inside every
** edge), misses it (one edge has every corner beyond it), or inside the
** box it is the half-plane beside one edge (every other edge has the box
** inside it, and that edge is not level), which is stored in edge; Other
** for the rest and when unsure (an edge of no length). */
enum class PieceInBox { Covers, Misses, HalfPlane, Other };
PieceInBox pieceInBox(const Figure &piece, const FBox &box, double margin, HalfPlaneEdge &edge);

/* The drawn pieces of a polyline under a line type, dash runs scaled by
** unit (the geometric width): solid gives the line, invisible nothing.
** With keep, dashes that miss it are dropped as they are made. */
std::vector<Figure> dashPieces(const Figure &line, LONG type, double unit, const FBox *keep = nullptr);

/* Outline polygons of a geometric stroke of the given width along an open
** (or closed) polyline of pixel-addressed points.  With clip, the box
** outside which nothing shows, round joins and caps that surely hold it
** are that box and those that surely miss it are left out. */
std::vector<Figure> strokeOutline(const Figure &line, bool closed, double width, LONG end, LONG join,
                                  const FBox *clip = nullptr);

} // namespace qvpm

#endif
