/*
 * The window core as Qv::Probe shows it to Perl tests: main windows and
 * children made through the tables as an extension makes them, their
 * records read back as hashes, geometry and attribute calls, generic and
 * window event handlers and geometry managers that log every call into a
 * Perl array, file handlers, and the platform driver (pointer, buttons,
 * keys, focus, window state) that the probe reaches directly, since it is
 * test-only.  Windows travel to Perl as the integer address of their record.
 */
#include <fcntl.h>
#include <unistd.h>
#include "langInt.h"
#include "qvWindowInt.h"
#include "../../os2/os2Int.h"
#include "qvpmDriver.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

// Shared by all the probe's callbacks: log_to sets it, and the event, geometry and file procedures
// build a hash and hand it to Log, which appends it to the array. It is the probe's own copy of
// the reference, so the array stays alive between calls. While it is NULL, entries are dropped.
static SV *logRef = NULL; /* reference to the array that receives the log */

// Undef and 0 both mean no window and give NULL. A nonzero integer is taken as a record address as
// it stands, so it must come from a call that returned a window which still exists.
static QvWindow *OptWinArg(pTHX_ SV *sv) { return SvOK(sv) && SvIV(sv) ? INT2PTR(QvWindow *, SvIV(sv)) : NULL; }

// The interpreter is the hash itself, so the pointer is what the reference points to. No reference
// is counted here: the caller's value keeps the interpreter alive during the call, and main_window
// adds a count of its own.
static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

// hv_store takes over the value's reference, so callers pass a newly made value and must not free
// it. Storing a key twice replaces the first value, which EventHash relies on for "window".
static void Put(pTHX_ HV *hv, const char *key, SV *value) { (void)hv_store(hv, key, (I32)strlen(key), value, 0); }
static void PutIV(pTHX_ HV *hv, const char *key, IV value) { Put(aTHX_ hv, key, newSViv(value)); }

/* The path of a window id on a display, else the id as a number. */
static SV *WindowName(pTHX_ Display *display, Window id) {
    // Id 0 is not looked up and comes out as the number 0. A window without a record or without a
    // path also falls through to its number, so a test sees either a path such as ".a" or an id.
    QvWindow *win = id ? Qv_IdToWindow(display, id) : NULL;
    if (win && win->pathName) return newSVpv(win->pathName, 0);
    return newSVuv(id);
}

// Also used for button and motion events, through the key member of the union. This relies on the
// three event types having the same layout for the fields read here, from time to same_screen.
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
    // The new hash has one reference, which belongs to the caller. The handlers pass it straight
    // to Log, which takes it over.
    HV *hv = newHV();
    Put(aTHX_ hv, "tag", newSVpv(tag, 0));
    PutIV(aTHX_ hv, "type", e->type);
    PutIV(aTHX_ hv, "serial", (IV)e->xany.serial);
    PutIV(aTHX_ hv, "send_event", e->xany.send_event);
    // A first value taken from the common header. For the structure events below it is replaced by
    // the window the event is about.
    Put(aTHX_ hv, "window", WindowName(aTHX_ e->xany.display, e->xany.window));
    switch (e->type) {
    case KeyPress:
    case KeyRelease:
        PutPointer(aTHX_ hv, &e->xkey);
        PutIV(aTHX_ hv, "keycode", e->xkey.keycode);
        PutIV(aTHX_ hv, "count", e->xkey.keyCharCount);
        // The length is passed explicitly, so the text need not end in a NUL and may contain one.
        // A count of 0 gives an empty string, not undef.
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
    // Adds the geometry and then falls through to the shared window fields, so a configure entry
    // has both. A break here would leave "window" with the value from the common header and
    // "event" unset.
    case ConfigureNotify:
        PutIV(aTHX_ hv, "x", e->xconfigure.x);
        PutIV(aTHX_ hv, "y", e->xconfigure.y);
        PutIV(aTHX_ hv, "width", e->xconfigure.width);
        PutIV(aTHX_ hv, "height", e->xconfigure.height);
        PutIV(aTHX_ hv, "border_width", e->xconfigure.border_width);
        [[fallthrough]]; /* the structure events name the window they are about */
    case DestroyNotify:
    case MapNotify:
    case UnmapNotify:
        // In these events the header's window field has the place of the event field, the window
        // the event was reported to. The subject comes after it. If a parent is told that its
        // child was mapped, "window" becomes the child and "event" the parent. All four types are
        // read through the map event, so they must share this layout.
        Put(aTHX_ hv, "window", WindowName(aTHX_ e->xany.display, e->xmap.window));
        Put(aTHX_ hv, "event", WindowName(aTHX_ e->xany.display, e->xmap.event));
        break;
    case ClientMessage:
        PutIV(aTHX_ hv, "message_type", (IV)e->xclient.message_type);
        PutIV(aTHX_ hv, "format", e->xclient.format);
        // Only the first of the data longs is logged. The event probe fills in the same one, so a
        // client message sent from Perl can be checked by its "l0".
        PutIV(aTHX_ hv, "l0", e->xclient.data.l[0]);
        break;
    default:
        break;
    }
    return hv;
}

