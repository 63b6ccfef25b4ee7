/*
** pmFrame.cpp: the WC_FRAME window class and its decoration controls.
**
** The border kind follows the flags: FCF_SIZEBORDER uses SV_CXSIZEBORDER
** and SV_CYSIZEBORDER, else FCF_DLGBORDER the dialog-frame sizes, else
** FCF_BORDER the thin border, else none; FCF_TITLEBAR adds SV_CYTITLEBAR
** at the top.  The title bar, system menu and min/max controls are child
** windows laid out inside that band; the title bar shows the frame text in
** the default font.  The frame paints only its border and never moves or
** sizes any other child.
**
** WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE to the FID_CLIENT child (the frame
** itself only when it has none); SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE go
** through WinSetWindowPos, so WM_WINDOWPOSCHANGED reports them.
*/
#include "pmFrame.h"

#include <algorithm>

#include "pmInput.h"
#include "pmPaint.h"
#include "pmShell.h"

namespace qvpm {

namespace {

// Two window procedures share this code: one for the frame itself, one for the small child
// controls along its top edge. The flags in w->frame drive everything: frameSetup stores them,
// frameCreateControls turns them into child windows, and frameLayout positions those by id.
// frameSetup therefore has to run before the other frame functions, which read w->frame unchecked;
// only frameProc tests for it. The controls keep no state of their own and read title and
// activation from their parent when painting, so a change to either only needs invalidateControls.
const char *kDecorClass = "#qvpm.decor";

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY decorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

void paintBorder(Window *w) {
    SIZEL b = frameBorder(w->frame->fcf);
    if (b.cx == 0 && b.cy == 0) return;
    bool active = inputState().active == w->hwnd();
    HPS hps = WinGetPS(w->hwnd());
    LONG c = WinQuerySysColor(HWND_DESKTOP, active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER, 0);
    // Switches the PS to RGB colours, because WinQuerySysColor returns RGB values and not colour
    // indices.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // Bottom, top, left and right strips. They overlap at the corners, which is harmless with one
    // solid colour. With a 300 by 200 frame and a border of 4, the top strip runs from y 196 to
    // 200.
    RECTL bands[4] = {{0, 0, w->cx, b.cy},
                      {0, w->cy - b.cy, w->cx, w->cy},
                      {0, 0, b.cx, w->cy},
                      {w->cx - b.cx, 0, w->cx, w->cy}};
    for (const RECTL &r : bands) WinFillRect(hps, &r, c);
    WinReleasePS(hps);
}

/* The frame's title in the default font, centred in the title bar (from
** the left edge when it is wider), its cell centred vertically. */
void paintTitle(HPS hps, const Window *bar, const std::string &title, bool active) {
    if (title.empty()) return;
    LONG n = LONG(std::min<size_t>(title.size(), QVPM_MAX_CHARSTRING));
    FONTMETRICS fm;
    POINTL box[TXTBOX_COUNT];
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    GpiQueryTextBox(hps, n, title.c_str(), TXTBOX_COUNT, box);
    LONG width = box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
    LONG pad = 4;
    // In a bar 200 wide, text 80 wide starts at x 60; text 196 wide would start at 2, so the pad
    // moves it to 4. y is the baseline: with height 20, ascender 12 and descender 3, the cell
    // starts at 2 and the baseline is at 5.
    POINTL at{std::max(pad, (bar->cx - width) / 2),
              (bar->cy - (fm.lMaxAscender + fm.lMaxDescender)) / 2 + fm.lMaxDescender};
    GpiSetColor(hps, WinQuerySysColor(HWND_DESKTOP, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, 0));
    // Keeps the title colour already filled in behind the characters.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    GpiCharStringAt(hps, &at, n, title.c_str());
}

// The frame is the control's parent, and its text and active state are read afresh on each paint.
// The RGB table set here also serves paintTitle, which draws in the same PS.
void paintDecor(Window *w) {
    Window *f = w->parent;
    bool active = f && inputState().active == f->hwnd();
    HPS hps = WinGetPS(w->hwnd());
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, w->cx, w->cy};
    LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
    if (w->id == FID_TITLEBAR)
        face = WinQuerySysColor(HWND_DESKTOP, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE, 0);
    WinFillRect(hps, &all, face);
    if (w->id == FID_TITLEBAR && f) paintTitle(hps, w, f->text, active);
    // The mark is inset 3 on both sides, so a width of 6 or less would leave it empty or inverted.
    if (w->id != FID_TITLEBAR && w->cx > 6 && w->cy > 6) {
        RECTL mark{3, w->cy / 2 - 1, w->cx - 3, w->cy / 2 + 1};
        WinFillRect(hps, &mark, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    }
    WinReleasePS(hps);
}

void trackDefaults(Window *w, ULONG fs, TRACKINFO *ti) {
    SIZEL b = frameBorder(w->frame->fcf);
    *ti = TRACKINFO{};
    // A frame without a border still gets a tracking border of 1.
    ti->cxBorder = std::max<LONG>(b.cx, 1);
    ti->cyBorder = std::max<LONG>(b.cy, 1);
    ti->cxGrid = ti->cyGrid = 1;
    ti->cxKeyboard = ti->cyKeyboard = 8;
    ti->rclTrack = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
    ti->rclBoundary = RECTL{0, 0, world().cfg.cxScreen, world().cfg.cyScreen};
    ti->ptlMaxTrackSize = POINTL{world().cfg.cxScreen, world().cfg.cyScreen};
    ti->fs = fs;
}

void sysCommand(Window *w, ULONG cmd) {
    HWND h = w->hwnd();
    switch (cmd) {
    case SC_CLOSE: {
        HWND client = WinWindowFromID(h, FID_CLIENT);
        // The send is synchronous and may destroy the frame, so w must not be used after it.
        WinSendMsg(client ? client : h, WM_CLOSE, 0, 0);
        break;
    }
    case SC_MINIMIZE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MINIMIZE); break;
    case SC_MAXIMIZE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MAXIMIZE); break;
    case SC_RESTORE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_RESTORE); break;
    default: break;
    }
}

