/*
 * Fonts and text layouts as Qv::Probe shows them to Perl tests, all through
 * the tables: a widget value for a main window (so that Qv::font can be
 * called on it), fonts got by description with their records read back as
 * hashes, measuring, PostScript names, font objects, and text layouts with
 * their chunks and queries.  Fonts and layouts travel to Perl as the integer
 * address of their record; a layout keeps its own copy of its text.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* A layout with the text it refers to. */
typedef struct ProbeLayout {
    Qv_TextLayout layout;
    char *text;
} ProbeLayout;

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

static QvWindow *WinArg(pTHX_ SV *sv) {
    if (!SvIV(sv)) croak("no window");
    return INT2PTR(QvWindow *, SvIV(sv));
}

static Qv_Font FontArg(pTHX_ SV *sv) {
    if (!SvIV(sv)) croak("no font");
    return INT2PTR(Qv_Font, SvIV(sv));
}

static ProbeLayout *LayoutArg(pTHX_ SV *sv) {
    if (!SvIV(sv)) croak("no layout");
    return INT2PTR(ProbeLayout *, SvIV(sv));
}

static void PutIV(pTHX_ HV *hv, const char *key, IV value) {
    (void)hv_store(hv, key, (I32)strlen(key), newSViv(value), 0);
}

static int NoCommand(void *, LangInterp *, int, Arg *) { return ZEL_OK; }

