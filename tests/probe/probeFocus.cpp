/*
 * Focus, grabs and the pointer as Qv::Probe shows them to Perl tests
 * (t/focus.t, t/grab.t): a watcher that logs, in one line each, the focus,
 * crossing and pointer events that reach a window's handlers (after the
 * focus and grab filters), the display's focus and grab state, the PM
 * capture and pointer shape, and the grab calls of the tables.
 */
#include <stdio.h>
#include "langInt.h"
#include "qvWindowInt.h"
#include "../../os2/os2Int.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

static SV *watchLog = NULL; /* reference to the array that receives the lines */

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

static const char *const typeNames[] = {"", "", "KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease",
                                        "MotionNotify", "EnterNotify", "LeaveNotify", "FocusIn", "FocusOut"};
static const char *const detailNames[] = {"Ancestor", "Virtual", "Inferior", "Nonlinear",
                                          "NonlinearVirtual", "Pointer", "PointerRoot", "None"};
static const char *const modeNames[] = {"", " Grab", " Ungrab", " WhileGrabbed"};

static const char *Name(const char *const *table, size_t count, int i) {
    return i >= 0 && (size_t)i < count ? table[i] : "?";
}
#define NAME(table, i) Name(table, sizeof table / sizeof table[0], i)

static const char *PathOf(QvWindow *win) { return win != NULL && win->pathName != NULL ? win->pathName : ""; }

/* The path of the toolkit window of a PM window, "" for any other. */
static const char *PathOfHandle(HWND hwnd) {
    OS2Drawable *drawable = hwnd != NULLHANDLE ? (OS2Drawable *)WinQueryWindowPtr(hwnd, QWL_USER) : NULL;
    return drawable != NULL ? PathOf(drawable->u.winPtr) : "";
}

/* One line for an event: type, window, then detail and mode, or the
 * coordinates and button of a pointer event. */
static void WatchProc(void *, XEvent *e) {
    dTHX;
    if (!watchLog || !SvROK(watchLog)) return;
    char line[200];
    const char *path = PathOf(Qv_IdToWindow(e->xany.display, e->xany.window));
    const char *type = NAME(typeNames, e->type);
    if (e->type == FocusIn || e->type == FocusOut)
        snprintf(line, sizeof line, "%s %s %s", type, path, NAME(detailNames, e->xfocus.detail));
    else if (e->type == EnterNotify || e->type == LeaveNotify)
        snprintf(line, sizeof line, "%s %s %s%s", type, path, NAME(detailNames, e->xcrossing.detail),
                 NAME(modeNames, e->xcrossing.mode));
    else if (e->type == ButtonPress || e->type == ButtonRelease)
        snprintf(line, sizeof line, "%s %s %d %d,%d", type, path, (int)e->xbutton.button, e->xbutton.x, e->xbutton.y);
    else if (e->type == MotionNotify)
        snprintf(line, sizeof line, "%s %s %d,%d", type, path, e->xmotion.x, e->xmotion.y);
    else
        snprintf(line, sizeof line, "%s %s", type, path);
    av_push((AV *)SvRV(watchLog), newSVpv(line, 0));
}

#define WATCH_MASK                                                                                        \
    (FocusChangeMask | EnterWindowMask | LeaveWindowMask | ButtonPressMask | ButtonReleaseMask | \
     PointerMotionMask | KeyPressMask)

/* watch_to(\@lines): where the watchers log. */
XS(XS_probe_watch_to) {
    ARGS(1, "watch_to(arrayref)");
    if (watchLog) SvREFCNT_dec(watchLog);
    watchLog = newSVsv(ST(0));
    XSRETURN_EMPTY;
}

/* watch(win...): logs the focus, crossing and pointer events of each. */
XS(XS_probe_watch) {
    dXSARGS;
    for (int i = 0; i < items; i++) Qv_CreateEventHandler(WinArg(aTHX_ ST(i)), WATCH_MASK, WatchProc, NULL);
    XSRETURN_EMPTY;
}

/* grab_info(win): the focus and grab state of the window's display, as
 * path names. */
XS(XS_probe_grab_info) {
    ARGS(1, "grab_info(win)");
    QvDisplay *d = WinArg(aTHX_ ST(0))->dispPtr;
    HV *hv = newHV();
    const struct {
        const char *key;
        QvWindow *win;
    } fields[] = {{"grab", d->grabWinPtr},     {"eventual", d->eventualGrabWinPtr}, {"button", d->buttonWinPtr},
                  {"server", d->serverWinPtr}, {"focus", d->focusWinPtr},           {"implicit", d->implicitWinPtr}};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++)
        (void)hv_store(hv, fields[i].key, (I32)strlen(fields[i].key), newSVpv(PathOf(fields[i].win), 0), 0);
    (void)hv_store(hv, "flags", 5, newSVuv(d->grabFlags), 0);
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* focus_win(win): the path of the focus window of its application. */
XS(XS_probe_focus_win) {
    ARGS(1, "focus_win(win)");
    ST(0) = sv_2mortal(newSVpv(PathOf(QvGetFocusWin(WinArg(aTHX_ ST(0)))), 0));
    XSRETURN(1);
}

