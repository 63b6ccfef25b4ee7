/*
 * Graphics contexts of the emulation.  A GC is its value record followed
 * by a clip region (OS2GC): XCreateGC fills one from the caller's mask and
 * values, with this platform's defaults for every field the mask leaves
 * out, and the drawing calls read it directly.  XChangeGC and the setters
 * store; there is no server to tell.  A clip region (QvSetRegion) and a clip mask
 * exclude each other, as in X: setting one drops the other.
 */
#include <string.h>
#include "os2Draw.h"

/* The defaults of a new GC, in field order. */
static const XGCValues gcDefaults = {
    GXcopy,       ~0UL, 0, 0xffffff, 0, LineSolid, CapNotLast, JoinMiter, FillSolid, WindingRule, ArcPieSlice,
    None,         None, 0, 0,        0, ClipByChildren, True, 0, 0,         None,        0,           4,
};

/* Copies the fields named by the mask from the values into the GC. */
static void ApplyValues(GC gc, unsigned long mask, const XGCValues *v) {
#define QV_TAKE(bit, field) \
    if (mask & (bit)) gc->field = v->field
    QV_TAKE(GCFunction, function);
    QV_TAKE(GCPlaneMask, plane_mask);
    QV_TAKE(GCForeground, foreground);
    QV_TAKE(GCBackground, background);
    QV_TAKE(GCLineWidth, line_width);
    QV_TAKE(GCLineStyle, line_style);
    QV_TAKE(GCCapStyle, cap_style);
    QV_TAKE(GCJoinStyle, join_style);
    QV_TAKE(GCFillStyle, fill_style);
    QV_TAKE(GCFillRule, fill_rule);
    QV_TAKE(GCArcMode, arc_mode);
    QV_TAKE(GCTile, tile);
    QV_TAKE(GCStipple, stipple);
    QV_TAKE(GCTileStipXOrigin, ts_x_origin);
    QV_TAKE(GCTileStipYOrigin, ts_y_origin);
    QV_TAKE(GCFont, font);
    QV_TAKE(GCSubwindowMode, subwindow_mode);
    QV_TAKE(GCGraphicsExposures, graphics_exposures);
    QV_TAKE(GCClipXOrigin, clip_x_origin);
    QV_TAKE(GCClipYOrigin, clip_y_origin);
    QV_TAKE(GCClipMask, clip_mask);
    QV_TAKE(GCDashOffset, dash_offset);
    QV_TAKE(GCDashList, dashes);
#undef QV_TAKE
}

/* A new GC with the masked values and the defaults elsewhere; the caller
 * owns it and frees it with XFreeGC.  NULL when memory runs out. */
GC XCreateGC(Display *, Drawable, unsigned long mask, XGCValues *values) {
    GC gc = (GC)Zel_MemAlloc(sizeof(OS2GC));
    if (gc == NULL) return NULL;
    *gc = gcDefaults;
    if (values != NULL) ApplyValues(gc, mask, values);
    return gc;
}

/* Drops the GC's clip region, if any. */
static void DropClipRegion(GC gc) {
    OS2GC *record = (OS2GC *)gc;
    if (record->clipRegion != NULL) QvDestroyRegion(record->clipRegion);
    record->clipRegion = NULL;
}

/* Frees a GC from XCreateGC; NULL is ignored. */
int XFreeGC(Display *, GC gc) {
    if (gc == NULL) return 0;
    DropClipRegion(gc);
    Zel_MemFree(gc);
    return 0;
}

/* Stores the fields the mask names, as XCreateGC takes them; a clip mask
 * given here ends a clip region, as XSetClipMask does. */
int XChangeGC(Display *, GC gc, unsigned long mask, XGCValues *values) {
    if (gc == NULL || values == NULL) return 0;
    if (mask & GCClipMask) DropClipRegion(gc);
    ApplyValues(gc, mask, values);
    return 0;
}

/* The setters store their values in the GC; the next drawing call reads
 * them. */
int XSetForeground(Display *, GC gc, unsigned long pixel) {
    gc->foreground = pixel;
    return 0;
}

int XSetBackground(Display *, GC gc, unsigned long pixel) {
    gc->background = pixel;
    return 0;
}

int XSetTSOrigin(Display *, GC gc, int x, int y) {
    gc->ts_x_origin = x;
    gc->ts_y_origin = y;
    return 0;
}

int XSetClipMask(Display *, GC gc, Pixmap pixmap) {
    DropClipRegion(gc);
    gc->clip_mask = pixmap;
    return 0;
}

/*
 * Clips the GC's drawing to a copy of the region (its coordinates relative
 * to the clip origin) in place of any clip mask; XSetClipMask ends it.
 * Copies (XCopyArea) honour it.
 */
void QvSetRegion(Display *, GC gc, QvRegion region) {
    DropClipRegion(gc);
    gc->clip_mask = None;
    QvRegion copy = QvCreateRegion();
    if (copy == NULL) return;
    QvIntersectRegion(region, region, copy);
    ((OS2GC *)gc)->clipRegion = copy;
}

int XSetClipOrigin(Display *, GC gc, int x, int y) {
    gc->clip_x_origin = x;
    gc->clip_y_origin = y;
    return 0;
}
