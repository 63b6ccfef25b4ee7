/*
** surfaceTest.cpp: what window pixels cost and how damage is found.  A
** window larger than the screen keeps only the part that can be on it, and
** moving it damages what comes into view; the paint search follows damage
** through reparenting, hiding and destruction; nearest-colour answers at
** depth 8 follow changes of the tables; table sizes and storage that cannot
** be had fail the call instead of ending the process.
*/
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "pmTestUtil.h"

using SurfaceTest = PmTest;

namespace {

long residentKiB() {
    long pages = 0, rss = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

/* The windows WM_PAINT goes to while the queue drains. */
std::vector<HWND> paintsOf(PmTest &t) {
    t.clearLog();
    t.pump();
    std::vector<HWND> v;
    for (const LoggedMsg &m : t.log)
        if (m.msg == WM_PAINT) v.push_back(m.hwnd);
    return v;
}

} // namespace

/* 32767 x 32767 pixels would be 4 GiB: its top-left corner is on the
** screen, and only that part is kept, drawn and composed. */
TEST_F(SurfaceTest, HugeWindowKeepsOnlyWhatTheScreenShows) {
    long before = residentKiB();
    HWND h = child(HWND_DESKTOP, 0, 768 - 32767, 32767, 32767);
    ASSERT_NE(h, 0u);
    HPS ps = WinGetPS(h);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, 32767, 32767};
    WinFillRect(ps, &all, 0x2040c0);
    WinReleasePS(ps);
    EXPECT_LT(residentKiB() - before, 64 * 1024);
    EXPECT_EQ(QvpmDrvDesktopPel(10, 10), 0x2040c0u);
    EXPECT_EQ(QvpmDrvWindowPel(h, 5, 32767 - 5), 0x2040c0u);  /* on the screen */
    EXPECT_EQ(QvpmDrvWindowPel(h, 5, 5), 0xffffffu);          /* never kept: the fill */

    /* Moving it up by 100 brings 100 new rows into view at the bottom:
    ** only they are damaged. */
    WinValidateRect(h, nullptr, FALSE);
    ASSERT_TRUE(WinSetWindowPos(h, 0, 0, 768 - 32767 + 100, 0, 0, SWP_MOVE));
    RECTL upd{};
    ASSERT_TRUE(WinQueryUpdateRect(h, &upd));
    EXPECT_EQ(upd.yBottom, 32767 - 768 - 100);
    EXPECT_EQ(upd.yTop, 32767 - 768);
    EXPECT_EQ(upd.xLeft, 0);
    EXPECT_EQ(upd.xRight, 1024);
    EXPECT_EQ(QvpmDrvDesktopPel(10, 700), 0x2040c0u);  /* kept rows moved with the window */
    EXPECT_EQ(QvpmDrvDesktopPel(10, 50), 0xffffffu);   /* the new rows await their paint */