/* font_widget(interp, win): a blessed widget value for an existing window. */
XS(XS_probe_font_widget) {
    ARGS(2, "font_widget(interp, win)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    QvWindow *win = WinArg(aTHX_ ST(1));
    Lang_CreateWidget(interp, win, NoCommand, NULL, NULL);
    SV **svp = hv_fetch((HV *)interp, win->pathName, (I32)strlen(win->pathName), 0);
    if (!svp) croak("no widget for %s", win->pathName);
    SV *widget = newSVsv(*svp);
    sv_bless(widget, gv_stashpv("Qv::Probe::FontWidget", GV_ADD));
    ST(0) = sv_2mortal(widget);
    XSRETURN(1);
}

/* font_get(interp, win, description): the font's address; croaks with the
 * message when there is none. */
XS(XS_probe_font_get) {
    ARGS(3, "font_get(interp, win, description)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Zel_ResetResult(interp);
    Qv_Font font = Qv_GetFont(interp, WinArg(aTHX_ ST(1)), SvPV_nolen(ST(2)));
    if (!font) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV(PTR2IV(font));
}

XS(XS_probe_font_free) {
    ARGS(1, "font_free(font)");
    Qv_FreeFont(SvIV(ST(0)) ? FontArg(aTHX_ ST(0)) : NULL);
    XSRETURN_EMPTY;
}

/* font_info(font): the record's head as a hash. */
XS(XS_probe_font_info) {
    ARGS(1, "font_info(font)");
    Qv_Font font = FontArg(aTHX_ ST(0));
    HV *hv = newHV();
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(font, &fm);
    PutIV(aTHX_ hv, "ascent", fm.ascent);
    PutIV(aTHX_ hv, "descent", fm.descent);
    PutIV(aTHX_ hv, "linespace", fm.linespace);
    PutIV(aTHX_ hv, "fixed", font->fm.fixed);
    PutIV(aTHX_ hv, "maxWidth", font->fm.maxWidth);
    PutIV(aTHX_ hv, "refCount", font->resourceRefCount);
    PutIV(aTHX_ hv, "tabWidth", font->tabWidth);
    PutIV(aTHX_ hv, "underlinePos", font->underlinePos);
    PutIV(aTHX_ hv, "underlineHeight", font->underlineHeight);
    PutIV(aTHX_ hv, "fid", (IV)Qv_FontId(font));
    PutIV(aTHX_ hv, "size", font->fa.size);
    PutIV(aTHX_ hv, "weight", font->fa.weight);
    PutIV(aTHX_ hv, "slant", font->fa.slant);
    PutIV(aTHX_ hv, "underline", font->fa.underline);
    PutIV(aTHX_ hv, "overstrike", font->fa.overstrike);
    (void)hv_stores(hv, "family", newSVpv(font->fa.family ? font->fa.family : "", 0));
    (void)hv_stores(hv, "name", newSVpv(Qv_NameOfFont(font), 0));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* font_measure(font, text, limit, flags): (count, width). */
XS(XS_probe_font_measure) {
    ARGS(4, "font_measure(font, text, limit, flags)");
    STRLEN length;
    const char *text = SvPV(ST(1), length);
    int width = -1;
    int count = Qv_MeasureChars(FontArg(aTHX_ ST(0)), text, (int)length, (int)SvIV(ST(2)), (int)SvIV(ST(3)), &width);
    ST(0) = sv_2mortal(newSViv(count));
    ST(1) = sv_2mortal(newSViv(width));
    XSRETURN(2);
}

XS(XS_probe_font_text_width) {
    ARGS(2, "font_text_width(font, text)");
    STRLEN length;
    const char *text = SvPV(ST(1), length);
    XSRETURN_IV(Qv_TextWidth(FontArg(aTHX_ ST(0)), text, (int)length));
}

/* font_ps_name(font, prefix): (prefix + PostScript name, size). */
XS(XS_probe_font_ps_name) {
    ARGS(2, "font_ps_name(font, prefix)");
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    Zel_DynStringAppend(&ds, SvPV_nolen(ST(1)), -1);
    int size = Qv_PostscriptFontName(FontArg(aTHX_ ST(0)), &ds);
    SV *name = newSVpv(Zel_DynStringValue(&ds), 0);
    Zel_DynStringFree(&ds);
    ST(0) = sv_2mortal(name);
    ST(1) = sv_2mortal(newSViv(size));
    XSRETURN(2);
}

/* font_object(interp, name): the interpreter's font object of a name. */
XS(XS_probe_font_object) {
    ARGS(2, "font_object(interp, name)");
    Arg object = LangFontArg(InterpArg(aTHX_ ST(0)), NULL, SvPV_nolen(ST(1)));
    ST(0) = sv_2mortal(object);
    XSRETURN(1);
}

/* font_of_object(object): the core font address, 0 for none. */
XS(XS_probe_font_of_object) {
    ARGS(1, "font_of_object(object)");
    XSRETURN_IV(PTR2IV(LangValueToFont(ST(0))));
}

/* layout_new(font, text, wrap, justify, flags): (layout, width, height). */
XS(XS_probe_layout_new) {
    ARGS(5, "layout_new(font, text, wrap, justify, flags)");
    STRLEN length;
    const char *text = SvPV(ST(1), length);
    ProbeLayout *pl = (ProbeLayout *)Zel_MemAlloc(sizeof(ProbeLayout));
    pl->text = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(pl->text, text, length + 1);
    int width = -1, height = -1;
    pl->layout = Qv_ComputeTextLayout(FontArg(aTHX_ ST(0)), pl->text, (int)length, (int)SvIV(ST(2)),
                                      (int)SvIV(ST(3)), (int)SvIV(ST(4)), &width, &height);
    ST(0) = sv_2mortal(newSViv(PTR2IV(pl)));
    ST(1) = sv_2mortal(newSViv(width));
    ST(2) = sv_2mortal(newSViv(height));
    XSRETURN(3);
}

XS(XS_probe_layout_free) {
    ARGS(1, "layout_free(layout)");
    ProbeLayout *pl = LayoutArg(aTHX_ ST(0));
    Qv_FreeTextLayout(pl->layout);
    Zel_MemFree(pl->text);
    Zel_MemFree(pl);
    XSRETURN_EMPTY;
}

XS(XS_probe_layout_point) {
    ARGS(3, "layout_point(layout, x, y)");
    XSRETURN_IV(Qv_PointToChar(LayoutArg(aTHX_ ST(0))->layout, (int)SvIV(ST(1)), (int)SvIV(ST(2))));
}

/* layout_bbox(layout, index): (x, y, width, height), or nothing. */
XS(XS_probe_layout_bbox) {
    ARGS(2, "layout_bbox(layout, index)");
    int x, y, w, h;
    if (!Qv_CharBbox(LayoutArg(aTHX_ ST(0))->layout, (int)SvIV(ST(1)), &x, &y, &w, &h)) XSRETURN_EMPTY;
    ST(0) = sv_2mortal(newSViv(x));
    ST(1) = sv_2mortal(newSViv(y));
    ST(2) = sv_2mortal(newSViv(w));
    ST(3) = sv_2mortal(newSViv(h));
    XSRETURN(4);
}

XS(XS_probe_layout_distance) {
    ARGS(3, "layout_distance(layout, x, y)");
    XSRETURN_IV(Qv_DistanceToTextLayout(LayoutArg(aTHX_ ST(0))->layout, (int)SvIV(ST(1)), (int)SvIV(ST(2))));
}

XS(XS_probe_layout_intersect) {
    ARGS(5, "layout_intersect(layout, x, y, width, height)");
    XSRETURN_IV(Qv_IntersectTextLayout(LayoutArg(aTHX_ ST(0))->layout, (int)SvIV(ST(1)), (int)SvIV(ST(2)),
                                       (int)SvIV(ST(3)), (int)SvIV(ST(4))));
}

/* layout_ps(interp, layout): the PostScript text. */
XS(XS_probe_layout_ps) {
    ARGS(2, "layout_ps(interp, layout)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Zel_ResetResult(interp);
    Qv_TextLayoutToPostscript(interp, LayoutArg(aTHX_ ST(1))->layout);
    ST(0) = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
    XSRETURN(1);
}

/* font_pkg_free(win): the application's font tables deleted, as when it goes. */
XS(XS_probe_font_pkg_free) {
    ARGS(1, "font_pkg_free(win)");
    QvFontPkgFree(WinArg(aTHX_ ST(0))->mainPtr);
    XSRETURN_EMPTY;
}

/* draw_chars(win, drawable, gc, font, text, x, y). */
XS(XS_probe_draw_chars) {
    ARGS(7, "draw_chars(win, drawable, gc, font, text, x, y)");
    STRLEN length;
    const char *text = SvPV(ST(4), length);
    Qv_DrawChars(WinArg(aTHX_ ST(0))->display, (Drawable)SvIV(ST(1)), INT2PTR(GC, SvIV(ST(2))), FontArg(aTHX_ ST(3)),
                 text, (int)length, (int)SvIV(ST(5)), (int)SvIV(ST(6)));
    XSRETURN_EMPTY;
}

/* draw_layout(win, drawable, gc, layout, x, y, first, last). */
XS(XS_probe_draw_layout) {
    ARGS(8, "draw_layout(win, drawable, gc, layout, x, y, first, last)");
    Qv_DrawTextLayout(WinArg(aTHX_ ST(0))->display, (Drawable)SvIV(ST(1)), INT2PTR(GC, SvIV(ST(2))),
                      LayoutArg(aTHX_ ST(3))->layout, (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)),
                      (int)SvIV(ST(7)));
    XSRETURN_EMPTY;
}

/* underline_layout(win, drawable, gc, layout, x, y, index). */
XS(XS_probe_underline_layout) {
    ARGS(7, "underline_layout(win, drawable, gc, layout, x, y, index)");
    Qv_UnderlineTextLayout(WinArg(aTHX_ ST(0))->display, (Drawable)SvIV(ST(1)), INT2PTR(GC, SvIV(ST(2))),
                           LayoutArg(aTHX_ ST(3))->layout, (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)));
    XSRETURN_EMPTY;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} fontXSUBs[] = {
    {"Qv::Probe::font_pkg_free", XS_probe_font_pkg_free},
    {"Qv::Probe::draw_chars", XS_probe_draw_chars},
    {"Qv::Probe::draw_layout", XS_probe_draw_layout},
    {"Qv::Probe::underline_layout", XS_probe_underline_layout},
    {"Qv::Probe::font_widget", XS_probe_font_widget},
    {"Qv::Probe::font_get", XS_probe_font_get},
    {"Qv::Probe::font_free", XS_probe_font_free},
    {"Qv::Probe::font_info", XS_probe_font_info},
    {"Qv::Probe::font_measure", XS_probe_font_measure},
    {"Qv::Probe::font_text_width", XS_probe_font_text_width},
    {"Qv::Probe::font_ps_name", XS_probe_font_ps_name},
    {"Qv::Probe::font_object", XS_probe_font_object},
    {"Qv::Probe::font_of_object", XS_probe_font_of_object},
    {"Qv::Probe::layout_new", XS_probe_layout_new},
    {"Qv::Probe::layout_free", XS_probe_layout_free},
    {"Qv::Probe::layout_point", XS_probe_layout_point},
    {"Qv::Probe::layout_bbox", XS_probe_layout_bbox},
    {"Qv::Probe::layout_distance", XS_probe_layout_distance},
    {"Qv::Probe::layout_intersect", XS_probe_layout_intersect},
    {"Qv::Probe::layout_ps", XS_probe_layout_ps},
};

extern "C" void ProbeFontBoot(pTHX) {
    for (size_t i = 0; i < sizeof fontXSUBs / sizeof fontXSUBs[0]; i++)
        newXS(fontXSUBs[i].name, fontXSUBs[i].xsub, __FILE__);
}
