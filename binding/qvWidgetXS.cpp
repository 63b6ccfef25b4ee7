/*
 * The window methods of package Qv::Widget: read-only accessors of a
 * widget's window record and thin wrappers over the window, geometry, grab,
 * atom, selection, option-database and application-name operations of the
 * core, called directly (not through the command dispatch).  Each method
 * is one row of a table: its usage, its argument count, how its first
 * argument is converted, and the procedure that does the work and hands
 * back its results.  All rows share one XSUB body, which checks the count,
 * converts the first argument and puts the results on Perl's stack.
 */
#include "langInt.h"
#include "qvAtom.h"
#include "qvBorder.h"
#include "qvFocusGrab.h"
#include "qvGlue.h"
#include "qvOption.h"
#include "qvSelect.h"
#include "qvSend.h"
#include "qvWindowInt.h"
#include "qvWm.h"

enum { MAX_RESULTS = 4 };

/* A method's work: args are its arguments (args[0] the object, already
 * converted to rec), results receives up to MAX_RESULTS mortal values;
 * returns how many. */
typedef int WindowMethodProc(pTHX_ LangCommandRecord *rec, SV **args, SV **results);

typedef struct WindowMethod {
    const char *name;
    const char *usage; /* the argument list of the usage text */
    int argc;
    int kinds;         /* what the first argument's record must have; 0: not converted */
    WindowMethodProc *proc;
} WindowMethod;

/* ---- result values ---- */

/* New mortal results: an integer, a text (undef for none). */
static SV *Int(pTHX_ IV value) { return sv_2mortal(newSViv(value)); }

static SV *Text(pTHX_ const char *text) { return text != NULL ? sv_2mortal(newSVpv(text, 0)) : &PL_sv_undef; }

/* A reference blessed into package whose referent holds the number. */
static SV *Blessed(pTHX_ const char *package, IV number) {
    return sv_2mortal(sv_setref_iv(newSV(0), package, number));
}

/* A copy of a widget value, undef for none. */
static SV *ValueCopy(pTHX_ SV *value) { return value != NULL && SvOK(value) ? sv_mortalcopy(value) : &PL_sv_undef; }

/* A copy of a window's widget value, undef for no window or no widget. */
static SV *WidgetOf(pTHX_ QvWindow *win) {
    return win != NULL ? ValueCopy(aTHX_ LangWindowToWidget(win, NULL)) : &PL_sv_undef;
}

/* Hands back one result. */
static int One(SV **results, SV *value) {
    results[0] = value;
    return 1;
}

/* ---- accessors ---- */

/* The accessors and one-line operations are made by the macros below: each
 * reads or acts on WIN, the window of the method's object. */
#define WIN (rec->qvwin)
#define INT_ACCESSOR(fn, expr) \
    static int fn(pTHX_ LangCommandRecord *rec, SV **, SV **results) { return One(results, Int(aTHX_(IV)(expr))); }
#define TEXT_ACCESSOR(fn, expr) \
    static int fn(pTHX_ LangCommandRecord *rec, SV **, SV **results) { return One(results, Text(aTHX_(expr))); }
#define REF_ACCESSOR(fn, package, expr) \
    static int fn(pTHX_ LangCommandRecord *rec, SV **, SV **results) { \
        return One(results, Blessed(aTHX_ package, (IV)(expr))); \
    }

