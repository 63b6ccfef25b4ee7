/*
** pmDriver.cpp: the driver interface: user input injection, window-manager
** actions on frames, pixel read-back, PNG output and the recorded state.
**
** Mouse input goes to the capture window, else to the deepest showing
** window under the pointer; keys go to the focus window.  Each event is
** queued as an input message carrying the desktop position, the time and
** the synchronous key-state change it makes when retrieved.
*/
#include <algorithm>
#include <cstring>

#include "pmCompose.h"
#include "pmFrame.h"
#include "pmInput.h"
#include "pmPs.h"
#include "pmQueue.h"
#include "pmShell.h"

using namespace qvpm;

namespace {

// Reads the physical state at injection time, so callers update phys first: a Shift press carries
// KC_SHIFT itself, and its release does not.
USHORT modifierFlags() {
    const uint16_t *k = inputState().phys;
    USHORT f = 0;
    if (k[VK_SHIFT] & 0x8000) f |= KC_SHIFT;
    if (k[VK_CTRL] & 0x8000) f |= KC_CTRL;
    if (k[VK_ALT] & 0x8000) f |= KC_ALT;
    return f;
}

HWND mouseTarget(POINTL &local) {
    InputState &in = inputState();
    HWND h = in.capture;
    if (!h) {
        POINTL p = in.pointer;
        h = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    }
    Window *w = findWindow(h);
    // The desktop takes no mouse messages, so a pointer over bare desktop gives 0 and leaves local
    // untouched.
    if (!w || w == world().desktop) return 0;
    POINTL o = desktopOrigin(w);
    // With the pointer at (120,80) and the window's origin at (100,50), local is (20,30). Under
    // capture the pointer may lie outside the window, so local can be negative.
    local = POINTL{in.pointer.x - o.x, in.pointer.y - o.y};
    return h;
}

/* Queue msg to the mouse's window; mp1 and mp2 null mean a mouse message's
** own: the local position and the key flags. */
QVPM_HOT void queueMouse(ULONG msg, int vk, bool down, MPARAM mp1 = 0, MPARAM mp2 = 0) {
    POINTL local{0, 0};
    HWND h = mouseTarget(local);
    InputState &in = inputState();
    // Recorded before the test for a target, so a button released where no window takes the event
    // does not stay down in phys.
    if (vk) in.phys[vk] = down ? 0x8000 : 0;
    if (!h) return;
    // Both must be null to get the defaults: a wheel message has a zero mp1 and is told apart by
    // the command in its mp2.
    if (!mp1 && !mp2) {
        mp1 = MPFROM2SHORT(local.x, local.y);
        mp2 = MPFROM2SHORT(0, modifierFlags());
    }
    pushInput(InputEvent{QMSG{h, msg, mp1, mp2, nowMs(), in.pointer, 0}, vk, down});
}

/* Track a key's physical state; returns whether it was already down. */
bool trackKey(USHORT vk, USHORT ch, bool down) {
    InputState &in = inputState();
    bool was;
    if (vk) {
        was = (in.phys[vk] & 0x8000) != 0;
        // The low bit is a toggle, flipped on a first press but not on repeats. From 0, press,
        // release, press, release gives 0x8001, 0x0001, 0x8000, 0.
        if (down && !was) in.phys[vk] ^= 0x0001;
        in.phys[vk] = uint16_t(down ? (in.phys[vk] | 0x8000) : (in.phys[vk] & ~0x8000));
        return was;
    }
    // A key without a virtual key code is tracked by its character. It is added once however often
    // it repeats, so one erase on release is enough.
    auto &cd = in.charsDown;
    auto it = std::find(cd.begin(), cd.end(), ch);
    was = it != cd.end();
    if (down && !was) cd.push_back(ch);
    if (!down && was) cd.erase(it);
    return was;
}

// Pixels are packed row by row from the bottom, with the clipped width as the row length. On a 4
// by 4 surface, (2,2)-(6,6) yields 4 values, not 16, so callers must go by the returned count.
ULONG readSurface(const Surface &s, const PresSpace *ps, const RECTL *prcl, ULONG *out) {
    RECTL r = prcl ? rectIntersect(*prcl, RECTL{0, 0, s.width(), s.height()})
                   : RECTL{0, 0, s.width(), s.height()};
    if (rectEmpty(r) || !out) return 0;
    ULONG n = 0;
    for (LONG y = r.yBottom; y < r.yTop; y++)
        for (LONG x = r.xLeft; x < r.xRight; x++) out[n++] = pixelToRgb(ps, s.read(x, y), s);
    return n;
}

/* The PS a bitmap is selected in, for reading its indexes through a palette. */
PresSpace *bitmapPs(Bitmap *b) { return b ? findPs(b->selectedIn) : nullptr; }

} // namespace

