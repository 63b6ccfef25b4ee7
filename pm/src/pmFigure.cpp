/*
** pmFigure.cpp: lines, polylines, boxes, polygons, arcs, paths and areas.
**
** Outside a path or area, lines and arcs are cosmetic: one pixel wide, in
** the line colour, mix and type.  Inside GpiBeginPath or GpiBeginArea they
** only record figures.  A stroked path uses the geometric width (0 or 1:
** cosmetic), ends and joins, and paints with the line colour and mix over
** the area pattern, which gives stippled wide lines; dashed line types
** cut it into dashes whose lengths scale with the width.  Areas and polygons
** treat their vertices as grid points and fill the pixels whose centres
** fall inside.  GpiBox corners are grid points too: its box covers
** [min, max) on each axis like a RECTL, and the outline is a ring of the
** geometric width (at least 1) inside that box.  lHRound and lVRound are
** the diameters of the corner ellipses; the ring's inner edge follows them
** inset by the width.
*/
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pmScan.h"

namespace qvpm {

namespace {

struct Target {
    PresSpace *ps = nullptr;
    Surface *surf = nullptr;
};

Target target(HPS hps) {
    Target t;
    t.ps = findPs(hps);
    if (t.ps) t.surf = targetOf(t.ps);
    return t;
}

bool recording(const PresSpace *ps) { return ps->inPath || ps->inArea; }

void recordPoint(PresSpace *ps, FPoint p) {
    if (ps->figures.empty()) ps->figures.push_back({{double(ps->pos.x), double(ps->pos.y)}});
    ps->figures.back().push_back(p);
}

/* A span set covering rows [y0, y1] of s only, so small figures stay cheap. */
SpanSet spansFor(const Surface &s, double y0, double y1) {
    const RECTL &b = s.bounds();
    int lo = int(std::clamp(std::floor(y0) - 1, double(b.yBottom), double(b.yTop)));
    int hi = int(std::clamp(std::ceil(y1) + 2, double(b.yBottom), double(b.yTop)));
    SpanSet spans(lo, std::max(lo, hi));
    spans.clipColumns(int(b.xLeft), int(b.xRight));
    return spans;
}

SpanSet spansFor(const Surface &s, const std::vector<Figure> &figs) {
    double lo = 1e18, hi = -1e18;
    for (const Figure &f : figs)
        for (const FPoint &p : f) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
    return lo > hi ? SpanSet(0, 0) : spansFor(s, lo, hi);
}

void paintLinePixels(Target &t, SpanSet &spans) {
    spans.paint(*t.surf, solidBrush(t.ps, *t.surf, t.ps->line.color, t.ps->line.mix));
}

/* Segment a-b painted straight into the surface under its bounds. */
template <class T>
void plotSegment(Surface &s, POINTL a, POINTL b, uint8_t rop, uint32_t colour) {
    const RECTL &bd = s.bounds();
    if ((a.x < bd.xLeft && b.x < bd.xLeft) || (a.x >= bd.xRight && b.x >= bd.xRight) ||
        (a.y < bd.yBottom && b.y < bd.yBottom) || (a.y >= bd.yTop && b.y >= bd.yTop))
        return; /* wholly on one side of the bounds */
    T *base = s.wide() ? reinterpret_cast<T *>(s.at32(bd.xLeft, bd.yBottom))
                       : reinterpret_cast<T *>(s.at8(bd.xLeft, bd.yBottom));
    size_t stride = size_t(bd.xRight - bd.xLeft);
    auto inside = [&](LONG x, LONG y) { return x >= bd.xLeft && x < bd.xRight && y >= bd.yBottom && y < bd.yTop; };
    auto at = [&](LONG x, LONG y) { return base + size_t(y - bd.yBottom) * stride + size_t(x - bd.xLeft); };
    if (rop == 0xCC) {
        walkLine(a, b, [&](LONG x, LONG y) {
            if (inside(x, y)) *at(x, y) = T(colour);
        });
        return;
    }
    Minterms f(rop);
    uint32_t mask = s.mask();
    walkLine(a, b, [&](LONG x, LONG y) {
        if (inside(x, y)) *at(x, y) = T(f(0, colour, *at(x, y)) & mask);
    });
}

/* Solid thin lines whose pixels can be painted as they are stepped: the
** code gives the same result for a pixel met twice (joints, crossings), or
** no pixel is met twice (one segment). */
bool plotsDirectly(const PresSpace *ps, size_t points, bool closed) {
    if (generalPathsOnly() || ps->line.type != LINETYPE_SOLID) return false;
    return (points <= 2 && !closed) || ropIdempotent(mixToRop(ps->line.mix));
}

/* Steps from which a row or column of a thin line is painted as a span. */
constexpr long kSpanSteps = 8;

void plotPolyline(Target &t, const std::vector<POINTL> &pts, bool closed) {
    Brush b = solidBrush(t.ps, *t.surf, t.ps->line.color, t.ps->line.mix);
    auto seg = [&](POINTL a, POINTL c) {
        /* a row or column long enough to pay for a span: painted as one */
        bool longRow = a.y == c.y && std::labs(long(c.x) - a.x) >= kSpanSteps && std::max(a.x, c.x) < INT32_MAX;
        bool longColumn = a.x == c.x && std::labs(long(c.y) - a.y) >= kSpanSteps && a.x < INT32_MAX &&
                          std::max(a.y, c.y) < INT32_MAX;
        if (longRow)
            paintSpan(*t.surf, int(a.y), int(std::min(a.x, c.x)), int(std::max(a.x, c.x)) + 1, b);
        else if (longColumn)
            paintRect(*t.surf, RECTL{a.x, std::min(a.y, c.y), a.x + 1, std::max(a.y, c.y) + 1}, b);
        else if (t.surf->wide())
            plotSegment<uint32_t>(*t.surf, a, c, b.fgRop, b.fg);
        else
            plotSegment<uint8_t>(*t.surf, a, c, b.fgRop, b.fg);
    };
    if (pts.size() == 1) seg(pts[0], pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); i++) seg(pts[i], pts[i + 1]);
    if (closed && pts.size() > 2) seg(pts.back(), pts.front());
}

void thinPolyline(Target &t, const std::vector<POINTL> &pts, bool closed) {
    if (!t.surf || pts.empty() || t.ps->line.type == LINETYPE_INVISIBLE) return;
    if (plotsDirectly(t.ps, pts.size(), closed)) {
        plotPolyline(t, pts, closed);
        return;
    }
    LONG lo = pts[0].y, hi = pts[0].y;
    for (const POINTL &p : pts) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    SpanSet spans = spansFor(*t.surf, lo, hi);
    DashState dash{t.ps->line.type, 0};
    if (pts.size() == 1) scanThinLine(pts[0], pts[0], dash, spans);
    for (size_t i = 0; i + 1 < pts.size(); i++) scanThinLine(pts[i], pts[i + 1], dash, spans);
    if (closed && pts.size() > 2) scanThinLine(pts.back(), pts.front(), dash, spans);
    paintLinePixels(t, spans);
}

POINTL rounded(FPoint p) { return POINTL{LONG(std::lround(p.x)), LONG(std::lround(p.y))}; }

std::vector<POINTL> roundedFigure(const Figure &f) {
    std::vector<POINTL> v;
    for (const FPoint &p : f) v.push_back(rounded(p));
    return v;
}

/* Simple figures (at most one span a row) are painted row by row as they
** are found; others are scanned and merged into a span set first. */
void fillFigures(Target &t, const std::vector<Figure> &figs, bool winding) {
    if (!t.surf) return;
    Pattern scratch;
    const RECTL &bd = t.surf->bounds();
    RowSpans rows;
    if (!generalPathsOnly() && scanSimpleFigures(figs, int(bd.yBottom), int(bd.yTop), rows)) {
        Brush b = areaBrush(t.ps, *t.surf, scratch);
        for (int i = 0; i < rows.rows; i++) paintSpan(*t.surf, rows.y0 + i, rows.x[i][0], rows.x[i][1], b);
        return;
    }
    SpanSet spans = spansFor(*t.surf, figs);
    scanFigures(figs, winding, spans);
    spans.paint(*t.surf, areaBrush(t.ps, *t.surf, scratch));
}

/* Coordinates below which a box's edges and ring can be worked out in
** LONG without overflow. */
constexpr double kBoxLimit = double(1 << 29);

/* A square-cornered box [x0, x1) x [y0, y1) filled with the area brush
** or outlined by a ring of width w in the line colour and mix: its pixels
** are whole rectangles, painted once each. */
void fillBox(Target &t, const RECTL &box) {
    Pattern scratch;
    paintRect(*t.surf, box, areaBrush(t.ps, *t.surf, scratch));
}

void outlineBox(Target &t, const RECTL &box, LONG w) {
    Brush b = solidBrush(t.ps, *t.surf, t.ps->line.color, t.ps->line.mix);
    if (box.xRight - box.xLeft <= 2 * w || box.yTop - box.yBottom <= 2 * w) {
        paintRect(*t.surf, box, b);
        return;
    }
    const RECTL bands[4] = {
        {box.xLeft, box.yBottom, box.xRight, box.yBottom + w},
        {box.xLeft, box.yTop - w, box.xRight, box.yTop},
        {box.xLeft, box.yBottom + w, box.xLeft + w, box.yTop - w},
        {box.xRight - w, box.yBottom + w, box.xRight, box.yTop - w},
    };
    for (const RECTL &r : bands) paintRect(*t.surf, r, b);
}

void outlineFigures(Target &t, const std::vector<Figure> &figs) {
    for (const Figure &f : figs) thinPolyline(t, roundedFigure(f), true);
}

/* How far inside (or beyond) a pen piece the surface must lie for the
** stroke to take it as surely covered (or surely missed): more than any
** rounding of the scanner at the coordinates a stroke can reach. */
constexpr double kSureMargin = 1.0;

/* Adds to spans the pieces that scan one span a row inside bounds (each
** on its own, so the work is its rows, not the rows times every piece
** that reaches them) and returns the others for the general scanner: the
** pieces are filled as a union, so the spans are the same.  Neighbouring
** pieces along a figure give spans that meet: a row's span grows while
** they do, so a row holds about as many spans as it shows. */
std::vector<Figure> addSimplePieces(const std::vector<const Figure *> &pieces, const RECTL &bd, SpanSet &spans) {
    std::vector<Figure> rest;
    RowSpans rows;
    int y0 = int(bd.yBottom);
    std::vector<std::pair<int, int>> open(size_t(std::max<LONG>(0, bd.yTop - bd.yBottom)), {0, 0});
    for (const Figure *p : pieces) {
        if (!scanSimpleFigure(*p, int(bd.yBottom), int(bd.yTop), rows)) {
            rest.push_back(*p);
            continue;
        }
        for (int i = 0; i < rows.rows; i++) {
            int x0 = rows.x[i][0], x1 = rows.x[i][1];
            if (x0 >= x1) continue;
            std::pair<int, int> &o = open[size_t(rows.y0 + i - y0)];
            if (o.first < o.second && x0 <= o.second && o.first <= x1) {
                o = {std::min(o.first, x0), std::max(o.second, x1)};
                continue;
            }
            if (o.first < o.second) spans.add(rows.y0 + i, o.first, o.second);
            o = {x0, x1};
        }
    }
    for (size_t i = 0; i < open.size(); i++)
        if (open[i].first < open[i].second) spans.add(y0 + int(i), open[i].first, open[i].second);
    return rest;
}

/* The margin of the tests of a piece against a cell: far beyond the
** rounding of a crossing at any coordinate a stroke reaches (about 1e-6 of
** a pixel at 2^31), and small against a pixel, so a piece a few pixels
** wide still covers the cells inside it. */
constexpr double kCellMargin = 1.0 / 64;

/* A cell left with at most this many pieces that are neither a cover, a
** miss nor a half-plane is scanned piece by piece; so is one that kept
** more than half of its parent's: thin pieces that cross many cells cost
** less scanned than tested against ever smaller ones. */
constexpr size_t kCellPieces = 32;

/* Cells at most this many pixels high and wide are not divided: below it
** testing a piece against four quarters costs more than scanning its rows. */
constexpr LONG kLeafSide = 32;

/* The pieces whose crossings a row of a cell takes one by one before a
** half-plane envelope pays. */
constexpr size_t kDirectCrossings = 4096;

/* Adds [x0, x1) of row y, clipped to the cell's columns. */
void addInCell(SpanSet &spans, const RECTL &cell, int y, int x0, int x1) {
    spans.add(y, std::max(x0, int(cell.xLeft)), std::min(x1, int(cell.xRight)));
}

/* The pieces that inside the cell are the half-plane beside one edge, all
** on the same side of theirs (up: left of upward edges): their union on a
** row is everything before the rightmost crossing (after the leftmost),
** and the first pixel it leaves out is the one the scanner finds for that
** crossing.  Many pieces make an upper envelope of their edges' lines, so
** a row costs a few crossings, not one for every piece. */
void addHalfPlanes(const std::vector<HalfPlaneEdge> &edges, bool up, const RECTL &cell, SpanSet &spans) {
    if (edges.empty()) return;
    double sign = up ? 1 : -1;
    auto cross = [&](const HalfPlaneEdge &e, double yc) { return sign * crossingAt(e.lo.x, e.lo.y, e.hi.x, e.hi.y, yc); };
    auto addRow = [&](int y, double best) {
        int x = firstPixelRightOf(sign * best);
        if (up) addInCell(spans, cell, y, int(cell.xLeft), x);
        else addInCell(spans, cell, y, x, int(cell.xRight));
    };
    size_t rows = size_t(cell.yTop - cell.yBottom);
    if (edges.size() * rows <= kDirectCrossings) {
        for (LONG y = cell.yBottom; y < cell.yTop; y++) {
            double best = -HUGE_VAL;
            for (const HalfPlaneEdge &e : edges) best = std::max(best, cross(e, y + 0.5));
            addRow(int(y), best);
        }
        return;
    }
    /* lines c + m (yc - mid) of the signed crossings, by slope */
    double mid = (double(cell.yBottom) + double(cell.yTop)) / 2;
    struct Line {
        double m, c;
        const HalfPlaneEdge *e;
    };
    std::vector<Line> lines;
    lines.reserve(edges.size());
    for (const HalfPlaneEdge &e : edges)
        lines.push_back({sign * (e.hi.x - e.lo.x) / (e.hi.y - e.lo.y), cross(e, mid), &e});
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.m < b.m || (a.m == b.m && a.c < b.c); });
    std::vector<Line> hull;
    for (const Line &l : lines) {
        if (!hull.empty() && hull.back().m == l.m) hull.pop_back();
        while (hull.size() >= 2) {
            const Line &a = hull[hull.size() - 2], &b = hull.back();
            /* b is nowhere above both a and l */
            if ((l.c - a.c) * (b.m - a.m) < (b.c - a.c) * (l.m - a.m)) break;
            hull.pop_back();
        }
        hull.push_back(l);
    }
    size_t at = 0;
    for (LONG y = cell.yBottom; y < cell.yTop; y++) {
        double t = y + 0.5 - mid;
        while (at + 1 < hull.size() && hull[at + 1].c + hull[at + 1].m * t >= hull[at].c + hull[at].m * t) at++;
        /* the envelope's line and its neighbours, crossed as the scanner does */
        double best = -HUGE_VAL;
        for (size_t k = at == 0 ? 0 : at - 1; k <= at + 1 && k < hull.size(); k++)
            best = std::max(best, cross(*hull[k].e, y + 0.5));
        addRow(int(y), best);
    }
}