INT_ACCESSOR(WinX, WIN->changes.x)
INT_ACCESSOR(WinY, WIN->changes.y)
INT_ACCESSOR(WinWidth, WIN->changes.width)
INT_ACCESSOR(WinHeight, WIN->changes.height)
INT_ACCESSOR(WinReqWidth, WIN->reqWidth)
INT_ACCESSOR(WinReqHeight, WIN->reqHeight)
INT_ACCESSOR(WinDepth, WIN->depth)
INT_ACCESSOR(WinInternalBorderWidth, WIN->internalBorderWidth)
INT_ACCESSOR(WinScreenNumber, WIN->screenNum)
INT_ACCESSOR(WinIsMapped, (WIN->flags & QV_MAPPED) ? 1 : 0)
/* the flag bit itself: scripts test it for truth, and some compare with 2 */
INT_ACCESSOR(WinIsTopLevel, WIN->flags & QV_TOP_LEVEL)
TEXT_ACCESSOR(WinName, WIN->nameUid)
TEXT_ACCESSOR(WinPathName, WIN->pathName)
TEXT_ACCESSOR(WinClass, WIN->classUid)
TEXT_ACCESSOR(WinDisplayName, Qv_DisplayName(WIN))
REF_ACCESSOR(WinWindowId, "Window", WIN->window)
REF_ACCESSOR(WinColormap, "Colormap", WIN->atts.colormap)
REF_ACCESSOR(WinDisplay, "DisplayPtr", PTR2IV(WIN->display))
REF_ACCESSOR(WinScreen, "ScreenPtr", PTR2IV(ScreenOfDisplay(WIN->display, WIN->screenNum)))
REF_ACCESSOR(WinVisual, "VisualPtr", PTR2IV(WIN->visual))

/* ---- operations without a result ---- */

#define VOID_METHOD(fn, stmt) \
    static int fn(pTHX_ LangCommandRecord *rec, SV **args, SV **) { \
        PERL_UNUSED_VAR(args); \
        stmt; \
        return 0; \
    }
#define IV_ARG(i) ((int)SvIV(args[i]))
#define TEXT_ARG(i) SvPV_nolen(args[i])

/* Takes the window from its manager, which is told it lost the window (a
 * manager that kept its record would go on laying the window out against
 * the next one); the manager's letting go may run bindings. */
static int WinUnmanageGeometry(pTHX_ LangCommandRecord *rec, SV **, SV **) {
    QvWindow *win = WIN;
    const Qv_GeomMgr *old = win->geomMgrPtr;
    void *oldData = win->geomData;
    win->geomMgrPtr = NULL;
    win->geomData = NULL;
    if (old != NULL && old->lostSlaveProc != NULL) old->lostSlaveProc(oldData, win);
    return 0;
}
VOID_METHOD(WinXSync, (void)SvIV(args[1]); WIN->display->request++)
VOID_METHOD(WinMakeWindowExist, Qv_MakeWindowExist(WIN))
VOID_METHOD(WinSetClass, Qv_SetClass(WIN, TEXT_ARG(1)))
VOID_METHOD(WinMoveWindow, Qv_MoveWindow(WIN, IV_ARG(1), IV_ARG(2)))
VOID_METHOD(WinXRaiseWindow, XRaiseWindow(WIN->display, WIN->window))
VOID_METHOD(WinMoveResizeWindow, Qv_MoveResizeWindow(WIN, IV_ARG(1), IV_ARG(2), IV_ARG(3), IV_ARG(4)))
VOID_METHOD(WinResizeWindow, Qv_ResizeWindow(WIN, IV_ARG(1), IV_ARG(2)))
VOID_METHOD(WinGeometryRequest, Qv_GeometryRequest(WIN, IV_ARG(1), IV_ARG(2)))
VOID_METHOD(WinMapWindow, Qv_MapWindow(WIN))
VOID_METHOD(WinUnmapWindow, Qv_UnmapWindow(WIN))
VOID_METHOD(WinAddOption, Qv_AddOption(WIN, TEXT_ARG(1), TEXT_ARG(2), IV_ARG(3)))
VOID_METHOD(WinUngrab, Qv_Ungrab(WIN))
/* Grids the window's toplevel; the window manager divides sizes by the
 * increments, so they must be positive. */
static int WinSetGrid(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    if (IV_ARG(3) <= 0 || IV_ARG(4) <= 0) croak("grid increments must be at least 1");
    Qv_SetGrid(WIN, IV_ARG(1), IV_ARG(2), IV_ARG(3), IV_ARG(4));
    return 0;
}
VOID_METHOD(WinUnsetGrid, Qv_UnsetGrid(WIN))

/* Moves a toplevel's frame; the window manager's move is fatal for any
 * other window, so those croak here first. */
static int WinMoveToplevelWindow(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    if (!(WIN->flags & QV_TOP_LEVEL)) croak("window \"%s\" isn't a top-level window", WIN->pathName);
    Qv_MoveToplevelWindow(WIN, IV_ARG(1), IV_ARG(2));
    return 0;
}

