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
std::vector<Figure> addSimplePieces(std::vector<Figure> pieces, const RECTL &bd, SpanSet &spans) {
    std::vector<Figure> rest, one(1);
    RowSpans rows;
    int y0 = int(bd.yBottom);
    std::vector<std::pair<int, int>> open(size_t(std::max<LONG>(0, bd.yTop - bd.yBottom)), {0, 0});
    for (Figure &p : pieces) {
        one[0] = std::move(p);
        if (!scanSimpleFigures(one, int(bd.yBottom), int(bd.yTop), rows)) {
            rest.push_back(std::move(one[0]));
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
    bool shortcuts = !generalPathsOnly();
    for (const Figure &f : figs)
        for (const Figure &dash : dashPieces(f, l.type, w, &keep))
            for (Figure &p : strokeOutline(dash, false, w, l.end, l.join)) {
                if (shortcuts && coversBox(p, surface, kSureMargin)) {
                    paintRect(*t.surf, bd, b);
                    return;
                }
                if (surface.meets(p) && !(shortcuts && clearOfBox(p, surface, kSureMargin)))
                    pieces.push_back(std::move(p));
            }
    SpanSet spans = spansFor(*t.surf, pieces);
    if (shortcuts) pieces = addSimplePieces(std::move(pieces), bd, spans);
    scanFigures(pieces, true, spans);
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

/* Points of an arc on the ellipse of the arc parameters, end points included. */
Figure arcPoints(const PresSpace *ps, POINTL c, double mult, double start, double sweep) {
    const ARCPARAMS &a = ps->arc;
    double radius = mult * std::max(std::labs(a.lP), std::labs(a.lQ));
    int n = curveSteps(std::fabs(sweep) / 360.0 * std::max(16.0, radius * 2 * M_PI / 3), 4);
    Figure f;
    f.reserve(size_t(n) + 1);
    for (const FPoint &cs : arcAngles(start, sweep, n)) {
        double ct = cs.x, st = cs.y;
        f.push_back({c.x + mult * (a.lP * ct + a.lR * st), c.y + mult * (a.lS * ct + a.lQ * st)});
    }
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
