/*
** inputTest.cpp: routing of injected input (capture, window under the
** pointer, focus), the synchronous key state, accelerator translation,
** focus and activation messages, and the frame as the user drives it.
*/
#include <algorithm>
#include <cstring>

#include "pmTestUtil.h"

using InputTest = PmTest;

namespace {

/* The first logged message of a kind, or null. */
const LoggedMsg *first(const std::vector<LoggedMsg> &log, ULONG msg) {
    // The returned pointer points into the log itself, so it holds until the log next grows or is
    // cleared. The tests here compare it with null at once and keep none. The search ignores which
    // window received the message.
    for (const LoggedMsg &m : log)
        if (m.msg == msg) return &m;
    return nullptr;
}

} // namespace

// Follows one button through two routes. Without capture the window under the pointer gets it: b
// starts at x = 200, so screen x 250 becomes 50 in b. With capture on a, the release goes to a
// although the pointer has not left b.
TEST_F(InputTest, MouseGoesUnderPointerUnlessCaptured) {
    HWND a = child(HWND_DESKTOP, 0, 0, 100, 100), b = child(HWND_DESKTOP, 200, 0, 100, 100);
    // Takes what creating the windows left waiting, so that the peeks below begin with the
    // injected move.
    pump();
    clearLog();
    QvpmDrvMovePointer(250, 30);
    QvpmDrvButton(1, QVPM_BUTTON_PRESS);
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.hwnd, b);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 50); /* window coordinates */
    EXPECT_EQ(SHORT2FROMMP(q.mp1), 30);
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_BUTTON1DOWN));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0x8000);
    POINTL pos;
    WinQueryMsgPos(hab, &pos);
    EXPECT_EQ(pos.x, 250);
    WinSetCapture(HWND_DESKTOP, a);
    QvpmDrvButton(1, QVPM_BUTTON_RELEASE);
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.hwnd, a);
    // Window a starts at x = 0, so the same pointer position reads as 250, well past its width of
    // 100. Captured coordinates are relative to the capturing window and are not clipped to it.
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 250);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0);
}

// A wheel count turns into one WM_VSCROLL per notch, with the command in the high half of mp2.
// Here -2 gives two SB_LINEDOWN and 1 gives one SB_LINEUP, in the order of injection.
TEST_F(InputTest, WheelNotchesScrollTheWindowUnderThePointer) {
    child(HWND_DESKTOP, 0, 0, 100, 100);
    HWND b = child(HWND_DESKTOP, 200, 0, 100, 100);
    pump();
    QvpmDrvMovePointer(250, 30);
    QvpmDrvWheel(-2);
    QvpmDrvWheel(1);
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)); /* the move */
    std::vector<USHORT> cmds;
    // Runs until nothing waits, so any other kind of message would fail the check inside. The pump
    // above has already dealt with the paint messages that would otherwise turn up here.
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(q.msg, ULONG(WM_VSCROLL));
        EXPECT_EQ(q.hwnd, b);
        cmds.push_back(SHORT2FROMMP(q.mp2));
    }
    EXPECT_EQ(cmds, (std::vector<USHORT>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP}));
}

// The key state follows retrieval and not injection: both keys are in the queue before the first
// peek, yet Shift reads as up until its own message is taken.
TEST_F(InputTest, KeyStateIsSynchronousAndCharCarriesFlags) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, h);
    QvpmDrvKey(VK_SHIFT, 0, TRUE, 1);
    QvpmDrvKey(0, 'A', TRUE, 3);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT), 0); /* not yet retrieved */
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000, 0x8000);
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.hwnd, h);
    USHORT fl = SHORT1FROMMP(q.mp1);
    EXPECT_TRUE(fl & KC_CHAR);
    EXPECT_TRUE(fl & KC_SHIFT);
    // The first argument was 0, so the key has a character but no virtual key, and the flag must
    // stay clear.
    EXPECT_FALSE(fl & KC_VIRTUALKEY);
    // The last argument of the injection arrives as the repeat count in the third byte of mp1.
    EXPECT_EQ(CHAR3FROMMP(q.mp1), 3);
    EXPECT_EQ(SHORT1FROMMP(q.mp2), 'A');
    // There was no release of 'A' in between, which is what makes this second press carry
    // KC_PREVDOWN.
    QvpmDrvKey(0, 'A', TRUE, 1); /* auto-repeat */
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_TRUE(SHORT1FROMMP(q.mp1) & KC_PREVDOWN);
}