void destroyControls(Window *w) {
    // Handles are collected first so that destroying a control cannot disturb the walk over
    // w->children.
    std::vector<HWND> doomed;
    for (Window *c : w->children)
        if (c->cls && c->cls->name == kDecorClass) doomed.push_back(c->hwnd());
    for (HWND d : doomed) WinDestroyWindow(d);
}

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = findWindow(hwnd);
    if (!w || !w->frame) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        // WinGetPS, unlike WinBeginPaint, leaves the update region alone, so it is cleared here.
        // FALSE keeps the controls' own pending paints.
        WinValidateRect(hwnd, nullptr, FALSE);
        paintBorder(w);
        return 0;
    case WM_SYSCOMMAND: sysCommand(w, SHORT1FROMMP(mp1)); return 0;
    case WM_QUERYTRACKINFO:
        trackDefaults(w, SHORT1FROMMP(mp1), static_cast<TRACKINFO *>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    case WM_SETICON: w->frame->icon = HPOINTER(uintptr_t(mp1)); return MRFROMLONG(TRUE);
    case WM_QUERYICON: return MRFROMP(reinterpret_cast<void *>(w->frame->icon));
    case WM_UPDATEFRAME:
        // Zero flags mean keep the current ones and just rebuild the controls.
        if (LONGFROMMP(mp1)) w->frame->fcf = LONGFROMMP(mp1);
        // The old controls must go first, since frameCreateControls does not look for existing
        // ones and would add duplicates with the same ids.
        destroyControls(w);
        frameCreateControls(w);
        invalidateWindow(w, nullptr, false);
        return MRFROMLONG(TRUE);
    case WM_TRANSLATEACCEL:
        return MRFROMLONG(acceleratorDefault(w, static_cast<const QMSG *>(PVOIDFROMMP(mp1))));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY decorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = findWindow(hwnd);
    if (w && msg == WM_PAINT) {
        WinValidateRect(hwnd, nullptr, FALSE);
        paintDecor(w);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void invalidateControls(Window *w) {
    for (Window *c : w->children)
        if (c->cls && c->cls->name == kDecorClass) invalidateWindow(c, nullptr, false);
    invalidateWindow(w, nullptr, false);
}

} // namespace

SIZEL frameBorder(ULONG fcf) {
    if (fcf & FCF_SIZEBORDER)
        return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER),
                     WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER)};
    if (fcf & FCF_DLGBORDER)
        return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME),
                     WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME)};
    if (fcf & FCF_BORDER)
        return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER),
                     WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER)};
    return SIZEL{0, 0};
}

LONG frameTitleHeight(ULONG fcf) {
    return (fcf & FCF_TITLEBAR) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
}