/* The pieces of a cell scanned one by one, merged, clipped to its columns. */
void addLeaf(const std::vector<const Figure *> &pieces, const RECTL &cell, SpanSet &spans) {
    if (pieces.empty()) return;
    SpanSet local(int(cell.yBottom), int(cell.yTop));
    local.clipColumns(int(cell.xLeft), int(cell.xRight));
    scanFigures(addSimplePieces(pieces, cell, local), true, local);
    local.normalise();
    for (int y = local.yMin(); y < local.yMax(); y++)
        for (const auto &s : local.row(y)) spans.add(y, s.first, s.second);
}

/* Adds to spans what the union of the pieces covers in the cell: a piece
** that covers the cell fills it, pieces that miss it are dropped and those
** that are a half-plane there are taken together; the rest are left to
** quarters of the cell while quartering sheds them, then scanned.  So a
** wide pen whose pieces all reach the window (a ring whose hole lies in
** it) costs by the cells along the pen's edges, not by its pieces times
** the rows. */
void addCell(const std::vector<const Figure *> &in, size_t parentRest, const RECTL &cell, SpanSet &spans) {
    FBox box{double(cell.xLeft), double(cell.yBottom), double(cell.xRight), double(cell.yTop)};
    std::vector<HalfPlaneEdge> left, right;
    std::vector<const Figure *> rest;
    for (const Figure *p : in) {
        HalfPlaneEdge e;
        switch (pieceInBox(*p, box, kCellMargin, e)) {
        case PieceInBox::Covers:
            for (LONG y = cell.yBottom; y < cell.yTop; y++) addInCell(spans, cell, int(y), int(cell.xLeft), int(cell.xRight));
            return;
        case PieceInBox::Misses:
            break;
        case PieceInBox::HalfPlane:
            (e.up ? left : right).push_back(e);
            break;
        case PieceInBox::Other:
            rest.push_back(p);
            break;
        }
    }
    addHalfPlanes(left, true, cell, spans);
    addHalfPlanes(right, false, cell, spans);
    LONG w = cell.xRight - cell.xLeft, h = cell.yTop - cell.yBottom;
    bool tall = h > RowSpans::kMaxRows;
    bool sheds = rest.size() > kCellPieces && std::max(w, h) > kLeafSide && 2 * rest.size() <= parentRest;
    if (!tall && !sheds) {
        addLeaf(rest, cell, spans);
        return;
    }
    LONG xm = w > 1 ? cell.xLeft + w / 2 : cell.xRight, ym = h > 1 ? cell.yBottom + h / 2 : cell.yTop;
    const RECTL parts[4] = {{cell.xLeft, cell.yBottom, xm, ym}, {xm, cell.yBottom, cell.xRight, ym},
                            {cell.xLeft, ym, xm, cell.yTop}, {xm, ym, cell.xRight, cell.yTop}};
    for (const RECTL &q : parts)
        if (q.xLeft < q.xRight && q.yBottom < q.yTop) addCell(rest, rest.size(), q, spans);
}

