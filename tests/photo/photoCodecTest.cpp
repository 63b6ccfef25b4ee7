/*
 * The photo formats' coding work without the core: the GIF LZW encoder
 * and decoder against each other over value streams that fill and clear
 * the code table, with cuts and interlace; the decoder's answers to data
 * that ends or goes wrong; BMP rows through a short map; the XPM key
 * chosen for each visual and the colour-line scanner; text numbers.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "photoInt.h"

namespace {

// The data sub-blocks an encoding hands over (a count, then its bytes),
// joined without their counts.
struct Joined {
    std::vector<unsigned char> bytes;
    // True when the next call should bring a count byte, false when it should bring the block that
    // count announced.
    bool countNext = true;
};
// The encoder calls this alternately with a single count byte and with the block itself. The count
// must lie in 1 to 254, so a zero-length terminator handed over here would fail the check.
void Join(void *data, const unsigned char *bytes, int count) {
    auto *j = (Joined *)data;
    if (j->countNext) EXPECT_TRUE(count == 1 && bytes[0] <= 254 && bytes[0] > 0);
    else j->bytes.insert(j->bytes.end(), bytes, bytes + count);
    j->countNext = !j->countNext;
}

// Returns the bare code stream, which is the form PhotoGifDecode is given here. Every value must
// be below 2 to the power codeSize.
std::vector<unsigned char> Encode(const std::vector<unsigned char> &values, int codeSize) {
    Joined out;
    std::vector<unsigned char> work(PhotoGifWorkSize());
    PhotoGifEncode(values.data(), values.size(), codeSize, work.data(), Join, &out);
    return out.bytes;
}

// A colour table whose entry v is (v, 255 - v, v / 2, 255).
struct Table {
    // The first channel equals the index, so a test reads a decoded value back from byte 4 * i of
    // the pixels. The last channel is 255 in every entry, which tells a written pixel from one
    // left at zero.
    unsigned char colors[256][4];
    Table() {
        for (int v = 0; v < 256; v++)
            colors[v][0] = v, colors[v][1] = 255 - v, colors[v][2] = v / 2, colors[v][3] = 255;
    }
};

// The pixels cover only the requested area, cw by ch, at four bytes each, and not the whole image.
struct Decoded {
    int status;
    std::vector<unsigned char> pixels;
};

// w and h give the size of the encoded image; sx, sy, cw and ch give the area cut from it. The
// line buffer holds a full image row, however narrow the area is.
Decoded Decode(const std::vector<unsigned char> &data, int codeSize, int w, int h, int interlaced, int sx, int sy,
               int cw, int ch) {
    static Table table;
    std::vector<unsigned char> line(w), work(PhotoGifWorkSize());
    // The initialiser is positional, so it has to follow the field order of PhotoGifImage.
    PhotoGifImage image = {w, h, interlaced, codeSize, sx, sy, cw, ch, table.colors, line.data(), work.data()};
    Decoded d;
    // Cleared beforehand so that pixels the decoder never reaches can be recognised as zeros.
    d.pixels.assign((size_t)cw * ch * 4, 0);
    d.status = PhotoGifDecode(data.data(), data.size(), &image, d.pixels.data());
    return d;
}

// The row of the file that the n-th decoded row is, interlaced.
std::vector<int> InterlacedOrder(int h) {
    // Four passes start at rows 0, 4, 2 and 1 and step by 8, 8, 4 and 2. For h = 5 the order is 0,
    // 4, 2, 1, 3; a pass whose start is not below h adds nothing.
    std::vector<int> order;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int r = start[pass]; r < h; r += step[pass]) order.push_back(r);
    return order;
}

TEST(GifLzw, RoundTripsStreamsThatFillAndClearTheTable) {
    struct Case {
        int codeSize, w, h;
        // Values run from 0 to range - 1. A range of 1 gives one long run, whose strings keep
        // growing, while 256 over 60000 pixels makes new strings quickly and fills the table
        // repeatedly.
        unsigned seed, range;
    } cases[] = {{2, 1, 1, 1, 1}, {2, 7, 3, 2, 4}, {8, 300, 200, 3, 256}, {8, 512, 64, 4, 2}, {4, 129, 131, 5, 16},
                 {8, 64, 64, 6, 1}};
    for (const Case &c : cases) {
        std::vector<unsigned char> values((size_t)c.w * c.h);
        unsigned x = c.seed;
        // The value is taken from the upper bits because the low bits of such a generator repeat
        // after short cycles. The fixed seed makes a failure reproducible.
        for (auto &v : values) x = x * 1103515245 + 12345, v = (unsigned char)((x >> 16) % c.range);
        std::vector<unsigned char> data = Encode(values, c.codeSize);
        // The encoder knows nothing of interlace, so one stream serves both ways: its n-th row of
        // values must land on row n, or on row order[n] when interlaced.
        for (int interlaced = 0; interlaced < 2; interlaced++) {
            Decoded d = Decode(data, c.codeSize, c.w, c.h, interlaced, 0, 0, c.w, c.h);
            ASSERT_EQ(d.status, GIF_DONE) << c.w << "x" << c.h;
            std::vector<int> order = InterlacedOrder(c.h);
            for (int n = 0; n < c.h; n++) {
                int row = interlaced ? order[n] : n;
                for (int col = 0; col < c.w; col++)
                    ASSERT_EQ(d.pixels[((size_t)row * c.w + col) * 4], values[(size_t)n * c.w + col])
                        << c.w << "x" << c.h << " interlaced " << interlaced << " at " << col << "," << row;
            }
        }
    }
}

TEST(GifLzw, CutsTheAreaAndStopsWhereItCan) {
    std::vector<unsigned char> values(30);
    // Each value is its own position, row * 6 + column, so the cut at column 2 of row 1 must start
    // with 8 and its second row with 14.
    for (int i = 0; i < 30; i++) values[i] = (unsigned char)i;
    std::vector<unsigned char> data = Encode(values, 5);
    Decoded d = Decode(data, 5, 6, 5, 0, 2, 1, 3, 2); // columns 2..4 of rows 1..2
    ASSERT_EQ(d.status, GIF_DONE);
    const int want[] = {8, 9, 10, 14, 15, 16};
    for (int i = 0; i < 6; i++) EXPECT_EQ(d.pixels[4 * i], want[i]);
    // No value repeats, so no code can stand for several pixels and half the data holds roughly
    // half the values. That covers the 6 pixels of the first row but not all 30.
    std::vector<unsigned char> head(data.begin(), data.begin() + data.size() / 2);
    EXPECT_EQ(Decode(head, 5, 6, 5, 0, 0, 0, 6, 1).status, GIF_DONE) << "rows past the area need no data";
    EXPECT_EQ(Decode(head, 5, 6, 5, 0, 0, 0, 6, 5).status, GIF_SHORT);
}

TEST(GifLzw, TellsDataThatEndsOrGoesWrong) {
    // 3-bit codes, least significant bit first: clear 4, end 5.
    auto bits = [](std::initializer_list<int> codes) {
        std::vector<unsigned char> out;
        // Codes are packed from the low end: 4, 1, 6, 5 become the bytes 0x8c and 0x0b. The width
        // stays fixed at 3 bits, which suits code size 2 only while the streams are too short to
        // make the codes widen.
        unsigned long acc = 0;
        int held = 0;
        for (int c : codes) {
            acc |= (unsigned long)c << held, held += 3;
            while (held >= 8) out.push_back(acc & 255), acc >>= 8, held -= 8;
        }
        // The last byte is padded with zero bits. For 4, 1 that leaves two spare bits, too few to
        // be read as another code.
        if (held) out.push_back(acc & 255);
        return out;
    };
    // Every stream is decoded as a 3 x 1 image. After clear and 1, the next free code is 6: it
    // stands for the string 1, 1 and completes the three pixels, whereas 7 is out of reach.
    // Directly after a clear there is no previous string, so 6 is wrong there.
    struct Case {
        std::vector<unsigned char> data;
        int codeSize, status;
        const char *what;
    } cases[] = {
        {bits({4, 1, 6, 5}), 2, GIF_DONE, "a string of the code just made"},
        {bits({4, 1, 5}), 2, GIF_ENDED, "an end code early"},
        {bits({4, 6}), 2, GIF_BAD, "a first code past the clear code"},
        {bits({4, 1, 7}), 2, GIF_BAD, "a code past the next free one"},
        {bits({4, 1}), 2, GIF_SHORT, "data that ends"},
        {{}, 2, GIF_SHORT, "no data"},
        {bits({4, 1, 6, 5}), 9, GIF_BAD, "a code size of 9"},
        {bits({4, 1, 6, 5}), 0, GIF_BAD, "a code size of 0"},
    };
    for (const Case &c : cases) {
        Decoded d = Decode(c.data, c.codeSize, 3, 1, 0, 0, 0, 3, 1);
        EXPECT_EQ(d.status, c.status) << c.what;
    }
    Decoded ended = Decode(bits({4, 1, 5}), 2, 3, 1, 0, 0, 0, 3, 1);
    EXPECT_EQ(ended.pixels[0], 1);
    // Byte 7 is the last channel of the second pixel. The table would have put 255 there, so zero
    // proves the pixel was not written.
    EXPECT_EQ(ended.pixels[7], 0) << "pixels not decoded stay clear";
}

TEST(GifLzw, SmallInterlacedImagesLeaveOutPassesPastTheirRows) {
    // Height 1 leaves three passes empty, and 9 is the first height at which the first pass has a
    // second row, row 8.
    for (int h = 1; h <= 9; h++) {
        std::vector<unsigned char> values(h);
        // Counting from 1 keeps every expected value apart from the zeros of an unwritten pixel.
        for (int i = 0; i < h; i++) values[i] = (unsigned char)(i + 1);
        Decoded d = Decode(Encode(values, 4), 4, 1, h, 1, 0, 0, 1, h);
        ASSERT_EQ(d.status, GIF_DONE) << h;
        std::vector<int> order = InterlacedOrder(h);
        for (int n = 0; n < h; n++) EXPECT_EQ(d.pixels[4 * order[n]], n + 1) << h << " rows";
    }
}

TEST(BmpRows, UnpackThroughTheMapAndReadBlackPastIt) {
    unsigned char map[768] = {0};
    // Only entries 0 and 1 have a colour, (1, 2, 3) and (4, 5, 6); the others stay black.
    map[0] = 1, map[1] = 2, map[2] = 3, map[3] = 4, map[4] = 5, map[5] = 6;
    const unsigned char row1[] = {0x80}, row4[] = {0x10, 0x09}, row8[] = {1, 0, 200};
    unsigned char out[12];
    PhotoBmpUnpackRow(row1, 1, map, 0, 2, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));
    // Starting at column 1 skips the high half of the first byte, so the indices read are 0, 0 and
    // 9, and 9 falls on a black entry.
    PhotoBmpUnpackRow(row4, 4, map, 1, 3, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 9), (std::vector<unsigned char>{1, 2, 3, 1, 2, 3, 0, 0, 0}));
    PhotoBmpUnpackRow(row8, 8, map, 0, 3, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 9), (std::vector<unsigned char>{4, 5, 6, 1, 2, 3, 0, 0, 0}));
}

TEST(XpmKeys, TheKeySuitsTheVisual) {
    struct {
        int grey, depth;
        const char *key;
    } cases[] = {{1, 1, "m"}, {1, 2, NULL}, {1, 3, NULL}, {1, 4, "g4"},
                 {1, 5, "g"}, {1, 8, "g"},  {0, 1, "c"},  {0, 24, "c"}};
    // Grey visuals of depth 2 and 3 have no key of their own and get NULL, which the scanner below
    // accepts as no preference.
    for (auto &c : cases) EXPECT_STREQ(PhotoXpmVisualKey(c.grey, c.depth), c.key) << c.grey << " " << c.depth;
    const char *line = " c red g4 #444444 m black", *value;
    int length;
    ASSERT_TRUE(PhotoXpmColorValue(line, line + strlen(line), PhotoXpmVisualKey(1, 2), &value, &length));
    EXPECT_EQ(std::string(value, length), "red") << "at depth 2 the first key but s serves";
}

TEST(XpmKeys, TheColourLineScanner) {
    // Keys match as whole words, so g4 does not answer for g, nor cc for c. When the wanted key is
    // absent or has no value, the first other key with a value serves, but never s. A closing
    // quote ends the value, and blanks around it are dropped.
    struct {
        const char *line, *want, *value;
    } cases[] = {
        {" m black c red", "c", "red"},        {" m black c red", "m", "black"},
        {" m black c red", "g", "black"},      {" s thing", "c", NULL},
        {" c light blue", "c", "light blue"},  {" g4 #808080 g #111111 c #ff0000", "g", "#111111"},
        {" c  s name", "c", NULL},             {" s name c #00ff00\"", "c", "#00ff00"},
        {" cc red c blue", "c", "blue"},       {" c", "c", NULL},
        {" g  c  white  ", "m", "white"},
        // names of several words run to the next key, the blanks inside kept
        {" c dark orchid s background", "c", "dark orchid"}, {" m white c white smoke", "c", "white smoke"},
        {" c light  blue  \"", "c", "light  blue"},          {" s light blue m black", "c", "black"},
        {" c navy blue g4 grey50", "g4", "grey50"},           {" cream c red", "c", "red"},
    };
    for (auto &c : cases) {
        // The value points into the line and is not terminated, so only length tells where it
        // ends. Both are read only after a successful scan.
        const char *value;
        int length;
        int found = PhotoXpmColorValue(c.line, c.line + strlen(c.line), c.want, &value, &length);
        if (c.value == NULL) {
            EXPECT_FALSE(found) << c.line;
        } else {
            ASSERT_TRUE(found) << c.line;
            EXPECT_EQ(std::string(value, length), c.value) << c.line << " for " << c.want;
        }
    }
}

TEST(TextNumbers, BasesAndLimits) {
    // The digit count leaves out the 0x prefix but includes a leading octal 0, so 017 gives 3
    // digits and 1 * 8 + 7 = 15. A bare 0x is consumed yet counts no digits, and 08 stops before
    // the 8.
    struct {
        const char *text;
        long value;
        int digits;
        const char *rest;
    } cases[] = {{"42,", 42, 2, ","}, {"0x1F}", 31, 2, "}"}, {"017 ", 15, 3, " "}, {"0", 0, 1, ""},
                 {"x", 0, 0, "x"},   {"0x", 0, 0, ""},      {"99999999999999999999", 1001, 20, ""}, {"08", 0, 1, "8"}};
    for (auto &c : cases) {
        const char *p = c.text;
        long value;
        // The limit is 1000, and a larger number comes back as 1001 with all its digits consumed.
        // A caller can thus tell too large from valid without any overflow.
        EXPECT_EQ(PhotoTextNumber(&p, 1000, &value), c.digits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_STREQ(p, c.rest) << c.text;
    }
}

} // namespace
