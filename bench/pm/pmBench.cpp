/*
** pmBench.cpp: raster throughput of qvpm on a 1024x768 window surface:
** solid and xor fills, copies between bitmaps, thin and wide lines,
** polygon fills and text in an image face and a scaled outline face.
**
** Four paths are measured against a floor run in the same process: a fill
** against memset of the surface's bytes, a SRCCOPY blit against memcpy, a
** thin full-screen diagonal against a plain Bresenham loop into a buffer of
** the same size and format, and a line of text against expanding each
** glyph's 1-bit mask into pixels.  After the usual output the program
** prints one table line per pair with the median ratio.  Built when Google
** Benchmark is installed; never run as a test.
*/
#include "benchRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qvpm.h"
#include "qvpmDriver.h"

namespace {

constexpr LONG kW = 1024, kH = 768;
constexpr size_t kBytes = size_t(kW) * kH * 4;

struct Screen {
    Screen() {
        QvpmConfig cfg{kW, kH, 24, 120};
        QvpmDrvReset(&cfg);
        hab = QvpmGetAnchorBlock();
        QvpmRegisterQueue(1);
        WinRegisterClass(hab, "BenchChild", WinDefWindowProc, 0, sizeof(void *));
        hwnd = WinCreateWindow(HWND_DESKTOP, "BenchChild", "", WS_VISIBLE, 0, 0, kW, kH, 0, HWND_TOP,
                               0, nullptr, nullptr);
        hps = WinGetPS(hwnd);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    }
    ~Screen() { WinReleasePS(hps); }
    HAB hab;
    HWND hwnd;
    HPS hps;
};

/* A 1024x768 24-bit memory bitmap and its PS. */
struct MemBitmap {
    explicit MemBitmap(HAB hab) {
        dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL sz{kW, kH};
        ps = GpiCreatePS(hab, dc, &sz, PU_PELS | GPIA_ASSOC);
        BITMAPINFOHEADER2 h{};
        h.cbFix = 16;
        h.cx = kW;
        h.cy = kH;
        h.cPlanes = 1;
        h.cBitCount = 24;
        bm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
        GpiSetBitmap(ps, bm);
    }
    ~MemBitmap() {
        GpiSetBitmap(ps, 0);
        GpiDeleteBitmap(bm);
        GpiDestroyPS(ps);
        DevCloseDC(dc);
    }
    HDC dc;
    HPS ps;
    HBITMAP bm;
};

void BM_FillRect(benchmark::State &st) {
    Screen s;
    GpiSetMix(s.hps, LONG(st.range(0)));
    RECTL r{0, 0, kW, kH};
    for (auto _ : st) WinFillRect(s.hps, &r, 0x336699);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_FillRect)->Arg(FM_OVERPAINT)->Arg(FM_XOR);

void BM_MemsetFloor(benchmark::State &st) {
    std::vector<uint32_t> buf(size_t(kW) * kH);
    int v = 0;
    for (auto _ : st) {
        std::memset(buf.data(), ++v & 0xff, kBytes);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemsetFloor);

void BM_BlitCopy(benchmark::State &st) {
    Screen s;
    MemBitmap mem(s.hab);
    POINTL p[3] = {{0, 0}, {kW, kH}, {0, 0}};
    for (auto _ : st) GpiBitBlt(s.hps, mem.ps, 3, p, LONG(st.range(0)), BBO_IGNORE);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_BlitCopy)->Arg(ROP_SRCCOPY)->Arg(0xE2);

void BM_MemcpyFloor(benchmark::State &st) {
    std::vector<uint32_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), kBytes);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemcpyFloor);

/* One cosmetic full-screen diagonal per iteration. */
void BM_ThinDiagonal(benchmark::State &st) {
    Screen s;
    POINTL a{0, 0}, b{kW - 1, kH - 1};
    for (auto _ : st) {
        GpiMove(s.hps, &a);
        GpiLine(s.hps, &b);
    }
}
BENCHMARK(BM_ThinDiagonal);

