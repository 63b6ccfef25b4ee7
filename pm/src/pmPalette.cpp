/*
** pmPalette.cpp: logical colour tables and palettes.  LCOLF_RGB switches a
** PS to RGB mode (colours are 0x00RRGGBB); LCOLF_CONSECRGB loads entries of
** the index-mode table.  Palettes are lists of RGB entries; a palette
** selected into a PS gives index colours their meaning when drawing.
** WinRealizePalette reports whether entries changed since the last
** realisation.
*/
#include <algorithm>

#include "pmPs.h"

using namespace qvpm;

namespace {
/* The largest tables: a logical colour table indexes at most 64K colours,
** a palette holds at most 4096 entries. */
constexpr int64_t kMaxLogColors = 65536;
constexpr uint64_t kMaxPaletteEntries = 4096;
} // namespace

extern "C" {

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG fmt, LONG start, LONG n, const LONG *tab) {
    PresSpace *ps = findPs(hps);
    if (!ps || n < 0 || start < 0 || (n && !tab)) return FALSE;
    // The sum is formed in 64 bits so that it cannot wrap. Start 65530 with n 6 just fits, and n 7
    // is refused before anything changes.
    if (fmt == LCOLF_CONSECRGB && int64_t(start) + n > kMaxLogColors) return FALSE;
    // The nearest-colour cache knows a table by its address, which stays the same when lct is
    // refilled, so the cached matches must be dropped here.
    colorTablesChanged();
    // The reset runs before the format is looked at, so LCOL_RESET can be combined with loading
    // entries: the new ones then go on top of the standard 16.
    if (flOptions & LCOL_RESET) {
        ps->lct.assign(defaultColorTable(), defaultColorTable() + 16);
        ps->rgbMode = false;
    }
    if (fmt == LCOLF_RGB) {
        ps->rgbMode = true;
        return TRUE;
    }
    if (fmt == LCOLF_DEFAULT) {
        ps->rgbMode = false;
        ps->lct.assign(defaultColorTable(), defaultColorTable() + 16);
        return TRUE;
    }
    if (fmt != LCOLF_CONSECRGB) return FALSE;
    ps->rgbMode = false;
    // The table only grows here. Loading 2 entries at start 20 into the standard 16 gives 22, with
    // 16 to 19 black until they are set.
    if (ps->lct.size() < size_t(start + n)) ps->lct.resize(size_t(start + n), 0);
    for (LONG i = 0; i < n; i++) ps->lct[size_t(start + i)] = uint32_t(tab[i]) & 0xffffff;
    return TRUE;
}

// Copies entries up to the end of the table and returns how many were written: start 14, n 5 on
// the standard table yields 2. In RGB mode out is left untouched.
LONG GpiQueryLogColorTable(HPS hps, ULONG, LONG start, LONG n, PLONG out) {
    PresSpace *ps = findPs(hps);
    if (!ps || start < 0 || n < 0) return QLCT_ERROR;
    if (ps->rgbMode) return QLCT_RGB;
    LONG k = 0;
    for (; k < n && size_t(start + k) < ps->lct.size(); k++) out[k] = LONG(ps->lct[size_t(start + k)]);
    return k;
}

BOOL GpiQueryColorData(HPS hps, LONG n, PLONG out) {
    PresSpace *ps = findPs(hps);
    if (!ps || n < 0 || (n && !out)) return FALSE;
    // Format, lowest index, highest index, then a zero. The standard table reports 15 as its
    // highest index.
    LONG v[4] = {ps->rgbMode ? LCOLF_RGB : LCOLF_CONSECRGB, 0, LONG(ps->lct.size()) - 1, 0};
    for (LONG i = 0; i < n; i++) out[i] = i < 4 ? v[i] : 0;
    return TRUE;
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG rgb) {
    PresSpace *ps = findPs(hps);
    if (!ps) return GPI_ALTERROR;
    if (ps->rgbMode && !ps->palette) return rgb & 0xffffff;
    // An 8-bit probe surface makes rgbToPixel search the table, so the pixel it returns is the
    // index itself.
    Surface probe(1, 1, 8);
    return LONG(rgbToPixel(ps, uint32_t(rgb) & 0xffffff, probe));
}

