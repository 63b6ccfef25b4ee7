/*
** pmScan.cpp: the polygon scan converter, the thin-line stepper and the
** geometric stroker.  The stroker turns each segment into a rectangle,
** each line end into a square or round cap and each joint into a bevel,
** mitre or round piece, all oriented the same way, so the non-zero rule
** fills their union and no pixel is painted twice.
*/
#include "pmScan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

namespace qvpm {

namespace {

struct Edge {
    double x0, y0, x1, y1;
    int dir; /* +1 upwards, -1 downwards */
};

struct Crossing {
    double x;
    int dir;
    bool operator<(const Crossing &o) const { return x < o.x; }
};

std::vector<Edge> collectEdges(const std::vector<Figure> &figs, double &ymin, double &ymax) {
    std::vector<Edge> edges;
    ymin = 1e18;
    ymax = -1e18;
    for (const Figure &f : figs) {
        size_t n = f.size();
        for (size_t i = 0; i < n && n > 2; i++) {
            FPoint a = f[i], b = f[(i + 1) % n];
            ymin = std::min({ymin, a.y, b.y});
            ymax = std::max({ymax, a.y, b.y});
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
    return edges;
}

void emitRow(std::vector<Crossing> &xs, bool winding, int y, SpanSet &out) {
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
        wind += winding ? xs[i].dir : 1;
        bool in = winding ? wind != 0 : (wind & 1) != 0;
        if (!in) continue;
        out.add(y, firstPixelRightOf(xs[i].x), firstPixelRightOf(xs[i + 1].x));
    }
}



} // namespace

void scanFigures(const std::vector<Figure> &figs, bool winding, SpanSet &out) {
    double ymin, ymax;
    std::vector<Edge> edges = collectEdges(figs, ymin, ymax);
    if (edges.empty()) return;
    /* the rows are bounded in double first: a figure may reach past the int range */
    double lo = std::max(double(out.yMin()), std::floor(ymin)), hi = std::min(double(out.yMax()), std::ceil(ymax) + 1);
    if (lo >= hi) return;
    int y0 = int(lo), y1 = int(hi);
    std::vector<const Edge *> active;
    std::vector<Crossing> xs;
    size_t next = 0;
    for (int y = y0; y < y1; y++) {
        double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge *e) { return e->y1 <= yc; }),
                     active.end());
        xs.clear();
        for (const Edge *e : active)
            if (e->y0 <= yc && yc < e->y1)
                xs.push_back({crossingAt(e->x0, e->y0, e->x1, e->y1, yc), e->dir});
        emitRow(xs, winding, y, out);
        if (next >= edges.size() && active.empty()) break;
    }
}

