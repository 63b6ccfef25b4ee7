/*
 * Drawing as Qv::Probe shows it to Perl tests: pixmaps, GCs made directly
 * or through the GC cache, every Xlib drawing call by name, image puts,
 * regions, window scrolling, cursors and display error handlers, all
 * reached through the tables; and the pixels of a pixmap or window read
 * back through the platform driver, in X order (top row first).  Drawables,
 * GCs, regions and cursors travel to Perl as integers.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "../../os2/os2Draw.h"
#include "../../os2/os2Color.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

// Expands to dXSARGS plus a minimum-count check, so it has to stand first in an XSUB, before ST()
// or items is used. Only too few arguments croak; extra ones are accepted, which is how draw takes
// its open-ended list and gc_set its optional last number.
#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

// The interpreter pointer is the address of the hash behind the reference. No reference count is
// taken, so the result is good only while Perl still holds that hash. Anything but a hash
// reference croaks.
static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

// A missing key and an undefined value both give the fallback, while a defined 0 is returned as 0.
// The fetch does not create the key, so reading leaves the caller's hash as it was.
static IV HashIV(pTHX_ HV *hv, const char *key, IV fallback) {
    SV **svp = hv_fetch(hv, key, (I32)strlen(key), 0);
    return svp && SvOK(*svp) ? SvIV(*svp) : fallback;
}

// The returned hash is borrowed from the caller's reference and must not be released here.
static HV *HashArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not a hash");
    return (HV *)SvRV(ref);
}

/* The GC fields by name, with their mask bits. */
#define GC_FIELDS(X)                                                                                           \
    X(function, GCFunction) X(plane_mask, GCPlaneMask) X(foreground, GCForeground) X(background, GCBackground) \
    X(line_width, GCLineWidth) X(line_style, GCLineStyle) X(cap_style, GCCapStyle) X(join_style, GCJoinStyle)  \
    X(fill_style, GCFillStyle) X(fill_rule, GCFillRule) X(arc_mode, GCArcMode) X(tile, GCTile)                 \
    X(stipple, GCStipple) X(ts_x_origin, GCTileStipXOrigin) X(ts_y_origin, GCTileStipYOrigin) X(font, GCFont)  \
    X(subwindow_mode, GCSubwindowMode) X(graphics_exposures, GCGraphicsExposures)                              \
    X(clip_x_origin, GCClipXOrigin) X(clip_y_origin, GCClipYOrigin) X(clip_mask, GCClipMask)                   \
    X(dash_offset, GCDashOffset) X(dashes, GCDashList)