/* The pieces of a wide pen along the figures are convex, counter-clockwise
** and filled as a union.  A piece that surely covers the surface makes the
** stroke a fill of the surface, and one that surely misses it is dropped,
** so a pen far wider than the window costs by its pixels, not by the
** number of pieces that reach over it. */
void strokeFigures(Target &t, const std::vector<Figure> &figs) {
    if (!t.surf) return;
    const LineAttrs &l = t.ps->line;
    if (l.geomWidth <= 1) {
        for (const Figure &f : figs) thinPolyline(t, roundedFigure(f), false);
        return;
    }
    Pattern scratch;
    Brush b = areaBrush(t.ps, *t.surf, scratch);
    b.fg = colorToPixel(t.ps, l.color, *t.surf);
    b.fgRop = mixToRop(l.mix);
    std::vector<Figure> pieces;
    const RECTL &bd = t.surf->bounds();
    double w = double(l.geomWidth);
    FBox keep{bd.xLeft - w, bd.yBottom - w, bd.xRight + w, bd.yTop + w};
    /* a piece that does not meet the surface paints nothing: a wide pen
     * along a long figure far outside it costs no scanning */
    FBox surface{double(bd.xLeft), double(bd.yBottom), double(bd.xRight), double(bd.yTop)};
    /* round pieces that hold this box cover the surface with room to spare
     * (the general path makes every one in full, to check them against) */
    FBox around{surface.x0 - 2, surface.y0 - 2, surface.x1 + 2, surface.y1 + 2};
    bool shortcuts = !generalPathsOnly();
    for (const Figure &f : figs)
        for (const Figure &dash : dashPieces(f, l.type, w, &keep))
            for (Figure &p : strokeOutline(dash, false, w, l.end, l.join, shortcuts ? &around : nullptr)) {
                if (!surface.meets(p)) continue;
                HalfPlaneEdge edge;
                PieceInBox in = shortcuts ? pieceInBox(p, surface, kSureMargin, edge) : PieceInBox::Other;
                if (in == PieceInBox::Covers) {
                    paintRect(*t.surf, bd, b);
                    return;
                }
                if (in != PieceInBox::Misses) pieces.push_back(std::move(p));
            }
    SpanSet spans = spansFor(*t.surf, pieces);
    if (shortcuts) {
        std::vector<const Figure *> all;
        all.reserve(pieces.size());
        for (const Figure &p : pieces) all.push_back(&p);
        RECTL rows{bd.xLeft, spans.yMin(), bd.xRight, spans.yMax()};
        if (rows.yBottom < rows.yTop && rows.xLeft < rows.xRight) addCell(all, SIZE_MAX, rows, spans);
    } else {
        scanFigures(pieces, true, spans);
    }
    spans.paint(*t.surf, b);
}

