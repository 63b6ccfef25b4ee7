/*
 * The keyboard of the PM port.  Key codes are made from WM_CHAR messages:
 * a PM virtual key (1 to 0x3f) for messages with KC_VIRTUALKEY, else 0x100
 * plus the low byte of the character.  Key codes 0x121 to 0x1ff stand for
 * the Latin-1 keysyms 33 to 255; virtual keys map to keysyms through one
 * table read from the top in both directions.  The modifier map has one key
 * per modifier, the same assignment the message translation uses for the
 * state bits.  Keysym names are the core's own; the emulation knows none.
 */
#include <string.h>
#include "os2Int.h"
#include "qvKeysym.h"

/* Virtual keys and their keysyms; the first match wins either way, so
 * Return maps back to VK_NEWLINE. */
static const struct {
    ULONG vk;
    ULONG keysym;
} OS2VirtualKeyTable[] = {
    {VK_BREAK, 0xff69},     {VK_BACKSPACE, 0xff08}, {VK_TAB, 0xff09},      {VK_CLEAR, 0xff0b},
    {VK_NEWLINE, 0xff0d},   {VK_ENTER, 0xff0d},     {VK_SHIFT, 0xffe1},    {VK_CTRL, 0xffe3},
    {VK_ALT, 0xffe9},       {VK_ALTGRAF, 0xffea},   {VK_PAUSE, 0xff13},    {VK_CAPSLOCK, 0xffe5},
    {VK_ESC, 0xff1b},       {VK_SPACE, 0x20},       {VK_PAGEUP, 0xff55},   {VK_PAGEDOWN, 0xff56},
    {VK_END, 0xff57},       {VK_HOME, 0xff50},      {VK_LEFT, 0xff51},     {VK_UP, 0xff52},
    {VK_RIGHT, 0xff53},     {VK_DOWN, 0xff54},      {VK_PRINTSCRN, 0xff61}, {VK_INSERT, 0xff63},
    {VK_DELETE, 0xffff},    {0x20, 0xffbe},         {0x21, 0xffbf},        {0x22, 0xffc0},
    {0x23, 0xffc1},         {0x24, 0xffc2},         {0x25, 0xffc3},        {0x26, 0xffc4},
    {0x27, 0xffc5},         {0x28, 0xffc6},         {0x29, 0xffc7},        {0x2a, 0xffc8},
    {0x2b, 0xffc9},         {0x2c, 0xffca},         {0x2d, 0xffcb},        {0x2e, 0xffcc},
    {0x2f, 0xffcd},         {0x30, 0xffce},         {0x31, 0xffcf},        {0x32, 0xffd0},
    {0x33, 0xffd1},         {0x34, 0xffd2},         {0x35, 0xffd3},        {0x36, 0xffd4},
    {0x37, 0xffd5},         {VK_NUMLOCK, 0xff7f},   {VK_SCRLLOCK, 0xff14}, {0, 0},
};

/* The modifier map's key codes, Shift, Lock, Control, Mod1 ... Mod5. */
static const KeyCode modifierKeys[8] = {VK_SHIFT, VK_CAPSLOCK, VK_CTRL, VK_NUMLOCK, VK_F10, VK_SCRLLOCK, VK_ALT, 0};

/* Key codes of characters: 0x100 plus the low byte; those from here on
 * name their Latin-1 keysym. */
#define CHAR_KEYCODE_BASE 0x100
#define FIRST_LATIN1_KEYCODE 0x121
#define LAST_KEYCODE 0x1ff

/*
 * The key code of a WM_CHAR message: the virtual key with KC_VIRTUALKEY
 * (Shift+Tab's VK_BACKTAB reporting VK_TAB), else 0x100 | the character's
 * low byte.
 */
unsigned int OS2KeyCode(USHORT flags, USHORT ch, USHORT vk) {
    if (flags & KC_VIRTUALKEY) return (vk == VK_BACKTAB && (flags & KC_SHIFT)) ? VK_TAB : vk;
    return CHAR_KEYCODE_BASE | (ch & 0xff);
}

/* Copies up to size characters of the key event into the buffer (no
 * terminating zero) and returns their number; the keysym reads NoSymbol. */
int XLookupString(XKeyEvent *event, char *buffer, int size, KeySym *keysym, XComposeStatus *) {
    if (keysym != NULL) *keysym = NoSymbol;
    int count = event->keyCharCount < size ? event->keyCharCount : size;
    if (count <= 0 || buffer == NULL) return 0;
    memcpy(buffer, event->keyChars, (size_t)count);
    return count;
}

/* The keysym of a key code; every column is the same key. */
KeySym XKeycodeToKeysym(Display *, KeyCode keycode, int) {
    if (keycode >= FIRST_LATIN1_KEYCODE && keycode <= LAST_KEYCODE) return keycode - CHAR_KEYCODE_BASE;
    for (int i = 0; OS2VirtualKeyTable[i].vk != 0; i++)
        if (OS2VirtualKeyTable[i].vk == keycode) return OS2VirtualKeyTable[i].keysym;
    return NoSymbol;
}

/* The key code of a keysym: a character's key for 32 to 255, else the
 * first virtual key of the table with that keysym, else 0. */
KeyCode XKeysymToKeycode(Display *, KeySym keysym) {
    if (keysym >= 32 && keysym <= 255) return (KeyCode)(CHAR_KEYCODE_BASE + keysym);
    for (int i = 0; OS2VirtualKeyTable[i].vk != 0; i++)
        if (OS2VirtualKeyTable[i].keysym == keysym) return (KeyCode)OS2VirtualKeyTable[i].vk;
    return 0;
}

/* A new modifier map, one key code per modifier; XFreeModifiermap frees it. */
XModifierKeymap *XGetModifierMapping(Display *) {
    XModifierKeymap *map = (XModifierKeymap *)Zel_MemAlloc(sizeof(XModifierKeymap));
    map->max_keypermod = 1;
    map->modifiermap = (KeyCode *)Zel_MemAlloc((long)sizeof modifierKeys);
    memcpy(map->modifiermap, modifierKeys, sizeof modifierKeys);
    return map;
}

int XFreeModifiermap(XModifierKeymap *map) {
    if (map == NULL) return 0;
    Zel_MemFree(map->modifiermap);
    Zel_MemFree(map);
    return 0;
}

/* The emulation has no keysym names of its own. */
KeySym XStringToKeysym(const char *) { return NoSymbol; }
char *XKeysymToString(KeySym) { return NULL; }
