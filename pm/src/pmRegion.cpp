/*
** pmRegion.cpp: the band algorithm behind Region.  For each horizontal band
** between consecutive y edges of both operands the x intervals of each side
** are merged with the boolean operation; vertically adjacent bands with the
** same intervals are coalesced so the result stays canonical.
*/
#include "pmRegion.h"

#include <algorithm>

namespace qvpm {

bool rectEmpty(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

RECTL rectIntersect(const RECTL &a, const RECTL &b) {
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
            std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    if (rectEmpty(r)) r = RECTL{0, 0, 0, 0};
    return r;
}

namespace {

using Interval = std::pair<LONG, LONG>;

/* Sorted, merged x intervals of the rectangles covering band [y0,y1). */
std::vector<Interval> bandIntervals(const std::vector<RECTL> &rs, LONG y0, LONG y1) {
    std::vector<Interval> iv;
    for (const RECTL &r : rs)
        if (r.yBottom <= y0 && r.yTop >= y1) iv.push_back({r.xLeft, r.xRight});
    std::sort(iv.begin(), iv.end());
    std::vector<Interval> out;
    for (const Interval &i : iv) {
        if (!out.empty() && i.first <= out.back().second)
            out.back().second = std::max(out.back().second, i.second);
        else
            out.push_back(i);
    }
    return out;
}

bool inside(const std::vector<Interval> &iv, LONG x) {
    for (const Interval &i : iv)
        if (x >= i.first && x < i.second) return true;
    return false;
}

bool apply(Region::Op op, bool a, bool b) {
    switch (op) {
    case Region::Or: return a || b;
    case Region::And: return a && b;
    case Region::Xor: return a != b;
    case Region::Diff: return a && !b;
    }
    return false;
}

/* Combine two interval lists of one band by sweeping their edges. */
std::vector<Interval> combineBand(const std::vector<Interval> &a,
                                  const std::vector<Interval> &b, Region::Op op) {
    std::vector<LONG> xs;
    for (const Interval &i : a) xs.insert(xs.end(), {i.first, i.second});
    for (const Interval &i : b) xs.insert(xs.end(), {i.first, i.second});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Interval> out;
    for (size_t k = 0; k + 1 < xs.size(); k++) {
        if (!apply(op, inside(a, xs[k]), inside(b, xs[k]))) continue;
        if (!out.empty() && out.back().second == xs[k])
            out.back().second = xs[k + 1];
        else
            out.push_back({xs[k], xs[k + 1]});
    }
    return out;
}

std::vector<LONG> yEdges(const std::vector<RECTL> &a, const std::vector<RECTL> &b) {
    std::vector<LONG> ys;
    for (const RECTL &r : a) ys.insert(ys.end(), {r.yBottom, r.yTop});
    for (const RECTL &r : b) ys.insert(ys.end(), {r.yBottom, r.yTop});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    return ys;
}

} // namespace

Region::Region(const RECTL &r) {
    if (!rectEmpty(r)) rects_.push_back(r);
}

RECTL Region::box() const {
    if (rects_.empty()) return RECTL{0, 0, 0, 0};
    RECTL b = rects_[0];
    for (const RECTL &r : rects_) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

void Region::set(const RECTL *r, long n) {
    Region acc;
    for (long i = 0; i < n; i++) acc.combine(Region(r[i]), Or);
    *this = acc;
}

void Region::combine(const Region &other, Op op) {
    std::vector<LONG> ys = yEdges(rects_, other.rects_);
    std::vector<RECTL> out;
    std::vector<Interval> prev; /* intervals of the band just emitted */
    size_t prevStart = 0;       /* first rect of that band in out */
    for (size_t k = 0; k + 1 < ys.size(); k++) {
        std::vector<Interval> iv = combineBand(bandIntervals(rects_, ys[k], ys[k + 1]),
                                               bandIntervals(other.rects_, ys[k], ys[k + 1]), op);
        bool adjacent = !out.empty() && out.back().yTop == ys[k];
        if (!iv.empty() && adjacent && iv == prev) {
            for (size_t j = prevStart; j < out.size(); j++) out[j].yTop = ys[k + 1];
            continue;
        }
        prevStart = out.size();
        for (const Interval &i : iv) out.push_back(RECTL{i.first, ys[k], i.second, ys[k + 1]});
        prev = iv;
    }
    rects_.swap(out);
}

void Region::offset(LONG dx, LONG dy) {
    for (RECTL &r : rects_) {
        r.xLeft += dx;
        r.xRight += dx;
        r.yBottom += dy;
        r.yTop += dy;
    }
}

bool Region::containsPoint(LONG x, LONG y) const {
    for (const RECTL &r : rects_)
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
    return false;
}

int Region::rectRelation(const RECTL &r) const {
    Region probe(r);
    Region in = qvpm::combine(probe, *this, And);
    if (in.empty()) return 1;
    return in == probe ? 3 : 2;
}

int Region::complexity() const {
    if (rects_.empty()) return 1;
    return rects_.size() == 1 ? 2 : 3;
}

bool Region::operator==(const Region &o) const {
    if (rects_.size() != o.rects_.size()) return false;
    for (size_t i = 0; i < rects_.size(); i++) {
        const RECTL &a = rects_[i], &b = o.rects_[i];
        if (a.xLeft != b.xLeft || a.xRight != b.xRight || a.yBottom != b.yBottom || a.yTop != b.yTop)
            return false;
    }
    return true;
}

Region combine(const Region &a, const Region &b, Region::Op op) {
    Region r = a;
    r.combine(b, op);
    return r;
}

} // namespace qvpm
