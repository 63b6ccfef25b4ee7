/*
** pmRaster.cpp: row-wise evaluation of raster operations and brushes.  The
** generic path builds the result from the code's minterms with whole-word
** bit operations; copies, fills, inversions and xors have direct loops.
*/
#include "pmRaster.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pmRegion.h"
#include "qvpmgpi.h"

namespace qvpm {

namespace {

/* Ternary codes of FM_ZERO .. FM_ONE and the low mixes, indexed by mix value. */
const uint8_t kMixRop[18] = {
    0xCC, /* FM_DEFAULT: overpaint */
    0xEE, /* FM_OR */
    0xCC, /* FM_OVERPAINT */
    0xAA, /* 3: unused, leave alone */
    0x66, /* FM_XOR */
    0xAA, /* FM_LEAVEALONE */
    0x88, /* FM_AND */
    0x22, /* FM_SUBTRACT: D and not S */
    0x44, /* FM_MASKSRCNOT: S and not D */
    0x00, /* FM_ZERO */
    0x11, /* FM_NOTMERGESRC */
    0x99, /* FM_NOTXORSRC */
    0x55, /* FM_INVERT */
    0xDD, /* FM_MERGESRCNOT: S or not D */
    0x33, /* FM_NOTCOPYSRC */
    0xBB, /* FM_MERGENOTSRC: not S or D */
    0x77, /* FM_NOTMASKSRC */
    0xFF, /* FM_ONE */
};

inline uint32_t evalRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) { return Minterms(rop)(p, s, d); }

template <class T, bool RowP, bool RowS>
void genericLoop(T *d, int n, const Minterms &f, const RowOperands &o, uint32_t mask) {
    for (int i = 0; i < n; i++) {
        uint32_t p = RowP ? o.p[i] : o.pc, s = RowS ? o.s[i] : o.sc;
        d[i] = T(f(p, s, d[i]) & mask);
    }
}

/* The reference evaluation every fast path must match: the code's minterms
** over whole words, one pixel after another. */
template <class T>
void genericRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    Minterms f(rop);
    if (o.p && o.s)
        genericLoop<T, true, true>(d, n, f, o, mask);
    else if (o.p)
        genericLoop<T, true, false>(d, n, f, o, mask);
    else if (o.s)
        genericLoop<T, false, true>(d, n, f, o, mask);
    else
        genericLoop<T, false, false>(d, n, f, o, mask);
}

void fillRow(uint32_t *d, int n, uint32_t v) {
    if (n >= 32) return fillWords(d, size_t(n), v);
    for (int i = 0; i < n; i++) d[i] = v; /* short rows of small figures: no call */
}
void fillRow(uint8_t *d, int n, uint32_t v) { std::memset(d, int(v & 0xff), size_t(n)); }

/* Copy a source row that is already in the target's format. */
void copyRow(uint32_t *d, const uint32_t *s, int n, uint32_t) { std::memcpy(d, s, size_t(n) * 4); }
void copyRow(uint8_t *d, const uint32_t *s, int n, uint32_t mask) {
    for (int i = 0; i < n; i++) d[i] = uint8_t(s[i] & mask);
}

/* dst = f(dst, s) over the row, s a row or a constant. */
template <class T, class F>
void binaryRow(T *d, int n, const RowOperands &o, uint32_t mask, F f) {
    if (o.s) {
        for (int i = 0; i < n; i++) d[i] = T(f(uint32_t(d[i]), o.s[i]) & mask);
    } else {
        uint32_t s = o.sc;
        for (int i = 0; i < n; i++) d[i] = T(f(uint32_t(d[i]), s) & mask);
    }
}

/* Fast paths for the codes drawing uses most; false when the code has none. */
template <class T>
bool fastRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    switch (rop) {
    case 0xAA: return true;
    case 0x00: fillRow(d, n, 0); return true;
    case 0xFF: fillRow(d, n, mask); return true;
    case 0x55:
        for (int i = 0; i < n; i++) d[i] = T(~d[i] & mask);
        return true;
    case 0xCC:
        if (o.s)
            copyRow(d, o.s, n, mask);
        else
            fillRow(d, n, o.sc & mask);
        return true;
    case 0xF0:
        if (o.p) return false;
        fillRow(d, n, o.pc & mask);
        return true;
    case 0x66: binaryRow(d, n, o, mask, [](uint32_t a, uint32_t b) { return a ^ b; }); return true;
    case 0x88: binaryRow(d, n, o, mask, [](uint32_t a, uint32_t b) { return a & b; }); return true;
    case 0xEE: binaryRow(d, n, o, mask, [](uint32_t a, uint32_t b) { return a | b; }); return true;
    case 0x33:
        if (o.s) return false;
        fillRow(d, n, ~o.sc & mask);
        return true;
    default: return false;
    }
}

bool gGeneralPaths = false;

template <class T>
void anyRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    if (gGeneralPaths || !fastRow(d, n, rop, o, mask)) genericRow(d, n, rop, o, mask);
}

} // namespace