// Takes over the caller's reference to the entry on both paths: it is either stored in the array
// without a further count or freed. The caller must not use the hash afterwards.
static void Log(pTHX_ HV *entry) {
    // The referent is used as an array without another check, so log_to has to be given an array
    // reference.
    if (logRef && SvROK(logRef))
        av_push((AV *)SvRV(logRef), newRV_noinc((SV *)entry));
    else
        SvREFCNT_dec((SV *)entry);
}

/* ---- handlers ---- */

/* A generic or window handler of the probe: its tag, what it answers or
 * does, and (window handlers) its window and mask. */
typedef struct ProbeHandler {
    // Holds 31 characters and the NUL; NewHandler cuts longer text. FindHandler compares the
    // stored text with the full tag it is given, so tags must fit to be found again.
    char tag[32];
    // Holds 63 characters. After the 7 of "delete:" there is room for 56, more than the longest
    // tag.
    char action[64]; /* "", "destroy", "delete:<tag>", "done" */
    QvWindow *win;
    unsigned long mask;
    // Nonzero while the slot has a tag. Deleting a handler leaves it set, so the tag can still be
    // found and added again; only handlers_forget clears it.
    int used;
} ProbeHandler;

// The address of a slot is the client data registered with the core, so slots must stay where they
// are. That is why this is a fixed array and not a container that could move its elements.
static ProbeHandler handlers[64];

static ProbeHandler *FindHandler(const char *tag) {
    for (ProbeHandler &h : handlers)
        if (h.used && !strcmp(h.tag, tag)) return &h;
    return NULL;
}

static ProbeHandler *NewHandler(const char *tag, const char *action) {
    // A known tag gets its old slot back, otherwise the first free one is taken; once h is set the
    // loop changes nothing more. Adding "a" twice therefore uses one slot, and the second action
    // replaces the first for a handler already registered. With 64 other tags in use, a new tag
    // croaks.
    ProbeHandler *h = FindHandler(tag);
    for (ProbeHandler &c : handlers)
        if (!h && !c.used) h = &c;
    if (!h) Perl_croak_nocontext("too many handlers");
    h->used = 1;
    snprintf(h->tag, sizeof h->tag, "%s", tag);
    snprintf(h->action, sizeof h->action, "%s", action ? action : "");
    return h;
}

// Declared ahead because the two depend on each other: HandlerAction must name this procedure to
// delete a handler, and the procedure itself calls HandlerAction.
static void WindowHandlerProc(void *clientData, XEvent *eventPtr);

/* Carries out a handler's action after it logged the event. */
static void HandlerAction(ProbeHandler *h) {
    // Runs inside the handler call, so the window is destroyed while the core is still delivering
    // an event to it. The entry was logged before, so it does not depend on the window still being
    // there.
    if (!strcmp(h->action, "destroy") && h->win) {
        Qv_DestroyWindow(h->win);
    } else if (!strncmp(h->action, "delete:", 7)) {
        // The tag starts after the 7 characters of the prefix: "delete:b" looks up "b". The tag
        // may be the handler's own, which removes it during its own call. An unknown tag does
        // nothing. The window, mask, procedure and slot passed are the ones handler_add
        // registered.
        ProbeHandler *other = FindHandler(h->action + 7);
        if (other && other->win) Qv_DeleteEventHandler(other->win, other->mask, WindowHandlerProc, other);
    }
}

static int GenericProc(void *clientData, XEvent *eventPtr) {
    dTHX;
    ProbeHandler *h = (ProbeHandler *)clientData;
    Log(aTHX_ EventHash(aTHX_ h->tag, eventPtr));
    // Gives 1 for "done" and 0 for any other action. A generic handler does not go through
    // HandlerAction, so "destroy" and "delete:" have no effect on it beyond the log entry.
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
    // The client data is the tag text that win_op's "manage" interned, so it can be read as a
    // string long after the Perl argument is gone.
    Put(aTHX_ hv, "tag", newSVpv((const char *)clientData, 0));
    Put(aTHX_ hv, "geometry", newSVpv(what, 0));
    Put(aTHX_ hv, "window", newSVpv(win->pathName ? win->pathName : "", 0));
    // These are the requested sizes, not the current ones in changes, so an entry shows what the
    // window asked its manager for.
    PutIV(aTHX_ hv, "width", win->reqWidth);
    PutIV(aTHX_ hv, "height", win->reqHeight);
    Log(aTHX_ hv);
}

