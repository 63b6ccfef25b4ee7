/*
** pmFontCatalogue.cpp: the public fonts, their metrics, and the matching
** of font attributes, with GpiQueryFonts and GpiCreateLogFont.
**
** The catalogue is built from tables: the image faces, each at the image
** point sizes for the device font resolution, then the outline faces
** named after the classic families in four styles, then every face file the
** engine found under its own name.  All of them are drawn from the DejaVu
** families.  Metrics always come from a strike, so what GpiQueryFonts
** reports is what a selected font measures and draws.
**
** Matching (GpiCreateLogFont): a match number picks its entry; otherwise the
** face name (any case) picks the face; an image face is chosen by its
** maximum baseline extent (and average width when given), an outline face
** when the outline use is asked, no extent is given or no extent fits.  An
** empty or unknown face gets the default font and FONT_DEFAULT.  Bold and
** italic selection pick the face's bold and italic files.
*/
#include "pmFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace qvpm {

namespace {

struct ImageFace {
    const char *face;
    const char *source; /* DejaVu family it is drawn from */
};

const ImageFace kImageFaces[] = {
    {"System Proportional", "DejaVu Sans"},
    {"System Monospaced", "DejaVu Sans Mono"},
    {"System VIO", "DejaVu Sans Mono"},
    {"Helv", "DejaVu Sans"},
    {"Tms Rmn", "DejaVu Serif"},
    {"Courier", "DejaVu Sans Mono"},
};

const int kImagePoints[] = {8, 10, 12, 14, 18, 24};

const ImageFace kOutlineFamilies[] = {
    {"Helvetica", "DejaVu Sans"},
    {"Times New Roman", "DejaVu Serif"},
    {"Courier", "DejaVu Sans Mono"},
};

const struct {
    const char *suffix;
    bool bold, italic;
} kOutlineStyles[] = {{"", false, false}, {" Bold", true, false}, {" Italic", false, true}, {" Bold Italic", true, true}};

const char *kDefaultFace = "System Proportional";
const int kDefaultPoints = 10;
const int kOutlineNominalPoints = 12;
const USHORT kCodePage = 1004;
const SHORT kFirstChar = 32, kLastChar = 255;

/* fontconfig weight and width upper bounds and the PM classes they give. */
struct ClassStep {
    int upTo;
    USHORT pmClass;
};
const ClassStep kWeightClasses[] = {{20, 1}, {45, 2}, {52, 3}, {70, 4}, {100, 5}, {190, 6}, {202, 7}, {207, 8}, {1000, 9}};
const ClassStep kWidthClasses[] = {{56, 1}, {69, 2}, {81, 3}, {93, 4}, {106, 5}, {119, 6}, {137, 7}, {175, 8}, {1000, 9}};

template <size_t N> USHORT classOf(const ClassStep (&table)[N], int v) {
    for (const ClassStep &c : table)
        if (v <= c.upTo) return c.pmClass;
    return table[N - 1].pmClass;
}

int pixelsFor(int points, LONG res) { return std::max(1, int(std::lround(points * double(res) / 72.0))); }

void addImageFaces(FontState &fs) {
    for (const ImageFace &f : kImageFaces) {
        int file = familyFile(f.source, false, false, false);
        for (int pt : kImagePoints) {
            CatalogueEntry e;
            e.face = e.family = f.face;
            e.file = file;
            e.points10 = pt * 10;
            e.em = pixelsFor(pt, fs.res);
            if (pt == kDefaultPoints && e.face == kDefaultFace) fs.defaultEntry = fs.entries.size();
            fs.entries.push_back(e);
        }
    }
}

void addOutlineAliases(FontState &fs) {
    for (const ImageFace &f : kOutlineFamilies)
        for (const auto &st : kOutlineStyles) {
            CatalogueEntry e;
            e.face = std::string(f.face) + st.suffix;
            e.family = f.face;
            e.file = familyFile(f.source, st.bold, st.italic, false);
            e.outline = true;
            e.bold = st.bold;
            e.italic = st.italic;
            e.weightClass = st.bold ? FWEIGHT_BOLD : FWEIGHT_NORMAL;
            fs.entries.push_back(e);
        }
}

void addFileFaces(FontState &fs) {
    const std::vector<FontFile> &files = fontFiles();
    for (size_t i = 0; i < files.size(); i++) {
        const FontFile &f = files[i];
        CatalogueEntry e;
        e.face = f.face;
        e.family = f.family.substr(0, FACESIZE - 1);
        e.file = int(i);
        e.outline = true;
        e.bold = f.bold();
        e.italic = f.italic();
        e.weightClass = classOf(kWeightClasses, f.weight);
        e.widthClass = classOf(kWidthClasses, f.width);
        fs.entries.push_back(e);
    }
}

bool sameName(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

std::string faceOf(const FATTRS &a) { return std::string(a.szFacename, strnlen(a.szFacename, FACESIZE)); }

const Strike *entryStrike(const FontState &fs, const CatalogueEntry &e) {
    int x, y;
    entryEm(fs, e, SIZEF{0, 0}, x, y);
    return strikeFor(e.file, x, y, 0, 1);
}

/* The image entry of the candidates nearest in baseline extent; exact
** when the extent (and the width, if asked) are equal. */
size_t nearestImage(const FontState &fs, const std::vector<size_t> &cands, const FATTRS &a, bool &exact) {
    size_t best = cands.front();
    long bestCost = -1;
    for (size_t i : cands) {
        const Strike *s = entryStrike(fs, fs.entries[i]);
        long cost = 10L * std::labs(long(s->asc + s->desc) - a.lMaxBaselineExt);
        if (a.lAveCharWidth) cost += std::labs(long(s->avgWidth) - a.lAveCharWidth);
        if (bestCost < 0 || cost < bestCost) best = i, bestCost = cost;
    }
    exact = bestCost == 0;
    return best;
}

} // namespace

FontState &fontCatalogue() {
    FontState &fs = *world().fonts;
    if (fs.loaded && fs.res == world().cfg.fontRes) return fs;
    static unsigned builds = 0;
    fs = FontState{};
    fs.build = ++builds;
    fs.res = world().cfg.fontRes;
    addImageFaces(fs);
    addOutlineAliases(fs);
    addFileFaces(fs);
    fs.loaded = true;
    return fs;
}

void entryEm(const FontState &fs, const CatalogueEntry &e, SIZEF box, int &emX64, int &emY64) {
    if (!e.outline) {
        emX64 = emY64 = e.em * 64;
        return;
    }
    if (box.cy == 0) {
        emX64 = emY64 = pixelsFor(kOutlineNominalPoints, fs.res) * 64;
        return;
    }
    emY64 = int(std::min<long>(std::labs(long(box.cy)) >> 10, 1L << 20));
    emX64 = box.cx ? int(std::min<long>(std::labs(long(box.cx)) >> 10, 1L << 20)) : emY64;
}

size_t matchAttrs(const FontState &fs, const FATTRS &a, bool &exact) {
    std::string face = faceOf(a);
    exact = true;
    if (a.lMatch > 0 && size_t(a.lMatch) <= fs.entries.size() &&
        (face.empty() || sameName(fs.entries[size_t(a.lMatch - 1)].face, face.c_str())))
        return size_t(a.lMatch - 1);
    std::vector<size_t> images;
    size_t outline = fs.entries.size();
    for (size_t i = 0; i < fs.entries.size() && !face.empty(); i++) {
        if (!sameName(fs.entries[i].face, face.c_str())) continue;
        if (fs.entries[i].outline) outline = std::min(outline, i);
        else images.push_back(i);
    }
    exact = false;
    if (images.empty() && outline == fs.entries.size()) return fs.defaultEntry;
    bool wantOutline = (a.fsFontUse & FATTR_FONTUSE_OUTLINE) || a.lMaxBaselineExt == 0;
    exact = true;
    if (outline < fs.entries.size() && (wantOutline || images.empty())) return outline;
    if (a.lMaxBaselineExt == 0) {
        for (size_t i : images)
            if (fs.entries[i].points10 == kDefaultPoints * 10) return i;
        return images.front();
    }
    bool fits = false;
    size_t img = nearestImage(fs, images, a, fits);
    return fits || outline == fs.entries.size() ? img : outline;
}

void fillMetrics(const FontState &fs, size_t entry, const Strike &s, USHORT sel, FONTMETRICS &fm) {
    const CatalogueEntry &e = fs.entries[entry];
    fm = FONTMETRICS{};
    snprintf(fm.szFamilyname, FACESIZE, "%s", e.family.c_str());
    snprintf(fm.szFacename, FACESIZE, "%s", e.face.c_str());
    fm.usCodePage = kCodePage;
    fm.lEmHeight = s.emY;
    fm.lXHeight = s.xHeight;
    fm.lMaxAscender = s.asc;
    fm.lMaxDescender = s.desc;
    fm.lLowerCaseAscent = s.lcAsc;
    fm.lLowerCaseDescent = s.lcDesc;
    fm.lInternalLeading = std::max(0, s.asc + s.desc - s.emY);
    fm.lAveCharWidth = s.avgWidth;
    fm.lMaxCharInc = s.maxInc;
    fm.lEmInc = s.emX;
    fm.lMaxBaselineExt = s.asc + s.desc;
    fm.sCharSlope = SHORT(std::clamp(s.slopeDeg, -89, 89) * 128);
    bool bold = e.bold || (sel & FATTR_SEL_BOLD), italic = e.italic || (sel & FATTR_SEL_ITALIC);
    fm.usWeightClass = bold ? std::max<USHORT>(e.weightClass, FWEIGHT_BOLD) : e.weightClass;
    fm.usWidthClass = e.widthClass;
    fm.sXDeviceRes = fm.sYDeviceRes = SHORT(fs.res);
    fm.sFirstChar = kFirstChar;
    fm.sLastChar = kLastChar - kFirstChar;
    fm.sDefaultChar = 127 - kFirstChar;
    fm.sBreakChar = ' ' - kFirstChar;
    fm.sNominalPointSize = SHORT(e.outline ? std::lround(s.emY * 720.0 / fs.res) : e.points10);
    fm.sMinimumPointSize = e.outline ? 10 : fm.sNominalPointSize;
    fm.sMaximumPointSize = e.outline ? 7200 : fm.sNominalPointSize;
    fm.fsType = s.fixed ? FM_TYPE_FIXED : 0;
    fm.fsDefn = e.outline ? FM_DEFN_OUTLINE : 0;
    fm.fsSelection = USHORT((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                            (sel & (FM_SEL_UNDERSCORE | FM_SEL_STRIKEOUT | FM_SEL_OUTLINE)));
    fm.lSubscriptXSize = s.subXSize;
    fm.lSubscriptYSize = s.subYSize;
    fm.lSubscriptXOffset = s.subXOff;
    fm.lSubscriptYOffset = s.subYOff;
    fm.lSuperscriptXSize = s.supXSize;
    fm.lSuperscriptYSize = s.supYSize;
    fm.lSuperscriptXOffset = s.supXOff;
    fm.lSuperscriptYOffset = s.supYOff;
    fm.lUnderscoreSize = s.underSize;
    fm.lUnderscorePosition = s.underPos;
    fm.lStrikeoutSize = s.strikeSize;
    fm.lStrikeoutPosition = s.strikePos;
    fm.lMatch = LONG(entry + 1);
}

} // namespace qvpm

using namespace qvpm;

extern "C" {

/* Fonts of one face (any case), or every font when the face is null or
** empty.  *plReqFonts asks for that many records of lMetricsLength bytes
** and returns how many were written; the result is how many were not. */
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS afmMetrics) {
    if (!findPs(hps) || !plReqFonts || *plReqFonts < 0 || lMetricsLength < 0) return GPI_ALTERROR;
    if (*plReqFonts > 0 && (!afmMetrics || lMetricsLength == 0)) return GPI_ALTERROR;
    const FontState &fs = fontCatalogue();
    std::vector<size_t> hits;
    for (size_t i = 0; i < fs.entries.size() && (flOptions & QF_PUBLIC); i++)
        if (!pszFacename || !*pszFacename || sameName(fs.entries[i].face, pszFacename)) hits.push_back(i);
    LONG want = std::min<LONG>(*plReqFonts, LONG(hits.size()));
    size_t cb = std::min(size_t(lMetricsLength), sizeof(FONTMETRICS));
    for (LONG k = 0; k < want; k++) {
        FONTMETRICS fm;
        fillMetrics(fs, hits[size_t(k)], *entryStrike(fs, fs.entries[hits[size_t(k)]]), 0, fm);
        std::memcpy(reinterpret_cast<char *>(afmMetrics) + size_t(k) * size_t(lMetricsLength), &fm, cb);
    }
    *plReqFonts = want;
    return LONG(hits.size()) - want;
}

/* A logical font under lcid 1..254 (not in use by a font or bitmap).
** FONT_MATCH when the attributes named a catalogue font, FONT_DEFAULT when
** the default font stands in, GPI_ERROR otherwise.  The last attributes
** matched are remembered with their answer: text is drawn with the same
** font made afresh call after call. */
LONG GpiCreateLogFont(HPS hps, PSTR8, LONG lLcid, const FATTRS *pfat) {
    PresSpace *ps = findPs(hps);
    if (!ps || !pfat || lLcid < 1 || lLcid > 254) return GPI_ERROR;
    if (ps->fontIds.count(lLcid) || ps->bitmapIds.count(lLcid)) return GPI_ERROR;
    const FontState &fs = fontCatalogue();
    static struct {
        unsigned build = 0; /* of the catalogue it was matched in; 0 for none */
        LogFont lf;
        bool exact = false;
    } last;
    if (last.build != fs.build || std::memcmp(&last.lf.attrs, pfat, sizeof *pfat) != 0) {
        LogFont lf;
        lf.attrs = *pfat;
        lf.entry = matchAttrs(fs, *pfat, last.exact);
        lf.sel = USHORT(pfat->fsSelection & (FATTR_SEL_ITALIC | FATTR_SEL_UNDERSCORE | FATTR_SEL_OUTLINE |
                                             FATTR_SEL_STRIKEOUT | FATTR_SEL_BOLD));
        const CatalogueEntry &e = fs.entries[lf.entry];
        lf.file =
            variantFile(e.file, e.bold || (lf.sel & FATTR_SEL_BOLD), e.italic || (lf.sel & FATTR_SEL_ITALIC));
        last.lf = lf;
        last.build = fs.build;
    }
    ps->fontIds[lLcid] = last.lf;
    return last.exact ? FONT_MATCH : FONT_DEFAULT;
}

} // extern "C"
