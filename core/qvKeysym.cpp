/*
 * Keysym names and the keysym of a key event.  The names come from the
 * core's own table, read once into two hash tables (name to keysym, keysym
 * to name; a keysym with several names keeps the last).  The keysym of a
 * key event follows the display's modifier information, which is rescanned
 * from the keyboard's modifier map whenever it is stale: which modifier bits
 * carry Mode_switch, Meta and Alt, how Lock is read, and which key codes are
 * modifier keys.
 */
#include <string.h>
#include "qvKeysym.h"

typedef struct KeysymName {
    const char *name;
    KeySym keysym;
} KeysymName;

static const KeysymName keysymNames[] = {
#include "qvKeysymTable.inc"
};

static int tablesBuilt = 0;
static Zel_HashTable nameToKeysym;  /* string keys -> keysym */
static Zel_HashTable keysymToName;  /* keysym -> name (the first table's key) */

/* Builds both lookup tables from the name table on first use. */
static void BuildKeysymTables(void) {
    if (tablesBuilt) return;
    tablesBuilt = 1;
    Zel_InitHashTable(&nameToKeysym, ZEL_STRING_KEYS);
    Zel_InitHashTable(&keysymToName, ZEL_ONE_WORD_KEYS);
    for (size_t i = 0; i < sizeof keysymNames / sizeof keysymNames[0]; i++) {
        int isNew;
        Zel_HashEntry *byName = Zel_CreateHashEntry(&nameToKeysym, keysymNames[i].name, &isNew);
        Zel_SetHashValue(byName, keysymNames[i].keysym);
        Zel_HashEntry *byKeysym = Zel_CreateHashEntry(&keysymToName, (char *)keysymNames[i].keysym, &isNew);
        Zel_SetHashValue(byKeysym, Zel_GetHashKey(&nameToKeysym, byName));
    }
}

/*
 * The keysym of a name: a name of the table; else a single character whose
 * code is a named keysym; else what the display layer knows (nothing on
 * this platform).  0 for no keysym.
 */
KeySym QvStringToKeysym(const char *name) {
    BuildKeysymTables();
    Zel_HashEntry *entry = Zel_FindHashEntry(&nameToKeysym, name);
    if (entry != NULL) return (KeySym)Zel_GetHashValue(entry);
    if (name[0] != '\0' && name[1] == '\0') {
        KeySym code = (unsigned char)name[0];
        if (QvKeysymToString(code) != NULL) return code;
    }
    return XStringToKeysym(name);
}

/* The name of a keysym (the table's last name for it), or NULL. */
const char *QvKeysymToString(KeySym keysym) {
    BuildKeysymTables();
    Zel_HashEntry *entry = Zel_FindHashEntry(&keysymToName, (char *)keysym);
    if (entry != NULL) return (const char *)Zel_GetHashValue(entry);
    return XKeysymToString(keysym);
}

/* Is the keysym an upper-case Latin-1 letter? */
static int IsUpperLetter(KeySym keysym) {
    return (keysym >= 65 && keysym <= 90) || (keysym >= 192 && keysym <= 214) || (keysym >= 216 && keysym <= 222);
}

/*
 * The keysym a key event stands for: the column of its key code chosen by
 * Mode_switch and Shift (or Lock unless Lock is ignored); Caps Lock shifts
 * letters only; a key without a shifted keysym gives its unshifted one.
 */
KeySym KeysymOfEvent(QvDisplay *dispPtr, XEvent *eventPtr) {
    if (dispPtr->bindInfoStale) ScanKeyboardModifiers(dispPtr);
    XKeyEvent *key = &eventPtr->xkey;
    int index = (key->state & dispPtr->modeModMask) ? 2 : 0;
    if ((key->state & ShiftMask) || ((key->state & LockMask) && dispPtr->lockUsage != QV_LOCK_IGNORE)) index++;
    KeySym keysym = XKeycodeToKeysym(key->display, (KeyCode)key->keycode, index);
    if ((index & 1) && !(key->state & ShiftMask) && dispPtr->lockUsage == QV_LOCK_CAPS && !IsUpperLetter(keysym)) {
        index--;
        keysym = XKeycodeToKeysym(key->display, (KeyCode)key->keycode, index);
    }
    if ((index & 1) && keysym == NoSymbol) keysym = XKeycodeToKeysym(key->display, (KeyCode)key->keycode, index - 1);
    return keysym;
}

/* The lock usage that the Lock modifier's key codes announce. */
static int LockUsageOf(Display *display, const XModifierKeymap *map) {
    const KeyCode *codes = map->modifiermap + map->max_keypermod * 1;
    for (int i = 0; i < map->max_keypermod; i++) {
        if (codes[i] == 0) continue;
        KeySym keysym = XKeycodeToKeysym(display, codes[i], 0);
        if (keysym == QV_KEYSYM_SHIFT_LOCK) return QV_LOCK_SHIFT;
        if (keysym == QV_KEYSYM_CAPS_LOCK) return QV_LOCK_CAPS;
    }
    return QV_LOCK_IGNORE;
}

/* Adds a key code to the display's modifier key codes unless present; the
 * array starts with room for 20 and doubles. */
static void AddModKeyCode(QvDisplay *dispPtr, KeyCode code, int *room) {
    for (int i = 0; i < dispPtr->numModKeyCodes; i++)
        if (dispPtr->modKeyCodes[i] == code) return;
    if (dispPtr->numModKeyCodes == *room) {
        *room *= 2;
        dispPtr->modKeyCodes = (KeyCode *)Zel_MemRealloc(dispPtr->modKeyCodes, (long)(*room * sizeof(KeyCode)));
    }
    dispPtr->modKeyCodes[dispPtr->numModKeyCodes++] = code;
}

/*
 * Rescans the keyboard's modifier map into the display record: the lock
 * usage, the Mode_switch, Meta and Alt masks and the modifier key codes.
 */
void ScanKeyboardModifiers(QvDisplay *dispPtr) {
    Display *display = dispPtr->display;
    dispPtr->bindInfoStale = 0;
    XModifierKeymap *map = XGetModifierMapping(display);
    dispPtr->lockUsage = LockUsageOf(display, map);
    dispPtr->modeModMask = dispPtr->metaModMask = dispPtr->altModMask = 0;
    if (dispPtr->modKeyCodes != NULL) Zel_MemFree(dispPtr->modKeyCodes);
    int room = 20;
    dispPtr->modKeyCodes = (KeyCode *)Zel_MemAlloc((long)(room * sizeof(KeyCode)));
    dispPtr->numModKeyCodes = 0;
    for (int g = 0; g < 8; g++) {
        for (int i = 0; i < map->max_keypermod; i++) {
            KeyCode code = map->modifiermap[g * map->max_keypermod + i];
            if (code == 0) continue;
            KeySym keysym = XKeycodeToKeysym(display, code, 0);
            if (keysym == QV_KEYSYM_MODE_SWITCH) dispPtr->modeModMask |= 1u << g;
            if (keysym == QV_KEYSYM_META_L || keysym == QV_KEYSYM_META_R) dispPtr->metaModMask |= 1u << g;
            if (keysym == QV_KEYSYM_ALT_L || keysym == QV_KEYSYM_ALT_R) dispPtr->altModMask |= 1u << g;
            AddModKeyCode(dispPtr, code, &room);
        }
    }
    XFreeModifiermap(map);
}
