/*
 * The core's small conversions, visuals, colormaps and colours as Qv::Probe
 * shows them to Perl tests (t/parse.t, t/colors.t, t/palette.t): each XSUB
 * calls one table entry and hands back its status, its outputs and the
 * interpreter's result.  Windows, colours, visuals and colormaps travel to
 * Perl as integers (record addresses and ids).
 */
#include "langInt.h"
#include "qvResource.h"
#include "qvpm.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("usage: %s", usage)

/* The interpreter's result as a mortal text, after emptying it for the
 * call that follows. */
static SV *TakeResult(pTHX_ LangInterp *interp) {
    if (interp == NULL) return &PL_sv_undef;
    SV *text = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
    Zel_ResetResult(interp);
    return text;
}

/* ---- names and values ---- */

/* The kinds of name, in the order of the switches below (the entries are
 * call-through macros, so they cannot sit in a table of pointers here). */
static const char *const nameKinds[] = {"anchor", "join", "cap", "justify", "relief"};

static int KindIndex(pTHX_ const char *kind) {
    for (size_t i = 0; i < sizeof nameKinds / sizeof nameKinds[0]; i++)
        if (!strcmp(kind, nameKinds[i])) return (int)i;
    croak("unknown kind %s", kind);
}

static int CallGet(int kind, LangInterp *interp, const char *text, int *value) {
    switch (kind) {
    case 0:
        return Qv_GetAnchor(interp, text, value);
    case 1:
        return Qv_GetJoinStyle(interp, text, value);
    case 2:
        return Qv_GetCapStyle(interp, text, value);
    case 4:
        return Qv_GetRelief(interp, text, value);
    default:
        return Qv_GetJustify(interp, text, value);
    }
}

static const char *CallName(int kind, int value) {
    switch (kind) {
    case 0:
        return Qv_NameOfAnchor(value);
    case 1:
        return Qv_NameOfJoinStyle(value);
    case 2:
        return Qv_NameOfCapStyle(value);
    case 4:
        return Qv_NameOfRelief(value);
    default:
        return Qv_NameOfJustify(value);
    }
}

/* parse_name(interp, kind, text): (status, value or -99, result). */
XS(XS_probe_parse_name) {
    ARGS(3, "parse_name(interp, kind, text)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    int kind = KindIndex(aTHX_ SvPV_nolen(ST(1)));
    int value = -99;
    int status = CallGet(kind, interp, SvPV_nolen(ST(2)), &value);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(sv_2mortal(newSViv(value)));
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* name_of(kind, value). */
XS(XS_probe_name_of) {
    ARGS(2, "name_of(kind, value)");
    const char *name = CallName(KindIndex(aTHX_ SvPV_nolen(ST(0))), (int)SvIV(ST(1)));
    ST(0) = sv_2mortal(newSVpv(name, 0));
    XSRETURN(1);
}

/* distance(interp, win, "pixels" | "mm", text): (status, value or undef, result). */
XS(XS_probe_distance) {
    ARGS(4, "distance(interp, win, kind, text)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    QvWindow *win = WinArg(aTHX_ ST(1));
    const char *text = SvPV_nolen(ST(3));
    SV *value = &PL_sv_undef;
    int status;
    if (!strcmp(SvPV_nolen(ST(2)), "pixels")) {
        int pixels = -99;
        status = Qv_GetPixels(interp, win, text, &pixels);
        if (status == ZEL_OK) value = sv_2mortal(newSViv(pixels));
    } else {
        double mm = -99;
        status = Qv_GetScreenMM(interp, win, text, &mm);
        if (status == ZEL_OK) value = sv_2mortal(newSVnv(mm));
    }
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(value);
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* screen_size(win[, width, mwidth]): the screen's width in pixels and in
 * millimetres, after setting them when given (tests restore them). */
XS(XS_probe_screen_size) {
    ARGS(1, "screen_size(win[, width, mwidth])");
    QvWindow *win = WinArg(aTHX_ ST(0));
    Screen *screen = ScreenOfDisplay(win->display, win->screenNum);
    if (items >= 3) {
        screen->width = (int)SvIV(ST(1));
        screen->mwidth = (int)SvIV(ST(2));
    }
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(screen->width)));
    XPUSHs(sv_2mortal(newSViv(screen->mwidth)));
    PUTBACK;
}

#define MAX_STATE_ROWS 16

/* Reads [number, name, number, name, ..., closing number] into a map. */
static void StateMapArg(pTHX_ SV *ref, QvStateMap *map) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVAV) croak("not a map");
    AV *av = (AV *)SvRV(ref);
    SSize_t n = av_len(av) + 1;
    if (n % 2 != 1 || n / 2 >= MAX_STATE_ROWS) croak("bad map");
    SSize_t row = 0;
    for (; row < n / 2; row++) {
        map[row].numKey = (int)SvIV(*av_fetch(av, 2 * row, 0));
        map[row].strKey = SvPV_nolen(*av_fetch(av, 2 * row + 1, 0));
    }
    map[row].numKey = (int)SvIV(*av_fetch(av, n - 1, 0));
    map[row].strKey = NULL;
}

