/*
** pmRegion.cpp: the band algorithm behind Region.  Both operands are walked
** band by band at once; in each y range between their band edges the x
** intervals of each side are merged with the boolean operation in one sweep,
** and vertically adjacent bands with the same intervals are coalesced so the
** result stays canonical.
*/
#include "pmRegion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
using Rects = std::deque<RECTL>;

bool apply(Region::Op op, bool a, bool b) {
    switch (op) {
    case Region::Or: return a || b;
    case Region::And: return a && b;
    case Region::Xor: return a != b;
    case Region::Diff: return a && !b;
    }
    return false;
}

/* A band of a region: rectangles [begin, end) of one y range. */
struct Band {
    LONG y0, y1;
    size_t begin, end;
};

/* The bands of the rectangles [begin, end) of a canonical list. */
std::vector<Band> bandsOf(const Rects &rs, size_t begin, size_t end) {
    std::vector<Band> bands;
    for (size_t i = begin; i < end; i++) {
        if (bands.empty() || rs[i].yBottom != bands.back().y0)
            bands.push_back(Band{rs[i].yBottom, rs[i].yTop, i, i + 1});
        else
            bands.back().end = i + 1;
    }
    return bands;
}

/* Appends [x0, x1) to a sorted interval list, joining one it touches. */
void addInterval(std::vector<Interval> &out, LONG x0, LONG x1) {
    if (x1 <= x0) return;
    if (!out.empty() && out.back().second >= x0)
        out.back().second = std::max(out.back().second, x1);
    else
        out.push_back({x0, x1});
}

/* Combines the x intervals of a band of a (or none) with one of b (or
** none) by one sweep over their edges, both lists being sorted and
** disjoint. */
void combineBand(const Rects &a, const Band *ba, const Rects &b, const Band *bb, Region::Op op,
                 std::vector<Interval> &out) {
    out.clear();
    size_t i = ba ? ba->begin : 0, iEnd = ba ? ba->end : 0;
    size_t j = bb ? bb->begin : 0, jEnd = bb ? bb->end : 0;
    bool inA = false, inB = false, was = false;
    int64_t start = 0;
    const int64_t none = INT64_MAX;
    for (;;) {
        int64_t xa = i < iEnd ? (inA ? a[i].xRight : a[i].xLeft) : none;
        int64_t xb = j < jEnd ? (inB ? b[j].xRight : b[j].xLeft) : none;
        int64_t x = std::min(xa, xb);
        if (x == none) break;
        if (xa == x && (inA = !inA) == false) i++;
        if (xb == x && (inB = !inB) == false) j++;
        bool now = apply(op, inA, inB);
        if (now == was) continue;
        if (now) start = x;
        else addInterval(out, LONG(start), LONG(x));
        was = now;
    }
}

/*
** The combination of the bands of a and b over the y range both lists
** cover, band by band, with vertically adjacent bands of the same
** intervals joined: canonical rectangles in band order.
*/
Rects sweep(const Rects &a, const std::vector<Band> &A, const Rects &b, const std::vector<Band> &B, Region::Op op) {
    Rects out;
    std::vector<Interval> iv, prev;
    size_t prevStart = 0, i = 0, j = 0;
    const int64_t none = INT64_MAX;
    int64_t y = INT64_MIN;
    while (i < A.size() || j < B.size()) {
        int64_t aBottom = i < A.size() ? A[i].y0 : none, bBottom = j < B.size() ? B[j].y0 : none;
        int64_t lo = std::max(y, std::min(aBottom, bBottom));
        bool inA = aBottom <= lo, inB = bBottom <= lo;
        int64_t hi = std::min(inA ? int64_t(A[i].y1) : aBottom, inB ? int64_t(B[j].y1) : bBottom);
        combineBand(a, inA ? &A[i] : nullptr, b, inB ? &B[j] : nullptr, op, iv);
        bool adjacent = !out.empty() && out.back().yTop == lo;
        if (!iv.empty() && adjacent && iv == prev) {
            for (size_t k = prevStart; k < out.size(); k++) out[k].yTop = LONG(hi);
        } else {
            prevStart = out.size();
            for (const Interval &x : iv) out.push_back(RECTL{x.first, LONG(lo), x.second, LONG(hi)});
            prev = iv;
        }
        y = hi;
        if (inA && A[i].y1 == hi) i++;
        if (inB && B[j].y1 == hi) j++;
    }
    return out;
}

/* The first rectangle of a band order list whose band ends above y. */
size_t firstEndingAbove(const Rects &rs, LONG y) {
    return size_t(std::partition_point(rs.begin(), rs.end(), [y](const RECTL &r) { return r.yTop <= y; }) -
                  rs.begin());
}

