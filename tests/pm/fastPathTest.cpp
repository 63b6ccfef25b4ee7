/*
** fastPathTest.cpp: the raster's fast paths against its general ones.  Each
** case draws the same thing twice on the same noisy destination, once as
** usual and once with QvpmDrvGeneralPaths (the ternary code evaluated pixel
** by pixel, every figure merged into spans before painting), and the two
** results must agree in every pixel: fills and blits over all the codes,
** depths and clips, boxes and convex areas (ovals, pie slices, chords,
** polygons) under every mix and pattern, thin lines in every direction and
** mix, and text under the mixes, clips and selections that decide between
** direct and merged ink.
*/
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pixelDiff.h"
#include "pmTestUtil.h"

namespace {

constexpr LONG kW = 37, kH = 23; /* odd sizes: no row is a whole number of words */

/* Deterministic pixels, a third of them black so 1-bit targets get both values. */
std::vector<BYTE> noiseRows(uint32_t seed) {
    size_t stride = (size_t(kW) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> rows(stride * kH, 0);
    for (LONG y = 0; y < kH; y++)
        for (LONG x = 0; x < kW; x++) {
            seed = seed * 1103515245u + 12345u;
            uint32_t v = (seed >> 8) % 3 == 0 ? 0 : seed >> 8;
            BYTE *p = rows.data() + size_t(y) * stride + size_t(x) * 3;
            p[0] = BYTE(v);
            p[1] = BYTE(v >> 8);
            p[2] = BYTE(v >> 16);
        }
    return rows;
}

void upload(const MemSurface &m, const std::vector<BYTE> &rows) {
    BITMAPINFO2 info{};
    info.cbFix = 16;
    info.cx = kW;
    info.cy = kH;
    info.cPlanes = 1;
    info.cBitCount = 24;
    GpiSetBitmapBits(m.hps, 0, kH, rows.data(), &info);
}

/* A kW x kH bitmap of the given depth holding noise (copied in through
** the general path, so both runs start alike). */
struct Noisy {
    Noisy(USHORT bits, uint32_t seed) : surf(kW, kH, bits) {
        MemSurface src(kW, kH, 24);
        QvpmDrvGeneralPaths(TRUE);
        upload(src, noiseRows(seed));
        POINTL p[3] = {{0, 0}, {kW, kH}, {0, 0}};
        GpiBitBlt(surf.hps, src.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
        QvpmDrvGeneralPaths(FALSE);
    }
    std::vector<ULONG> pels() const {
        std::vector<ULONG> v;
        for (LONG y = 0; y < kH; y++)
            for (LONG x = 0; x < kW; x++) v.push_back(surf.pel(x, y));
        return v;
    }
    MemSurface surf;
};

using Draw = std::function<void(HPS target, HPS source)>;

/* The first pixel where the fast and general paths differ, "" if none. */
std::string compare(USHORT targetBits, USHORT sourceBits, const Draw &draw) {
    std::vector<ULONG> out[2];
    for (int general = 0; general < 2; general++) {
        Noisy dst(targetBits, 7), src(sourceBits, 99);
        QvpmDrvGeneralPaths(general ? TRUE : FALSE);
        draw(dst.surf.hps, src.surf.hps);
        QvpmDrvGeneralPaths(FALSE);
        out[general] = dst.pels();
    }
    return firstDifference(out[0], out[1], kW);
}

const USHORT kDepths[] = {1, 8, 24};
const RECTL kRects[] = {
    {0, 0, kW, kH},           /* whole rows: one long run */
    {3, 2, 30, 19},           /* inside */
    {-5, -4, 12, 40},         /* over the bottom, left and top edges */
    {20, 10, kW + 9, kH + 9}, /* over the right and top edges */
};

} // namespace

class FastPathTest : public PmTest {};

TEST_F(FastPathTest, FillsAgreeForEveryMixDepthAndClip) {
    for (USHORT bits : kDepths)
        for (LONG mix = FM_OR; mix <= FM_ONE; mix++)
            for (const RECTL &r : kRects) {
                std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                    GpiSetMix(t, mix);
                    WinFillRect(t, &r, bits == 24 ? 0x3399c6 : 5);
                });
                EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " rect " << r.xLeft << "," << r.yBottom;
            }
}

