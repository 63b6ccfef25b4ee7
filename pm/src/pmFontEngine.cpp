/*
** pmFontEngine.cpp: the font files and their rendering.
**
** At first use fontconfig lists the scalable faces whose family starts with
** "DejaVu" (Debian's fonts-dejavu-core and fonts-dejavu-extra).  When it
** lists none, any file of that name it knows stands in for every face, then
** whatever it matches for "sans-serif"; when even that fails the engine runs
** builtin, with fixed proportions and hollow boxes for glyphs.  The last two
** cases are said once on stderr and reported by QvpmDrvFontSource.
**
** A Strike renders every code of the code page once, hinted and
** monochrome, and keeps the ink as row runs clipped to the strike's ascent
** and descent, so text is drawn by painting spans.  Advances are the hinted
** whole-pixel advances; the shear transforms the outlines after hinting and
** leaves the advances alone.  Strikes live for the process (the files do
** not change); the cache is dropped whole when it grows past a bound.
*/
#include "pmFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace qvpm {

namespace {

/* Code page 1004: Latin-1, with the Windows punctuation in 0x80..0x9f
** (0 where the code has no character). */
const uint16_t kHighControls[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
    0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

/* Unicode of a byte; 0 (the missing-glyph box) for controls and DEL. */
uint32_t unicodeOf(unsigned c) {
    if (c < 32 || c == 127) return 0;
    // Only the 32 codes 0x80 to 0x9f go through the table: 0x80 gives 0x20ac, while 0x81 gives 0
    // and so draws the missing-glyph box.
    if (c >= 0x80 && c < 0xa0) return kHighControls[c - 0x80];
    // Latin-1 codes have the same numbers in Unicode, so they pass through unchanged.
    return c;
}

/* Word shortenings that bring a full name within FACESIZE-1 characters. */
const struct {
    const char *word, *abbrev;
} kAbbrev[] = {{"Condensed", "Cond"}, {"Oblique", "Obl"}, {"Italic", "It"}, {"ExtraLight", "XLight"}};

using StrikeKey = std::tuple<int, int, int, long>;

// A file number is an index into both files and faces. It is also kept in catalogue entries and
// strike keys, so the order of files must not change once discover has returned.
struct Engine {
    FT_Library lib = nullptr;
    std::vector<FontFile> files;
    std::vector<FT_Face> faces; /* parallel to files; opened on demand */
    LONG source = QVPM_FONTS_BUILTIN;
    std::map<StrikeKey, std::unique_ptr<Strike>> strikes;
};

// Abbreviates in table order and stops as soon as the name fits, so short names stay whole. Each
// word is replaced once at most ("Condensed" to "Cond" saves five characters), and a name still
// too long is cut at the end.
std::string shortName(std::string name) {
    for (const auto &a : kAbbrev) {
        if (name.size() < FACESIZE) break;
        size_t at = name.find(a.word);
        if (at != std::string::npos) name.replace(at, strlen(a.word), a.abbrev);
    }
    if (name.size() >= FACESIZE) name.resize(FACESIZE - 1);
    return name;
}

// Trial open: FreeType returns nonzero on error, and the face is closed again at once. The face
// used for rendering is opened later by faceOf.
bool opens(FT_Library lib, const std::string &path, int index) {
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), index, &f)) return false;
    bool ok = FT_IS_SCALABLE(f);
    FT_Done_Face(f);
    return ok;
}

std::string patString(FcPattern *p, const char *obj) {
    FcChar8 *s = nullptr;
    // The string belongs to the pattern, so it is copied here and outlives the pattern's
    // destruction.
    return FcPatternGetString(p, obj, 0, &s) == FcResultMatch ? std::string(reinterpret_cast<char *>(s)) : "";
}

int patInt(FcPattern *p, const char *obj, int dflt) {
    int v = 0;
    return FcPatternGetInteger(p, obj, 0, &v) == FcResultMatch ? v : dflt;
}

