/*
** windowTest.cpp: the window tree: creation and destruction messages,
** window words, z-order, SetWindowPos notifications, reparenting,
** visibility and invalidation, hit-testing and frames.
*/
#include <algorithm>

#include "pmTestUtil.h"

using WindowTest = PmTest;

TEST_F(WindowTest, CreateSendsCreateWithControlDataAndCanBeRefused) {
    int data = 7;
    HWND h = WinCreateWindow(HWND_DESKTOP, "TestChild", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP,
                             FID_CLIENT, &data, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].msg, ULONG(WM_CREATE));
    EXPECT_EQ(log[0].mp1, &data);

    hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool &handled) -> MRESULT {
        handled = msg == WM_CREATE;
        return MRFROMLONG(TRUE);
    };
    EXPECT_EQ(child(HWND_DESKTOP, 0, 0, 5, 5), 0u);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr,
                              nullptr),
              0u);
}

TEST_F(WindowTest, DestroySendsOneDestroyToEachWindowParentFirst) {
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = child(top, 0, 0, 10, 10), b = child(top, 20, 0, 10, 10);
    HWND aa = child(a, 0, 0, 5, 5);
    clearLog();
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool &) -> MRESULT {
        if (msg == WM_DESTROY) {
            EXPECT_TRUE(WinIsWindow(hab, h)); /* still alive when told */
        }
        return 0;
    };
    ASSERT_TRUE(WinDestroyWindow(top));
    std::vector<HWND> order;
    for (const LoggedMsg &m : log)
        if (m.msg == WM_DESTROY) order.push_back(m.hwnd);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], top);
    auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_LT(pos(a), pos(aa));
    EXPECT_NE(pos(b), 4);
    for (HWND h : {top, a, b, aa}) EXPECT_FALSE(WinIsWindow(hab, h));
    EXPECT_FALSE(WinDestroyWindow(top));
}

TEST_F(WindowTest, WindowWordsArePointerSized) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    int x;
    EXPECT_TRUE(WinSetWindowPtr(h, 0, &x));
    EXPECT_EQ(WinQueryWindowPtr(h, 0), &x);
    EXPECT_FALSE(WinSetWindowPtr(h, 1, &x)); /* runs past the reserved bytes */
    EXPECT_EQ(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
}

