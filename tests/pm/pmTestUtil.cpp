/*
** pmTestUtil.cpp: the fixture behind every qvpm test.
*/
#include "pmTestUtil.h"

// A window procedure has no argument for the fixture, so testProc finds it here. It is null
// outside a running test, and messages then go straight to the default procedure.
PmTest *PmTest::current = nullptr;

static MRESULT EXPENTRY testProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PmTest *t = PmTest::current;
    if (t) {
        t->log.push_back({h, msg, mp1, mp2});
        if (t->hook) {
            bool handled = false;
            MRESULT r = t->hook(h, msg, mp1, mp2, handled);
            if (handled) return r;
        }
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
}

void PmTest::SetUp() {
    QvpmConfig cfg{1024, 768, 24, 120};
    QvpmDrvReset(&cfg);
    hab = QvpmGetAnchorBlock();
    hmq = QvpmRegisterQueue(1);
    current = this;
    ASSERT_TRUE(WinRegisterClass(hab, "TestChild", testProc, 0, sizeof(void *)));
}

// A hook may hold references to locals of the test body, which are gone by now, so it must not run
// again.
void PmTest::TearDown() {
    current = nullptr;
    hook = nullptr;
}

HWND PmTest::child(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id, ULONG style) {
    return WinCreateWindow(parent, "TestChild", "", style, x, y, cx, cy, 0, HWND_TOP, id, nullptr,
                           nullptr);
}

int PmTest::pump() {
    QMSG q;
    int n = 0;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &q);
        // Stops a queue that refills itself, such as a window whose WM_PAINT does not validate it.
        if (++n > 10000) break;
    }
    return n;
}

std::vector<ULONG> PmTest::messagesOf(HWND h) const {
    std::vector<ULONG> v;
    for (const LoggedMsg &m : log)
        if (m.hwnd == h) v.push_back(m.msg);
    return v;
}

MemSurface::MemSurface(LONG w, LONG h, USHORT bits) {
    HAB hab = QvpmGetAnchorBlock();
    hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL sz{w, h};
    hps = GpiCreatePS(hab, hdc, &sz, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 hdr{};
    // 16 bytes end the header just after cBitCount: three ULONGs and two USHORTs.
    hdr.cbFix = 16;
    hdr.cx = ULONG(w);
    hdr.cy = ULONG(h);
    hdr.cPlanes = 1;
    hdr.cBitCount = bits;
    hbm = GpiCreateBitmap(hps, &hdr, 0, nullptr, nullptr);
    GpiSetBitmap(hps, hbm);
    // Deep surfaces take literal RGB values; at 8 bits or fewer, colours stay CLR_ indexes.
    if (bits > 8) GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
}

MemSurface::~MemSurface() {
    // Deselect first: a bitmap still selected in a PS cannot be deleted.
    GpiSetBitmap(hps, 0);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
}