static void ProbeRequestProc(void *clientData, QvWindow *win) { LogGeometry("request", clientData, win); }
static void ProbeLostSlaveProc(void *clientData, QvWindow *win) { LogGeometry("lost", clientData, win); }

// The "manage" operation picks from this table by a number that starts at 1: 1 is probeA, 2 is
// probeB, and 0 passes NULL for no manager. probeB has no procedure for losing a window, so "lost"
// entries can come only from probeA.
static const Qv_GeomMgr probeManagers[] = {
    {"probeA", ProbeRequestProc, ProbeLostSlaveProc},
    {"probeB", ProbeRequestProc, NULL},
};

/* ---- file handlers ---- */

static void ProbeFileProc(void *clientData, int mask) {
    dTHX;
    // The descriptor itself is the client data, stored in the pointer by file_watch. Nothing is
    // allocated, so nothing has to be freed when the handler goes.
    int fd = (int)(IV)clientData;
    HV *hv = newHV();
    Put(aTHX_ hv, "tag", newSVpv("file", 0));
    PutIV(aTHX_ hv, "fd", fd);
    PutIV(aTHX_ hv, "mask", mask);
    char byte;
    // Takes one byte for each call and logs what read returned: 1 for a byte, 0 at end of file, -1
    // on an error. file_watch makes the descriptor nonblocking, so a read with no data gives -1
    // and does not hang the test.
    if (mask & ZEL_READABLE) PutIV(aTHX_ hv, "read", read(fd, &byte, 1));
    Log(aTHX_ hv);
}

/* ---- XSUBs ---- */

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

XS(XS_probe_log_to) {
    // ARGS declares the stack variables as well as checking the count, so it has to come before
    // any use of ST or items. It checks only the lower limit; further arguments are optional or
    // ignored.
    ARGS(1, "log_to(\\@log)");
    if (logRef) SvREFCNT_dec(logRef);
    // Copies the reference, so the array lives on even if the script drops its own. Anything that
    // is not a reference, such as undef, turns logging off.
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
    // Counted only after the creation has succeeded, so the croak above leaves the interpreter's
    // count as it was.
    SvREFCNT_inc_simple_void_NN((SV *)interp);
    XSRETURN_IV(PTR2IV(win));
}

XS(XS_probe_create) {
    ARGS(3, "create(interp, refwin, path[, screen])");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    const char *screen = items > 3 && SvOK(ST(3)) ? SvPV_nolen(ST(3)) : NULL;
    // Takes the full path of the new window and an optional reference window, whereas create_child
    // takes the parent record and a plain name. Both turn a failure into a Perl exception with the
    // interpreter's result as its text.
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
    // A text the record does not have is stored as undef, so its key is still present in the hash.
    Put(aTHX_ hv, "path", win->pathName ? newSVpv(win->pathName, 0) : newSV(0));
    Put(aTHX_ hv, "name", win->nameUid ? newSVpv(win->nameUid, 0) : newSV(0));
    Put(aTHX_ hv, "class", win->classUid ? newSVpv(win->classUid, 0) : newSV(0));
    // The values are read once, when the table is built, so the hash is a snapshot that later
    // window calls do not change. Pointers and ids travel as integers. "hwnd" is 0 until the
    // window exists, and "main_refcount" is -1 when there is no main window record.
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
    // Follows the sibling links, so the names come in the order of the child list. A child without
    // a path is listed as an empty string, which keeps the count right.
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
    // Argument i goes to a[i - 2], so win_op(win, "resize", 30, 20) gives a[0] = 30 and a[1] = 20.
    // Missing and non-numeric arguments become 0. Operations that need text, such as "class" and
    // "manage", read it from the stack themselves.
    for (int i = 2; i < items && i < 8; i++) a[i - 2] = looks_like_number(ST(i)) ? SvIV(ST(i)) : 0;
    // Stays 0 for the operations that give no answer; "visual" and "restack" set it.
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
        // The sibling and stacking fields are not set from Perl and stay 0.
        memset(&c, 0, sizeof c);
        // a[0] is the mask that says which fields count, so the values start at a[1]. With mask 5
        // (CWX and CWWidth) and the arguments 10, 0, 40, x becomes 10 and width 40, while the y of
        // 0 is not marked as given.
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
    else if (!strcmp(op, "manage"))
        Qv_ManageGeometry(win, a[0] ? &probeManagers[a[0] - 1] : NULL,
                          items > 3 ? (void *)Qv_InternString(SvPV_nolen(ST(3))) : NULL);
    else if (!strcmp(op, "maintain"))
        Qv_MaintainGeometry(win, INT2PTR(QvWindow *, a[0]), (int)a[1], (int)a[2], (int)a[3], (int)a[4]);
    else if (!strcmp(op, "unmaintain")) Qv_UnmaintainGeometry(win, INT2PTR(QvWindow *, a[0]));
    else croak("unknown op %s", op);
    XSRETURN_IV(result);
}

