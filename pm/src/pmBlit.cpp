/*
** pmBlit.cpp: GpiBitBlt.  Three points give the target's lower-left and
** exclusive upper-right corners and the source's lower-left (no stretch);
** four give both rectangles, stretched by nearest pixel.  A target given
** with reversed corners, such as (0,h-1)-(w,-1), mirrors that axis.
**
** Each target row is produced in three steps: the source row is converted
** into the target's format (rules in qvpmgpi.h), the pattern row is laid
** out when the code uses P, and the ternary code is applied over the row.
** Source and target may be the same surface: the source area is copied
** aside first, so overlapping moves are exact.
*/
#include <algorithm>
#include <cstring>

#include "pmPs.h"

namespace qvpm {

namespace {

/* An axis of the transfer: target span [t0,t1) fed from source [s0,s0+sn). */
struct Axis {
    LONG t0 = 0, t1 = 0;
    LONG s0 = 0, sn = 0;
    bool mirror = false;
    LONG src(LONG t) const {
        LONG tn = t1 - t0;
        LONG i = t - t0;
        if (mirror) i = tn - 1 - i;
        return tn == sn ? s0 + i : s0 + LONG((int64_t(i) * sn) / tn);
    }
};

/* Normalise a target edge pair; reversed corners mean a mirrored axis. */
Axis targetAxis(LONG a, LONG b) {
    Axis ax;
    if (b >= a) {
        ax.t0 = a;
        ax.t1 = b;
    } else {
        ax.t0 = b + 1;
        ax.t1 = a + 1;
        ax.mirror = true;
    }
    return ax;
}

struct SourceView {
    const Surface *surf = nullptr;
    PresSpace *ps = nullptr;
    Surface copy; /* private copy when source and target coincide */
};

/* Convert one source pixel to the target format. */
struct Converter {
    int from = 32, to = 32;
    uint32_t one = 0, zero = 0; /* mono source: pixels for bits 1 and 0 */
    PresSpace *sps = nullptr, *tps = nullptr;
    const Surface *target = nullptr;
    const Surface *source = nullptr;
    uint32_t operator()(uint32_t v) const {
        if (from == to) return v;
        if (from == 1) return v ? one : zero;
        uint32_t rgb = from == 8 ? pixelToRgb(sps, v, *source) : v;
        return rgbToPixel(tps, rgb, *target);
    }
};

/* Row of source pixels in target format; returns a pointer into the source
** itself when no conversion or stretch is needed. */
const uint32_t *sourceRow(const SourceView &sv, const Converter &cv, const Axis &ax, LONG sy, LONG x0,
                          LONG x1, std::vector<uint32_t> &out) {
    const Surface &s = *sv.surf;
    LONG sx0 = ax.src(x0);
    const RECTL &b = s.bounds();
    bool direct = s.wide() && cv.from == cv.to && !ax.mirror && ax.sn == ax.t1 - ax.t0 && sy >= b.yBottom &&
                  sy < b.yTop && sx0 >= b.xLeft && sx0 + (x1 - x0) <= b.xRight;
    if (direct) return s.at32(sx0, sy);
    out.resize(size_t(x1 - x0));
    bool rowIn = sy >= 0 && sy < s.height();
    for (LONG x = x0; x < x1; x++) {
        LONG sx = ax.src(x);
        out[size_t(x - x0)] = rowIn && sx >= 0 && sx < s.width() ? cv(s.read(sx, sy)) : 0;
    }
    return out.data();
}

void patternRow(const Brush &pb, LONG y, LONG x0, LONG x1, std::vector<uint32_t> &out) {
    out.resize(size_t(x1 - x0));
    for (LONG x = x0; x < x1; x++)
        out[size_t(x - x0)] = pb.pattern->bit(x - pb.refX, y - pb.refY) ? pb.fg : pb.bg;
}

bool prepareSource(PresSpace *tps, Surface *ts, HPS hpsSource, SourceView &sv, Converter &cv) {
    sv.ps = findPs(hpsSource);
    if (!sv.ps) return false;
    Surface *ss = targetOf(sv.ps);
    if (!ss) return false;
    if (ss == ts) {
        sv.copy = *ss;
        if (sv.copy.width() != ss->width()) return false; /* no memory for the copy */
        sv.surf = &sv.copy;
    } else {
        sv.surf = ss;
    }
    cv.from = ss->bpp();
    cv.to = ts->bpp();
    cv.sps = sv.ps;
    cv.tps = tps;
    cv.target = ts;
    cv.source = sv.surf;
    cv.one = colorToPixel(tps, tps->image.back, *ts);
    cv.zero = colorToPixel(tps, tps->image.color, *ts);
    return true;
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptl, LONG lRop,
                          ULONG) {
    PresSpace *tps = findPs(hpsTarget);
    if (!tps || !aptl || lCount < 2) return GPI_ERROR;
    uint8_t rop = uint8_t(lRop & 0xff);
    bool useS = ropUsesS(rop);
    if (useS && lCount < 3) return GPI_ERROR;
    Surface *ts = targetOf(tps);
    if (!ts) return GPI_OK;
    Axis ax = targetAxis(aptl[0].x, aptl[1].x), ay = targetAxis(aptl[0].y, aptl[1].y);
    if (lCount >= 4) {
        ax.s0 = std::min(aptl[2].x, aptl[3].x);
        ax.sn = std::abs(aptl[3].x - aptl[2].x);
        ay.s0 = std::min(aptl[2].y, aptl[3].y);
        ay.sn = std::abs(aptl[3].y - aptl[2].y);
    } else if (lCount == 3) {
        ax.s0 = aptl[2].x;
        ax.sn = ax.t1 - ax.t0;
        ay.s0 = aptl[2].y;
        ay.sn = ay.t1 - ay.t0;
    }
    SourceView sv;
    Converter cv;
    if (useS && !prepareSource(tps, ts, hpsSource, sv, cv)) return GPI_ERROR;
    Pattern scratch;
    Brush pb = areaBrush(tps, *ts, scratch);
    const RECTL &tb = ts->bounds();
    LONG x0 = std::max<LONG>(ax.t0, tb.xLeft), x1 = std::min<LONG>(ax.t1, tb.xRight);
    LONG y0 = std::max<LONG>(ay.t0, tb.yBottom), y1 = std::min<LONG>(ay.t1, tb.yTop);
    if (x1 <= x0 || y1 <= y0) return GPI_OK;
    std::vector<uint32_t> srow, prow;
    RowOperands ops;
    ops.pc = pb.fg;
    bool patRows = ropUsesP(rop) && pb.pattern;
    for (LONG y = y0; y < y1; y++) {
        if (useS) {
            ops.s = sourceRow(sv, cv, ax, ay.src(y), x0, x1, srow);
        }
        if (patRows) {
            patternRow(pb, y, x0, x1, prow);
            ops.p = prow.data();
        }
        ropRow(*ts, int(y), int(x0), int(x1 - x0), rop, ops);
    }
    return GPI_OK;
}
