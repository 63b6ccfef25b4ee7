/*
 * Keysyms and the keyboard: the core's keysym name service, the keysym of
 * a key event from the display's modifier information, and the keyboard
 * entries of the Xlib emulation (key codes, the modifier map, the
 * characters of a key event) together with the modifier-map record.
 */
#ifndef QV_KEYSYM_H
#define QV_KEYSYM_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The keyboard's modifier map: eight modifiers (Shift, Lock, Control,
 * Mod1 ... Mod5), max_keypermod key codes each, 0 for an empty place. */
typedef struct {
    int max_keypermod;
    KeyCode *modifiermap;
} XModifierKeymap;

typedef struct {
    XPointer compose_ptr;
    int chars_matched;
} XComposeStatus;

/* Keysyms the core names itself. */
#define QV_KEYSYM_MODE_SWITCH 0xff7e
#define QV_KEYSYM_CAPS_LOCK 0xffe5
#define QV_KEYSYM_SHIFT_LOCK 0xffe6
#define QV_KEYSYM_META_L 0xffe7
#define QV_KEYSYM_META_R 0xffe8
#define QV_KEYSYM_ALT_L 0xffe9
#define QV_KEYSYM_ALT_R 0xffea

/* How the Lock modifier is read. */
enum { QV_LOCK_IGNORE = 0, QV_LOCK_CAPS = 1, QV_LOCK_SHIFT = 2 };

/* ---- the core's keysym names and key-event keysyms ---- */
KeySym QvStringToKeysym(const char *name);
const char *QvKeysymToString(KeySym keysym);
KeySym KeysymOfEvent(QvDisplay *dispPtr, XEvent *eventPtr);
void ScanKeyboardModifiers(QvDisplay *dispPtr);

/* ---- the keyboard entries of the emulation ---- */
int XLookupString(XKeyEvent *event, char *buffer, int size, KeySym *keysym, XComposeStatus *status);
KeySym XKeycodeToKeysym(Display *display, KeyCode keycode, int index);
KeyCode XKeysymToKeycode(Display *display, KeySym keysym);
XModifierKeymap *XGetModifierMapping(Display *display);
int XFreeModifiermap(XModifierKeymap *map);
KeySym XStringToKeysym(const char *name);
char *XKeysymToString(KeySym keysym);

#ifdef __cplusplus
}
#endif

#endif
