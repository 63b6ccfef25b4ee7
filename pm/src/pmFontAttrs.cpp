/*
** pmFontAttrs.cpp: the character attributes of a presentation space that
** concern fonts (character set, box, shear, alignment), the strike they
** select, and the queries of the selected font's metrics and widths.
**
** The strike of a PS is found again at every call from its attributes; the
** engine's cache makes that a lookup.  The box scales outline faces only,
** the shear every face.
*/
#include "pmFont.h"

#include <algorithm>
#include <cstring>

namespace qvpm {

namespace {

/* The logical font selected in ps, or null for the default font. */
const LogFont *selected(const PresSpace *ps) {
    if (ps->chr.set == LCID_DEFAULT) return nullptr;
    auto it = ps->fontIds.find(ps->chr.set);
    return it == ps->fontIds.end() ? nullptr : &it->second;
}

size_t selectedEntry(const PresSpace *ps) {
    const LogFont *lf = selected(ps);
    return lf ? lf->entry : fontCatalogue().defaultEntry;
}

/* A vertical alignment given as TA_TOP .. TA_BOTTOM or as 1 .. 5. */
LONG plainVert(LONG v) { return v >= 0x100 ? v >> 8 : v; }

} // namespace

const Strike *psStrike(PresSpace *ps, USHORT *sel) {
    const FontState &fs = fontCatalogue();
    const LogFont *lf = selected(ps);
    const CatalogueEntry &e = fs.entries[lf ? lf->entry : fs.defaultEntry];
    int emX64, emY64;
    entryEm(fs, e, ps->chr.box, emX64, emY64);
    if (sel) *sel = lf ? lf->sel : 0;
    return strikeFor(lf ? lf->file : e.file, emX64, emY64, ps->chr.shear.x, ps->chr.shear.y);
}

} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
    PresSpace *ps = findPs(hps);
    if (!ps || (lcid != LCID_DEFAULT && !ps->fontIds.count(lcid))) return FALSE;
    ps->chr.set = lcid;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->chr.set : LCID_ERROR;
}

/* Metrics of the selected font as realised now (box and shear applied). */
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfm) {
    PresSpace *ps = findPs(hps);
    if (!ps || !pfm || lMetricsLength < 0) return FALSE;
    USHORT sel = 0;
    const Strike *s = psStrike(ps, &sel);
    FONTMETRICS fm;
    fillMetrics(fontCatalogue(), selectedEntry(ps), *s, sel, fm);
    std::memcpy(pfm, &fm, std::min(size_t(lMetricsLength), sizeof fm));
    return TRUE;
}

/* Advances of the codes lFirstChar .. lFirstChar+lCount-1; codes outside
** the font measure as the default character. */
BOOL GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData) {
    PresSpace *ps = findPs(hps);
    if (!ps || lFirstChar < 0 || lCount < 0 || (lCount && !alData)) return FALSE;
    const Strike *s = psStrike(ps);
    for (LONG i = 0; i < lCount; i++) {
        LONG c = lFirstChar + i;
        alData[i] = s->width(fontCode(c > 255 ? 127 : (unsigned char)c));
    }
    return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF *box) {
    PresSpace *ps = findPs(hps);
    if (!ps || !box) return FALSE;
    ps->chr.box = *box;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, PSIZEF box) {
    PresSpace *ps = findPs(hps);
    if (!ps || !box) return FALSE;
    *box = ps->chr.box;
    return TRUE;
}

/* The shear {x, y} leans verticals x/y to the right; y must be positive. */
BOOL GpiSetCharShear(HPS hps, const POINTL *shear) {
    PresSpace *ps = findPs(hps);
    if (!ps || !shear || shear->y <= 0) return FALSE;
    ps->chr.shear = *shear;
    return TRUE;
}

BOOL GpiQueryCharShear(HPS hps, PPOINTL shear) {
    PresSpace *ps = findPs(hps);
    if (!ps || !shear) return FALSE;
    *shear = ps->chr.shear;
    return TRUE;
}

BOOL GpiSetTextAlignment(HPS hps, LONG lHoriz, LONG lVert) {
    PresSpace *ps = findPs(hps);
    LONG v = plainVert(lVert);
    if (!ps || lHoriz < TA_NORMAL_HORIZ || lHoriz > TA_RIGHT || v < 1 || v > 5) return FALSE;
    ps->chr.align = USHORT(lHoriz | (v << 8));
    return TRUE;
}

BOOL GpiQueryTextAlignment(HPS hps, PLONG plHoriz, PLONG plVert) {
    PresSpace *ps = findPs(hps);
    if (!ps || !plHoriz || !plVert) return FALSE;
    *plHoriz = ps->chr.align & 0xff;
    *plVert = ps->chr.align & 0xff00;
    return TRUE;
}

} // extern "C"
