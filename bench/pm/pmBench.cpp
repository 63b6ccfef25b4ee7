/*
** pmBench.cpp: raster throughput of qvpm on a 1024x768 window surface:
** solid and xor fills, copies between bitmaps, thin and wide lines,
** polygon fills and text in an image face and a scaled outline face.  Built when Google Benchmark is installed; not a test.
*/
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qvpm.h"
#include "qvpmDriver.h"

namespace {

struct Screen {
    Screen() {
        QvpmConfig cfg{1024, 768, 24, 120};
        QvpmDrvReset(&cfg);
        hab = QvpmGetAnchorBlock();
        QvpmRegisterQueue(1);
        WinRegisterClass(hab, "BenchChild", WinDefWindowProc, 0, sizeof(void *));
        hwnd = WinCreateWindow(HWND_DESKTOP, "BenchChild", "", WS_VISIBLE, 0, 0, 1024, 768, 0, HWND_TOP,
                               0, nullptr, nullptr);
        hps = WinGetPS(hwnd);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    }
    ~Screen() { WinReleasePS(hps); }
    HAB hab;
    HWND hwnd;
    HPS hps;
};

void BM_FillRect(benchmark::State &st) {
    Screen s;
    GpiSetMix(s.hps, LONG(st.range(0)));
    RECTL r{0, 0, 1024, 768};
    for (auto _ : st) WinFillRect(s.hps, &r, 0x336699);
    st.SetItemsProcessed(st.iterations() * 1024 * 768);
}
BENCHMARK(BM_FillRect)->Arg(FM_OVERPAINT)->Arg(FM_XOR);

void BM_BlitCopy(benchmark::State &st) {
    Screen s;
    HDC dc = DevOpenDC(s.hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL sz{1024, 768};
    HPS mem = GpiCreatePS(s.hab, dc, &sz, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = 16;
    h.cx = 1024;
    h.cy = 768;
    h.cPlanes = 1;
    h.cBitCount = 24;
    HBITMAP bm = GpiCreateBitmap(mem, &h, 0, nullptr, nullptr);
    GpiSetBitmap(mem, bm);
    POINTL p[3] = {{0, 0}, {1024, 768}, {0, 0}};
    for (auto _ : st) GpiBitBlt(s.hps, mem, 3, p, LONG(st.range(0)), BBO_IGNORE);
    st.SetItemsProcessed(st.iterations() * 1024 * 768);
    GpiSetBitmap(mem, 0);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(mem);
    DevCloseDC(dc);
}
BENCHMARK(BM_BlitCopy)->Arg(ROP_SRCCOPY)->Arg(0xE2);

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

/* 40 lines of 80 characters; the argument is the outline char box (0: the
** 10-point image default font). */
void BM_Text(benchmark::State &st) {
    Screen s;
    LONG em = LONG(st.range(0));
    if (em) {
        FATTRS fa{};
        fa.usRecordLength = sizeof fa;
        fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
        snprintf(fa.szFacename, FACESIZE, "%s", "Helvetica");
        GpiCreateLogFont(s.hps, nullptr, 1, &fa);
        GpiSetCharSet(s.hps, 1);
        SIZEF box{MAKEFIXED(em, 0), MAKEFIXED(em, 0)};
        GpiSetCharBox(s.hps, &box);
    }
    char line[81];
    for (int i = 0; i < 80; i++) line[i] = char(' ' + (i * 7) % 95);
    GpiSetMix(s.hps, FM_XOR);
    for (auto _ : st) {
        for (LONG row = 0; row < 40; row++) {
            POINTL p{0, 8 + row * 18};
            GpiCharStringAt(s.hps, &p, 80, line);
        }
    }
    st.SetItemsProcessed(st.iterations() * 40 * 80);
}
BENCHMARK(BM_Text)->Arg(0)->Arg(12)->Arg(32);

} // namespace

BENCHMARK_MAIN();
