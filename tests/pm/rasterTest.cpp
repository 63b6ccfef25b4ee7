/*
** rasterTest.cpp: pixels.  Raster operations as truth tables, fills with
** mixes, mono/colour conversion, patterns and their reference point,
** polygon fill rules, arcs, wide lines, boxes, bitmaps, scrolling and the
** composed desktop with its PNG snapshot.
*/
#include <climits>
#include <png.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "pmTestUtil.h"

using RasterTest = PmTest;

namespace {

// The right and top edges are excluded. The colour is an RGB value or a CLR_ index, depending on
// the mode of the PS.
void fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG c) {
    RECTL r{x0, y0, x1, y1};
    WinFillRect(hps, &r, c);
}

int countSet(const MemSurface &m, LONG w, LONG h, ULONG v) {
    int n = 0;
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) n += m.pel(x, y) == v;
    return n;
}

} // namespace

/* Every X function, with S = 0xCC and D = 0xAA in each channel, must give the
** function's value bit by bit: the raster code's truth table read back. */
TEST_F(RasterTest, SixteenXFunctionsAsRasterOperations) {
    // With these two operands each function's value is its own raster code: "and" gives 0xCC &
    // 0xAA = 0x88, and "andReverse" gives 0xCC & 0x55 = 0x44. Any new entry must keep to that.
    struct Case {
        const char *name;
        LONG rop;
        std::function<unsigned(unsigned, unsigned)> f;
    } cases[] = {
        {"clear", 0x00, [](unsigned, unsigned) { return 0u; }},
        {"and", 0x88, [](unsigned s, unsigned d) { return s & d; }},
        {"andReverse", 0x44, [](unsigned s, unsigned d) { return s & ~d; }},
        {"copy", 0xCC, [](unsigned s, unsigned) { return s; }},
        {"andInverted", 0x22, [](unsigned s, unsigned d) { return ~s & d; }},
        {"noop", 0xAA, [](unsigned, unsigned d) { return d; }},
        {"xor", 0x66, [](unsigned s, unsigned d) { return s ^ d; }},
        {"or", 0xEE, [](unsigned s, unsigned d) { return s | d; }},
        {"nor", 0x11, [](unsigned s, unsigned d) { return ~(s | d); }},
        {"equiv", 0x99, [](unsigned s, unsigned d) { return ~(s ^ d); }},
        {"invert", 0x55, [](unsigned, unsigned d) { return ~d; }},
        {"orReverse", 0xDD, [](unsigned s, unsigned d) { return s | ~d; }},
        {"copyInverted", 0x33, [](unsigned s, unsigned) { return ~s; }},
        {"orInverted", 0xBB, [](unsigned s, unsigned d) { return ~s | d; }},
        {"nand", 0x77, [](unsigned s, unsigned d) { return ~(s & d); }},
        {"set", 0xFF, [](unsigned, unsigned) { return ~0u; }},
    };
    MemSurface src(4, 4, 24), dst(4, 4, 24);
    fill(src.hps, 0, 0, 4, 4, 0xCCCCCC);
    for (const Case &c : cases) {
        // Each operation overwrites the target, so D has to be restored before the next one.
        fill(dst.hps, 0, 0, 4, 4, 0xAAAAAA);
        // Three points mean no scaling: the target's two corners, then the source's lower left
        // corner.
        POINTL p[3] = {{0, 0}, {4, 4}, {0, 0}};
        ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 3, p, c.rop, BBO_IGNORE), GPI_OK);
        // The complements set the upper bits of the unsigned value as well, so the result is cut
        // to one channel and then repeated in all three: 0x88 becomes 0x888888.
        unsigned byte = c.f(0xCC, 0xAA) & 0xff;
        EXPECT_EQ(dst.pel(2, 2), byte * 0x010101u) << c.name;
    }
}

// The code 0xE2 selects by the source: with P = 0xF0, S = 0xCC and D = 0xAA, (S & P) | (~S & D) is
// 0xC0 | 0x22. The pattern is solid by default, so P is simply the foreground colour, seen where
// the source is white.
TEST_F(RasterTest, PatternOperandUsesAreaColours) {
    MemSurface src(2, 2, 24), dst(2, 2, 24);
    fill(src.hps, 0, 0, 2, 2, 0xffffff);
    fill(src.hps, 0, 0, 1, 2, 0x000000); /* left column clear */
    fill(dst.hps, 0, 0, 2, 2, 0x123456);
    GpiSetColor(dst.hps, 0xff0000);
    POINTL p[3] = {{0, 0}, {2, 2}, {0, 0}};
    GpiBitBlt(dst.hps, src.hps, 3, p, 0xE2, BBO_IGNORE); /* source set: pattern; else dest */
    EXPECT_EQ(dst.pel(1, 0), 0xff0000u);
    EXPECT_EQ(dst.pel(0, 0), 0x123456u);
}

TEST_F(RasterTest, FillRectHonoursMixAndIsExclusiveTopRight) {
    MemSurface m(8, 8, 24);
    fill(m.hps, 0, 0, 8, 8, 0x0000ff);
    // The XOR mix makes the fill its own inverse: 0x0000ff ^ 0xffffff is 0xffff00, and a second
    // identical fill brings the blue back in all 64 pixels. The rectangle is 3 wide and 2 high,
    // hence the 6.
    GpiSetMix(m.hps, FM_XOR);
    fill(m.hps, 2, 2, 5, 4, 0xffffff);
    EXPECT_EQ(m.pel(2, 2), 0xffff00u);
    EXPECT_EQ(m.pel(4, 3), 0xffff00u);
    EXPECT_EQ(m.pel(5, 3), 0x0000ffu); /* right edge excluded */
    EXPECT_EQ(m.pel(4, 4), 0x0000ffu); /* top edge excluded */
    EXPECT_EQ(countSet(m, 8, 8, 0xffff00), 6);
    fill(m.hps, 2, 2, 5, 4, 0xffffff);
    EXPECT_EQ(countSet(m, 8, 8, 0x0000ff), 64);
}