/* With at most two crossings a row, both fill rules give the one span
** between them, which is what scanFigures adds.  Each edge hands its
** crossings to the rows whose centres it meets, under the same half-open
** test as there, so the work is the edges plus the rows. */
namespace {

template <class Figs>
bool scanSimple(const Figs &figs, int yMin, int yMax, RowSpans &out) {
    out.rows = 0;
    double ymin = 1e18, ymax = -1e18;
    bool any = false;
    for (const Figure &f : figs) {
        if (f.size() <= 2) continue;
        any = true;
        for (const FPoint &p : f) {
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    }
    if (!any) return true;
    if (!(ymin <= ymax)) return false;
    double lo = std::max(double(yMin), std::floor(ymin)), hi = std::min(double(yMax), std::ceil(ymax) + 1);
    if (lo >= hi) return true;
    if (hi - lo > RowSpans::kMaxRows) return false;
    int y0 = int(lo), rows = int(hi - lo);
    int count[RowSpans::kMaxRows];
    double xs[RowSpans::kMaxRows][2];
    std::fill(count, count + rows, 0);
    for (const Figure &f : figs) {
        size_t n = f.size();
        if (n <= 2) continue;
        for (size_t i = 0; i < n; i++) {
            FPoint a = f[i == 0 ? n - 1 : i - 1], b = f[i];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            /* rows r with a.y <= y0 + r + 0.5 < b.y, found from a guess */
            long long first = std::clamp<long long>((long long)firstPixelRightOf(a.y) - y0, 0, rows);
            long long last = std::clamp<long long>((long long)firstPixelRightOf(b.y) - y0, first, rows);
            int r = int(first), end = int(last);
            while (r > 0 && a.y <= y0 + (r - 1) + 0.5) r--;
            while (r < rows && !(a.y <= y0 + r + 0.5)) r++;
            while (end < rows && y0 + end + 0.5 < b.y) end++;
            while (end > r && !(y0 + (end - 1) + 0.5 < b.y)) end--;
            for (; r < end; r++) {
                if (count[r] == 2) return false;
                xs[r][count[r]++] = crossingAt(a.x, a.y, b.x, b.y, y0 + r + 0.5);
            }
        }
    }
    out.y0 = y0;
    for (int r = 0; r < rows; r++) {
        out.x[r][0] = out.x[r][1] = 0;
        if (count[r] < 2) continue;
        out.x[r][0] = firstPixelRightOf(std::min(xs[r][0], xs[r][1]));
        out.x[r][1] = firstPixelRightOf(std::max(xs[r][0], xs[r][1]));
    }
    out.rows = rows;
    return true;
}

} // namespace

bool scanSimpleFigures(const std::vector<Figure> &figs, int yMin, int yMax, RowSpans &out) {
    return scanSimple(figs, yMin, yMax, out);
}

bool scanSimpleFigure(const Figure &fig, int yMin, int yMax, RowSpans &out) {
    return scanSimple(std::span<const Figure>(&fig, 1), yMin, yMax, out);
}

namespace {

/* On/off run lengths of each line type, starting with a run that draws. */
struct DashPattern {
    LONG type;
    int runs[6];
    int count;
};

const DashPattern kDashes[] = {
    {LINETYPE_DOT, {1, 2}, 2},
    {LINETYPE_SHORTDASH, {4, 4}, 2},
    {LINETYPE_DASHDOT, {8, 3, 1, 3}, 4},
    {LINETYPE_DOUBLEDOT, {1, 2, 1, 4}, 4},
    {LINETYPE_LONGDASH, {12, 4}, 2},
    {LINETYPE_DASHDOUBLEDOT, {8, 3, 1, 3, 1, 3}, 6},
    {LINETYPE_ALTERNATE, {1, 1}, 2},
};

/* A multiple of every period above (3, 8, 15, 16, 19, 2): the phase is kept
** below it, so it never overflows and means the same in every pattern. */
constexpr long kDashPeriods = 16 * 3 * 5 * 19;

bool dashOn(DashState &d) {
    if (d.type == LINETYPE_INVISIBLE) return false;
    for (const DashPattern &p : kDashes) {
        if (p.type != d.type) continue;
        int period = 0;
        for (int i = 0; i < p.count; i++) period += p.runs[i];
        int at = d.phase % period;
        d.phase = int((d.phase + 1) % kDashPeriods);
        for (int i = 0; i < p.count; i++) {
            if (at < p.runs[i]) return (i & 1) == 0;
            at -= p.runs[i];
        }
    }
    d.phase = int((d.phase + 1) % kDashPeriods);
    return true;
}

} // namespace

bool FBox::meets(const Figure &f) const {
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    for (const FPoint &p : f) {
        lx = std::min(lx, p.x);
        ly = std::min(ly, p.y);
        hx = std::max(hx, p.x);
        hy = std::max(hy, p.y);
    }
    return hx >= x0 && lx <= x1 && hy >= y0 && ly <= y1;
}

namespace {

/* The signed distances of the box corners left of the edge a-b (inside,
** for a counter-clockwise piece), nearest and farthest; false for an edge
** of no length. */
bool cornerDistances(FPoint a, FPoint b, const FBox &box, double &nearest, double &farthest) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return false;
    nearest = 1e300;
    farthest = -1e300;
    for (FPoint c : {FPoint{box.x0, box.y0}, FPoint{box.x1, box.y0}, FPoint{box.x1, box.y1}, FPoint{box.x0, box.y1}}) {
        double d = (dx * (c.y - a.y) - dy * (c.x - a.x)) / len;
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    return true;
}

} // namespace

PieceInBox pieceInBox(const Figure &piece, const FBox &box, double margin, HalfPlaneEdge &edge) {
    if (piece.size() < 3) return PieceInBox::Other;
    size_t meeting = 0, at = 0;
    for (size_t i = 0; i < piece.size(); i++) {
        double nearest, farthest;
        if (!cornerDistances(piece[i], piece[(i + 1) % piece.size()], box, nearest, farthest))
            return PieceInBox::Other;
        if (farthest <= -margin) return PieceInBox::Misses;
        if (!(nearest >= margin)) {
            meeting++;
            at = i;
        }
    }
    if (meeting == 0) return PieceInBox::Covers;
    FPoint a = piece[at], b = piece[(at + 1) % piece.size()];
    if (meeting > 1 || a.y == b.y) return PieceInBox::Other;
    edge = a.y < b.y ? HalfPlaneEdge{a, b, true} : HalfPlaneEdge{b, a, false};
    return PieceInBox::HalfPlane;
}

std::vector<Figure> dashPieces(const Figure &line, LONG type, double unit, const FBox *keep) {
    if (type == LINETYPE_INVISIBLE) return {};
    const DashPattern *pat = nullptr;
    for (const DashPattern &p : kDashes)
        if (p.type == type) pat = &p;
    if (!pat || line.size() < 2 || unit <= 0) return {line};
    std::vector<Figure> out;
    int run = 0;
    double left = pat->runs[0] * unit; /* length still to go in this run */
    Figure piece{line[0]};
    for (size_t i = 0; i + 1 < line.size(); i++) {
        FPoint a = line[i], b = line[i + 1];
        double len = std::hypot(b.x - a.x, b.y - a.y), at = 0;
        while (len - at > left) {
            at += left;
            FPoint p{a.x + (b.x - a.x) * at / len, a.y + (b.y - a.y) * at / len};
            if ((run & 1) == 0) {
                piece.push_back(p);
                if (!keep || keep->meets(piece)) out.push_back(piece);
            }
            piece = {p};
            run = (run + 1) % pat->count;
            left = pat->runs[run] * unit;
        }
        left -= len - at;
        if ((run & 1) == 0) piece.push_back(b);
        else piece = {b};
    }
    if ((run & 1) == 0 && piece.size() > 1 && (!keep || keep->meets(piece))) out.push_back(piece);
    return out;
}

void scanThinLine(POINTL a, POINTL b, DashState &dash, SpanSet &out) {
    if ((a.y < out.yMin() && b.y < out.yMin()) || (a.y >= out.yMax() && b.y >= out.yMax()) ||
        (a.x < out.xMin() && b.x < out.xMin()) || (a.x >= out.xMax() && b.x >= out.xMax())) {
        /* Nothing of it can show: only the dash pattern moves on, by one
        ** step per pixel the line has. */
        long steps = std::max(std::labs(long(b.x) - a.x), std::labs(long(b.y) - a.y)) + 1;
        dash.phase = int((dash.phase + steps) % kDashPeriods);
        return;
    }
    walkLine(a, b, [&](LONG x, LONG y) {
        if (dashOn(dash)) out.add(int(y), int(x), int(x) + 1);
    });
}

namespace {

FPoint add(FPoint a, FPoint b) { return {a.x + b.x, a.y + b.y}; }
FPoint sub(FPoint a, FPoint b) { return {a.x - b.x, a.y - b.y}; }
FPoint scale(FPoint a, double k) { return {a.x * k, a.y * k}; }

/* Counter-clockwise orientation for every piece, so the union fills. */
Figure ccw(Figure f) {
    double area = 0;
    for (size_t i = 0; i < f.size(); i++) {
        const FPoint &p = f[i], &q = f[(i + 1) % f.size()];
        area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) std::reverse(f.begin(), f.end());
    return f;
}

Figure disc(FPoint c, double r) {
    int n = curveSteps(r * 4, 12);
    Figure f;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        f.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return f;
}

FPoint unitNormal(FPoint a, FPoint b) {
    FPoint d = sub(b, a);
    double len = std::hypot(d.x, d.y);
    return len > 0 ? FPoint{-d.y / len, d.x / len} : FPoint{0, 1};
}

void segmentPiece(FPoint a, FPoint b, double hw, double extA, double extB, std::vector<Figure> &out) {
    FPoint d = sub(b, a);
    double len = std::hypot(d.x, d.y);
    FPoint u = len > 0 ? scale(d, 1 / len) : FPoint{1, 0};
    FPoint n{-u.y * hw, u.x * hw};
    FPoint a2 = sub(a, scale(u, extA)), b2 = add(b, scale(u, extB));
    out.push_back(ccw({add(a2, n), sub(a2, n), sub(b2, n), add(b2, n)}));
}

/* A round join or cap: the disc of radius r about c, a polygon of as many
** sides as its size asks for.  Given a box that is all that can show, a
** disc that surely holds the whole box is the box, and one that surely
** misses it is nothing: the pixels are the same, and a pen far wider than
** the window does not make tens of thousands of vertices a joint. */
void roundPiece(FPoint c, double r, const FBox *clip, std::vector<Figure> &out) {
    if (clip) {
        int n = curveSteps(r * 4, 12);
        double inner = r * std::cos(M_PI / n); /* the polygon's least radius */
        double fx = std::max(std::fabs(clip->x0 - c.x), std::fabs(clip->x1 - c.x));
        double fy = std::max(std::fabs(clip->y0 - c.y), std::fabs(clip->y1 - c.y));
        if (std::sqrt(fx * fx + fy * fy) < inner - 1) {
            out.push_back({{clip->x0, clip->y0}, {clip->x1, clip->y0}, {clip->x1, clip->y1}, {clip->x0, clip->y1}});
            return;
        }
        double nx = std::max({0.0, clip->x0 - c.x, c.x - clip->x1}), ny = std::max({0.0, clip->y0 - c.y, c.y - clip->y1});
        if (std::sqrt(nx * nx + ny * ny) > r + 1) return;
    }
    out.push_back(ccw(disc(c, r)));
}

void joinPiece(FPoint p, FPoint prev, FPoint next, double hw, LONG join, const FBox *clip, std::vector<Figure> &out) {
    if (join == LINEJOIN_ROUND) {
        roundPiece(p, hw, clip, out);
        return;
    }
    FPoint n1 = scale(unitNormal(prev, p), hw), n2 = scale(unitNormal(p, next), hw);
    double turn = n1.x * n2.y - n1.y * n2.x;
    if (std::fabs(turn) < 1e-12) return;
    if (turn < 0) {
        n1 = scale(n1, -1);
        n2 = scale(n2, -1);
    }
    /* outer side is opposite the turn */
    FPoint o1 = sub(p, n1), o2 = sub(p, n2);
    if (join == LINEJOIN_MITRE) {
        FPoint bis = scale(add(n1, n2), 0.5);
        double bl = std::hypot(bis.x, bis.y);
        double k = bl > 1e-9 ? (hw * hw) / (bl * bl) : 0;
        if (k > 0 && k * bl <= 10 * hw) {
            out.push_back(ccw({p, o1, sub(p, scale(bis, k)), o2}));
            return;
        }
    }
    out.push_back(ccw({p, o1, o2}));
}

void capPiece(FPoint p, double hw, LONG end, const FBox *clip, std::vector<Figure> &out) {
    if (end == LINEEND_ROUND) roundPiece(p, hw, clip, out);
}

} // namespace

std::vector<Figure> strokeOutline(const Figure &in, bool closed, double width, LONG end, LONG join,
                                  const FBox *clip) {
    std::vector<Figure> out;
    Figure line;
    for (const FPoint &p : in) /* pixel points become pixel centres */
        if (line.empty() || line.back().x != p.x + 0.5 || line.back().y != p.y + 0.5)
            line.push_back({p.x + 0.5, p.y + 0.5});
    double hw = width / 2;
    if (line.size() == 1) {
        if (end == LINEEND_ROUND) roundPiece(line[0], hw, clip, out);
        else if (end == LINEEND_SQUARE) segmentPiece(line[0], line[0], hw, hw, hw, out);
        return out;
    }
    size_t segs = closed ? line.size() : line.size() - 1;
    double ext = (!closed && end == LINEEND_SQUARE) ? hw : 0;
    for (size_t i = 0; i < segs; i++) {
        FPoint a = line[i], b = line[(i + 1) % line.size()];
        segmentPiece(a, b, hw, i == 0 ? ext : 0, i + 1 == segs ? ext : 0, out);
    }
    size_t n = line.size();
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); i++)
        joinPiece(line[i], line[(i + n - 1) % n], line[(i + 1) % n], hw, join, clip, out);
    if (!closed) {
        capPiece(line.front(), hw, end, clip, out);
        capPiece(line.back(), hw, end, clip, out);
    }
    return out;
}

} // namespace qvpm