/* generic_add(tag, action): action "done" answers 1 (the event is handled). */
XS(XS_probe_generic_add) {
    ARGS(1, "generic_add(tag[, action])");
    ProbeHandler *h = NewHandler(SvPV_nolen(ST(0)), items > 1 ? SvPV_nolen(ST(1)) : "");
    // The slot is the client data, and generic_delete passes the same procedure and slot to name
    // this registration.
    Qv_CreateGenericHandler(GenericProc, h);
    XSRETURN_EMPTY;
}

XS(XS_probe_generic_delete) {
    ARGS(1, "generic_delete(tag)");
    ProbeHandler *h = FindHandler(SvPV_nolen(ST(0)));
    if (h) Qv_DeleteGenericHandler(GenericProc, h);
    XSRETURN_EMPTY;
}

/* handler_add(win, mask, tag[, action]) */
XS(XS_probe_handler_add) {
    ARGS(3, "handler_add(win, mask, tag[, action])");
    ProbeHandler *h = NewHandler(SvPV_nolen(ST(2)), items > 3 ? SvPV_nolen(ST(3)) : "");
    h->win = WinArg(aTHX_ ST(0));
    // The window and mask are kept in the slot because the deletion must name the same
    // registration. They are set before the handler is installed, so the slot is complete when the
    // first event arrives.
    h->mask = (unsigned long)SvUV(ST(1));
    Qv_CreateEventHandler(h->win, h->mask, WindowHandlerProc, h);
    XSRETURN_EMPTY;
}

XS(XS_probe_handler_delete) {
    ARGS(1, "handler_delete(tag)");
    ProbeHandler *h = FindHandler(SvPV_nolen(ST(0)));
    if (h && h->win) Qv_DeleteEventHandler(h->win, h->mask, WindowHandlerProc, h);
    XSRETURN_EMPTY;
}

XS(XS_probe_handlers_forget) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    for (ProbeHandler &h : handlers) {
        if (h.used && !h.win) Qv_DeleteGenericHandler(GenericProc, &h);
        h.used = 0;
    }
    XSRETURN_EMPTY;
}

static IV Field(pTHX_ HV *hv, const char *key) {
    // The last argument 0 makes this a plain lookup that does not create the key. A missing key
    // and an undef value both read as 0, so a test gives only the fields it cares about.
    SV **svp = hv_fetch(hv, key, (I32)strlen(key), 0);
    return svp && SvOK(*svp) ? SvIV(*svp) : 0;
}

/* event(win, {type => ..., fields...}, position, how): queues the event
 * ("queue") or dispatches it now ("handle"). */
XS(XS_probe_event) {
    ARGS(3, "event(win, fields, position[, how])");
    QvWindow *win = WinArg(aTHX_ ST(0));
    if (!SvROK(ST(1)) || SvTYPE(SvRV(ST(1))) != SVt_PVHV) croak("fields must be a hash");
    HV *f = (HV *)SvRV(ST(1));
    XEvent e;
    // Members that are not set below, such as send_event and the root coordinates, stay 0.
    memset(&e, 0, sizeof e);
    e.type = (int)Field(aTHX_ f, "type");
    e.xany.display = win->display;
    e.xany.window = win->window;
    e.xany.serial = (unsigned long)Field(aTHX_ f, "serial");
    // Key, button and motion types are consecutive, and their common fields are set through the
    // key member. In the X layout the button has the place of the keycode, so for a key event the
    // hash's "button" value becomes the keycode.
    if (e.type >= KeyPress && e.type <= MotionNotify) {
        e.xkey.x = (int)Field(aTHX_ f, "x");
        e.xkey.y = (int)Field(aTHX_ f, "y");
        e.xkey.time = (Time)Field(aTHX_ f, "time");
        e.xkey.state = (unsigned)Field(aTHX_ f, "state");
        e.xbutton.button = (unsigned)Field(aTHX_ f, "button");
    } else if (e.type == Expose) {
        e.xexpose.x = (int)Field(aTHX_ f, "x");
        e.xexpose.y = (int)Field(aTHX_ f, "y");
        e.xexpose.width = (int)Field(aTHX_ f, "width");
        e.xexpose.height = (int)Field(aTHX_ f, "height");
    } else if (e.type == ClientMessage) {
        e.xclient.message_type = (Atom)Field(aTHX_ f, "message_type");
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)Field(aTHX_ f, "l0");
    } else if (e.type == PropertyNotify) {
        e.xproperty.time = (Time)Field(aTHX_ f, "time");
    } else if (e.type >= DestroyNotify && e.type <= CirculateRequest) {
        // "about" is the record address of the window the event concerns, and win is the one it is
        // reported to. To tell a parent that its child was mapped, pass the parent as win and the
        // child as "about". Without it the event is about win itself.
        QvWindow *about = INT2PTR(QvWindow *, Field(aTHX_ f, "about"));
        e.xmap.window = about ? about->window : win->window;
    }
    const char *how = items > 3 ? SvPV_nolen(ST(3)) : "queue";
    // "handle" dispatches before returning, so the log already has the entries when Perl
    // continues; the position is then unused but must still be passed. "queue" only places the
    // event, and handlers run when the queue is served.
    if (!strcmp(how, "handle"))
        Qv_HandleEvent(&e);
    else
        Qv_QueueWindowEvent(&e, (int)SvIV(ST(2)));
    XSRETURN_EMPTY;
}

