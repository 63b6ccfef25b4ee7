/*
** pmPs.cpp: device contexts, presentation spaces, their attribute bundles
** and the resolution of colour attributes into pixels.
**
** Index mode (the default) reads colours through a 16-entry standard table
** (CLR_BACKGROUND is white, CLR_NEUTRAL black) or the PS's logical colour
** table; RGB mode takes the value as 0x00RRGGBB; with a palette selected an
** index reads the palette.  CLR_WHITE and CLR_BLACK mean those colours in
** every mode, CLR_DEFAULT means black.
*/
#include "pmPs.h"

#include <cstring>

#include "pmCompose.h"
#include "pmPatterns.h"
#include "pmView.h"
#include "pmWindow.h"

namespace qvpm {

namespace {

// Keeps the drawing attributes of presentation spaces and turns them into target surfaces, pixel
// values and brushes. Setters store attributes in the PS found from its handle; when something is
// drawn, colorToPixel and areaBrush resolve them for the depth of the surface at hand.
// Nearest-colour results are cached for all spaces together, so code that alters a colour table in
// place must call colorTablesChanged. A PS that draws over windows works on a composed copy from
// targetOf, which finishScreenDrawing must write back.
const uint32_t kDefaultTable[16] = {
    0xffffff, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff, 0xffff00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xcccccc,
};

// Picks the entry with the smallest sum of squared channel differences. In the standard table
// 0x0000f0 is 15 * 15 = 225 away from entry 1 and further from the rest, so it gives 1. An empty
// table gives 0.
uint32_t nearestIndex(const std::vector<uint32_t> &tab, uint32_t rgb) {
    uint32_t best = 0;
    long bestD = -1;
    for (size_t i = 0; i < tab.size(); i++) {
        long dr = long((tab[i] >> 16) & 0xff) - long((rgb >> 16) & 0xff);
        long dg = long((tab[i] >> 8) & 0xff) - long((rgb >> 8) & 0xff);
        long db = long(tab[i] & 0xff) - long(rgb & 0xff);
        long d = dr * dr + dg * dg + db * db;
        // A negative bestD means nothing has been compared yet. The strict comparison keeps the
        // lowest index when two entries are equally near.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = uint32_t(i);
        }
    }
    return best;
}

// A selected palette takes the place of the PS's own table. The result refers to the live vector,
// whose address also serves as the cache key, so it must not be copied on the way to
// cachedNearest.
const std::vector<uint32_t> &indexTable(const PresSpace *ps) {
    if (ps->palette)
        if (Palette *p = lookup<Palette>(ps->palette)) return p->entries;
    return ps->lct;
}

/* Nearest indexes found lately, per table and colour: drawing asks for the
** same few colours over and over, one pixel after another. */
struct NearestMemo {
    // Used only for comparing addresses and never followed, so it may outlive the table it names.
    const std::vector<uint32_t> *table = nullptr;
    // Zero is never current because the counter starts at 1, so an unused slot cannot match.
    uint64_t generation = 0;
    uint32_t rgb = 0, index = 0;
};
// Each colour has one slot, and a colour that falls on a used slot simply replaces what was there.
NearestMemo gMemo[64];
uint64_t gTableGeneration = 1;

uint32_t cachedNearest(const std::vector<uint32_t> &tab, uint32_t rgb) {
    // Folds the upper colour bits into the low six to choose a slot from 0 to 63. For 0xff0000 the
    // three terms end in 0, 0 and 63, giving slot 63.
    NearestMemo &m = gMemo[(rgb ^ (rgb >> 9) ^ (rgb >> 17)) & 63];
    // Table and generation are checked along with the colour, since the same colour can have
    // another index in another table or after a change.
    if (m.table == &tab && m.generation == gTableGeneration && m.rgb == rgb) return m.index;
    m = NearestMemo{&tab, gTableGeneration, rgb, nearestIndex(tab, rgb)};
    return m.index;
}

} // namespace

// Points at exactly 16 entries, the length that callers copy.
const uint32_t *defaultColorTable() { return kDefaultTable; }

// Makes every cached match stale at once without clearing the slots. It is needed whenever the
// contents of a table change, as its address does not show that.
void colorTablesChanged() { gTableGeneration++; }