/* Plain fills of rectangles narrower than the surface, at row lengths on
** both sides of where the stores change from single words to groups of four
** and to repeated copies: every pixel of the rows inside, none outside. */
TEST_F(RasterTest, FillRowsOfEveryLengthStopAtTheirEdges) {
    // The filled row is the middle one of three and starts at x = 1, and the longest ends at 1298,
    // short of 1300. A store that runs over on any side therefore lands on a pixel that is
    // checked.
    constexpr LONG kW = 1300, kH = 3;
    MemSurface m(kW, kH, 24);
    const LONG lengths[] = {31, 32, 33, 34, 35, 36, 37, 1023, 1024, 1025, 1029, 1297};
    for (LONG n : lengths) {
        fill(m.hps, 0, 0, kW, kH, 0x102030);
        fill(m.hps, 1, 1, 1 + n, 2, 0xa0b0c0); /* 0xa0b0c0 is no repeated byte */
        int inside = 0, outside = 0;
        for (LONG y = 0; y < kH; y++)
            for (LONG x = 0; x < kW; x++) {
                bool in = y == 1 && x >= 1 && x < 1 + n;
                (in ? inside : outside) += m.pel(x, y) == (in ? 0xa0b0c0u : 0x102030u);
            }
        EXPECT_EQ(inside, n) << "length " << n;
        EXPECT_EQ(outside, kW * kH - n) << "length " << n;
    }
}