    /* Scrolling up by 50 pulls rows into the kept part from below it, where
    ** nothing is kept: they are damaged, the rest moved. */
    WinValidateRect(h, nullptr, FALSE);
    LONG keptBottom = 32767 - 768 - 100;
    WinScrollWindow(h, 0, 50, nullptr, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(WinQueryUpdateRect(h, &upd));
    EXPECT_EQ(upd.yBottom, keptBottom);
    EXPECT_EQ(upd.yTop, keptBottom + 50);
    EXPECT_EQ(QvpmDrvWindowPel(h, 5, keptBottom + 120), 0xffffffu); /* the unpainted rows, moved up */
    EXPECT_EQ(QvpmDrvWindowPel(h, 5, keptBottom + 160), 0x2040c0u);
}

/* The paint search enters only subtrees holding damage; the counts follow
** a damaged window through reparenting and destruction. */
TEST_F(SurfaceTest, PaintSearchFollowsDamageThroughTheTree) {
    HWND hidden = child(HWND_DESKTOP, 0, 0, 50, 50, 0, 0);
    HWND shown = child(HWND_DESKTOP, 100, 0, 50, 50);
    HWND a = child(hidden, 0, 0, 10, 10), b = child(hidden, 20, 0, 10, 10);
    pump();
    WinInvalidateRect(a, nullptr, FALSE);
    WinInvalidateRect(b, nullptr, FALSE);
    EXPECT_TRUE(paintsOf(*this).empty());
    ASSERT_TRUE(WinSetParent(a, shown, FALSE));
    EXPECT_EQ(paintsOf(*this), std::vector<HWND>{a});
    WinDestroyWindow(b);
    WinShowWindow(hidden, TRUE);
    EXPECT_EQ(paintsOf(*this), std::vector<HWND>{hidden});
    WinInvalidateRect(shown, nullptr, TRUE);
    EXPECT_EQ(paintsOf(*this), (std::vector<HWND>{shown, a}));

    /* Siblings paint top first; restacking and new damage above the
    ** search's resume point are seen. */
    std::vector<HWND> kids;
    for (int i = 0; i < 5; i++) kids.insert(kids.begin(), child(shown, 10 * i, 20, 8, 8)); /* each on top */
    pump();
    for (HWND k : kids) WinInvalidateRect(k, nullptr, FALSE);
    WinSetWindowPos(kids[4], HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    WinSetWindowPos(kids[0], HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool &) -> MRESULT {
        if (msg == WM_PAINT && h == kids[2]) WinInvalidateRect(kids[4], nullptr, FALSE);
        return 0;
    };
    EXPECT_EQ(paintsOf(*this), (std::vector<HWND>{kids[4], kids[1], kids[2], kids[4], kids[3], kids[0]}));
    hook = nullptr;
    EXPECT_EQ(WinQueryWindow(kids[4], QW_NEXT), kids[1]);
    EXPECT_EQ(WinQueryWindow(kids[0], QW_PREV), a);
    EXPECT_EQ(WinQueryWindow(kids[0], QW_NEXT), 0u);
}

/* Figures far larger than the screen cost what the screen shows: a dashed
** wide line 4*10^8 pixels long, an ellipse of radius 2*10^9, a rounded box
** of the same size; and a class asking for 4 GiB of window words is refused. */
TEST_F(SurfaceTest, HugeFiguresCostWhatTheScreenShows) {
    HWND h = child(HWND_DESKTOP, 0, 0, 200, 100);
    HPS ps = WinGetPS(h);
    long before = residentKiB();
    GpiSetLineWidthGeom(ps, 3);
    GpiSetLineType(ps, LINETYPE_SHORTDASH);
    POINTL a{-200000000, 50}, b{200000000, 50};
    GpiMove(ps, &a);
    GpiBeginPath(ps, 1);
    GpiLine(ps, &b);
    GpiEndPath(ps);
    EXPECT_EQ(GpiStrokePath(ps, 1, 0), GPI_OK);
    int dashes = 0;
    for (LONG x = 1; x < 200; x++) dashes += QvpmDrvWindowPel(h, x, 50) == 0 && QvpmDrvWindowPel(h, x - 1, 50) != 0;
    EXPECT_GE(dashes, 5); /* the dashes on the screen were drawn */
    /* a dotted outline far off the screen only moves its pattern on */
    ARCPARAMS arc{2000000000, 2000000000, 0, 0};
    GpiSetArcParams(ps, &arc);
    POINTL c{100, 50};
    GpiMove(ps, &c);
    EXPECT_EQ(GpiFullArc(ps, DRO_OUTLINEFILL, MAKEFIXED(1, 0)), GPI_OK);
    POINTL far{2000000000, 2000000000};
    EXPECT_EQ(GpiBox(ps, DRO_OUTLINE, &far, 1000000000, 1000000000), GPI_OK);
    GpiSetLineType(ps, LINETYPE_SOLID);
    EXPECT_EQ(GpiFullArc(ps, DRO_OUTLINE, MAKEFIXED(1, 0)), GPI_OK);
    EXPECT_LT(residentKiB() - before, 64 * 1024);
    WinReleasePS(ps);
    EXPECT_FALSE(WinRegisterClass(hab, "Greedy", WinDefWindowProc, 0, 0xffffffffu));
}

/* The nearest palette index of a colour is remembered, and forgotten when
** the table it came from changes. */
TEST_F(SurfaceTest, NearestIndexFollowsTableChanges) {
    MemSurface m(4, 4, 8);
    LONG tab[3] = {0x123456, 0x000000, 0x000000};
    GpiCreateLogColorTable(m.hps, 0, LCOLF_CONSECRGB, 3, 3, tab);
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{0, 0, 4, 4};
    WinFillRect(m.hps, &r, 0x123456);
    EXPECT_EQ(m.pel(1, 1), 3u);
    LONG moved[3] = {0x000000, 0x000000, 0x123456};
    GpiCreateLogColorTable(m.hps, 0, LCOLF_CONSECRGB, 3, 3, moved);
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(m.hps, &r, 0x123456);
    EXPECT_EQ(m.pel(1, 1), 5u);

    /* through a selected palette: a colour source converted on a blit */
    ULONG pal[4] = {0, 0xff0000, 0x00ff00, 0x0000ff};
    HPAL hpal = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, 4, pal);
    ASSERT_NE(GpiSelectPalette(m.hps, hpal), PAL_ERROR);
    MemSurface green(4, 4, 24);
    WinFillRect(green.hps, &r, 0x00ee00);
    POINTL p[3] = {{0, 0}, {4, 4}, {0, 0}};
    GpiBitBlt(m.hps, green.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(m.pel(0, 0), 2u);
    ULONG swap[2] = {0x00ff00, 0xff0000};
    GpiSetPaletteEntries(hpal, LCOLF_CONSECRGB, 1, 2, swap);
    GpiBitBlt(m.hps, green.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(m.pel(0, 0), 1u);
    GpiSelectPalette(m.hps, 0);
    GpiDeletePalette(hpal);
}

/* Table extents past what a table can hold fail, without allocating them. */
TEST_F(SurfaceTest, OversizedColourTablesFail) {
    MemSurface m(2, 2, 8);
    std::vector<LONG> tab(0x200, 0x808080);
    EXPECT_FALSE(GpiCreateLogColorTable(m.hps, 0, LCOLF_CONSECRGB, 0x7fffff00, 0x200, tab.data()));
    EXPECT_FALSE(GpiCreateLogColorTable(m.hps, 0, LCOLF_CONSECRGB, 0, 0x7fffffff, tab.data()));
    ULONG pal[2] = {0, 0xffffff};
    HPAL hpal = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, 2, pal);
    EXPECT_FALSE(GpiSetPaletteEntries(hpal, LCOLF_CONSECRGB, 0xffffff00u, 0x200, pal));
    EXPECT_FALSE(GpiSetPaletteEntries(hpal, LCOLF_CONSECRGB, 4000, 200, pal));
    GpiDeletePalette(hpal);
}

#if defined(__SANITIZE_ADDRESS__)
#define QVPM_ADDRESS_LIMIT_WORKS 0 /* the sanitizer's shadow needs the address space */
#else
#define QVPM_ADDRESS_LIMIT_WORKS 1
#endif

/* With the address space capped, storage that cannot be had fails the call
** (no exception leaves the library) and the library carries on. */
TEST_F(SurfaceTest, StorageThatCannotBeHadFailsTheCall) {
    if (!QVPM_ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "address-space limit unusable under ASan";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit lim{size_t(4) << 30, size_t(4) << 30};
        setrlimit(RLIMIT_AS, &lim);
        HDC dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
        HPS ps = GpiCreatePS(hab, dc, nullptr, PU_PELS | GPIA_ASSOC);
        BITMAPINFOHEADER2 h{};
        h.cbFix = 16;
        h.cx = h.cy = 32768;
        h.cPlanes = 1;
        h.cBitCount = 24;
        int bad = 0;
        if (GpiCreateBitmap(ps, &h, 0, nullptr, nullptr) != 0) bad |= 1;
        h.cx = h.cy = 16;
        if (GpiCreateBitmap(ps, &h, 0, nullptr, nullptr) == 0) bad |= 2;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