FontFile fileFromPattern(FcPattern *p) {
    FontFile f;
    f.path = patString(p, FC_FILE);
    f.index = patInt(p, FC_INDEX, 0);
    f.family = patString(p, FC_FAMILY);
    std::string full = patString(p, FC_FULLNAME);
    // A face without a full name is named from family and style, so the catalogue still has
    // something to match against.
    if (full.empty()) full = f.family + " " + patString(p, FC_STYLE);
    f.face = shortName(full);
    f.weight = patInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    f.slant = patInt(p, FC_SLANT, FC_SLANT_ROMAN);
    f.width = patInt(p, FC_WIDTH, FC_WIDTH_NORMAL);
    return f;
}

bool startsWith(const std::string &s, const char *prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

bool pathMentionsDejaVu(const std::string &path) {
    std::string low = path;
    // tolower is undefined for negative values, hence the unsigned char parameter for path bytes
    // above 127.
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return low.find("dejavu") != std::string::npos;
}

/* Every scalable face fontconfig lists, in no particular order. */
std::vector<FontFile> listScalable(FcConfig *cfg) {
    std::vector<FontFile> out;
    FcPattern *pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    // The listed patterns carry only the properties named here. Whatever fileFromPattern reads
    // must be in this set, or it silently gets its default. The list is variadic and needs a null
    // of pointer type at its end.
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT,
                                       FC_SLANT, FC_WIDTH, static_cast<char *>(nullptr));
    if (FcFontSet *fs = FcFontList(cfg, pat, os)) {
        for (int i = 0; i < fs->nfont; i++) out.push_back(fileFromPattern(fs->fonts[i]));
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return out;
}

/* What fontconfig would give a program asking for sans-serif. */
std::vector<FontFile> matchSans(FcConfig *cfg) {
    std::vector<FontFile> out;
    FcPattern *pat = FcNameParse(reinterpret_cast<const FcChar8 *>("sans-serif:outline=true"));
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults.
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern *m = FcFontMatch(cfg, pat, &res)) {
        out.push_back(fileFromPattern(m));
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

void keepOpenable(Engine &e, std::vector<FontFile> &v) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](const FontFile &f) { return !opens(e.lib, f.path, f.index); }),
            v.end());
}

void discover(Engine &e) {
    // If fontconfig fails to start, cfg stays null, nothing is listed and the code below ends in
    // the builtin source.
    FcConfig *cfg = FcInit() ? FcConfigGetCurrent() : nullptr;
    std::vector<FontFile> all = cfg ? listScalable(cfg) : std::vector<FontFile>();
    for (const FontFile &f : all)
        if (startsWith(f.family, "DejaVu")) e.files.push_back(f);
    // Filtering comes before the test for emptiness, so DejaVu files that are listed but cannot be
    // opened count as absent and the fallback gets its turn.
    keepOpenable(e, e.files);
    if (!e.files.empty()) {
        e.source = QVPM_FONTS_DEJAVU;
    } else {
        for (const FontFile &f : all)
            if (pathMentionsDejaVu(f.path)) e.files.push_back(f);
        if (e.files.empty() && cfg) e.files = matchSans(cfg);
        keepOpenable(e, e.files);
        if (e.files.size() > 1) e.files.resize(1);
        e.source = e.files.empty() ? QVPM_FONTS_BUILTIN : QVPM_FONTS_FALLBACK;
        if (e.files.empty())
            fprintf(stderr, "qvpm: fontconfig knows no usable font file; text draws as boxes\n");
        else
            fprintf(stderr, "qvpm: no DejaVu fonts through fontconfig; every face uses %s\n",
                    e.files[0].path.c_str());
    }
    // fontconfig lists in no fixed order; sorting makes file numbers depend on the set of fonts
    // alone. It also settles ties, since familyFile keeps the first of equally near files.
    std::sort(e.files.begin(), e.files.end(), [](const FontFile &a, const FontFile &b) {
        return std::tie(a.family, a.width, a.weight, a.slant, a.face) <
               std::tie(b.family, b.width, b.weight, b.slant, b.face);
    });
    // Sized only once files is final, to keep the two parallel; null means not opened yet.
    e.faces.assign(e.files.size(), nullptr);
}

Engine &engine() {
    static Engine *e = nullptr; /* lives for the process, like the files */
    if (!e) {
        e = new Engine;
        // Without a library, discover is skipped: files stays empty and source keeps its builtin
        // default, so every strike is made of boxes.
        if (FT_Init_FreeType(&e->lib)) e->lib = nullptr;
        if (e->lib) discover(*e);
        else fprintf(stderr, "qvpm: FreeType failed to start; text draws as boxes\n");
    }
    return *e;
}

