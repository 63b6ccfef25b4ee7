/*
 * Display items, styles and the Jux platform drawing as Qv::Probe shows
 * them to Perl tests (t/juxitems.t), acting as a host widget: a host
 * record begins with Jux_DispData like the grid and list widgets' records,
 * keeps an entry record beside each item, and reaches every service
 * through JuxintVtab, JuxVtab and JuximgxpmVtab by position.  The pixmap
 * image services are driven with a minimal master and instance.
 */
#include "langInt.h"
#include "juxInt.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

/* A host: the display data first, then what the tests read back. */
typedef struct ProbeHost {
    Jux_DispData dd;
    int changes;      /* calls of the size-changed procedure */
    SV *onChange;     /* NULL, or Perl code each call runs with the item */
    int dies;         /* an error in that code dies through the caller */
    Jux_List mapped;  /* window items shown */
} ProbeHost;

/* The host's entry record beside each item. */
typedef struct ProbeEntry {
    char *state;
    int underlineColor;
} ProbeEntry;

static Qv_ConfigSpec entryConfigSpecs[] = {
    {QV_OPT_STRING, "-state", "state", "State", "normal", (int)offsetof(ProbeEntry, state), 0, NULL},
    {QV_OPT_INT, "-underlinecolor", "underlineColor", "UnderlineColor", "0",
     (int)offsetof(ProbeEntry, underlineColor), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static ProbeEntry probeEntry; /* one entry record serves every item of a test */

/* Counts the call and runs the host's Perl code with the item, as a host
 * whose size-changed procedure runs a script would; an error in the code
 * is trapped and warned, or with dies set goes on through every frame
 * between here and the script's eval. */
static void HostSizeChanged(Jux_DItem *item) {
    ProbeHost *host = (ProbeHost *)item->base.ddPtr;
    host->changes++;
    if (host->onChange == NULL) return;
    dTHX;
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newSViv(PTR2IV(item))));
    PUTBACK;
    call_sv(host->onChange, host->dies ? G_DISCARD : G_DISCARD | G_EVAL);
    if (SvTRUE(ERRSV)) warn("%" SVf, SVfARG(ERRSV));
    FREETMPS;
    LEAVE;
}

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

static ProbeHost *HostArg(pTHX_ SV *sv) { return INT2PTR(ProbeHost *, SvIV(sv)); }
static Jux_DItem *ItemArg(pTHX_ SV *sv) { return INT2PTR(Jux_DItem *, SvIV(sv)); }