// Puts back attributes, colour mode, colour table and any path or area under construction. The
// selected palette, the bitmap and the pattern ids are left alone. createPs also relies on this to
// fill the table of a new PS.
void PresSpace::resetAttributes() {
    line = LineAttrs{};
    area = AreaAttrs{};
    chr = CharAttrs{};
    image = ImageAttrs{};
    pos = POINTL{0, 0};
    arc = ARCPARAMS{1, 1, 0, 0};
    rgbMode = false;
    // The refilled table keeps its address, and a new PS may lie where an earlier one did, so
    // older matches must not be found again.
    colorTablesChanged();
    lct.assign(kDefaultTable, kDefaultTable + 16);
    inPath = pathReady = inArea = false;
    figures.clear();
}

PresSpace *findPs(HPS hps) { return lookup<PresSpace>(hps); }

// Finds the surface to draw on, or null if the window is gone, composing fails or a memory PS has
// no bitmap. The surface is only lent: the window, bitmap or PS still owns it.
Surface *targetOf(PresSpace *ps) {
    switch (ps->type) {
    case PresSpace::WindowPs: {
        Window *w = findWindow(ps->hwnd);
        if (!w) return nullptr;
        noteWindowDrawn(w);
        if (!ps->overWindows) return &w->surface;
        // The composed picture is made on first use and kept, so further drawing adds to the same
        // copy until finishScreenDrawing drops it.
        if (!ps->shown) {
            auto shown = std::make_unique<Surface>();
            // Composed into a local first: on failure ps->shown stays null and the next call tries
            // again.
            if (!composeTree(*shown, w)) return nullptr;
            // A copy from before any drawing, since writeBackTree needs both the starting picture
            // and the finished one.
            ps->before = std::make_unique<Surface>(*shown);
            ps->shown = std::move(shown);
        }
        return ps->shown.get();
    }
    case PresSpace::ScreenPs:
        noteScreenChange();
        if (!ps->overWindows) return &world().desktop->surface;
        if (!ps->shown) {
            auto shown = std::make_unique<Surface>();
            if (!composeDesktop(*shown)) return nullptr;
            ps->before = std::make_unique<Surface>(*shown);
            ps->shown = std::move(shown);
        }
        return ps->shown.get();
    // A memory PS draws straight into its selected bitmap and needs no writing back.
    case PresSpace::MemoryPs: {
        Bitmap *b = lookup<Bitmap>(ps->bitmap);
        return b ? &b->surf : nullptr;
    }
    }
    return nullptr;
}

// Ends a round of drawing begun by targetOf over windows. It does nothing if no copy was composed,
// so it may be called after any drawing.
void finishScreenDrawing(PresSpace *ps) {
    if (!ps->shown) return;
    Window *top = ps->type == PresSpace::WindowPs ? findWindow(ps->hwnd) : world().desktop;
    const Surface &a = *ps->shown, &b = *ps->before;
    const RECTL &ka = a.bounds(), &kb = b.bounds();
    // The two pictures are handed on only if size and bounds still agree, so that a position means
    // the same place in both.
    bool sameShape = a.width() == b.width() && a.height() == b.height() && ka.xLeft == kb.xLeft &&
                     ka.yBottom == kb.yBottom && ka.xRight == kb.xRight && ka.yTop == kb.yTop;
    if (top && sameShape) writeBackTree(a, b, top);
    // Dropped even when nothing was written back, so that the next targetOf composes a fresh
    // picture.
    ps->shown.reset();
    ps->before.reset();
}

// The named colours are tested first, so no table or mode can change them. A palette outranks RGB
// mode, and an index outside the table gives black: in the standard table 2 is 0xff0000 and 40 is
// 0.
uint32_t colorToRgb(const PresSpace *ps, LONG color) {
    if (color == CLR_WHITE) return 0xffffff;
    if (color == CLR_BLACK || color == CLR_DEFAULT) return 0;
    if (ps->rgbMode && !ps->palette) return uint32_t(color) & 0xffffff;
    const std::vector<uint32_t> &t = indexTable(ps);
    if (color >= 0 && size_t(color) < t.size()) return t[size_t(color)];
    return 0;
}

// With 1 bit per pixel any colour but pure black sets the pixel; with 8 bits the nearest index is
// used; deeper surfaces store the RGB value itself.
uint32_t rgbToPixel(const PresSpace *ps, uint32_t rgb, const Surface &s) {
    if (s.bpp() == 1) return rgb ? 1 : 0;
    if (s.bpp() == 8) return cachedNearest(indexTable(ps), rgb);
    return rgb & 0xffffff;
}

