/*
 * Keysyms, atoms, the keyboard entries of the emulation and event objects as
 * Qv::Probe shows them to Perl tests (t/keyboard.t, t/events.t): widgets
 * on real windows, events built from a hash of fields and fired at a
 * binding's action the way the binding dispatcher fires it, through the
 * core's tables like any extension, and PM's close request sent to a window.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvWindowInt.h"
#include "../../os2/os2Int.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

static IV Field(pTHX_ HV *hv, const char *key) {
    SV **svp = hv_fetch(hv, key, (I32)strlen(key), 0);
    return svp && SvOK(*svp) ? SvIV(*svp) : 0;
}

/* An event for the window from a hash of fields; the layouts' own fields
 * are filled by type. */
static void EventFromHash(pTHX_ XEvent *e, QvWindow *win, HV *f) {
    memset(e, 0, sizeof *e);
    e->type = (int)Field(aTHX_ f, "type");
    e->xany.serial = (unsigned long)Field(aTHX_ f, "serial");
    e->xany.send_event = (Bool)Field(aTHX_ f, "send_event");
    e->xany.display = win->display;
    e->xany.window = win->window;
    switch (e->type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: {
        XKeyEvent *k = &e->xkey;
        k->x = (int)Field(aTHX_ f, "x");
        k->y = (int)Field(aTHX_ f, "y");
        k->x_root = (int)Field(aTHX_ f, "x_root");
        k->y_root = (int)Field(aTHX_ f, "y_root");
        k->time = (Time)Field(aTHX_ f, "time");
        k->state = (unsigned)Field(aTHX_ f, "state");
        k->root = RootWindow(win->display, win->screenNum);
        if (e->type == ButtonPress || e->type == ButtonRelease)
            e->xbutton.button = (unsigned)Field(aTHX_ f, "button");
        if (e->type == KeyPress || e->type == KeyRelease) {
            k->keycode = (unsigned)Field(aTHX_ f, "keycode");
            SV **chars = hv_fetchs(f, "chars", 0);
            STRLEN n = 0;
            const char *p = chars ? SvPV(*chars, n) : "";
            if (n > sizeof k->keyChars) n = sizeof k->keyChars;
            memcpy(k->keyChars, p, n);
            k->keyCharCount = (int)n;
        }
        break;
    }
    case FocusIn:
    case FocusOut:
        e->xfocus.mode = (int)Field(aTHX_ f, "mode");
        e->xfocus.detail = (int)Field(aTHX_ f, "detail");
        break;
    case Expose:
        e->xexpose.x = (int)Field(aTHX_ f, "x");
        e->xexpose.y = (int)Field(aTHX_ f, "y");
        e->xexpose.width = (int)Field(aTHX_ f, "width");
        e->xexpose.height = (int)Field(aTHX_ f, "height");
        e->xexpose.count = (int)Field(aTHX_ f, "count");
        break;
    case ConfigureNotify:
        e->xconfigure.event = e->xconfigure.window = win->window;
        e->xconfigure.x = (int)Field(aTHX_ f, "x");
        e->xconfigure.y = (int)Field(aTHX_ f, "y");
        e->xconfigure.width = (int)Field(aTHX_ f, "width");
        e->xconfigure.height = (int)Field(aTHX_ f, "height");
        e->xconfigure.border_width = (int)Field(aTHX_ f, "border_width");
        break;
    case ClientMessage: {
        e->xclient.message_type = (Atom)Field(aTHX_ f, "message_type");
        e->xclient.format = (int)Field(aTHX_ f, "format");
        SV **data = hv_fetchs(f, "data", 0);
        STRLEN n = 0;
        const char *p = data ? SvPV(*data, n) : "";
        if (n > sizeof e->xclient.data.b) n = sizeof e->xclient.data.b;
        memcpy(e->xclient.data.b, p, n);
        break;
    }
    default:
        break;
    }
}

static HV *HashArg(pTHX_ SV *sv) {
    if (!SvROK(sv) || SvTYPE(SvRV(sv)) != SVt_PVHV) croak("fields must be a hash");
    return (HV *)SvRV(sv);
}

/* The widgets' command: every method call answers its own name. */
static int ProbeWidgetCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    Zel_SetResultValue(interp, argc > 1 ? argv[1] : NULL);
    return ZEL_OK;
}

/* ev_widget(interp, win, package): a widget on the real window, blessed into
 * the package. */