TEST_F(InputTest, KeyStateTableAnswersAsWinGetKeyState) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, h);
    // Puts the pointer inside h, so that the button press below has a window to go to.
    QvpmDrvMovePointer(5, 5);
    QvpmDrvKey(VK_CAPSLOCK, 0, TRUE, 1);
    QvpmDrvKey(VK_CAPSLOCK, 0, FALSE, 1);
    QvpmDrvKey(VK_SHIFT, 0, TRUE, 1);
    QvpmDrvButton(1, QVPM_BUTTON_PRESS);
    const USHORT *table = WinQueryKeyStateTable(HWND_DESKTOP);
    EXPECT_EQ(table[VK_SHIFT], 0); /* not yet retrieved */
    pump();
    // Asks for the table again after the pump, so the test does not depend on whether the earlier
    // pointer shows later changes.
    table = WinQueryKeyStateTable(HWND_DESKTOP);
    // The high bit means down and the low bit flips with each press. Shift and button 1 were
    // pressed once and are still held, giving 0x8001; Caps Lock was pressed and released, so just
    // its toggle remains, 0x0001.
    struct Row { LONG vk; USHORT state; } rows[] = {
        {VK_SHIFT, 0x8001}, {VK_CAPSLOCK, 0x0001}, {VK_BUTTON1, 0x8001}, {VK_CTRL, 0}, {VK_BUTTON2, 0}, {VK_F10, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(table[r.vk], r.state) << r.vk;
        // Both sides must agree as LONG values: 0x8001 has to come back as 32769 and not
        // sign-extended to -32767.
        EXPECT_EQ(LONG(table[r.vk]), WinGetKeyState(HWND_DESKTOP, r.vk)) << r.vk;
    }
}

TEST_F(InputTest, CapsLockToggles) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, h);
    for (int i = 0; i < 2; i++) {
        QvpmDrvKey(VK_CAPSLOCK, 0, TRUE, 1);
        QvpmDrvKey(VK_CAPSLOCK, 0, FALSE, 1);
        pump();
        // The press flips the low bit and the release leaves it alone: 0 to 1 in the first pass,
        // back to 0 in the second.
        EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK) & 1, i == 0 ? 1 : 0);
    }
}

// Each key is first offered to the window as WM_TRANSLATEACCEL. The default procedure takes F1,
// F10 and the space, so no WM_CHAR follows, while a plain 'x' comes through. A window that answers
// 0 gets the WM_CHAR even for F10.
TEST_F(InputTest, AcceleratorDefaultsSwallowUnlessWindowDeclines) {
    HWND h = child(HWND_DESKTOP, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, h);
    struct Key { USHORT vk, ch; bool swallowed; } keys[] = {
        {VK_F1, 0, true}, {VK_F10, 0, true}, {VK_SPACE, ' ', true}, {0, 'x', false},
    };
    for (const Key &k : keys) {
        // Drops the messages of the previous key's release, which could otherwise be taken for
        // this key's WM_CHAR.
        clearLog();
        QvpmDrvKey(k.vk, k.ch, TRUE, 1);
        pump();
        EXPECT_NE(first(log, WM_TRANSLATEACCEL), nullptr);
        EXPECT_EQ(first(log, WM_CHAR) == nullptr, k.swallowed) << k.vk << "/" << k.ch;
        QvpmDrvKey(k.vk, k.ch, FALSE, 1);
        pump();
    }
    hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool &handled) -> MRESULT {
        // Claims just the accelerator query; every other message still goes on to the default
        // procedure, and the 0 returned for it is ignored.
        handled = msg == WM_TRANSLATEACCEL;
        return 0;
    };
    clearLog();
    QvpmDrvKey(VK_F10, 0, TRUE, 1);
    pump();
    EXPECT_NE(first(log, WM_CHAR), nullptr);
}

