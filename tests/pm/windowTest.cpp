/*
** windowTest.cpp: the window tree: creation and destruction messages,
** window words, z-order, SetWindowPos notifications, reparenting,
** visibility and invalidation, hit-testing and frames.
*/
#include <algorithm>
#include <functional>

#include "pmTestUtil.h"

using WindowTest = PmTest;

// The new window's first logged message must be WM_CREATE, with mp1 holding the very control-data
// pointer passed to WinCreateWindow. An answer of TRUE to that message then makes creation return
// 0.
TEST_F(WindowTest, CreateSendsCreateWithControlDataAndCanBeRefused) {
    int data = 7;
    HWND h = WinCreateWindow(HWND_DESKTOP, "TestChild", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP,
                             FID_CLIENT, &data, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].msg, ULONG(WM_CREATE));
    EXPECT_EQ(log[0].mp1, &data);

    // Setting handled for WM_CREATE alone makes TRUE the window's answer to it; for other messages
    // handled stays false.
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
    // Two levels are needed to see the order: top holds a and b, and a holds aa.
    HWND top = child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = child(top, 0, 0, 10, 10), b = child(top, 20, 0, 10, 10);
    HWND aa = child(a, 0, 0, 5, 5);
    clearLog();
    // The hook leaves handled untouched, so it observes the destruction without changing how it
    // proceeds.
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
    // The exact count catches both a window told twice and one never told.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], top);
    // A handle that was not told gives order.size(), here 4, because std::find then returns end().
    auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_LT(pos(a), pos(aa));
    // This asks just that b was told. The order between the siblings a and b is left open on
    // purpose of the check: either may go first.
    EXPECT_NE(pos(b), 4);
    for (HWND h : {top, a, b, aa}) EXPECT_FALSE(WinIsWindow(hab, h));
    // A second destroy of the same handle must report failure, not succeed quietly.
    EXPECT_FALSE(WinDestroyWindow(top));
}

TEST_F(WindowTest, WindowWordsArePointerSized) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    // x is never read or written; its address merely serves as a full-width pointer value that
    // would be damaged if the window words cut it to 32 bits.
    int x;
    EXPECT_TRUE(WinSetWindowPtr(h, 0, &x));
    EXPECT_EQ(WinQueryWindowPtr(h, 0), &x);
    // With 8-byte pointers a write at offset 1 needs bytes 1 to 8. Together with the success at
    // offset 0 this pins the class's reservation to exactly one pointer.
    EXPECT_FALSE(WinSetWindowPtr(h, 1, &x)); /* runs past the reserved bytes */
    EXPECT_EQ(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
}