XS(XS_probe_ev_widget) {
    ARGS(3, "ev_widget(interp, win, package)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    QvWindow *win = WinArg(aTHX_ ST(1));
    Lang_CreateWidget(interp, win, ProbeWidgetCmd, NULL, NULL);
    SV *widget = newSVsv(LangWindowToWidget(win, NULL));
    sv_bless(widget, gv_stashpv(SvPV_nolen(ST(2)), GV_ADD));
    ST(0) = sv_2mortal(widget);
    XSRETURN(1);
}

/* fire(interp, win, callback, fields, keysym, no_window?): the binding
 * action on an event of the window (given no window with no_window);
 * returns the status and the result text. */
XS(XS_probe_fire) {
    ARGS(5, "fire(interp, win, callback, fields, keysym, no_window?)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    QvWindow *win = WinArg(aTHX_ ST(1));
    LangCallback cb = LangMakeCallback(ST(2));
    SAVEFREESV(cb);
    XEvent e;
    EventFromHash(aTHX_ &e, win, HashArg(aTHX_ ST(3)));
    if (items > 5 && SvTRUE(ST(5))) win = NULL;
    int status = LangEventCallback(cb, interp, &e, win, (KeySym)SvUV(ST(4)));
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(sv_2mortal(newSVpv(Zel_GetResult(interp), 0)));
    PUTBACK;
}

/* dispatch(win, fields): builds the event and dispatches it now. */
XS(XS_probe_dispatch) {
    ARGS(2, "dispatch(win, fields)");
    XEvent e;
    EventFromHash(aTHX_ &e, WinArg(aTHX_ ST(0)), HashArg(aTHX_ ST(1)));
    Qv_HandleEvent(&e);
    XSRETURN_EMPTY;
}

XS(XS_probe_keysym) {
    ARGS(1, "keysym(name)");
    XSRETURN_UV((UV)QvStringToKeysym(SvPV_nolen(ST(0))));
}

XS(XS_probe_keysym_name) {
    ARGS(1, "keysym_name(keysym)");
    const char *name = QvKeysymToString((KeySym)SvUV(ST(0)));
    ST(0) = name ? sv_2mortal(newSVpv(name, 0)) : &PL_sv_undef;
    XSRETURN(1);
}

XS(XS_probe_keycode_keysym) {
    ARGS(3, "keycode_keysym(win, keycode, index)");
    XSRETURN_UV((UV)XKeycodeToKeysym(WinArg(aTHX_ ST(0))->display, (KeyCode)SvUV(ST(1)), (int)SvIV(ST(2))));
}

/* modifier_map(win): keys per modifier, then the eight groups' key codes. */
XS(XS_probe_modifier_map) {
    ARGS(1, "modifier_map(win)");
    XModifierKeymap *map = XGetModifierMapping(WinArg(aTHX_ ST(0))->display);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(map->max_keypermod)));
    for (int i = 0; i < 8 * map->max_keypermod; i++) XPUSHs(sv_2mortal(newSViv(map->modifiermap[i])));
    XFreeModifiermap(map);
    PUTBACK;
}

/* lookup_string(chars, count, size, buffer?): what XLookupString copies
 * into a buffer of the size (none when buffer? is false), with its count
 * and the keysym it reports. */
XS(XS_probe_lookup_string) {
    ARGS(4, "lookup_string(chars, count, size, buffer?)");
    XKeyEvent key;
    memset(&key, 0, sizeof key);
    STRLEN n;
    const char *chars = SvPV(ST(0), n);
    memcpy(key.keyChars, chars, n < sizeof key.keyChars ? n : sizeof key.keyChars);
    key.keyCharCount = (int)SvIV(ST(1));
    char buffer[16] = "..............";
    int size = (int)SvIV(ST(2));
    if (size > (int)sizeof buffer) size = (int)sizeof buffer;
    KeySym keysym = 99;
    int count = XLookupString(&key, SvTRUE(ST(3)) ? buffer : NULL, size, &keysym, NULL);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(count)));
    XPUSHs(sv_2mortal(newSVpvn(buffer, 6)));
    XPUSHs(sv_2mortal(newSVuv((UV)keysym)));
    PUTBACK;
}

XS(XS_probe_atom) {
    ARGS(2, "atom(win, name)");
    XSRETURN_UV((UV)Qv_InternAtom(WinArg(aTHX_ ST(0)), SvPV_nolen(ST(1))));
}

XS(XS_probe_atom_name) {
    ARGS(2, "atom_name(win, atom)");
    ST(0) = sv_2mortal(newSVpv(Qv_GetAtomName(WinArg(aTHX_ ST(0)), (Atom)SvUV(ST(1))), 0));
    XSRETURN(1);
}

/* pm_close(win): PM's close request sent to the window, as a frame's
 * close button sends it to its client. */
XS(XS_probe_pm_close) {
    ARGS(1, "pm_close(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    if (!win->window) croak("no platform window");
    WinSendMsg(OS2_DRAWABLE(win->window)->handle, WM_CLOSE, 0, 0);
    XSRETURN_EMPTY;
}

/* file_of(interp, handle, for_write): the status, and the descriptor of
 * the stream found or the result text. */
XS(XS_probe_file_of) {
    ARGS(3, "file_of(interp, handle, for_write)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Zel_Channel stream = NULL;
    int status = LangFileOfHandle(interp, ST(1), (int)SvIV(ST(2)), &stream);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(status == ZEL_OK ? sv_2mortal(newSViv(fileno(stream))) : sv_2mortal(newSVpv(Zel_GetResult(interp), 0)));
    PUTBACK;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} eventXSUBs[] = {
    {"Qv::Probe::file_of", XS_probe_file_of},
    {"Qv::Probe::pm_close", XS_probe_pm_close},
    {"Qv::Probe::ev_widget", XS_probe_ev_widget},
    {"Qv::Probe::fire", XS_probe_fire},
    {"Qv::Probe::dispatch", XS_probe_dispatch},
    {"Qv::Probe::keysym", XS_probe_keysym},
    {"Qv::Probe::keysym_name", XS_probe_keysym_name},
    {"Qv::Probe::keycode_keysym", XS_probe_keycode_keysym},
    {"Qv::Probe::modifier_map", XS_probe_modifier_map},
    {"Qv::Probe::lookup_string", XS_probe_lookup_string},
    {"Qv::Probe::atom", XS_probe_atom},
    {"Qv::Probe::atom_name", XS_probe_atom_name},
};

extern "C" void ProbeEventBoot(pTHX) {
    for (size_t i = 0; i < sizeof eventXSUBs / sizeof eventXSUBs[0]; i++)
        newXS(eventXSUBs[i].name, eventXSUBs[i].xsub, __FILE__);
}