FT_Face faceOf(Engine &e, int file) {
    // -1 and any other number out of range give null, which strikeFor takes as a request for
    // builtin boxes.
    if (file < 0 || size_t(file) >= e.files.size()) return nullptr;
    if (!e.faces[size_t(file)]) {
        const FontFile &f = e.files[size_t(file)];
        // A failed open is stored as null, so the next request for this file tries again.
        if (FT_New_Face(e.lib, f.path.c_str(), f.index, &e.faces[size_t(file)])) e.faces[size_t(file)] = nullptr;
    }
    return e.faces[size_t(file)];
}

// A wrong slant costs 1000, more than any difference on fontconfig's weight scale, so slant
// decides before weight. Asked for bold upright, a bold roman costs 0, a regular roman 120 and a
// bold oblique 1000.
int styleCost(const FontFile &f, bool bold, bool italic) {
    return std::abs(f.weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR)) + (f.italic() != italic ? 1000 : 0);
}

// Both turn 26.6 fixed point into whole pixels: 96 is 1.5 pixels and rounds to 2; 65 is just over
// one pixel and has the ceiling 2, while 64 stays 1.
int round64(FT_Pos v) { return int((v + 32) >> 6); }
int ceil64(FT_Pos v) { return int((v + 63) >> 6); }

/* Ink of the rendered glyph as runs, rows clipped to -desc .. asc-1. */
void collectRuns(const FT_GlyphSlot g, const Strike &s, Glyph &out) {
    const FT_Bitmap &bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    for (unsigned r = 0; r < bm.rows; r++) {
        // bitmap_top counts rows from the baseline up to the top edge. With bitmap_top 9, bitmap
        // row 0 is dy 8, row 8 is the baseline row 0 and row 9 is -1.
        int dy = g->bitmap_top - 1 - int(r);
        if (dy >= s.asc || dy < -s.desc) continue;
        // The pitch is signed; the cast keeps the product signed as well, where unsigned r would
        // turn a negative pitch into a huge offset.
        const unsigned char *row = bm.buffer + ptrdiff_t(r) * bm.pitch;
        unsigned x = 0;
        // Pixels are bits, the leftmost in the high bit. Each pass skips blanks and then walks
        // over ink: the byte 0x3c at width 8 gives x0 = 2 and x = 6, the run [2, 6). Blanks at the
        // row's end leave x equal to x0, and no run is stored.
        while (x < bm.width) {
            while (x < bm.width && !(row[x >> 3] & (0x80 >> (x & 7)))) x++;
            unsigned x0 = x;
            while (x < bm.width && (row[x >> 3] & (0x80 >> (x & 7)))) x++;
            if (x > x0)
                out.runs.push_back({int16_t(dy), int16_t(g->bitmap_left + int(x0)), int16_t(g->bitmap_left + int(x))});
        }
    }
}

/* Extent of a glyph's ink: highest row + 1 and lowest row (dy). */
void inkRows(const Glyph &g, int &top, int &bottom) {
    // Starting from 0 keeps the baseline in the extent: top is never negative and bottom never
    // positive, unlike in boxInk, which gives the true box.
    top = 0;
    bottom = 0;
    for (const GlyphRun &r : g.runs) {
        top = std::max(top, r.dy + 1);
        bottom = std::min(bottom, int(r.dy));
    }
}

/* The box of a glyph's runs (all 0 without ink). */
void boxInk(Glyph &g) {
    g.inkLeft = g.inkRight = g.inkBottom = g.inkTop = 0;
    if (g.runs.empty()) return;
    // These extremes are certain to be replaced, because the glyph has at least one run here.
    g.inkLeft = g.inkBottom = INT_MAX;
    g.inkRight = g.inkTop = INT_MIN;
    for (const GlyphRun &r : g.runs) {
        g.inkLeft = std::min(g.inkLeft, int(r.x0));
        g.inkRight = std::max(g.inkRight, int(r.x1));
        g.inkBottom = std::min(g.inkBottom, int(r.dy));
        g.inkTop = std::max(g.inkTop, r.dy + 1);
    }
}