TEST_F(WindowTest, ZOrderTopBottomAndBehindSibling) {
    HWND p = child(HWND_DESKTOP, 0, 0, 100, 100);
    // The three overlap fully and differ just in stacking. Each new child goes on top, so creating
    // a, b, c reads back as c, b, a.
    HWND a = child(p, 0, 0, 10, 10), b = child(p, 0, 0, 10, 10), c = child(p, 0, 0, 10, 10);
    auto order = [&] {
        std::vector<HWND> v;
        // The walk starts at the topmost child and follows QW_NEXT downwards until it returns 0,
        // so the vector lists the windows top first.
        for (HWND h = WinQueryWindow(p, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) v.push_back(h);
        return v;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    // With SWP_ZORDER alone, the zero position and size arguments are ignored.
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
    // The SWP is copied while the message is being handled, so the checks below do not depend on
    // the sender's structure still existing. Later notifications overwrite both variables, so they
    // hold the latest one.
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
    // No SWP_MOVE or SWP_SIZE accompanies the state change, so the zeros are not a new place or
    // size.
    WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    WinQueryWindowPos(h, &q);
    EXPECT_TRUE(q.fl & SWP_MINIMIZE);
    WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_RESTORE);
    // seen now comes from the restore, which must announce itself in the flags of the SWP as well
    // as clear the minimised state in the query below.
    EXPECT_TRUE(seen.fl & SWP_RESTORE);
    WinQueryWindowPos(h, &q);
    EXPECT_FALSE(q.fl & SWP_MINIMIZE);
}

TEST_F(WindowTest, ResizeInvalidatesWholeWindowAndKeepsPixelsBottomLeft) {
    HWND h = child(HWND_DESKTOP, 0, 0, 4, 4);
    pump();
    HPS ps = WinGetPS(h);
    // One pixel in the bottom-left corner is enough to tell where old content lands: y counts
    // upwards, so after growing from 4x4 to 8x8 it must still be at (0, 0), not at (0, 4).
    RECTL r{0, 0, 1, 1};
    WinFillRect(ps, &r, CLR_RED);
    WinReleasePS(ps);
    WinSetWindowPos(h, 0, 0, 0, 8, 8, SWP_SIZE);
    RECTL upd;
    // The window was 4x4 before, so an update rectangle reaching 8 in both directions covers the
    // old area's extent plus the added strips.
    ASSERT_TRUE(WinQueryUpdateRect(h, &upd));
    EXPECT_EQ(upd.xRight, 8);
    EXPECT_EQ(upd.yTop, 8);
    EXPECT_EQ(QvpmDrvWindowPel(h, 0, 0), 0xff0000u);
}

TEST_F(WindowTest, SetParentKeepsCoordinatesAndWindowFromIdIsDeterministic) {
    HWND frameLike = child(HWND_DESKTOP, 100, 100, 200, 200);
    HWND client = child(HWND_DESKTOP, 3, 4, 50, 50, FID_CLIENT);
    // It shares FID_CLIENT with the client on purpose of the lookup below: two children with one
    // id make WinWindowFromID choose.
    HWND menubar = child(HWND_DESKTOP, 5, 6, 50, 10, FID_CLIENT);
    ASSERT_TRUE(WinSetParent(client, frameLike, TRUE));
    ASSERT_TRUE(WinSetParent(menubar, frameLike, TRUE));
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frameLike);
    SWP q;
    WinQueryWindowPos(client, &q);
    // The numbers stay the same but are now relative to the new parent: (3, 4) on the desktop
    // becomes desktop position (103, 104).
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, 4);
    EXPECT_EQ(WinWindowFromID(frameLike, FID_CLIENT), client); /* the first to join */
    // Restacking puts the client below its namesake, so a lookup that went by z-order would now
    // answer with menubar.
    WinSetWindowPos(client, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinWindowFromID(frameLike, FID_CLIENT), client);
    EXPECT_FALSE(WinSetParent(frameLike, client, FALSE)); /* no cycles */
    // The refused call must also leave the old parent link in place.
    EXPECT_EQ(WinQueryWindow(frameLike, QW_PARENT), HWND_DESKTOP);
}

TEST_F(WindowTest, ShowInvalidatesVisibleDescendantsOnly) {
    // The last argument is the style: 0 leaves out WS_VISIBLE. The child called shown has the bit
    // set from the start, yet becomes visible just when p does.
    HWND p = child(HWND_DESKTOP, 0, 0, 100, 100, 0, 0);
    HWND shown = child(p, 0, 0, 10, 10), hidden = child(p, 20, 0, 10, 10, 0, 0);
    // Messages from creation are drained and dropped first, so the counts below come from showing
    // p.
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
    // a spans 100 to 300 on the desktop and b starts at 100 + 50 = 150, so (155, 155) lies in
    // both. TRUE descends to the innermost window, FALSE stops at the desktop's child.
    POINTL p{155, 155};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), b);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, FALSE), a);
    POINTL q{10, 10};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &q, TRUE), HWND_DESKTOP);
    POINTL m{155, 155};
    WinMapWindowPoints(HWND_DESKTOP, b, &m, 1);
    // 155 - 100 - 50 = 5: the origins of a and b are both subtracted.
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(m.y, 5);
}

