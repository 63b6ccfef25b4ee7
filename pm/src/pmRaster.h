/*
** pmRaster.h: the pixel engine under all drawing.  Foreground and back
** mixes are turned into two-operand raster operations, bit-block transfers
** use the full ternary code (P = 0xF0, S = 0xCC, D = 0xAA), and both are
** evaluated bitwise over whole rows with fast paths for the common codes.
** A Brush is the resolved area (or line, char) attribute set that paints
** spans: colours already in the target's pixel format, the two mixes, and
** an optional mono pattern anchored at its reference point.
*/
#ifndef QVPM_RASTER_H
#define QVPM_RASTER_H

#include "pmSurface.h"
#include <climits>
#include <cstdint>
#include <vector>

namespace qvpm {

/* A mono pattern: w x h bits, row 0 at the bottom, one byte per bit. */
struct Pattern {
    int w = 0, h = 0;
    std::vector<uint8_t> bits;
    bool bit(LONG x, LONG y) const {
        int px = int(((x % w) + w) % w), py = int(((y % h) + h) % h);
        return bits[size_t(py) * w + px] != 0;
    }
};

/* A ternary code as eight word masks, all ones for each minterm (bit i of
** the code: P = i & 4, S = i & 2, D = i & 1) that is in it. */
struct Minterms {
    explicit Minterms(uint8_t rop) {
        for (int i = 0; i < 8; i++) m[i] = 0u - ((uint32_t(rop) >> i) & 1u);
    }
    /* Straight-line and branch-free, so row loops over it vectorise. */
    uint32_t operator()(uint32_t p, uint32_t s, uint32_t d) const {
        uint32_t ps = p & s, pn = p & ~s, np = ~p & s, nn = ~p & ~s, nd = ~d;
        return (m[7] & ps & d) | (m[6] & ps & nd) | (m[5] & pn & d) | (m[4] & pn & nd) | (m[3] & np & d) |
               (m[2] & np & nd) | (m[1] & nn & d) | (m[0] & nn & nd);
    }
    uint32_t m[8];
};

/* Ternary code of a foreground or back mix (FM_ or BM_ value), 0xAA if unknown. */
uint8_t mixToRop(LONG mix);
inline bool ropUsesP(uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0f; }
inline bool ropUsesS(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
inline bool ropUsesD(uint8_t rop) { return ((rop >> 1) ^ rop) & 0x55; }
/* One pixel through a ternary code, masked to the pixel width. */
uint32_t ropPixel(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, uint32_t mask);

/* True when painting a pixel twice with the code gives what painting it
** once gives, for any pattern and source: overlapping pieces of a figure may
** then be painted directly, without merging them first. */
bool ropIdempotent(uint8_t rop);
/* The driver's switch that sends all drawing down the general paths, the
** reference the fast paths are tested against. */
bool generalPathsOnly();
void setGeneralPathsOnly(bool on);

/* Row operands of a transfer: a null pointer means the constant value. */
struct RowOperands {
    const uint32_t *p = nullptr;
    uint32_t pc = 0;
    const uint32_t *s = nullptr;
    uint32_t sc = 0;
};
/* dst[0..n) = rop(P, S, dst) on row y of surface from column x. */
void ropRow(Surface &dst, int y, int x, int n, uint8_t rop, const RowOperands &ops);

struct Brush {
    uint32_t fg = 0, bg = 0;   /* target-format pixel values */
    uint8_t fgRop = 0xCC;      /* applied where the pattern is 1 (or solid) */
    uint8_t bgRop = 0xAA;      /* applied where the pattern is 0 */
    const Pattern *pattern = nullptr; /* null means solid */
    LONG refX = 0, refY = 0;
};

/* Paint [x0,x1) of row y with the brush, clipped to the surface. */
void paintSpan(Surface &dst, int y, int x0, int x1, const Brush &b);
/* Paint a rectangle with the brush, clipped to the surface. */
void paintRect(Surface &dst, const RECTL &r, const Brush &b);

/* Per-row span lists for a figure: the union of everything added, painted once. */
class SpanSet {
public:
    SpanSet(int yMin, int yMax) : y0_(yMin), rows_(size_t(std::max(0, yMax - yMin))) {}
    /* Keep only columns [lo, hi) of what is added. */
    void clipColumns(int lo, int hi) {
        xLo_ = lo;
        xHi_ = hi;
    }
    int xMin() const { return xLo_; }
    int xMax() const { return xHi_; }
    void add(int y, int x0, int x1);
    void paint(Surface &dst, const Brush &b);
    /* Merge overlaps; called by paint, public for tests and read-out. */
    void normalise();
    const std::vector<std::pair<int, int>> &row(int y) const { return rows_[size_t(y - y0_)]; }
    int yMin() const { return y0_; }
    int yMax() const { return y0_ + int(rows_.size()); }

private:
    int y0_;
    int xLo_ = INT_MIN, xHi_ = INT_MAX;
    std::vector<std::vector<std::pair<int, int>>> rows_;
};

} // namespace qvpm

#endif
