/*
** pmRegion.h: regions as pure geometry.  A region is a set of disjoint
** rectangles kept in y-x band order; every set operation is computed band
** by band over the union of both operands' y edges, so results are exact
** and canonical (equal sets give equal rectangle lists).  Used for GPI
** regions, update regions of windows and scroll damage.
*/
#ifndef QVPM_REGION_H
#define QVPM_REGION_H

#include "qvpmdef.h"
#include <deque>

namespace qvpm {

bool rectEmpty(const RECTL &r);
RECTL rectIntersect(const RECTL &a, const RECTL &b);

class Region {
public:
    enum Op { Or, And, Xor, Diff };
    Region() = default;
    explicit Region(const RECTL &r);
    bool empty() const { return rects_.empty(); }
    const std::deque<RECTL> &rects() const { return rects_; }
    RECTL box() const; /* zero rect when empty */
    void clear() { rects_.clear(); }
    void set(const RECTL *r, long n);
    void combine(const Region &other, Op op);
    void offset(LONG dx, LONG dy);
    bool containsPoint(LONG x, LONG y) const;
    /* RRGN_OUTSIDE, RRGN_PARTIAL or RRGN_INSIDE style answer: 1, 2, 3 */
    int rectRelation(const RECTL &r) const;
    /* RGN_NULL, RGN_RECT or RGN_COMPLEX: 1, 2, 3 */
    int complexity() const;
    bool operator==(const Region &o) const;

private:
    bool appendToBand(const RECTL &r);
    void joinAround(size_t first, size_t end);
    std::deque<RECTL> rects_; /* a deque: unions at either end are common */
};

Region combine(const Region &a, const Region &b, Region::Op op);

} // namespace qvpm

#endif