extern "C" {

void QvpmDrvMovePointer(LONG x, LONG y) {
    const QvpmConfig &c = world().cfg;
    // Set before queueMouse, which picks the target from the pointer and copies it into the
    // message. On a screen 640 wide, x = 700 becomes 639.
    inputState().pointer = POINTL{std::clamp<LONG>(x, 0, c.cxScreen - 1), std::clamp<LONG>(y, 0, c.cyScreen - 1)};
    queueMouse(WM_MOUSEMOVE, 0, false);
}

QVPM_HOT void QvpmDrvButton(LONG button, LONG action) {
    if (button < 1 || button > 3) return;
    // Each button has three consecutive messages: press, release, double click. For button 2 the
    // base is WM_BUTTON1DOWN + 3 and its release is one more.
    ULONG base = WM_BUTTON1DOWN + ULONG(button - 1) * 3;
    int vk = VK_BUTTON1 + int(button - 1);
    switch (action) {
    case QVPM_BUTTON_PRESS: queueMouse(base, vk, true); break;
    case QVPM_BUTTON_RELEASE: queueMouse(base + 1, vk, false); break;
    // With vk 0 a double click changes no key state; press and release do that.
    case QVPM_BUTTON_DBLCLK: queueMouse(base + 2, 0, false); break;
    default: break;
    }
}

void QvpmDrvWheel(LONG notches) {
    USHORT cmd = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    // One of the two tests holds for either sign: -2 runs twice through i < -notches, and 0 queues
    // nothing.
    for (LONG i = 0; i < notches || i < -notches; i++)
        queueMouse(WM_VSCROLL, 0, false, MPFROMSHORT(0), MPFROM2SHORT(0, cmd));
}

void QvpmDrvKey(USHORT vk, USHORT ch, BOOL down, LONG repeat) {
    // Must come before modifierFlags, which reads the state this changes, and it happens even if
    // no window takes the key.
    bool was = trackKey(vk, ch, down != 0);
    HWND h = inputState().focus;
    if (!h) h = inputState().active;
    if (!findWindow(h)) return;
    USHORT fl = modifierFlags();
    if (vk) fl |= KC_VIRTUALKEY;
    if (ch) fl |= KC_CHAR;
    if (!down) fl |= KC_KEYUP;
    // Set on a repeat of a held key and on the release of a pressed one, but not on a first press.
    if (was) fl |= KC_PREVDOWN;
    InputEvent e;
    // The repeat count travels in a single byte of mp1, hence the range 1 to 255.
    e.q = QMSG{h, WM_CHAR, MPFROMSH2CH(fl, std::clamp<LONG>(repeat, 1, 255), 0), MPFROM2SHORT(ch, vk),
               nowMs(), inputState().pointer, 0};
    e.vk = vk;
    e.down = down != 0;
    pushInput(e);
}

void QvpmDrvFrameMove(HWND frame, LONG x, LONG y) {
    Window *w = findWindow(frame);
    if (!w || !w->frame) return;
    TRACKINFO ti{};
    // The frame is asked first, as for a move by the user; a zero answer refuses it.
    if (!WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), MPFROMP(&ti))) return;
    WinSetWindowPos(frame, 0, x, y, 0, 0, SWP_MOVE);
}

void QvpmDrvFrameResize(HWND frame, LONG cx, LONG cy) {
    Window *w = findWindow(frame);
    if (!w || !w->frame) return;
    TRACKINFO ti{};
    if (!WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT | TF_BOTTOM), MPFROMP(&ti))) return;
    // The frame's procedure ran during the send and may have destroyed the window, so the old
    // pointer cannot be reused.
    if (!(w = findWindow(frame))) return;
    // std::clamp needs its low bound not above its high one; the inner max ensures that, and lets
    // the minimum win if the two conflict.
    cx = std::clamp(cx, ti.ptlMinTrackSize.x, std::max(ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x));
    cy = std::clamp(cy, ti.ptlMinTrackSize.y, std::max(ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y));
    LONG top = w->y + w->cy; /* the top-left corner stays put */
    // y counts upwards from the bottom edge, so a new height moves the origin: y = 100 and cy =
    // 200 put the top at 300, and shrinking to 150 gives y = 150.
    WinSetWindowPos(frame, 0, w->x, top - cy, cx, cy, SWP_MOVE | SWP_SIZE);
}