/* jux_host_new(win): a host for the window. */
XS(XS_probe_jux_host_new) {
    ARGS(1, "jux_host_new(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    ProbeHost *host = (ProbeHost *)Zel_MemAlloc(sizeof(ProbeHost));
    host->dd.display = win->display;
    LangWindowToWidget(win, &host->dd.interp);
    host->dd.qvWin = win;
    host->dd.sizeChangedProc = HostSizeChanged;
    XSRETURN_IV(PTR2IV(host));
}

/* jux_host_changes(host): size-changed calls since the last ask. */
XS(XS_probe_jux_host_changes) {
    ARGS(1, "jux_host_changes(host)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    int n = host->changes;
    host->changes = 0;
    XSRETURN_IV(n);
}

/* jux_host_on_change(host, code[, dies]): code (undef: none) runs at each
 * size change of one of the host's items, with the item; with dies true
 * its errors are not trapped. */
XS(XS_probe_jux_host_on_change) {
    ARGS(2, "jux_host_on_change(host, code[, dies])");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    if (host->onChange) SvREFCNT_dec(host->onChange);
    host->onChange = SvOK(ST(1)) ? newSVsv(ST(1)) : NULL;
    host->dies = items > 2 && SvTRUE(ST(2));
    XSRETURN_EMPTY;
}

/* Croaks with the host's interpreter result. */
static void Fail(pTHX_ ProbeHost *host) { croak("%s", Zel_GetResult(host->dd.interp)); }

/* jux_item_new(host, type): a new item, its client data the host. */
XS(XS_probe_jux_item_new) {
    ARGS(2, "jux_item_new(host, type)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    Zel_ResetResult(host->dd.interp);
    Jux_DItem *item = Jux_CreateItem(&host->dd, SvPV_nolen(ST(1)));
    if (item == NULL) Fail(aTHX_ host);
    item->base.clientData = host;
    XSRETURN_IV(PTR2IV(item));
}

/* The Arg vector of the remaining arguments (mortal-free: the stack holds them). */
static Arg *RestArgs(pTHX_ I32 ax, int first) { return (Arg *)&PL_stack_base[ax + first]; }

/* jux_item_configure(host, item, forced, option, value, ...): the entry and
 * item configure, as hosts do it: a forced one (at creation) with the
 * defaults, later ones with the arguments only; the size-changed flag back. */
XS(XS_probe_jux_item_configure) {
    ARGS(3, "jux_item_configure(host, item, forced, ...)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    Zel_ResetResult(host->dd.interp);
    int changed = -1;
    if (Jux_EntryItemConfigure(host->dd.interp, host->dd.qvWin, (char *)&probeEntry, entryConfigSpecs,
                               ItemArg(aTHX_ ST(1)), items - 3, RestArgs(aTHX_ ax, 3),
                               SvIV(ST(2)) ? 0 : QV_OPTF_ARGV_ONLY, (int)SvIV(ST(2)),
                               &changed) != ZEL_OK)
        Fail(aTHX_ host);
    XSRETURN_IV(changed);
}

/* jux_item_reconfigure(host, item, option, value, ...): Jux_ConfigureItem alone. */
XS(XS_probe_jux_item_reconfigure) {
    ARGS(2, "jux_item_reconfigure(host, item, ...)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    Zel_ResetResult(host->dd.interp);
    if (Jux_ConfigureItem(ItemArg(aTHX_ ST(1)), items - 2, RestArgs(aTHX_ ax, 2), QV_OPTF_ARGV_ONLY) !=
        ZEL_OK)
        Fail(aTHX_ host);
    XSRETURN_EMPTY;
}

/* Returns the interpreter's result list. */
static void PushResult(pTHX_ I32 ax, LangInterp *interp) {
    dSP;
    SP = PL_stack_base + ax - 1;
    Arg list = Zel_ResultArg(interp);
    int count;
    Arg *elements;
    Zel_ListElements(interp, list, &count, &elements);
    for (int i = 0; i < count; i++) XPUSHs(sv_mortalcopy(elements[i]));
    SvREFCNT_dec(list);
    PUTBACK;
}

/* jux_item_cget(host, item, option) and jux_item_info(host, item[, option]). */
XS(XS_probe_jux_item_cget) {
    ARGS(3, "jux_item_cget(host, item, option)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    Zel_ResetResult(host->dd.interp);
    if (Jux_EntryItemCget(host->dd.interp, host->dd.qvWin, (char *)&probeEntry, entryConfigSpecs,
                          ItemArg(aTHX_ ST(1)), SvPV_nolen(ST(2)), 0) != ZEL_OK)
        Fail(aTHX_ host);
    PushResult(aTHX_ ax, host->dd.interp);
}

XS(XS_probe_jux_item_info) {
    ARGS(2, "jux_item_info(host, item[, option])");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    Zel_ResetResult(host->dd.interp);
    if (Jux_EntryItemConfigureInfo(host->dd.interp, host->dd.qvWin, (char *)&probeEntry, entryConfigSpecs,
                                   ItemArg(aTHX_ ST(1)), items > 2 ? SvPV_nolen(ST(2)) : NULL, 0) != ZEL_OK)
        Fail(aTHX_ host);
    PushResult(aTHX_ ax, host->dd.interp);
}

/* jux_entry_state(): the entry record's -state and -underlinecolor. */
XS(XS_probe_jux_entry_state) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    SP -= items;
    XPUSHs(sv_2mortal(newSVpv(probeEntry.state ? probeEntry.state : "", 0)));
    XPUSHs(sv_2mortal(newSViv(probeEntry.underlineColor)));
    PUTBACK;
}

/* jux_item_head(item): {type, number, width, height, style, refs, walked}
 * from the head, as hosts read it (refs: its style's item count; walked: a
 * walk over the style's items is under way). */
XS(XS_probe_jux_item_head) {
    ARGS(1, "jux_item_head(item)");
    Jux_DItem *item = ItemArg(aTHX_ ST(0));
    Jux_DItemStyle *style = item->base.stylePtr;
    HV *hv = newHV();
    (void)hv_stores(hv, "type", newSVpv(item->base.diTypePtr->name, 0));
    (void)hv_stores(hv, "number", newSViv(item->base.diTypePtr->type));
    (void)hv_stores(hv, "width", newSViv(item->base.size[0]));
    (void)hv_stores(hv, "height", newSViv(item->base.size[1]));
    (void)hv_stores(hv, "style", style ? newSVpv(style->base.name, 0) : newSV(0));
    (void)hv_stores(hv, "refs", newSViv(style ? style->base.refCount : 0));
    (void)hv_stores(hv, "walked", newSViv(style && style->base.walks != NULL));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* jux_item_display(item, drawable, x, y, w, h, flags) and jux_item_fill(...). */
XS(XS_probe_jux_item_display) {
    ARGS(7, "jux_item_display(item, drawable, x, y, w, h, flags)");
    Jux_DisplayItem((Drawable)SvIV(ST(1)), NULL, ItemArg(aTHX_ ST(0)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                    (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)));
    XSRETURN_EMPTY;
}

XS(XS_probe_jux_item_fill) {
    ARGS(7, "jux_item_fill(item, drawable, x, y, w, h, flags)");
    Jux_FillItemBackground((Drawable)SvIV(ST(1)), NULL, ItemArg(aTHX_ ST(0)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                           (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)));
    XSRETURN_EMPTY;
}

XS(XS_probe_jux_item_component) {
    ARGS(1, "jux_item_component(item)");
    XSRETURN_PV(Jux_ItemComponent(ItemArg(aTHX_ ST(0)), 0, 0));
}

XS(XS_probe_jux_item_free) {
    ARGS(1, "jux_item_free(item)");
    Jux_FreeItem(ItemArg(aTHX_ ST(0)));
    XSRETURN_EMPTY;
}

/* jux_item_state_gcs(item, flags): the two GCs' foreground pixels (undef
 * for none). */
XS(XS_probe_jux_item_state_gcs) {
    ARGS(2, "jux_item_state_gcs(item, flags)");
    GC bg, fg;
    Jux_ItemStateGCs(ItemArg(aTHX_ ST(0)), &bg, &fg, (int)SvIV(ST(1)));
    SP -= items;
    XPUSHs(bg ? sv_2mortal(newSVuv(bg->foreground)) : &PL_sv_undef);
    XPUSHs(fg ? sv_2mortal(newSVuv(fg->foreground)) : &PL_sv_undef);
    PUTBACK;
}

/* jux_anchor(anchor, x, y, cavity w, cavity h, w, h): the placed origin. */
XS(XS_probe_jux_anchor) {
    ARGS(7, "jux_anchor(anchor, x, y, cw, ch, w, h)");
    int x, y;
    Jux_AnchorPosition((int)SvIV(ST(0)), (int)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3)), (int)SvIV(ST(4)),
                       (int)SvIV(ST(5)), (int)SvIV(ST(6)), &x, &y);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(x)));
    XPUSHs(sv_2mortal(newSViv(y)));
    PUTBACK;
}

/* jux_measure(win, font, text, wrap): Jux_MeasureText's size. */
XS(XS_probe_jux_measure) {
    ARGS(4, "jux_measure(win, font, text, wrap)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    LangInterp *interp;
    LangWindowToWidget(win, &interp);
    Qv_Font font = Qv_GetFont(interp, win, SvPV_nolen(ST(1)));
    if (font == NULL) croak("%s", Zel_GetResult(interp));
    const char *text = SvPV_nolen(ST(2));
    int w, h;
    Jux_MeasureText(font, text, (int)strlen(text), (int)SvIV(ST(3)), &w, &h);
    Qv_FreeFont(font);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(w)));
    XPUSHs(sv_2mortal(newSViv(h)));
    PUTBACK;
}

/* jux_template(host, {flags, padx, pady, bg => [4 names], fg => [4 names]}). */
XS(XS_probe_jux_template) {
    ARGS(2, "jux_template(host, hash)");
    ProbeHost *host = HostArg(aTHX_ ST(0));
    HV *hv = (HV *)SvRV(ST(1));
    Jux_StyleTemplate tmpl;
    memset(&tmpl, 0, sizeof tmpl);
    SV **svp;
    if ((svp = hv_fetchs(hv, "flags", 0))) tmpl.flags = (int)SvIV(*svp);
    if ((svp = hv_fetchs(hv, "padx", 0))) tmpl.pad[0] = (int)SvIV(*svp);
    if ((svp = hv_fetchs(hv, "pady", 0))) tmpl.pad[1] = (int)SvIV(*svp);
    const char *keys[2] = {"bg", "fg"};
    for (int k = 0; k < 2; k++) {
        if (!(svp = hv_fetch(hv, keys[k], 2, 0))) continue;
        AV *av = (AV *)SvRV(*svp);
        for (int i = 0; i < JUX_NUM_STATES && i <= av_len(av); i++) {
            SV **name = av_fetch(av, i, 0);
            if (!name || !SvOK(*name)) continue;
            XColor *c = Qv_GetColor(host->dd.interp, host->dd.qvWin, Qv_InternString(SvPV_nolen(*name)));
            if (k == 0) tmpl.colors[i].bg = c;
            else tmpl.colors[i].fg = c;
        }
    }
    /* the colours stay the host's while its window lives, as a widget's
     * options do: default styles made later read them */
    Jux_SetDefaultStyleTemplate(host->dd.qvWin, &tmpl);
    XSRETURN_EMPTY;
}

/* jux_window_shown(host, item, serial), jux_window_hide(host, serial),
 * jux_window_drop(host, item), jux_window_count(host). */
XS(XS_probe_jux_window_shown) {
    ARGS(3, "jux_window_shown(host, item, serial)");
    Jux_NoteWindowItemShown(&HostArg(aTHX_ ST(0))->mapped, ItemArg(aTHX_ ST(1)), (int)SvIV(ST(2)));
    XSRETURN_EMPTY;
}

XS(XS_probe_jux_window_hide) {
    ARGS(2, "jux_window_hide(host, serial)");
    Jux_UnmapHiddenWindowItems(&HostArg(aTHX_ ST(0))->mapped, (int)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_probe_jux_window_drop) {
    ARGS(2, "jux_window_drop(host, item)");
    Jux_DropWindowItem(&HostArg(aTHX_ ST(0))->mapped, ItemArg(aTHX_ ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_probe_jux_window_count) {
    ARGS(1, "jux_window_count(host)");
    XSRETURN_IV(HostArg(aTHX_ ST(0))->mapped.numItems);
}

/* jux_render_pixmap(win, drawable, w, h): the pixmap, or the drawable. */
XS(XS_probe_jux_render_pixmap) {
    ARGS(4, "jux_render_pixmap(win, drawable, w, h)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XSRETURN_IV((IV)Jux_AllocRenderPixmap(win->display, (Drawable)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                                          win->depth));
}

/* jux_box_outline(win, drawable, gc, x, y, w, h). */
XS(XS_probe_jux_box_outline) {
    ARGS(7, "jux_box_outline(win, drawable, gc, x, y, w, h)");
    Jux_DrawBoxOutline(WinArg(aTHX_ ST(0))->display, (Drawable)SvIV(ST(1)), INT2PTR(GC, SvIV(ST(2))),
                       (int)SvIV(ST(3)), (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)));
    XSRETURN_EMPTY;
}

/* jux_sub_window(win, name): the new sub-window's path. */
XS(XS_probe_jux_sub_window) {
    ARGS(2, "jux_sub_window(win, name)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    LangInterp *interp;
    LangWindowToWidget(win, &interp);
    QvWindow *sub = Jux_CreateSubWindow(interp, win, SvPV_nolen(ST(1)));
    if (sub == NULL) croak("%s", Zel_GetResult(interp));
    XSRETURN_PV(sub->pathName);
}

/* ---- pixmap images ---- */

/* jux_xpm(win, width, height, [colour name or undef per pixel, row by row]):
 * builds an instance as the pixmap image type does; returns the instance
 * and the mask bytes it was built from. */
XS(XS_probe_jux_xpm) {
    ARGS(4, "jux_xpm(win, width, height, pixels)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    LangInterp *interp;
    LangWindowToWidget(win, &interp);
    PixmapImageMaster *master = (PixmapImageMaster *)Zel_MemAlloc(sizeof(PixmapImageMaster));
    master->size[0] = (int)SvIV(ST(1));
    master->size[1] = (int)SvIV(ST(2));
    PixmapImageInstance *inst = (PixmapImageInstance *)Zel_MemAlloc(sizeof(PixmapImageInstance));
    inst->masterPtr = master;
    inst->qvWin = win;
    JuxpInitPixmapInstance(master, inst);
    XImage *image, *mask;
    JuxpXpmAllocTmpBuffer(master, inst, &image, &mask);
    AV *pixels = (AV *)SvRV(ST(3));
    int transparent = 0;
    for (int y = 0; y < master->size[1]; y++)
        for (int x = 0; x < master->size[0]; x++) {
            SV **name = av_fetch(pixels, y * master->size[0] + x, 0);
            XColor *c = name && SvOK(*name) ? Qv_GetColor(interp, win, Qv_InternString(SvPV_nolen(*name))) : NULL;
            JuxpXpmSetPixel(inst, image, mask, x, y, c, &transparent);
            if (c) Qv_FreeColor(c);
        }
    SV *bytes = newSVpvn(mask->data, (STRLEN)(mask->bytes_per_line * master->size[1]));
    JuxpXpmRealizePixmap(master, inst, image, mask, transparent);
    JuxpXpmFreeTmpBuffer(master, inst, image, mask);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(PTR2IV(inst))));
    XPUSHs(sv_2mortal(bytes));
    PUTBACK;
}

/* jux_xpm_display(instance, drawable, ix, iy, w, h, dx, dy). */
XS(XS_probe_jux_xpm_display) {
    ARGS(8, "jux_xpm_display(instance, drawable, ix, iy, w, h, dx, dy)");
    PixmapImageInstance *inst = INT2PTR(PixmapImageInstance *, SvIV(ST(0)));
    JuxpXpmDisplay(inst, inst->qvWin->display, (Drawable)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                   (int)SvIV(ST(4)), (int)SvIV(ST(5)), (int)SvIV(ST(6)), (int)SvIV(ST(7)));
    XSRETURN_EMPTY;
}

/* jux_xpm_free(instance, record): releases the platform data (and with
 * record the record, the pixmap and the instance). Returns whether the
 * platform record is still there. */
XS(XS_probe_jux_xpm_free) {
    ARGS(2, "jux_xpm_free(instance, record)");
    PixmapImageInstance *inst = INT2PTR(PixmapImageInstance *, SvIV(ST(0)));
    int record = (int)SvIV(ST(1));
    Display *display = inst->qvWin->display;
    JuxpXpmFreeInstanceData(inst, record, display);
    int kept = inst->clientData != NULL;
    if (record) {
        Qv_FreePixmap(display, inst->pixmap);
        Zel_MemFree(inst->masterPtr);
        Zel_MemFree(inst);
    }
    XSRETURN_IV(kept);
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} juxItemXSUBs[] = {
    {"Qv::Probe::jux_host_new", XS_probe_jux_host_new},
    {"Qv::Probe::jux_host_changes", XS_probe_jux_host_changes},
    {"Qv::Probe::jux_item_new", XS_probe_jux_item_new},
    {"Qv::Probe::jux_item_configure", XS_probe_jux_item_configure},
    {"Qv::Probe::jux_item_reconfigure", XS_probe_jux_item_reconfigure},
    {"Qv::Probe::jux_item_cget", XS_probe_jux_item_cget},
    {"Qv::Probe::jux_item_info", XS_probe_jux_item_info},
    {"Qv::Probe::jux_host_on_change", XS_probe_jux_host_on_change},
    {"Qv::Probe::jux_entry_state", XS_probe_jux_entry_state},
    {"Qv::Probe::jux_item_head", XS_probe_jux_item_head},
    {"Qv::Probe::jux_item_display", XS_probe_jux_item_display},
    {"Qv::Probe::jux_item_fill", XS_probe_jux_item_fill},
    {"Qv::Probe::jux_item_component", XS_probe_jux_item_component},
    {"Qv::Probe::jux_item_free", XS_probe_jux_item_free},
    {"Qv::Probe::jux_item_state_gcs", XS_probe_jux_item_state_gcs},
    {"Qv::Probe::jux_anchor", XS_probe_jux_anchor},
    {"Qv::Probe::jux_measure", XS_probe_jux_measure},
    {"Qv::Probe::jux_template", XS_probe_jux_template},
    {"Qv::Probe::jux_window_shown", XS_probe_jux_window_shown},
    {"Qv::Probe::jux_window_hide", XS_probe_jux_window_hide},
    {"Qv::Probe::jux_window_drop", XS_probe_jux_window_drop},
    {"Qv::Probe::jux_window_count", XS_probe_jux_window_count},
    {"Qv::Probe::jux_render_pixmap", XS_probe_jux_render_pixmap},
    {"Qv::Probe::jux_box_outline", XS_probe_jux_box_outline},
    {"Qv::Probe::jux_sub_window", XS_probe_jux_sub_window},
    {"Qv::Probe::jux_xpm", XS_probe_jux_xpm},
    {"Qv::Probe::jux_xpm_display", XS_probe_jux_xpm_display},
    {"Qv::Probe::jux_xpm_free", XS_probe_jux_xpm_free},
};

extern "C" void ProbeJuxItemsBoot(pTHX) {
    for (size_t i = 0; i < sizeof juxItemXSUBs / sizeof juxItemXSUBs[0]; i++)
        newXS(juxItemXSUBs[i].name, juxItemXSUBs[i].xsub, __FILE__);
}
