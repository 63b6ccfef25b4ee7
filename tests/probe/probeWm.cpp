/*
 * The window manager as Qv::Probe shows it to Perl tests (t/wm.t and the
 * tests that place framed toplevels): a toplevel's record and frame read
 * back, a few record settings the wm command will make, protocol handlers,
 * gridding and toplevel moves through the tables, the track limits a frame
 * answers, and the user's frame actions through the platform driver.
 */
#include <string.h>
#include "langInt.h"
#include "qvCallback.h"
#include "../../os2/os2Wm.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

/* The window-manager record of a toplevel handed to Perl as its address. */
static QvWmInfo *WmArg(pTHX_ SV *sv) {
    QvWmInfo *wmPtr = WinArg(aTHX_ sv)->wmInfoPtr;
    if (wmPtr == NULL) croak("not a toplevel");
    return wmPtr;
}

static void PutIV(pTHX_ HV *hv, const char *key, IV value) { hv_store(hv, key, (I32)strlen(key), newSViv(value), 0); }

static HWND FrameOf(QvWmInfo *wmPtr) { return wmPtr->frame != NULL ? wmPtr->frame->handle : NULLHANDLE; }

/* The record's integer settings by name, for reading and setting. */
#define WM_FIELDS(X)                                                                                        \
    X(flags) X(initialState) X(withdrawn) X(x) X(y) X(width) X(height) X(configWidth) X(configHeight)       \
        X(borderLeft) X(topDecoration) X(decorWidth) X(decorHeight) X(minWidth) X(minHeight) X(maxWidth)    \
            X(maxHeight) X(widthInc) X(heightInc) X(reqGridWidth) X(reqGridHeight) X(cmapCount) X(menuHeight)