/* Widths, fixed pitch, the ink boxes and the ink-based heights, from the
** glyphs. */
void deriveFromGlyphs(Strike &s) {
    // Expects all 256 glyphs to be in place, so both builders call it last.
    for (Glyph &g : s.glyphs) boxInk(g);
    long sum = 0;
    int n = 0, first = s.width(' ');
    s.fixed = true;
    for (int c = 32; c < 256; c++) {
        s.maxInc = std::max(s.maxInc, s.width(uint8_t(c)));
        if (s.width(uint8_t(c)) != first) s.fixed = false;
        // The average covers the 95 codes 32 to 126. Adding n / 2 rounds to nearest: a sum of 720
        // gives (720 + 47) / 95 = 8, where plain division gives 7.
        if (c < 127) sum += s.width(uint8_t(c)), n++;
    }
    s.avgWidth = int((sum + n / 2) / n);
    int top, bottom;
    inkRows(s.glyphs['x'], top, bottom);
    s.xHeight = top;
    inkRows(s.glyphs['d'], top, bottom);
    s.lcAsc = top;
    inkRows(s.glyphs['p'], top, bottom);
    // bottom is a dy and so zero or negative; ink down to row -3 gives a descent of 3.
    s.lcDesc = -bottom;
}

/* Underscore and strikeout kept inside the cell. */
void placeLines(Strike &s, double ulPos, double ulSize, double soPos, double soSize) {
    s.underSize = std::max(1, int(std::lround(ulSize)));
    // ulPos is negative below the baseline and is negated to count rows downwards. The position is
    // fixed first and the thickness then trimmed to the rows left: with desc 3, position 2 and
    // size 3, the size becomes 2, covering rows -2 and -3.
    s.underPos = std::clamp(int(std::lround(-ulPos)), 1, std::max(1, s.desc));
    s.underSize = std::max(1, std::min(s.underSize, s.desc - s.underPos + 1));
    s.strikeSize = std::max(1, int(std::lround(soSize)));
    // The line fills the rows just below strikePos. A position of at least strikeSize keeps its
    // lowest row on or above the baseline, and one of at most asc keeps its top row in the cell.
    // The inner max is needed because clamp requires an upper bound no smaller than the lower.
    s.strikePos = std::clamp(int(std::lround(soPos)), s.strikeSize, std::max(s.strikeSize, s.asc));
}

void scriptSizes(Strike &s, const TT_OS2 *os2, double sx, double sy) {
    // Version 0xffff is FreeType's mark for a face without an OS/2 table. Fractions of the em then
    // stand in, 13 by 12 pixels for a 20 pixel em, and the horizontal offsets stay 0.
    if (!os2 || os2->version == 0xffff) {
        s.subXSize = s.supXSize = int(std::lround(s.emX * 0.65));
        s.subYSize = s.supYSize = int(std::lround(s.emY * 0.6));
        s.subYOff = int(std::lround(s.emY * 0.075));
        s.supYOff = int(std::lround(s.emY * 0.35));
        return;
    }
    // Table values are in font units; sx and sy turn them into pixels separately, since em width
    // and height may differ.
    s.subXSize = int(std::lround(os2->ySubscriptXSize * sx));
    s.subYSize = int(std::lround(os2->ySubscriptYSize * sy));
    s.subXOff = int(std::lround(os2->ySubscriptXOffset * sx));
    s.subYOff = int(std::lround(os2->ySubscriptYOffset * sy));
    s.supXSize = int(std::lround(os2->ySuperscriptXSize * sx));
    s.supYSize = int(std::lround(os2->ySuperscriptYSize * sy));
    s.supXOff = int(std::lround(os2->ySuperscriptXOffset * sx));
    s.supYOff = int(std::lround(os2->ySuperscriptYOffset * sy));
}