/* The cosines and sines of the n + 1 angles from start over sweep (in
** degrees): a redraw asks for the same ones for every oval of a size, so
** the last list is kept. */
const std::vector<FPoint> &arcAngles(double start, double sweep, int n) {
    static struct {
        double start = 0, sweep = 0;
        int n = -1;
        std::vector<FPoint> cs; /* (cos, sin) */
    } last;
    if (last.n == n && last.start == start && last.sweep == sweep) return last.cs;
    last.cs.clear();
    for (int i = 0; i <= n; i++) {
        double t = (start + sweep * i / n) * M_PI / 180.0;
        last.cs.push_back({std::cos(t), std::sin(t)});
    }
    last.start = start, last.sweep = sweep, last.n = n;
    return last.cs;
}

/* How far (in pixels) a chord of an arc may stray from the outer edge of
** a pen far wider than the arc is round. */
constexpr double kPenChordSag = 1.0 / 16;

/* The steps of an arc of the given radius over sweep degrees: a chord of
** about 3 pixels, which a thin arc needs. */
int arcSteps(double radius, double sweep) {
    return curveSteps(std::fabs(sweep) / 360.0 * std::max(16.0, radius * 2 * M_PI / 3), 4);
}

/* The angles (degrees from the start, ending at sweep) of the chords of
** an arc recorded for a path under a pen at least as wide as its radius,
** or none when they would be no fewer than fine steps.  Each piece of such
** a stroke reaches over the whole pen, and its inner edge closes up, so
** chords need only stay within kPenChordSag of the pen's outer edge: a
** huge pen along a huge oval makes a few thousand pieces instead of tens
** of thousands that each cross the window.  An arc that stops short of a
** whole turn keeps fine chords at its ends: near the centre a piece is as
** wide as its chord, and one far from the end may be wide only while it
** stays clear of the flat end there (as close as the fine one at the end
** comes), so chords grow with the angle to the nearer end by the hole. */
std::vector<double> penArcAngles(const PresSpace *ps, double outer, double inner, double sweep, int fine) {
    double hw = ps->line.geomWidth / 2.0, span = std::fabs(sweep);
    if (!ps->inPath || ps->line.geomWidth <= 1 || hw < outer / 2 || fine < 8 || !(outer > 0)) return {};
    /* a chord of angle t strays (outer + hw)(1 - cos t/2) from the edge */
    double coarse = 2 * std::sqrt(2 * kPenChordSag / (outer + hw)) * 180 / M_PI, step = span / fine;
    if (coarse <= step) return {};
    std::vector<double> half{0};
    if (span >= 360) {
        int n = curveSteps((span - 2 * step) / coarse, 1);
        half.push_back(step);
        for (int i = 1; i < n; i++) half.push_back(step + (span - 2 * step) * i / n);
    } else {
        double hole = inner - hw;
        if (!(hole > 0)) return {};
        double grow = 2 * hole / (outer - hole);
        for (double u = 0; half.size() < size_t(fine);) {
            u += std::min(coarse, step + grow * u);
            if (u >= span / 2) break;
            half.push_back(u);
        }
        size_t k = half.size();
        if (span - half.back() > half.back() + std::min(coarse, step + grow * half.back())) half.push_back(span / 2);
        for (size_t i = k; i-- > 1;) half.push_back(span - half[i]);
    }
    if (span >= 360) half.push_back(span - step);
    half.push_back(span);
    if (half.size() >= size_t(fine) + 1) return {};
    if (sweep < 0)
        for (double &u : half) u = -u;
    return half;
}