uint32_t colorToPixel(const PresSpace *ps, LONG color, const Surface &s) {
    // An index is already the pixel value of an 8-bit surface. Searching by colour instead could
    // land on a lower index that holds the same colour.
    if (s.bpp() == 8 && !ps->rgbMode && color >= 0) return uint32_t(color) & 0xff;
    // A selected palette makes colours indexes again even in RGB mode.
    if (s.bpp() == 8 && ps->palette && color >= 0) return uint32_t(color) & 0xff;
    if (s.bpp() == 1 && ps->rgbMode && !ps->palette) return (uint32_t(color) & 0xffffff) ? 1 : 0;
    return rgbToPixel(ps, colorToRgb(ps, color), s);
}

// The way back from pixel to colour. ps may be null, and then 8-bit pixels are read through the
// standard table.
uint32_t pixelToRgb(const PresSpace *ps, uint32_t pel, const Surface &s) {
    if (s.bpp() == 1) return pel ? 0xffffff : 0;
    if (s.bpp() == 8) {
        static const std::vector<uint32_t> kNone;
        const std::vector<uint32_t> &t = ps ? indexTable(ps) : kNone;
        // Pixels past the end of the table fall back to the standard 16, then to black: with a
        // 4-entry palette pixel 5 gives 0x00ffff and pixel 20 gives 0.
        return pel < t.size() ? t[pel] : (pel < 16 ? kDefaultTable[pel] : 0);
    }
    return pel & 0xffffff;
}

// Null stands for a solid fill. Otherwise the result is scratch itself, so the caller must keep
// scratch alive for as long as the pattern is in use.
const Pattern *areaPattern(PresSpace *ps, Pattern &scratch) {
    if (ps->area.set != LCID_DEFAULT) {
        auto it = ps->bitmapIds.find(ps->area.set);
        Bitmap *b = it == ps->bitmapIds.end() ? nullptr : lookup<Bitmap>(it->second);
        // A pattern set whose bitmap is missing or empty falls back to solid, which also keeps
        // zero-sized patterns out of the brush.
        if (!b || b->surf.width() == 0 || b->surf.height() == 0) return nullptr;
        scratch.w = b->surf.width();
        scratch.h = b->surf.height();
        // One element per pixel, row after row: in a bitmap 8 wide, pixel (3, 2) lands at 2 * 8 +
        // 3 = 19. Any nonzero pixel counts as set.
        scratch.bits.resize(size_t(scratch.w) * scratch.h);
        for (int y = 0; y < scratch.h; y++)
            for (int x = 0; x < scratch.w; x++)
                scratch.bits[size_t(y) * scratch.w + x] = b->surf.get(x, y) ? 1 : 0;
        return &scratch;
    }
    if (ps->area.symbol == PATSYM_SOLID || ps->area.symbol == PATSYM_DEFAULT) return nullptr;
    return standardPattern(ps->area.symbol, scratch) ? &scratch : nullptr;
}

// Builds the fill brush for this surface's depth, so it cannot be reused on a surface of another
// depth. Its pattern may point into scratch, which has to outlive it.
Brush areaBrush(PresSpace *ps, const Surface &s, Pattern &scratch) {
    Brush b;
    b.fg = colorToPixel(ps, ps->area.color, s);
    b.bg = colorToPixel(ps, ps->area.back, s);
    b.fgRop = mixToRop(ps->area.mix);
    // The default back mix is replaced before conversion, so the gaps of a pattern leave the
    // surface beneath them showing.
    b.bgRop = mixToRop(ps->area.backMix == BM_DEFAULT ? BM_LEAVEALONE : ps->area.backMix);
    b.pattern = areaPattern(ps, scratch);
    b.refX = ps->area.ref.x;
    b.refY = ps->area.ref.y;
    return b;
}

// Sets only the foreground; pattern, background and reference point stay as a new Brush has them.
Brush solidBrush(PresSpace *ps, const Surface &s, LONG color, LONG mix) {
    Brush b;
    b.fg = colorToPixel(ps, color, s);
    b.fgRop = mixToRop(mix);
    return b;
}

