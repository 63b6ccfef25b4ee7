/*
 * Translation of PM messages into X events for the event core: focus
 * changes, paints, pointer motion, buttons, keys and the close request
 * (a ClientMessage WM_PROTOCOLS / WM_DELETE_WINDOW).  Each event carries
 * the display's request counter as its serial and is queued for the
 * toolkit (pointer events through the pointer routing, which finds the
 * window they belong to); the bindings run later, when the loop services
 * the queue.
 *
 * Pointer positions flip against one less than the height, since PM's y
 * counts pixel rows from the bottom and X's from the top: the top-left pixel
 * of a window is (0, 0) and its bottom-right pixel (width-1, height-1).  A
 * key message repeated more often than an event's four character bytes hold
 * becomes several events.
 */
#include <string.h>
#include "os2Wm.h"
#include "qvAtom.h"

/* A PM key event carries at most this many characters. */
#define KEY_CHARS_PER_EVENT ((int)sizeof(((XKeyEvent *)0)->keyChars))

/* The lock keys: their X bit and virtual key. */
static const struct {
    unsigned int bit;
    USHORT vk;
} lockKeys[] = {{LockMask, VK_CAPSLOCK}, {Mod1Mask, VK_NUMLOCK}, {Mod3Mask, VK_SCRLLOCK}};

/* The keys whose own messages decide their bit by "previously down", and
 * the keyboard flag that decides it otherwise (0: the key state). */
static const struct {
    unsigned int bit;
    USHORT vk;
    USHORT flag;
} modifierKeys[] = {
    {ShiftMask, VK_SHIFT, KC_SHIFT},
    {ControlMask, VK_CTRL, KC_CTRL},
    {Mod4Mask, VK_ALT, KC_ALT},
    {Mod2Mask, VK_F10, 0},
};

/* The mouse buttons: X bit, virtual key and PM's down and up messages. */
static const struct {
    unsigned int bit;
    LONG vk;
    ULONG down, up;
} buttons[] = {
    {Button1Mask, VK_BUTTON1, WM_BUTTON1DOWN, WM_BUTTON1UP},
    {Button2Mask, VK_BUTTON2, WM_BUTTON2DOWN, WM_BUTTON2UP},
    {Button3Mask, VK_BUTTON3, WM_BUTTON3DOWN, WM_BUTTON3UP},
};

/* Whether a key is down, or toggled on, in PM's table of key states. */
static int KeyDown(const USHORT *keys, LONG vk) { return (keys[vk] & 0x8000) != 0; }
static int KeyToggled(const USHORT *keys, LONG vk) { return (keys[vk] & 0x0001) != 0; }

/* The keyboard flags PM's key states give for Shift, Ctrl and Alt. */
USHORT OS2HeldModifierFlags(const USHORT *keys) {
    USHORT flags = 0;
    for (size_t i = 0; i < sizeof modifierKeys / sizeof modifierKeys[0]; i++)
        if (modifierKeys[i].flag != 0 && KeyDown(keys, modifierKeys[i].vk)) flags |= modifierKeys[i].flag;
    return flags;
}

/* The X state bits of a message (as below) with PM's key states as they
 * stand for the message being processed. */
unsigned int OS2ModifierState(ULONG msg, USHORT keyFlags, MPARAM mp1, MPARAM mp2) {
    return OS2ModifierStateOf(WinQueryKeyStateTable(HWND_DESKTOP), msg, keyFlags, mp1, mp2);
}

/*
 * The X state bits of a message, the keys' states read from PM's table.
 * Each rule decides its own bit only: a modifier's own key message reports
 * it by "previously down", so pressing Shift reports no ShiftMask and
 * releasing it does; a lock key pressed while Shift is held keeps
 * ShiftMask.
 */
QV_HOT unsigned int OS2ModifierStateOf(const USHORT *keys, ULONG msg, USHORT keyFlags, MPARAM, MPARAM mp2) {
    int isKey = msg == WM_CHAR && (keyFlags & (KC_CHAR | KC_VIRTUALKEY)) != 0;
    USHORT vk = isKey && (keyFlags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    int prevDown = (keyFlags & KC_PREVDOWN) != 0;
    unsigned int state = 0;
    /* the tables are short: unrolled, each rule becomes a test or two */
#pragma GCC unroll 4
    for (size_t i = 0; i < sizeof modifierKeys / sizeof modifierKeys[0]; i++) {
        int on;
        if (isKey && vk == modifierKeys[i].vk)
            on = prevDown;
        else if (modifierKeys[i].flag != 0)
            on = (keyFlags & modifierKeys[i].flag) != 0;
        else
            on = KeyDown(keys, modifierKeys[i].vk);
        if (on) state |= modifierKeys[i].bit;
    }
    int isPress = isKey && !(keyFlags & KC_KEYUP);
#pragma GCC unroll 4
    for (size_t i = 0; i < sizeof lockKeys / sizeof lockKeys[0]; i++) {
        int toggled = KeyToggled(keys, lockKeys[i].vk);
        int on = isPress && vk == lockKeys[i].vk ? (!prevDown && !toggled) : toggled;
        if (on) state |= lockKeys[i].bit;
    }
#pragma GCC unroll 4
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; i++) {
        int on = msg == buttons[i].up ? 1 : msg == buttons[i].down ? 0 : KeyDown(keys, buttons[i].vk);
        if (on) state |= buttons[i].bit;
    }
    return state;
}

/* The fields that pointer and key events share: state, time, root and
 * window coordinates of the message's pointer position. */