TEST_F(InputTest, FocusChangeSendsLossThenGain) {
    HWND a = child(HWND_DESKTOP, 0, 0, 10, 10), b = child(HWND_DESKTOP, 20, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, a);
    clearLog();
    WinSetFocus(HWND_DESKTOP, b);
    // Nothing is pumped between the focus change and this check, so both messages must have been
    // sent directly and not queued. The check is fatal because the lines below index the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, a);
    EXPECT_EQ(SHORT1FROMMP(log[0].mp2), FALSE);
    EXPECT_EQ(log[1].hwnd, b);
    EXPECT_EQ(SHORT1FROMMP(log[1].mp2), TRUE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
}

namespace {

// The frame spans y 100 to 300. The subclass goes on after creation, so sub sees nothing that was
// sent while the window was being made. With a null sub, *old is left unwritten.
HWND makeFrame(LONG x, PFNWP *old, PFNWP sub) {
    FRAMECDATA fcd{10, 0x183b, 0, 0};
    HWND f = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "F", WS_VISIBLE, x, 100, 300, 200, 0, HWND_TOP, 1,
                             &fcd, nullptr);
    if (sub) *old = WinSubclassWindow(f, sub);
    return f;
}

// One variable serves both frames, as each is of class WC_FRAME and had the same procedure before
// it was subclassed.
PFNWP gFrameDefault = nullptr;
std::vector<std::pair<HWND, bool>> gFrameFocus;

MRESULT EXPENTRY spyFrame(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SETFOCUS) gFrameFocus.push_back({h, SHORT1FROMMP(mp2) != 0});
    return gFrameDefault(h, msg, mp1, mp2);
}

} // namespace

TEST_F(InputTest, ClickActivatesFrameWithOneGainAndOneLoss) {
    gFrameFocus.clear();
    HWND f1 = makeFrame(0, &gFrameDefault, spyFrame), f2 = makeFrame(400, &gFrameDefault, spyFrame);
    pump();
    QvpmDrvFrameActivate(f1);
    pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f1);
    QvpmDrvFrameActivate(f2);
    pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f2);
    // The whole sequence is compared, so a repeated gain or loss fails as surely as a missing one.
    std::vector<std::pair<HWND, bool>> want{{f1, true}, {f1, false}, {f2, true}};
    EXPECT_EQ(gFrameFocus, want);
}

TEST_F(InputTest, FrameCloseReachesClientAndResizeIsClamped) {
    PFNWP dummy;
    HWND f = makeFrame(0, &dummy, nullptr);
    HWND client = child(f, 4, 4, 100, 100, FID_CLIENT);
    pump();
    clearLog();
    QvpmDrvFrameClose(f);
    pump();
    // The frame is no TestChild and logs nothing; WM_CLOSE shows up because the frame passes it on
    // to its FID_CLIENT child.
    auto m = messagesOf(client);
    EXPECT_NE(std::find(m.begin(), m.end(), ULONG(WM_CLOSE)), m.end());
    QvpmDrvFrameResize(f, 5000, 50);
    SWP s;
    WinQueryWindowPos(f, &s);
    EXPECT_EQ(s.cx, 1024); /* the default maximum is the screen */
    EXPECT_EQ(s.cy, 50);
    // The origin is at the bottom left, so keeping the top edge means moving y: the frame had y
    // 100 and height 200, and at height 50 it must sit at y 250.
    EXPECT_EQ(s.y + s.cy, 300); /* top edge stayed */
    QvpmDrvFrameMinimize(f);
    pump();
    WinQueryWindowPos(f, &s);
    EXPECT_TRUE(s.fl & SWP_MINIMIZE);
    QvpmDrvFrameRestore(f);
    pump();
    WinQueryWindowPos(f, &s);
    EXPECT_FALSE(s.fl & SWP_MINIMIZE);
}

