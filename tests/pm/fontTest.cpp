/*
** fontTest.cpp: fonts and text.  The catalogue and its enumeration, the
** matching of logical fonts, metrics against what is drawn (text box =
** sum of advances, ink inside the ascent and descent rows), char box
** scaling, alignment, mixes on text, glyph shapes, the length limit and the
** title text of frames.
*/
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pmTestUtil.h"

using FontTest = PmTest;

namespace {

// Canvas::text draws in this value, and the pel checks compare with it exactly, so a pel of an
// in-between shade would not count as ink.
const ULONG kInk = 0xffffff;

// The first call passes room for 0 records and returns how many fonts it left out, which is the
// number found. The second call asks for that many. A null face lists the whole catalogue.
std::vector<FONTMETRICS> queryFonts(HPS hps, const char *face) {
    LONG n = 0;
    LONG total = GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), nullptr);
    // A negative return is clamped to 0 before it becomes a size, so a failed count gives an empty
    // vector instead of a huge allocation.
    std::vector<FONTMETRICS> v(size_t(std::max<LONG>(total, 0)));
    n = total;
    if (total > 0) {
        // The return value counts the fonts that did not fit, so a call with room for all of them
        // must return 0.
        EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), v.data()), 0);
    }
    EXPECT_EQ(n, total);
    return v;
}

// Fields not set here stay zero. A match of 0 leaves the choice to the face name, and a face name
// that is too long is cut to FACESIZE - 1 characters.
FATTRS attrsFor(const char *face, LONG match = 0, USHORT sel = 0, USHORT use = 0) {
    FATTRS fa{};
    fa.usRecordLength = sizeof fa;
    fa.lMatch = match;
    fa.fsSelection = sel;
    fa.fsFontUse = use;
    snprintf(fa.szFacename, FACESIZE, "%s", face);
    return fa;
}

/* Select the image font of face at decipoints, or the outline face with
** a char box of em pixels when points10 is 0.  Returns the lcid's result. */
LONG selectFont(HPS hps, const char *face, int points10, LONG em = 0, USHORT sel = 0) {
    FATTRS fa = attrsFor(face, 0, sel);
    if (points10) {
        // The size of an image font is chosen through its match number, so the number is looked up
        // by size in the face's own list. For "Helv" at 140 it is the lMatch of the 14-point
        // record.
        for (const FONTMETRICS &fm : queryFonts(hps, face))
            if (!(fm.fsDefn & FM_DEFN_OUTLINE) && fm.sNominalPointSize == points10) fa.lMatch = fm.lMatch;
        EXPECT_NE(fa.lMatch, 0) << face << " " << points10;
    } else {
        // A name such as "Courier" has both image and outline fonts, so the outline must be asked
        // for explicitly.
        fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    }
    // An lcid in use cannot be created again, so the font of an earlier selectFont call is dropped
    // first. The result is ignored because the first call on a presentation space has nothing to
    // delete.
    GpiDeleteSetId(hps, 1);
    LONG r = GpiCreateLogFont(hps, nullptr, 1, &fa);
    EXPECT_TRUE(GpiSetCharSet(hps, 1));
    // With em 0 the char box of an earlier call stays in force.
    if (em) {
        // The box sides are 16.16 fixed point: an em of 20 is stored as 20 * 65536 = 1310720.
        SIZEF box{MAKEFIXED(em, 0), MAKEFIXED(em, 0)};
        GpiSetCharBox(hps, &box);
    }
    return r;
}

// The metrics are those of the font now selected, at the current char box, so call this after
// selectFont and before the next change of either.
FONTMETRICS metricsOf(HPS hps) {
    FONTMETRICS fm{};
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    return fm;
}

// The width is taken along the bottom edge between the two bottom corners, so the sideways shift
// of a sheared top edge does not enter it.
LONG textWidth(HPS hps, const std::string &s) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps, LONG(s.size()), s.c_str(), TXTBOX_COUNT, box));
    return box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
}