// These three post rather than send, so the frame acts when the program next processes its queue,
// not before the call returns.
void QvpmDrvFrameMinimize(HWND frame) { WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), 0); }
void QvpmDrvFrameRestore(HWND frame) { WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), 0); }
void QvpmDrvFrameClose(HWND frame) { WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0); }

void QvpmDrvFrameActivate(HWND frame) {
    Window *w = findWindow(frame);
    if (!w || !w->frame) return;
    POINTL o = desktopOrigin(w);
    SIZEL b = frameBorder(w->frame->fcf);
    // A frame without a title bar counts as having one row, which puts the click just below the
    // top border.
    LONG t = std::max<LONG>(frameTitleHeight(w->frame->fcf), 1);
    // The frame is activated by a real click in mid-title, so the pointer must move first and
    // stays there. With origin y 100, height 200, border 4 and title 20, y is 100 + 200 - 4 - 10 -
    // 1 = 285. A window covering that spot would get the click instead.
    QvpmDrvMovePointer(o.x + w->cx / 2, o.y + w->cy - b.cy - t / 2 - 1);
    QvpmDrvButton(1, QVPM_BUTTON_PRESS);
    QvpmDrvButton(1, QVPM_BUTTON_RELEASE);
}

void QvpmDrvGeneralPaths(BOOL on) { setGeneralPathsOnly(on != 0); }

ULONG QvpmDrvReadWindow(HWND hwnd, const RECTL *prcl, ULONG *out) {
    Window *w = findWindow(hwnd);
    // Reads the window's own surface, so windows lying over it, its children included, do not
    // appear.
    return w ? readSurface(w->surface, nullptr, prcl, out) : 0;
}

ULONG QvpmDrvReadBitmap(HBITMAP hbm, const RECTL *prcl, ULONG *out) {
    Bitmap *b = lookup<Bitmap>(hbm);
    return b ? readSurface(b->surf, bitmapPs(b), prcl, out) : 0;
}

ULONG QvpmDrvReadDesktop(const RECTL *prcl, ULONG *out) {
    Surface s;
    return composeDesktop(s) ? readSurface(s, nullptr, prcl, out) : 0;
}

ULONG QvpmDrvWindowPel(HWND hwnd, LONG x, LONG y) {
    Window *w = findWindow(hwnd);
    return w && x >= 0 && y >= 0 && x < w->cx && y < w->cy ? w->surface.read(x, y) : 0;
}

ULONG QvpmDrvBitmapPel(HBITMAP hbm, LONG x, LONG y) {
    Bitmap *b = lookup<Bitmap>(hbm);
    // Gives the pixel as stored, without the conversion to RGB that QvpmDrvReadBitmap makes.
    return b && b->surf.contains(x, y) ? b->surf.get(int(x), int(y)) : 0;
}

ULONG QvpmDrvDesktopPel(LONG x, LONG y) {
    RECTL r{x, y, x + 1, y + 1};
    ULONG v = 0;
    // Composes the whole desktop for one pixel, so reading many is better done with one
    // QvpmDrvReadDesktop call. A point off the screen clips to nothing and gives 0, the same as a
    // black pixel.
    return QvpmDrvReadDesktop(&r, &v) ? v : 0;
}

BOOL QvpmDrvWritePng(const char *path) {
    Surface s;
    return composeDesktop(s) && writePng(path, s);
}

ULONG QvpmDrvBeepCount(void) { return ULONG(shell().beeps.size()); }

BOOL QvpmDrvBeepAt(ULONG index, QvpmBeep *beep) {
    if (index >= shell().beeps.size() || !beep) return FALSE;
    *beep = shell().beeps[index];
    return TRUE;
}

ULONG QvpmDrvTaskCount(void) { return ULONG(shell().tasks.size()); }

ULONG QvpmDrvPaletteCount(void) {
    ULONG n = 0;
    handles().forEach(Kind::Palette, [&](Object *) { n++; });
    return n;
}

HSWITCH QvpmDrvTaskAt(ULONG index) {
    return index < shell().tasks.size() ? shell().tasks[index].hsw : 0;
}

HPOINTER QvpmDrvFrameIcon(HWND frame) {
    Window *w = findWindow(frame);
    return w && w->frame ? w->frame->icon : 0;
}

ULONG QvpmDrvAccelCount(void) { return inputState().accelHits; }

} // extern "C"