/* The first rectangle of a band order list whose band starts at y or above. */
size_t firstStartingFrom(const Rects &rs, LONG y) {
    return size_t(std::partition_point(rs.begin(), rs.end(), [y](const RECTL &r) { return r.yBottom < y; }) -
                  rs.begin());
}

/* The start of the band before the rectangle at i (i itself at 0). */
size_t bandBefore(const Rects &rs, size_t i) {
    if (i == 0) return 0;
    size_t k = i - 1;
    while (k > 0 && rs[k - 1].yBottom == rs[k].yBottom) k--;
    return k;
}

/* The end of the band of the rectangle at i (i itself at the end). */
size_t bandAfter(const Rects &rs, size_t i) {
    if (i >= rs.size()) return rs.size();
    size_t k = i + 1;
    while (k < rs.size() && rs[k].yBottom == rs[i].yBottom) k++;
    return k;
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

/*
** Only the bands of this region that meet the other's y range can change
** (for And the rest goes): they are worked out again with one band on each
** side, where the new bands may join the old ones, and put back in place.
** A union of a rectangle at either end of the region so costs that band
** and not the whole region.
*/
void Region::combine(const Region &other, Op op) {
    if (op == Or && other.rects_.size() == 1 && appendToBand(other.rects_.front())) return;
    if (other.rects_.empty()) {
        if (op == And) rects_.clear();
        return;
    }
    if (rects_.empty() || op == And) {
        std::vector<Band> A = bandsOf(rects_, 0, rects_.size()), B = bandsOf(other.rects_, 0, other.rects_.size());
        rects_ = sweep(rects_, A, other.rects_, B, op);
        return;
    }
    LONG y0 = other.rects_.front().yBottom, y1 = other.rects_.back().yTop;
    size_t lo = bandBefore(rects_, firstEndingAbove(rects_, y0));
    size_t hi = bandAfter(rects_, firstStartingFrom(rects_, y1));
    std::vector<Band> A = bandsOf(rects_, lo, hi), B = bandsOf(other.rects_, 0, other.rects_.size());
    Rects middle = sweep(rects_, A, other.rects_, B, op);
    rects_.erase(rects_.begin() + long(lo), rects_.begin() + long(hi));
    rects_.insert(rects_.begin() + long(lo), middle.begin(), middle.end());
}

/*
** A rectangle of the very y range of a band, at or past its right end, as
** a row's pieces come left to right: added after the band's last one (or
** joined to it), the band then joined with a neighbour it now equals.
** False, with nothing done, for any other rectangle.
*/
bool Region::appendToBand(const RECTL &r) {
    size_t first = firstEndingAbove(rects_, r.yBottom);
    if (first >= rects_.size() || rects_[first].yBottom != r.yBottom || rects_[first].yTop != r.yTop) return false;
    size_t end = firstStartingFrom(rects_, r.yTop);
    RECTL &last = rects_[end - 1];
    if (r.xLeft < last.xRight) return false;
    if (r.xLeft == last.xRight) {
        last.xRight = r.xRight;
    } else {
        rects_.insert(rects_.begin() + long(end), r);
        end++;
    }
    joinAround(first, end);
    return true;
}

/*
** Joins the band [first, end) with the band just above and then the one
** just below when they touch it and hold the same intervals; a band of
** another count is told apart without a look at its intervals.
*/
void Region::joinAround(size_t first, size_t end) {
    size_t n = end - first;
    auto same = [this, n](size_t a, size_t b) {
        for (size_t k = 0; k < n; k++)
            if (rects_[a + k].xLeft != rects_[b + k].xLeft || rects_[a + k].xRight != rects_[b + k].xRight)
                return false;
        return true;
    };
    if (end + n <= rects_.size() && rects_[end].yBottom == rects_[first].yTop &&
        rects_[end + n - 1].yBottom == rects_[end].yBottom &&
        (end + n == rects_.size() || rects_[end + n].yBottom != rects_[end].yBottom) && same(first, end)) {
        for (size_t k = end; k < end + n; k++) rects_[k].yBottom = rects_[first].yBottom;
        rects_.erase(rects_.begin() + long(first), rects_.begin() + long(end));
    }
    if (first < n) return;
    size_t below = first - n;
    if (rects_[first - 1].yTop == rects_[first].yBottom && rects_[below].yBottom == rects_[first - 1].yBottom &&
        (below == 0 || rects_[below - 1].yBottom != rects_[below].yBottom) && same(below, first)) {
        for (size_t k = first; k < first + n; k++) rects_[k].yBottom = rects_[below].yBottom;
        rects_.erase(rects_.begin() + long(below), rects_.begin() + long(first));
    }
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