// Each character is looked up alone, so kerning or ligatures applied to the whole string would
// show as a difference from textWidth. The loop variable is unsigned so that codes from 128 up
// index the table as 128..255 and not as negative numbers.
LONG widthTableSum(HPS hps, const std::string &s) {
    LONG sum = 0;
    for (unsigned char c : s) {
        LONG w = 0;
        EXPECT_TRUE(GpiQueryWidthTable(hps, c, 1, &w));
        sum += w;
    }
    return sum;
}

/* Black bitmap, white text in overpaint, RGB mode. */
struct Canvas : MemSurface {
    // The parameters hide the members of the same name: the initialisers copy them into the
    // members, which clear then uses.
    Canvas(LONG w, LONG h) : MemSurface(w, h, 24), w(w), h(h) { clear(0); }
    void clear(ULONG c) {
        RECTL r{0, 0, w, h};
        WinFillRect(hps, &r, LONG(c));
    }
    // The colour is set on each call, but mix, background, alignment and shear stay as the caller
    // left them; the mix and alignment tests depend on that. ASSERT_EQ leaves only this function,
    // so the calling test goes on after a failure.
    void text(LONG x, LONG y, const std::string &s) {
        POINTL p{x, y};
        GpiSetColor(hps, LONG(kInk));
        ASSERT_EQ(GpiCharStringAt(hps, &p, LONG(s.size()), s.c_str()), GPI_OK);
    }
    /* Bounding box of pixels equal to v: xLeft..xRight-1, yBottom..yTop-1. */
    RECTL inkBox(ULONG v = kInk) const {
        // The box starts inside out, so the first pel found sets all four sides. With no such pel
        // it returns {w, h, 0, 0}, which passes an upper-bound check on xRight; a caller that
        // needs ink must test for it separately.
        RECTL r{w, h, 0, 0};
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++)
                if (pel(x, y) == v) {
                    r.xLeft = std::min(r.xLeft, x);
                    r.xRight = std::max(r.xRight, x + 1);
                    r.yBottom = std::min(r.yBottom, y);
                    r.yTop = std::max(r.yTop, y + 1);
                }
        return r;
    }
    int count(ULONG v) const {
        int n = 0;
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++) n += pel(x, y) == v;
        return n;
    }
    // Pels go in row by row from y = 0, so the pel at (x, y) has index y * w + x: on a canvas 300
    // wide, (10, 20) is element 6010.
    std::vector<ULONG> pixels() const {
        std::vector<ULONG> v;
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++) v.push_back(pel(x, y));
        return v;
    }
    LONG w, h;
};

// One of points10 and em is zero in each entry. The three fields go straight to selectFont, where
// points10 decides between image and outline.
struct FontCase {
    const char *face;
    int points10; /* 0: outline face */
    LONG em;      /* char box for outline faces */
};

// Sizes are in tenths of a point for image faces and in pels for outline faces: 240 is 24 points,
// 57 is a 57-pel em.
const FontCase kFonts[] = {
    {"System Proportional", 100, 0}, {"Courier", 120, 0}, {"Tms Rmn", 240, 0},    {"Helv", 80, 0},
    {"Helvetica", 0, 30},            {"Times New Roman", 0, 13}, {"DejaVu Sans Mono", 0, 57},
};

std::string latin1() {
    std::string s;
    // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
    // The result has 224 characters, and character i has code 32 + i.
    for (int c = 32; c < 256; c++) s += char(c);
    return s;
}

} // namespace

TEST_F(FontTest, CatalogueComesFromDejaVuThroughFontconfig) {
    char path[512];
    EXPECT_EQ(QvpmDrvFontSource(path, sizeof path), QVPM_FONTS_DEJAVU);
    EXPECT_NE(strstr(path, "DejaVuSans"), nullptr) << path;
}