/* Points of an arc on the ellipse of the arc parameters, end points included. */
Figure arcPoints(const PresSpace *ps, POINTL c, double mult, double start, double sweep) {
    const ARCPARAMS &a = ps->arc;
    double radius = mult * std::max(std::labs(a.lP), std::labs(a.lQ));
    double minor = mult * std::min(std::labs(a.lP), std::labs(a.lQ));
    int n = arcSteps(radius, sweep);
    Figure f;
    auto add = [&](double ct, double st) {
        f.push_back({c.x + mult * (a.lP * ct + a.lR * st), c.y + mult * (a.lS * ct + a.lQ * st)});
    };
    std::vector<double> angles = penArcAngles(ps, radius, minor, sweep, n);
    if (!angles.empty()) {
        f.reserve(angles.size());
        for (double at : angles) {
            double t = (start + at) * M_PI / 180.0;
            add(std::cos(t), std::sin(t));
        }
        return f;
    }
    f.reserve(size_t(n) + 1);
    for (const FPoint &cs : arcAngles(start, sweep, n)) add(cs.x, cs.y);
    return f;
}

double fixedToDouble(FIXED f) { return double(f) / 65536.0; }

/* The box [x0,x1) x [y0,y1) with corners rounded on ellipses of radii rx,
** ry (each at most half the side); square when either radius is 0. */
Figure roundedBox(double x0, double y0, double x1, double y1, double rx, double ry) {
    rx = std::min(rx, (x1 - x0) / 2);
    ry = std::min(ry, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const FPoint centres[4] = {{x1 - rx, y0 + ry}, {x1 - rx, y1 - ry}, {x0 + rx, y1 - ry}, {x0 + rx, y0 + ry}};
    int steps = curveSteps((rx + ry) / 2, 4);
    Figure f;
    for (int q = 0; q < 4; q++)
        for (int i = 0; i <= steps; i++) {
            double t = (q * 90.0 - 90.0 + 90.0 * i / steps) * M_PI / 180.0;
            f.push_back({centres[q].x + rx * std::cos(t), centres[q].y + ry * std::sin(t)});
        }
    return f;
}

/* Draw the finished path of hps with draw, which consumes it. */
template <class F>
LONG drawPath(HPS hps, LONG id, F draw) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || id != 1 || !t.ps->pathReady) return GPI_ERROR;
        draw(t);
        t.ps->figures.clear();
        t.ps->pathReady = false;
        return GPI_OK;
    });
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL GpiMove(HPS hps, PPOINTL p) {
    PresSpace *ps = findPs(hps);
    if (!ps || !p) return FALSE;
    ps->pos = *p;
    if (recording(ps)) ps->figures.push_back({{double(p->x), double(p->y)}});
    return TRUE;
}