// The handle table takes ownership, and callers keep only the handle.
HPS createPs(PresSpace::Type type, HWND hwnd, HDC hdc, bool cached) {
    auto ps = std::make_unique<PresSpace>();
    ps->type = type;
    ps->hwnd = hwnd;
    ps->hdc = hdc;
    ps->cached = cached;
    ps->resetAttributes();
    return handles().add(std::move(ps));
}

} // namespace qvpm

using namespace qvpm;

extern "C" {

// Only the device type is kept; the remaining arguments have no effect.
HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
    auto dc = std::make_unique<DevCtx>();
    dc->type = lType;
    return handles().add(std::move(dc));
}

HMODULE DevCloseDC(HDC hdc) {
    DevCtx *dc = lookup<DevCtx>(hdc);
    if (!dc) return DEV_ERROR;
    // The PS outlives its device context, so its link is cleared before the handle goes.
    if (PresSpace *ps = findPs(dc->ps)) ps->hdc = 0;
    handles().remove(hdc);
    return DEV_OK;
}

// Makes a memory PS whatever the type of the device context. hdc may be 0, but a nonzero handle
// must be a live device context.
HPS GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG) {
    DevCtx *dc = hdc ? lookup<DevCtx>(hdc) : nullptr;
    if (hdc && !dc) return 0;
    HPS h = createPs(PresSpace::MemoryPs, 0, hdc, false);
    // The link back lets DevCloseDC find the PS and clear its hdc.
    if (dc) dc->ps = h;
    return h;
}

BOOL GpiDestroyPS(HPS hps) {
    PresSpace *ps = findPs(hps);
    // A cached PS cannot be destroyed through this call.
    if (!ps || ps->cached) return FALSE;
    // Everything the PS holds is released while its fields can still be read. A palette count left
    // behind would make GpiDeletePalette refuse that palette from then on.
    if (Bitmap *b = lookup<Bitmap>(ps->bitmap)) b->selectedIn = 0;
    for (auto &id : ps->bitmapIds)
        if (Bitmap *b = lookup<Bitmap>(id.second)) b->setIds--;
    if (Palette *p = lookup<Palette>(ps->palette)) p->selections--;
    if (DevCtx *dc = lookup<DevCtx>(ps->hdc)) dc->ps = 0;
    handles().remove(hps);
    return TRUE;
}

HDC GpiQueryDevice(HPS hps) {
    PresSpace *ps = findPs(hps);
    // A valid PS may have no device context and then returns 0, so an invalid handle needs the
    // separate value -1.
    return ps ? ps->hdc : HDC(-1);
}

BOOL GpiSetCharMode(HPS hps, LONG lMode) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->chr.mode = lMode;
    return TRUE;
}

LONG GpiQueryCharMode(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->chr.mode : GPI_ERROR;
}

/* Colour, back colour, mix and back mix: every bundle at once. */
BOOL GpiSetColor(HPS hps, LONG c) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->line.color = ps->area.color = ps->chr.color = ps->image.color = c;
    return TRUE;
}
// The line bundle answers for all four. They agree after GpiSetColor, but GpiSetAttrs can change
// one bundle alone.
LONG GpiQueryColor(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->line.color : CLR_ERROR;
}
BOOL GpiSetBackColor(HPS hps, LONG c) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->line.back = ps->area.back = ps->chr.back = ps->image.back = c;
    return TRUE;
}
LONG GpiQueryBackColor(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->area.back : CLR_ERROR;
}
BOOL GpiSetMix(HPS hps, LONG m) {
    PresSpace *ps = findPs(hps);
    if (!ps || m < 0 || m > FM_ONE) return FALSE;
    // Stored under its real name, so GpiQueryMix reports FM_OVERPAINT after FM_DEFAULT was set.
    if (m == FM_DEFAULT) m = FM_OVERPAINT;
    ps->line.mix = ps->area.mix = ps->chr.mix = ps->image.mix = m;
    return TRUE;
}
LONG GpiQueryMix(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->area.mix : FM_ERROR;
}
BOOL GpiSetBackMix(HPS hps, LONG m) {
    PresSpace *ps = findPs(hps);
    if (!ps || m < 0 || m > FM_ONE) return FALSE;
    if (m == BM_DEFAULT) m = BM_LEAVEALONE;
    ps->line.backMix = ps->area.backMix = ps->chr.backMix = ps->image.backMix = m;
    return TRUE;
}
LONG GpiQueryBackMix(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->area.backMix : BM_ERROR;
}

