/*
** queueTest.cpp: message priorities, posting from another thread, timers
** and the paint protocol.
*/
#include <chrono>
#include <thread>

#include "pmTestUtil.h"

using QueueTest = PmTest;

// The sources are made ready in nearly the reverse of the expected order, timer first and posted
// message last, so the result can come just from priority.
TEST_F(QueueTest, RetrievalOrderIsPostedInputPaintTimer) {
    HWND h = child(HWND_DESKTOP, 0, 0, 50, 50);
    WinStartTimer(hab, h, 1, 0);
    // Lets the timer fall due before the first peek.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QvpmDrvMovePointer(10, 10);
    WinPostMsg(h, WM_USER + 5, 0, 0);
    std::vector<ULONG> got;
    QMSG q;
    for (int i = 0; i < 4 && WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE); i++) {
        got.push_back(q.msg);
        // Dispatching lets the default procedure validate the window; an undispatched WM_PAINT
        // would come back and hide the timer.
        WinDispatchMsg(hab, &q);
    }
    EXPECT_EQ(got, (std::vector<ULONG>{WM_USER + 5, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

/* Queued input keeps the order it was injected in while the queue grows
** under a partly taken front, and a destroyed window's input leaves a
** partly taken queue without disturbing the rest.  Each move carries its
** place in the sequence as its height; even places fall on a, odd on b. */
TEST_F(QueueTest, InputKeepsItsOrderAcrossGrowthAndDestroy) {
    HWND a = child(HWND_DESKTOP, 0, 0, 100, 100), b = child(HWND_DESKTOP, 200, 0, 100, 100);
    pump();
    // Heights stay below 90, inside both windows, which start at y = 0, so local and screen
    // heights are equal.
    auto move = [](LONG seq) { QvpmDrvMovePointer(seq % 2 ? 250 : 50, seq); };
    auto take = [&](std::vector<LONG> &into) {
        QMSG q;
        if (!WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) return false;
        EXPECT_EQ(q.msg, ULONG(WM_MOUSEMOVE));
        EXPECT_EQ(q.hwnd, q.ptl.y % 2 ? b : a);
        EXPECT_EQ(SHORT2FROMMP(q.mp1), q.ptl.y); /* its own local position */
        into.push_back(q.ptl.y);
        return true;
    };
    std::vector<LONG> got, want;
    for (LONG seq = 0; seq < 10; seq++) move(seq);
    // Five of ten moves are taken, so 80 more arrive behind a front that is no longer at the
    // start.
    for (int i = 0; i < 5; i++) take(got);
    for (LONG seq = 10; seq < 90; seq++) move(seq);
    for (int i = 0; i < 3; i++) take(got);
    // Moves 0 to 7 have been taken. Of the rest, the odd ones belonged to b and vanish, leaving 8,
    // 10, ... 88: 49 moves in all.
    WinDestroyWindow(b);
    while (take(got)) {}
    for (LONG seq = 0; seq < 90; seq++)
        if (seq < 8 || seq % 2 == 0) want.push_back(seq);
    EXPECT_EQ(got, want);
}

TEST_F(QueueTest, PostFromAnotherThreadWakesBlockedGetMsg) {
    std::thread poster([this] {
        // The delay gives the main thread time to block in WinGetMsg first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(WinPostQueueMsg(hmq, WM_USER + 2, 0, 0));
    });
    QMSG q{};
    EXPECT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
    poster.join();
    EXPECT_EQ(q.msg, ULONG(WM_USER + 2));
    EXPECT_EQ(q.hwnd, 0u);
    EXPECT_FALSE(WinPostQueueMsg(0, WM_USER, 0, 0));
}

TEST_F(QueueTest, QuitEndsGetMsg) {
    WinPostMsg(0, WM_QUIT, 0, 0);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
}

TEST_F(QueueTest, WindowlessTimerWakesGetMsgAndStopLeavesNothing) {
    ULONG id = WinStartTimer(hab, 0, 1, 20);
    ASSERT_NE(id, 0u);
    auto t0 = std::chrono::steady_clock::now();
    QMSG q{};
    ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, ULONG(WM_TIMER));
    // The id to use is the one returned, since a timer without a window need not keep the id asked
    // for.
    EXPECT_EQ(LONGFROMMP(q.mp1), id);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(15));
    // Longer than the interval of 20, so another tick is due when the timer is stopped, and
    // stopping must drop it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(WinStopTimer(hab, 0, id));
    EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)); /* no stale WM_TIMER */
    EXPECT_FALSE(WinStopTimer(hab, 0, id));
}

TEST_F(QueueTest, BeginPaintReportsBoundingRectAndValidates) {
    HWND h = child(HWND_DESKTOP, 0, 0, 100, 100);
    pump();
    RECTL a{10, 10, 20, 20}, b{50, 60, 70, 90};
    WinInvalidateRect(h, &a, FALSE);
    WinInvalidateRect(h, &b, FALSE);
    RECTL got{};
    hook = [&](HWND w, ULONG msg, MPARAM, MPARAM, bool &handled) -> MRESULT {
        if (msg == WM_PAINT) {
            handled = true;
            // The begin and end pair validates the window, which is why the second pump finds
            // nothing. The two rectangles come as one box, (10,10) to (70,90).
            WinEndPaint(WinBeginPaint(w, 0, &got));
        }
        return 0;
    };
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(got.xLeft, 10);
    EXPECT_EQ(got.yBottom, 10);
    EXPECT_EQ(got.xRight, 70);
    EXPECT_EQ(got.yTop, 90);
    EXPECT_EQ(pump(), 0);
}

TEST_F(QueueTest, PaintOnlyForShowingWindows) {
    // Style 0 leaves out WS_VISIBLE. The damage yields no message while the window is hidden and
    // one once it is shown.
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10, 0, 0);
    WinInvalidateRect(h, nullptr, FALSE);
    EXPECT_EQ(pump(), 0);
    WinShowWindow(h, TRUE);
    EXPECT_EQ(pump(), 1);
}