/* The desktop origin of w found the long way, from the places the windows
** report: what the origins kept between calls must agree with. */
static POINTL walkedOrigin(HWND w) {
    POINTL o{0, 0};
    // Each reported place is relative to the parent, so summing up the chain gives the desktop
    // origin, such as 5 + 10 + 100 = 115. The desktop itself adds nothing.
    for (; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT)) {
        SWP s;
        WinQueryWindowPos(w, &s);
        o.x += s.x;
        o.y += s.y;
    }
    return o;
}

/* Hit tests and origins are kept between calls: every change to the tree,
** a place, a size, the z-order or a style shows in the next answer.  Each
** case asks once before the change (so an answer is kept) and again after. */
TEST_F(WindowTest, HitTestAndOriginsFollowEveryChange) {
    struct Tree {
        HWND p, under, over, inner;
    };
    struct Case {
        const char *change;
        std::function<HWND(PmTest &, const Tree &)> apply; /* returns the window now at the point */
    };
    // The tested point (120, 120) is (20, 20) in p, (10, 10) in under and over, and (5, 5) in
    // inner. The places and sizes below are chosen against these: inner cut to 2x2 no longer
    // reaches (5, 5), and p moved to x = 112 puts the point at 8, left of children starting at 10.
    const Case cases[] = {
        {"nothing", [](PmTest &, const Tree &t) { return t.inner; }},
        {"hide the upper sibling", [](PmTest &, const Tree &t) { WinShowWindow(t.over, FALSE); return t.under; }},
        {"raise the lower sibling",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.under, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); return t.under; }},
        {"lower the upper sibling",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.over, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER); return t.under; }},
        {"move the upper sibling away",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.over, 0, 100, 100, 0, 0, SWP_MOVE); return t.under; }},
        {"move the inner window within",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.inner, 0, 30, 30, 0, 0, SWP_MOVE); return t.over; }},
        {"move the top window", /* the point now falls on it left of its children */
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.p, 0, 112, 100, 0, 0, SWP_MOVE); return t.p; }},
        {"shrink the inner window",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.inner, 0, 0, 0, 2, 2, SWP_SIZE); return t.over; }},
        {"grow the lower sibling on top",
         [](PmTest &, const Tree &t) {
             // Size and z-order change in one call. The point was inside under already, so it is
             // the raising that changes the answer.
             WinSetWindowPos(t.under, HWND_TOP, 0, 0, 150, 150, SWP_SIZE | SWP_ZORDER);
             return t.under;
         }},
        {"destroy the inner window", [](PmTest &, const Tree &t) { WinDestroyWindow(t.inner); return t.over; }},
        {"destroy the upper sibling", [](PmTest &, const Tree &t) { WinDestroyWindow(t.over); return t.under; }},
        {"reparent the upper sibling to the desktop", /* it keeps (10, 10): far from the point */
         [](PmTest &, const Tree &t) { WinSetParent(t.over, HWND_DESKTOP, FALSE); return t.under; }},
        {"reparent the inner window to the lower sibling",
         [](PmTest &, const Tree &t) { WinSetParent(t.inner, t.under, FALSE); return t.over; }},
        {"clear the upper sibling's style",
         [](PmTest &, const Tree &t) { WinSetWindowULong(t.over, QWL_STYLE, 0); return t.under; }},
        {"minimise the upper sibling",
         [](PmTest &, const Tree &t) { WinSetWindowPos(t.over, 0, 0, 0, 0, 0, SWP_MINIMIZE); return t.under; }},
        {"create a window on top",
         [](PmTest &f, const Tree &t) { return f.child(t.p, 0, 0, 100, 100); }},
        {"create a window below", [](PmTest &, const Tree &t) {
             // Called directly because the helper child() stacks its window on top. At the bottom
             // it covers the point too but must not win it.
             WinCreateWindow(t.p, "TestChild", "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_BOTTOM, 0, nullptr, nullptr);
             return t.inner;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        Tree t;
        t.p = child(HWND_DESKTOP, 100, 100, 200, 200);
        t.under = child(t.p, 10, 10, 50, 50);
        t.over = child(t.p, 10, 10, 50, 50);
        t.inner = child(t.over, 5, 5, 10, 10);
        POINTL at{120, 120};
        ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, TRUE), t.inner);
        POINTL local{0, 0};
        WinMapWindowPoints(t.inner, HWND_DESKTOP, &local, 1);
        // 100 + 10 + 5 = 115. The mapping also makes sure an origin has been asked for before the
        // change.
        ASSERT_EQ(local.x, 115);
        HWND expected = c.apply(*this, t);
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, TRUE), expected);
        for (HWND h : {t.p, t.under, t.over, t.inner}) {
            // Some cases destroy windows, and a dead handle has no origin to compare.
            if (!WinIsWindow(hab, h)) continue;
            POINTL o{0, 0}, walked = walkedOrigin(h);
            WinMapWindowPoints(h, HWND_DESKTOP, &o, 1);
            EXPECT_EQ(o.x, walked.x);
            EXPECT_EQ(o.y, walked.y);
        }
        WinDestroyWindow(t.over); /* it may have left the tree */
        // Takes the remaining descendants along, so the next case starts without windows left over
        // the point.
        WinDestroyWindow(t.p);
    }
}

