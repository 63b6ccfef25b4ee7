/*
** pmTestUtil.h: shared fixture for the qvpm tests.  Every test starts on a
** fresh 1024x768 desktop; windows of the "TestChild" class record the
** messages they receive in a log the test can read.
*/
#ifndef QVPM_TEST_UTIL_H
#define QVPM_TEST_UTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qvpm.h"
#include "qvpmDriver.h"

struct LoggedMsg {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

class PmTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    /* A TestChild window; parent HWND_DESKTOP gives a desktop-level window. */
    HWND child(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 0,
               ULONG style = WS_VISIBLE);
    /* Dispatch every message that is waiting; returns how many. */
    int pump();
    std::vector<ULONG> messagesOf(HWND h) const;
    void clearLog() { log.clear(); }
    HAB hab = 0;
    HMQ hmq = 0;
    std::vector<LoggedMsg> log;
    /* Optional hook run for every logged message; its result is returned. */
    std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM, bool &)> hook;
    static PmTest *current;
};

/* A PS on a fresh memory DC with a w x h bitmap of the given depth selected. */
struct MemSurface {
    MemSurface(LONG w, LONG h, USHORT bits);
    ~MemSurface();
    HDC hdc = 0;
    HPS hps = 0;
    HBITMAP hbm = 0;
    ULONG pel(LONG x, LONG y) const { return QvpmDrvBitmapPel(hbm, x, y); }
};

#endif