// Read by the installed procedure at each call, so another restrict call with a new code changes
// the answer. The procedure ignores the event and answers the same for all of them.
static int restrictCode = 1;
static int ProbeRestrictProc(void *, XEvent *) { return restrictCode; }

/* restrict(code or undef): installs a restrict procedure answering code. */
XS(XS_probe_restrict) {
    ARGS(1, "restrict(code)");
    // The core hands back the previous argument here and the probe drops it. An earlier
    // restriction is therefore not restored: undef installs no procedure at all.
    void *prevArg;
    if (SvOK(ST(0))) {
        restrictCode = (int)SvIV(ST(0));
        Qv_RestrictEvents(ProbeRestrictProc, NULL, &prevArg);
    } else {
        Qv_RestrictEvents(NULL, NULL, &prevArg);
    }
    XSRETURN_EMPTY;
}

XS(XS_probe_current_time) {
    ARGS(1, "current_time(win)");
    XSRETURN_IV((IV)QvCurrentTime(WinArg(aTHX_ ST(0))->dispPtr));
}

/* display_info(win): the emulated display, screen and visual. */
XS(XS_probe_display_info) {
    ARGS(1, "display_info(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    Display *d = win->display;
    // The screen values describe the first screen, whatever "nscreens" says, and the visual values
    // come from that screen's root visual.
    Screen *s = &d->screens[0];
    Visual *v = s->root_visual;
    HV *hv = newHV();
    Put(aTHX_ hv, "name", newSVpv(d->display_name, 0));
    Put(aTHX_ hv, "display_record", newSVpv(Qv_DisplayName(win), 0));
    const struct {
        const char *key;
        IV value;
    } fields[] = {
        {"request", (IV)d->request},   {"nscreens", d->nscreens},       {"default_screen", d->default_screen},
        {"width", s->width},           {"height", s->height},           {"mwidth", s->mwidth},
        {"mheight", s->mheight},       {"depth", s->root_depth},        {"white", (IV)s->white_pixel},
        {"black", (IV)s->black_pixel}, {"class", v->c_class},           {"red_mask", (IV)v->red_mask},
        {"green_mask", (IV)v->green_mask}, {"blue_mask", (IV)v->blue_mask}, {"map_entries", v->map_entries},
        {"bits_per_rgb", v->bits_per_rgb}, {"root_hwnd", (IV)OS2_DRAWABLE(s->root)->handle},
        {"display", PTR2IV(d)},        {"main_windows", Qv_GetNumMainWindows()},
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) PutIV(aTHX_ hv, fields[i].key, fields[i].value);
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* visual_info(win, mask, class, depth): the count found, or undef. */
XS(XS_probe_visual_info) {
    ARGS(4, "visual_info(win, mask, class, depth)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XVisualInfo templ;
    memset(&templ, 0, sizeof templ);
    templ.c_class = (int)SvIV(ST(2));
    templ.depth = (int)SvIV(ST(3));
    int count = -1;
    // The mask from Perl selects which template fields must match, so a class or depth outside the
    // mask has no influence. NULL means no match and becomes undef, which keeps it apart from a
    // count.
    XVisualInfo *info = XGetVisualInfo(win->display, (long)SvIV(ST(1)), &templ, &count);
    if (!info) XSRETURN_UNDEF;
    Zel_MemFree(info);
    XSRETURN_IV(count);
}

XS(XS_probe_intern_atom) {
    ARGS(2, "intern_atom(win, name)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    XSRETURN_IV((IV)XInternAtom(win->display, SvPV_nolen(ST(1)), False));
}

/* property(win): what a property read answers, as a list. */
XS(XS_probe_property) {
    ARGS(1, "property(win)");
    QvWindow *win = WinArg(aTHX_ ST(0));
    // The outputs start with values that a real answer is unlikely to have, and data starts
    // non-NULL. A test can then tell what the call wrote: a type of 99 was left alone, and a last
    // list element of 1 shows that data was set to NULL.
    Atom type = 99;
    int format = 99;
    unsigned long count = 99, after = 99;
    unsigned char *data = (unsigned char *)"x";
    int status = XGetWindowProperty(win->display, win->window, 1, 0, 100, False, AnyPropertyType, &type, &format,
                                    &count, &after, &data);
    // Drops the arguments so that the results take their place on the stack; PUTBACK then makes
    // the new stack top known to Perl.
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(sv_2mortal(newSViv((IV)type)));
    XPUSHs(sv_2mortal(newSViv(format)));
    XPUSHs(sv_2mortal(newSViv((IV)count)));
    XPUSHs(sv_2mortal(newSViv((IV)after)));
    XPUSHs(sv_2mortal(newSViv(data == NULL)));
    PUTBACK;
}

XS(XS_probe_server_info) {
    ARGS(1, "server_info(interp)");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    // Clears what an earlier call left, so the text returned comes from this query.
    Zel_ResetResult(interp);
    QvGetServerInfo(interp, NULL);
    ST(0) = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
    XSRETURN(1);
}

XS(XS_probe_default_screen) {
    ARGS(1, "default_screen(name)");
    ST(0) = sv_2mortal(newSVpv(QvGetDefaultScreenName(NULL, SvOK(ST(0)) ? SvPV_nolen(ST(0)) : NULL), 0));
    XSRETURN(1);
}

/* not_implemented(): calls an entry that cannot work here. */
XS(XS_probe_not_implemented) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    QvpWindowWasRecentlyDeleted(0, NULL);
    XSRETURN_EMPTY;
}

/* ---- the platform driver and PM state ---- */

XS(XS_probe_pm_pointer) {
    ARGS(2, "pm_pointer(x, y)");
    QvpmDrvMovePointer((LONG)SvIV(ST(0)), (LONG)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_probe_pm_button) {
    ARGS(2, "pm_button(button, action)");
    QvpmDrvButton((LONG)SvIV(ST(0)), (LONG)SvIV(ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_probe_pm_key) {
    ARGS(4, "pm_key(vk, ch, down, repeat)");
    QvpmDrvKey((USHORT)SvIV(ST(0)), (USHORT)SvIV(ST(1)), (BOOL)SvIV(ST(2)), (LONG)SvIV(ST(3)));
    XSRETURN_EMPTY;
}

/* pm_write_png(path): the screen as it shows, saved as a PNG; true on success. */
XS(XS_probe_pm_write_png) {
    ARGS(1, "pm_write_png(path)");
    XSRETURN_IV(QvpmDrvWritePng(SvPV_nolen(ST(0))));
}

/* pm_clip_put(text): another program puts text on the clipboard. */
XS(XS_probe_pm_clip_put) {
    ARGS(1, "pm_clip_put(text)");
    XSRETURN_IV(QvpmDrvClipPutText(SvPV_nolen(ST(0))));
}

/* pm_clip_get(): the clipboard's text as another program pastes it, or undef. */
XS(XS_probe_pm_clip_get) {
    ARGS(0, "pm_clip_get()");
    // The first call passes no buffer and only asks for the length; a negative answer means there
    // is no text. For "abc" n is 3, the second call gets 4 bytes including the NUL, and the length
    // set below is 3 again.
    LONG n = QvpmDrvClipGetText(NULL, 0);
    if (n < 0) XSRETURN_UNDEF;
    SV *text = sv_2mortal(newSV((STRLEN)n + 1));
    QvpmDrvClipGetText(SvPVX(text), (ULONG)n + 1);
    SvCUR_set(text, (STRLEN)n);
    // The buffer was filled behind Perl's back, so the value has to be marked as a string. Without
    // this it would still count as undef.
    SvPOK_on(text);
    ST(0) = text;
    XSRETURN(1);
}

/* pm_clip_empty(): another program empties the clipboard. */
XS(XS_probe_pm_clip_empty) {
    ARGS(0, "pm_clip_empty()");
    XSRETURN_IV(QvpmDrvClipEmpty());
}

XS(XS_probe_pm_focus) {
    ARGS(1, "pm_focus(win)");
    XSRETURN_IV(WinSetFocus(HWND_DESKTOP, HandleOf(WinArg(aTHX_ ST(0)))));
}

/* pm_window(win): visible, parent handle, and the PM rectangle. */
XS(XS_probe_pm_window) {
    ARGS(1, "pm_window(win)");
    HWND hwnd = HandleOf(WinArg(aTHX_ ST(0)));
    SWP swp;
    // Gives the position and size defined values even if the query below does not fill them in.
    memset(&swp, 0, sizeof swp);
    WinQueryWindowPos(hwnd, &swp);
    HV *hv = newHV();
    PutIV(aTHX_ hv, "visible", WinIsWindowVisible(hwnd));
    PutIV(aTHX_ hv, "parent", (IV)WinQueryWindow(hwnd, QW_PARENT));
    PutIV(aTHX_ hv, "next", (IV)WinQueryWindow(hwnd, QW_NEXT));
    PutIV(aTHX_ hv, "x", swp.x);
    // PM measures y upward from the parent's lower edge to the window's bottom edge, while the "y"
    // of info counts down from the top. The two cannot be compared without the heights.
    PutIV(aTHX_ hv, "y", swp.y);
    PutIV(aTHX_ hv, "cx", swp.cx);
    PutIV(aTHX_ hv, "cy", swp.cy);
    PutIV(aTHX_ hv, "exists", WinIsWindow(0, hwnd));
    ST(0) = sv_2mortal(newRV_noinc((SV *)hv));
    XSRETURN(1);
}

/* pm_child_order(win): the PM handles of the window's children, top first. */
XS(XS_probe_pm_child_order) {
    ARGS(1, "pm_child_order(win)");
    // Read before the arguments are dropped, because the handles pushed below overwrite their
    // stack slots.
    HWND hwnd = HandleOf(WinArg(aTHX_ ST(0)));
    SP -= items;
    // Starts at the topmost child and moves to the next one behind it until PM gives a null
    // handle. A window without children returns an empty list.
    for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) XPUSHs(sv_2mortal(newSViv((IV)c)));
    PUTBACK;
}

/* pm_invalidate(win, xLeft, yBottom, xRight, yTop) in PM coordinates. */
XS(XS_probe_pm_invalidate) {
    ARGS(5, "pm_invalidate(win, xl, yb, xr, yt)");
    // The order is left, bottom, right, top. PM does not count the right and top edges, so 0, 0,
    // 10, 5 covers 10 by 5 pixels.
    RECTL r = {(LONG)SvIV(ST(1)), (LONG)SvIV(ST(2)), (LONG)SvIV(ST(3)), (LONG)SvIV(ST(4))};
    WinInvalidateRect(HandleOf(WinArg(aTHX_ ST(0))), &r, FALSE);
    XSRETURN_EMPTY;
}

XS(XS_probe_pm_pel) {
    ARGS(3, "pm_pel(win, x, y)");
    XSRETURN_IV((IV)QvpmDrvWindowPel(HandleOf(WinArg(aTHX_ ST(0))), (LONG)SvIV(ST(1)), (LONG)SvIV(ST(2))));
}

/* pm_pixel_counts(win, keep): (drawn, copied) pixels of the window since
 * the last call; the first call starts counting, keep 0 stops it. */
XS(XS_probe_pm_pixel_counts) {
    ARGS(2, "pm_pixel_counts(win, keep)");
    ULONG drawn = 0, copied = 0;
    QvpmDrvPixelCounts(HandleOf(WinArg(aTHX_ ST(0))), &drawn, &copied, SvTRUE(ST(1)) ? TRUE : FALSE);
    SP -= items;
    XPUSHs(sv_2mortal(newSVuv(drawn)));
    XPUSHs(sv_2mortal(newSVuv(copied)));
    PUTBACK;
}

/* pm_post(msg): posts a queue message to the interpreter thread. */
XS(XS_probe_pm_post) {
    ARGS(1, "pm_post(msg)");
    XSRETURN_IV(WinPostQueueMsg(QvpmRegisterQueue(1), (ULONG)SvUV(ST(0)), 0, 0));
}

XS(XS_probe_pm_screen) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    QvpmConfig cfg;
    QvpmDrvQueryConfig(&cfg);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(cfg.cxScreen)));
    XPUSHs(sv_2mortal(newSViv(cfg.cyScreen)));
    XPUSHs(sv_2mortal(newSViv(cfg.fontRes)));
    PUTBACK;
}

XS(XS_probe_pm_beeps) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    SP -= items;
    ULONG n = QvpmDrvBeepCount();
    QvpmBeep beep = {0, 0};
    // The records count from 0, so with 3 beeps the last one is at index 2. The test is needed
    // because n is unsigned and n - 1 would wrap round when there are none; frequency and duration
    // are then reported as 0.
    if (n) QvpmDrvBeepAt(n - 1, &beep);
    XPUSHs(sv_2mortal(newSVuv(n)));
    XPUSHs(sv_2mortal(newSVuv(beep.frequency)));
    XPUSHs(sv_2mortal(newSVuv(beep.duration)));
    PUTBACK;
}

XS(XS_probe_pm_accels) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_UV(QvpmDrvAccelCount());
}