/* A frame the size of the screen changes no size when maximised or
** restored, only its place: its client's origin follows all the same. */
TEST_F(WindowTest, MaximiseAndRestoreMoveTheOriginsWithoutResizing) {
    FRAMECDATA fcd{10, 0x183b, 0, 0};
    HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "F", WS_VISIBLE, 40, -30, 1024, 768, 0, HWND_TOP, 1, &fcd,
                             nullptr);
    ASSERT_NE(f, 0u);
    HWND client = child(f, 4, 4, 100, 100, FID_CLIENT);
    struct Step {
        ULONG fl;
        LONG x, y; /* the client's desktop origin after it */
    };
    // The client sits at (4, 4) in the frame: 40 + 4 = 44 and -30 + 4 = -26, and (4, 4) once the
    // frame is at the screen's origin. The first step changes nothing and asks for the origin
    // beforehand.
    for (Step s : {Step{0, 44, -26}, Step{SWP_MAXIMIZE, 4, 4}, Step{SWP_RESTORE, 44, -26}}) {
        SCOPED_TRACE(s.fl);
        if (s.fl) WinSetWindowPos(f, 0, 0, 0, 0, 0, s.fl);
        POINTL o{0, 0};
        WinMapWindowPoints(client, HWND_DESKTOP, &o, 1);
        EXPECT_EQ(o.x, s.x);
        EXPECT_EQ(o.y, s.y);
        POINTL at{s.x + 50, s.y + 50};
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, TRUE), client);
    }
}

