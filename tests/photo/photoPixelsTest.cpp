/*
 * The photo module's pixel work without the core: a put plan against a
 * naive reading of the block over a table of geometries (zoom, subsample
 * of every sign, cut phases, alpha), one band dithered against a plain
 * error-diffusion reference in colour and in black and white, the PPM
 * header grammar, sample scaling and the Base64 character values.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "photoInt.h"

namespace {

/* ---- put plans ---- */

struct Geometry {
    int bw, bh;            // block size
    int w, h;              // area
    int zx, zy, sx, sy;    // zoom, subsample
    long px, py;           // phases (the part cut off on the left and top)
};

// The block's pixel that destination (i, j) of the area takes, by the
// definition: each turn of the extent starts again at the first pixel read.
int SourceIndex(int i, long phase, int size, int s, int z, long area) {
    long extent = s > 0 ? (size + s - 1L) / s * z : s < 0 ? (size - s - 1L) / -s * z : area;
    long k = (i + phase) % extent;
    if (s == 0) return 0;
    long n = k / z;
    return (int)(s > 0 ? n * s : size - 1 + n * s);
}

// How a block lays out its pixels: the readers' own layouts (packed RGB,
// RGBA) and one with the colours in another order.
struct Layout {
    int pixelSize, offset[4];
    bool alpha;            // byte 3 is alpha
};

TEST(PutPlan, MatchesTheNaiveReadingOverAGeometryTable) {
    const Geometry cases[] = {
        {1, 1, 5, 3, 1, 1, 1, 1, 0, 0},  {3, 2, 7, 5, 1, 1, 1, 1, 0, 0},  {3, 2, 7, 5, 2, 3, 1, 1, 0, 0},
        {4, 3, 9, 6, 1, 1, 2, 2, 0, 0},  {5, 3, 9, 6, 2, 1, -1, 1, 0, 0}, {5, 4, 9, 6, 1, 2, -2, -3, 0, 0},
        {3, 3, 6, 6, 1, 1, 0, 0, 0, 0},  {4, 2, 8, 4, 3, 1, 1, 0, 2, 1},  {3, 2, 7, 5, 2, 2, 1, 1, 3, 5},
        {6, 1, 11, 2, 1, 1, -3, 1, 4, 0}, {2, 2, 1, 1, 5, 5, 1, 1, 7, 9},  {13, 2, 29, 3, 1, 1, 1, 1, 0, 0},
        {9, 1, 20, 1, 1, 1, 1, 1, 5, 0}, {17, 1, 17, 1, 1, 1, 1, 1, 0, 0}, {7, 1, 6, 1, 1, 1, 1, 1, 1, 0},
        {40, 2, 40, 2, 1, 1, 1, 1, 0, 0}, {37, 1, 80, 1, 1, 1, 1, 1, 3, 0}, {18, 1, 18, 1, 1, 1, 1, 1, 0, 0},
    };
    const Layout layouts[] = {{4, {2, 1, 0, 3}, true}, {4, {0, 1, 2, 3}, true}, {3, {0, 1, 2, 3}, false}};
    for (const Layout &l : layouts)
        for (const Geometry &g : cases) {
            // pixel (c, r) holds red c, green r, blue 0x5a, and alpha 0 where (c + r) % 3 == 1
            std::vector<unsigned char> block((size_t)l.pixelSize * g.bw * g.bh);
            for (int r = 0; r < g.bh; r++)
                for (int c = 0; c < g.bw; c++) {
                    unsigned char *p = &block[(size_t)l.pixelSize * (r * g.bw + c)];
                    p[l.offset[0]] = (unsigned char)c, p[l.offset[1]] = (unsigned char)r, p[l.offset[2]] = 0x5a;
                    if (l.alpha) p[3] = (c + r) % 3 == 1 ? 0 : 255;
                }
            Qv_PhotoBlock b = {block.data(), g.bw, g.bh, l.pixelSize * g.bw, l.pixelSize,
                               {l.offset[0], l.offset[1], l.offset[2], l.offset[3]}};
            PutPlan plan;
            PhotoMakePlan(&plan, &b, g.w + g.px, g.h + g.py, g.zx, g.zy, g.sx, g.sy, g.px, g.py);
            const int W = g.w + 2;
            std::vector<unsigned char> image(4u * W * (g.h + 1), 7);
            PhotoStorePlan(image.data(), W, &plan, 1, 1, g.w, g.h);
            for (int j = 0; j < g.h + 1; j++)
                for (int i = 0; i < W; i++) {
                    const unsigned char *d = &image[4u * (j * W + i)];
                    SCOPED_TRACE(::testing::Message()
                                 << "pixel size " << l.pixelSize << " red at " << l.offset[0] << " block " << g.bw
                                 << "x" << g.bh << " zoom " << g.zx << "," << g.zy << " subsample " << g.sx << ","
                                 << g.sy << " at " << i << "," << j);
                    int inside = i >= 1 && i <= g.w && j >= 1;
                    if (!inside) {
                        ASSERT_EQ(d[0], 7) << "outside the area";
                        continue;
                    }
                    int c = SourceIndex(i - 1, g.px, g.bw, g.sx, g.zx, g.w + g.px);
                    int r = SourceIndex(j - 1, g.py, g.bh, g.sy, g.zy, g.h + g.py);
                    if (l.alpha && (c + r) % 3 == 1) {
                        ASSERT_EQ(d[3], 7) << "a transparent pixel leaves the destination";
                    } else {
                        ASSERT_EQ(d[0], c);
                        ASSERT_EQ(d[1], r);
                        ASSERT_EQ(d[2], 0x5a);
                        ASSERT_EQ(d[3], 255);
                    }
                }
        }
}

