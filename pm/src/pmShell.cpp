/*
** pmShell.cpp: the task list, suggested task positions and the kernel's
** beep, system information and shared memory.  Beeps are recorded for the
** driver and return at once.  System information reports version 20.45
** (the "4.5" of major 20, minor 45) and a millisecond counter.
*/
#include "pmShell.h"

#include <cstdlib>
#include <cstring>

#include "pmClipboard.h"
#include "pmWindow.h"

namespace qvpm {

ShellState &shell() { return *world().shell; }

// The result points into the task vector, so it holds only until addTask or forgetShellWindow next
// changes the list. An unknown handle gives null.
TaskEntry *findTask(HSWITCH hsw) {
    for (TaskEntry &t : shell().tasks)
        if (t.hsw == hsw) return &t;
    return nullptr;
}

HSWITCH addTask(HWND frame, const char *title) {
    TaskEntry t{};
    // Handles count up from 1 and are not reused on removal, which leaves 0 free as the "no task"
    // answer of WinQuerySwitchHandle.
    t.hsw = shell().nextSwitch++;
    t.ctl.hwnd = frame;
    t.ctl.uchVisibility = SWL_VISIBLE;
    t.ctl.fbJump = SWL_JUMPABLE;
    std::strncpy(t.ctl.szSwtitle, title ? title : "", sizeof t.ctl.szSwtitle - 1);
    t.ctl.szSwtitle[63] = 0;
    shell().tasks.push_back(t);
    return t.hsw;
}

void forgetShellWindow(HWND hwnd) {
    auto &ts = shell().tasks;
    // Erasing moves the next entry into slot i, so i steps back to look at that slot again. At i =
    // 0 the unsigned index wraps and the loop's increment brings it back to 0. Every entry of the
    // window goes, not just the first.
    for (size_t i = 0; i < ts.size(); i++)
        if (ts[i].ctl.hwnd == hwnd) ts.erase(ts.begin() + long(i--));
}

} // namespace qvpm

using namespace qvpm;

extern "C" {

HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG) {
    for (TaskEntry &t : shell().tasks)
        if (t.ctl.hwnd == hwnd) return t.hsw;
    return 0;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL p) {
    TaskEntry *t = findTask(hsw);
    if (!t || !p) return 1;
    *p = t->ctl;
    return 0;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL *p) {
    TaskEntry *t = findTask(hsw);
    if (!t || !p) return 1;
    // A task that has a window keeps it whatever the caller passes; only an entry without one
    // takes the window from p.
    HWND keep = t->ctl.hwnd ? t->ctl.hwnd : p->hwnd;
    t->ctl = *p;
    t->ctl.hwnd = keep;
    // The title was copied as the caller left it, so it is cut to at most 63 characters and surely
    // ends.
    t->ctl.szSwtitle[63] = 0;
    return 0;
}

ULONG WinQueryTaskSizePos(HAB, ULONG, PSWP pswp) {
    if (!pswp) return 1;
    ShellState &s = shell();
    const QvpmConfig &c = world().cfg;
    LONG step = 24, cx = c.cxScreen * 3 / 4, cy = c.cyScreen * 3 / 4;
    // Eight positions, then round again: offsets 0, 24, up to 168. Since y counts from the bottom,
    // subtracting off moves each window down as x moves it right. On a 1024 x 768 screen the size
    // is 768 x 576 and the first two corners are (0, 192) and (24, 168).
    LONG off = (s.cascade++ % 8) * step;
    *pswp = SWP{};
    pswp->x = off;
    pswp->y = c.cyScreen - cy - off;
    pswp->cx = cx;
    pswp->cy = cy;
    pswp->fl = SWP_MOVE | SWP_SIZE;
    return 0;
}

BOOL WinAlarm(HWND, ULONG) {
    // An alarm is recorded as frequency 0, which DosBeep refuses, so the two stay distinct in the
    // list.
    shell().beeps.push_back(QvpmBeep{0, 0});
    return TRUE;
}

APIRET DosBeep(ULONG frequency, ULONG duration) {
    if (frequency < 0x25 || frequency > 0x7fff) return ERROR_INVALID_PARAMETER;
    shell().beeps.push_back(QvpmBeep{frequency, duration});
    return NO_ERROR;
}

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart < 1 || iLast > QSV_MAX || iStart > iLast || !pBuf) return ERROR_INVALID_PARAMETER;
    // The range was checked first, so the subtraction cannot wrap.
    if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    ULONG *out = static_cast<ULONG *>(pBuf);
    for (ULONG i = iStart; i <= iLast; i++) {
        ULONG v = 0;
        switch (i) {
        case QSV_MAX_PATH_LENGTH: v = 260; break;
        case QSV_VERSION_MAJOR: v = 20; break;
        case QSV_VERSION_MINOR: v = 45; break;
        case QSV_MS_COUNT: v = nowMs(); break;
        default: v = 0; break;
        }
        // The buffer starts at iStart, not at index 1: asking for 3 to 5 fills out[0] to out[2].
        // Indices without a value here give 0 and no error.
        out[i - iStart] = v;
    }
    return NO_ERROR;
}

APIRET DosAllocSharedMem(PVOID *ppb, PCSZ, ULONG cb, ULONG) {
    if (!ppb || cb == 0) return ERROR_INVALID_PARAMETER;
    void *p = std::calloc(1, cb);
    if (!p) return ERROR_NOT_ENOUGH_MEMORY;
    // DosFreeMem frees only blocks in this list, so each one handed out must be entered.
    clipboard().shared.push_back(p);
    *ppb = p;
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb) {
    auto &v = clipboard().shared;
    // A pointer into the middle of a block, or one already freed, is not found and is refused
    // without reaching free().
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] == pb) {
            std::free(pb);
            v.erase(v.begin() + long(i));
            return NO_ERROR;
        }
    return ERROR_INVALID_PARAMETER;
}

} // extern "C"