TEST_F(FontTest, EnumerationOfTheWholeCatalogue) {
    // The surface only supplies a presentation space for queries, so 4 by 4 pels are enough.
    MemSurface m(4, 4, 24);
    std::vector<FONTMETRICS> all = queryFonts(m.hps, nullptr);
    std::set<std::string> families, faces;
    std::set<LONG> matches;
    for (const FONTMETRICS &fm : all) {
        families.insert(fm.szFamilyname);
        faces.insert(fm.szFacename);
        matches.insert(fm.lMatch);
        EXPECT_LT(strlen(fm.szFacename), size_t(FACESIZE));
        // The alignment test relies on this sum when it works out where the top of a TA_BOTTOM
        // cell lies.
        EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender) << fm.szFacename;
    }
    EXPECT_EQ(matches.size(), all.size()) << "match numbers are unique";
    for (const char *f : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}) EXPECT_TRUE(families.count(f)) << f;
    for (const char *f : {"System Proportional", "System Monospaced", "System VIO", "Helv", "Tms Rmn", "Courier",
                          "Helvetica", "Helvetica Bold Italic", "Times New Roman Italic", "Courier Bold",
                          "DejaVu Sans Bold", "DejaVu Serif Italic"})
        EXPECT_TRUE(faces.count(f)) << f;

    /* the same face, asked in another case, in two calls of two */
    std::vector<FONTMETRICS> helv = queryFonts(m.hps, "hELV");
    ASSERT_EQ(helv.size(), 6u);
    std::vector<int> sizes;
    for (const FONTMETRICS &fm : helv) {
        EXPECT_EQ(fm.fsDefn & FM_DEFN_OUTLINE, 0);
        EXPECT_EQ(fm.sXDeviceRes, 120);
        sizes.push_back(fm.sNominalPointSize);
    }
    // The list is not sorted here, so the enumeration order, smallest size first, is checked as
    // well as the sizes.
    EXPECT_EQ(sizes, (std::vector<int>{80, 100, 120, 140, 180, 240}));
    LONG two = 2;
    FONTMETRICS some[2];
    // With room for 2 of the 6 fonts the call returns the 4 left over and sets the count to the 2
    // it stored.
    EXPECT_EQ(GpiQueryFonts(m.hps, QF_PUBLIC, "Helv", &two, sizeof(FONTMETRICS), some), 4);
    EXPECT_EQ(two, 2);

    /* Courier is an image face and an outline face */
    std::vector<FONTMETRICS> courier = queryFonts(m.hps, "Courier");
    // Seven records are six image sizes and one outline; the next check counts the outline.
    EXPECT_EQ(courier.size(), 7u);
    EXPECT_EQ(std::count_if(courier.begin(), courier.end(), [](const FONTMETRICS &f) { return f.fsDefn & FM_DEFN_OUTLINE; }), 1);
    for (const FONTMETRICS &fm : courier) EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
    EXPECT_TRUE(queryFonts(m.hps, "No Such Face").empty());
}

TEST_F(FontTest, LogicalFontsMatchOrFallBackToTheDefault) {
    MemSurface m(4, 4, 24);
    FONTMETRICS dflt = metricsOf(m.hps);
    EXPECT_STREQ(dflt.szFacename, "System Proportional");
    EXPECT_EQ(dflt.sNominalPointSize, 100);
    LONG tmsMatch = 0;
    for (const FONTMETRICS &fm : queryFonts(m.hps, "Tms Rmn"))
        if (fm.sNominalPointSize == 180) tmsMatch = fm.lMatch;
    // An unmatched name still creates a usable lcid that stands for the default font; only the
    // return code tells the difference. The plain "Helv" case must stay last, because the size
    // check after the loop reads the font it leaves selected.
    struct Case {
        FATTRS fa;
        LONG result;
        const char *face;
        bool outline;
    } cases[] = {
        {attrsFor(""), FONT_DEFAULT, "System Proportional", false},
        {attrsFor("Not A Font"), FONT_DEFAULT, "System Proportional", false},
        {attrsFor("helvetica"), FONT_MATCH, "Helvetica", true},
        {attrsFor("Tms Rmn", tmsMatch), FONT_MATCH, "Tms Rmn", false},
        {attrsFor("Courier", 0, 0, FATTR_FONTUSE_OUTLINE), FONT_MATCH, "Courier", true},
        {attrsFor("Helv"), FONT_MATCH, "Helv", false},
    };
    for (const Case &c : cases) {
        // The default is selected first so that no logical font is in use when all are deleted.
        // Lcid 7 must be free again before each case creates it.
        GpiSetCharSet(m.hps, LCID_DEFAULT);
        ASSERT_TRUE(GpiDeleteSetId(m.hps, LCID_ALL));
        EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 7, &c.fa), c.result) << c.fa.szFacename;
        ASSERT_TRUE(GpiSetCharSet(m.hps, 7));
        EXPECT_EQ(GpiQueryCharSet(m.hps), 7);
        FONTMETRICS fm = metricsOf(m.hps);
        EXPECT_STREQ(fm.szFacename, c.face);
        EXPECT_EQ((fm.fsDefn & FM_DEFN_OUTLINE) != 0, c.outline) << c.fa.szFacename;
    }
    EXPECT_EQ(metricsOf(m.hps).sNominalPointSize, 100) << "an image face with no extent is its 10-point size";
    FATTRS fa = attrsFor("Helv");
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 7, &fa), GPI_ERROR) << "lcid in use";
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 0, &fa), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 255, &fa), GPI_ERROR);
    // A failed selection leaves lcid 7 selected, which the deletion below depends on.
    EXPECT_FALSE(GpiSetCharSet(m.hps, 9));
    ASSERT_TRUE(GpiDeleteSetId(m.hps, 7));
    EXPECT_EQ(GpiQueryCharSet(m.hps), LCID_DEFAULT) << "deleting the selected font selects the default";
    // The same call failed above while the lcid was in use; deleting it makes the number available
    // again.
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 7, &fa), FONT_MATCH);
}

