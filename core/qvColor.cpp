/*
 * The shared colour cache.  Widgets get colours by name or by red, green and
 * blue for a window's colormap and give them back when done; equal requests
 * on one colormap and display share one reference-counted record, whose
 * leading XColor is the handle callers hold.  The port allocates the
 * pixels.  Each colour can have a GC of its own, made on first use and
 * freed with it.  A set of the live records lets the free and GC calls
 * refuse a handle that is stale or was never one, without reading memory
 * that may be gone.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qvBorder.h"

/* Cache keys, compared word by word. */
namespace { // the cache keys are this file's own: other caches have keys of the same names
typedef struct NameKey {
    uintptr_t name; /* the colour name's uid */
    uintptr_t colormap;
    uintptr_t display;
} NameKey;
} // namespace
typedef struct ValueKey {
    uintptr_t red, green, blue;
    uintptr_t colormap;
    uintptr_t display;
} ValueKey;

#define KEY_INTS(T) ((int)(sizeof(T) / sizeof(int)))

static Zel_HashTable nameTable;  /* NameKey -> QvColor */
static Zel_HashTable valueTable; /* ValueKey -> QvColor */
static Zel_HashTable liveColors; /* address of every live QvColor */
static int initialized = 0;

static void ColorInit(void) {
    if (initialized) return;
    initialized = 1;
    Zel_InitHashTable(&nameTable, KEY_INTS(NameKey));
    Zel_InitHashTable(&valueTable, KEY_INTS(ValueKey));
    Zel_InitHashTable(&liveColors, ZEL_ONE_WORD_KEYS);
}

/* Fills a new record from the port and makes it live with one holder. */
static XColor *EnterColor(QvColor *record, QvWindow *win, Zel_HashTable *tablePtr, Zel_HashEntry *entry) {
    int isNew;
    record->magic = QV_COLOR_STAMP;
    record->gc = NULL;
    record->screen = ScreenOfDisplay(win->display, win->screenNum);
    record->colormap = win->atts.colormap;
    record->visual = win->visual;
    record->resourceRefCount = 1;
    record->tablePtr = tablePtr;
    record->hashPtr = entry;
    Zel_SetHashValue(entry, record);
    Zel_CreateHashEntry(&liveColors, (char *)record, &isNew);
    return &record->color;
}

/* The record behind a handle when it is live, else NULL. */
static QvColor *LiveColor(XColor *colorPtr) {
    if (!initialized || colorPtr == NULL || Zel_FindHashEntry(&liveColors, (char *)colorPtr) == NULL) return NULL;
    QvColor *record = (QvColor *)colorPtr;
    return record->magic == QV_COLOR_STAMP ? record : NULL;
}

/*
 * The shared colour of a name (an X colour name, a PM system colour name or
 * a "#" form) in the window's colormap; the caller holds one reference.
 * NULL for a name that means no colour, with "unknown color name" (or
 * "invalid color name" for "#" forms) in the result when there is an
 * interpreter.
 */
XColor *Qv_GetColor(LangInterp *interp, QvWindow *win, Qv_Uid name) {
    NameKey key;
    int isNew;
    ColorInit();
    memset(&key, 0, sizeof key);
    key.name = (uintptr_t)name;
    key.colormap = (uintptr_t)win->atts.colormap;
    key.display = (uintptr_t)win->display;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&nameTable, (char *)&key, &isNew);
    if (!isNew) {
        QvColor *record = (QvColor *)Zel_GetHashValue(entry);
        record->resourceRefCount++;
        return &record->color;
    }
    QvColor *record = QvpGetColor(win, name);
    if (record == NULL) {
        Zel_DeleteHashEntry(entry);
        if (interp != NULL)
            Zel_AppendToResult(interp, name[0] == '#' ? "invalid color name \"" : "unknown color name \"", name, "\"",
                               NULL);
        return NULL;
    }
    return EnterColor(record, win, &nameTable, entry);
}

/*
 * The shared colour of the red, green and blue of *colorPtr in the window's
 * colormap (the nearest the colormap can give); the caller holds one
 * reference.  Never fails.
 */
XColor *Qv_GetColorByValue(QvWindow *win, XColor *colorPtr) {
    ValueKey key;
    int isNew;
    ColorInit();
    memset(&key, 0, sizeof key);
    key.red = colorPtr->red;
    key.green = colorPtr->green;
    key.blue = colorPtr->blue;
    key.colormap = (uintptr_t)win->atts.colormap;
    key.display = (uintptr_t)win->display;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&valueTable, (char *)&key, &isNew);
    if (!isNew) {
        QvColor *record = (QvColor *)Zel_GetHashValue(entry);
        record->resourceRefCount++;
        return &record->color;
    }
    return EnterColor(QvpGetColorByValue(win, colorPtr), win, &valueTable, entry);
}

/*
 * The name a colour was obtained under; for a colour obtained by value (or
 * a handle that is not a live colour) "#rrrrggggbbbb" of its components,
 * in a buffer that the next such call overwrites.
 */
const char *Qv_NameOfColor(XColor *colorPtr) {
    static char text[sizeof "#rrrrggggbbbb"];
    QvColor *record = LiveColor(colorPtr);
    if (record != NULL && record->tablePtr == &nameTable) {
        const NameKey *key = (const NameKey *)Zel_GetHashKey(&nameTable, record->hashPtr);
        return (const char *)key->name;
    }
    snprintf(text, sizeof text, "#%04x%04x%04x", colorPtr->red, colorPtr->green, colorPtr->blue);
    return text;
}

/*
 * Drops one reference to a colour from Qv_GetColor or Qv_GetColorByValue;
 * the last one releases the pixel and the record.  A handle that is not a
 * live colour is fatal.
 */
void Qv_FreeColor(XColor *colorPtr) {
    QvColor *record = LiveColor(colorPtr);
    if (record == NULL) Zel_Panic("Qv_FreeColor called with bogus color");
    if (--record->resourceRefCount > 0) return;
    if (record->gc != NULL) XFreeGC(record->screen->display, record->gc);
    QvpFreeColor(record);
    Zel_DeleteHashEntry(record->hashPtr);
    Zel_DeleteHashEntry(Zel_FindHashEntry(&liveColors, (char *)record));
    record->magic = 0;
    Zel_MemFree(record);
}

/*
 * The colour's own GC, foreground the colour's pixel, made with XCreateGC
 * on the drawable at the first call and freed with the colour; it stays
 * the colour's.  A handle that is not a live colour is fatal.
 */
GC Qv_GCForColor(XColor *colorPtr, Drawable drawable) {
    QvColor *record = LiveColor(colorPtr);
    if (record == NULL) Zel_Panic("Qv_GCForColor called with bogus color");
    if (record->gc == NULL) {
        XGCValues values;
        values.foreground = record->color.pixel;
        record->gc = XCreateGC(record->screen->display, drawable, GCForeground, &values);
    }
    return record->gc;
}