/* grab(interp, win, global): the status and the interpreter's result. */
XS(XS_probe_grab) {
    ARGS(3, "grab(interp, win, global)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Zel_ResetResult(interp);
    int code = Qv_Grab(interp, WinArg(aTHX_ ST(1)), (int)SvIV(ST(2)));
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(code)));
    XPUSHs(sv_2mortal(newSVpv(Zel_GetResult(interp), 0)));
    PUTBACK;
}

XS(XS_probe_ungrab) {
    ARGS(1, "ungrab(win)");
    Qv_Ungrab(WinArg(aTHX_ ST(0)));
    XSRETURN_EMPTY;
}

XS(XS_probe_position_in_tree) {
    ARGS(2, "position_in_tree(win, tree)");
    XSRETURN_IV(QvPositionInTree(WinArg(aTHX_ ST(0)), WinArg(aTHX_ ST(1))));
}

XS(XS_probe_grab_state) {
    ARGS(1, "grab_state(win)");
    XSRETURN_IV(QvGrabState(WinArg(aTHX_ ST(0))));
}

/* platform_event(win, type, mode, detail, focus): dispatches a focus or
 * crossing event as the platform would report it, with the display's
 * current request number as its serial. */
XS(XS_probe_platform_event) {
    ARGS(5, "platform_event(win, type, mode, detail, focus)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XEvent e;
    memset(&e, 0, sizeof e);
    e.type = (int)SvIV(ST(1));
    e.xany.serial = win->display->request++;
    e.xany.display = win->display;
    e.xany.window = win->window;
    if (e.type == FocusIn || e.type == FocusOut) {
        e.xfocus.mode = (int)SvIV(ST(2));
        e.xfocus.detail = (int)SvIV(ST(3));
    } else {
        e.xcrossing.mode = (int)SvIV(ST(2));
        e.xcrossing.detail = (int)SvIV(ST(3));
        e.xcrossing.focus = (Bool)SvIV(ST(4));
        e.xcrossing.root = RootWindow(win->display, win->screenNum);
    }
    Qv_HandleEvent(&e);
    XSRETURN_EMPTY;
}

/* pm_capture(): the path of the toolkit window holding PM capture, "" for
 * none. */
XS(XS_probe_pm_capture) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    ST(0) = sv_2mortal(newSVpv(PathOfHandle(WinQueryCapture(HWND_DESKTOP)), 0));
    XSRETURN(1);
}

/* pm_focus_path(): the path of the toolkit window holding the PM focus. */
XS(XS_probe_pm_focus_path) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    ST(0) = sv_2mortal(newSVpv(PathOfHandle(WinQueryFocus(HWND_DESKTOP)), 0));
    XSRETURN(1);
}

/* pm_focus_desktop(): the user clicks outside every toolkit window. */
XS(XS_probe_pm_focus_desktop) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_IV(WinSetFocus(HWND_DESKTOP, HWND_DESKTOP));
}

XS(XS_probe_pm_shape) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_UV(QvpmDrvPointerShape());
}

/* define_cursor(interp, win, name): the named cursor becomes the window's
 * cursor attribute, then the emulation's XDefineCursor is called, as a
 * widget's cursor option does. */
XS(XS_probe_define_cursor) {
    ARGS(3, "define_cursor(interp, win, name)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    QvWindow *win = WinArg(aTHX_ ST(1));
    Cursor cursor = Qv_GetCursor(interp, win, ST(2));
    if (cursor == None) croak("%s", Zel_GetResult(interp));
    win->atts.cursor = cursor;
    XDefineCursor(win->display, win->window, cursor);
    XSRETURN_EMPTY;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} focusXSUBs[] = {
    {"Qv::Probe::watch_to", XS_probe_watch_to},
    {"Qv::Probe::watch", XS_probe_watch},
    {"Qv::Probe::grab_info", XS_probe_grab_info},
    {"Qv::Probe::focus_win", XS_probe_focus_win},
    {"Qv::Probe::grab", XS_probe_grab},
    {"Qv::Probe::ungrab", XS_probe_ungrab},
    {"Qv::Probe::position_in_tree", XS_probe_position_in_tree},
    {"Qv::Probe::grab_state", XS_probe_grab_state},
    {"Qv::Probe::platform_event", XS_probe_platform_event},
    {"Qv::Probe::pm_capture", XS_probe_pm_capture},
    {"Qv::Probe::pm_focus_path", XS_probe_pm_focus_path},
    {"Qv::Probe::pm_shape", XS_probe_pm_shape},
    {"Qv::Probe::pm_focus_desktop", XS_probe_pm_focus_desktop},
    {"Qv::Probe::define_cursor", XS_probe_define_cursor},
};

extern "C" void ProbeFocusBoot(pTHX) {
    for (size_t i = 0; i < sizeof focusXSUBs / sizeof focusXSUBs[0]; i++)
        newXS(focusXSUBs[i].name, focusXSUBs[i].xsub, __FILE__);
}