LONG GpiSetPel(HPS hps, PPOINTL p) {
    Target t = target(hps);
    if (!t.ps || !p) return GPI_ERROR;
    if (!t.surf || !t.surf->contains(p->x, p->y)) return GPI_OK;
    paintSpan(*t.surf, int(p->y), int(p->x), int(p->x) + 1,
              solidBrush(t.ps, *t.surf, t.ps->line.color, t.ps->line.mix));
    return GPI_OK;
}

LONG GpiQueryPel(HPS hps, PPOINTL p) {
    Target t = target(hps);
    if (!t.surf || !p || !t.surf->contains(p->x, p->y)) return CLR_ERROR;
    uint32_t rgb = pixelToRgb(t.ps, t.surf->get(int(p->x), int(p->y)), *t.surf);
    return t.ps->rgbMode ? LONG(rgb) : GpiQueryColorIndex(hps, 0, LONG(rgb));
}

LONG GpiLine(HPS hps, PPOINTL p) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || !p) return GPI_ERROR;
        if (recording(t.ps)) {
            recordPoint(t.ps, {double(p->x), double(p->y)});
        } else {
            thinPolyline(t, {t.ps->pos, *p}, false);
        }
        t.ps->pos = *p;
        return GPI_OK;
    });
}

LONG GpiPolyLine(HPS hps, LONG n, PPOINTL pts) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || n < 0 || (n && !pts)) return GPI_ERROR;
        if (n == 0) return GPI_OK;
        if (recording(t.ps)) {
            for (LONG i = 0; i < n; i++) recordPoint(t.ps, {double(pts[i].x), double(pts[i].y)});
        } else {
            std::vector<POINTL> v{t.ps->pos};
            v.insert(v.end(), pts, pts + n);
            thinPolyline(t, v, false);
        }
        t.ps->pos = pts[n - 1];
        return GPI_OK;
    });
}