TEST_F(FontTest, BoldAndItalicSelectionPickTheStyledFiles) {
    MemSurface m(4, 4, 24);
    selectFont(m.hps, "Helv", 140, 0, FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
    FONTMETRICS fm = metricsOf(m.hps);
    // The face name stays the one asked for; the style shows in the selection flags, weight and
    // slope.
    EXPECT_STREQ(fm.szFacename, "Helv");
    EXPECT_EQ(fm.fsSelection & (FM_SEL_BOLD | FM_SEL_ITALIC), FM_SEL_BOLD | FM_SEL_ITALIC);
    EXPECT_EQ(fm.usWeightClass, FWEIGHT_BOLD);
    EXPECT_GT(fm.sCharSlope, 0);
    // Measure now: the next selectFont replaces lcid 1, and the bold width could no longer be
    // read.
    LONG boldW = textWidth(m.hps, "Helvetica");
    selectFont(m.hps, "Helv", 140);
    EXPECT_EQ(metricsOf(m.hps).fsSelection & (FM_SEL_BOLD | FM_SEL_ITALIC), 0);
    EXPECT_GT(boldW, textWidth(m.hps, "Helvetica"));
}

/* The three measures of a string agree for image and outline faces, with
** and without shear: integer advances, no kerning. */
TEST_F(FontTest, TextBoxIsTheSumOfTheCharacterWidths) {
    MemSurface m(4, 4, 24);
    // The samples hold pairs that kerning would pull together (AV, To, WA), letters that could
    // form ligatures (ffi, fl) and each code from 32 to 255.
    const std::string samples[] = {"AVAVA To Ty", "Hello, world!", "ffi fl WAW", latin1()};
    for (const FontCase &f : kFonts) {
        selectFont(m.hps, f.face, f.points10, f.em);
        // The shear angle has tangent x / y: {0, 1} is upright and {2588, 9659} leans about 15
        // degrees. The shear outlives the font change, so each font starts by setting the upright
        // one again.
        for (POINTL shear : {POINTL{0, 1}, POINTL{2588, 9659}}) {
            GpiSetCharShear(m.hps, &shear);
            for (const std::string &s : samples) {
                LONG w = textWidth(m.hps, s);
                EXPECT_EQ(w, widthTableSum(m.hps, s)) << f.face << " " << s;
                // The query gives the start of each character and the end of the last, one point
                // more than there are characters.
                std::vector<POINTL> pos(s.size() + 1);
                ASSERT_TRUE(GpiQueryCharStringPos(m.hps, 0, LONG(s.size()), s.c_str(), nullptr, pos.data()));
                EXPECT_EQ(pos.back().x - pos.front().x, w);
            }
        }
        FONTMETRICS fm = metricsOf(m.hps);
        LONG w[256];
        ASSERT_TRUE(GpiQueryWidthTable(m.hps, 0, 256, w));
        // Codes below 32 are left out: they measure as the default character and are not glyphs of
        // their own.
        LONG widest = *std::max_element(w + 32, w + 256);
        EXPECT_EQ(fm.lMaxCharInc, widest) << f.face;
        EXPECT_EQ(w[9], w[127]) << "controls measure as the default character";
        bool allSame = std::all_of(w + 32, w + 256, [&](LONG x) { return x == w[32]; });
        EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, allSame) << f.face;
    }
}

