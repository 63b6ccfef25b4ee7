/*
** pmText.cpp: measuring and drawing character strings.
**
** A string is laid out with the strike of the PS (pmFontAttrs.cpp): pen
** positions are the sums of whole-pixel advances (or the caller's
** increments with CHS_VECTOR), the alignment moves the string against the
** reference point, and the ink of all glyphs, the underscore and the
** strikeout go into one span set, so a pixel two glyphs share is painted
** once and every mix combines exactly.  Outside the ink, inside the cell
** (the string's width by the ascent and descent rows), the back colour is
** painted under the back mix unless that leaves the destination alone.
*/
#include "pmFont.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "pmRegion.h"

namespace qvpm {

namespace {

struct Layout {
    const Strike *s = nullptr;
    USHORT sel = 0;
    int x0 = 0, yb = 0; /* pen start and baseline row */
    int width = 0;
};

const unsigned char *bytes(PCCH s) { return reinterpret_cast<const unsigned char *>(s); }

int advanceAt(const Strike &s, const unsigned char *t, LONG i, const LONG *adx) {
    return adx ? int(adx[i]) : s.width(fontCode(t[i]));
}

/* Pen start and baseline for the reference point under the alignment. */
Layout layOut(PresSpace *ps, POINTL ref, LONG n, const unsigned char *t, const LONG *adx) {
    Layout l;
    l.s = psStrike(ps, &l.sel);
    long w = 0;
    for (LONG i = 0; i < n; i++) w += advanceAt(*l.s, t, i, adx);
    l.width = int(std::clamp<long>(w, -(1L << 30), 1L << 30));
    int h = ps->chr.align & 0xff, v = (ps->chr.align >> 8) & 0xff;
    l.x0 = int(ref.x) - (h == TA_CENTER ? l.width / 2 : h == TA_RIGHT ? l.width : 0);
    switch (v) {
    case TA_TOP >> 8: l.yb = int(ref.y) - l.s->asc; break;
    case TA_HALF >> 8: l.yb = int(ref.y) - (l.s->asc - l.s->desc) / 2; break;
    case TA_BOTTOM >> 8: l.yb = int(ref.y) + l.s->desc; break;
    default: l.yb = int(ref.y); break;
    }
    return l;
}

void addLines(const Layout &l, SpanSet &ink) {
    if (l.sel & FATTR_SEL_UNDERSCORE)
        for (int k = 0; k < l.s->underSize; k++) ink.add(l.yb - l.s->underPos - k, l.x0, l.x0 + l.width);
    if (l.sel & FATTR_SEL_STRIKEOUT)
        for (int k = 0; k < l.s->strikeSize; k++) ink.add(l.yb + l.s->strikePos - 1 - k, l.x0, l.x0 + l.width);
}

void addGlyphs(const Layout &l, LONG n, const unsigned char *t, const LONG *adx, SpanSet &ink) {
    int pen = l.x0;
    for (LONG i = 0; i < n; i++) {
        for (const GlyphRun &r : l.s->glyphs[fontCode(t[i])].runs) ink.add(l.yb + r.dy, pen + r.x0, pen + r.x1);
        pen += advanceAt(*l.s, t, i, adx);
    }
    addLines(l, ink);
}

void paintClipped(Surface &surf, int y, int a, int b, const RECTL &clip, const Brush &br) {
    a = std::max(a, int(clip.xLeft));
    b = std::min(b, int(clip.xRight));
    if (a < b) paintSpan(surf, y, a, b, br);
}

/* The ink, and the cell outside it under the back mix. */
void paint(PresSpace *ps, Surface &surf, const Layout &l, SpanSet &ink, const RECTL &clip) {
    ink.normalise();
    Brush fg = solidBrush(ps, surf, ps->chr.color, ps->chr.mix);
    LONG bm = ps->chr.backMix == BM_DEFAULT ? BM_LEAVEALONE : ps->chr.backMix;
    bool back = bm != BM_LEAVEALONE && l.width > 0;
    Brush bg = solidBrush(ps, surf, ps->chr.back, bm);
    for (int y = ink.yMin(); y < ink.yMax(); y++) {
        int gap = l.x0;
        for (const auto &sp : ink.row(y)) {
            paintClipped(surf, y, sp.first, sp.second, clip, fg);
            if (back) paintClipped(surf, y, gap, std::min(sp.first, l.x0 + l.width), clip, bg);
            gap = std::max(gap, sp.second);
        }
        if (back && y >= l.yb - l.s->desc && y < l.yb + l.s->asc) paintClipped(surf, y, gap, l.x0 + l.width, clip, bg);
    }
}

/* Ink that may go straight into the surface glyph by glyph: no cell to
** paint behind it, and a code that paints a pixel met twice as once, or
** glyphs whose ink columns do not meet (the one shared pixel the merged
** span set would paint once). */
bool drawsDirectly(const PresSpace *ps, const Layout &l, LONG n, const unsigned char *t, const LONG *adx) {
    LONG bm = ps->chr.backMix == BM_DEFAULT ? BM_LEAVEALONE : ps->chr.backMix;
    if (generalPathsOnly() || (bm != BM_LEAVEALONE && l.width > 0)) return false;
    if (ropIdempotent(mixToRop(ps->chr.mix))) return true;
    if (l.sel & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT)) return false;
    long pen = l.x0, inkEnd = LONG_MIN;
    for (LONG i = 0; i < n; i++) {
        long lo = LONG_MAX, hi = LONG_MIN;
        for (const GlyphRun &r : l.s->glyphs[fontCode(t[i])].runs) {
            lo = std::min<long>(lo, r.x0);
            hi = std::max<long>(hi, r.x1);
        }
        if (lo < hi) {
            if (pen + lo < inkEnd) return false;
            inkEnd = std::max(inkEnd, pen + hi);
        }
        pen += advanceAt(*l.s, t, i, adx);
    }
    return true;
}

/* The pixel (x, y) of a surface of T pixels; it must lie inside the bounds. */
template <class T> T *pixelAt(Surface &surf, LONG x, LONG y) {
    return surf.wide() ? reinterpret_cast<T *>(surf.at32(x, y)) : reinterpret_cast<T *>(surf.at8(x, y));
}

/* Whether a glyph drawn with its pen at (pen, yb) has all its ink inside clip. */
bool glyphInside(const Glyph &g, long pen, int yb, const RECTL &clip) {
    return pen + g.inkLeft >= clip.xLeft && pen + g.inkRight <= clip.xRight && yb + g.inkBottom >= clip.yBottom &&
           yb + g.inkTop <= clip.yTop;
}

/* The runs of a glyph whose ink lies wholly inside the bounds, stored as fg:
** each run's pixels are found from the box's corner, with no clipping. */
template <class T> void storeGlyph(Surface &surf, const Glyph &g, long pen, int yb, T fg) {
    T *corner = pixelAt<T>(surf, LONG(pen + g.inkLeft), LONG(yb + g.inkBottom));
    size_t stride = size_t(surf.bounds().xRight - surf.bounds().xLeft);
    for (const GlyphRun &r : g.runs) {
        T *d = corner + size_t(r.dy - g.inkBottom) * stride + size_t(r.x0 - g.inkLeft);
        for (int k = r.x1 - r.x0; k > 0; k--) *d++ = fg;
    }
}

/* Every run of every glyph painted where it falls inside clip. */
template <class T>
void drawInk(Surface &surf, const Layout &l, LONG n, const unsigned char *t, const LONG *adx, const RECTL &clip,
             const Brush &fg) {
    bool store = fg.fgRop == 0xCC;
    Minterms f(fg.fgRop);
    uint32_t mask = surf.mask();
    long pen = l.x0;
    for (LONG i = 0; i < n; i++) {
        const Glyph &g = l.s->glyphs[fontCode(t[i])];
        if (store && glyphInside(g, pen, l.yb, clip)) {
            if (!g.runs.empty()) storeGlyph<T>(surf, g, pen, l.yb, T(fg.fg));
            pen += advanceAt(*l.s, t, i, adx);
            continue;
        }
        for (const GlyphRun &r : g.runs) {
            long y = l.yb + r.dy, a = std::max<long>(pen + r.x0, clip.xLeft), b = std::min<long>(pen + r.x1, clip.xRight);
            if (y < clip.yBottom || y >= clip.yTop || a >= b) continue;
            T *d = pixelAt<T>(surf, LONG(a), LONG(y));
            if (store)
                std::fill(d, d + (b - a), T(fg.fg));
            else
                for (long k = 0; k < b - a; k++) d[k] = T(f(0, fg.fg, d[k]) & mask);
        }
        pen += advanceAt(*l.s, t, i, adx);
    }
    if (l.sel & FATTR_SEL_UNDERSCORE)
        for (int k = 0; k < l.s->underSize; k++) paintClipped(surf, l.yb - l.s->underPos - k, l.x0, l.x0 + l.width, clip, fg);
    if (l.sel & FATTR_SEL_STRIKEOUT)
        for (int k = 0; k < l.s->strikeSize; k++)
            paintClipped(surf, l.yb + l.s->strikePos - 1 - k, l.x0, l.x0 + l.width, clip, fg);
}

RECTL orderedRect(const RECTL &r) {
    return RECTL{std::min(r.xLeft, r.xRight), std::min(r.yBottom, r.yTop), std::max(r.xLeft, r.xRight),
                 std::max(r.yBottom, r.yTop)};
}

/* The one drawing path of every GpiCharString* call. */
LONG drawString(HPS hps, const POINTL *start, const RECTL *rect, ULONG fl, LONG n, PCCH str, const LONG *adx) {
    PresSpace *ps = findPs(hps);
    if (!ps || n < 0 || n > QVPM_MAX_CHARSTRING || (n && !str)) return GPI_ERROR;
    if (start) ps->pos = *start;
    const unsigned char *t = bytes(str);
    Layout l = layOut(ps, ps->pos, n, t, adx);
    if (fl & CHS_UNDERSCORE) l.sel |= FATTR_SEL_UNDERSCORE;
    if (fl & CHS_STRIKEOUT) l.sel |= FATTR_SEL_STRIKEOUT;
    if (Surface *surf = targetOf(ps)) {
        RECTL clip = surf->bounds();
        if (rect && (fl & CHS_CLIP)) clip = rectIntersect(clip, orderedRect(*rect));
        if (rect && (fl & CHS_OPAQUE)) {
            paintRect(*surf, rectIntersect(clip, orderedRect(*rect)), solidBrush(ps, *surf, ps->chr.back, FM_OVERPAINT));
        }
        if (drawsDirectly(ps, l, n, t, adx)) {
            Brush fg = solidBrush(ps, *surf, ps->chr.color, ps->chr.mix);
            if (surf->wide())
                drawInk<uint32_t>(*surf, l, n, t, adx, clip, fg);
            else
                drawInk<uint8_t>(*surf, l, n, t, adx, clip, fg);
            if (!(fl & CHS_LEAVEPOS)) ps->pos = POINTL{l.x0 + l.width, ps->pos.y};
            return GPI_OK;
        }
        int lo = std::max(int(clip.yBottom), l.yb - l.s->desc), hi = std::min(int(clip.yTop), l.yb + l.s->asc);
        SpanSet ink(lo, std::max(lo, hi));
        addGlyphs(l, n, t, adx, ink);
        paint(ps, *surf, l, ink, clip);
    }
    if (!(fl & CHS_LEAVEPOS)) ps->pos = POINTL{l.x0 + l.width, ps->pos.y};
    return GPI_OK;
}

} // namespace

} // namespace qvpm