TEST(PutPlan, TheAlphaByteIsTheLowestOneTheColoursLeave) {
    unsigned char px[4] = {1, 2, 3, 4};
    Qv_PhotoBlock grey = {px, 1, 1, 1, 1, {0, 0, 0, 9}};
    Qv_PhotoBlock rgbShifted = {px, 1, 1, 4, 4, {1, 2, 3, 4}};
    Qv_PhotoBlock bgr = {px, 1, 1, 3, 3, {2, 1, 0, 3}};
    Qv_PhotoBlock rgba = {px, 1, 1, 4, 4, {0, 1, 2, 3}};
    PutPlan p;
    PhotoMakePlan(&p, &grey, 1, 1, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(p.alpha, -1);
    PhotoMakePlan(&p, &rgbShifted, 1, 1, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(p.alpha, 0) << "the byte before the colours";
    PhotoMakePlan(&p, &bgr, 1, 1, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(p.alpha, -1);
    PhotoMakePlan(&p, &rgba, 1, 1, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(p.alpha, 3) << "the offset word itself is not consulted";
}

/* ---- dithering ---- */

// A 2-level colour table (0 or 255 a channel) on a 24-bit true-colour visual.
void TwoLevelTable(PhotoColorTable *t) {
    memset(t, 0, sizeof *t);
    t->flags = PHOTO_CT_COLOR;
    for (int i = 0; i < 256; i++) {
        int q = i < 128 ? 0 : 255;
        for (int c = 0; c < 3; c++) t->colorQuant[c][i] = (unsigned char)q;
        t->redValues[i] = q ? 0xff0000 : 0, t->greenValues[i] = q ? 0xff00 : 0, t->blueValues[i] = q ? 0xff : 0;
    }
}

// Plain error diffusion over whole channels, by the definition.
std::vector<int> ReferenceDither(const std::vector<unsigned char> &rgba, int W, int H, int channel, bool grey) {
    std::vector<int> err(W * H, 0), out(W * H, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            auto e = [&](int xx, int yy) { return err[yy * W + xx]; };
            int d = x > 0 ? 7 * e(x - 1, y) : 0;
            if (y > 0) {
                if (x > 0) d += e(x - 1, y - 1);
                d += 5 * e(x, y - 1);
                if (x + 1 < W) d += 3 * e(x + 1, y - 1);
            }
            const unsigned char *s = &rgba[4u * (y * W + x)];
            int value = grey ? (11 * s[0] + 16 * s[1] + 5 * s[2] + 16) >> 5 : s[channel];
            int v = ((d + 2056) >> 4) - 128 + value;
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            int q = v < 128 ? 0 : 255;
            err[y * W + x] = v - q;
            out[y * W + x] = q;
        }
    return out;
}

struct DitherFixture {
    PhotoImageMaster m;
    PhotoImageInstance inst;
    PhotoColorTable table;
    XImage image;
    std::vector<unsigned char> pixels;
    std::vector<signed char> error;
    DitherFixture(int W, int H) : pixels(4u * W * H), error(3u * W * H) {
        memset(&m, 0, sizeof m);
        memset(&inst, 0, sizeof inst);
        memset(&image, 0, sizeof image);
        m.width = W, m.height = H, m.pix24 = pixels.data(), m.flags = PHOTO_COLORED;
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (unsigned char)((i * 53 + i / 7 * 11) % 256);
        inst.masterPtr = &m, inst.error = error.data(), inst.colorTablePtr = &table;
        TwoLevelTable(&table);
    }
};

TEST(Dither, OneBandInColourMatchesTheReference) {
    const int W = 23, H = 9;
    DitherFixture f(W, H);
    std::vector<unsigned char> band(3u * W * H);
    for (int y = 0; y < H; y++) PhotoDitherLine(&f.inst, 0, y, W, 1, &f.image, &band[3u * W * y], y, 24);
    for (int c = 0; c < 3; c++) {
        std::vector<int> want = ReferenceDither(f.pixels, W, H, c, false);
        for (int i = 0; i < W * H; i++)
            ASSERT_EQ(band[3u * i + 2 - c], want[i]) << "channel " << c << " pixel " << i; // least significant byte first
    }
}

TEST(Dither, WithoutDitheringIntensitiesAreUsedAsTheyAre) {
    DitherFixture f(4, 1);
    for (int i = 0; i < 256; i++) f.table.redValues[i] = (unsigned long)i << 16;
    std::vector<unsigned char> band(12);
    PhotoDitherLine(&f.inst, 0, 0, 4, 0, &f.image, band.data(), 0, 24);
    for (int i = 0; i < 4; i++) EXPECT_EQ(band[3u * i + 2], f.pixels[4u * i]);
}

TEST(Dither, OneBandInBlackAndWhiteMatchesTheReference) {
    const int W = 37, H = 5;
    DitherFixture f(W, H);
    f.image.bitmap_unit = 32;
    f.image.bitmap_bit_order = LSBFirst;
    std::vector<unsigned char> band(8u * H);
    for (int y = 0; y < H; y++) PhotoDitherLineMono(&f.inst, 0, y, W, &f.image, &band[8u * y]);
    std::vector<int> want = ReferenceDither(f.pixels, W, H, 0, true);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ((band[8u * y + x / 8] >> (x % 8)) & 1, want[y * W + x] ? 1 : 0) << x << "," << y;
}

/* ---- PPM ---- */

struct Bytes {
    std::string text;
    size_t at = 0;
};
int NextOf(void *source) {
    Bytes *b = static_cast<Bytes *>(source);
    return b->at < b->text.size() ? (unsigned char)b->text[b->at++] : EOF;
}

TEST(PpmHeader, TheGrammarAndItsFailures) {
    struct Case {
        std::string text;
        int type, width, height, maximum;
        size_t samplesAt; // where the source stands afterwards
    } cases[] = {
        {"P6\n3 2\n255\nXYZ", PPM_COLOR, 3, 2, 255, 11},
        {"P5 4 1 15 \x01", PPM_GREY, 4, 1, 15, 10},
        {"P6\n# a comment\n3 # another\n2\n255\n", PPM_COLOR, 3, 2, 255, 33},
        {"  P6 1 1 255\n", PPM_COLOR, 1, 1, 255, 13},
        {"P3 1 1 255\n", PPM_NONE, 0, 0, 0, 0},
        {"P6 1 1", PPM_NONE, 0, 0, 0, 0},
        {"P6 99999999999 1 255\n", PPM_NONE, 0, 0, 0, 0},
        {"P6 2x 1 255\n", PPM_NONE, 0, 0, 0, 0},
        {"P6 1 1 255", PPM_COLOR, 1, 1, 255, 10},
        {"", PPM_NONE, 0, 0, 0, 0},
        {"P6 " + std::string(2000, '1') + " 1 255\n", PPM_NONE, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Bytes b{c.text};
        int w = 0, h = 0, max = 0;
        int type = PhotoPpmParseHeader(NextOf, &b, &w, &h, &max);
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(type, c.type);
        if (c.type == PPM_NONE) continue;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(max, c.maximum);
        EXPECT_EQ(b.at, c.samplesAt) << "one white-space character after the maximum is consumed";
    }
}

/* A source of one byte for ever (for a million, so that a reader that
 * takes it all fails the test instead of hanging it), counting what was
 * taken. */
struct Endless {
    int byte;
    long taken = 0;
};
int NextOfEndless(void *source) {
    Endless *e = static_cast<Endless *>(source);
    return ++e->taken > 1000000 ? EOF : e->byte;
}

TEST(PpmHeader, AnEndlessFieldIsNoHeaderAndEndsTheRead) {
    // a device such as /dev/zero read as PPM: the field never ends, and
    // once the header's text is full no maximum can follow
    for (int byte : {0, (int)'x', (int)'7'}) {
        Endless e{byte};
        int w = 0, h = 0, max = 0;
        EXPECT_EQ(PhotoPpmParseHeader(NextOfEndless, &e, &w, &h, &max), PPM_NONE) << "byte " << byte;
        EXPECT_LT(e.taken, 2000) << "byte " << byte;
    }
    // a long field before the maximum was no header before, and is none now
    Bytes b{"P6 1 " + std::string(1200, '2') + " 255\n"};
    int w = 0, h = 0, max = 0;
    EXPECT_EQ(PhotoPpmParseHeader(NextOf, &b, &w, &h, &max), PPM_NONE);
}

TEST(PpmSamples, ScaledToTheFullRangeAndClamped) {
    unsigned char s[] = {0, 1, 7, 15, 16, 255};
    PhotoPpmScale(s, sizeof s, 15);
    const unsigned char want[] = {0, 17, 119, 255, 255, 255};
    EXPECT_EQ(0, memcmp(s, want, sizeof s));
}

/* ---- Base64 ---- */

TEST(Base64, EveryCharacterValue) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int c = 0; c < 256; c++) {
        size_t at = alphabet.find((char)c);
        int want = c == 0                                     ? IMG_DONE
                   : at != std::string::npos                  ? (int)at
                   : c == '='                                 ? IMG_PAD
                   : strchr(" \t\n\f\r", c) != NULL           ? IMG_SPACE
                                                              : IMG_BAD;
        EXPECT_EQ(ImgBase64Value((char)c), want) << "character " << c;
    }
}

} // namespace