/* With TA_BASE at yb, ink stays in rows yb-desc .. yb+asc-1; "H" sits on
** the baseline row, "g" and "p" reach below it. */
TEST_F(FontTest, InkLiesInTheAscentAndDescentRows) {
    const LONG yb = 40;
    for (const FontCase &f : kFonts) {
        Canvas c(700, 160);
        selectFont(c.hps, f.face, f.points10, f.em);
        FONTMETRICS fm = metricsOf(c.hps);
        c.text(5, yb, "H");
        RECTL h = c.inkBox();
        // The baseline row belongs to the ascent, so the lowest ink of "H" is in row yb itself and
        // not one below. A blank drawing would give yBottom = 160 and fail here.
        EXPECT_EQ(h.yBottom, yb) << f.face;
        EXPECT_LE(h.yTop, yb + fm.lMaxAscender) << f.face;
        EXPECT_GT(h.yTop - yb, fm.lMaxAscender / 2) << f.face;
        for (const char *d : {"g", "p"}) {
            c.clear(0);
            c.text(5, yb, d);
            RECTL r = c.inkBox();
            EXPECT_LT(r.yBottom, yb) << f.face << d;
            EXPECT_GE(r.yBottom, yb - fm.lMaxDescender) << f.face << d;
            // The lower-case descent must be exact for both letters: with yb = 40, a lowest ink
            // row of 35 means a descent of 5.
            EXPECT_EQ(yb - r.yBottom, fm.lLowerCaseDescent) << f.face << d;
        }
        c.clear(0);
        // These are codes 32 to 127, drawn as two lines of 48. The lines may touch, since only the
        // bottom of the lower and the top of the upper are checked.
        std::string all = latin1().substr(0, 96);
        c.text(2, yb, all.substr(0, 48));
        c.text(2, yb + 60, all.substr(48));
        RECTL a = c.inkBox();
        EXPECT_GE(a.yBottom, yb - fm.lMaxDescender) << f.face;
        EXPECT_LE(a.yTop, yb + 60 + fm.lMaxAscender) << f.face;
    }
}

TEST_F(FontTest, CharBoxScalesOutlineFacesOnly) {
    MemSurface m(4, 4, 24);
    const std::string s = "The quick brown fox";
    selectFont(m.hps, "Helvetica", 0, 20);
    LONG w20 = textWidth(m.hps, s);
    FONTMETRICS m20 = metricsOf(m.hps);
    selectFont(m.hps, "Helvetica", 0, 40);
    LONG w40 = textWidth(m.hps, s);
    FONTMETRICS m40 = metricsOf(m.hps);
    // The allowance is one pel per character, 19 for this string.
    EXPECT_NEAR(double(w40), 2.0 * w20, double(s.size())) << "each advance rounds on its own";
    EXPECT_NEAR(double(m40.lMaxAscender), 2.0 * m20.lMaxAscender, 2.0);
    EXPECT_EQ(m40.lEmHeight, 40);
    // 40 pels at 120 to the inch are 40 * 72 / 120 = 24 points, or 240 in tenths.
    EXPECT_EQ(m40.sNominalPointSize, 240) << "40 pels at 120 dpi";
    SIZEF wide{MAKEFIXED(40, 0), MAKEFIXED(20, 0)};
    GpiSetCharBox(m.hps, &wide);
    // A box 40 wide and 20 high must measure as wide as the 40 by 40 box, which shows that
    // advances follow the box width alone.
    EXPECT_NEAR(double(textWidth(m.hps, s)), double(w40), double(s.size()));
    EXPECT_EQ(metricsOf(m.hps).lMaxAscender, m20.lMaxAscender) << "the box width leaves the height";
    selectFont(m.hps, "Helv", 120);
    LONG image = textWidth(m.hps, s);
    GpiSetCharBox(m.hps, &wide);
    EXPECT_EQ(textWidth(m.hps, s), image) << "image faces keep their size";
}

