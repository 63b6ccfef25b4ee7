/*
 * The window procedure of the class "QvChild": it keeps the handle table in
 * step with PM's window lifetimes (WM_CREATE enters the drawable, WM_DESTROY
 * forgets it), keeps F1, F10 and the space bar from PM's accelerators, and
 * hands input, focus and paint messages to the translation into X events.
 * Toplevel frames are subclassed with a procedure of their own, which
 * hands the frame's changes to the window manager.
 */
#include <string.h>
#include "os2Color.h"
#include "os2Wm.h"

/* Keys that reach the toolkit as key events instead of PM's help, menu and
 * accelerator actions: virtual keys, then plain characters. */
static const USHORT ownVirtualKeys[] = {VK_SPACE, VK_F1, VK_F10};

/* Is the message a key the toolkit keeps from the accelerator table? */
static int IsOwnKey(const QMSG *qmsg) {
    if (qmsg == NULL || qmsg->msg != WM_CHAR) return 0;
    USHORT flags = SHORT1FROMMP(qmsg->mp1);
    if (flags & KC_VIRTUALKEY) {
        USHORT vk = SHORT2FROMMP(qmsg->mp2);
        for (size_t i = 0; i < sizeof ownVirtualKeys / sizeof ownVirtualKeys[0]; i++)
            if (vk == ownVirtualKeys[i]) return 1;
        return 0;
    }
    return CHAR1FROMMP(qmsg->mp2) == ' ';
}

/* WM_CREATE: enters the new window, whose creation data is its drawable,
 * and brings it to the top of its siblings. */
static MRESULT ChildCreated(HWND hwnd, MPARAM mp1) {
    OS2Drawable *drawable = (OS2Drawable *)PVOIDFROMMP(mp1);
    OS2EnterWindowHandle(hwnd, drawable);
    WinSetWindowPtr(hwnd, QWL_USER, drawable);
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    return 0;
}

/* The mouse-button message pair a double click stands for. */
static ULONG ButtonDownOf(ULONG dblclk) { return dblclk - 2; }

QV_HOT MRESULT EXPENTRY OS2ChildWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return ChildCreated(hwnd, mp1);
    case WM_DESTROY:
        OS2ForgetWindowHandle(hwnd);
        return 0;
    case WM_TRANSLATEACCEL:
        if (IsOwnKey((const QMSG *)PVOIDFROMMP(mp1))) return MRFROMLONG(FALSE);
        break;
    case WM_RENDERFMT: {
        OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(hwnd, QWL_USER);
        if (drawable != NULL) OS2RenderClipboardText(drawable->u.winPtr, LONGFROMMP(mp1));
        return 0;
    }
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
        OS2TranslateMessage(hwnd, ButtonDownOf(msg), mp1, mp2);
        OS2TranslateMessage(hwnd, ButtonDownOf(msg) + 1, mp1, mp2);
        break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        break;
    case WM_PAINT:
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        WinValidateRect(hwnd, NULL, FALSE); /* a window without a record must not repaint forever */
        return 0;
    case WM_SETFOCUS:
    case WM_CLOSE:
    case WM_DESTROYCLIPBOARD:
    case WM_MOUSEMOVE:
    case WM_CHAR:
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        return 0;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

/* ---- the frame procedure of toplevels ---- */

PFNWP OS2OldFrameProc = NULL;  /* the frame class's procedure, the same for all frames */
static int answeringTrackQuery = 0;

/* WM_QUERYTRACKINFO: the frame's own rectangle and the screen as limits,
 * narrowed by the window manager to the toplevel's sizes. */
static MRESULT FrameTrackInfo(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    TRACKINFO *track = (TRACKINFO *)PVOIDFROMMP(mp2);
    SWP swp;
    memset(&swp, 0, sizeof swp);
    WinQueryWindowPos(hwnd, &swp);
    memset(track, 0, sizeof *track);
    track->cxBorder = track->cyBorder = 4;
    track->cxGrid = track->cyGrid = 1;
    track->cxKeyboard = track->cyKeyboard = 8;
    track->rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    track->rclBoundary = RECTL{0, 0, OS2Screen.width, OS2Screen.height};
    track->ptlMaxTrackSize = POINTL{OS2Screen.width, OS2Screen.height};
    track->fs = SHORT1FROMMP(mp1);
    answeringTrackQuery = 1;
    WmAdjustTrackInfo(hwnd, track);
    answeringTrackQuery = 0;
    return MRFROMLONG(TRUE);
}

/* WM_SETFOCUS gained: the toplevel's palette is realised in the frame. */
static void FrameFocusPalette(HWND hwnd, QvWindow *win) {
    if (win == NULL) return;
    HPS hps = WinGetPS(hwnd);
    OS2SelectPalette(hps, hwnd, win->atts.colormap);
    WinReleasePS(hps);
}

/*
 * The procedure every toplevel frame is subclassed with: the user's moves,
 * sizing and minimising reach the window manager, focus and keys reach the
 * toplevel, and palettes are realised; the rest goes to the frame class.
 */
MRESULT EXPENTRY OS2FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (answeringTrackQuery) OS2PumpPendingEvents();
    OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(hwnd, QWL_USER);
    QvWindow *win = drawable != NULL ? drawable->u.winPtr : NULL;
    switch (msg) {
    case WM_DESTROY:
        OS2ForgetWindowHandle(hwnd);
        return 0;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) FrameFocusPalette(hwnd, win);
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        break;
    case WM_QUERYTRACKINFO:
        return FrameTrackInfo(hwnd, mp1, mp2);
    case WM_WINDOWPOSCHANGED:
        if (win != NULL) WmFrameMoved(win, (const SWP *)PVOIDFROMMP(mp1));
        break;
    case WM_REALIZEPALETTE:
        WmRealizePalettes(hwnd, WM_REALIZEPALETTE, 0);
        break;
    case WM_DESTROYCLIPBOARD:
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        break;
    case WM_CHAR:
        OS2TranslateMessage(hwnd, msg, mp1, mp2);
        return 0;
    default:
        break;
    }
    return OS2OldFrameProc(hwnd, msg, mp1, mp2);
}