/* Stops the window from hearing button presses, releases and drags. */
static int WinDisableButtonEvents(pTHX_ LangCommandRecord *rec, SV **, SV **) {
    WIN->atts.event_mask &= ~(ButtonPressMask | ButtonReleaseMask | ButtonMotionMask);
    Qv_ChangeWindowAttributes(WIN, CWEventMask, &WIN->atts);
    return 0;
}

/* Keeps the slave at a place relative to the master; a toplevel, which the
 * window manager places, is refused, and so is a master that is the slave
 * or inside it (it would follow itself). */
static int WinMaintainGeometry(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    QvWindow *master = LangValueToWindow(args[1]);
    if (WIN->flags & QV_TOP_LEVEL) croak("can't maintain \"%s\": it's a top-level window", WIN->pathName);
    for (QvWindow *w = master; w != NULL; w = w->parentPtr)
        if (w == WIN) croak("can't maintain \"%s\" relative to \"%s\": the master is inside the slave", WIN->pathName,
                  master->pathName);
    Qv_MaintainGeometry(WIN, master, IV_ARG(2), IV_ARG(3), IV_ARG(4), IV_ARG(5));
    return 0;
}

static int WinUnmaintainGeometry(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    Qv_UnmaintainGeometry(WIN, LangValueToWindow(args[1]));
    return 0;
}

/*
 * Defines a named bitmap from the bytes of source (rows of whole bytes).
 * The definition outlives the Perl value, so the bytes are copied: the
 * bitmap layer keeps the pointer and keys shared bitmaps by its address.
 */
static int WinDefineBitmap(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    LangInterp *interp = NULL;
    (void)LangWindowToWidget(WIN, &interp);
    if (interp == NULL) croak("Invalid widget");
    int width = IV_ARG(2), height = IV_ARG(3);
    if (width <= 0 || height <= 0) croak("Bitmap size %dx%d is not positive", width, height);
    STRLEN length;
    const char *source = SvPV(args[4], length);
    if ((size_t)length != (size_t)height * (((size_t)width + 7) / 8))
        croak("Data wrong size for %dx%d bitmap", width, height);
    Zel_ResetResult(interp);
    Qv_Uid name = Qv_InternString(TEXT_ARG(1));
    char *bytes = (char *)Zel_MemAlloc((long)length);
    memcpy(bytes, source, length);
    if (Qv_DefineBitmap(interp, name, bytes, width, height) != ZEL_OK) {
        Zel_MemFree(bytes);
        croak("%s", Zel_GetResult(interp));
    }
    return 0;
}

/* ---- operations with results ---- */

/* The window's origin on the root window. */
static int WinGetRootCoords(pTHX_ LangCommandRecord *rec, SV **, SV **results) {
    int x, y;
    Qv_GetRootCoords(WIN, &x, &y);
    results[0] = Int(aTHX_ x);
    results[1] = Int(aTHX_ y);
    return 2;
}

/* The virtual root, which is the screen itself here. */
static int WinGetVRootGeometry(pTHX_ LangCommandRecord *rec, SV **, SV **results) {
    Screen *screen = ScreenOfDisplay(WIN->display, WIN->screenNum);
    results[0] = Int(aTHX_ 0);
    results[1] = Int(aTHX_ 0);
    results[2] = Int(aTHX_ WidthOfScreen(screen));
    results[3] = Int(aTHX_ HeightOfScreen(screen));
    return 4;
}

/* Sends a client message of type (an atom name) to the window xid with the
 * first 20 bytes of data; croaks when nothing was sent. */
static int WinSendClientMessage(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = WIN->display;
    event.xclient.window = (Window)SvIV(args[2]);
    event.xclient.message_type = Qv_InternAtom(WIN, TEXT_ARG(1));
    event.xclient.format = IV_ARG(3);
    STRLEN length;
    const char *data = SvPV(args[4], length);
    memcpy(event.xclient.data.b, data, length < sizeof event.xclient.data.b ? length : sizeof event.xclient.data.b);
    Status sent = XSendEvent(WIN->display, event.xclient.window, False, 0, &event);
    if (!sent) croak("XSendEvent failed");
    WIN->display->request++;
    return One(results, Int(aTHX_ sent));
}