/* Every ternary code, with a solid and a hatched pattern, from a source of
** the same depth and from a mono one, the target rectangle clipped or the
** source running out of its bitmap. */
TEST_F(FastPathTest, BlitsAgreeForEveryCodeSourceAndClip) {
    struct Pair {
        USHORT target, source;
    } pairs[] = {{24, 24}, {8, 8}, {1, 1}, {24, 1}, {8, 24}};
    struct Place {
        POINTL p[3];
    } places[] = {
        {{{0, 0}, {kW, kH}, {0, 0}}},
        {{{-3, 2}, {30, kH + 4}, {1, 0}}},
        {{{5, 5}, {kW, kH}, {20, 12}}}, /* source runs past its right and top */
    };
    for (const Pair &pr : pairs)
        for (int rop = 0; rop < 256; rop++)
            for (LONG pattern : {PATSYM_SOLID, PATSYM_DIAG1})
                for (const Place &pl : places) {
                    std::string diff = compare(pr.target, pr.source, [&](HPS t, HPS s) {
                        GpiSetPattern(t, pattern);
                        GpiSetColor(t, pr.target == 24 ? 0x80ff40 : 3);
                        POINTL p[3] = {pl.p[0], pl.p[1], pl.p[2]};
                        GpiBitBlt(t, s, 3, p, rop, BBO_IGNORE);
                    });
                    EXPECT_EQ(diff, "") << "target " << pr.target << " source " << pr.source << " rop " << rop
                                        << " pattern " << pattern << " at " << pl.p[0].x;
                }
}

/* Sixteen directions from inside, lines reaching out of the bitmap and
** back, a polyline that crosses itself and a closed outline, under the mixes
** whose repeat does and does not matter. */
TEST_F(FastPathTest, ThinLinesAgreeInEveryDirectionAndMix) {
    std::vector<std::vector<POINTL>> shapes;
    POINTL c{18, 11};
    const POINTL ends[] = {{36, 11}, {36, 18}, {36, 22}, {27, 22}, {18, 22}, {9, 22}, {0, 22}, {0, 18},
                           {0, 11},  {0, 4},   {0, 0},   {9, 0},   {18, 0},  {27, 0}, {36, 0}, {36, 4}};
    for (const POINTL &e : ends) shapes.push_back({c, e});
    shapes.push_back({{-20, -7}, {60, 40}});   /* enters and leaves */
    shapes.push_back({{-9, 5}, {-1, 30}});     /* wholly left of it */
    shapes.push_back({{5, 30}, {30, 24}});     /* wholly above it */
    shapes.push_back({{2, 2}, {34, 20}, {34, 2}, {2, 20}, {18, -3}}); /* crosses itself */
    shapes.push_back({{4, 4}, {4, 4}});        /* one point */
    shapes.push_back({{50, 6}, {-5, 6}});      /* a row through both sides */
    shapes.push_back({{7, -4}, {7, 40}});      /* a column through top and bottom */
    shapes.push_back({{3, 3}, {30, 3}, {30, 18}, {3, 18}, {3, 3}}); /* a box's sides, corners met twice */
    const LONG mixes[] = {FM_OVERPAINT, FM_XOR, FM_OR, FM_AND, FM_INVERT, FM_NOTXORSRC, FM_MERGESRCNOT};
    for (USHORT bits : kDepths)
        for (LONG mix : mixes)
            for (LONG type : {LINETYPE_SOLID, LINETYPE_DOT})
                for (size_t k = 0; k < shapes.size(); k++) {
                    const std::vector<POINTL> &pts = shapes[k];
                    std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                        GpiSetMix(t, mix);
                        GpiSetLineType(t, type);
                        GpiSetColor(t, bits == 24 ? 0x0040ff : 1);
                        GpiMove(t, const_cast<POINTL *>(&pts[0]));
                        if (pts.size() == 2)
                            GpiLine(t, const_cast<POINTL *>(&pts[1]));
                        else
                            GpiPolyLine(t, LONG(pts.size() - 1), const_cast<POINTL *>(&pts[1]));
                    });
                    EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " type " << type << " shape " << k;
                }
    /* a closed outline meets its first point again */
    for (LONG mix : mixes) {
        std::string diff = compare(24, 24, [&](HPS t, HPS) {
            GpiSetMix(t, mix);
            POINTL star[5] = {{18, 0}, {30, 22}, {0, 8}, {36, 8}, {6, 22}};
            POLYGON pg{4, star + 1};
            GpiMove(t, &star[0]);
            GpiPolygons(t, 1, &pg, 0, 0);
        });
        EXPECT_EQ(diff, "") << "outline mix " << mix;
    }
}

