/*
 * The graphics-context cache.  Widgets ask for a GC by the values they
 * need; every request with the same values (after defaults), display,
 * screen and depth shares one reference-counted GC, made by the emulation's
 * XCreateGC on the first request and freed with the last release.
 */
#include <stdint.h>
#include <string.h>
#include "qvGC.h"

/* The cache key: the 23 values in their record order, then where the GC
 * belongs.  Zero-filled before use, so equal values give equal words. */
typedef struct GCKey {
    XGCValues values;
    Display *display;
    int screenNum;
    int depth;
} GCKey;

namespace { // the cache keys are this file's own: other caches have keys of the same names
typedef struct IdKey {
    uintptr_t display;
    uintptr_t gc;
} IdKey;
} // namespace

/* The record behind each shared GC. */
typedef struct QvGC {
    GC gc;
    Display *display;
    int refCount;
    Zel_HashEntry *valueHashPtr;
} QvGC;

#define KEY_INTS(T) ((int)(sizeof(T) / sizeof(int)))

static Zel_HashTable valueTable; /* GCKey -> QvGC */
static Zel_HashTable idTable;    /* IdKey -> QvGC */
static int initialized = 0;

/* The cache's defaults for values the mask leaves out, in record order. */
static const XGCValues keyDefaults = {
    GXcopy, ~0UL, 0, 1, 0, LineSolid, CapButt, JoinMiter, FillSolid, EvenOddRule, ArcPieSlice, None,
    None,   0,    0, 0, ClipByChildren, True, 0, 0, None, 0, 4,
};

static void GCInit(void) {
    if (initialized) return;
    initialized = 1;
    Zel_InitHashTable(&valueTable, KEY_INTS(GCKey));
    Zel_InitHashTable(&idTable, KEY_INTS(IdKey));
}

/* The key of a request: each value from the caller when its mask bit is
 * set, else the default. */
static void MakeKey(GCKey *key, QvWindow *win, unsigned long mask, const XGCValues *v) {
    memset(key, 0, sizeof *key);
    XGCValues *k = &key->values;
#define QV_VALUE(bit, field) k->field = (mask & (bit)) ? v->field : keyDefaults.field
    QV_VALUE(GCFunction, function);
    QV_VALUE(GCPlaneMask, plane_mask);
    QV_VALUE(GCForeground, foreground);
    QV_VALUE(GCBackground, background);
    QV_VALUE(GCLineWidth, line_width);
    QV_VALUE(GCLineStyle, line_style);
    QV_VALUE(GCCapStyle, cap_style);
    QV_VALUE(GCJoinStyle, join_style);
    QV_VALUE(GCFillStyle, fill_style);
    QV_VALUE(GCFillRule, fill_rule);
    QV_VALUE(GCArcMode, arc_mode);
    QV_VALUE(GCTile, tile);
    QV_VALUE(GCStipple, stipple);
    QV_VALUE(GCTileStipXOrigin, ts_x_origin);
    QV_VALUE(GCTileStipYOrigin, ts_y_origin);
    QV_VALUE(GCFont, font);
    QV_VALUE(GCSubwindowMode, subwindow_mode);
    QV_VALUE(GCGraphicsExposures, graphics_exposures);
    QV_VALUE(GCClipXOrigin, clip_x_origin);
    QV_VALUE(GCClipYOrigin, clip_y_origin);
    QV_VALUE(GCClipMask, clip_mask);
    QV_VALUE(GCDashOffset, dash_offset);
    QV_VALUE(GCDashList, dashes);
#undef QV_VALUE
    key->display = win->display;
    key->screenNum = win->screenNum;
    key->depth = win->depth;
}

/* A new GC for the window's screen and depth: made on the window, on the
 * root when the depths agree, else on a 1 x 1 pixmap of the depth that is
 * freed at once. */
static GC CreateGC(QvWindow *win, unsigned long mask, XGCValues *values) {
    if (win->window != None) return XCreateGC(win->display, win->window, mask, values);
    Window root = RootWindow(win->display, win->screenNum);
    if (win->depth == DefaultDepth(win->display, win->screenNum)) return XCreateGC(win->display, root, mask, values);
    Pixmap pixmap = Qv_GetPixmap(win->display, root, 1, 1, win->depth);
    GC gc = XCreateGC(win->display, pixmap, mask, values);
    Qv_FreePixmap(win->display, pixmap);
    return gc;
}

/*
 * A GC with the values named by the mask (the rest at their defaults) for
 * the window's screen and depth.  The GC is shared: the caller must not
 * change it and gives it back with Qv_FreeGC.
 */
GC Qv_GetGC(QvWindow *win, unsigned long valueMask, XGCValues *valuePtr) {
    GCInit();
    GCKey key;
    MakeKey(&key, win, valueMask, valuePtr);
    int isNew;
    Zel_HashEntry *valueEntry = Zel_CreateHashEntry(&valueTable, (char *)&key, &isNew);
    if (!isNew) {
        QvGC *record = (QvGC *)Zel_GetHashValue(valueEntry);
        record->refCount++;
        return record->gc;
    }
    QvGC *record = (QvGC *)Zel_MemAlloc(sizeof(QvGC));
    record->gc = CreateGC(win, valueMask, &key.values);
    record->display = win->display;
    record->refCount = 1;
    record->valueHashPtr = valueEntry;
    Zel_SetHashValue(valueEntry, record);
    IdKey id = {(uintptr_t)record->display, (uintptr_t)record->gc};
    Zel_HashEntry *idEntry = Zel_CreateHashEntry(&idTable, (char *)&id, &isNew);
    if (!isNew) Zel_Panic("GC already registered in Qv_GetGC");
    Zel_SetHashValue(idEntry, record);
    return record->gc;
}

/* Gives back one hold on a GC from Qv_GetGC; the last frees it.  A GC the
 * cache does not know is fatal. */
void Qv_FreeGC(Display *display, GC gc) {
    if (!initialized) Zel_Panic("Qv_FreeGC called before Qv_GetGC");
    IdKey id = {(uintptr_t)display, (uintptr_t)gc};
    Zel_HashEntry *idEntry = Zel_FindHashEntry(&idTable, (char *)&id);
    if (idEntry == NULL) Zel_Panic("Qv_FreeGC received unknown gc argument");
    QvGC *record = (QvGC *)Zel_GetHashValue(idEntry);
    if (--record->refCount > 0) return;
    Qv_FreeXId(record->display, XGContextFromGC(record->gc));
    XFreeGC(record->display, record->gc);
    Zel_DeleteHashEntry(record->valueHashPtr);
    Zel_DeleteHashEntry(idEntry);
    Zel_MemFree(record);
}
