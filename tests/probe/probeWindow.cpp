/*
 * The window core as Qv::Probe shows it to Perl tests: main windows and
 * children made through the tables as an extension makes them, their
 * records read back as hashes, geometry and attribute calls, generic and
 * window event handlers and geometry managers that log every call into a
 * Perl array, file handlers, and the platform driver (pointer, buttons,
 * keys, focus, window state) that the probe reaches directly, since it is
 * test-only.  Windows travel to Perl as the integer address of their record.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "../../os2/os2Int.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"

#define QV_IMPORT(T, n) extern const T *T##Ptr;
QV_VTABS(QV_IMPORT)
#undef QV_IMPORT

static SV *logRef = NULL; /* reference to the array that receives the log */

static QvWindow *WinArg(pTHX_ SV *sv) {
    IV address = SvIV(sv);
    if (address == 0) croak("no window");
    return INT2PTR(QvWindow *, address);
}

static QvWindow *OptWinArg(pTHX_ SV *sv) { return SvOK(sv) && SvIV(sv) ? INT2PTR(QvWindow *, SvIV(sv)) : NULL; }

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

static void Put(pTHX_ HV *hv, const char *key, SV *value) { (void)hv_store(hv, key, (I32)strlen(key), value, 0); }
static void PutIV(pTHX_ HV *hv, const char *key, IV value) { Put(aTHX_ hv, key, newSViv(value)); }

/* The path of a window id on a display, else the id as a number. */
static SV *WindowName(pTHX_ Display *display, Window id) {
    QvWindow *win = id ? Qv_IdToWindow(display, id) : NULL;
    if (win && win->pathName) return newSVpv(win->pathName, 0);
    return newSVuv(id);
}

static void PutPointer(pTHX_ HV *hv, const XKeyEvent *e) {
    PutIV(aTHX_ hv, "x", e->x);
    PutIV(aTHX_ hv, "y", e->y);
    PutIV(aTHX_ hv, "x_root", e->x_root);
    PutIV(aTHX_ hv, "y_root", e->y_root);
    PutIV(aTHX_ hv, "state", e->state);
    PutIV(aTHX_ hv, "same_screen", e->same_screen);
    PutIV(aTHX_ hv, "time", (IV)e->time);
}

/* An event as a hash of its fields. */
static HV *EventHash(pTHX_ const char *tag, XEvent *e) {
    HV *hv = newHV();
    Put(aTHX_ hv, "tag", newSVpv(tag, 0));
    PutIV(aTHX_ hv, "type", e->type);
    PutIV(aTHX_ hv, "serial", (IV)e->xany.serial);
    PutIV(aTHX_ hv, "send_event", e->xany.send_event);
    Put(aTHX_ hv, "window", WindowName(aTHX_ e->xany.display, e->xany.window));
    switch (e->type) {
    case KeyPress:
    case KeyRelease:
        PutPointer(aTHX_ hv, &e->xkey);
        PutIV(aTHX_ hv, "keycode", e->xkey.keycode);
        PutIV(aTHX_ hv, "count", e->xkey.keyCharCount);
        Put(aTHX_ hv, "chars", newSVpvn(e->xkey.keyChars, (STRLEN)e->xkey.keyCharCount));
        break;
    case ButtonPress:
    case ButtonRelease:
        PutPointer(aTHX_ hv, &e->xkey);
        PutIV(aTHX_ hv, "button", e->xbutton.button);
        break;
    case MotionNotify:
        PutPointer(aTHX_ hv, &e->xkey);
        PutIV(aTHX_ hv, "is_hint", e->xmotion.is_hint);
        break;
    case FocusIn:
    case FocusOut:
        PutIV(aTHX_ hv, "mode", e->xfocus.mode);
        PutIV(aTHX_ hv, "detail", e->xfocus.detail);
        break;
    case Expose:
        PutIV(aTHX_ hv, "x", e->xexpose.x);
        PutIV(aTHX_ hv, "y", e->xexpose.y);
        PutIV(aTHX_ hv, "width", e->xexpose.width);
        PutIV(aTHX_ hv, "height", e->xexpose.height);
        PutIV(aTHX_ hv, "count", e->xexpose.count);
        break;
    case VisibilityNotify:
        PutIV(aTHX_ hv, "state", e->xvisibility.state);
        break;
    case ConfigureNotify:
        PutIV(aTHX_ hv, "x", e->xconfigure.x);
        PutIV(aTHX_ hv, "y", e->xconfigure.y);
        PutIV(aTHX_ hv, "width", e->xconfigure.width);
        PutIV(aTHX_ hv, "height", e->xconfigure.height);
        PutIV(aTHX_ hv, "border_width", e->xconfigure.border_width);
        /* fall through: the structure events name the window they are about */
    case DestroyNotify:
    case MapNotify:
    case UnmapNotify:
        Put(aTHX_ hv, "window", WindowName(aTHX_ e->xany.display, e->xmap.window));
        Put(aTHX_ hv, "event", WindowName(aTHX_ e->xany.display, e->xmap.event));
        break;
    case ClientMessage:
        PutIV(aTHX_ hv, "message_type", (IV)e->xclient.message_type);
        PutIV(aTHX_ hv, "format", e->xclient.format);
        PutIV(aTHX_ hv, "l0", e->xclient.data.l[0]);
        break;
    default:
        break;
    }
    return hv;
}