/* Drawing with XOR touches exactly the ink of the overpaint drawing, once
** even where sheared glyphs overlap; BM_OVERPAINT fills the rest of the
** cell, which is the text box. */
TEST_F(FontTest, MixesCombineExactlyWithTheInk) {
    const std::string s = "Wavy lines fill";
    Canvas ref(300, 60), c(300, 60);
    POINTL shear{9659, 2588}; /* steep enough for neighbours to overlap */
    // Both canvases need the same font and shear, or the ink of one would not serve as a mask for
    // the other.
    for (Canvas *k : {&ref, &c}) {
        selectFont(k->hps, "Times New Roman", 0, 24, FATTR_SEL_ITALIC);
        GpiSetCharShear(k->hps, &shear);
    }
    ref.text(10, 20, s);
    std::vector<ULONG> mask = ref.pixels();
    // Over this ground, XOR with white gives 0xedcba9. A pel drawn twice where glyphs overlap
    // would return to 0x123456 and fail against the mask.
    c.clear(0x123456);
    GpiSetMix(c.hps, FM_XOR);
    c.text(10, 20, s);
    std::vector<ULONG> got = c.pixels();
    for (size_t i = 0; i < got.size(); i++)
        ASSERT_EQ(got[i], mask[i] == kInk ? (0x123456u ^ kInk) : 0x123456u) << i;
    c.text(10, 20, s);
    EXPECT_EQ(c.count(0x123456), 300 * 60) << "a second XOR restores every pixel";

    Canvas o(200, 60);
    // Green differs from both the ink and the black bitmap, so the cell background can be counted
    // by itself.
    GpiSetBackColor(o.hps, 0x00ff00);
    GpiSetBackMix(o.hps, BM_OVERPAINT);
    o.text(10, 20, "Box");
    POINTL box[TXTBOX_COUNT];
    POINTL at{10, 20};
    GpiSetCurrentPosition(o.hps, &at);
    GpiQueryTextBox(o.hps, 3, "Box", TXTBOX_COUNT, box);
    RECTL cell = o.inkBox(0x00ff00);
    // The text box is relative to the start of the string, so the drawing position (10, 20) is
    // added to each side.
    EXPECT_EQ(cell.xLeft, 10 + box[TXTBOX_BOTTOMLEFT].x);
    EXPECT_EQ(cell.xRight, 10 + box[TXTBOX_BOTTOMRIGHT].x);
    EXPECT_EQ(cell.yBottom, 20 + box[TXTBOX_BOTTOMLEFT].y);
    EXPECT_EQ(cell.yTop, 20 + box[TXTBOX_TOPLEFT].y);
    LONG area = (cell.xRight - cell.xLeft) * (cell.yTop - cell.yBottom);
    // Ink is counted over the whole canvas, so ink outside the cell would make the sum too large,
    // and a gap in the cell would make it too small.
    EXPECT_EQ(o.count(0x00ff00) + o.count(kInk), area) << "every cell pixel is ink or background";
}

TEST_F(FontTest, AlignmentPlacesTheCell) {
    struct Case {
        LONG h, v;
        LONG dx;   /* cell left - x, in widths: 0, -1/2, -1 */
        int vRef;  /* 0 baseline at y, 1 top edge at y, 2 bottom edge at y */
    } cases[] = {
        {TA_LEFT, TA_BASE, 0, 0}, {TA_RIGHT, TA_BASE, 2, 0}, {TA_CENTER, TA_BASE, 1, 0},
        {TA_LEFT, TA_TOP, 0, 1},  {TA_LEFT, TA_BOTTOM, 0, 2}, {TA_NORMAL_HORIZ, TA_NORMAL_VERT, 0, 0},
    };
    for (const Case &k : cases) {
        Canvas c(200, 100);
        GpiSetBackColor(c.hps, 0x00ff00);
        GpiSetBackMix(c.hps, BM_OVERPAINT);
        ASSERT_TRUE(GpiSetTextAlignment(c.hps, k.h, k.v));
        FONTMETRICS fm = metricsOf(c.hps);
        LONG w = textWidth(c.hps, "Align");
        c.text(100, 50, "Align");
        RECTL cell = c.inkBox(0x00ff00);
        // Ink can cover the background at the edge of the cell, so the edge is the farther of the
        // two boxes.
        LONG right = std::max(cell.xRight, c.inkBox().xRight);
        // dx counts half widths. For a width of 33, TA_CENTER gives 33 / 2 = 16 and a left edge at
        // 84; TA_RIGHT gives 67.
        EXPECT_EQ(right - w, 100 - (k.dx * w) / 2) << k.h << "/" << k.v;
        // yTop is one past the highest row, so a cell with TA_TOP at 50 ends in row 49, while
        // TA_BASE puts the full ascent above row 50 and TA_BOTTOM the whole cell height.
        LONG top = k.vRef == 1 ? 50 : k.vRef == 2 ? 50 + fm.lMaxBaselineExt : 50 + fm.lMaxAscender;
        EXPECT_EQ(std::max(cell.yTop, c.inkBox().yTop), top) << k.h << "/" << k.v;
    }
}