/* The values and mask a hash of field names gives. */
static unsigned long ValuesFromHash(pTHX_ HV *hv, XGCValues *v) {
    unsigned long mask = 0;
    // Fields that the hash does not name stay zero, and their mask bits stay clear.
    memset(v, 0, sizeof *v);
// The test is for existence, not definedness: {line_width => 3, foreground => undef} gives
// GCLineWidth|GCForeground with foreground 0. The decltype cast lets one macro fill fields of
// different types. Keys outside GC_FIELDS are ignored without an error.
#define QV_FROM_HASH(field, bit)                                                         \
    if (hv_exists(hv, #field, (I32)strlen(#field))) {                                    \
        v->field = (decltype(v->field))HashIV(aTHX_ hv, #field, 0);                      \
        mask |= (bit);                                                                   \
    }
    GC_FIELDS(QV_FROM_HASH)
#undef QV_FROM_HASH
    return mask;
}

/* gc_new(win, {field => value}): XCreateGC with the mask of the keys. */
XS(XS_probe_gc_new) {
    ARGS(2, "gc_new(win, values)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XGCValues v;
    unsigned long mask = ValuesFromHash(aTHX_ HashArg(aTHX_ ST(1)), &v);
    // The GC pointer travels to Perl as an integer, and the script owns it until it passes it to
    // gc_free.
    XSRETURN_IV(PTR2IV(XCreateGC(win->display, win->window, mask, &v)));
}

// Counterpart of gc_new. A GC that came from get_gc goes back through free_gc instead, so that the
// cache takes part in its release.
XS(XS_probe_gc_free) {
    ARGS(2, "gc_free(win, gc)");
    XFreeGC(WinArg(aTHX_ ST(0))->display, INT2PTR(GC, SvIV(ST(1))));
    XSRETURN_EMPTY;
}

/* gc_set(win, gc, what, a, b): one of the setters. */
XS(XS_probe_gc_set) {
    ARGS(4, "gc_set(win, gc, what, a[, b])");
    Display *d = WinArg(aTHX_ ST(0))->display;
    GC gc = INT2PTR(GC, SvIV(ST(1)));
    const char *what = SvPV_nolen(ST(2));
    // The second number matters only to the two origin setters and is 0 when left out; the other
    // setters use a alone.
    IV a = SvIV(ST(3)), b = items > 4 ? SvIV(ST(4)) : 0;
    if (!strcmp(what, "foreground")) XSetForeground(d, gc, (unsigned long)a);
    else if (!strcmp(what, "background")) XSetBackground(d, gc, (unsigned long)a);
    else if (!strcmp(what, "ts_origin")) XSetTSOrigin(d, gc, (int)a, (int)b);
    else if (!strcmp(what, "clip_mask")) XSetClipMask(d, gc, (Pixmap)a);
    else if (!strcmp(what, "clip_origin")) XSetClipOrigin(d, gc, (int)a, (int)b);
    else croak("unknown setter %s", what);
    XSRETURN_EMPTY;
}

/* gc_values(gc): the GC's fields as a hash. */
XS(XS_probe_gc_values) {
    ARGS(1, "gc_values(gc)");
    // The integer is turned back into a pointer and read directly, without a display call, so it
    // must name a GC that has not been freed.
    GC gc = INT2PTR(GC, SvIV(ST(0)));
    HV *hv = newHV();
// Runs over the same GC_FIELDS list as ValuesFromHash, so a field added to that list can be both
// set and read back under one name. The hash takes ownership of each new value.
#define QV_TO_HASH(field, bit) (void)hv_store(hv, #field, (I32)strlen(#field), newSViv((IV)gc->field), 0);
    GC_FIELDS(QV_TO_HASH)
#undef QV_TO_HASH
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* get_gc(win, {field => value}) and free_gc(win, gc): the GC cache. */
XS(XS_probe_get_gc) {
    ARGS(2, "get_gc(win, values)");
    XGCValues v;
    unsigned long mask = ValuesFromHash(aTHX_ HashArg(aTHX_ ST(1)), &v);
    // Same hash format as gc_new, but the GC comes from the cache; each GC obtained here is given
    // back with free_gc.
    XSRETURN_IV(PTR2IV(Qv_GetGC(WinArg(aTHX_ ST(0)), mask, &v)));
}

XS(XS_probe_free_gc) {
    ARGS(2, "free_gc(win, gc)");
    Qv_FreeGC(WinArg(aTHX_ ST(0))->display, INT2PTR(GC, SvIV(ST(1))));
    XSRETURN_EMPTY;
}

/* pixmap(win, width, height, depth) and free_pixmap(win, pixmap). */
XS(XS_probe_pixmap) {
    ARGS(4, "pixmap(win, width, height, depth)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    // The script owns the pixmap and hands it back through free_pixmap.
    XSRETURN_IV((IV)Qv_GetPixmap(win->display, win->window, (int)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3))));
}

XS(XS_probe_free_pixmap) {
    ARGS(2, "free_pixmap(win, pixmap)");
    Qv_FreePixmap(WinArg(aTHX_ ST(0))->display, (Pixmap)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

/* bitmap_from_data(win, bytes, width, height). */
XS(XS_probe_bitmap_from_data) {
    ARGS(4, "bitmap_from_data(win, bytes, width, height)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    // The length of the byte string is not passed on, so the caller must supply height rows of
    // (width + 7) / 8 bytes: a bitmap 10 wide and 4 high needs 2 * 4 = 8 bytes.
    XSRETURN_IV((IV)XCreateBitmapFromData(win->display, win->window, SvPV_nolen(ST(1)), (unsigned)SvUV(ST(2)),
                                          (unsigned)SvUV(ST(3))));
}

/* The X points of a flat list of numbers. */
static int PointsArg(pTHX_ SV **args, int n, XPoint *points, int max) {
    int count = 0;
    // Numbers are taken in pairs, so an odd one at the end is dropped: n = 5 gives 2 points. Pairs
    // beyond max are ignored, which keeps the writes inside the caller's array.
    for (int i = 0; i + 1 < n && count < max; i += 2, count++) {
        points[count].x = (short)SvIV(args[i]);
        points[count].y = (short)SvIV(args[i + 1]);
    }
    return count;
}

/* draw(win, drawable, gc, op, numbers...): one drawing call by name. */
XS(XS_probe_draw) {
    ARGS(4, "draw(win, drawable, gc, op, ...)");
    Display *d = WinArg(aTHX_ ST(0))->display;
    Drawable dr = (Drawable)SvIV(ST(1));
    GC gc = INT2PTR(GC, SvIV(ST(2)));
    const char *op = SvPV_nolen(ST(3));
    // Numbers the script leaves out read as 0.
    IV a[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Arguments 4 to 13 land in a[0] to a[9]; later ones are reached only by the operations that
    // read the stack themselves.
    for (int i = 4; i < items && i < 14; i++) a[i - 4] = SvIV(ST(i));
    XPoint points[64];
    XRectangle rects[16];
    // For lines, points and polygon the first number is the coordinate mode, and the points start
    // one argument later. The other operations use a[0] for their own purpose and ignore mode and
    // points.
    int mode = (int)a[0];
    // With numbers 0, 1, 2, 3, 4 after the operation name, items is 9: mode is 0 and the remaining
    // four numbers make the points (1,2) and (3,4). The address of ST(5) is taken only when that
    // argument exists.
    int n = items > 5 ? PointsArg(aTHX_ &ST(5), items - 5, points, 64) : 0;
    if (!strcmp(op, "line")) XDrawLine(d, dr, gc, (int)a[0], (int)a[1], (int)a[2], (int)a[3]);
    else if (!strcmp(op, "lines")) XDrawLines(d, dr, gc, points, n, mode);
    else if (!strcmp(op, "points")) XDrawPoints(d, dr, gc, points, n, mode);
    else if (!strcmp(op, "polygon")) XFillPolygon(d, dr, gc, points, n, Complex, mode);
    else if (!strcmp(op, "rect")) XDrawRectangle(d, dr, gc, (int)a[0], (int)a[1], (unsigned)a[2], (unsigned)a[3]);
    else if (!strcmp(op, "fill")) XFillRectangle(d, dr, gc, (int)a[0], (int)a[1], (unsigned)a[2], (unsigned)a[3]);
    else if (!strcmp(op, "fills")) {
        int count = 0;
        // Rectangles are read from the stack in fours because a[] has room for only ten numbers.
        // At most 16 are taken and an incomplete group at the end is dropped, so 10 numbers give 2
        // rectangles.
        for (int i = 4; i + 3 < items && count < 16; i += 4, count++) {
            rects[count].x = (short)SvIV(ST(i)), rects[count].y = (short)SvIV(ST(i + 1));
            rects[count].width = (unsigned short)SvIV(ST(i + 2)), rects[count].height = (unsigned short)SvIV(ST(i + 3));
        }
        XFillRectangles(d, dr, gc, rects, count);
    } else if (!strcmp(op, "arc") || !strcmp(op, "fillarc")) {
        (op[0] == 'a' ? XDrawArc : XFillArc)(d, dr, gc, (int)a[0], (int)a[1], (unsigned)a[2], (unsigned)a[3],
                                             (int)a[4], (int)a[5]);
    } else if (!strcmp(op, "copy")) {
        // a[0] is the source drawable, while the drawable argument is the destination. Then come
        // the source corner, the size and the destination corner.
        XCopyArea(d, (Drawable)a[0], dr, gc, (int)a[1], (int)a[2], (unsigned)a[3], (unsigned)a[4], (int)a[5],
                  (int)a[6]);
    } else if (!strcmp(op, "plane")) {
        // Laid out as for copy, with the plane's bit mask as an eighth number.
        XCopyPlane(d, (Drawable)a[0], dr, gc, (int)a[1], (int)a[2], (unsigned)a[3], (unsigned)a[4], (int)a[5],
                   (int)a[6], (unsigned long)a[7]);
    } else croak("unknown drawing op %s", op);
    XSRETURN_EMPTY;
}

/* The PM height of a drawable, as the port flips against it. */
static LONG DrawableHeight(Drawable d) {
    // The drawable integer stands for the port's own record, whose kind decides whether its handle
    // is a bitmap or a window.
    OS2Drawable *drawable = OS2_DRAWABLE(d);
    if (drawable->kind == OS2_PIXMAP) {
        // Starting from zero makes the height 0 if the query fills in nothing; the window branch
        // clears its structure for the same reason.
        SIZEL size = {0, 0};
        GpiQueryBitmapDimension(drawable->handle, &size);
        return size.cy;
    }
    SWP swp;
    memset(&swp, 0, sizeof swp);
    WinQueryWindowPos(drawable->handle, &swp);
    return swp.cy;
}

/* pixels(drawable, x, y, width, height): 0x00RRGGBB values, top row first. */
XS(XS_probe_pixels) {
    ARGS(5, "pixels(drawable, x, y, width, height)");
    Drawable d = (Drawable)SvIV(ST(0));
    LONG x = (LONG)SvIV(ST(1)), y = (LONG)SvIV(ST(2)), w = (LONG)SvIV(ST(3)), h = (LONG)SvIV(ST(4));
    LONG H = DrawableHeight(d);
    // PM counts y upwards from the bottom edge, and RECTL lists left, bottom, right, top. With H =
    // 100, y = 10 and h = 20, the X rows 10 to 29 become bottom 70 and top 90.
    RECTL rect = {x, H - y - h, x + w, H - y};
    // The buffer holds one ULONG for each pixel of the rectangle, and is freed below whether or
    // not the read delivers them all.
    ULONG *out = (ULONG *)calloc((size_t)(w * h), sizeof(ULONG));
    OS2Drawable *drawable = OS2_DRAWABLE(d);
    /* a pixmap of a colormap with a palette of its own reads through that palette */
    HPAL palette = drawable->kind == OS2_PIXMAP && drawable->u.colormap != None
                       ? ((OS2Colormap *)drawable->u.colormap)->palette
                       : NULLHANDLE;
    // The palette must be selected before the bitmap is read, and the previous one is kept so that
    // the pixmap's presentation space can be put back as it was.
    HPAL saved = palette != NULLHANDLE ? GpiSelectPalette(drawable->hps, palette) : NULLHANDLE;
    // Bitmaps and windows are read by different driver calls, but both fill the same buffer and
    // return a count that is compared with w * h below.
    ULONG got = drawable->kind == OS2_PIXMAP ? QvpmDrvReadBitmap(drawable->handle, &rect, out)
                                             : QvpmDrvReadWindow(drawable->handle, &rect, out);
    // Undoes the selection straight after the read, under the same condition, so later drawing in
    // this pixmap finds its former palette.
    if (palette != NULLHANDLE) GpiSelectPalette(drawable->hps, saved);
    SP -= items;
    // A read of any other length returns an empty list rather than partial pixels. The buffer
    // starts with the bottom row, so rows are pushed from last to first: for w = 3 and h = 2,
    // out[3..5] come before out[0..2].
    if (got == (ULONG)(w * h))
        for (LONG r = h - 1; r >= 0; r--)
            for (LONG c = 0; c < w; c++) XPUSHs(sv_2mortal(newSVuv(out[r * w + c])));
    free(out);
    PUTBACK;
}

/* image_fields(win, depth, width, bytes_per_line): what XCreateImage sets. */
XS(XS_probe_image_fields) {
    ARGS(4, "image_fields(win, depth, width, bytes_per_line)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    // The image is one row high and has no data, since only the fields that XCreateImage derives
    // are wanted. Passing bytes_per_line as 0 asks it to work out the row length from width, depth
    // and the 32-bit padding.
    XImage *image = XCreateImage(win->display, win->visual, (unsigned)SvUV(ST(1)), ZPixmap, 0, NULL,
                                 (unsigned)SvUV(ST(2)), 1, 32, (int)SvIV(ST(3)));
    HV *hv = newHV();
    (void)hv_store(hv, "bytes_per_line", 14, newSViv(image->bytes_per_line), 0);
    (void)hv_store(hv, "bits_per_pixel", 14, newSViv(image->bits_per_pixel), 0);
    (void)hv_store(hv, "byte_order", 10, newSViv(image->byte_order), 0);
    (void)hv_store(hv, "put_pixel", 9, newSViv(image->f.put_pixel != NULL), 0);
    // The fields have been copied into the hash by now, so the image can go before the hash is
    // returned.
    image->f.destroy_image(image);
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/*
 * put_image(win, drawable, gc, {image fields, data => bytes, pixels => [...]},
 * src_x, src_y, dest_x, dest_y, width, height): the data is copied into the
 * image's own buffer, or the pixels are stored through put_pixel; the image
 * is destroyed afterwards.  Returns what QvPutImage answered.
 */
XS(XS_probe_put_image) {
    ARGS(10, "put_image(win, drawable, gc, image, sx, sy, dx, dy, w, h)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    HV *hv = HashArg(aTHX_ ST(3));
    int width = (int)HashIV(aTHX_ hv, "width", 0), height = (int)HashIV(aTHX_ hv, "height", 0);
    int depth = (int)HashIV(aTHX_ hv, "depth", 24);
    int bytesPerLine = (int)HashIV(aTHX_ hv, "bytes_per_line", 0);
    // Depth 1 makes an XYBitmap and other depths a ZPixmap. The fields set below override what
    // XCreateImage chose, with its own values as defaults where the hash is silent.
    XImage *image = XCreateImage(win->display, win->visual, (unsigned)depth, depth == 1 ? XYBitmap : ZPixmap, 0,
                                 NULL, (unsigned)width, (unsigned)height, 32, bytesPerLine);
    // Changing the pixel size here does not recompute bytes_per_line, from which the buffer is
    // sized. A test that overrides one has to give a matching value for the other.
    image->bits_per_pixel = (int)HashIV(aTHX_ hv, "bits_per_pixel", depth == 1 ? 1 : image->bits_per_pixel);
    image->byte_order = (int)HashIV(aTHX_ hv, "byte_order", image->byte_order);
    image->bitmap_bit_order = (int)HashIV(aTHX_ hv, "bit_order", image->bitmap_bit_order);
    image->xoffset = (int)HashIV(aTHX_ hv, "xoffset", 0);
    size_t size = (size_t)image->bytes_per_line * (size_t)height;
    // The extra byte keeps the request above zero when the image has no rows. The buffer then
    // belongs to the image.
    image->data = (char *)Zel_MemAlloc((long)size + 1);
    // Bytes that neither data nor pixels supply stay zero.
    memset(image->data, 0, size);
    SV **data = hv_fetch(hv, "data", 4, 0);
    SV **pixels = hv_fetch(hv, "pixels", 6, 0);
    if (data && SvOK(*data)) {
        STRLEN len;
        const char *bytes = SvPV(*data, len);
        // Data shorter than the image leaves the rest zero and longer data is cut off at the
        // buffer's end. When both keys are given, data wins and pixels is not looked at.
        memcpy(image->data, bytes, len < size ? len : size);
    } else if (pixels && SvROK(*pixels)) {
        AV *av = (AV *)SvRV(*pixels);
        // Pixels run row by row: with width 4, entry 6 goes to x = 2, y = 1. Entries beyond width
        // * height are ignored, and a width of 0 ends the loop before the division by width is
        // reached.
        for (int i = 0; i <= av_len(av) && i < width * height; i++)
            image->f.put_pixel(image, i % width, i / width, (unsigned long)SvUV(*av_fetch(av, i, 0)));
    }
    int status = QvPutImage(NULL, 0, win->display, (Drawable)SvIV(ST(1)), INT2PTR(GC, SvIV(ST(2))), image,
                            (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)), (int)SvIV(ST(7)),
                            (unsigned)SvUV(ST(8)), (unsigned)SvUV(ST(9)));
    // Destroying the image also releases its data buffer, so this has to come after the put; the
    // status was saved beforehand.
    image->f.destroy_image(image);
    XSRETURN_IV(status);
}

/* ---- regions ---- */

XS(XS_probe_region_new) {
    dXSARGS;
    // There are no arguments to check, so ARGS is not used, and this quiets the warning about the
    // unused count.
    PERL_UNUSED_VAR(items);
    // The script owns the new, empty region until it calls region_free.
    XSRETURN_IV(PTR2IV(QvCreateRegion()));
}

XS(XS_probe_region_free) {
    ARGS(1, "region_free(region)");
    QvDestroyRegion(INT2PTR(QvRegion, SvIV(ST(0))));
    XSRETURN_EMPTY;
}

/* region_union(region, x, y, width, height): the region grows by the rectangle. */
XS(XS_probe_region_union) {
    ARGS(5, "region_union(region, x, y, width, height)");
    QvRegion region = INT2PTR(QvRegion, SvIV(ST(0)));
    XRectangle rect = {(short)SvIV(ST(1)), (short)SvIV(ST(2)), (unsigned short)SvIV(ST(3)),
                       (unsigned short)SvIV(ST(4))};
    // The region is both source and destination, so the script's handle stays the same while its
    // contents grow.
    QvUnionRectWithRegion(&rect, region, region);
    XSRETURN_EMPTY;
}

// The result must be a region that already exists, made by region_new; its contents are replaced
// and nothing new is allocated.
XS(XS_probe_region_and) {
    ARGS(3, "region_and(a, b, result)");
    QvIntersectRegion(INT2PTR(QvRegion, SvIV(ST(0))), INT2PTR(QvRegion, SvIV(ST(1))), INT2PTR(QvRegion, SvIV(ST(2))));
    XSRETURN_EMPTY;
}

/* region_box(region): x, y, width, height. */
XS(XS_probe_region_box) {
    ARGS(1, "region_box(region)");
    // The corner starts at -1, -1 so that a QvClipBox which writes nothing can be told from one
    // that reports an empty box at 0, 0.
    XRectangle rect = {-1, -1, 0, 0};
    QvClipBox(INT2PTR(QvRegion, SvIV(ST(0))), &rect);
    // The argument slots are reused for the results, so the region has to be read from ST(0)
    // before this point.
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(rect.x)));
    XPUSHs(sv_2mortal(newSViv(rect.y)));
    XPUSHs(sv_2mortal(newSViv(rect.width)));
    XPUSHs(sv_2mortal(newSViv(rect.height)));
    PUTBACK;
}

XS(XS_probe_region_in) {
    ARGS(5, "region_in(region, x, y, width, height)");
    // The answer is passed on as the number QvRectInRegion returns, not reduced to true or false.
    XSRETURN_IV(QvRectInRegion(INT2PTR(QvRegion, SvIV(ST(0))), (int)SvIV(ST(1)), (int)SvIV(ST(2)),
                               (unsigned)SvUV(ST(3)), (unsigned)SvUV(ST(4))));
}

/* scroll(win, x, y, width, height, dx, dy): the answer and the damage box. */
XS(XS_probe_scroll) {
    ARGS(7, "scroll(win, x, y, width, height, dx, dy)");
    // The damage region lives only within this call: the scroll fills it, its box is copied out,
    // and it is destroyed before the results are pushed. The script sees five numbers and has
    // nothing to free.
    QvRegion damage = QvCreateRegion();
    int exposed = QvScrollWindow(WinArg(aTHX_ ST(0)), NULL, (int)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                                 (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)), damage);
    XRectangle rect = {0, 0, 0, 0};
    QvClipBox(damage, &rect);
    QvDestroyRegion(damage);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(exposed)));
    XPUSHs(sv_2mortal(newSViv(rect.x)));
    XPUSHs(sv_2mortal(newSViv(rect.y)));
    XPUSHs(sv_2mortal(newSViv(rect.width)));
    XPUSHs(sv_2mortal(newSViv(rect.height)));
    PUTBACK;
}

/* ---- cursors and error handlers ---- */

/* cursor_get(interp, win, name): the cursor, or a croak with the result. */
XS(XS_probe_cursor_get) {
    ARGS(3, "cursor_get(interp, win, name)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    // Clearing the result first means that the text in the croak below comes from this lookup and
    // not from an earlier command.
    Zel_ResetResult(interp);
    Cursor cursor = Qv_GetCursor(interp, WinArg(aTHX_ ST(1)), ST(2));
    // The message goes through "%s" so that a percent sign in it, perhaps from the cursor name, is
    // not taken as a format.
    if (cursor == None) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV((IV)cursor);
}

/* cursor_from_data(interp, win, fg, bg): a croak with the result when no
 * cursor comes back. */
XS(XS_probe_cursor_from_data) {
    ARGS(4, "cursor_from_data(interp, win, fg, bg)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    // Source and mask share these 8 rows of 8 bits, with the hot spot at 0, 0. Being static, the
    // array keeps one address across calls and outlives each of them.
    static const char bits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Zel_ResetResult(interp);
    Cursor cursor = Qv_GetCursorFromData(interp, WinArg(aTHX_ ST(1)), bits, bits, 8, 8, 0, 0,
                                         Qv_InternString(SvPV_nolen(ST(2))), Qv_InternString(SvPV_nolen(ST(3))));
    if (cursor == None) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV((IV)cursor);
}

// Takes cursors from both cursor_get and cursor_from_data.
XS(XS_probe_cursor_free) {
    ARGS(2, "cursor_free(win, cursor)");
    Qv_FreeCursor(WinArg(aTHX_ ST(0))->display, (Cursor)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_probe_cursor_name) {
    ARGS(2, "cursor_name(win, cursor)");
    // The name is copied into a new Perl string, so the script's value does not depend on the
    // storage behind Qv_NameOfCursor.
    ST(0) = sv_2mortal(newSVpv(Qv_NameOfCursor(WinArg(aTHX_ ST(0))->display, (Cursor)SvIV(ST(1))), 0));
    XSRETURN(1);
}

/* cursor_shape(cursor): the PM pointer's id and the system flag. */
XS(XS_probe_cursor_shape) {
    ARGS(1, "cursor_shape(cursor)");
    // A cursor integer is the address of the port's record, which is read here directly; it must
    // come from one of the cursor calls above and not have been freed.
    OS2Cursor *cursor = INT2PTR(OS2Cursor *, SvIV(ST(0)));
    SP -= items;
    XPUSHs(sv_2mortal(newSVuv(QvpmDrvPointerId(cursor->pointer))));
    XPUSHs(sv_2mortal(newSViv(cursor->system)));
    PUTBACK;
}

// Ignores the event and returns 0. It only gives error_handler_new a procedure to register, so
// that tests can follow handlers being added and removed.
static int ProbeErrorProc(void *, XErrorEvent *) { return 0; }

XS(XS_probe_error_handler_new) {
    ARGS(1, "error_handler_new(win)");
    // The handler pointer goes back as an integer for error_handler_delete, and error_handlers can
    // show its effect on the list.
    XSRETURN_IV(PTR2IV(Qv_CreateErrorHandler(WinArg(aTHX_ ST(0))->display, -1, -1, -1, ProbeErrorProc, NULL)));
}

XS(XS_probe_error_handler_delete) {
    ARGS(1, "error_handler_delete(handler)");
    Qv_DeleteErrorHandler(INT2PTR(Qv_ErrorHandler, SvIV(ST(0))));
    XSRETURN_EMPTY;
}

/* error_handlers(win): how many handlers the display's list holds. */
XS(XS_probe_error_handlers) {
    ARGS(1, "error_handlers(win)");
    int count = 0;
    // Walks the display's own linked list without changing it; an empty list gives 0.
    for (QvErrorHandler *h = (QvErrorHandler *)WinArg(aTHX_ ST(0))->dispPtr->errorPtr; h; h = h->nextPtr) count++;
    XSRETURN_IV(count);
}

// Pairs each Perl name with its function. An XSUB added to this file becomes callable from Perl
// only once it has a row here.
static const struct {
    const char *name;
    XSUBADDR_t xsub;
} drawXSUBs[] = {
    {"Qv::Probe::gc_new", XS_probe_gc_new},
    {"Qv::Probe::gc_free", XS_probe_gc_free},
    {"Qv::Probe::gc_set", XS_probe_gc_set},
    {"Qv::Probe::gc_values", XS_probe_gc_values},
    {"Qv::Probe::get_gc", XS_probe_get_gc},
    {"Qv::Probe::free_gc", XS_probe_free_gc},
    {"Qv::Probe::pixmap", XS_probe_pixmap},
    {"Qv::Probe::free_pixmap", XS_probe_free_pixmap},
    {"Qv::Probe::bitmap_from_data", XS_probe_bitmap_from_data},
    {"Qv::Probe::draw", XS_probe_draw},
    {"Qv::Probe::pixels", XS_probe_pixels},
    {"Qv::Probe::image_fields", XS_probe_image_fields},
    {"Qv::Probe::put_image", XS_probe_put_image},
    {"Qv::Probe::region_new", XS_probe_region_new},
    {"Qv::Probe::region_free", XS_probe_region_free},
    {"Qv::Probe::region_union", XS_probe_region_union},
    {"Qv::Probe::region_and", XS_probe_region_and},
    {"Qv::Probe::region_box", XS_probe_region_box},
    {"Qv::Probe::region_in", XS_probe_region_in},
    {"Qv::Probe::scroll", XS_probe_scroll},
    {"Qv::Probe::cursor_get", XS_probe_cursor_get},
    {"Qv::Probe::cursor_from_data", XS_probe_cursor_from_data},
    {"Qv::Probe::cursor_free", XS_probe_cursor_free},
    {"Qv::Probe::cursor_name", XS_probe_cursor_name},
    {"Qv::Probe::cursor_shape", XS_probe_cursor_shape},
    {"Qv::Probe::error_handler_new", XS_probe_error_handler_new},
    {"Qv::Probe::error_handler_delete", XS_probe_error_handler_delete},
    {"Qv::Probe::error_handlers", XS_probe_error_handlers},
};

// Registers the whole table, taking the count from the array's size so that new rows need no
// change here. It must run before a script calls one of these functions.
extern "C" void ProbeDrawBoot(pTHX) {
    for (size_t i = 0; i < sizeof drawXSUBs / sizeof drawXSUBs[0]; i++)
        newXS(drawXSUBs[i].name, drawXSUBs[i].xsub, __FILE__);
}
