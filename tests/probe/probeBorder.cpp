/*
 * 3-D borders, bevels, focus rings and shared bitmaps as Qv::Probe shows
 * them to t/borders.t: each XSUB calls table entries and hands back their
 * answers, the records' fields and the interpreter's result.  Borders,
 * colours, GCs and pixmaps travel to Perl as integers; pixels are read
 * back with Qv::Probe::pixels.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("usage: %s", usage)

static Qv_3DBorder BorderArg(pTHX_ SV *sv) { return INT2PTR(Qv_3DBorder, SvIV(sv)); }

/* Pushes the answer (undef for 0) and the interpreter's result, which is
 * emptied for the next call. */
static SV **PushAnswer(pTHX_ SV **sp, IV answer, LangInterp *interp) {
    XPUSHs(answer ? sv_2mortal(newSViv(answer)) : &PL_sv_undef);
    XPUSHs(interp ? sv_2mortal(newSVpv(Zel_GetResult(interp), 0)) : &PL_sv_undef);
    if (interp) Zel_ResetResult(interp);
    return sp;
}

/* ---- borders ---- */

/* border_get(interp or undef, win, name): (border or undef, result). */
XS(XS_probe_border_get) {
    ARGS(3, "border_get(interp, win, name)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    Qv_3DBorder border = Qv_Get3DBorder(interp, WinArg(aTHX_ ST(1)), Qv_InternString(SvPV_nolen(ST(2))));
    SP -= items;
    SP = PushAnswer(aTHX_ SP, PTR2IV(border), interp);
    PUTBACK;
}

XS(XS_probe_border_free) {
    ARGS(1, "border_free(border)");
    Qv_Free3DBorder(BorderArg(aTHX_ ST(0)));
    XSRETURN_EMPTY;
}

/* The 16-bit components and pixel of a colour as a hash, or undef. */
static SV *ColorValue(pTHX_ const XColor *c) {
    if (c == NULL) return newSV(0);
    HV *hv = newHV();
    (void)hv_stores(hv, "pixel", newSVuv(c->pixel));
    (void)hv_stores(hv, "red", newSVuv(c->red));
    (void)hv_stores(hv, "green", newSVuv(c->green));
    (void)hv_stores(hv, "blue", newSVuv(c->blue));
    return newRV_noinc((SV *)hv);
}

/* border_info(border): the record's fields, with its name and colour as
 * the entries give them. */
XS(XS_probe_border_info) {
    ARGS(1, "border_info(border)");
    Qv_3DBorder b = BorderArg(aTHX_ ST(0));
    HV *hv = newHV();
    (void)hv_stores(hv, "refs", newSViv(b->resourceRefCount));
    (void)hv_stores(hv, "name", newSVpv(Qv_NameOf3DBorder(b), 0));
    (void)hv_stores(hv, "color", newSViv(PTR2IV(Qv_3DBorderColor(b))));
    (void)hv_stores(hv, "bg", ColorValue(aTHX_ b->bgColorPtr));
    (void)hv_stores(hv, "dark", ColorValue(aTHX_ b->darkColorPtr));
    (void)hv_stores(hv, "light", ColorValue(aTHX_ b->lightColorPtr));
    (void)hv_stores(hv, "shadow", newSVuv(b->shadow));
    (void)hv_stores(hv, "bg_gc", newSViv(PTR2IV(b->bgGC)));
    (void)hv_stores(hv, "dark_gc", newSViv(PTR2IV(b->darkGC)));
    (void)hv_stores(hv, "light_gc", newSViv(PTR2IV(b->lightGC)));
    (void)hv_stores(hv, "solid_gc", newSViv(PTR2IV(b->solidGC)));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* border_gc(win, border, which[, depth[, map entries]]): Qv_3DBorderGC,
 * with the window pretending to the given depth, and its visual to the
 * given colormap size, for the call. */
XS(XS_probe_border_gc) {
    ARGS(3, "border_gc(win, border, which[, depth[, map entries]])");
    QvWindow *win = WinArg(aTHX_ ST(0));
    int depth = win->depth, entries = win->visual->map_entries;
    if (items > 3) win->depth = (int)SvIV(ST(3));
    if (items > 4) win->visual->map_entries = (int)SvIV(ST(4));
    GC gc = Qv_3DBorderGC(win, BorderArg(aTHX_ ST(1)), (int)SvIV(ST(2)));
    win->depth = depth;
    win->visual->map_entries = entries;
    XSRETURN_IV(PTR2IV(gc));
}

/* The X points of a flat list of numbers. */
static int PointsArg(pTHX_ SV **args, int n, XPoint *points, int max) {
    int count = 0;
    for (int i = 0; i + 1 < n && count < max; i += 2, count++) {
        points[count].x = (short)SvIV(args[i]);
        points[count].y = (short)SvIV(args[i + 1]);
    }
    return count;
}

/*
 * border_draw(win, drawable, border, op, numbers...): rect and fill take
 * (x, y, width, height, border width, relief); poly and fillpoly (border
 * width, relief, x, y, ...); vbevel (x, y, width, height, left, relief);
 * hbevel (x, y, width, height, left in, right in, top, relief).
 */
XS(XS_probe_border_draw) {
    ARGS(4, "border_draw(win, drawable, border, op, ...)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    Drawable d = (Drawable)SvIV(ST(1));
    Qv_3DBorder b = BorderArg(aTHX_ ST(2));
    const char *op = SvPV_nolen(ST(3));
    int a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 4; i < items && i < 12; i++) a[i - 4] = (int)SvIV(ST(i));
    XPoint points[64];
    int n = items > 6 ? PointsArg(aTHX_ &ST(6), items - 6, points, 64) : 0;
    if (!strcmp(op, "rect")) Qv_Draw3DRectangle(win, d, b, a[0], a[1], a[2], a[3], a[4], a[5]);
    else if (!strcmp(op, "fill")) Qv_Fill3DRectangle(win, d, b, a[0], a[1], a[2], a[3], a[4], a[5]);
    else if (!strcmp(op, "poly")) Qv_Draw3DPolygon(win, d, b, points, n, a[0], a[1]);
    else if (!strcmp(op, "fillpoly")) Qv_Fill3DPolygon(win, d, b, points, n, a[0], a[1]);
    else if (!strcmp(op, "vbevel")) Qv_3DVerticalBevel(win, d, b, a[0], a[1], a[2], a[3], a[4], a[5]);
    else if (!strcmp(op, "hbevel")) Qv_3DHorizontalBevel(win, d, b, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    else croak("unknown border op %s", op);
    XSRETURN_EMPTY;
}

/* background_from_border(win, border): the window's background pixel after
 * Qv_SetBackgroundFromBorder. */
XS(XS_probe_background_from_border) {
    ARGS(2, "background_from_border(win, border)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    Qv_SetBackgroundFromBorder(win, BorderArg(aTHX_ ST(1)));
    XSRETURN_UV(win->atts.background_pixel);
}

/* gc_for_color(colour, drawable): the colour's own GC. */
XS(XS_probe_gc_for_color) {
    ARGS(2, "gc_for_color(colour, drawable)");
    XSRETURN_IV(PTR2IV(Qv_GCForColor(INT2PTR(XColor *, SvIV(ST(0))), (Drawable)SvIV(ST(1)))));
}

/* focus_ring(win, gc, width, drawable[, padding]): the inset ring with a
 * padding, Qv_DrawFocusHighlight without. */
XS(XS_probe_focus_ring) {
    ARGS(4, "focus_ring(win, gc, width, drawable[, padding])");
    QvWindow *win = WinArg(aTHX_ ST(0));
    GC gc = INT2PTR(GC, SvIV(ST(1)));
    if (items > 4) QvDrawInsetFocusHighlight(win, gc, (int)SvIV(ST(2)), (Drawable)SvIV(ST(3)), (int)SvIV(ST(4)));
    else Qv_DrawFocusHighlight(win, gc, (int)SvIV(ST(2)), (Drawable)SvIV(ST(3)));
    XSRETURN_EMPTY;
}

/* ---- bitmaps ---- */

/* A copy of the bytes that lives as long as the process, as the bitmap
 * entries want of their callers. */
static const char *LastingBytes(pTHX_ SV *sv) {
    STRLEN length;
    const char *bytes = SvPV(sv, length);
    char *copy = (char *)malloc(length + 1);
    memcpy(copy, bytes, length + 1);
    return copy;
}

/* bitmap_get(interp or undef, win, name): (bitmap or undef, result). */
XS(XS_probe_bitmap_get) {
    ARGS(3, "bitmap_get(interp, win, name)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    Pixmap bitmap = Qv_GetBitmap(interp, WinArg(aTHX_ ST(1)), Qv_InternString(SvPV_nolen(ST(2))));
    SP -= items;
    SP = PushAnswer(aTHX_ SP, (IV)bitmap, interp);
    PUTBACK;
}

/* bitmap_define(interp or undef, name, bytes, width, height): (status,
 * result); the bytes are copied into lasting storage first. */
XS(XS_probe_bitmap_define) {
    ARGS(5, "bitmap_define(interp, name, bytes, width, height)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    int status = Qv_DefineBitmap(interp, Qv_InternString(SvPV_nolen(ST(1))), LastingBytes(aTHX_ ST(2)),
                                 (int)SvIV(ST(3)), (int)SvIV(ST(4)));
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(interp ? sv_2mortal(newSVpv(Zel_GetResult(interp), 0)) : &PL_sv_undef);
    if (interp) Zel_ResetResult(interp);
    PUTBACK;
}

/* lasting_bytes(bytes): the address of a lasting copy, for bitmap_from_data. */
XS(XS_probe_lasting_bytes) {
    ARGS(1, "lasting_bytes(bytes)");
    XSRETURN_IV(PTR2IV(LastingBytes(aTHX_ ST(0))));
}

/* bitmap_from_data(interp or undef, win, address, width, height): (bitmap or
 * undef, result). */
XS(XS_probe_bitmap_of_data) {
    ARGS(5, "bitmap_of_data(interp, win, address, width, height)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    Pixmap bitmap = Qv_GetBitmapFromData(interp, WinArg(aTHX_ ST(1)), INT2PTR(const char *, SvIV(ST(2))),
                                         (int)SvIV(ST(3)), (int)SvIV(ST(4)));
    SP -= items;
    SP = PushAnswer(aTHX_ SP, (IV)bitmap, interp);
    PUTBACK;
}

XS(XS_probe_bitmap_name) {
    ARGS(2, "bitmap_name(win, bitmap)");
    ST(0) = sv_2mortal(newSVpv(Qv_NameOfBitmap(WinArg(aTHX_ ST(0))->display, (Pixmap)SvIV(ST(1))), 0));
    XSRETURN(1);
}

/* bitmap_size(win, bitmap): width, height. */
XS(XS_probe_bitmap_size) {
    ARGS(2, "bitmap_size(win, bitmap)");
    int width = -1, height = -1;
    Qv_SizeOfBitmap(WinArg(aTHX_ ST(0))->display, (Pixmap)SvIV(ST(1)), &width, &height);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(width)));
    XPUSHs(sv_2mortal(newSViv(height)));
    PUTBACK;
}

XS(XS_probe_bitmap_free) {
    ARGS(2, "bitmap_free(win, bitmap)");
    Qv_FreeBitmap(WinArg(aTHX_ ST(0))->display, (Pixmap)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

/* predefined_bitmap(name): (width, height) from the published table, or
 * nothing for a name it does not hold. */
XS(XS_probe_predefined_bitmap) {
    ARGS(1, "predefined_bitmap(name)");
    Zel_HashTable *table = QvintVtabPtr->V_Qv_PredefinedBitmapTable;
    Zel_HashEntry *entry = Zel_FindHashEntry(table, Qv_InternString(SvPV_nolen(ST(0))));
    SP -= items;
    if (entry != NULL) {
        const QvPredefBitmap *predef = (const QvPredefBitmap *)Zel_GetHashValue(entry);
        XPUSHs(sv_2mortal(newSViv(predef->width)));
        XPUSHs(sv_2mortal(newSViv(predef->height)));
    }
    PUTBACK;
}

/* read_bitmap_file(win, file): status, width, height, bitmap, hot x, hot y
 * (the outputs start at 99). */
XS(XS_probe_read_bitmap_file) {
    ARGS(2, "read_bitmap_file(win, file)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    unsigned int width = 99, height = 99;
    Pixmap bitmap = 99;
    int hotX = 99, hotY = 99;
    int status = XReadBitmapFile(win->display, win->window, SvPV_nolen(ST(1)), &width, &height, &bitmap, &hotX,
                                 &hotY);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(sv_2mortal(newSViv((IV)width)));
    XPUSHs(sv_2mortal(newSViv((IV)height)));
    XPUSHs(sv_2mortal(newSViv((IV)bitmap)));
    XPUSHs(sv_2mortal(newSViv(hotX)));
    XPUSHs(sv_2mortal(newSViv(hotY)));
    PUTBACK;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} borderXSUBs[] = {
    {"Qv::Probe::border_get", XS_probe_border_get},
    {"Qv::Probe::border_free", XS_probe_border_free},
    {"Qv::Probe::border_info", XS_probe_border_info},
    {"Qv::Probe::border_gc", XS_probe_border_gc},
    {"Qv::Probe::border_draw", XS_probe_border_draw},
    {"Qv::Probe::background_from_border", XS_probe_background_from_border},
    {"Qv::Probe::gc_for_color", XS_probe_gc_for_color},
    {"Qv::Probe::focus_ring", XS_probe_focus_ring},
    {"Qv::Probe::bitmap_get", XS_probe_bitmap_get},
    {"Qv::Probe::bitmap_define", XS_probe_bitmap_define},
    {"Qv::Probe::lasting_bytes", XS_probe_lasting_bytes},
    {"Qv::Probe::bitmap_of_data", XS_probe_bitmap_of_data},
    {"Qv::Probe::bitmap_name", XS_probe_bitmap_name},
    {"Qv::Probe::bitmap_size", XS_probe_bitmap_size},
    {"Qv::Probe::bitmap_free", XS_probe_bitmap_free},
    {"Qv::Probe::predefined_bitmap", XS_probe_predefined_bitmap},
    {"Qv::Probe::read_bitmap_file", XS_probe_read_bitmap_file},
};

extern "C" void ProbeBorderBoot(pTHX) {
    for (size_t i = 0; i < sizeof borderXSUBs / sizeof borderXSUBs[0]; i++)
        newXS(borderXSUBs[i].name, borderXSUBs[i].xsub, __FILE__);
}