TEST_F(FontTest, GlyphShapes) {
    Canvas c(200, 120);
    selectFont(c.hps, "Helvetica", 0, 60);
    const LONG yb = 30;
    /* "l" is an upright bar: the same columns on every row */
    c.text(20, yb, "l");
    RECTL l = c.inkBox();
    for (LONG y = l.yBottom; y < l.yTop; y++) {
        EXPECT_EQ(c.pel(l.xLeft, y), kInk) << y;
        EXPECT_EQ(c.pel(l.xRight - 1, y), kInk) << y;
    }
    /* "O" is a ring: ink left and right of the centre, none in it */
    c.clear(0);
    c.text(20, yb, "O");
    RECTL o = c.inkBox();
    LONG cx = (o.xLeft + o.xRight) / 2, cy = (o.yBottom + o.yTop) / 2;
    EXPECT_EQ(c.pel(cx, cy), 0u);
    EXPECT_EQ(c.pel(cx, o.yBottom), kInk);
    EXPECT_EQ(c.pel(cx, o.yTop - 1), kInk);
    EXPECT_GT(o.yTop - o.yBottom, 35);
    /* a shear of 1/2 moves the top of the bar right by half its height */
    c.clear(0);
    // The shear stays set on this canvas, so the upright shapes have to be checked before this
    // point.
    POINTL shear{1, 2};
    GpiSetCharShear(c.hps, &shear);
    c.text(20, yb, "l");
    auto leftAt = [&](LONG y) {
        for (LONG x = 0; x < c.w; x++)
            if (c.pel(x, y) == kInk) return x;
        // The cast gives both returns the type LONG, which the lambda needs to deduce one result
        // type. -1 marks a row without ink.
        return LONG(-1);
    };
    RECTL s = c.inkBox();
    LONG lean = leftAt(s.yTop - 1) - leftAt(s.yBottom);
    // A bar 44 rows high should lean 22 pels, give or take 2 for rounding.
    EXPECT_NEAR(double(lean), (s.yTop - s.yBottom) / 2.0, 2.0);
}