TEST_F(RasterTest, MonoSourceIntoColourUsesImageColours) {
    MemSurface mono(8, 1, 1), col(8, 1, 24);
    BITMAPINFO2 info{};
    info.cbFix = 16;
    info.cx = 8;
    info.cy = 1;
    info.cPlanes = 1;
    info.cBitCount = 1;
    // A row of bits is padded to 4 bytes, and the highest bit is the leftmost pixel, so 0xF0 sets
    // pixels 0 to 3.
    BYTE bits[4] = {0xF0, 0, 0, 0};
    ASSERT_EQ(GpiSetBitmapBits(mono.hps, 0, 1, bits, &info), 1);
    EXPECT_EQ(mono.pel(0, 0), 1u);
    EXPECT_EQ(mono.pel(7, 0), 0u);
    GpiSetColor(col.hps, 0x00ff00);     /* 0 bits */
    GpiSetBackColor(col.hps, 0xff00ff); /* 1 bits */
    POINTL p[3] = {{0, 0}, {8, 1}, {0, 0}};
    GpiBitBlt(col.hps, mono.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(col.pel(0, 0), 0xff00ffu);
    EXPECT_EQ(col.pel(7, 0), 0x00ff00u);
    /* colour into mono: any non-zero colour is 1 */
    fill(col.hps, 0, 0, 8, 1, 0);
    // The colour 1 is almost black, so the pixel would come out as 0 if the conversion chose the
    // nearer of black and white.
    fill(col.hps, 0, 0, 1, 1, 1);
    GpiBitBlt(mono.hps, col.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(mono.pel(0, 0), 1u);
    EXPECT_EQ(mono.pel(1, 0), 0u);
}

// The 2 x 2 pattern has one set bit, and the reference point moves it to odd x and even y: (1,0)
// and (3,2) are hit, (0,0) is not. One pixel in four of the 64 gives the count of 16.
TEST_F(RasterTest, BitmapPatternFollowsReferencePointAndBackMix) {
    MemSurface pat(2, 2, 1), dst(8, 8, 24);
    // The mono surface keeps the index colours, as MemSurface turns on RGB mode just for depths
    // above 8.
    fill(pat.hps, 0, 0, 2, 2, CLR_BLACK);
    fill(pat.hps, 0, 0, 1, 1, CLR_WHITE); /* one set bit at (0,0) */
    // The bitmap has to leave its own PS before another PS can take it under an id.
    GpiSetBitmap(pat.hps, 0);
    ASSERT_TRUE(GpiSetBitmapId(dst.hps, pat.hbm, 254));
    ASSERT_TRUE(GpiSetPatternSet(dst.hps, 254));
    fill(dst.hps, 0, 0, 8, 8, 0x0000ff);
    POINTL ref{1, 0};
    GpiSetPatternRefPoint(dst.hps, &ref);
    GpiSetColor(dst.hps, 0xff0000);
    POINTL a{0, 0}, b{8, 8};
    GpiMove(dst.hps, &a);
    GpiBox(dst.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(dst.pel(1, 0), 0xff0000u);
    EXPECT_EQ(dst.pel(3, 2), 0xff0000u);
    EXPECT_EQ(dst.pel(0, 0), 0x0000ffu); /* back mix leaves the destination */
    EXPECT_EQ(countSet(dst, 8, 8, 0xff0000), 16);
    // The id is given up as the current pattern set before it is deleted. After that the bitmap is
    // free again, as its selection into the old PS shows.
    GpiSetPatternSet(dst.hps, LCID_DEFAULT);
    EXPECT_TRUE(GpiDeleteSetId(dst.hps, 254));
    EXPECT_NE(GpiSetBitmap(pat.hps, pat.hbm), HBM_ERROR);
}

// A bitmap selected in one PS is refused in three ways: selection elsewhere, use as a pattern, and
// deletion.
TEST_F(RasterTest, BitmapSelectedInOnePsOnly) {
    MemSurface a(4, 4, 24);
    MemSurface b(4, 4, 24);
    EXPECT_EQ(GpiSetBitmap(b.hps, a.hbm), HBM_ERROR);
    EXPECT_FALSE(GpiSetBitmapId(b.hps, a.hbm, 254));
    EXPECT_FALSE(GpiDeleteBitmap(a.hbm));
}

TEST_F(RasterTest, StarFillsCentreOnlyUnderWinding) {
    // The points are listed in drawing order, skipping a corner each time, so the edges cross and
    // go round the centre twice. Winding counts 2, which is not zero, and fills; alternate sees an
    // even number of crossings and leaves a hole.
    POINTL star[5] = {{10, 0}, {16, 18}, {1, 7}, {19, 7}, {4, 18}};
    for (ULONG rule : {ULONG(POLYGON_WINDING), ULONG(POLYGON_ALTERNATE)}) {
        MemSurface m(20, 20, 24);
        fill(m.hps, 0, 0, 20, 20, 0xffffff);
        GpiSetColor(m.hps, 0);
        // Together with POLYGON_NOBOUNDARY this keeps edge pixels out of the picture, so the
        // probes see the interior rule alone.
        GpiSetLineType(m.hps, LINETYPE_INVISIBLE);
        GpiMove(m.hps, &star[0]);
        // The polygon starts at the current position, so star[0] goes in through GpiMove and just
        // the other four points are listed.
        POLYGON pg{4, star + 1};
        GpiPolygons(m.hps, 1, &pg, rule | POLYGON_NOBOUNDARY, 0);
        EXPECT_EQ(m.pel(10, 9), rule == POLYGON_WINDING ? 0u : 0xffffffu);
        EXPECT_EQ(m.pel(10, 2), 0u);        /* a point of the star */
        EXPECT_EQ(m.pel(1, 17), 0xffffffu); /* outside */
    }
}

TEST_F(RasterTest, PieArcFillsTheRightQuadrant) {
    MemSurface m(40, 40, 24);
    fill(m.hps, 0, 0, 40, 40, 0xffffff);
    GpiSetColor(m.hps, 0);
    ARCPARAMS ap{15, 15, 0, 0};
    GpiSetArcParams(m.hps, &ap);
    POINTL c{20, 20};
    GpiMove(m.hps, &c);
    GpiBeginArea(m.hps, BA_NOBOUNDARY);
    // The arc first draws a line from the current position, the centre, to its start at 270
    // degrees, (20,5), then sweeps 90 degrees to (35,20). The GpiLine below returns to the centre,
    // closing the quarter with falling y and rising x.
    GpiPartialArc(m.hps, &c, MAKEFIXED(1, 0), MAKEFIXED(270, 0), MAKEFIXED(90, 0));
    GpiLine(m.hps, &c);
    GpiEndArea(m.hps);
    EXPECT_EQ(m.pel(28, 12), 0u);        /* lower right */
    EXPECT_EQ(m.pel(12, 12), 0xffffffu); /* lower left */
    EXPECT_EQ(m.pel(28, 28), 0xffffffu); /* upper right */
    // The offset (14,-1) is about 14.04 from the centre, inside the radius of 15; (17,-1) in the
    // next probe is about 17.03, outside.
    EXPECT_EQ(m.pel(34, 19), 0u);        /* near the rim */
    EXPECT_EQ(m.pel(37, 19), 0xffffffu); /* beyond the radius */
    POINTL cp;
    GpiQueryCurrentPosition(m.hps, &cp);
    EXPECT_EQ(cp.x, 20);
}

TEST_F(RasterTest, NegativeQRunsClockwise) {
    MemSurface m(40, 40, 24);
    fill(m.hps, 0, 0, 40, 40, 0xffffff);
    GpiSetColor(m.hps, 0);
    // The negative second parameter mirrors the circle vertically, so a sweep from 0 to 90 degrees
    // runs from (35,20) down to (20,5). The two probes are mirror images, 10 from the centre, and
    // tell the directions apart.
    ARCPARAMS ap{15, -15, 0, 0};
    GpiSetArcParams(m.hps, &ap);
    POINTL c{20, 20};
    GpiMove(m.hps, &c);
    GpiBeginArea(m.hps, BA_NOBOUNDARY);
    GpiPartialArc(m.hps, &c, MAKEFIXED(1, 0), MAKEFIXED(0, 0), MAKEFIXED(90, 0));
    // No line back to the centre is drawn here; ending the area closes the figure.
    GpiEndArea(m.hps);
    EXPECT_EQ(m.pel(28, 14), 0u);        /* clockwise from 3 o'clock: below */
    EXPECT_EQ(m.pel(28, 26), 0xffffffu);
}

// The path runs right along y = 10 from x = 6 to 30, then up. With width 6 the stroke reaches 3 to
// each side, so a square end begins at x = 3 and the outer corner of the join is (33,7).
TEST_F(RasterTest, WideLinesHonourEndsAndJoins) {
    struct Case {
        LONG end, join;
        LONG probeX, probeY;
        bool set;
    } cases[] = {
        {LINEEND_FLAT, LINEJOIN_BEVEL, 4, 10, false},   /* flat end stops at the point */
        {LINEEND_SQUARE, LINEJOIN_BEVEL, 4, 10, true},  /* square end reaches half a width past */
        {LINEEND_ROUND, LINEJOIN_BEVEL, 3, 10, true},
        {LINEEND_FLAT, LINEJOIN_MITRE, 32, 8, true},    /* mitre fills the outer corner */
        {LINEEND_FLAT, LINEJOIN_BEVEL, 32, 8, false},
        {LINEEND_FLAT, LINEJOIN_ROUND, 33, 7, false},   /* round stays inside the radius */
        {LINEEND_FLAT, LINEJOIN_ROUND, 32, 9, true},
    };
    for (const Case &c : cases) {
        MemSurface m(40, 40, 24);
        fill(m.hps, 0, 0, 40, 40, 0xffffff);
        LINEBUNDLE lb{};
        lb.lColor = 0;
        lb.lGeomWidth = 6;
        lb.usType = LINETYPE_SOLID;
        lb.usEnd = USHORT(c.end);
        lb.usJoin = USHORT(c.join);
        GpiSetAttrs(m.hps, PRIM_LINE, 0x1e1, 0, &lb);
        POINTL a{6, 10}, pts[2] = {{30, 10}, {30, 34}};
        GpiMove(m.hps, &a);
        // Both segments belong to one path, so the corner is stroked as a join and not as two
        // separate ends.
        GpiBeginPath(m.hps, 1);
        GpiPolyLine(m.hps, 2, pts);
        GpiEndPath(m.hps);
        GpiStrokePath(m.hps, 1, 0);
        EXPECT_EQ(m.pel(c.probeX, c.probeY) == 0, c.set) << c.end << "/" << c.join;
        EXPECT_EQ(m.pel(18, 10), 0u);
        EXPECT_EQ(m.pel(18, 7), 0u);  /* 3 pixels either side of the centre */
        EXPECT_EQ(m.pel(18, 14), 0xffffffu);
    }
}

/* A dashed wide stroke: runs of the line type scaled by the width. */
TEST_F(RasterTest, WideStrokesFollowTheLineType) {
    MemSurface m(120, 20, 24);
    fill(m.hps, 0, 0, 120, 20, 0);
    GpiSetColor(m.hps, 0xffffff);
    GpiSetLineWidthGeom(m.hps, 4);
    GpiSetLineType(m.hps, LINETYPE_SHORTDASH); /* 4 on, 4 off: 16 and 16 pixels */
    POINTL a{0, 10}, b{100, 10};
    GpiMove(m.hps, &a);
    GpiBeginPath(m.hps, 1);
    GpiLine(m.hps, &b);
    GpiEndPath(m.hps);
    GpiStrokePath(m.hps, 1, 0);
    struct {
        LONG x;
        ULONG v;
    } probes[] = {{2, 0xffffff}, {14, 0xffffff}, {20, 0}, {30, 0}, {36, 0xffffff}, {46, 0xffffff}, {56, 0}};
    for (const auto &p : probes) EXPECT_EQ(m.pel(p.x, 10), p.v) << p.x;
    EXPECT_EQ(m.pel(8, 13), 0u) << "the stroke keeps its width";
    EXPECT_EQ(m.pel(8, 11), 0xffffffu);
}

TEST_F(RasterTest, ThinLineTypesAndEndPoints) {
    MemSurface m(20, 4, 24);
    fill(m.hps, 0, 0, 20, 4, 0xffffff);
    GpiSetColor(m.hps, 0);
    POINTL a{0, 1}, b{15, 1};
    GpiMove(m.hps, &a);
    GpiLine(m.hps, &b);
    // From x = 0 to 15 with both ends drawn makes 16 pixels. The short dash is 4 on and 4 off, so
    // 0-3 and 8-11 remain, which is the 8 expected below.
    EXPECT_EQ(countSet(m, 20, 4, 0), 16); /* both ends included */
    fill(m.hps, 0, 0, 20, 4, 0xffffff);
    GpiSetLineType(m.hps, LINETYPE_SHORTDASH);
    // The first line left the current position at its end, so it has to be moved back before the
    // same line is drawn again.
    GpiMove(m.hps, &a);
    GpiLine(m.hps, &b);
    EXPECT_EQ(countSet(m, 20, 4, 0), 8);
    EXPECT_EQ(m.pel(3, 1), 0u);
    EXPECT_EQ(m.pel(4, 1), 0xffffffu);
    GpiSetLineType(m.hps, LINETYPE_SOLID);
    fill(m.hps, 0, 0, 20, 4, 0xffffff);
    POINTL p{7, 2};
    GpiMove(m.hps, &p);
    GpiLine(m.hps, &p); /* a point */
    EXPECT_EQ(countSet(m, 20, 4, 0), 1);
}

/* A white 30 x 30 surface that draws black outlines of geometric width w. */
static void outlineSetup(MemSurface &m, LONG w) {
    fill(m.hps, 0, 0, 30, 30, 0xffffff);
    GpiSetColor(m.hps, 0);
    GpiSetLineWidthGeom(m.hps, w);
    // Keeps the interior blank even if a box were to fill it.
    GpiSetPattern(m.hps, PATSYM_NOSHADE);
}

TEST_F(RasterTest, BoxOutlineFootprintAndGeometricWidth) {
    for (LONG w : {0, 3}) {
        MemSurface m(30, 30, 24);
        outlineSetup(m, w);
        // The second corner is exclusive on this path, so the box covers x 5 to 15 and y 16 to 24,
        // 11 x 9 pixels.
        POINTL a{5, 25}, b{5 + 10 + 1, 25 - 8 - 1}; /* an X rectangle 10 x 8 */
        GpiMove(m.hps, &a);
        GpiBox(m.hps, DRO_OUTLINE, &b, 0, 0);
        // Width 0 still draws a line one pixel wide.
        LONG t = w ? w : 1;
        // The ring is the whole box less its hole: 99 - 9 * 7 = 36 pixels for thickness 1, and 99
        // - 5 * 3 = 84 for thickness 3.
        int ring = 11 * 9 - (11 - 2 * t) * (9 - 2 * t);
        EXPECT_EQ(countSet(m, 30, 30, 0), ring) << w;
        EXPECT_EQ(m.pel(5, 16), 0u);
        EXPECT_EQ(m.pel(15, 24), 0u);
        EXPECT_EQ(m.pel(16, 24), 0xffffffu);
        EXPECT_EQ(m.pel(10, 20), 0xffffffu);
    }
}

/* A box reaching the ends of the LONG range: the rows are bounded before
** they are counted, and the sides that show are where they belong. */
TEST_F(RasterTest, BoxOutlineToTheEndsOfTheRange) {
    for (LONG w : {0, 3}) {
        MemSurface m(30, 30, 24);
        outlineSetup(m, w);
        // Just the bottom edge and the sides of this box can show; its top edge lies far beyond
        // the surface.
        POINTL a{5, 17}, b{16, INT_MAX};
        GpiMove(m.hps, &a);
        GpiBox(m.hps, DRO_OUTLINE, &b, 0, 0);
        EXPECT_EQ(m.pel(10, 17), 0u) << w;
        EXPECT_EQ(m.pel(5, 25), 0u) << w;
        EXPECT_EQ(m.pel(15, 25), 0u) << w;
        EXPECT_EQ(m.pel(10, 25), 0xffffffu) << w;
        // The height, 12 - INT_MIN, is 2147483660 and does not fit a signed 32-bit number, so it
        // must not be computed in one. This box ends at y = 12 and the first starts at 17, so
        // neither disturbs the other's probes.
        POINTL c{5, INT_MIN}, d{16, 12};
        GpiMove(m.hps, &c);
        GpiBox(m.hps, DRO_OUTLINE, &d, 0, 0);
        EXPECT_EQ(m.pel(10, 11), 0u) << w;
        EXPECT_EQ(m.pel(5, 5), 0u) << w;
        EXPECT_EQ(m.pel(10, 5), 0xffffffu) << w;
    }
}

/* Rounded corners: the corner pixel is cut off, the edge middles are not,
** and the fill is symmetric; an outline ring stays inside the filled shape. */
TEST_F(RasterTest, BoxRoundedCorners) {
    MemSurface m(40, 30, 24), o(40, 30, 24);
    fill(m.hps, 0, 0, 40, 30, 0);
    fill(o.hps, 0, 0, 40, 30, 0);
    POINTL a{5, 5}, b{35, 25};
    GpiSetColor(m.hps, 0xffffff);
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 16, 10);
    EXPECT_EQ(m.pel(5, 5), 0u);
    EXPECT_EQ(m.pel(34, 24), 0u);
    EXPECT_EQ(m.pel(20, 5), 0xffffffu);
    EXPECT_EQ(m.pel(5, 15), 0xffffffu);
    EXPECT_EQ(m.pel(34, 15), 0xffffffu);
    // The box covers x 5 to 34 and y 5 to 24, so 39 - x and 29 - y map each pixel to its point
    // reflection through the centre: (5,5) to (34,24). The check is fatal, which limits the output
    // to the first mismatch.
    for (LONG y = 5; y < 25; y++)
        for (LONG x = 5; x < 35; x++) ASSERT_EQ(m.pel(x, y), m.pel(39 - x, 29 - y)) << x << "," << y;
    GpiSetColor(o.hps, 0xffffff);
    GpiSetLineWidthGeom(o.hps, 3);
    GpiMove(o.hps, &a);
    GpiBox(o.hps, DRO_OUTLINE, &b, 16, 10);
    int ring = 0;
    for (LONG y = 0; y < 30; y++)
        for (LONG x = 0; x < 40; x++) {
            if (o.pel(x, y) != 0xffffff) continue;
            ring++;
            EXPECT_EQ(m.pel(x, y), 0xffffffu) << x << "," << y;
        }
    EXPECT_EQ(o.pel(20, 15), 0u);
    // The third row from the bottom, the last one that belongs to a stroke of width 3.
    EXPECT_EQ(o.pel(20, 7), 0xffffffu);
    // An outline that drew nothing would pass the containment check above, so a minimum size is
    // required as well.
    EXPECT_GT(ring, 100);
}

TEST_F(RasterTest, Bitmap24UploadReadBackRoundTrip) {
    MemSurface m(3, 2, 24);
    BITMAPINFO2 info{};
    info.cbFix = 16;
    info.cx = 3;
    info.cy = 2;
    info.cPlanes = 1;
    info.cBitCount = 24;
    // Three pixels take 9 bytes, and rows are padded to a multiple of 4, so each takes 12. The
    // bytes 1, 2, 3 are blue, green and red and read back as 0x030201.
    BYTE data[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, /* row 0: B,G,R x3 + pad */
                     10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    ASSERT_EQ(GpiSetBitmapBits(m.hps, 0, 2, data, &info), 2);
    EXPECT_EQ(m.pel(0, 0), 0x030201u);
    EXPECT_EQ(m.pel(2, 1), 0x121110u);
    BYTE back[24] = {};
    ASSERT_EQ(GpiQueryBitmapBits(m.hps, 0, 2, back, &info), 2);
    // The padding bytes are compared too and must come back as zero.
    EXPECT_EQ(0, memcmp(back, data, sizeof data));
    SIZEL dim{3, 2}, got{};
    GpiSetBitmapDimension(m.hbm, &dim);
    GpiQueryBitmapDimension(m.hbm, &got);
    EXPECT_EQ(got.cy, 2);
}

TEST_F(RasterTest, BlitMirrorsWithReversedTargetCorners) {
    MemSurface src(1, 4, 24), dst(1, 4, 24);
    for (LONG y = 0; y < 4; y++) fill(src.hps, 0, y, 1, y + 1, y + 1);
    // Four points give both corners of target and source. The target runs from y 3 down to an
    // exclusive -1, so source row 0 (value 1) lands on row 3 and source row 3 (value 4) on row 0.
    POINTL p[4] = {{0, 3}, {1, -1}, {0, 0}, {1, 4}};
    GpiBitBlt(dst.hps, src.hps, 4, p, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(dst.pel(0, 0), 4u);
    EXPECT_EQ(dst.pel(0, 3), 1u);
    /* same PS, overlapping move */
    POINTL up[3] = {{0, 1}, {1, 4}, {0, 0}};
    // Rows 0 to 2 move up by one within the same bitmap. Copied from the bottom up, row 0 would
    // overwrite row 1 before it was read and spread to the top; the 3 expected in row 3 proves
    // that the source was preserved.
    GpiBitBlt(src.hps, src.hps, 3, up, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(src.pel(0, 1), 1u);
    EXPECT_EQ(src.pel(0, 3), 3u);
}

TEST_F(RasterTest, ScrollWindowMovesPixelsAndReportsExposure) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    HPS ps = WinGetPS(h);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    fill(ps, 0, 0, 10, 10, 0xffffff);
    fill(ps, 0, 0, 1, 1, 0xff0000);
    WinReleasePS(ps);
    HRGN upd = GpiCreateRegion(0, 0, nullptr);
    RECTL all{0, 0, 10, 10};
    // Moving by (2,3) uncovers a strip 2 wide on the left and one 3 high at the bottom. Together
    // they form an L, hence RGN_COMPLEX, while everything from (2,3) upward holds moved pixels.
    EXPECT_EQ(WinScrollWindow(h, 2, 3, &all, nullptr, upd, nullptr, 0), RGN_COMPLEX);
    EXPECT_EQ(QvpmDrvWindowPel(h, 2, 3), 0xff0000u);
    RECTL in{0, 0, 2, 10}, out{2, 3, 10, 10};
    EXPECT_EQ(GpiRectInRegion(0, upd, &in), RRGN_INSIDE);
    EXPECT_EQ(GpiRectInRegion(0, upd, &out), RRGN_OUTSIDE);
    // A scroll by nothing exposes nothing, and the region passed in, still full from the last
    // call, is emptied.
    EXPECT_EQ(WinScrollWindow(h, 0, 0, &all, nullptr, upd, nullptr, 0), RGN_NULL);
}

/* Damage waiting for WM_PAINT moves with the pixels it covers. */
TEST_F(RasterTest, ScrollWindowMovesPendingUpdate) {
    HWND h = child(HWND_DESKTOP, 0, 0, 20, 20);
    pump();
    RECTL bad{10, 10, 12, 12}, all{0, 0, 20, 20}, r;
    WinInvalidateRect(h, &bad, FALSE);
    // The damage at (10,10)-(12,12) moves by (5,6) to (15,16)-(17,18).
    WinScrollWindow(h, 5, 6, &all, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(WinQueryUpdateRect(h, &r));
    EXPECT_EQ(r.xLeft, 15);
    EXPECT_EQ(r.yBottom, 16);
    EXPECT_EQ(r.xRight, 17);
    EXPECT_EQ(r.yTop, 18);
    /* damage in the vacated strip keeps its place (its pixels did not change) */
    RECTL strip{1, 1, 2, 2};
    // Clears the earlier damage first; the query returns one bounding box, and leftovers would
    // widen it.
    WinValidateRect(h, nullptr, FALSE);
    WinInvalidateRect(h, &strip, FALSE);
    WinScrollWindow(h, 5, 6, &all, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(WinQueryUpdateRect(h, &r));
    EXPECT_EQ(r.xLeft, 1);
    // The strip (1,1)-(2,2) moves to (6,7)-(7,8), so the box around both starts at x = 1 and ends
    // at y = 8.
    EXPECT_EQ(r.yTop, 8) << "and its moved copy joins it";
    /* damage outside the scrolled rectangle stays */
    RECTL part{10, 0, 20, 20}, far{0, 15, 2, 17};
    WinValidateRect(h, nullptr, FALSE);
    WinInvalidateRect(h, &far, FALSE);
    WinScrollWindow(h, 3, 0, &part, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(WinQueryUpdateRect(h, &r));
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.xRight, 2);
}

TEST_F(RasterTest, RegionsAsGeometry) {
    RECTL a{0, 0, 10, 10}, b{5, 5, 15, 15};
    HRGN ra = GpiCreateRegion(0, 1, &a), rb = GpiCreateRegion(0, 1, &b), rd = GpiCreateRegion(0, 0, nullptr);
    // Starts with ones so that the zero box is seen to be written and not just left over.
    RECTL box{1, 1, 1, 1};
    EXPECT_EQ(GpiQueryRegionBox(0, rd, &box), RGN_NULL);
    EXPECT_EQ(box.xRight, 0); /* empty region: zero box */
    EXPECT_EQ(GpiCombineRegion(0, rd, ra, rb, CRGN_AND), RGN_RECT);
    GpiQueryRegionBox(0, rd, &box);
    EXPECT_EQ(box.xLeft, 5);
    EXPECT_EQ(box.yTop, 10);
    EXPECT_EQ(GpiCombineRegion(0, rd, ra, rb, CRGN_OR), RGN_COMPLEX);
    GpiQueryRegionBox(0, rd, &box);
    EXPECT_EQ(box.xRight, 15);
    // The first rectangle is within the bounding box of the union but in neither square; the
    // second lies wholly in b; the third starts in a and runs past its right edge at 10. The test
    // must go by the region's pieces and not its box.
    RECTL corner{12, 1, 14, 3}, part{8, 8, 12, 12}, inside{1, 1, 14, 4};
    EXPECT_EQ(GpiRectInRegion(0, rd, &corner), RRGN_OUTSIDE);
    EXPECT_EQ(GpiRectInRegion(0, rd, &part), RRGN_INSIDE);
    EXPECT_EQ(GpiRectInRegion(0, rd, &inside), RRGN_PARTIAL);
    // Moved by (-5,-5), b covers the same square as a, so the exclusive or with a fresh copy
    // leaves nothing.
    POINTL off{-5, -5};
    GpiOffsetRegion(0, rb, &off);
    HRGN same = GpiCreateRegion(0, 1, &a);
    EXPECT_EQ(GpiCombineRegion(0, rd, rb, same, CRGN_XOR), RGN_NULL);
    RECTL bad{0, 0, 0, 0};
    EXPECT_EQ(GpiQueryRegionBox(0, 0, &bad), RGN_ERROR);
}

/* The rectangles of a region as a bitmap of the 16x16 square, after a
** check that they are canonical: bands in rising order, each band's pieces
** left to right, apart, and no two touching bands with the same pieces. */
static std::vector<bool> regionCells(HRGN h) {
    LONG n = 0;
    // The first call, without a buffer, just reports the number of rectangles; the second fetches
    // them.
    GpiQueryRegionRects(0, h, nullptr, &n, 0, nullptr);
    // One spare element keeps the buffer pointer from being null when the region is empty; the
    // resize below drops it again.
    std::vector<RECTL> rs(size_t(n) + 1);
    GpiQueryRegionRects(0, h, nullptr, &n, n, rs.data());
    rs.resize(size_t(n));
    std::vector<bool> cells(256, false);
    for (size_t i = 0; i < rs.size(); i++) {
        const RECTL &r = rs[i];
        EXPECT_TRUE(r.xLeft < r.xRight && r.yBottom < r.yTop);
        if (i > 0) {
            const RECTL &p = rs[i - 1];
            bool sameBand = p.yBottom == r.yBottom;
            // Within a band the tops must agree and a gap must separate the pieces, as touching
            // ones should have been merged. A new band may start right at the top of the last one
            // but not below it.
            EXPECT_TRUE(sameBand ? p.yTop == r.yTop && p.xRight < r.xLeft : p.yTop <= r.yBottom);
        }
        for (LONG y = r.yBottom; y < r.yTop; y++)
            for (LONG x = r.xLeft; x < r.xRight; x++) cells[size_t(y * 16 + x)] = true;
    }
    /* touching bands of the same pieces would have been one */
    for (size_t i = 0, j; i < rs.size(); i = j) {
        for (j = i; j < rs.size() && rs[j].yBottom == rs[i].yBottom; j++) {}
        size_t k = j;
        for (; k < rs.size() && rs[k].yBottom == rs[j].yBottom; k++) {}
        if (j == rs.size() || rs[j].yBottom != rs[i].yTop || k - j != j - i) continue;
        bool same = true;
        for (size_t m = 0; m < j - i; m++)
            same = same && rs[i + m].xLeft == rs[j + m].xLeft && rs[i + m].xRight == rs[j + m].xRight;
        EXPECT_FALSE(same) << "bands at " << rs[i].yBottom << " and " << rs[j].yBottom;
    }
    return cells;
}

/* Random unions, intersections, differences and exclusive ors of small
** regions, in place and into a third region, against a bitmap of the same
** operations; rectangles added in rows left to right as well, as a photo's
** runs come. */
TEST_F(RasterTest, RegionOperationsMatchABitmapModel) {
    unsigned seed = 12345;
    // The seed is fixed, so a failing round and step can be repeated. The low bits of such a
    // generator repeat quickly, so the upper half is used.
    auto next = [&seed](unsigned n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
    const LONG modes[] = {CRGN_OR, CRGN_AND, CRGN_XOR, CRGN_DIFF};
    for (int round = 0; round < 300; round++) {
        HRGN acc = GpiCreateRegion(0, 0, nullptr);
        std::vector<bool> model(256, false);
        // Every third round builds rows: 24 steps make 8 rows of 3 pieces. The other rounds use
        // random rectangles and modes.
        bool rows = round % 3 == 0;
        LONG cursor = 0; /* where the row's next piece may start */
        for (int step = 0; step < 24; step++) {
            RECTL r;
            LONG mode = rows ? CRGN_OR : modes[next(4)];
            if (rows) {
                /* rows in pairs of the same pieces, so that bands join */
                unsigned piece = unsigned(round * 7 + step % 3 * 3 + step / 6);
                LONG y = round % 2 ? 15 - step / 3 : step / 3;
                // A distance of 0 from the last piece makes the two touch and merge; 1 or 2 leaves
                // a gap.
                LONG x = step % 3 == 0 ? LONG(piece % 4) : cursor + LONG(piece % 3);
                r = RECTL{std::min<LONG>(x, 15), y, std::min<LONG>(16, x + 1 + LONG(piece / 3 % 3)), y + 1};
                cursor = r.xRight;
            } else {
                LONG x0 = LONG(next(16)), y0 = LONG(next(16));
                // The sizes are bounded by the room left, so a rectangle is not empty and stays
                // within the square: x0 = 15 leaves next(1), which is 0, and a right edge of 16.
                r = RECTL{x0, y0, x0 + 1 + LONG(next(16 - unsigned(x0))), y0 + 1 + LONG(next(16 - unsigned(y0)))};
            }
            HRGN one = GpiCreateRegion(0, 1, &r);
            bool inPlace = next(2) == 0;
            // Half of the steps write the result over one of the operands, which goes wrong if the
            // operation reads a region it has already begun to change.
            HRGN dst = inPlace ? acc : GpiCreateRegion(0, 0, nullptr);
            ASSERT_NE(GpiCombineRegion(0, dst, acc, one, mode), RGN_ERROR);
            if (!inPlace) {
                GpiDestroyRegion(0, acc);
                acc = dst;
            }
            GpiDestroyRegion(0, one);
            for (LONG y = 0; y < 16; y++)
                for (LONG x = 0; x < 16; x++) {
                    bool in = x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
                    bool a = model[size_t(y * 16 + x)];
                    // The plain per-cell form of the four modes, with CRGN_DIFF as the last case:
                    // in the old region and not in the new rectangle.
                    model[size_t(y * 16 + x)] = mode == CRGN_OR ? a || in : mode == CRGN_AND ? a && in
                                              : mode == CRGN_XOR ? a != in : a && !in;
                }
            // Compared after every step, so a mismatch names the operation that caused it.
            ASSERT_EQ(regionCells(acc), model) << "round " << round << " step " << step;
        }
        GpiDestroyRegion(0, acc);
    }
}

TEST_F(RasterTest, DesktopComposesInZOrderAndSnapshotIsPng) {
    HWND back = child(HWND_DESKTOP, 0, 0, 20, 20), front = child(HWND_DESKTOP, 10, 10, 20, 20);
    for (auto [h, c] : {std::pair{back, 0xff0000L}, std::pair{front, 0x0000ffL}}) {
        HPS ps = WinGetPS(h);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        fill(ps, 0, 0, 20, 20, c);
        WinReleasePS(ps);
    }
    EXPECT_EQ(QvpmDrvDesktopPel(5, 5), 0xff0000u);
    EXPECT_EQ(QvpmDrvDesktopPel(15, 15), 0x0000ffu);
    // With SWP_ZORDER alone the zero position and size are ignored. The windows overlap from 10 to
    // 20, so the pixel at (15,15) changes owner.
    WinSetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(QvpmDrvDesktopPel(15, 15), 0xff0000u);
    EXPECT_EQ(QvpmDrvWindowPel(front, 5, 5), 0x0000ffu); /* own surface unaffected */
    std::string path = ::testing::TempDir() + "qvpm_snapshot.png";
    ASSERT_TRUE(QvpmDrvWritePng(path.c_str()));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(img.width, 1024u);
    EXPECT_EQ(img.height, 768u);
    // Desktop y = 15 is image row 752, so the red byte is at (752 * 1024 + 15) * 3 = 2310189 and
    // the blue one two further on. By now back is on top, so the pixel is red.
    size_t row = 767 - 15, at = (row * 1024 + 15) * 3; /* PNG rows run top-down */
    EXPECT_EQ(px[at], 0xff);
    EXPECT_EQ(px[at + 2], 0x00);
    std::remove(path.c_str());
}

TEST_F(RasterTest, NewPsHasDocumentedDefaults) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    HPS ps = WinGetPS(h);
    // Changes the mix before the release, so that the defaults checked next show a PS does not
    // carry over what its last user set.
    GpiSetMix(ps, FM_XOR);
    WinReleasePS(ps);
    ps = WinGetPS(h);
    EXPECT_EQ(GpiQueryColor(ps), CLR_BLACK);
    EXPECT_EQ(GpiQueryBackColor(ps), CLR_BACKGROUND);
    EXPECT_EQ(GpiQueryMix(ps), FM_OVERPAINT);
    EXPECT_EQ(GpiQueryBackMix(ps), BM_LEAVEALONE);
    EXPECT_EQ(GpiQueryPattern(ps), PATSYM_SOLID);
    EXPECT_EQ(GpiQueryLineWidthGeom(ps), 0);
    EXPECT_TRUE(WinReleasePS(ps));
    MemSurface m(2, 2, 24);
    EXPECT_FALSE(WinReleasePS(m.hps)); /* not a window PS */
}

TEST_F(RasterTest, PaletteModeMapsIndexesThroughSelectedPalette) {
    QvpmConfig cfg{640, 480, 8, 96};
    // Starts over with an 8-bit desktop in place of the one from SetUp, so the class is registered
    // again. It gets the default procedure this time, and its windows log nothing.
    QvpmDrvReset(&cfg);
    WinRegisterClass(hab, "TestChild", WinDefWindowProc, 0, sizeof(void *));
    HDC dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
    LONG caps[CAPS_COUNT];
    ASSERT_TRUE(DevQueryCaps(dc, 0, CAPS_COUNT, caps));
    EXPECT_EQ(caps[CAPS_COLOR_BITCOUNT], 8);
    EXPECT_TRUE(caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER);
    EXPECT_EQ(caps[CAPS_COLOR_INDEX], 255);
    EXPECT_EQ(caps[CAPS_HORIZONTAL_FONT_RES], 96);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 640);
    ULONG entries[3] = {0x000000, 0x00ff00, 0x0000ff};
    HPAL pal = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, 3, entries);
    HWND h = WinCreateWindow(HWND_DESKTOP, "TestChild", "", WS_VISIBLE, 0, 0, 4, 4, 0, HWND_TOP, 0,
                             nullptr, nullptr);
    HPS ps = WinGetPS(h);
    GpiSelectPalette(ps, pal);
    RECTL r{0, 0, 4, 4};
    // The colour is an index into the selected palette: entry 2 is 0x0000ff.
    WinFillRect(ps, &r, 2);
    EXPECT_EQ(QvpmDrvWindowPel(h, 1, 1), 0x0000ffu);
    EXPECT_FALSE(GpiDeletePalette(pal)); /* still selected */
    ULONG changed;
    // The first call realizes the three entries; repeated with nothing changed, it reports 0.
    EXPECT_EQ(WinRealizePalette(h, ps, &changed), 3);
    EXPECT_EQ(WinRealizePalette(h, ps, &changed), 0);
    // Deselecting lifts the refusal seen above, and the palette can then be deleted.
    GpiSelectPalette(ps, 0);
    EXPECT_TRUE(GpiDeletePalette(pal));
    WinReleasePS(ps);
    DevCloseDC(dc);
}