XS(XS_probe_bell) {
    ARGS(1, "bell(win)");
    XBell(WinArg(aTHX_ ST(0))->display, 50);
    XSRETURN_EMPTY;
}

XS(XS_probe_file_watch) {
    ARGS(1, "file_watch(fd)");
    int fd = (int)SvIV(ST(0));
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); /* a ready report may be stale by the time it is read */
    // The descriptor goes along as the client data, and ProbeFileProc casts it back. file_unwatch
    // removes the handler only, so the descriptor stays nonblocking afterwards.
    Zel_CreateFileHandler(fd, ZEL_READABLE, ProbeFileProc, (void *)(IV)fd);
    XSRETURN_EMPTY;
}

XS(XS_probe_file_unwatch) {
    ARGS(1, "file_unwatch(fd)");
    Zel_DeleteFileHandler((int)SvIV(ST(0)));
    XSRETURN_EMPTY;
}

/* delete_widget(widget): the widget's destroy code deleting its command. */
XS(XS_probe_delete_widget) {
    ARGS(1, "delete_widget(widget)");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, LANG_NEED_INTERP);
    Lang_DeleteWidget(rec->interp, rec);
    XSRETURN_EMPTY;
}

// Connects each Perl name with its function. A new probe needs a row here, or Perl cannot call it;
// the order of the rows does not matter.
static const struct {
    const char *name;
    XSUBADDR_t xsub;
} windowXSUBs[] = {
    {"Qv::Probe::delete_widget", XS_probe_delete_widget},
    {"Qv::Probe::log_to", XS_probe_log_to},
    {"Qv::Probe::main_window", XS_probe_main_window},
    {"Qv::Probe::create", XS_probe_create},
    {"Qv::Probe::create_child", XS_probe_create_child},
    {"Qv::Probe::name_to_window", XS_probe_name_to_window},
    {"Qv::Probe::info", XS_probe_info},
    {"Qv::Probe::win_op", XS_probe_win_op},
    {"Qv::Probe::generic_add", XS_probe_generic_add},
    {"Qv::Probe::generic_delete", XS_probe_generic_delete},
    {"Qv::Probe::handler_add", XS_probe_handler_add},
    {"Qv::Probe::handler_delete", XS_probe_handler_delete},
    {"Qv::Probe::handlers_forget", XS_probe_handlers_forget},
    {"Qv::Probe::event", XS_probe_event},
    {"Qv::Probe::restrict", XS_probe_restrict},
    {"Qv::Probe::current_time", XS_probe_current_time},
    {"Qv::Probe::display_info", XS_probe_display_info},
    {"Qv::Probe::visual_info", XS_probe_visual_info},
    {"Qv::Probe::intern_atom", XS_probe_intern_atom},
    {"Qv::Probe::property", XS_probe_property},
    {"Qv::Probe::server_info", XS_probe_server_info},
    {"Qv::Probe::default_screen", XS_probe_default_screen},
    {"Qv::Probe::not_implemented", XS_probe_not_implemented},
    {"Qv::Probe::pm_pointer", XS_probe_pm_pointer},
    {"Qv::Probe::pm_button", XS_probe_pm_button},
    {"Qv::Probe::pm_write_png", XS_probe_pm_write_png},
    {"Qv::Probe::pm_key", XS_probe_pm_key},
    {"Qv::Probe::pm_clip_put", XS_probe_pm_clip_put},
    {"Qv::Probe::pm_clip_get", XS_probe_pm_clip_get},
    {"Qv::Probe::pm_clip_empty", XS_probe_pm_clip_empty},
    {"Qv::Probe::pm_focus", XS_probe_pm_focus},
    {"Qv::Probe::pm_window", XS_probe_pm_window},
    {"Qv::Probe::pm_child_order", XS_probe_pm_child_order},
    {"Qv::Probe::pm_invalidate", XS_probe_pm_invalidate},
    {"Qv::Probe::pm_pel", XS_probe_pm_pel},
    {"Qv::Probe::pm_pixel_counts", XS_probe_pm_pixel_counts},
    {"Qv::Probe::pm_post", XS_probe_pm_post},
    {"Qv::Probe::pm_screen", XS_probe_pm_screen},
    {"Qv::Probe::pm_beeps", XS_probe_pm_beeps},
    {"Qv::Probe::pm_accels", XS_probe_pm_accels},
    {"Qv::Probe::bell", XS_probe_bell},
    {"Qv::Probe::file_watch", XS_probe_file_watch},
    {"Qv::Probe::file_unwatch", XS_probe_file_unwatch},
};

// The names in the table do not exist in Perl until this has run. The loop takes its bound from
// the size of the table, so adding a row is enough to register a function.
extern "C" void ProbeWindowBoot(pTHX) {
    for (size_t i = 0; i < sizeof windowXSUBs / sizeof windowXSUBs[0]; i++)
        newXS(windowXSUBs[i].name, windowXSUBs[i].xsub, __FILE__);
}
