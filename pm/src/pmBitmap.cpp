/*
** pmBitmap.cpp: bitmaps: creation (optionally with initial bits), upload
** and read-back of scan lines in the packed external formats, selection
** into memory PSs (one PS at a time) and installation as pattern sets.
**
** External rows are bottom-up and padded to 32 bits.  1 bpp is MSB first,
** 8 bpp one index per byte, 24 bpp B,G,R.  A colour table follows the
** cbFix-byte header for depths below 24.  Uploads between equal depths of
** 1 or 8 bits copy indexes; everything else goes through RGB, with the rule
** that any non-zero colour becomes 1 in a 1-bpp bitmap.
*/
#include <algorithm>
#include <cstring>

#include "pmPs.h"

namespace qvpm {

namespace {

// Reduces external depths to the three storage depths: 1 stays 1, 2 to 8 become 8, and deeper
// formats become 32. A 4-bpp source thus counts as equal to an 8-bpp bitmap, which is what the
// index-copy tests in importPel and exportPel rely on.
int storageBpp(int bitCount) { return bitCount == 1 ? 1 : bitCount <= 8 ? 8 : 32; }

// Rounds a row up to whole 32-bit words: 10 pixels at 24 bpp are 240 bits, (240 + 31) / 32 = 8
// words, 32 bytes. The width is converted to size_t before multiplying, so the product is formed
// in that type.
size_t rowBytes(ULONG cx, int bitCount) { return ((size_t(cx) * bitCount + 31) / 32) * 4; }

/* The colour table of an external header, as 0x00RRGGBB. */
std::vector<uint32_t> infoColors(const BITMAPINFO2 *info) {
    std::vector<uint32_t> t;
    if (!info || info->cBitCount > 8) return t;
    size_t n = size_t(1) << info->cBitCount;
    // The colour count is read only from headers of at least 40 bytes, since a shorter one ends
    // before that member. With 8 bpp and cclrUsed = 16 the table has 16 entries instead of 256.
    if (info->cbFix >= 40 && info->cclrUsed && info->cclrUsed < n) n = info->cclrUsed;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(info) + info->cbFix;
    for (size_t i = 0; i < n; i++, p += 4) t.push_back((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
    return t;
}

// Example for 1 bpp: pixel 10 is in byte 1, shifted right by 7 - 2 = 5. At 4 bpp the even pixel is
// the high nibble, so pixel 5 is the low nibble of byte 2. At 32 bpp the fourth byte is ignored.
uint32_t readPacked(const uint8_t *row, int x, int bitCount) {
    switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xf;
    case 8: return row[x];
    default: {
        const uint8_t *p = row + size_t(x) * (bitCount == 32 ? 4 : 3);
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    }
}

void writePacked(uint8_t *row, int x, int bitCount, uint32_t v) {
    switch (bitCount) {
    case 1:
        // Changes a single bit and keeps the other seven pixels of the byte.
        if (v)
            row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        else
            row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
        break;
    case 8: row[x] = uint8_t(v); break;
    default: {
        uint8_t *p = row + size_t(x) * (bitCount == 32 ? 4 : 3);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    }
}

/* One external pixel into the bitmap's storage format. */
uint32_t importPel(const PresSpace *ps, uint32_t raw, int srcBits, const std::vector<uint32_t> &tab,
                   const Surface &s) {
    if (srcBits <= 8 && storageBpp(srcBits) == s.bpp()) return raw;
    // An index beyond the supplied table becomes black instead of reading outside the vector.
    uint32_t rgb = srcBits <= 8 ? (raw < tab.size() ? tab[raw] : 0) : raw;
    return rgbToPixel(ps, rgb, s);
}

LONG upload(PresSpace *ps, Bitmap *b, LONG first, LONG scans, const BYTE *buf, const BITMAPINFO2 *info) {
    if (!buf || !info) return GPI_ALTERROR;
    Surface &s = b->surf;
    int bits = info->cBitCount ? info->cBitCount : 24;
    std::vector<uint32_t> tab = infoColors(info);
    size_t stride = rowBytes(info->cx ? info->cx : ULONG(s.width()), bits);
    // The stride follows the source width while the copy stops at the narrower of the two, so
    // surplus source columns are skipped and surplus bitmap columns keep their contents. A cx of 0
    // stands for the bitmap's own width.
    int w = std::min<int>(s.width(), int(info->cx ? info->cx : ULONG(s.width())));
    LONG done = 0;
    for (LONG i = 0; i < scans; i++) {
        int y = int(first + i);
        // Stops at the first row outside the bitmap, so the returned count may be less than scans;
        // a negative first stores nothing and returns 0.
        if (y < 0 || y >= s.height()) break;
        const uint8_t *row = buf + size_t(i) * stride;
        for (int x = 0; x < w; x++) s.put(x, y, importPel(ps, readPacked(row, x, bits), bits, tab, s));
        done++;
    }
    // The bitmap adopts the source's colours only when the depths match exactly, and then the
    // whole table is replaced even if just a few rows were uploaded.
    if (b->bitCount <= 8 && !tab.empty() && bits == b->bitCount) b->colors = tab;
    return done;
}

/* Colour table written for read-back: what each stored index means. */
void exportTable(PresSpace *ps, Bitmap *b, BITMAPINFO2 *info) {
    if (info->cBitCount > 8) return;
    uint8_t *p = reinterpret_cast<uint8_t *>(info) + info->cbFix;
    // Writes the full table whatever cclrUsed says, so the caller must provide room after cbFix
    // bytes: 8 bytes at 1 bpp, 1024 at 8 bpp.
    size_t n = size_t(1) << info->cBitCount;
    for (size_t i = 0; i < n; i++, p += 4) {
        uint32_t rgb = b->surf.bpp() == 1 && b->colors.empty() ? (i ? 0xffffff : 0)
                                                               : pixelToRgb(ps, uint32_t(i), b->surf);
        // Colours remembered from an upload take precedence; the computed value remains for
        // indexes past the end of that table.
        if (i < b->colors.size()) rgb = b->colors[i];
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        p[3] = 0;
    }
}

uint32_t exportPel(PresSpace *ps, Bitmap *b, uint32_t pel, int bits) {
    if (bits <= 8 && storageBpp(bits) == b->surf.bpp()) return pel;
    uint32_t rgb = b->surf.bpp() == 1 ? (pel ? 0xffffff : 0) : pixelToRgb(ps, pel, b->surf);
    if (bits == 1) return rgb ? 1 : 0;
    return rgb;
}

Bitmap *selectedBitmap(HPS hps, PresSpace **psOut) {
    PresSpace *ps = findPs(hps);
    if (psOut) *psOut = ps;
    return ps ? lookup<Bitmap>(ps->bitmap) : nullptr;
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2 *hdr, ULONG flOptions, const BYTE *init,
                        const BITMAPINFO2 *info) {
    PresSpace *ps = findPs(hps);
    if (!hdr || hdr->cx > 32768 || hdr->cy > 32768) return 0;
    auto b = std::make_unique<Bitmap>();
    int bits = hdr->cBitCount * (hdr->cPlanes ? hdr->cPlanes : 1);
    // Keeps just the depths 1, 8 and 24. A request for 4 bits, or for 4 planes of 1 bit, becomes
    // an 8-bpp bitmap, and GpiQueryBitmapInfoHeader then reports 8.
    b->bitCount = bits == 1 ? 1 : bits <= 8 ? 8 : 24;
    if (!b->surf.reset(int(hdr->cx), int(hdr->cy), storageBpp(b->bitCount))) return 0;
    // The plain pointer is taken before the move, because b is empty once the handle table owns
    // the bitmap.
    Bitmap *raw = b.get();
    HBITMAP h = handles().add(std::move(b));
    if ((flOptions & CBM_INIT) && init && info) {
        // Colour conversion needs a PS, so a temporary one with default attributes serves when hps
        // yields none.
        PresSpace tmp;
        tmp.resetAttributes();
        upload(ps ? ps : &tmp, raw, 0, LONG(hdr->cy), init, info);
    }
    return h;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    Bitmap *b = lookup<Bitmap>(hbm);
    // A bitmap still selected into a PS or installed under a set id cannot be deleted. Deselect it
    // with GpiSetBitmap and drop its ids with GpiDeleteSetId first.
    if (!b || b->selectedIn || b->setIds > 0) return FALSE;
    handles().remove(hbm);
    return TRUE;
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    PresSpace *ps = findPs(hps);
    if (!ps || ps->type != PresSpace::MemoryPs) return HBM_ERROR;
    Bitmap *b = hbm ? lookup<Bitmap>(hbm) : nullptr;
    if (hbm && (!b || (b->selectedIn && b->selectedIn != hps) || b->setIds > 0)) return HBM_ERROR;
    HBITMAP old = ps->bitmap;
    // The old bitmap is released before the new one is marked. Reselecting the bitmap already in
    // this PS passes the check above, and this order leaves it marked as selected; the reverse
    // would clear the mark.
    if (Bitmap *ob = lookup<Bitmap>(old)) ob->selectedIn = 0;
    ps->bitmap = hbm;
    if (b) b->selectedIn = hps;
    return old;
}

LONG GpiSetBitmapBits(HPS hps, LONG first, LONG scans, const BYTE *buf, const BITMAPINFO2 *info) {
    PresSpace *ps;
    Bitmap *b = selectedBitmap(hps, &ps);
    if (!b) return GPI_ALTERROR;
    return upload(ps, b, first, scans, buf, info);
}

LONG GpiQueryBitmapBits(HPS hps, LONG first, LONG scans, PBYTE buf, PBITMAPINFO2 info) {
    PresSpace *ps;
    Bitmap *b = selectedBitmap(hps, &ps);
    if (!b || !info) return GPI_ALTERROR;
    // A cBitCount of 0 asks for the bitmap's own depth, which is written back along with the size
    // so the caller can work out the buffer it needs.
    int bits = info->cBitCount ? info->cBitCount : b->bitCount;
    info->cBitCount = USHORT(bits);
    info->cx = ULONG(b->surf.width());
    info->cy = ULONG(b->surf.height());
    info->cPlanes = 1;
    exportTable(ps, b, info);
    // A null buffer is a query for header and colour table alone, both already filled in at this
    // point.
    if (!buf) return 0;
    size_t stride = rowBytes(info->cx, bits);
    LONG done = 0;
    for (LONG i = 0; i < scans; i++) {
        int y = int(first + i);
        if (y < 0 || y >= b->surf.height()) break;
        uint8_t *row = buf + size_t(i) * stride;
        // Clears the whole row first so that the padding bytes at its end are defined.
        std::memset(row, 0, stride);
        for (int x = 0; x < b->surf.width(); x++) writePacked(row, x, bits, exportPel(ps, b, b->surf.get(x, y), bits));
        done++;
    }
    return done;
}

BOOL GpiSetBitmapDimension(HBITMAP hbm, const SIZEL *dim) {
    Bitmap *b = lookup<Bitmap>(hbm);
    if (!b || !dim) return FALSE;
    b->dim = *dim;
    return TRUE;
}

BOOL GpiQueryBitmapDimension(HBITMAP hbm, PSIZEL dim) {
    Bitmap *b = lookup<Bitmap>(hbm);
    if (!b || !dim) return FALSE;
    *dim = b->dim;
    return TRUE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 hdr) {
    Bitmap *b = lookup<Bitmap>(hbm);
    // Sixteen bytes reach just through cBitCount. A longer header also gets its remaining members,
    // as zeros, up to the smaller of cbFix and the structure size.
    if (!b || !hdr || hdr->cbFix < 16) return FALSE;
    ULONG cb = std::min<ULONG>(hdr->cbFix, sizeof *hdr);
    BITMAPINFOHEADER2 h{};
    h.cbFix = cb;
    h.cx = ULONG(b->surf.width());
    h.cy = ULONG(b->surf.height());
    h.cPlanes = 1;
    h.cBitCount = USHORT(b->bitCount);
    std::memcpy(hdr, &h, cb);
    return TRUE;
}

BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lcid) {
    PresSpace *ps = findPs(hps);
    Bitmap *b = lookup<Bitmap>(hbm);
    if (!ps || !b || lcid < 1 || lcid > 254 || b->selectedIn) return FALSE;
    // Fonts and bitmaps share one range of ids within a PS, so an id in use by either is refused
    // until GpiDeleteSetId frees it.
    if (ps->bitmapIds.count(lcid) || ps->fontIds.count(lcid)) return FALSE;
    ps->bitmapIds[lcid] = hbm;
    // A count, not a flag, because the same bitmap may be installed under several ids; each
    // removal in GpiDeleteSetId takes one off.
    b->setIds++;
    return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lcid) {
    PresSpace *ps = findPs(hps);
    if (!ps) return FALSE;
    auto dropOne = [&](LONG id) {
        auto it = ps->bitmapIds.find(id);
        if (it != ps->bitmapIds.end()) {
            if (Bitmap *b = lookup<Bitmap>(it->second)) b->setIds--;
            ps->bitmapIds.erase(it);
        }
        ps->fontIds.erase(id);
        // Current attributes that refer to the removed id fall back to the default set, so no
        // dangling id is left behind in the area or character attributes.
        if (ps->area.set == id) ps->area.set = LCID_DEFAULT;
        if (ps->chr.set == id) ps->chr.set = LCID_DEFAULT;
    };
    if (lcid == LCID_ALL) {
        // The ids are collected first because dropOne erases from both maps, which would
        // invalidate the iterator of a loop running over them. LCID_ALL succeeds even when nothing
        // was installed, whereas a single unknown id returns FALSE.
        std::vector<LONG> ids;
        for (auto &e : ps->bitmapIds) ids.push_back(e.first);
        for (auto &e : ps->fontIds) ids.push_back(e.first);
        for (LONG id : ids) dropOne(id);
        return TRUE;
    }
    if (!ps->bitmapIds.count(lcid) && !ps->fontIds.count(lcid)) return FALSE;
    dropOne(lcid);
    return TRUE;
}

} // extern "C"