/* Hollow boxes in fixed proportions, for a process without font files. */
void buildBuiltin(Strike &s, double slope) {
    // For a 20 by 20 em: asc 16, desc 4, advance 12 and h 11, which makes a box over rows 10 to 0
    // and columns 1 to 10.
    s.asc = std::max(1, int(std::ceil(s.emY * 0.8)));
    s.desc = std::max(1, int(std::ceil(s.emY * 0.2)));
    int adv = std::max(2, int(std::lround(s.emX * 0.6)));
    int h = std::max(1, int(s.asc * 0.7));
    for (int c = 0; c < 256; c++) {
        Glyph &g = s.glyphs[c];
        g.advance = adv;
        // Space and no-break space keep their advance but get no ink.
        if (c == ' ' || c == 0xa0) continue;
        // Rows run downwards because the runs of a glyph are kept top row first. Each row is moved
        // by its height times the slope, so at slope 0.5 row 10 shifts 5 columns and the baseline
        // row stays put.
        for (int dy = h - 1; dy >= 0; dy--) {
            int off = int(std::lround(dy * slope));
            if (dy == 0 || dy == h - 1) g.runs.push_back({int16_t(dy), int16_t(1 + off), int16_t(adv - 1 + off)});
            else {
                g.runs.push_back({int16_t(dy), int16_t(1 + off), int16_t(2 + off)});
                g.runs.push_back({int16_t(dy), int16_t(adv - 2 + off), int16_t(adv - 1 + off)});
            }
        }
    }
    placeLines(s, -1, s.emY / 16.0, s.emY * 0.3, s.emY / 16.0);
    scriptSizes(s, nullptr, 0, 0);
    s.slopeDeg = int(std::lround(std::atan(slope) * 180 / M_PI));
    deriveFromGlyphs(s);
}

void renderAll(FT_Face f, Strike &s) {
    for (int c = 0; c < 256; c++) {
        Glyph &g = s.glyphs[c];
        FT_UInt gi = FT_Get_Char_Index(f, unicodeOf(unsigned(c)));
        // A glyph that fails to load keeps advance 0 and no runs, and the rest of the strike is
        // still built.
        if (FT_Load_Glyph(f, gi, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER)) continue;
        g.advance = std::max(0, round64(f->glyph->advance.x));
        // The face has one glyph slot, which the next load overwrites, so the ink is copied out
        // now.
        collectRuns(f->glyph, s, g);
    }
}

bool buildFromFace(FT_Face f, Strike &s, int emX64, int emY64, double slope) {
    // At 72 dpi a point is a pixel, so 26.6 pixel sizes can be passed as point sizes. This is the
    // one failure exit; strikeFor then builds boxes instead.
    if (FT_Set_Char_Size(f, emX64, emY64, 72, 72)) return false;
    const FT_Size_Metrics &m = f->size->metrics;
    // Both heights are rounded outwards and must be set before renderAll, because collectRuns
    // clips against them.
    s.asc = std::max(1, ceil64(m.ascender));
    s.desc = std::max(1, ceil64(-m.descender));
    // A 16.16 matrix giving x' = x + slope * y; a slope of 0.25 becomes 16384. Horizontal advances
    // have no y part and so come through unchanged.
    FT_Matrix shear{0x10000, FT_Fixed(std::lround(slope * 65536)), 0, 0x10000};
    FT_Set_Transform(f, &shear, nullptr);
    renderAll(f, s);
    // The face stays open for later strikes, and the transform would otherwise stay set on it.
    FT_Set_Transform(f, nullptr, nullptr);
    // Pixels per font unit on each axis.
    double sx = emX64 / 64.0 / f->units_per_EM, sy = emY64 / 64.0 / f->units_per_EM;
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const TT_Postscript *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    double soPos = os2 ? os2->yStrikeoutPosition * sy : s.emY * 0.3;
    double soSize = os2 ? os2->yStrikeoutSize * sy : s.emY / 16.0;
    double ulPos = f->underline_position * sy, ulSize = f->underline_thickness * sy;
    placeLines(s, ulPos, ulSize, soPos, soSize);
    scriptSizes(s, os2, sx, sy);
    // italicAngle is 16.16 degrees counted counter-clockwise, negative for a face leaning right,
    // hence the sign change. The shear's angle is added: a face at -11 sheared by slope 1 reports
    // 11 + 45 = 56.
    double italic = post ? -double(post->italicAngle) / 65536.0 : 0;
    s.slopeDeg = int(std::lround(italic + std::atan(slope) * 180 / M_PI));
    deriveFromGlyphs(s);
    return true;
}

} // namespace

const std::vector<FontFile> &fontFiles() { return engine().files; }