/* Filled and outlined square boxes, corners given either way round, inside
** and over every edge, empty, and with rings too wide for their box, under
** every mix with a solid and a hatched area pattern. */
TEST_F(FastPathTest, BoxesAgreeForEveryMixPatternDepthAndClip) {
    struct Box {
        POINTL from, to;
    } boxes[] = {
        {{3, 2}, {30, 19}},   {{30, 19}, {3, 2}},  /* either corner first */
        {{-5, -4}, {12, 40}}, {{20, 10}, {kW + 9, kH + 9}},
        {{8, 8}, {8, 15}},    {{5, 5}, {9, 7}},    /* empty; narrower than two ring widths */
    };
    for (USHORT bits : kDepths)
        for (LONG mix = FM_OR; mix <= FM_ONE; mix++)
            for (LONG pattern : {PATSYM_SOLID, PATSYM_DIAG1})
                for (LONG control : {DRO_FILL, DRO_OUTLINE, DRO_OUTLINEFILL})
                    for (LONG width : {1, 3})
                        for (size_t k = 0; k < std::size(boxes); k++) {
                            std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                                GpiSetMix(t, mix);
                                GpiSetBackMix(t, BM_OVERPAINT);
                                GpiSetPattern(t, pattern);
                                GpiSetColor(t, bits == 24 ? 0x3399c6 : 5);
                                GpiSetBackColor(t, bits == 24 ? 0xc01080 : 2);
                                GpiSetLineWidthGeom(t, width);
                                POINTL from = boxes[k].from, to = boxes[k].to;
                                GpiMove(t, &from);
                                GpiBox(t, control, &to, 0, 0);
                            });
                            EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " pattern " << pattern
                                                << " control " << control << " width " << width << " box " << k;
                        }
}