static int WinGetOption(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, Text(aTHX_ Qv_GetOption(WIN, TEXT_ARG(1), TEXT_ARG(2))));
}

static int WinInternAtom(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, Int(aTHX_(IV)Qv_InternAtom(WIN, TEXT_ARG(1))));
}

static int WinGetAtomName(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, Text(aTHX_ Qv_GetAtomName(WIN, (Atom)SvIV(args[1]))));
}

/* Gives up the selection (an atom number) wherever its owner is; the
 * owner's lost-selection callback may destroy any window, so nothing of
 * the record is touched after it. */
static int WinClearSelection(pTHX_ LangCommandRecord *rec, SV **args, SV **) {
    Qv_ClearSelection(WIN, (Atom)SvIV(args[1]));
    return 0;
}

/* Registers the application under the name, made unique on its display;
 * the name registered comes back (copied: the registry owns its text). */
static int WinSetAppName(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, Text(aTHX_ Qv_SetAppName(WIN, TEXT_ARG(1))));
}

/* A refused grab leaves its message in the interpreter and raises nothing. */
static int WinGrab(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    (void)Qv_Grab(rec->interp, WIN, IV_ARG(1));
    return One(results, args[0]);
}

/* Any value: is it a reference to a hash whose record names a window? */
static int WinIsWidget(pTHX_ LangCommandRecord *, SV **args, SV **results) {
    SV *value = args[0];
    bool isHash = SvROK(value) && SvTYPE(SvRV(value)) == SVt_PVHV;
    LangCommandRecord *rec = isHash ? LangRecordOfReferent(aTHX_ SvRV(value)) : NULL;
    return One(results, Int(aTHX_ rec != NULL && rec->qvwin != NULL));
}

static int WinWidget(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, ValueCopy(aTHX_ LangWidgetByPath(rec->interp, TEXT_ARG(1))));
}

/* The main window's own value, with one more reference. */
static int WinMainWindow(pTHX_ LangCommandRecord *rec, SV **, SV **results) {
    SV *main = LangWidgetByPath(rec->interp, ".");
    return One(results, SvOK(main) ? sv_2mortal(SvREFCNT_inc_simple_NN(main)) : &PL_sv_undef);
}

static int WinParent(pTHX_ LangCommandRecord *rec, SV **, SV **results) {
    return One(results, WidgetOf(aTHX_ WIN->parentPtr));
}

static int WinContaining(pTHX_ LangCommandRecord *rec, SV **args, SV **results) {
    return One(results, WidgetOf(aTHX_ Qv_CoordsToWindow(IV_ARG(1), IV_ARG(2), WIN)));
}

#undef WIN