LONG GpiBox(HPS hps, LONG control, PPOINTL p, LONG lHRound, LONG lVRound) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || !p) return GPI_ERROR;
        double x0 = std::min(t.ps->pos.x, p->x), x1 = std::max(t.ps->pos.x, p->x);
        double y0 = std::min(t.ps->pos.y, p->y), y1 = std::max(t.ps->pos.y, p->y);
        double rx = std::labs(lHRound) / 2.0, ry = std::labs(lVRound) / 2.0;
        bool small = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) < kBoxLimit &&
                     t.ps->line.geomWidth < kBoxLimit;
        if (small && !recording(t.ps) && !generalPathsOnly() && (rx <= 0 || ry <= 0)) {
            if (!t.surf) return GPI_OK;
            RECTL whole{std::min(t.ps->pos.x, p->x), std::min(t.ps->pos.y, p->y), std::max(t.ps->pos.x, p->x),
                        std::max(t.ps->pos.y, p->y)};
            if (control & DRO_FILL) fillBox(t, whole);
            if ((control & DRO_OUTLINE) && t.ps->line.type != LINETYPE_INVISIBLE)
                outlineBox(t, whole, std::max<LONG>(t.ps->line.geomWidth, 1));
            return GPI_OK;
        }
        Figure box = roundedBox(x0, y0, x1, y1, rx, ry);
        if (recording(t.ps)) {
            t.ps->figures.push_back(box);
            return GPI_OK;
        }
        if (control & DRO_FILL) fillFigures(t, {box}, false);
        if ((control & DRO_OUTLINE) && t.surf && t.ps->line.type != LINETYPE_INVISIBLE) {
            double w = std::max<LONG>(t.ps->line.geomWidth, 1);
            SpanSet spans = spansFor(*t.surf, y0, y1);
            std::vector<Figure> ring{box};
            if (x1 - x0 > 2 * w && y1 - y0 > 2 * w)
                ring.push_back(roundedBox(x0 + w, y0 + w, x1 - w, y1 - w, std::max(0.0, rx - w), std::max(0.0, ry - w)));
            scanFigures(ring, false, spans);
            paintLinePixels(t, spans);
        }
        return GPI_OK;
    });
}

