/*
** pmRegionApi.cpp: the GPI region calls over the geometry of pmRegion.
** Regions are not tied to a PS (the hps argument is only checked when
** given); an empty region reads back a zero box.
*/
#include <algorithm>

#include "pmPs.h"

using namespace qvpm;

namespace {

// Resolves region handles to RegionObj entries and runs the Region geometry on the rgn each one
// holds. Creation hands a new object to the table behind handles(), and destruction removes it
// from there. Handles and pointers are checked before a region is touched, so a call that fails on
// them leaves the regions as they were.
RegionObj *findRegion(HRGN h) { return lookup<RegionObj>(h); }

Region::Op toOp(LONG mode, bool &ok) {
    ok = true;
    switch (mode) {
    case CRGN_OR: return Region::Or;
    case CRGN_AND: return Region::And;
    case CRGN_XOR: return Region::Xor;
    case CRGN_DIFF: return Region::Diff;
    // Copy has no set operation, so Or is only a filler here; the caller must test for CRGN_COPY
    // before using the result.
    default: ok = mode == CRGN_COPY; return Region::Or;
    }
}

} // namespace

extern "C" {

HRGN GpiCreateRegion(HPS, LONG n, const RECTL *rects) {
    // A count of zero is valid even with a null array and gives an empty region.
    if (n < 0 || (n && !rects)) return RGN_ERROR;
    auto r = std::make_unique<RegionObj>();
    r->rgn.set(rects, n);
    return handles().add(std::move(r));
}

BOOL GpiDestroyRegion(HPS, HRGN h) {
    if (!findRegion(h)) return FALSE;
    handles().remove(h);
    return TRUE;
}

BOOL GpiSetRegion(HPS, HRGN h, LONG n, const RECTL *rects) {
    RegionObj *r = findRegion(h);
    if (!r || n < 0 || (n && !rects)) return FALSE;
    r->rgn.set(rects, n);
    return TRUE;
}

LONG GpiCombineRegion(HPS, HRGN dst, HRGN a, HRGN b, LONG mode) {
    RegionObj *d = findRegion(dst), *ra = findRegion(a), *rb = findRegion(b);
    bool ok;
    Region::Op op = toOp(mode, ok);
    if (!d || !ra || !ok || (mode != CRGN_COPY && !rb)) return RGN_ERROR;
    // The in-place branch excludes d == rb because Region::combine edits its own rectangles while
    // reading the other operand's.
    if (mode == CRGN_COPY)
        d->rgn = ra->rgn;
    else if (d == ra && d != rb)
        d->rgn.combine(rb->rgn, op); /* in place: no copy of a large region for a small change */
    else
        d->rgn = combine(ra->rgn, rb->rgn, op);
    return d->rgn.complexity();
}

LONG GpiQueryRegionBox(HPS, HRGN h, PRECTL box) {
    RegionObj *r = findRegion(h);
    if (!r || !box) return RGN_ERROR;
    *box = r->rgn.box();
    return r->rgn.complexity();
}

LONG GpiRectInRegion(HPS, HRGN h, const RECTL *rc) {
    RegionObj *r = findRegion(h);
    if (!r || !rc) return RRGN_ERROR;
    if (rectEmpty(*rc)) return RRGN_OUTSIDE;
    return r->rgn.rectRelation(*rc);
}

LONG GpiPtInRegion(HPS, HRGN h, const POINTL *p) {
    RegionObj *r = findRegion(h);
    if (!r || !p) return PRGN_ERROR;
    // Right and top edges are outside: a region spanning 0 to 10 holds 0 but not 10.
    return r->rgn.containsPoint(p->x, p->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

BOOL GpiOffsetRegion(HPS, HRGN h, const POINTL *off) {
    RegionObj *r = findRegion(h);
    if (!r || !off) return FALSE;
    r->rgn.offset(off->x, off->y);
    return TRUE;
}

LONG GpiQueryRegionRects(HPS, HRGN h, const RECTL *bound, PLONG pcRects, LONG cMax, PRECTL out) {
    RegionObj *r = findRegion(h);
    if (!r || !pcRects) return FALSE;
    // Rectangles are cut to the bound, not returned whole.
    Region clip = bound ? combine(r->rgn, Region(*bound), Region::And) : r->rgn;
    const auto &rs = clip.rects();
    // With 5 rectangles and cMax 3, three are written but the count reports 5, so a null out can
    // ask for the size first.
    LONG n = std::min<LONG>(LONG(rs.size()), cMax);
    for (LONG i = 0; out && i < n; i++) out[i] = rs[size_t(i)];
    *pcRects = LONG(rs.size());
    return TRUE;
}

} // extern "C"