static void Log(pTHX_ HV *entry) {
    if (logRef && SvROK(logRef))
        av_push((AV *)SvRV(logRef), newRV_noinc((SV *)entry));
    else
        SvREFCNT_dec((SV *)entry);
}

/* ---- handlers ---- */

/* A generic or window handler of the probe: its tag, what it answers or
 * does, and (window handlers) its window and mask. */
typedef struct ProbeHandler {
    char tag[32];
    char action[64]; /* "", "destroy", "delete:<tag>", "done" */
    QvWindow *win;
    unsigned long mask;
    int used;
} ProbeHandler;

static ProbeHandler handlers[64];

static ProbeHandler *FindHandler(const char *tag) {
    for (ProbeHandler &h : handlers)
        if (h.used && !strcmp(h.tag, tag)) return &h;
    return NULL;
}

static ProbeHandler *NewHandler(const char *tag, const char *action) {
    ProbeHandler *h = FindHandler(tag);
    for (ProbeHandler &c : handlers)
        if (!h && !c.used) h = &c;
    if (!h) Perl_croak_nocontext("too many handlers");
    h->used = 1;
    snprintf(h->tag, sizeof h->tag, "%s", tag);
    snprintf(h->action, sizeof h->action, "%s", action ? action : "");
    return h;
}

static void WindowHandlerProc(void *clientData, XEvent *eventPtr);

/* Carries out a handler's action after it logged the event. */
static void HandlerAction(ProbeHandler *h) {
    if (!strcmp(h->action, "destroy") && h->win) {
        Qv_DestroyWindow(h->win);
    } else if (!strncmp(h->action, "delete:", 7)) {
        ProbeHandler *other = FindHandler(h->action + 7);
        if (other && other->win) Qv_DeleteEventHandler(other->win, other->mask, WindowHandlerProc, other);
    }
}

static int GenericProc(void *clientData, XEvent *eventPtr) {
    dTHX;
    ProbeHandler *h = (ProbeHandler *)clientData;
    Log(aTHX_ EventHash(aTHX_ h->tag, eventPtr));
    return !strcmp(h->action, "done");
}

static void WindowHandlerProc(void *clientData, XEvent *eventPtr) {
    dTHX;
    ProbeHandler *h = (ProbeHandler *)clientData;
    Log(aTHX_ EventHash(aTHX_ h->tag, eventPtr));
    HandlerAction(h);
}

/* ---- geometry managers ---- */

static void LogGeometry(const char *what, void *clientData, QvWindow *win) {
    dTHX;
    HV *hv = newHV();
    Put(aTHX_ hv, "tag", newSVpv((const char *)clientData, 0));
    Put(aTHX_ hv, "geometry", newSVpv(what, 0));
    Put(aTHX_ hv, "window", newSVpv(win->pathName ? win->pathName : "", 0));
    PutIV(aTHX_ hv, "width", win->reqWidth);
    PutIV(aTHX_ hv, "height", win->reqHeight);
    Log(aTHX_ hv);
}

static void ProbeRequestProc(void *clientData, QvWindow *win) { LogGeometry("request", clientData, win); }
static void ProbeLostSlaveProc(void *clientData, QvWindow *win) { LogGeometry("lost", clientData, win); }

static const Qv_GeomMgr probeManagers[] = {
    {"probeA", ProbeRequestProc, ProbeLostSlaveProc},
    {"probeB", ProbeRequestProc, NULL},
};

/* ---- file handlers ---- */

