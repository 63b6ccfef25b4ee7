/*
** pmInput.cpp: focus and activation messages, capture, key state and the
** pointer position services.
**
** Message order on a focus change: the old focus window (unless it is a
** frame) gets WM_SETFOCUS FALSE; if the active frame changes, the old frame
** gets WM_ACTIVATE and WM_SETFOCUS FALSE and the new one WM_ACTIVATE and
** WM_SETFOCUS TRUE (and comes to the top); finally the new focus window,
** unless it is a frame, gets WM_SETFOCUS TRUE.  A frame so sees exactly one
** gain and one loss per activation.
*/
#include "pmInput.h"

#include "pmFrame.h"
#include "pmQueue.h"
#include "pmWindow.h"

namespace qvpm {

void applyKeyState(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    uint16_t &k = inputState().keys[vk];
    if (down && !(k & 0x8000)) k ^= 0x0001;
    k = uint16_t(down ? (k | 0x8000) : (k & ~0x8000));
}

static void notifyFrame(HWND frame, HWND other, bool gain) {
    Window *f = findWindow(frame);
    if (!f) return;
    sendTo(f, WM_ACTIVATE, MPFROMSHORT(gain), MPFROMHWND(other));
    if ((f = findWindow(frame))) sendTo(f, WM_SETFOCUS, MPFROMHWND(other), MPFROMSHORT(gain));
    if ((f = findWindow(frame))) frameActivationChanged(f);
}

void activateFrame(HWND frame) {
    InputState &in = inputState();
    HWND old = in.active;
    if (old == frame) return;
    in.active = frame;
    if (old) notifyFrame(old, frame, false);
    if (frame) {
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        notifyFrame(frame, old, true);
    }
}

void forgetInputWindow(HWND hwnd) {
    InputState &in = inputState();
    if (in.capture == hwnd) in.capture = 0;
    if (in.focus == hwnd) in.focus = 0;
    if (in.active == hwnd) in.active = 0;
}

} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
    InputState &in = inputState();
    if (hwndNewFocus == HWND_DESKTOP) hwndNewFocus = 0;
    Window *nw = hwndNewFocus ? findWindow(hwndNewFocus) : nullptr;
    if (hwndNewFocus && !nw) return FALSE;
    HWND old = in.focus;
    if (old == hwndNewFocus) return TRUE;
    in.focus = hwndNewFocus;
    Window *ow = findWindow(old);
    if (ow && !ow->frame) sendTo(ow, WM_SETFOCUS, MPFROMHWND(hwndNewFocus), MPFROMSHORT(FALSE));
    Window *f = nw ? frameOf(nw) : nullptr;
    activateFrame(f ? f->hwnd() : 0);
    nw = findWindow(hwndNewFocus);
    if (nw && !nw->frame && in.focus == hwndNewFocus)
        sendTo(nw, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    return TRUE;
}

HWND WinQueryFocus(HWND) { return inputState().focus; }
HWND WinQueryActiveWindow(HWND) { return inputState().active; }

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    Window *w = findWindow(hwnd);
    if (!w || !w->frame) return FALSE;
    return WinSetFocus(HWND_DESKTOP, hwnd);
}

QVPM_HOT BOOL WinSetCapture(HWND, HWND hwnd) {
    if (hwnd == HWND_DESKTOP) hwnd = 0;
    if (hwnd && !findWindow(hwnd)) return FALSE;
    inputState().capture = hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) { return inputState().capture; }

LONG WinGetKeyState(HWND, LONG vkey) {
    if (vkey <= 0 || vkey > 255) return 0;
    return inputState().keys[vkey];
}

const USHORT *WinQueryKeyStateTable(HWND) {
    static_assert(sizeof(USHORT) == sizeof(inputState().keys[0]), "key states are USHORTs");
    return inputState().keys;
}

LONG WinGetPhysKeyState(HWND, LONG sc) {
    if (sc <= 0 || sc > 255) return 0;
    return inputState().phys[sc];
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
    if (!pptl) return FALSE;
    *pptl = inputState().pointer;
    return TRUE;
}

} // extern "C"