TEST_F(WindowTest, ZOrderTopBottomAndBehindSibling) {
    HWND p = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = child(p, 0, 0, 10, 10), b = child(p, 0, 0, 10, 10), c = child(p, 0, 0, 10, 10);
    auto order = [&] {
        std::vector<HWND> v;
        for (HWND h = WinQueryWindow(p, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) v.push_back(h);
        return v;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    WinSetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
    WinSetWindowPos(b, a, 0, 0, 0, 0, SWP_ZORDER); /* directly behind a */
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
    WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
}

TEST_F(WindowTest, SetWindowPosNotifiesNewStateAndMinimiseShowsInQuery) {
    HWND h = child(HWND_DESKTOP, 10, 20, 30, 40);
    SWP seen{};
    ULONG seenFl = 0;
    hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, bool &) -> MRESULT {
        if (msg == WM_WINDOWPOSCHANGED) {
            seen = *static_cast<SWP *>(mp1);
            seenFl = LONGFROMMP(mp2);
        }
        return 0;
    };
    ASSERT_TRUE(WinSetWindowPos(h, 0, 5, 6, 70, 80, SWP_MOVE | SWP_SIZE));
    EXPECT_EQ(seen.x, 5);
    EXPECT_EQ(seen.y, 6);
    EXPECT_EQ(seen.cx, 70);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_EQ(seenFl, ULONG(SWP_MOVE | SWP_SIZE));
    SWP q{};
    WinQueryWindowPos(h, &q);
    EXPECT_EQ(q.cx, 70);
    WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    WinQueryWindowPos(h, &q);
    EXPECT_TRUE(q.fl & SWP_MINIMIZE);
    WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_TRUE(seen.fl & SWP_RESTORE);
    WinQueryWindowPos(h, &q);
    EXPECT_FALSE(q.fl & SWP_MINIMIZE);
}

TEST_F(WindowTest, ResizeInvalidatesWholeWindowAndKeepsPixelsBottomLeft) {
    HWND h = child(HWND_DESKTOP, 0, 0, 4, 4);
    pump();
    HPS ps = WinGetPS(h);
    RECTL r{0, 0, 1, 1};
    WinFillRect(ps, &r, CLR_RED);
    WinReleasePS(ps);
    WinSetWindowPos(h, 0, 0, 0, 8, 8, SWP_SIZE);
    RECTL upd;
    ASSERT_TRUE(WinQueryUpdateRect(h, &upd));
    EXPECT_EQ(upd.xRight, 8);
    EXPECT_EQ(upd.yTop, 8);
    EXPECT_EQ(QvpmDrvWindowPel(h, 0, 0), 0xff0000u);
}

TEST_F(WindowTest, SetParentKeepsCoordinatesAndWindowFromIdIsDeterministic) {
    HWND frameLike = child(HWND_DESKTOP, 100, 100, 200, 200);
    HWND client = child(HWND_DESKTOP, 3, 4, 50, 50, FID_CLIENT);
    HWND menubar = child(HWND_DESKTOP, 5, 6, 50, 10, FID_CLIENT);
    ASSERT_TRUE(WinSetParent(client, frameLike, TRUE));
    ASSERT_TRUE(WinSetParent(menubar, frameLike, TRUE));
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frameLike);
    SWP q;
    WinQueryWindowPos(client, &q);
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, 4);
    EXPECT_EQ(WinWindowFromID(frameLike, FID_CLIENT), client); /* the first to join */
    WinSetWindowPos(client, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinWindowFromID(frameLike, FID_CLIENT), client);
    EXPECT_FALSE(WinSetParent(frameLike, client, FALSE)); /* no cycles */
    EXPECT_EQ(WinQueryWindow(frameLike, QW_PARENT), HWND_DESKTOP);
}

TEST_F(WindowTest, ShowInvalidatesVisibleDescendantsOnly) {
    HWND p = child(HWND_DESKTOP, 0, 0, 100, 100, 0, 0);
    HWND shown = child(p, 0, 0, 10, 10), hidden = child(p, 20, 0, 10, 10, 0, 0);
    pump();
    clearLog();
    WinShowWindow(p, TRUE);
    pump();
    auto painted = [&](HWND h) {
        auto m = messagesOf(h);
        return std::count(m.begin(), m.end(), ULONG(WM_PAINT));
    };
    EXPECT_EQ(painted(p), 1);
    EXPECT_EQ(painted(shown), 1);
    EXPECT_EQ(painted(hidden), 0);
    EXPECT_TRUE(WinIsWindowVisible(shown));
    EXPECT_FALSE(WinIsWindowVisible(hidden));
}

TEST_F(WindowTest, WindowFromPointAndMapPoints) {
    HWND a = child(HWND_DESKTOP, 100, 100, 200, 200);
    HWND b = child(a, 50, 50, 20, 20);
    POINTL p{155, 155};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), b);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, FALSE), a);
    POINTL q{10, 10};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &q, TRUE), HWND_DESKTOP);
    POINTL m{155, 155};
    WinMapWindowPoints(HWND_DESKTOP, b, &m, 1);
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(m.y, 5);
}