/* state_num(interp or undef, kind, map, name): (number, result). */
XS(XS_probe_state_num) {
    ARGS(4, "state_num(interp, kind, map, name)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    QvStateMap map[MAX_STATE_ROWS];
    StateMapArg(aTHX_ ST(2), map);
    int number = QvFindStateNum(interp, SvPV_nolen(ST(1)), map, SvPV_nolen(ST(3)));
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(number)));
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* state_string(map, number): the name or undef. */
XS(XS_probe_state_string) {
    ARGS(2, "state_string(map, number)");
    QvStateMap map[MAX_STATE_ROWS];
    StateMapArg(aTHX_ ST(0), map);
    const char *name = QvFindStateString(map, (int)SvIV(ST(1)));
    ST(0) = name ? sv_2mortal(newSVpv(name, 0)) : &PL_sv_undef;
    XSRETURN(1);
}

/* scroll_info(interp, words...): (code, fraction, count, result); the
 * outputs a call did not set come back as -99. */
XS(XS_probe_scroll_info) {
    ARGS(1, "scroll_info(interp, words...)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    double fraction = -99;
    int count = -99;
    int code = Qv_GetScrollInfo(interp, (int)items - 1, &ST(1), &fraction, &count);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(code)));
    XPUSHs(sv_2mortal(newSVnv(fraction)));
    XPUSHs(sv_2mortal(newSViv(count)));
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* compute_anchor(win, anchor, padx, pady, width, height): (x, y). */
XS(XS_probe_compute_anchor) {
    ARGS(6, "compute_anchor(win, anchor, padx, pady, width, height)");
    int x = -99, y = -99;
    QvComputeAnchor((int)SvIV(ST(1)), WinArg(aTHX_ ST(0)), (int)SvIV(ST(2)), (int)SvIV(ST(3)), (int)SvIV(ST(4)),
                    (int)SvIV(ST(5)), &x, &y);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(x)));
    XPUSHs(sv_2mortal(newSViv(y)));
    PUTBACK;
}

/* ---- visuals and colormaps ---- */

/* get_visual(interp, win, value, want colormap): (visual or undef, depth,
 * colormap or undef, result). */