using namespace qvpm;

extern "C" {

LONG GpiCharString(HPS hps, LONG lCount, PCCH pch) { return drawString(hps, nullptr, nullptr, 0, lCount, pch, nullptr); }

LONG GpiCharStringAt(HPS hps, PPOINTL pptl, LONG lCount, PCCH pch) {
    if (!pptl) return GPI_ERROR;
    return drawString(hps, pptl, nullptr, 0, lCount, pch, nullptr);
}

LONG GpiCharStringPos(HPS hps, PRECTL prcl, ULONG fl, LONG lCount, PCCH pch, PLONG adx) {
    if ((fl & CHS_VECTOR) && lCount && !adx) return GPI_ERROR;
    return drawString(hps, nullptr, prcl, fl, lCount, pch, (fl & CHS_VECTOR) ? adx : nullptr);
}

LONG GpiCharStringPosAt(HPS hps, PPOINTL pptl, PRECTL prcl, ULONG fl, LONG lCount, PCCH pch, PLONG adx) {
    if (!pptl || ((fl & CHS_VECTOR) && lCount && !adx)) return GPI_ERROR;
    return drawString(hps, pptl, prcl, fl, lCount, pch, (fl & CHS_VECTOR) ? adx : nullptr);
}

/* Corners of the cell (sheared like the glyphs) and the concatenation
** point, relative to the current position. */
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pch, LONG lCount2, PPOINTL aptl) {
    PresSpace *ps = findPs(hps);
    if (!ps || lCount1 < 0 || (lCount1 && !pch) || lCount2 < 0 || lCount2 > TXTBOX_COUNT || (lCount2 && !aptl))
        return FALSE;
    Layout l = layOut(ps, POINTL{0, 0}, lCount1, bytes(pch), nullptr);
    double k = ps->chr.shear.y > 0 ? double(ps->chr.shear.x) / double(ps->chr.shear.y) : 0;
    LONG up = LONG(std::lround(k * l.s->asc)), down = LONG(std::lround(k * l.s->desc));
    LONG top = l.yb + l.s->asc, bottom = l.yb - l.s->desc, right = l.x0 + l.width;
    const POINTL box[TXTBOX_COUNT] = {
        {l.x0 + up, top}, {l.x0 - down, bottom}, {right + up, top}, {right - down, bottom}, {right, l.yb},
    };
    std::copy(box, box + lCount2, aptl);
    return TRUE;
}

BOOL GpiQueryCharStringPos(HPS hps, ULONG fl, LONG lCount, PCCH pch, PLONG adx, PPOINTL aptl) {
    PresSpace *ps = findPs(hps);
    if (!ps || lCount < 0 || (lCount && (!pch || !aptl)) || ((fl & CHS_VECTOR) && lCount && !adx)) return FALSE;
    const Strike *s = psStrike(ps);
    const unsigned char *t = bytes(pch);
    const LONG *inc = (fl & CHS_VECTOR) ? adx : nullptr;
    POINTL p = ps->pos;
    for (LONG i = 0; i < lCount; i++) {
        aptl[i] = p;
        p.x += advanceAt(*s, t, i, inc);
    }
    if (aptl) aptl[lCount] = p;
    return TRUE;
}

} // extern "C"
