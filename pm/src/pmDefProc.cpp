/*
** pmDefProc.cpp: WinDefWindowProc, the behaviour a window gets for every
** message its own procedure passes on.
**
**  - WM_PAINT validates the update region (begin and end paint at once).
**  - WM_CLOSE posts WM_QUIT.
**  - A button press activates the frame containing the window.
**  - WM_MOUSEMOVE shows the arrow pointer.
**  - WM_TRANSLATEACCEL goes up the parent chain to the frame, whose
**    accelerator defaults act on F1, F10 and the space bar.
**  - WM_CHAR goes to the owner, if any.
*/
#include "pmFrame.h"
#include "pmInput.h"
#include "pmWindow.h"

using namespace qvpm;

namespace {

bool isButtonDown(ULONG msg) {
    return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
           msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

MRESULT translateAccel(Window *w, MPARAM mp1) {
    const QMSG *key = static_cast<const QMSG *>(PVOIDFROMMP(mp1));
    if (!key) return 0;
    Window *p = w->parent;
    if (p && p != world().desktop && !w->frame) return sendTo(p, WM_TRANSLATEACCEL, mp1, 0);
    return MRFROMLONG(acceleratorDefault(w, key) ? TRUE : FALSE);
}

void activateOnClick(Window *w) {
    Window *f = frameOf(w);
    if (f && inputState().active != f->hwnd()) WinSetFocus(HWND_DESKTOP, f->hwnd());
}

} // namespace

extern "C" QVPM_HOT MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    if (isButtonDown(msg)) {
        activateOnClick(w);
        return 0;
    }
    switch (msg) {
    case WM_PAINT: {
        RECTL r;
        WinEndPaint(WinBeginPaint(hwnd, 0, &r));
        return 0;
    }
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, 0, 0); return 0;
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return MRFROMLONG(TRUE);
    case WM_TRANSLATEACCEL: return translateAccel(w, mp1);
    case WM_CHAR:
        if (w->owner) return sendTo(w->owner, msg, mp1, mp2);
        return 0;
    default: return 0;
    }
}