/* Areas at most two edges deep on every row, which are painted as they are
** scanned (ovals, a pie slice and a chord as the port builds them, a
** triangle), and deeper ones that go the general way (a star, two ovals),
** inside and over the edges, under both fill rules, the mixes and a
** pattern. */
TEST_F(FastPathTest, AreasAgreeForEveryMixPatternDepthAndClip) {
    using Area = std::function<void(HPS)>;
    auto oval = [](LONG x, LONG y, LONG p, LONG q) {
        return [=](HPS t) {
            ARCPARAMS arc{p, q, 0, 0};
            GpiSetArcParams(t, &arc);
            POINTL c{x, y};
            GpiMove(t, &c);
            GpiFullArc(t, DRO_FILL, MAKEFIXED(1, 0));
        };
    };
    auto slice = [](bool chord, LONG start, LONG sweep) {
        return [=](HPS t) {
            ARCPARAMS arc{12, 8, 0, 0};
            GpiSetArcParams(t, &arc);
            POINTL c{18, 11};
            double a = start * M_PI / 180;
            POINTL first{18 + LONG(std::lround(12 * std::cos(a))), 11 + LONG(std::lround(8 * std::sin(a)))};
            GpiBeginArea(t, BA_WINDING);
            GpiMove(t, chord ? &first : &c);
            GpiPartialArc(t, &c, MAKEFIXED(1, 0), MAKEFIXED(start, 0), MAKEFIXED(sweep, 0));
            if (!chord) GpiLine(t, &c);
            GpiEndArea(t);
        };
    };
    auto polygon = [](std::vector<POINTL> pts, ULONG rule) {
        return [=](HPS t) {
            std::vector<POINTL> v = pts;
            GpiMove(t, &v[0]);
            POLYGON pg{ULONG(v.size() - 1), v.data() + 1};
            GpiPolygons(t, 1, &pg, rule | POLYGON_NOBOUNDARY, 0);
        };
    };
    const Area areas[] = {
        oval(18, 11, 5, 5),   oval(18, 11, 12, 7), oval(2, 20, 9, 6), oval(30, 3, 14, 10), /* inside, over edges */
        oval(10, 10, 1, 1),   slice(false, 0, 360), slice(false, 30, 250), slice(true, 200, 120),
        polygon({{2, 2}, {34, 9}, {12, 21}}, POLYGON_ALTERNATE),
        polygon({{18, 0}, {30, 22}, {0, 8}, {36, 8}, {6, 22}}, POLYGON_WINDING),  /* star: deeper rows */
        polygon({{18, 0}, {30, 22}, {0, 8}, {36, 8}, {6, 22}}, POLYGON_ALTERNATE),
        [](HPS t) { /* two overlapping ovals in one area */
            ARCPARAMS arc{8, 6, 0, 0};
            GpiSetArcParams(t, &arc);
            GpiBeginArea(t, BA_ALTERNATE);
            for (POINTL c : {POINTL{12, 11}, POINTL{20, 11}}) {
                GpiMove(t, &c);
                GpiFullArc(t, DRO_OUTLINE, MAKEFIXED(1, 0));
            }
            GpiEndArea(t);
        },
    };
    for (USHORT bits : kDepths)
        for (LONG mix : {FM_OVERPAINT, FM_XOR, FM_OR, FM_AND, FM_INVERT, FM_NOTXORSRC, FM_SUBTRACT})
            for (LONG pattern : {PATSYM_SOLID, PATSYM_HALFTONE})
                for (size_t k = 0; k < std::size(areas); k++) {
                    std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                        GpiSetMix(t, mix);
                        GpiSetPattern(t, pattern);
                        GpiSetColor(t, bits == 24 ? 0x80ff40 : 3);
                        areas[k](t);
                    });
                    EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " pattern " << pattern << " area " << k;
                }
}