uint8_t mixToRop(LONG mix) {
    if (mix < 0 || mix > 17) return 0xAA;
    return kMixRop[mix];
}

uint32_t ropPixel(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, uint32_t mask) {
    return evalRop(rop, p, s, d) & mask;
}

namespace {

/* Whether painting twice with the code equals painting once, every pixel. */
bool twiceIsOnce(uint8_t rop) {
    for (uint32_t p = 0; p < 2; p++)
        for (uint32_t s = 0; s < 2; s++)
            for (uint32_t d = 0; d < 2; d++) {
                uint32_t once = ropPixel(rop, p, s, d, 1);
                if (ropPixel(rop, p, s, once, 1) != once) return false;
            }
    return true;
}

} // namespace

bool ropIdempotent(uint8_t rop) {
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (int rop = 0; rop < 256; rop++) t[size_t(rop)] = twiceIsOnce(uint8_t(rop));
        return t;
    }();
    return table[rop];
}

bool generalPathsOnly() { return gGeneralPaths; }
void setGeneralPathsOnly(bool on) { gGeneralPaths = on; }

void ropRow(Surface &dst, int y, int x, int n, uint8_t rop, const RowOperands &ops) {
    if (n <= 0) return;
    if (dst.wide())
        anyRow(dst.at32(x, y), n, rop, ops, dst.mask());
    else
        anyRow(dst.at8(x, y), n, rop, ops, dst.mask());
}

void paintRect(Surface &dst, const RECTL &rect, const Brush &b) {
    RECTL r = rectIntersect(rect, dst.bounds());
    if (rectEmpty(r)) return;
    const RECTL &bd = dst.bounds();
    if (!b.pattern && r.xLeft == bd.xLeft && r.xRight == bd.xRight) {
        /* Whole stored rows lie end to end: one long row. */
        RowOperands o;
        o.sc = b.fg;
        size_t n = size_t(r.xRight - r.xLeft) * size_t(r.yTop - r.yBottom);
        if (n <= size_t(INT32_MAX)) {
            ropRow(dst, int(r.yBottom), int(r.xLeft), int(n), b.fgRop, o);
            return;
        }
    }
    if (!b.pattern && b.fgRop == 0xCC && !gGeneralPaths) {
        /* a plain fill, the commonest: stores row after row */
        uint32_t v = b.fg & dst.mask();
        int n = int(r.xRight - r.xLeft);
        for (LONG y = r.yBottom; y < r.yTop; y++) {
            if (dst.wide())
                fillRow(dst.at32(r.xLeft, y), n, v);
            else
                fillRow(dst.at8(r.xLeft, y), n, v);
        }
        return;
    }
    if (!b.pattern) {
        /* clipped once: each row straight to the row code */
        RowOperands o;
        o.sc = b.fg;
        for (LONG y = r.yBottom; y < r.yTop; y++) ropRow(dst, int(y), int(r.xLeft), int(r.xRight - r.xLeft), b.fgRop, o);
        return;
    }
    for (LONG y = r.yBottom; y < r.yTop; y++) paintSpan(dst, int(y), int(r.xLeft), int(r.xRight), b);
}

void paintSpan(Surface &dst, int y, int x0, int x1, const Brush &b) {
    const RECTL &bd = dst.bounds();
    if (y < bd.yBottom || y >= bd.yTop) return;
    x0 = std::max(x0, int(bd.xLeft));
    x1 = std::min(x1, int(bd.xRight));
    if (x1 <= x0) return;
    if (!b.pattern) {
        RowOperands o;
        o.sc = b.fg;
        ropRow(dst, y, x0, x1 - x0, b.fgRop, o);
        return;
    }
    uint32_t mask = dst.mask();
    for (int x = x0; x < x1; x++) {
        bool on = b.pattern->bit(x - b.refX, y - b.refY);
        uint32_t d = dst.get(x, y);
        uint32_t v = on ? evalRop(b.fgRop, 0, b.fg, d) : evalRop(b.bgRop, 0, b.bg, d);
        dst.put(x, y, v & mask);
    }
}

void SpanSet::add(int y, int x0, int x1) {
    x0 = std::max(x0, xLo_);
    x1 = std::min(x1, xHi_);
    if (x1 <= x0 || y < y0_ || y >= yMax()) return;
    rows_[size_t(y - y0_)].push_back({x0, x1});
}

void SpanSet::normalise() {
    for (auto &r : rows_) {
        if (r.size() < 2) continue;
        std::sort(r.begin(), r.end());
        size_t k = 0;
        for (size_t i = 1; i < r.size(); i++) {
            if (r[i].first <= r[k].second)
                r[k].second = std::max(r[k].second, r[i].second);
            else
                r[++k] = r[i];
        }
        r.resize(k + 1);
    }
}

void SpanSet::paint(Surface &dst, const Brush &b) {
    normalise();
    for (size_t i = 0; i < rows_.size(); i++)
        for (const auto &s : rows_[i]) paintSpan(dst, y0_ + int(i), s.first, s.second, b);
}

} // namespace qvpm