TEST_F(WindowTest, FrameDecorationsMatchSystemValues) {
    FRAMECDATA fcd{10, 0x183b, 0, 0};
    HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Title", WS_VISIBLE, 10, 10, 300, 200, 0, HWND_TOP,
                             1, &fcd, nullptr);
    ASSERT_NE(f, 0u);
    HWND title = WinWindowFromID(f, FID_TITLEBAR);
    ASSERT_NE(title, 0u);
    SWP t;
    WinQueryWindowPos(title, &t);
    LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    EXPECT_EQ(t.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    EXPECT_EQ(t.y + t.cy, 200 - by);
    EXPECT_GE(t.x, bx);
    EXPECT_EQ(WinQuerySwitchHandle(f, 0) != 0, true); /* FCF_TASKLIST */
    char buf[64];
    EXPECT_EQ(WinQueryWindowText(f, sizeof buf, buf), 5);
    EXPECT_STREQ(buf, "Title");
    /* the frame never moves its client on resize */
    HWND client = child(f, bx, by, 100, 100, FID_CLIENT);
    WinSetWindowPos(f, 0, 0, 0, 400, 300, SWP_SIZE);
    SWP c;
    WinQueryWindowPos(client, &c);
    EXPECT_EQ(c.x, bx);
    EXPECT_EQ(c.cx, 100);
    WinQueryWindowPos(title, &t);
    EXPECT_EQ(t.y + t.cy, 300 - by);
}

/* The screen's PS draws over the windows: what it draws shows on the screen
** wherever it falls, goes into the surface of the window showing each
** pixel (not into one hidden under a child), and an exclusive-or drawn
** twice leaves the screen as it was.  The desktop's own PS draws under them. */
TEST_F(WindowTest, ScreenPsDrawsOverTheWindowsAndDesktopPsUnder) {
    HWND top = child(HWND_DESKTOP, 100, 100, 200, 100);
    HWND inner = child(top, 50, 20, 40, 40);
    auto paint = [](HWND w, LONG colour) {
        HPS hps = WinGetPS(w);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all{0, 0, 400, 400};
        WinFillRect(hps, &all, colour);
        WinReleasePS(hps);
    };
    paint(top, 0xffffff);
    paint(inner, 0x00ff00);
    auto line = [](HPS hps, LONG y, LONG mix) {
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        GpiSetColor(hps, 0xff0000);
        GpiSetMix(hps, mix);
        POINTL a{20, y}, b{400, y};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        WinReleasePS(hps);
    };
    line(WinGetPS(HWND_DESKTOP), 130, FM_OVERPAINT);
    EXPECT_EQ(QvpmDrvDesktopPel(30, 130), 0xff0000u) << "the desktop's PS draws where no window is";
    EXPECT_EQ(QvpmDrvDesktopPel(120, 130), 0xffffffu) << "... and under the windows";

    line(WinGetScreenPS(HWND_DESKTOP), 140, FM_OVERPAINT);
    EXPECT_EQ(QvpmDrvDesktopPel(30, 140), 0xff0000u) << "beside the windows";
    EXPECT_EQ(QvpmDrvDesktopPel(120, 140), 0xff0000u) << "over a window";
    EXPECT_EQ(QvpmDrvDesktopPel(160, 140), 0xff0000u) << "over its child";
    EXPECT_EQ(QvpmDrvWindowPel(top, 20, 40), 0xff0000u) << "into the window that shows the pixel";
    EXPECT_EQ(QvpmDrvWindowPel(inner, 10, 20), 0xff0000u);
    EXPECT_EQ(QvpmDrvWindowPel(top, 60, 40), 0xffffffu) << "not into the parent's pixels under the child";

    ULONG before[3] = {QvpmDrvDesktopPel(30, 150), QvpmDrvDesktopPel(120, 150), QvpmDrvDesktopPel(160, 150)};
    line(WinGetScreenPS(HWND_DESKTOP), 150, FM_XOR);
    EXPECT_NE(QvpmDrvDesktopPel(120, 150), before[1]) << "exclusive-or changes the screen";
    line(WinGetScreenPS(HWND_DESKTOP), 150, FM_XOR);
    EXPECT_EQ(QvpmDrvDesktopPel(30, 150), before[0]) << "and twice restores it";
    EXPECT_EQ(QvpmDrvDesktopPel(120, 150), before[1]);
    EXPECT_EQ(QvpmDrvDesktopPel(160, 150), before[2]);
}