/* wm_info(win): the record's settings, frame handle, flags and style. */
XS(XS_probe_wm_info) {
    ARGS(1, "wm_info(win)");
    QvWmInfo *wmPtr = WmArg(aTHX_ ST(0));
    HV *hv = newHV();
#define PUT_FIELD(f) PutIV(aTHX_ hv, #f, (IV)wmPtr->f);
    WM_FIELDS(PUT_FIELD)
#undef PUT_FIELD
    PutIV(aTHX_ hv, "frame", (IV)FrameOf(wmPtr));
    PutIV(aTHX_ hv, "frameFlags", (IV)wmPtr->frameFlags);
    PutIV(aTHX_ hv, "style", (IV)wmPtr->style);
    PutIV(aTHX_ hv, "sizeHintsFlags", (IV)wmPtr->sizeHintsFlags);
    hv_stores(hv, "title", newSVpv(wmPtr->titleUid != NULL ? wmPtr->titleUid : "", 0));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* wm_set(win, field, value): one integer setting of the record, as a wm
 * subcommand stores it. */
XS(XS_probe_wm_set) {
    ARGS(3, "wm_set(win, field, value)");
    QvWmInfo *wmPtr = WmArg(aTHX_ ST(0));
    const char *field = SvPV_nolen(ST(1));
    int value = (int)SvIV(ST(2));
#define SET_FIELD(f)                \
    if (!strcmp(field, #f)) {       \
        wmPtr->f = value;           \
        XSRETURN_EMPTY;             \
    }
    WM_FIELDS(SET_FIELD)
#undef SET_FIELD
    croak("no field %s", field);
}

/* wm_protocol(win, name, callback): a handler of the protocol for the
 * window's application, made as the wm command makes it. */
XS(XS_probe_wm_protocol) {
    ARGS(3, "wm_protocol(win, name, callback)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    QvWmInfo *wmPtr = WmArg(aTHX_ ST(0));
    QvWmProtocolHandler *handler = (QvWmProtocolHandler *)Zel_MemAlloc(sizeof(QvWmProtocolHandler));
    handler->protocol = Qv_InternAtom(win, SvPV_nolen(ST(1)));
    handler->interp = win->mainPtr->interp;
    handler->command = LangMakeCallback(ST(2));
    handler->nextPtr = wmPtr->protPtr;
    wmPtr->protPtr = handler;
    XSRETURN_EMPTY;
}

/* The window manager's part of a menubar's death, as it keeps it for a
 * menubar it placed. */
static void MenubarGone(void *clientData, XEvent *eventPtr) {
    if (eventPtr->type != DestroyNotify) return;
    QvWmInfo *wmPtr = (QvWmInfo *)clientData;
    wmPtr->menubar = NULL;
    wmPtr->menuHeight = 0;
}

/* wm_menubar(win, menubar, height): hands a child to the record as its
 * menubar, the way the platform menu code's menubar shares it, without a
 * frame of its own. */
XS(XS_probe_wm_menubar) {
    ARGS(3, "wm_menubar(win, menubar, height)");
    QvWmInfo *wmPtr = WmArg(aTHX_ ST(0));
    QvWindow *menubar = WinArg(aTHX_ ST(1));
    menubar->wmInfoPtr = wmPtr;
    wmPtr->menubar = menubar;
    wmPtr->menuHeight = (int)SvIV(ST(2));
    Qv_CreateEventHandler(menubar, StructureNotifyMask, MenubarGone, wmPtr);
    XSRETURN_EMPTY;
}

/* wm_op(win, op, ...): the published window-manager services. */
XS(XS_probe_wm_op) {
    ARGS(2, "wm_op(win, op, ...)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    const char *op = SvPV_nolen(ST(1));
    IV a[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i + 2 < items; i++) a[i] = SvIV(ST(i + 2));
    SP -= items;
    if (!strcmp(op, "move")) {
        Qv_MoveToplevelWindow(win, (int)a[0], (int)a[1]);
    } else if (!strcmp(op, "grid")) {
        Qv_SetGrid(win, (int)a[0], (int)a[1], (int)a[2], (int)a[3]);
    } else if (!strcmp(op, "ungrid")) {
        Qv_UnsetGrid(win);
    } else if (!strcmp(op, "root")) {
        int x, y;
        Qv_GetRootCoords(win, &x, &y);
        mXPUSHi(x);
        mXPUSHi(y);
    } else if (!strcmp(op, "vroot")) {
        int g[4];
        Qv_GetVRootGeometry(win, &g[0], &g[1], &g[2], &g[3]);
        for (int i = 0; i < 4; i++) mXPUSHi(g[i]);
    } else if (!strcmp(op, "at")) {
        mXPUSHi(PTR2IV(Qv_CoordsToWindow((int)a[0], (int)a[1], win)));
    } else if (!strcmp(op, "override")) {
        XSetWindowAttributes atts;
        memset(&atts, 0, sizeof atts);
        atts.override_redirect = (Bool)a[0];
        Qv_ChangeWindowAttributes(win, CWOverrideRedirect, &atts);
    } else if (!strcmp(op, "wrapper")) {
        mXPUSHi(PTR2IV(QvpGetWrapperWindow(win)));
    } else if (!strcmp(op, "focus_toplevel")) {
        mXPUSHi(PTR2IV(QvWmFocusToplevel(win)));
    } else {
        croak("unknown wm op %s", op);
    }
    PUTBACK;
}

/* pm_frame(win): the frame as PM has it: rectangle (desktop coordinates),
 * visibility, minimised state, title, icon, decorations and task entry. */
XS(XS_probe_pm_frame) {
    ARGS(1, "pm_frame(win)");
    HWND frame = FrameOf(WmArg(aTHX_ ST(0)));
    if (frame == NULLHANDLE) XSRETURN_UNDEF;
    SWP swp;
    memset(&swp, 0, sizeof swp);
    WinQueryWindowPos(frame, &swp);
    HV *hv = newHV();
    PutIV(aTHX_ hv, "x", swp.x);
    PutIV(aTHX_ hv, "y", swp.y);
    PutIV(aTHX_ hv, "cx", swp.cx);
    PutIV(aTHX_ hv, "cy", swp.cy);
    PutIV(aTHX_ hv, "minimized", (swp.fl & SWP_MINIMIZE) != 0);
    PutIV(aTHX_ hv, "visible", WinIsWindowVisible(frame));
    PutIV(aTHX_ hv, "icon", (IV)QvpmDrvPointerId(QvpmDrvFrameIcon(frame)));
    PutIV(aTHX_ hv, "client", (IV)WinWindowFromID(frame, FID_CLIENT));
    PutIV(aTHX_ hv, "next", (IV)WinQueryWindow(frame, QW_NEXT));
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    const char *holder = focus == frame ? "frame" : focus == WinWindowFromID(frame, FID_CLIENT) ? "client" : "";
    hv_stores(hv, "focus", newSVpv(holder, 0));
    PutIV(aTHX_ hv, "titlebar", WinWindowFromID(frame, FID_TITLEBAR) != NULLHANDLE);
    PutIV(aTHX_ hv, "sysmenu", WinWindowFromID(frame, FID_SYSMENU) != NULLHANDLE);
    PutIV(aTHX_ hv, "minmax", WinWindowFromID(frame, FID_MINMAX) != NULLHANDLE);
    char text[256];
    WinQueryWindowText(frame, sizeof text, text);
    hv_stores(hv, "text", newSVpv(text, 0));
    HSWITCH hsw = WinQuerySwitchHandle(frame, 0);
    SWCNTRL entry;
    if (hsw != NULLHANDLE && WinQuerySwitchEntry(hsw, &entry) == 0) {
        PutIV(aTHX_ hv, "task_visibility", (IV)entry.uchVisibility);
        hv_stores(hv, "task_title", newSVpv(entry.szSwtitle, 0));
    }
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* pm_frame_action(win, action, a, b): the user acting on the frame. */
XS(XS_probe_pm_frame_action) {
    ARGS(2, "pm_frame_action(win, action, ?a, b?)");
    HWND frame = FrameOf(WmArg(aTHX_ ST(0)));
    const char *action = SvPV_nolen(ST(1));
    LONG a = items > 2 ? (LONG)SvIV(ST(2)) : 0, b = items > 3 ? (LONG)SvIV(ST(3)) : 0;
    if (!strcmp(action, "move")) QvpmDrvFrameMove(frame, a, b);
    else if (!strcmp(action, "resize")) QvpmDrvFrameResize(frame, a, b);
    else if (!strcmp(action, "minimize")) QvpmDrvFrameMinimize(frame);
    else if (!strcmp(action, "restore")) QvpmDrvFrameRestore(frame);
    else if (!strcmp(action, "close")) QvpmDrvFrameClose(frame);
    else if (!strcmp(action, "activate")) QvpmDrvFrameActivate(frame);
    else croak("unknown frame action %s", action);
    XSRETURN_EMPTY;
}

/* pm_track_limits(win): the minimum and maximum track sizes the frame
 * answers. */
XS(XS_probe_pm_track_limits) {
    ARGS(1, "pm_track_limits(win)");
    HWND frame = FrameOf(WmArg(aTHX_ ST(0)));
    TRACKINFO track;
    memset(&track, 0, sizeof track);
    WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), MPFROMP(&track));
    SP -= items;
    mXPUSHi(track.ptlMinTrackSize.x);
    mXPUSHi(track.ptlMinTrackSize.y);
    mXPUSHi(track.ptlMaxTrackSize.x);
    mXPUSHi(track.ptlMaxTrackSize.y);
    PUTBACK;
}

/* pm_tasks(): the task list's titles, visible or not. */
XS(XS_probe_pm_tasks) {
    dXSARGS;
    SP -= items;
    for (ULONG i = 0; i < QvpmDrvTaskCount(); i++) {
        SWCNTRL entry;
        if (WinQuerySwitchEntry(QvpmDrvTaskAt(i), &entry) == 0) mXPUSHp(entry.szSwtitle, strlen(entry.szSwtitle));
    }
    PUTBACK;
}

/* pm_desktop_pel(x, y): the screen's pixel at a desktop PM point. */
XS(XS_probe_pm_desktop_pel) {
    ARGS(2, "pm_desktop_pel(x, y)");
    XSRETURN_UV(QvpmDrvDesktopPel((LONG)SvIV(ST(0)), (LONG)SvIV(ST(1))));
}

/* pm_is_window(hwnd): does PM still have the window? */
XS(XS_probe_pm_is_window) {
    ARGS(1, "pm_is_window(hwnd)");
    XSRETURN_IV(WinIsWindow(0, (HWND)SvIV(ST(0))));
}

/* pm_pending(): is a PM message waiting (one that may make no event)? */
XS(XS_probe_pm_pending) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    QMSG qmsg;
    XSRETURN_IV(WinPeekMsg(QvpmGetAnchorBlock(), &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE));
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} wmXSUBs[] = {
    {"Qv::Probe::pm_pending", XS_probe_pm_pending},
    {"Qv::Probe::pm_tasks", XS_probe_pm_tasks},
    {"Qv::Probe::pm_is_window", XS_probe_pm_is_window},
    {"Qv::Probe::pm_desktop_pel", XS_probe_pm_desktop_pel},
    {"Qv::Probe::wm_info", XS_probe_wm_info},
    {"Qv::Probe::wm_set", XS_probe_wm_set},
    {"Qv::Probe::wm_protocol", XS_probe_wm_protocol},
    {"Qv::Probe::wm_menubar", XS_probe_wm_menubar},
    {"Qv::Probe::wm_op", XS_probe_wm_op},
    {"Qv::Probe::pm_frame", XS_probe_pm_frame},
    {"Qv::Probe::pm_frame_action", XS_probe_pm_frame_action},
    {"Qv::Probe::pm_track_limits", XS_probe_pm_track_limits},
};

extern "C" void ProbeWmBoot(pTHX) {
    for (size_t i = 0; i < sizeof wmXSUBs / sizeof wmXSUBs[0]; i++) newXS(wmXSUBs[i].name, wmXSUBs[i].xsub, __FILE__);
}