LONG GpiPolygons(HPS hps, ULONG count, PPOLYGON polys, ULONG flOptions, ULONG) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || (count && !polys)) return GPI_ERROR;
        std::vector<Figure> figs;
        for (ULONG i = 0; i < count; i++) {
            Figure f;
            if (i == 0) f.push_back({double(t.ps->pos.x), double(t.ps->pos.y)});
            for (ULONG k = 0; k < polys[i].ulPoints; k++)
                f.push_back({double(polys[i].aPointl[k].x), double(polys[i].aPointl[k].y)});
            figs.push_back(f);
        }
        if (recording(t.ps)) {
            t.ps->figures.insert(t.ps->figures.end(), figs.begin(), figs.end());
            return GPI_OK;
        }
        fillFigures(t, figs, (flOptions & POLYGON_WINDING) != 0);
        if (!(flOptions & POLYGON_NOBOUNDARY)) outlineFigures(t, figs);
        return GPI_OK;
    });
}

LONG GpiPartialArc(HPS hps, PPOINTL c, FIXED mult, FIXED start, FIXED sweep) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || !c || sweep < 0) return GPI_ERROR;
        Figure arc = arcPoints(t.ps, *c, fixedToDouble(mult), fixedToDouble(start), fixedToDouble(sweep));
        if (recording(t.ps)) {
            if (!t.ps->figures.empty()) t.ps->figures.back().reserve(t.ps->figures.back().size() + arc.size());
            for (const FPoint &p : arc) recordPoint(t.ps, p);
        } else {
            std::vector<POINTL> v{t.ps->pos};
            for (const FPoint &p : arc) v.push_back(rounded(p));
            thinPolyline(t, v, false);
        }
        t.ps->pos = rounded(arc.back());
        return GPI_OK;
    });
}

LONG GpiFullArc(HPS hps, LONG control, FIXED mult) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps) return GPI_ERROR;
        Figure arc = arcPoints(t.ps, t.ps->pos, fixedToDouble(mult), 0, 360);
        arc.pop_back();
        if (recording(t.ps)) {
            t.ps->figures.push_back(arc);
            return GPI_OK;
        }
        if (control & DRO_FILL) fillFigures(t, {arc}, false);
        if (control & DRO_OUTLINE) outlineFigures(t, {arc});
        return GPI_OK;
    });
}

BOOL GpiBeginPath(HPS hps, LONG id) {
    PresSpace *ps = findPs(hps);
    if (!ps || id != 1 || recording(ps)) return FALSE;
    ps->inPath = true;
    ps->pathReady = false;
    ps->figures.clear();
    return TRUE;
}

BOOL GpiEndPath(HPS hps) {
    PresSpace *ps = findPs(hps);
    if (!ps || !ps->inPath) return FALSE;
    ps->inPath = false;
    ps->pathReady = true;
    return TRUE;
}

LONG GpiStrokePath(HPS hps, LONG id, ULONG) {
    return drawPath(hps, id, [](Target &t) { strokeFigures(t, t.ps->figures); });
}

LONG GpiFillPath(HPS hps, LONG id, LONG opts) {
    return drawPath(hps, id, [&](Target &t) { fillFigures(t, t.ps->figures, (opts & FPATH_WINDING) != 0); });
}

LONG GpiOutlinePath(HPS hps, LONG id, LONG) {
    return drawPath(hps, id, [](Target &t) { outlineFigures(t, t.ps->figures); });
}

BOOL GpiBeginArea(HPS hps, ULONG flOptions) {
    PresSpace *ps = findPs(hps);
    if (!ps || recording(ps)) return FALSE;
    ps->inArea = true;
    ps->areaOptions = flOptions;
    ps->figures.clear();
    return TRUE;
}

LONG GpiEndArea(HPS hps) {
    return guarded<LONG>(GPI_ERROR, [&]() -> LONG {
        Target t = target(hps);
        if (!t.ps || !t.ps->inArea) return GPI_ERROR;
        t.ps->inArea = false;
        std::vector<Figure> figs;
        figs.swap(t.ps->figures);
        fillFigures(t, figs, (t.ps->areaOptions & BA_WINDING) != 0);
        if (t.ps->areaOptions & BA_BOUNDARY) outlineFigures(t, figs);
        return GPI_OK;
    });
}

} // extern "C"