XS(XS_probe_get_visual) {
    ARGS(4, "get_visual(interp, win, value, wantColormap)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    int depth = -99;
    Colormap colormap = 99;
    Visual *visual = Qv_GetVisual(interp, WinArg(aTHX_ ST(1)), ST(2), &depth, SvTRUE(ST(3)) ? &colormap : NULL);
    SP -= items;
    XPUSHs(visual ? sv_2mortal(newSViv(PTR2IV(visual))) : &PL_sv_undef);
    XPUSHs(sv_2mortal(newSViv(depth)));
    XPUSHs(SvTRUE(ST(3)) && visual ? sv_2mortal(newSVuv(colormap)) : &PL_sv_undef);
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* get_colormap(interp, win, text): (colormap, result). */
XS(XS_probe_get_colormap) {
    ARGS(3, "get_colormap(interp, win, text)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    Colormap colormap = Qv_GetColormap(interp, WinArg(aTHX_ ST(1)), SvPV_nolen(ST(2)));
    SP -= items;
    XPUSHs(sv_2mortal(newSVuv(colormap)));
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* colormap_ref(win, colormap, +1 | -1): preserve or free; display 0 for an
 * unknown display. */
XS(XS_probe_colormap_ref) {
    ARGS(3, "colormap_ref(win, colormap, delta[, bogus display])");
    QvWindow *win = WinArg(aTHX_ ST(0));
    Display *display = items > 3 && SvTRUE(ST(3)) ? (Display *)&win : win->display;
    if (SvIV(ST(2)) > 0)
        Qv_PreserveColormap(display, (Colormap)SvUV(ST(1)));
    else
        Qv_FreeColormap(display, (Colormap)SvUV(ST(1)));
    XSRETURN_EMPTY;
}

/* colormap_uses(win): [colormap, references, shareable] per list entry. */
XS(XS_probe_colormap_uses) {
    ARGS(1, "colormap_uses(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    SP -= items;
    for (QvColormapUse *u = (QvColormapUse *)win->dispPtr->cmapPtr; u; u = u->nextPtr) {
        AV *row = newAV();
        av_push(row, newSVuv(u->colormap));
        av_push(row, newSViv(u->refCount));
        av_push(row, newSViv(u->shareable));
        XPUSHs(sv_2mortal(newRV_noinc((SV *)row)));
    }
    PUTBACK;
}

/* ---- colours ---- */

static XColor *ColorArg(pTHX_ SV *sv) { return INT2PTR(XColor *, SvIV(sv)); }

/* get_color(interp or undef, win, name): (colour or undef, result). */
XS(XS_probe_get_color) {
    ARGS(3, "get_color(interp, win, name)");
    LangInterp *interp = OptInterpArg(aTHX_ ST(0));
    XColor *color = Qv_GetColor(interp, WinArg(aTHX_ ST(1)), Qv_InternString(SvPV_nolen(ST(2))));
    SP -= items;
    XPUSHs(color ? sv_2mortal(newSViv(PTR2IV(color))) : &PL_sv_undef);
    XPUSHs(TakeResult(aTHX_ interp));
    PUTBACK;
}

/* get_color_by_value(win, red, green, blue): the colour. */
XS(XS_probe_get_color_by_value) {
    ARGS(4, "get_color_by_value(win, red, green, blue)");
    XColor want;
    memset(&want, 0, sizeof want);
    want.red = (unsigned short)SvUV(ST(1));
    want.green = (unsigned short)SvUV(ST(2));
    want.blue = (unsigned short)SvUV(ST(3));
    XSRETURN_IV(PTR2IV(Qv_GetColorByValue(WinArg(aTHX_ ST(0)), &want)));
}

/* color_info(colour): {pixel, red, green, blue, refs} read from its record. */
XS(XS_probe_color_info) {
    ARGS(1, "color_info(colour)");
    QvColor *record = (QvColor *)ColorArg(aTHX_ ST(0));
    HV *hv = newHV();
    (void)hv_stores(hv, "pixel", newSVuv(record->color.pixel));
    (void)hv_stores(hv, "red", newSVuv(record->color.red));
    (void)hv_stores(hv, "green", newSVuv(record->color.green));
    (void)hv_stores(hv, "blue", newSVuv(record->color.blue));
    (void)hv_stores(hv, "refs", newSViv(record->resourceRefCount));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

XS(XS_probe_name_of_color) {
    ARGS(1, "name_of_color(colour)");
    ST(0) = sv_2mortal(newSVpv(Qv_NameOfColor(ColorArg(aTHX_ ST(0))), 0));
    XSRETURN(1);
}

XS(XS_probe_free_color) {
    ARGS(1, "free_color(colour)");
    Qv_FreeColor(ColorArg(aTHX_ ST(0)));
    XSRETURN_EMPTY;
}

/* bogus_color(): a handle that no cache gave out, stamp and all. */
XS(XS_probe_bogus_color) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    static QvColor fake;
    fake.magic = QV_COLOR_STAMP;
    XSRETURN_IV(PTR2IV(&fake.color));
}

/* Pushes status, pixel, red, green, blue. */
static void PushColor(pTHX_ SV **sp, int status, const XColor *c) {
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(sv_2mortal(newSVuv(c->pixel)));
    XPUSHs(sv_2mortal(newSVuv(c->red)));
    XPUSHs(sv_2mortal(newSVuv(c->green)));
    XPUSHs(sv_2mortal(newSVuv(c->blue)));
    PUTBACK;
}

/* parse_color(win, spec): (status, pixel, red, green, blue); 99s when the
 * parse left the record alone. */
XS(XS_probe_parse_color) {
    ARGS(2, "parse_color(win, spec)");
    XColor c = {99, 99, 99, 99, 0, 0};
    QvWindow *win = WinArg(aTHX_ ST(0));
    int status = XParseColor(win->display, win->atts.colormap, SvPV_nolen(ST(1)), &c);
    SP -= items;
    PushColor(aTHX_ SP, status, &c);
}

/* alloc_color(win, colormap, red, green, blue): (status, pixel, red, green, blue). */
XS(XS_probe_alloc_color) {
    ARGS(5, "alloc_color(win, colormap, red, green, blue)");
    XColor c = {99, (unsigned short)SvUV(ST(2)), (unsigned short)SvUV(ST(3)), (unsigned short)SvUV(ST(4)), 0, 0};
    QvWindow *win = WinArg(aTHX_ ST(0));
    int status = XAllocColor(win->display, (Colormap)SvUV(ST(1)), &c);
    SP -= items;
    PushColor(aTHX_ SP, status, &c);
}

/* free_colors(win, colormap, pixels...). */
XS(XS_probe_free_colors) {
    ARGS(2, "free_colors(win, colormap, pixels...)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    unsigned long pixels[64];
    int count = (int)items - 2;
    if (count > 64) croak("too many pixels");
    for (int i = 0; i < count; i++) pixels[i] = (unsigned long)SvUV(ST(2 + i));
    XFreeColors(win->display, (Colormap)SvUV(ST(1)), pixels, count, 0);
    XSRETURN_EMPTY;
}

XS(XS_probe_create_colormap) {
    ARGS(1, "create_colormap(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XSRETURN_UV(XCreateColormap(win->display, RootWindow(win->display, win->screenNum), win->visual, AllocNone));
}

XS(XS_probe_free_colormap) {
    ARGS(2, "free_colormap(win, colormap)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XFreeColormap(win->display, (Colormap)SvUV(ST(1)));
    XSRETURN_EMPTY;
}

/* palette_count(): how many palettes the window system holds. */
XS(XS_probe_palette_count) {
    ARGS(0, "palette_count()");
    XSRETURN_IV((IV)QvpmDrvPaletteCount());
}

XS(XS_probe_colormap_stressed) {
    ARGS(1, "colormap_stressed(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XSRETURN_IV(QvpColormapStressed(win, win->atts.colormap));
}

/* system_color(index): PM's current value of a system colour. */
XS(XS_probe_system_color) {
    ARGS(1, "system_color(index)");
    XSRETURN_UV((ULONG)WinQuerySysColor(HWND_DESKTOP, (LONG)SvIV(ST(0)), 0));
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} resourceXSUBs[] = {
    {"Qv::Probe::parse_name", XS_probe_parse_name},
    {"Qv::Probe::name_of", XS_probe_name_of},
    {"Qv::Probe::distance", XS_probe_distance},
    {"Qv::Probe::screen_size", XS_probe_screen_size},
    {"Qv::Probe::state_num", XS_probe_state_num},
    {"Qv::Probe::state_string", XS_probe_state_string},
    {"Qv::Probe::scroll_info", XS_probe_scroll_info},
    {"Qv::Probe::compute_anchor", XS_probe_compute_anchor},
    {"Qv::Probe::get_visual", XS_probe_get_visual},
    {"Qv::Probe::get_colormap", XS_probe_get_colormap},
    {"Qv::Probe::colormap_ref", XS_probe_colormap_ref},
    {"Qv::Probe::colormap_uses", XS_probe_colormap_uses},
    {"Qv::Probe::get_color", XS_probe_get_color},
    {"Qv::Probe::get_color_by_value", XS_probe_get_color_by_value},
    {"Qv::Probe::color_info", XS_probe_color_info},
    {"Qv::Probe::name_of_color", XS_probe_name_of_color},
    {"Qv::Probe::free_color", XS_probe_free_color},
    {"Qv::Probe::bogus_color", XS_probe_bogus_color},
    {"Qv::Probe::parse_color", XS_probe_parse_color},
    {"Qv::Probe::alloc_color", XS_probe_alloc_color},
    {"Qv::Probe::free_colors", XS_probe_free_colors},
    {"Qv::Probe::create_colormap", XS_probe_create_colormap},
    {"Qv::Probe::free_colormap", XS_probe_free_colormap},
    {"Qv::Probe::colormap_stressed", XS_probe_colormap_stressed},
    {"Qv::Probe::palette_count", XS_probe_palette_count},
    {"Qv::Probe::system_color", XS_probe_system_color},
};

extern "C" void ProbeResourceBoot(pTHX) {
    for (size_t i = 0; i < sizeof resourceXSUBs / sizeof resourceXSUBs[0]; i++)
        newXS(resourceXSUBs[i].name, resourceXSUBs[i].xsub, __FILE__);
}