/* The methods, in registration order. */
enum { W = LANG_NEED_WINDOW, O = LANG_NEED_INTERP };
static const WindowMethod windowMethods[] = {
    {"X", "win", 1, W, WinX},
    {"Y", "win", 1, W, WinY},
    {"Width", "win", 1, W, WinWidth},
    {"Height", "win", 1, W, WinHeight},
    {"ReqWidth", "win", 1, W, WinReqWidth},
    {"ReqHeight", "win", 1, W, WinReqHeight},
    {"Depth", "win", 1, W, WinDepth},
    {"InternalBorderWidth", "win", 1, W, WinInternalBorderWidth},
    {"ScreenNumber", "win", 1, W, WinScreenNumber},
    {"IsMapped", "win", 1, W, WinIsMapped},
    {"IsTopLevel", "win", 1, W, WinIsTopLevel},
    {"Name", "win", 1, W, WinName},
    {"PathName", "win", 1, W, WinPathName},
    {"Class", "win", 1, W, WinClass},
    {"WindowId", "win", 1, W, WinWindowId},
    {"Colormap", "win", 1, W, WinColormap},
    {"Display", "win", 1, W, WinDisplay},
    {"Screen", "win", 1, W, WinScreen},
    {"Visual", "win", 1, W, WinVisual},
    {"DefineBitmap", "win, name, width, height, source", 5, W, WinDefineBitmap},
    {"UnmanageGeometry", "win", 1, W, WinUnmanageGeometry},
    {"DisableButtonEvents", "win", 1, W, WinDisableButtonEvents},
    {"SendClientMessage", "win,type,xid,format,data", 5, W, WinSendClientMessage},
    {"XSync", "win,flush", 2, W, WinXSync},
    {"GetRootCoords", "win", 1, W, WinGetRootCoords},
    {"GetVRootGeometry", "win", 1, W, WinGetVRootGeometry},
    {"MakeWindowExist", "win", 1, W, WinMakeWindowExist},
    {"SetClass", "win,class", 2, W, WinSetClass},
    {"MoveWindow", "win,x,y", 3, W, WinMoveWindow},
    {"XRaiseWindow", "win", 1, W, WinXRaiseWindow},
    {"MoveToplevelWindow", "win,x,y", 3, W, WinMoveToplevelWindow},
    {"MoveResizeWindow", "win,x,y,width,height", 5, W, WinMoveResizeWindow},
    {"ResizeWindow", "win,width,height", 3, W, WinResizeWindow},
    {"GeometryRequest", "win,width,height", 3, W, WinGeometryRequest},
    {"MaintainGeometry", "slave,master,x,y,width,height", 6, W, WinMaintainGeometry},
    {"UnmaintainGeometry", "slave,master", 2, W, WinUnmaintainGeometry},
    {"SetGrid", "win,reqWidth,reqHeight,gridWidth,gridHeight", 5, W, WinSetGrid},
    {"UnsetGrid", "win", 1, W, WinUnsetGrid},
    {"MapWindow", "win", 1, W, WinMapWindow},
    {"UnmapWindow", "win", 1, W, WinUnmapWindow},
    {"AddOption", "win,name,value,priority", 4, W, WinAddOption},
    {"GetOption", "win,name,class", 3, W, WinGetOption},
    {"InternAtom", "win,name", 2, W, WinInternAtom},
    {"GetAtomName", "win,atom", 2, W, WinGetAtomName},
    {"ClearSelection", "win,selection", 2, W, WinClearSelection},
    {"DisplayName", "win", 1, W, WinDisplayName},
    {"SetAppName", "win,name", 2, W, WinSetAppName},
    {"Grab", "win,global", 2, O | W, WinGrab},
    {"Ungrab", "win", 1, W, WinUngrab},
    {"IsWidget", "win", 1, 0, WinIsWidget},
    {"Widget", "win,path", 2, O, WinWidget},
    {"MainWindow", "interp", 1, O, WinMainWindow},
    {"Parent", "win", 1, W, WinParent},
    {"Containing", "win,X,Y", 3, W, WinContaining},
};

/* The body of every window method: the row is the XSUB's datum. */
XS(XS_Qv__Widget_method) {
    dXSARGS;
    const WindowMethod *method = (const WindowMethod *)CvXSUBANY(cv).any_ptr;
    if (items != method->argc) croak_xs_usage(cv, method->usage);
    /* the arguments are read from a copy: a method that reaches Perl
     * callbacks may see the stack moved */
    SV *args[8];
    for (int i = 0; i < items; i++) args[i] = ST(i);
    LangCommandRecord *rec = method->kinds ? LangValueToRecord(args[0], NULL, method->kinds) : NULL;
    SV *results[MAX_RESULTS];
    int count = method->proc(aTHX_ rec, args, results);
    SPAGAIN;
    EXTEND(SP, MAX_RESULTS);
    for (int i = 0; i < count; i++) ST(i) = results[i];
    XSRETURN(count);
}

void QvRegisterWindowMethods(pTHX) {
    for (size_t i = 0; i < sizeof windowMethods / sizeof windowMethods[0]; i++) {
        CV *c = newXS(Perl_form(aTHX_ "Qv::Widget::%s", windowMethods[i].name), XS_Qv__Widget_method, "Qv");
        CvXSUBANY(c).any_ptr = (void *)&windowMethods[i];
    }
}