/* Stroked paths: normal widths through the window under each end and
** join, and pens far wider than the window whose figures lie far outside
** it (a ring around it, a ring whose inner edge crosses it, a line whose
** pen edge crosses it, a dashed line that covers it, round joints and
** caps that hold the window or whose edges cross it, rings of a huge oval
** whose hole lies in the window, whole or cut by the arc's flat ends):
** the pieces that surely cover or miss the window, or are a half-plane
** in it, must paint what scanning them all does. */
TEST_F(FastPathTest, StrokesAgreeForNormalAndFarTooWidePens) {
    struct Stroke {
        std::vector<POINTL> line; /* empty: the full arc below */
        LONG radius;
        POINTL centre;
        LONG width, end, join, type;
        LONG radiusY = 0, sweep = 360; /* of the arc; 0: radius */
    } strokes[] = {
        {{{2, 3}, {30, 18}, {34, 2}, {8, 20}}, 0, {}, 5, LINEEND_FLAT, LINEJOIN_MITRE, LINETYPE_SOLID},
        {{{-6, 11}, {18, 30}, {44, -3}}, 0, {}, 9, LINEEND_SQUARE, LINEJOIN_BEVEL, LINETYPE_SOLID},
        {{{5, 5}, {32, 17}}, 0, {}, 4, LINEEND_ROUND, LINEJOIN_ROUND, LINETYPE_DASHDOT},
        {{}, 14, {18, 11}, 6, LINEEND_FLAT, LINEJOIN_ROUND, LINETYPE_SOLID},
        {{}, 3000, {18, 11}, 7000, LINEEND_FLAT, LINEJOIN_MITRE, LINETYPE_SOLID},    /* ring over the window */
        {{}, 3000, {18, 11}, 5980, LINEEND_FLAT, LINEJOIN_MITRE, LINETYPE_SOLID},    /* its hole in the window */
        {{}, 3000, {3030, -2000}, 5000, LINEEND_FLAT, LINEJOIN_BEVEL, LINETYPE_SOLID}, /* outer edge across */
        {{{-1000000000, -400000000}, {1000000000, 400000000}}, 0, {}, 1000000000, LINEEND_FLAT,
         LINEJOIN_MITRE, LINETYPE_SOLID},                                             /* covers it */
        {{{-1000000000, -500000000}, {1000000000, -499999900}}, 0, {}, 999999980, LINEEND_FLAT,
         LINEJOIN_MITRE, LINETYPE_SOLID},                                             /* pen edge across */
        {{{-2000000, 9}, {2000000, 12}}, 0, {}, 200000, LINEEND_SQUARE, LINEJOIN_MITRE, LINETYPE_DOT},
        {{{-5, -5}, {40, 30}, {-5, 30}, {40, -5}}, 0, {}, 2000000, LINEEND_ROUND, LINEJOIN_ROUND, LINETYPE_SOLID},
        {{{3018, 11}, {3018, 40}, {3030, 11}}, 0, {}, 6000, LINEEND_ROUND, LINEJOIN_ROUND, LINETYPE_SOLID},
        {{{3018, -3000}, {3018, 3000}, {-3000, 3011}}, 0, {}, 6000, LINEEND_ROUND, LINEJOIN_ROUND, LINETYPE_SHORTDASH},
        {{}, 100000000, {18, 11}, 199999980, LINEEND_FLAT, LINEJOIN_MITRE, LINETYPE_SOLID}, /* hole of 10 */
        {{}, 100000000, {20, 9}, 199999970, LINEEND_FLAT, LINEJOIN_BEVEL, LINETYPE_SOLID, 60000000, 300},
        {{}, 1000000, {14, 12}, 1999984, LINEEND_FLAT, LINEJOIN_MITRE, LINETYPE_SOLID, 0, 359},
    };
    /* the general path scans every piece of a far-too-wide pen: one
     * depth, mix and pattern each is enough for those */
    for (USHORT bits : kDepths)
        for (LONG mix : {FM_OVERPAINT, FM_XOR})
            for (LONG pattern : {PATSYM_SOLID, PATSYM_HALFTONE})
                for (size_t k = 0; k < std::size(strokes); k++) {
                    const Stroke &s = strokes[k];
                    if (s.width > kW && (bits != 24) != (mix == FM_XOR && pattern == PATSYM_HALFTONE)) continue;
                    /* and a huge oval's 65536 pieces two of those */
                    bool plain = bits == 24 && mix == FM_OVERPAINT && pattern == PATSYM_SOLID;
                    bool mixed = bits == 8 && mix == FM_XOR && pattern == PATSYM_HALFTONE;
                    if (s.radius > 100000 && !plain && !mixed) continue;
                    std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                        GpiSetMix(t, mix);
                        GpiSetPattern(t, pattern);
                        GpiSetColor(t, bits == 24 ? 0x2050e0 : 4);
                        GpiSetLineWidthGeom(t, s.width);
                        GpiSetLineEnd(t, s.end);
                        GpiSetLineJoin(t, s.join);
                        GpiSetLineType(t, s.type);
                        if (s.line.empty()) {
                            ARCPARAMS arc{s.radius, s.radiusY ? s.radiusY : s.radius, 0, 0};
                            GpiSetArcParams(t, &arc);
                            POINTL start{s.centre.x + s.radius, s.centre.y};
                            POINTL c = s.centre;
                            GpiMove(t, &start);
                            GpiBeginPath(t, 1);
                            GpiPartialArc(t, &c, MAKEFIXED(1, 0), 0, MAKEFIXED(s.sweep, 0));
                        } else {
                            std::vector<POINTL> v = s.line;
                            GpiMove(t, &v[0]);
                            GpiBeginPath(t, 1);
                            GpiPolyLine(t, LONG(v.size() - 1), v.data() + 1);
                        }
                        GpiEndPath(t);
                        GpiStrokePath(t, 1, 0);
                    });
                    EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " pattern " << pattern << " stroke " << k;
                }
}