// Any symbol is accepted. One that standardPattern does not know is stored, and areaPattern then
// returns null for it, which means solid.
BOOL GpiSetPattern(HPS hps, LONG sym) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->area.symbol = sym == PATSYM_DEFAULT ? PATSYM_SOLID : sym;
    return TRUE;
}
LONG GpiQueryPattern(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->area.symbol : PATSYM_ERROR;
}
BOOL GpiSetPatternSet(HPS hps, LONG set) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    // A set id must already name a bitmap in this PS; LCID_DEFAULT, the built-in patterns, needs
    // none.
    if (set != LCID_DEFAULT && !ps->bitmapIds.count(set)) return FALSE;
    ps->area.set = set;
    return TRUE;
}
LONG GpiQueryPatternSet(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->area.set : LCID_ERROR;
}
BOOL GpiSetPatternRefPoint(HPS hps, PPOINTL p) {
    PresSpace *ps = findPs(hps);
    if (!ps || !p) return FALSE;
    ps->area.ref = *p;
    return TRUE;
}
BOOL GpiQueryPatternRefPoint(HPS hps, PPOINTL p) {
    PresSpace *ps = findPs(hps);
    if (!ps || !p) return FALSE;
    *p = ps->area.ref;
    return TRUE;
}

BOOL GpiSetLineType(HPS hps, LONG t) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    // The default is turned into the actual type, so a later query returns LINETYPE_SOLID. Line
    // ends and joins are treated the same way, as flat and bevel.
    ps->line.type = t == LINETYPE_DEFAULT ? LINETYPE_SOLID : t;
    return TRUE;
}
LONG GpiQueryLineType(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->line.type : GPI_ERROR;
}
BOOL GpiSetLineWidthGeom(HPS hps, LONG w) {
    PresSpace *ps = findPs(hps);
    // Zero is a valid width; a negative one leaves the old width in place.
    if (!ps || w < 0) return FALSE;
    ps->line.geomWidth = w;
    return TRUE;
}
LONG GpiQueryLineWidthGeom(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->line.geomWidth : GPI_ERROR;
}
BOOL GpiSetLineEnd(HPS hps, LONG e) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->line.end = e == LINEEND_DEFAULT ? LINEEND_FLAT : e;
    return TRUE;
}
LONG GpiQueryLineEnd(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->line.end : GPI_ERROR;
}
BOOL GpiSetLineJoin(HPS hps, LONG j) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    ps->line.join = j == LINEJOIN_DEFAULT ? LINEJOIN_BEVEL : j;
    return TRUE;
}
LONG GpiQueryLineJoin(HPS hps) {
    PresSpace *ps = findPs(hps);
    return ps ? ps->line.join : GPI_ERROR;
}

BOOL GpiSetCurrentPosition(HPS hps, PPOINTL p) {
    PresSpace *ps = findPs(hps);
    if (!ps || !p) return FALSE;
    ps->pos = *p;
    return TRUE;
}
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL p) {
    PresSpace *ps = findPs(hps);
    if (!ps || !p) return FALSE;
    *p = ps->pos;
    return TRUE;
}
BOOL GpiSetArcParams(HPS hps, const ARCPARAMS *a) {
    PresSpace *ps = findPs(hps);
    if (!ps || !a) return FALSE;
    ps->arc = *a;
    return TRUE;
}
BOOL GpiQueryArcParams(HPS hps, PARCPARAMS a) {
    PresSpace *ps = findPs(hps);
    if (!ps || !a) return FALSE;
    *a = ps->arc;
    return TRUE;
}