void BM_BresenhamFloor(benchmark::State &st) {
    std::vector<uint32_t> buf(size_t(kW) * kH);
    uint32_t c = 0;
    for (auto _ : st) {
        long dx = kW - 1, dy = -(kH - 1), err = dx + dy, x = 0, y = 0;
        c = (c + 1) & 0xffffff;
        for (;;) {
            buf[size_t(y) * kW + size_t(x)] = c;
            if (x == kW - 1 && y == kH - 1) break;
            long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x++;
            }
            if (e2 <= dx) {
                err += dx;
                y++;
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BresenhamFloor);

void BM_Lines(benchmark::State &st) {
    Screen s;
    GpiSetLineWidthGeom(s.hps, LONG(st.range(0)));
    for (auto _ : st) {
        for (LONG i = 0; i < 100; i++) {
            POINTL a{i * 10, 0}, b{1023 - i * 10, 767};
            GpiMove(s.hps, &a);
            GpiBeginPath(s.hps, 1);
            GpiLine(s.hps, &b);
            GpiEndPath(s.hps);
            GpiStrokePath(s.hps, 1, 0);
        }
    }
    st.SetItemsProcessed(st.iterations() * 100);
}
BENCHMARK(BM_Lines)->Arg(1)->Arg(5);

void BM_Polygon(benchmark::State &st) {
    Screen s;
    POINTL star[5] = {{512, 0}, {830, 740}, {20, 280}, {1000, 280}, {190, 740}};
    POLYGON pg{4, star + 1};
    for (auto _ : st) {
        GpiMove(s.hps, &star[0]);
        GpiPolygons(s.hps, 1, &pg, POLYGON_WINDING | POLYGON_NOBOUNDARY, 0);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Polygon);

/* The text of every text benchmark: 40 lines of 80 characters. */
constexpr int kCols = 80, kRows = 40, kPitch = 18;
std::string benchLine() {
    std::string line(kCols, ' ');
    for (int i = 0; i < kCols; i++) line[size_t(i)] = char(' ' + (i * 7) % 95);
    return line;
}

void useOutline(HPS hps, LONG em) {
    FATTRS fa{};
    fa.usRecordLength = sizeof fa;
    fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    snprintf(fa.szFacename, FACESIZE, "%s", "Helvetica");
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    SIZEF box{MAKEFIXED(em, 0), MAKEFIXED(em, 0)};
    GpiSetCharBox(hps, &box);
}

/* The argument is the outline char box (0: the image default font), the
** second the mix. */
void BM_Text(benchmark::State &st) {
    Screen s;
    if (LONG em = LONG(st.range(0))) useOutline(s.hps, em);
    std::string line = benchLine();
    GpiSetMix(s.hps, LONG(st.range(1)));
    for (auto _ : st) {
        for (LONG row = 0; row < kRows; row++) {
            POINTL p{0, 8 + row * kPitch};
            GpiCharStringAt(s.hps, &p, kCols, line.data());
        }
    }
    st.SetItemsProcessed(st.iterations() * kRows * kCols);
}
BENCHMARK(BM_Text)->Args({0, FM_OVERPAINT})->Args({0, FM_XOR})->Args({12, FM_XOR})->Args({32, FM_XOR});

/* A glyph's ink as a 1-bit mask cropped to the ink's box, one row of bytes
** per pixel row, placed at (dx, dy) in its cell. */
struct GlyphMask {
    int w = 0, h = 0, stride = 0, advance = 0, dx = 0, dy = 0;
    std::vector<uint8_t> bits;
};

/* The mask of the black pixels of a w x h read-back, cropped. */
GlyphMask cropMask(const std::vector<ULONG> &px, int w, int h) {
    int x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (px[size_t(y) * w + x] == 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    GlyphMask m;
    if (x1 <= x0) return m;
    m.dx = x0;
    m.dy = y0;
    m.w = x1 - x0;
    m.h = y1 - y0;
    m.stride = (m.w + 7) / 8;
    m.bits.assign(size_t(m.stride) * m.h, 0);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++)
            if (px[size_t(y + y0) * w + x + x0] == 0) m.bits[size_t(y) * m.stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    return m;
}

/* The masks of the default font's glyphs, read back from the substitute
** itself: each character drawn alone in black on white. */
std::map<char, GlyphMask> defaultFontMasks(Screen &s, const std::string &chars) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    int h = int(fm.lMaxAscender + fm.lMaxDescender);
    std::map<char, GlyphMask> out;
    std::vector<ULONG> px;
    for (char c : chars) {
        if (out.count(c)) continue;
        POINTL pos[2];
        GpiQueryCharStringPos(s.hps, 0, 1, &c, nullptr, pos);
        int w = int(pos[1].x - pos[0].x) + 8; /* room for overhanging ink */
        RECTL all{0, 0, kW, kH};
        WinFillRect(s.hps, &all, 0xffffff);
        POINTL at{0, fm.lMaxDescender};
        GpiSetColor(s.hps, 0);
        GpiCharStringAt(s.hps, &at, 1, &c);
        RECTL cell{0, 0, w, h};
        px.assign(size_t(w) * h, 0xffffff);
        QvpmDrvReadWindow(s.hwnd, &cell, px.data());
        GlyphMask m = cropMask(px, w, h);
        m.advance = int(pos[1].x - pos[0].x);
        out[c] = std::move(m);
    }
    return out;
}

/* The floor of BM_Text/0/2: the same glyphs, expanded bit by bit. */
void BM_GlyphMaskFloor(benchmark::State &st) {
    Screen s;
    std::string line = benchLine();
    std::map<char, GlyphMask> masks = defaultFontMasks(s, line);
    std::vector<const GlyphMask *> glyphs;
    for (char c : line) glyphs.push_back(&masks[c]);
    std::vector<uint32_t> buf(size_t(kW) * kH);
    uint32_t fg = 0;
    for (auto _ : st) {
        fg = (fg + 1) & 0xffffff;
        for (int row = 0; row < kRows; row++) {
            int pen = 0, y0 = row * kPitch;
            for (const GlyphMask *g : glyphs) {
                for (int y = 0; y < g->h; y++) {
                    uint32_t *d = buf.data() + size_t(y0 + g->dy + y) * kW + pen + g->dx;
                    const uint8_t *b = g->bits.data() + size_t(y) * g->stride;
                    for (int k = 0; k < g->stride; k++) {
                        if (!b[k]) continue;
                        for (int x = k * 8; x < k * 8 + 8; x++)
                            if (b[k] & (0x80 >> (x & 7))) d[x] = fg;
                    }
                }
                pen += g->advance;
            }
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kRows * kCols);
}
BENCHMARK(BM_GlyphMaskFloor);

/* ---- the ratio table ---- */

struct Pair {
    const char *label, *path, *floor;
    bool bandwidth; /* true: floor time / path time (higher is better) */
    const char *goal;
};

const Pair kPairs[] = {
    {"fill 1024x768 (overpaint) vs memset", "BM_FillRect/2", "BM_MemsetFloor", true, "at least 0.5x"},
    {"blit 1024x768 (SRCCOPY) vs memcpy", "BM_BlitCopy/204", "BM_MemcpyFloor", true, "at least 0.7x"},
    {"thin solid line, full-screen diagonal vs Bresenham", "BM_ThinDiagonal", "BM_BresenhamFloor", false,
     "at most 3x"},
    {"text per glyph vs expanding its 1-bit mask", "BM_Text/0/2", "BM_GlyphMaskFloor", false, "at most 2x"},
};

void printTable(const std::map<std::string, double> &t) {
    std::printf("\n| path | ratio to its floor | goal |\n|---|---|---|\n");
    for (const Pair &p : kPairs) {
        auto a = t.find(p.path), f = t.find(p.floor);
        if (a == t.end() || f == t.end() || a->second <= 0 || f->second <= 0) continue;
        double ratio = p.bandwidth ? f->second / a->second : a->second / f->second;
        std::printf("| %s | %.2fx | %s |\n", p.label, ratio, p.goal);
    }
}

} // namespace

int main(int argc, char **argv) { return runBenchmarks(argc, argv, "7", printTable); }