/* Strings clipped on every side, with and without a clip rectangle, an
** underscore, a back mix that paints the cell, and an outline face whose ink
** can overhang the next glyph. */
TEST_F(FastPathTest, TextAgreesUnderMixesClipsAndSelections) {
    struct Case {
        POINTL at;
        ULONG fl;
        LONG backMix;
        LONG box; /* outline char box, 0 for the default font */
    } cases[] = {
        {{2, 6}, 0, BM_LEAVEALONE, 0},
        {{-4, -3}, 0, BM_LEAVEALONE, 0},
        {{20, 15}, 0, BM_LEAVEALONE, 0},
        {{2, 6}, CHS_CLIP, BM_LEAVEALONE, 0},
        {{2, 6}, CHS_UNDERSCORE, BM_LEAVEALONE, 0},
        {{2, 6}, 0, BM_OVERPAINT, 0},
        {{2, 6}, CHS_OPAQUE | CHS_CLIP, BM_LEAVEALONE, 0},
        {{-2, 4}, 0, BM_LEAVEALONE, 16},
        {{1, 3}, CHS_STRIKEOUT, BM_LEAVEALONE, 16},
    };
    const LONG mixes[] = {FM_OVERPAINT, FM_XOR, FM_OR, FM_INVERT, FM_SUBTRACT};
    static const char text[] = "fiWAVy_jj";
    for (USHORT bits : kDepths)
        for (LONG mix : mixes)
            for (size_t k = 0; k < std::size(cases); k++) {
                const Case &c = cases[k];
                std::string diff = compare(bits, 24, [&](HPS t, HPS) {
                    if (c.box) {
                        FATTRS fa{};
                        fa.usRecordLength = sizeof fa;
                        fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
                        fa.fsSelection = FATTR_SEL_ITALIC;
                        std::snprintf(fa.szFacename, FACESIZE, "%s", "Times New Roman");
                        GpiCreateLogFont(t, nullptr, 1, &fa);
                        GpiSetCharSet(t, 1);
                        SIZEF box{MAKEFIXED(c.box, 0), MAKEFIXED(c.box, 0)};
                        GpiSetCharBox(t, &box);
                    }
                    GpiSetMix(t, mix);
                    GpiSetBackMix(t, c.backMix);
                    GpiSetColor(t, bits == 24 ? 0xc01080 : 1);
                    GpiSetBackColor(t, bits == 24 ? 0x20e0e0 : 0);
                    RECTL clip{4, 2, 29, 16};
                    POINTL at = c.at;
                    GpiCharStringPosAt(t, &at, &clip, c.fl, LONG(sizeof text - 1), text, nullptr);
                });
                EXPECT_EQ(diff, "") << "depth " << bits << " mix " << mix << " case " << k;
            }
}