// Changes several attributes of one primitive and leaves those whose bits are in neither mask. The
// bundle may be null when mask is 0, since no field of it is read then.
BOOL GpiSetAttrs(HPS hps, LONG prim, ULONG mask, ULONG defMask, PVOID bundle) {
    PresSpace *ps = findPs(hps);
    if (!ps || (!bundle && mask)) return FALSE;
    // A bit set in both masks counts as a request for the default, so the bundle's field is not
    // read.
    auto pick = [&](ULONG bit) { return (mask & bit) && !(defMask & bit); };
    auto dflt = [&](ULONG bit) { return (defMask & bit) != 0; };
    if (prim == PRIM_LINE) {
        const LINEBUNDLE *lb = static_cast<const LINEBUNDLE *>(bundle);
        // A fresh LineAttrs supplies the defaults. With colour and type in mask and type also in
        // defMask, the colour comes from the bundle and the type from d.
        LineAttrs d{};
        LineAttrs &l = ps->line;
        if (pick(LBB_COLOR)) l.color = lb->lColor; else if (dflt(LBB_COLOR)) l.color = d.color;
        if (pick(LBB_BACK_COLOR)) l.back = lb->lBackColor; else if (dflt(LBB_BACK_COLOR)) l.back = d.back;
        if (pick(LBB_MIX_MODE)) l.mix = lb->usMixMode; else if (dflt(LBB_MIX_MODE)) l.mix = d.mix;
        if (pick(LBB_BACK_MIX_MODE)) l.backMix = lb->usBackMixMode; else if (dflt(LBB_BACK_MIX_MODE)) l.backMix = d.backMix;
        if (pick(LBB_WIDTH)) l.width = lb->fxWidth; else if (dflt(LBB_WIDTH)) l.width = d.width;
        if (pick(LBB_GEOM_WIDTH)) l.geomWidth = lb->lGeomWidth; else if (dflt(LBB_GEOM_WIDTH)) l.geomWidth = d.geomWidth;
        // Zero in the bundle stands for the default and is stored as the real type, as
        // GpiSetLineType does; end and join follow suit.
        if (pick(LBB_TYPE)) l.type = lb->usType ? lb->usType : LINETYPE_SOLID; else if (dflt(LBB_TYPE)) l.type = d.type;
        if (pick(LBB_END)) l.end = lb->usEnd ? lb->usEnd : LINEEND_FLAT; else if (dflt(LBB_END)) l.end = d.end;
        if (pick(LBB_JOIN)) l.join = lb->usJoin ? lb->usJoin : LINEJOIN_BEVEL; else if (dflt(LBB_JOIN)) l.join = d.join;
        return TRUE;
    }
    if (prim == PRIM_AREA) {
        const AREABUNDLE *ab = static_cast<const AREABUNDLE *>(bundle);
        AreaAttrs &a = ps->area;
        if (pick(ABB_COLOR)) a.color = ab->lColor;
        if (pick(ABB_BACK_COLOR)) a.back = ab->lBackColor;
        if (pick(ABB_MIX_MODE)) a.mix = ab->usMixMode;
        if (pick(ABB_BACK_MIX_MODE)) a.backMix = ab->usBackMixMode;
        if (pick(ABB_SET)) a.set = ab->usSet;
        if (pick(ABB_SYMBOL)) a.symbol = ab->usSymbol ? ab->usSymbol : PATSYM_SOLID;
        if (pick(ABB_REF_POINT)) a.ref = ab->ptlRefPoint;
        return TRUE;
    }
    if (prim == PRIM_CHAR) {
        const CHARBUNDLE *cb = static_cast<const CHARBUNDLE *>(bundle);
        CharAttrs &c = ps->chr;
        if (pick(CBB_COLOR)) c.color = cb->lColor;
        if (pick(CBB_BACK_COLOR)) c.back = cb->lBackColor;
        if (pick(CBB_MIX_MODE)) c.mix = cb->usMixMode;
        if (pick(CBB_BACK_MIX_MODE)) c.backMix = cb->usBackMixMode;
        if (pick(CBB_SET)) c.set = cb->usSet;
        if (pick(CBB_MODE)) c.mode = cb->usPrecision;
        if (pick(CBB_BOX)) c.box = cb->sizfxCell;
        if (pick(CBB_SHEAR)) c.shear = cb->ptlShear;
        if (pick(CBB_TEXT_ALIGN)) c.align = cb->usTextAlign;
        return TRUE;
    }
    if (prim == PRIM_IMAGE) {
        const IMAGEBUNDLE *ib = static_cast<const IMAGEBUNDLE *>(bundle);
        ImageAttrs &i = ps->image;
        if (pick(IBB_COLOR)) i.color = ib->lColor;
        if (pick(IBB_BACK_COLOR)) i.back = ib->lBackColor;
        if (pick(IBB_MIX_MODE)) i.mix = ib->usMixMode;
        if (pick(IBB_BACK_MIX_MODE)) i.backMix = ib->usBackMixMode;
        return TRUE;
    }
    return FALSE;
}