TEST_F(FontTest, UnderscoreAndStrikeoutSpanTheString) {
    Canvas c(200, 60);
    selectFont(c.hps, "Helv", 140, 0, FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    FONTMETRICS fm = metricsOf(c.hps);
    // The string has a space in it, so checking each column of its width shows that the lines run
    // on between the glyphs.
    LONG w = textWidth(c.hps, "a b");
    c.text(10, 30, "a b");
    for (LONG x = 10; x < 10 + w; x++) {
        // The underscore is measured down from the baseline and the strikeout up from it:
        // positions of 2 and 6 mean rows 28 and 35 here.
        EXPECT_EQ(c.pel(x, 30 - fm.lUnderscorePosition), kInk) << x;
        EXPECT_EQ(c.pel(x, 30 + fm.lStrikeoutPosition - 1), kInk) << x;
    }
    EXPECT_EQ(c.pel(10 + w, 30 - fm.lUnderscorePosition), 0u);
    EXPECT_LE(fm.lUnderscorePosition + fm.lUnderscoreSize - 1, fm.lMaxDescender);
}

TEST_F(FontTest, StringLengthLimitAndCurrentPosition) {
    Canvas c(100, 40);
    selectFont(c.hps, "Courier", 100);
    std::string s(1200, 'x');
    EXPECT_EQ(GpiCharString(c.hps, 513, s.c_str()), GPI_ERROR);
    POINTL at{3, 10}, pos;
    ASSERT_EQ(GpiCharStringAt(c.hps, &at, 512, s.c_str()), GPI_OK);
    LONG w = 0;
    GpiQueryWidthTable(c.hps, 'x', 1, &w);
    GpiQueryCurrentPosition(c.hps, &pos);
    // The position moves by the full 512 advances, although most of the string lies outside the
    // 100-pel bitmap.
    EXPECT_EQ(pos.x, 3 + 512 * w);
    EXPECT_EQ(pos.y, 10);
    EXPECT_EQ(textWidth(c.hps, s), 1200 * w) << "measuring has no limit";
    /* CHS_LEAVEPOS and CHS_CLIP */
    c.clear(0);
    RECTL clip{0, 0, 20, 40};
    // This drawing does not go through Canvas::text, so the colour has to be set by hand.
    GpiSetColor(c.hps, LONG(kInk));
    ASSERT_EQ(GpiCharStringPosAt(c.hps, &at, &clip, CHS_CLIP | CHS_LEAVEPOS, 10, s.c_str(), nullptr), GPI_OK);
    GpiQueryCurrentPosition(c.hps, &pos);
    EXPECT_EQ(pos.x, 3);
    EXPECT_LE(c.inkBox().xRight, 20);
    // A blank canvas has xRight 0 and would pass the clip check above, so this proves that
    // something was drawn.
    EXPECT_GT(c.count(kInk), 0);
}

TEST_F(FontTest, FontResolutionSetsImageSizes) {
    MemSurface m120(4, 4, 24);
    // The metrics are copied out before the driver is reset to another resolution.
    FONTMETRICS at120 = metricsOf(m120.hps);
    QvpmConfig cfg{1024, 768, 24, 96};
    QvpmDrvReset(&cfg);
    // The reset sets the driver up anew, so the fixture's anchor block and queue are taken again
    // before more windows or surfaces are used.
    hab = QvpmGetAnchorBlock();
    hmq = QvpmRegisterQueue(1);
    MemSurface m96(4, 4, 24);
    FONTMETRICS at96 = metricsOf(m96.hps);
    // Ten points are 10 * 120 / 72 = 16.7 pels at 120 dpi, rounded to 17, and 13.3 at 96 dpi,
    // rounded to 13.
    EXPECT_EQ(at120.lEmHeight, 17);
    EXPECT_EQ(at96.lEmHeight, 13);
    EXPECT_EQ(at96.sXDeviceRes, 96);
    EXPECT_EQ(at96.sNominalPointSize, 100);
}

TEST_F(FontTest, FrameTitleIsDrawnInTheTitleBar) {
    FRAMECDATA fcd{10, 0x183b, 0, 0};
    HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Title text", WS_VISIBLE, 10, 10, 300, 200, 0, HWND_TOP, 1,
                             &fcd, nullptr);
    HWND bar = WinWindowFromID(f, FID_TITLEBAR);
    ASSERT_NE(bar, 0u);
    // Painting is done while messages are handled, so the queue must be pumped after each change
    // before pels are read.
    pump();
    SWP swp;
    WinQueryWindowPos(bar, &swp);
    // Each pel that differs from this colour counts as text, so the test needs the bar to be a
    // solid fill behind its title.
    ULONG face = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_INACTIVETITLE, 0));
    auto textPixels = [&]() {
        int n = 0;
        for (LONG y = 0; y < swp.cy; y++)
            for (LONG x = 0; x < swp.cx; x++) n += QvpmDrvWindowPel(bar, x, y) != face;
        return n;
    };
    int titled = textPixels();
    EXPECT_GT(titled, 50);
    WinSetWindowText(f, "");
    pump();
    // The pels of the first title must be gone, so the bar has to repaint its background when the
    // text changes.
    EXPECT_EQ(textPixels(), 0);
    WinSetWindowText(f, "Title text, longer");
    pump();
    EXPECT_GT(textPixels(), titled);
}