/* A handle resolves to its own live object and only for its own kind:
** enough regions that many share a lookup slot with each other and with
** the window, looked up in turn with the window, then half destroyed. */
TEST_F(WindowTest, HandlesResolveOnlyToTheirOwnLiveObject) {
    HWND w = child(HWND_DESKTOP, 0, 0, 10, 10);
    std::vector<HRGN> rgns;
    for (LONG i = 0; i < 600; i++) {
        // The left edge equals the index, so a lookup that lands on another region shows up as a
        // wrong number.
        RECTL r{i, 0, i + 1, 1};
        rgns.push_back(GpiCreateRegion(0, 1, &r));
    }
    auto boxLeft = [](HRGN h) {
        RECTL box{-1, -1, -1, -1};
        // No region starts at -1, so this value can stand for a handle that did not resolve.
        return GpiQueryRegionBox(0, h, &box) == RGN_ERROR ? -1 : box.xLeft;
    };
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < rgns.size(); i++) {
            SCOPED_TRACE(i);
            // All regions live in round 0; the even ones are destroyed at its end, leaving the odd
            // ones for round 1.
            bool live = round == 0 || i % 2;
            EXPECT_EQ(boxLeft(rgns[i]), live ? LONG(i) : -1);
            EXPECT_FALSE(WinIsWindow(hab, rgns[i])); /* a region is no window */
            EXPECT_TRUE(WinIsWindow(hab, w));
            EXPECT_EQ(boxLeft(HRGN(w)), -1); /* nor a window a region */
        }
        // After round 1 this destroys the even handles a second time; the last loop shows the odd
        // regions survive that.
        for (size_t i = 0; i < rgns.size(); i += 2) GpiDestroyRegion(0, rgns[i]);
    }
    WinDestroyWindow(w);
    EXPECT_FALSE(WinIsWindow(hab, w));
    for (size_t i = 1; i < rgns.size(); i += 2) EXPECT_EQ(boxLeft(rgns[i]), LONG(i));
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
    // y counts from the bottom, so y + cy is the title bar's top edge, which must touch the lower
    // side of the top border.
    EXPECT_EQ(t.y + t.cy, 200 - by);
    EXPECT_GE(t.x, bx);
    EXPECT_EQ(WinQuerySwitchHandle(f, 0) != 0, true); /* FCF_TASKLIST */
    char buf[64];
    // The returned length excludes the terminating zero.
    EXPECT_EQ(WinQueryWindowText(f, sizeof buf, buf), 5);
    EXPECT_STREQ(buf, "Title");
    /* the frame never moves its client on resize */
    HWND client = child(f, bx, by, 100, 100, FID_CLIENT);
    // Growing the frame must carry the title bar up to the new top edge while the client keeps its
    // place and size.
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
    // On the desktop top covers x 100 to 300 and y 100 to 200, and inner covers x 150 to 190 and y
    // 120 to 160. So x = 30, 120 and 160 probe bare desktop, top and inner.
    HWND top = child(HWND_DESKTOP, 100, 100, 200, 100);
    HWND inner = child(top, 50, 20, 40, 40);
    // The rectangle exceeds both windows, so the fill relies on clipping to the window. The RGB
    // table makes the colour count as 0xRRGGBB.
    auto paint = [](HWND w, LONG colour) {
        HPS hps = WinGetPS(w);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all{0, 0, 400, 400};
        WinFillRect(hps, &all, colour);
        WinReleasePS(hps);
    };
    paint(top, 0xffffff);
    paint(inner, 0x00ff00);
    // The helper releases the PS it is given, so each call needs a fresh one. Each test below
    // draws on its own row, 130, 140 or 150, to keep results apart.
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
    // (60, 40) in top and (10, 20) in inner are the same screen pixel, (160, 140); the child shows
    // it, so the parent's copy must stay white.
    EXPECT_EQ(QvpmDrvWindowPel(top, 60, 40), 0xffffffu) << "not into the parent's pixels under the child";

    // Taken before the first exclusive-or, one pixel each from the desktop, top and inner, as the
    // state the second pass must bring back.
    ULONG before[3] = {QvpmDrvDesktopPel(30, 150), QvpmDrvDesktopPel(120, 150), QvpmDrvDesktopPel(160, 150)};
    line(WinGetScreenPS(HWND_DESKTOP), 150, FM_XOR);
    EXPECT_NE(QvpmDrvDesktopPel(120, 150), before[1]) << "exclusive-or changes the screen";
    line(WinGetScreenPS(HWND_DESKTOP), 150, FM_XOR);
    EXPECT_EQ(QvpmDrvDesktopPel(30, 150), before[0]) << "and twice restores it";
    EXPECT_EQ(QvpmDrvDesktopPel(120, 150), before[1]);
    EXPECT_EQ(QvpmDrvDesktopPel(160, 150), before[2]);
}