// Fills only the fields named in mask and leaves the rest of the bundle as the caller had it. On
// success the mask comes back as the result.
LONG GpiQueryAttrs(HPS hps, LONG prim, ULONG mask, PVOID bundle) {
    PresSpace *ps = findPs(hps);
    if (!ps || !bundle) return GPI_ALTERROR;
    if (prim == PRIM_LINE) {
        LINEBUNDLE *lb = static_cast<LINEBUNDLE *>(bundle);
        const LineAttrs &l = ps->line;
        if (mask & LBB_COLOR) lb->lColor = l.color;
        if (mask & LBB_BACK_COLOR) lb->lBackColor = l.back;
        // The PS keeps these values as LONG while the bundle fields are 16 bits wide, hence the
        // casts here and in the other bundles.
        if (mask & LBB_MIX_MODE) lb->usMixMode = USHORT(l.mix);
        if (mask & LBB_BACK_MIX_MODE) lb->usBackMixMode = USHORT(l.backMix);
        if (mask & LBB_WIDTH) lb->fxWidth = l.width;
        if (mask & LBB_GEOM_WIDTH) lb->lGeomWidth = l.geomWidth;
        if (mask & LBB_TYPE) lb->usType = USHORT(l.type);
        if (mask & LBB_END) lb->usEnd = USHORT(l.end);
        if (mask & LBB_JOIN) lb->usJoin = USHORT(l.join);
        return LONG(mask);
    }
    if (prim == PRIM_AREA) {
        AREABUNDLE *ab = static_cast<AREABUNDLE *>(bundle);
        const AreaAttrs &a = ps->area;
        if (mask & ABB_COLOR) ab->lColor = a.color;
        if (mask & ABB_BACK_COLOR) ab->lBackColor = a.back;
        if (mask & ABB_MIX_MODE) ab->usMixMode = USHORT(a.mix);
        if (mask & ABB_BACK_MIX_MODE) ab->usBackMixMode = USHORT(a.backMix);
        if (mask & ABB_SET) ab->usSet = USHORT(a.set);
        if (mask & ABB_SYMBOL) ab->usSymbol = USHORT(a.symbol);
        if (mask & ABB_REF_POINT) ab->ptlRefPoint = a.ref;
        return LONG(mask);
    }
    if (prim == PRIM_CHAR) {
        CHARBUNDLE *cb = static_cast<CHARBUNDLE *>(bundle);
        const CharAttrs &c = ps->chr;
        if (mask & CBB_COLOR) cb->lColor = c.color;
        if (mask & CBB_BACK_COLOR) cb->lBackColor = c.back;
        if (mask & CBB_MIX_MODE) cb->usMixMode = USHORT(c.mix);
        if (mask & CBB_BACK_MIX_MODE) cb->usBackMixMode = USHORT(c.backMix);
        if (mask & CBB_SET) cb->usSet = USHORT(c.set);
        if (mask & CBB_MODE) cb->usPrecision = USHORT(c.mode);
        if (mask & CBB_BOX) cb->sizfxCell = c.box;
        if (mask & CBB_SHEAR) cb->ptlShear = c.shear;
        if (mask & CBB_TEXT_ALIGN) cb->usTextAlign = c.align;
        return LONG(mask);
    }
    if (prim == PRIM_IMAGE) {
        IMAGEBUNDLE *ib = static_cast<IMAGEBUNDLE *>(bundle);
        const ImageAttrs &i = ps->image;
        if (mask & IBB_COLOR) ib->lColor = i.color;
        if (mask & IBB_BACK_COLOR) ib->lBackColor = i.back;
        if (mask & IBB_MIX_MODE) ib->usMixMode = USHORT(i.mix);
        if (mask & IBB_BACK_MIX_MODE) ib->usBackMixMode = USHORT(i.backMix);
        return LONG(mask);
    }
    return GPI_ALTERROR;
}

// The points are left as they are, and the result only tells whether the handle names a PS.
BOOL GpiConvert(HPS hps, LONG, LONG, LONG, PPOINTL) {
    /* Pel units throughout: page, device and world coordinates coincide. */
    return findPs(hps) != nullptr;
}

} // extern "C"