static void ProbeFileProc(void *clientData, int mask) {
    dTHX;
    int fd = (int)(IV)clientData;
    HV *hv = newHV();
    Put(aTHX_ hv, "tag", newSVpv("file", 0));
    PutIV(aTHX_ hv, "fd", fd);
    PutIV(aTHX_ hv, "mask", mask);
    char byte;
    if (mask & ZEL_READABLE) PutIV(aTHX_ hv, "read", read(fd, &byte, 1));
    Log(aTHX_ hv);
}

/* ---- XSUBs ---- */

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

XS(XS_probe_log_to) {
    ARGS(1, "log_to(\\@log)");
    if (logRef) SvREFCNT_dec(logRef);
    logRef = SvROK(ST(0)) ? newSVsv(ST(0)) : NULL;
    XSRETURN_EMPTY;
}

/* main_window(interp, screen, base): the application keeps one reference
 * of the interpreter, as a main window's creator hands it over. */
XS(XS_probe_main_window) {
    ARGS(3, "main_window(interp, screen, base)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    const char *screen = SvOK(ST(1)) ? SvPV_nolen(ST(1)) : NULL;
    QvWindow *win = QvCreateMainWindow(interp, screen, SvPV_nolen(ST(2)));
    if (!win) croak("%s", Zel_GetResult(interp));
    SvREFCNT_inc_simple_void_NN((SV *)interp);
    XSRETURN_IV(PTR2IV(win));
}

XS(XS_probe_create) {
    ARGS(3, "create(interp, refwin, path[, screen])");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    const char *screen = items > 3 && SvOK(ST(3)) ? SvPV_nolen(ST(3)) : NULL;
    QvWindow *win = Qv_CreateWindowFromPath(interp, OptWinArg(aTHX_ ST(1)), SvPV_nolen(ST(2)), screen);
    if (!win) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV(PTR2IV(win));
}

XS(XS_probe_create_child) {
    ARGS(3, "create_child(interp, parent, name[, screen])");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    const char *screen = items > 3 && SvOK(ST(3)) ? SvPV_nolen(ST(3)) : NULL;
    QvWindow *win = Qv_CreateWindow(interp, WinArg(aTHX_ ST(1)), SvPV_nolen(ST(2)), screen);
    if (!win) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV(PTR2IV(win));
}

XS(XS_probe_name_to_window) {
    ARGS(3, "name_to_window(interp, path, refwin)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    QvWindow *win = Qv_NameToWindow(interp, SvPV_nolen(ST(1)), OptWinArg(aTHX_ ST(2)));
    if (!win) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV(PTR2IV(win));
}

/* The PM handle of a window, 0 before it exists. */
static HWND HandleOf(QvWindow *win) { return win->window ? OS2_DRAWABLE(win->window)->handle : 0; }

XS(XS_probe_info) {
    ARGS(1, "info(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    HV *hv = newHV();
    Put(aTHX_ hv, "path", win->pathName ? newSVpv(win->pathName, 0) : newSV(0));
    Put(aTHX_ hv, "name", win->nameUid ? newSVpv(win->nameUid, 0) : newSV(0));
    Put(aTHX_ hv, "class", win->classUid ? newSVpv(win->classUid, 0) : newSV(0));
    const struct {
        const char *key;
        IV value;
    } fields[] = {
        {"x", win->changes.x},
        {"y", win->changes.y},
        {"width", win->changes.width},
        {"height", win->changes.height},
        {"border_width", win->changes.border_width},
        {"flags", (IV)win->flags},
        {"dirty_changes", (IV)win->dirtyChanges},
        {"dirty_atts", (IV)win->dirtyAtts},
        {"id", (IV)win->window},
        {"hwnd", (IV)HandleOf(win)},
        {"req_width", win->reqWidth},
        {"req_height", win->reqHeight},
        {"internal_border", win->internalBorderWidth},
        {"background_pixel", (IV)win->atts.background_pixel},
        {"background_pixmap", (IV)win->atts.background_pixmap},
        {"border_pixel", (IV)win->atts.border_pixel},
        {"border_pixmap", (IV)win->atts.border_pixmap},
        {"colormap", (IV)win->atts.colormap},
        {"cursor", (IV)win->atts.cursor},
        {"event_mask", (IV)win->atts.event_mask},
        {"depth", win->depth},
        {"option_level", win->optionLevel},
        {"main_refcount", win->mainPtr ? win->mainPtr->refCount : -1},
        {"main", PTR2IV(LangWindowToMainWindow(win))},
        {"parent", PTR2IV(win->parentPtr)},
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) PutIV(aTHX_ hv, fields[i].key, fields[i].value);
    AV *children = newAV();
    for (QvWindow *c = win->childList; c; c = c->nextPtr) av_push(children, newSVpv(c->pathName ? c->pathName : "", 0));
    Put(aTHX_ hv, "children", newRV_noinc((SV *)children));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* win_op(win, op, args...): one window call by name. */
XS(XS_probe_win_op) {
    ARGS(2, "win_op(win, op, ...)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    const char *op = SvPV_nolen(ST(1));
    IV a[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 2; i < items && i < 8; i++) a[i - 2] = SvOK(ST(i)) ? SvIV(ST(i)) : 0;
    IV result = 0;
    if (!strcmp(op, "destroy")) Qv_DestroyWindow(win);
    else if (!strcmp(op, "map")) Qv_MapWindow(win);
    else if (!strcmp(op, "unmap")) Qv_UnmapWindow(win);
    else if (!strcmp(op, "exist")) Qv_MakeWindowExist(win);
    else if (!strcmp(op, "move")) Qv_MoveWindow(win, (int)a[0], (int)a[1]);
    else if (!strcmp(op, "resize")) Qv_ResizeWindow(win, (int)a[0], (int)a[1]);
    else if (!strcmp(op, "moveresize")) Qv_MoveResizeWindow(win, (int)a[0], (int)a[1], (int)a[2], (int)a[3]);
    else if (!strcmp(op, "configure")) {
        XWindowChanges c;
        memset(&c, 0, sizeof c);
        c.x = (int)a[1], c.y = (int)a[2], c.width = (int)a[3], c.height = (int)a[4], c.border_width = (int)a[5];
        Qv_ConfigureWindow(win, (unsigned)a[0], &c);
    } else if (!strcmp(op, "border_width")) Qv_SetWindowBorderWidth(win, (int)a[0]);
    else if (!strcmp(op, "background")) Qv_SetWindowBackground(win, (unsigned long)a[0]);
    else if (!strcmp(op, "background_pixmap")) Qv_SetWindowBackgroundPixmap(win, (Pixmap)a[0]);
    else if (!strcmp(op, "border")) Qv_SetWindowBorder(win, (unsigned long)a[0]);
    else if (!strcmp(op, "border_pixmap")) Qv_SetWindowBorderPixmap(win, (Pixmap)a[0]);
    else if (!strcmp(op, "colormap")) Qv_SetWindowColormap(win, (Colormap)a[0]);
    else if (!strcmp(op, "cursor")) Qv_DefineCursor(win, (Cursor)a[0]);
    else if (!strcmp(op, "uncursor")) Qv_UndefineCursor(win);
    else if (!strcmp(op, "visual")) result = Qv_SetWindowVisual(win, win->visual, (int)a[0], (Colormap)a[1]);
    else if (!strcmp(op, "restack")) result = Qv_RestackWindow(win, (int)a[0], INT2PTR(QvWindow *, a[1]));
    else if (!strcmp(op, "request")) Qv_GeometryRequest(win, (int)a[0], (int)a[1]);
    else if (!strcmp(op, "internal_border")) Qv_SetInternalBorder(win, (int)a[0]);
    else if (!strcmp(op, "class")) Qv_SetClass(win, SvPV_nolen(ST(2)));
    else if (!strcmp(op, "clear")) XClearWindow(win->display, win->window);
    else if (!strcmp(op, "lower")) XLowerWindow(win->display, win->window);
    else if (!strcmp(op, "raise")) XRaiseWindow(win->display, win->window);
    else if (!strcmp(op, "reparent")) XReparentWindow_probe:
        croak("reparent is not in the tables");
    else if (!strcmp(op, "manage"))
        Qv_ManageGeometry(win, a[0] ? &probeManagers[a[0] - 1] : NULL,
                          items > 3 ? (void *)Qv_InternString(SvPV_nolen(ST(3))) : NULL);
    else if (!strcmp(op, "maintain"))
        Qv_MaintainGeometry(win, INT2PTR(QvWindow *, a[0]), (int)a[1], (int)a[2], (int)a[3], (int)a[4]);
    else if (!strcmp(op, "unmaintain")) Qv_UnmaintainGeometry(win, INT2PTR(QvWindow *, a[0]));
    else croak("unknown op %s", op);
    XSRETURN_IV(result);
}