TEST_F(InputTest, PointerShapesAndResources) {
    HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    EXPECT_EQ(arrow, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE), 0u);
    for (ULONG id : {4096u, 4097u, 4173u}) {
        HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, id);
        ASSERT_NE(p, 0u) << id;
        EXPECT_EQ(QvpmDrvPointerId(p), id);
    }
    // Loading succeeds for 4173 and fails for the id after it, which fixes the upper end of the
    // range.
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 4174), 0u);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    EXPECT_EQ(QvpmDrvPointerShape(), ULONG(SPTR_WAIT));
    // The arrow comes from the default procedure handling a mouse move, so some window must lie
    // under the pointer. The wait shape set before makes the change visible.
    HWND h = child(HWND_DESKTOP, 0, 0, 50, 50);
    (void)h;
    QvpmDrvMovePointer(5, 5);
    pump(); /* the default procedure shows the arrow */
    EXPECT_EQ(QvpmDrvPointerShape(), ULONG(SPTR_ARROW));
}

// Covers both duties of a clipboard owner: supplying data that was promised with a 0 handle when
// somebody reads it, and being told when another party empties the clipboard.
TEST_F(InputTest, ClipboardDelayedRenderingAndForeignEmpty) {
    HWND owner = child(HWND_DESKTOP, 0, 0, 10, 10);
    static const char kText[] = "hello";
    hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool &handled) -> MRESULT {
        if (msg == WM_RENDERFMT) {
            handled = true;
            void *mem = nullptr;
            // The size is 6, the five letters and the terminator; the reader below reports 5,
            // without the terminator.
            DosAllocSharedMem(&mem, nullptr, sizeof kText, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
            memcpy(mem, kText, sizeof kText);
            WinSetClipbrdData(hab, uintptr_t(mem), CF_TEXT, CFI_POINTER);
        }
        return 0;
    };
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_FALSE(WinOpenClipbrd(hab));
    WinEmptyClipbrd(hab);
    WinSetClipbrdOwner(hab, owner);
    WinSetClipbrdData(hab, 0, CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(hab);
    char buf[16];
    EXPECT_EQ(QvpmDrvClipGetText(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    auto destroys = [&] {
        auto m = messagesOf(owner);
        return std::count(m.begin(), m.end(), ULONG(WM_DESTROYCLIPBOARD));
    };
    WinOpenClipbrd(hab);
    WinEmptyClipbrd(hab); /* our own empty: no notification */
    // Names the owner again after the empty, so that the foreign put below has a window to notify.
    WinSetClipbrdOwner(hab, owner);
    WinCloseClipbrd(hab);
    EXPECT_EQ(destroys(), 0);
    QvpmDrvClipPutText("other\r\n");
    // The count runs over the whole log, and nothing is pumped in between, so the notification
    // must be sent during the put.
    EXPECT_EQ(destroys(), 1);
    WinOpenClipbrd(hab);
    EXPECT_STREQ(reinterpret_cast<const char *>(WinQueryClipbrdData(hab, CF_TEXT)), "other\r\n");
    WinCloseClipbrd(hab);
}

TEST_F(InputTest, BeepsAreRecordedAndSysInfoIsFixed) {
    EXPECT_EQ(DosBeep(770, 300), 0u);
    QvpmBeep b;
    ASSERT_EQ(QvpmDrvBeepCount(), 1u);
    ASSERT_TRUE(QvpmDrvBeepAt(0, &b));
    EXPECT_EQ(b.frequency, 770u);
    EXPECT_EQ(b.duration, 300u);
    ULONG v[25];
    ASSERT_EQ(DosQuerySysInfo(1, 25, v, sizeof v), 0u);
    // The answers start at index 1 and the array at 0, hence the - 1.
    EXPECT_EQ(v[QSV_VERSION_MAJOR - 1], 20u);
    EXPECT_EQ(v[QSV_VERSION_MINOR - 1], 45u);
}