LONG GpiQueryNearestColor(HPS hps, ULONG, LONG rgb) {
    PresSpace *ps = findPs(hps);
    if (!ps) return GPI_ALTERROR;
    if (ps->rgbMode && !ps->palette) return rgb & 0xffffff;
    // Goes to the nearest index and back, so the answer is a colour the table really holds.
    return LONG(colorToRgb(ps, GpiQueryColorIndex(hps, 0, rgb)));
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG index) {
    PresSpace *ps = findPs(hps);
    return ps ? LONG(colorToRgb(ps, index)) : GPI_ALTERROR;
}

HPAL GpiCreatePalette(HAB, ULONG, ULONG fmt, ULONG n, const ULONG *tab) {
    if (fmt != ULONG(LCOLF_CONSECRGB) || (n && !tab) || n > kMaxPaletteEntries) return 0;
    auto p = std::make_unique<Palette>();
    // A new palette may be allocated where a deleted one stood, and cached matches for that
    // address would otherwise be taken as its own.
    colorTablesChanged();
    p->entries.assign(tab, tab + n);
    for (uint32_t &e : p->entries) e &= 0xffffff;
    return handles().add(std::move(p));
}

BOOL GpiDeletePalette(HPAL hpal) {
    Palette *p = lookup<Palette>(hpal);
    // A palette still selected into some PS is kept, as selections counts those uses.
    if (!p || p->selections > 0) return FALSE;
    handles().remove(hpal);
    return TRUE;
}

HPAL GpiSelectPalette(HPS hps, HPAL hpal) {
    PresSpace *ps = findPs(hps);
    Palette *p = hpal ? lookup<Palette>(hpal) : nullptr;
    if (!ps || (hpal && !p)) return PAL_ERROR;
    HPAL old = ps->palette;
    // The old count drops before the new one rises, so selecting the same palette again leaves its
    // count as it was.
    if (Palette *op = lookup<Palette>(old)) op->selections--;
    ps->palette = hpal;
    if (p) p->selections++;
    return old;
}

HPAL GpiQueryPalette(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->palette : PAL_ERROR;
}

LONG GpiQueryPaletteInfo(HPAL hpal, HPS, ULONG, ULONG start, ULONG n, PULONG out) {
    Palette *p = lookup<Palette>(hpal);
    if (!p) return GPI_ALTERROR;
    // With no room to copy into, the answer is the size of the palette instead of a copied count.
    if (n == 0 || !out) return LONG(p->entries.size());
    ULONG k = 0;
    for (; k < n && start + k < p->entries.size(); k++) out[k] = p->entries[start + k];
    return LONG(k);
}

BOOL GpiSetPaletteEntries(HPAL hpal, ULONG fmt, ULONG start, ULONG n, const ULONG *tab) {
    Palette *p = lookup<Palette>(hpal);
    if (!p || fmt != ULONG(LCOLF_CONSECRGB) || (n && !tab) || uint64_t(start) + n > kMaxPaletteEntries) return FALSE;
    colorTablesChanged();
    if (p->entries.size() < start + n) p->entries.resize(start + n, 0);
    for (ULONG i = 0; i < n; i++) {
        uint32_t v = tab[i] & 0xffffff;
        // Only a differing value marks the palette, so rewriting the same colours gives
        // WinRealizePalette nothing to report.
        if (p->entries[start + i] != v) p->changed = true;
        p->entries[start + i] = v;
    }
    return TRUE;
}

LONG WinRealizePalette(HWND, HPS hps, PULONG pcclr) {
    PresSpace *ps = findPs(hps);
    Palette *p = ps ? lookup<Palette>(ps->palette) : nullptr;
    if (!ps) return GPI_ALTERROR;
    // Reports the size of the whole palette, not the number of altered entries. The flag is then
    // cleared, so a second call without further changes returns 0.
    LONG changed = p && p->changed ? LONG(p->entries.size()) : 0;
    if (p) p->changed = false;
    if (pcclr) *pcclr = ULONG(changed);
    return changed;
}

} // extern "C"