LONG fontSource() { return engine().source; }

int familyFile(const std::string &family, bool bold, bool italic, bool condensed) {
    const std::vector<FontFile> &files = engine().files;
    int best = -1, bestCost = 0;
    for (size_t i = 0; i < files.size(); i++) {
        const FontFile &f = files[i];
        if (f.family != family) continue;
        // A wrong width costs 5000, more than slant and weight together, so the order of
        // preference is width, slant, weight.
        int cost = styleCost(f, bold, italic) + ((f.width < 100) != condensed ? 5000 : 0);
        if (best < 0 || cost < bestCost) best = int(i), bestCost = cost;
    }
    // In fallback the one file goes by its own family name, so a family asked for by another name
    // is given it here. With DejaVu present, an absent family stays -1.
    if (best < 0 && engine().source == QVPM_FONTS_FALLBACK) return 0;
    return best;
}

int variantFile(int file, bool bold, bool italic) {
    const std::vector<FontFile> &files = engine().files;
    if (file < 0 || size_t(file) >= files.size()) return file;
    const FontFile &base = files[size_t(file)];
    // Starting from the file itself means another one must be strictly nearer. In a family with
    // only regular and bold, asking regular for italic costs 1000 against 1120, so regular stays.
    int best = file, bestCost = styleCost(base, bold, italic);
    for (size_t i = 0; i < files.size(); i++) {
        const FontFile &f = files[i];
        if (f.family != base.family || f.width != base.width) continue;
        int cost = styleCost(f, bold, italic);
        if (cost < bestCost) best = int(i), bestCost = cost;
    }
    return best;
}

const Strike *strikeFor(int file, int emX64, int emY64, LONG shx, LONG shy) {
    Engine &e = engine();
    // Sizes are held to 1 to 1024 pixels before the key is made, so all requests beyond a limit
    // share one strike.
    emX64 = std::clamp(emX64, 64, 1024 * 64);
    emY64 = std::clamp(emY64, 64, 1024 * 64);
    // The slope is kept as a 16.16 ratio, so the shears {1, 4} and {2, 8} both give 16384 and find
    // the same strike. A shy of zero or less means no shear.
    long slope16 = shy > 0 ? long(std::lround(double(shx) * 65536.0 / double(shy))) : 0;
    slope16 = std::clamp(slope16, -4L * 65536, 4L * 65536);
    FT_Face f = faceOf(e, file);
    // The face is looked up first, so that a file that does not open uses the key of the builtin
    // boxes, -1, and shares their strikes.
    StrikeKey key{f ? file : -1, emX64, emY64, slope16};
    auto it = e.strikes.find(key);
    if (it != e.strikes.end()) return it->second.get();
    // Only a miss reaches this point, but a caller cannot tell a hit from a miss, so each call
    // must be taken to end the life of the pointer from the one before.
    if (e.strikes.size() >= 512) e.strikes.clear(); /* strikes are only held during one call */
    auto s = std::make_unique<Strike>();
    s->emX = std::max(1, round64(emX64));
    s->emY = std::max(1, round64(emY64));
    double slope = double(slope16) / 65536.0;
    if (!f || !buildFromFace(f, *s, emX64, emY64, slope)) {
        *s = Strike{};
        s->emX = std::max(1, round64(emX64));
        s->emY = std::max(1, round64(emY64));
        buildBuiltin(*s, slope);
    }
    // Moving the unique_ptr into the map leaves the strike at the same address, so this pointer
    // remains good after s is empty.
    const Strike *out = s.get();
    e.strikes[key] = std::move(s);
    return out;
}

} // namespace qvpm

extern "C" {

LONG QvpmDrvFontSource(char *buf, ULONG cb) {
    using namespace qvpm;
    const FontState &fs = fontCatalogue();
    if (buf && cb) {
        std::string path;
        int file = fs.entries.empty() ? -1 : fs.entries[fs.defaultEntry].file;
        // With a builtin default font the path stays empty and buf receives an empty string. A
        // path longer than cb - 1 characters is cut but still terminated.
        if (file >= 0) path = fontFiles()[size_t(file)].path;
        snprintf(buf, cb, "%s", path.c_str());
    }
    return fontSource();
}

} // extern "C"
