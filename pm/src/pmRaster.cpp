/*
** pmRaster.cpp: row-wise evaluation of raster operations and brushes.  The
** generic path builds the result from the code's minterms with whole-word
** bit operations; copies, fills, inversions and xors have direct loops.
*/
#include "pmRaster.h"

#include <algorithm>
#include <cstring>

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

inline uint32_t evalRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; i++) {
        if (!(rop & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

template <class T>
void genericRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    for (int i = 0; i < n; i++) {
        uint32_t p = o.p ? o.p[i] : o.pc, s = o.s ? o.s[i] : o.sc;
        d[i] = T(evalRop(rop, p, s, d[i]) & mask);
    }
}

/* Fast paths; returns false when the code has none. */
template <class T>
bool fastRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    switch (rop) {
    case 0xAA: return true;
    case 0x00: std::fill(d, d + n, T(0)); return true;
    case 0xFF: std::fill(d, d + n, T(mask)); return true;
    case 0x55:
        for (int i = 0; i < n; i++) d[i] = T(~d[i] & mask);
        return true;
    case 0xCC:
        if (o.s) {
            for (int i = 0; i < n; i++) d[i] = T(o.s[i] & mask);
        } else {
            std::fill(d, d + n, T(o.sc & mask));
        }
        return true;
    case 0xF0:
        if (o.p) return false;
        std::fill(d, d + n, T(o.pc & mask));
        return true;
    case 0x66:
        if (o.s) {
            for (int i = 0; i < n; i++) d[i] = T((d[i] ^ o.s[i]) & mask);
        } else {
            for (int i = 0; i < n; i++) d[i] = T((d[i] ^ o.sc) & mask);
        }
        return true;
    default: return false;
    }
}

template <class T>
void anyRow(T *d, int n, uint8_t rop, const RowOperands &o, uint32_t mask) {
    if (!fastRow(d, n, rop, o, mask)) genericRow(d, n, rop, o, mask);
}

} // namespace

uint8_t mixToRop(LONG mix) {
    if (mix < 0 || mix > 17) return 0xAA;
    return kMixRop[mix];
}

uint32_t ropPixel(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, uint32_t mask) {
    return evalRop(rop, p, s, d) & mask;
}

void ropRow(Surface &dst, int y, int x, int n, uint8_t rop, const RowOperands &ops) {
    if (n <= 0) return;
    if (dst.wide())
        anyRow(dst.row32(y) + x, n, rop, ops, dst.mask());
    else
        anyRow(dst.row8(y) + x, n, rop, ops, dst.mask());
}

void paintSpan(Surface &dst, int y, int x0, int x1, const Brush &b) {
    if (y < 0 || y >= dst.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, dst.width());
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