QV_HOT static void InputFields(XKeyEvent *e, OS2Drawable *drawable, HWND pmHandle, ULONG msg, USHORT keyFlags,
                        MPARAM mp1, MPARAM mp2) {
    QvWindow *win = drawable->u.winPtr;
    e->state = OS2ModifierState(msg, keyFlags, mp1, mp2);
    e->time = WinGetCurrentTime(OS2Screen.hab);
    POINTL pos;
    WinQueryMsgPos(OS2Screen.hab, &pos);
    e->x_root = (int)pos.x;
    e->y_root = (int)(OS2Screen.height - 1 - pos.y);
    WinMapWindowPoints(HWND_DESKTOP, pmHandle, &pos, 1);
    e->x = (int)pos.x;
    e->y = (int)(OS2DrawableHeight(drawable) - 1 - pos.y);
    e->root = RootWindow(win->display, win->screenNum);
    e->subwindow = None;
    e->same_screen = True;
}

/* The X button of a PM button message, 0 for none. */
static unsigned int ButtonOf(ULONG msg) {
#pragma GCC unroll 4
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; i++)
        if (msg == buttons[i].down || msg == buttons[i].up) return (unsigned int)(i + 1);
    return 0;
}

/* Queues a key event for WM_CHAR: the key code, and the characters in as
 * many events as the repeat count needs. */
static void QueueKeyEvent(XEvent *event, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    int repeat = CHAR3FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    XKeyEvent *key = &event->xkey;
    key->type = (flags & KC_KEYUP) ? KeyRelease : KeyPress;
    if ((flags & KC_KEYUP) && !(flags & KC_VIRTUALKEY)) {
        int c = ch & 0xff;
        if (c >= 1 && c <= 31 && (flags & KC_CTRL)) ch = (USHORT)(c + ((flags & KC_SHIFT) ? 0x40 : 0x60));
    }
    key->keycode = OS2KeyCode(flags, ch, vk);
    int remaining = (flags & KC_CHAR) ? repeat : 0;
    do {
        int count = remaining < KEY_CHARS_PER_EVENT ? remaining : KEY_CHARS_PER_EVENT;
        memset(key->keyChars, 0, sizeof key->keyChars);
        for (int i = 0; i < count; i++) key->keyChars[i] = (char)(ch & 0xff);
        key->keyCharCount = count;
        Qv_QueueWindowEvent(event, ZEL_QUEUE_TAIL);
        remaining -= count;
    } while (remaining > 0);
}

/* Fills an Expose for the window's invalid area (validating it all) in X
 * coordinates. */
static void PaintFields(XExposeEvent *e, HWND hwnd, OS2Drawable *drawable) {
    RECTL rect;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rect);
    WinEndPaint(hps);
    e->type = Expose;
    e->x = (int)rect.xLeft;
    e->y = (int)(OS2DrawableHeight(drawable) - rect.yTop);
    e->width = (int)(rect.xRight - rect.xLeft);
    e->height = (int)(rect.yTop - rect.yBottom);
    e->count = 0;
}

/*
 * Builds the X event of one PM message for a toolkit window and queues it.
 * Messages for windows without drawable, record or X id make no event.
 */
QV_HOT void OS2TranslateMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(hwnd, QWL_USER);
    if (drawable == NULL || drawable->u.winPtr == NULL || drawable->u.winPtr->window == None) return;
    QvWindow *win = drawable->u.winPtr;
    if (msg == WM_CLOSE && win->wmInfoPtr != NULL && win->wmInfoPtr->menubar == win)
        win = win->wmInfoPtr->winPtr; /* a menubar's close request is its toplevel's */
    OS2Drawable *own = OS2_DRAWABLE(win->window);
    HWND pmHandle = own->handle;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xany.serial = win->display->request++;
    event.xany.send_event = False;
    event.xany.display = win->display;
    event.xany.window = win->window;
    switch (msg) {
    case WM_SETFOCUS:
        event.type = SHORT1FROMMP(mp2) ? FocusIn : FocusOut;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = NotifyAncestor;
        break;
    case WM_PAINT:
        PaintFields(&event.xexpose, hwnd, own);
        break;
    case WM_MOUSEMOVE:
        event.type = MotionNotify;
        InputFields(&event.xkey, own, pmHandle, msg, SHORT2FROMMP(mp2), mp1, mp2);
        event.xmotion.is_hint = NotifyNormal;
        OS2RoutePointerEvent(&event, win);
        return;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
        event.type = (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN) ? ButtonPress
                                                                                            : ButtonRelease;
        InputFields(&event.xkey, own, pmHandle, msg, SHORT2FROMMP(mp2), mp1, mp2);
        event.xbutton.button = ButtonOf(msg);
        OS2RoutePointerEvent(&event, win);
        return;
    case WM_CHAR:
        InputFields(&event.xkey, own, pmHandle, msg, SHORT1FROMMP(mp1), mp1, mp2);
        QueueKeyEvent(&event, mp1, mp2);
        return;
    case WM_CLOSE:
        event.type = ClientMessage;
        event.xclient.message_type = Qv_InternAtom(win, "WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)Qv_InternAtom(win, "WM_DELETE_WINDOW");
        break;
    case WM_DESTROYCLIPBOARD: /* another program emptied the clipboard */
        event.type = SelectionClear;
        event.xselectionclear.selection = Qv_InternAtom(win, "CLIPBOARD");
        event.xselectionclear.time = WinGetCurrentTime(OS2GetAnchorBlock());
        break;
    default:
        return;
    }
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
}