void registerFrameClasses() {
    // Size changes need a full redraw because the border and title band follow the right and top
    // edges.
    WinRegisterClass(0, kFrameClassName, frameProc, CS_SIZEREDRAW, 4 * sizeof(void *));
    WinRegisterClass(0, kDecorClass, decorProc, 0, 0);
}

void frameSetup(Window *w, const FRAMECDATA *data) {
    // Starts from a fresh FrameInfo; with no creation data the flags are 0, giving no border and
    // no controls.
    w->frame = std::make_unique<FrameInfo>();
    w->frame->fcf = data ? data->flCreateFlags : 0;
}

void frameCreateControls(Window *w) {
    ULONG fcf = w->frame->fcf;
    ULONG style = WS_VISIBLE;
    HWND h = w->hwnd();
    // Controls start with zero size and get their place from frameLayout below.
    if (fcf & FCF_SYSMENU) WinCreateWindow(h, kDecorClass, "", style, 0, 0, 0, 0, h, HWND_BOTTOM, FID_SYSMENU, nullptr, nullptr);
    if (fcf & FCF_TITLEBAR) WinCreateWindow(h, kDecorClass, "", style, 0, 0, 0, 0, h, HWND_BOTTOM, FID_TITLEBAR, nullptr, nullptr);
    // One control stands for both buttons and is created if either flag is set.
    if (fcf & FCF_MINMAX) WinCreateWindow(h, kDecorClass, "", style, 0, 0, 0, 0, h, HWND_BOTTOM, FID_MINMAX, nullptr, nullptr);
    frameLayout(w);
}

void frameCreated(Window *w) {
    // The stored sw keeps a second call from adding another task list entry.
    if ((w->frame->fcf & FCF_TASKLIST) && !w->frame->sw) w->frame->sw = addTask(w->hwnd(), w->text.c_str());
}

// Works inward from both ends, the title bar taking what is left. With a 300 by 200 frame, border
// 4, title height 20 and all controls, top is 176, the system menu spans 4 to 24, the two buttons
// 256 to 296 and the title 24 to 256.
void frameLayout(Window *w) {
    ULONG fcf = w->frame->fcf;
    SIZEL b = frameBorder(fcf);
    LONG t = frameTitleHeight(fcf);
    // Without a title bar the height is 0, but the other controls still need a band to sit in.
    if (!t) t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG top = w->cy - b.cy - t;
    LONG left = b.cx, right = w->cx - b.cx;
    LONG nButtons = ((fcf & FCF_MINBUTTON) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0);
    auto place = [&](ULONG id, LONG x0, LONG x1) {
        HWND c = WinWindowFromID(w->hwnd(), id);
        if (!c) return;
        Window *cw = findWindow(c);
        cw->x = x0;
        cw->y = top;
        setWindowSize(cw, x1 - x0, t);
        invalidateWindow(cw, nullptr, false);
    };
    if (fcf & FCF_SYSMENU) {
        place(FID_SYSMENU, left, left + t);
        left += t;
    }
    if (fcf & FCF_MINMAX) {
        place(FID_MINMAX, right - t * nButtons, right);
        right -= t * nButtons;
    }
    // On a very narrow frame right can fall below left; the max makes the width 0 instead of
    // negative.
    place(FID_TITLEBAR, left, std::max(left, right));
}

void frameTitleChanged(Window *w) { invalidateControls(w); }
void frameActivationChanged(Window *w) { invalidateControls(w); }

bool acceleratorDefault(Window *w, const QMSG *key) {
    if (!key || key->msg != WM_CHAR) return false;
    USHORT fl = SHORT1FROMMP(key->mp1), ch = SHORT1FROMMP(key->mp2), vk = SHORT2FROMMP(key->mp2);
    // Releases are left unhandled, so a key press counts once.
    if (fl & KC_KEYUP) return false;
    bool virt = (fl & KC_VIRTUALKEY) != 0;
    Window *f = frameOf(w);
    if (virt && vk == VK_F1) {
        // Posted, not sent, so help runs later from the queue. F1 is consumed even when no frame
        // is found.
        if (f) WinPostMsg(f->hwnd(), WM_HELP, 0, 0);
    } else if (!((virt && (vk == VK_F10 || vk == VK_SPACE)) || (!virt && ch == ' '))) {
        return false;
    }
    inputState().accelHits++;
    return true;
}

} // namespace qvpm
