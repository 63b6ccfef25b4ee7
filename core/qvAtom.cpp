/*
 * Atoms: per-display tables from names to atoms and back.  The first use on
 * a display enters the predefined atoms; a new name gets its number from the
 * display layer.  Names stay valid as long as the display: they are the keys
 * of the name table and are never removed.
 */
#include "qvAtom.h"

/* The predefined atoms, atom i at index i - 1. */
static const char *const predefinedAtoms[QV_PREDEFINED_ATOMS] = {
    "PRIMARY", "SECONDARY", "ARC", "ATOM", "BITMAP", "CARDINAL", "COLORMAP", "CURSOR",
    "CUT_BUFFER0", "CUT_BUFFER1", "CUT_BUFFER2", "CUT_BUFFER3", "CUT_BUFFER4", "CUT_BUFFER5", "CUT_BUFFER6",
    "CUT_BUFFER7", "DRAWABLE", "FONT", "INTEGER", "PIXMAP", "POINT", "RECTANGLE", "RESOURCE_MANAGER",
    "RGB_COLOR_MAP", "RGB_BEST_MAP", "RGB_BLUE_MAP", "RGB_DEFAULT_MAP", "RGB_GRAY_MAP", "RGB_GREEN_MAP",
    "RGB_RED_MAP", "STRING", "VISUALID", "WINDOW", "WM_COMMAND", "WM_HINTS", "WM_CLIENT_MACHINE",
    "WM_ICON_NAME", "WM_ICON_SIZE", "WM_NAME", "WM_NORMAL_HINTS", "WM_SIZE_HINTS", "WM_ZOOM_HINTS",
    "MIN_SPACE", "NORM_SPACE", "MAX_SPACE", "END_SPACE", "SUPERSCRIPT_X", "SUPERSCRIPT_Y", "SUBSCRIPT_X",
    "SUBSCRIPT_Y", "UNDERLINE_POSITION", "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT",
    "ITALIC_ANGLE", "X_HEIGHT", "QUAD_WIDTH", "WEIGHT", "POINT_SIZE", "RESOLUTION", "COPYRIGHT", "NOTICE",
    "FONT_NAME", "FAMILY_NAME", "FULL_NAME", "CAP_HEIGHT", "WM_CLASS", "WM_TRANSIENT_FOR",
};

/* The name an atom without a name reads as; never entered in the tables. */
static const char badAtomName[] = "?bad atom?";

/* Enters name -> atom (replacing an earlier atom of that name) and
 * atom -> name; returns the stored name. */
static const char *EnterAtom(QvDisplay *dispPtr, const char *name, Atom atom) {
    int isNew;
    Zel_HashEntry *byName = Zel_CreateHashEntry(&dispPtr->nameTable, name, &isNew);
    Zel_SetHashValue(byName, atom);
    const char *stored = Zel_GetHashKey(&dispPtr->nameTable, byName);
    Zel_HashEntry *byAtom = Zel_CreateHashEntry(&dispPtr->atomTable, (char *)atom, &isNew);
    Zel_SetHashValue(byAtom, stored);
    return stored;
}

/* Initialises the display's tables with the predefined atoms, once. */
static void InitAtoms(QvDisplay *dispPtr) {
    if (dispPtr->atomInit) return;
    dispPtr->atomInit = 1;
    Zel_InitHashTable(&dispPtr->nameTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&dispPtr->atomTable, ZEL_ONE_WORD_KEYS);
    for (Atom atom = 1; atom <= QV_PREDEFINED_ATOMS; atom++) {
        if (Zel_FindHashEntry(&dispPtr->atomTable, (char *)atom) != NULL) continue;
        EnterAtom(dispPtr, predefinedAtoms[atom - 1], atom);
    }
}

/*
 * The atom of a name on the window's display: the cached one, or a new one
 * from the display layer, entered in both directions.
 */
Atom Qv_InternAtom(QvWindow *win, const char *name) {
    QvDisplay *dispPtr = win->dispPtr;
    InitAtoms(dispPtr);
    Zel_HashEntry *entry = Zel_FindHashEntry(&dispPtr->nameTable, name);
    if (entry != NULL) return (Atom)Zel_GetHashValue(entry);
    Atom atom = XInternAtom(dispPtr->display, name, False);
    EnterAtom(dispPtr, name, atom);
    return atom;
}

/*
 * The name of an atom on the window's display: the cached one, else the
 * display layer's (copied into the tables and freed); an atom without a
 * name reads "?bad atom?", which is not cached, so a later name for that
 * number is still learnt.  The text stays valid as long as the display.
 */
const char *Qv_GetAtomName(QvWindow *win, Atom atom) {
    QvDisplay *dispPtr = win->dispPtr;
    InitAtoms(dispPtr);
    Zel_HashEntry *entry = Zel_FindHashEntry(&dispPtr->atomTable, (char *)atom);
    if (entry != NULL) return (const char *)Zel_GetHashValue(entry);
    char *name = XGetAtomName(dispPtr->display, atom);
    if (name == NULL) return badAtomName;
    const char *stored = EnterAtom(dispPtr, name, atom);
    XFree(name);
    return stored;
}
