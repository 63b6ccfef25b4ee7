/*
 * The extension Qv::Xlib: a small Xlib-style interface for Perl scripts to
 * the toolkit's emulated display: display and screen properties, GCs made
 * from named values, lines and rectangles drawn into windows, and a
 * temporary line drawn over a widget or the screen.  It keeps no state of
 * its own but the GCs it made (so that only those are taken back) and one
 * default GC per screen, which the emulation does not have.  Its Perl
 * functions are registered before the core's tables are read back; each
 * refuses to run while they are missing.
 */
#include <limits.h>
#include <string.h>
#include "langInt.h"
#include "qvVtabCalls.h"

static void NeedCore(pTHX) {
    if (XlibVtabPtr == NULL || QvVtabPtr == NULL) croak("XlibVtab is missing: load Qv first");
}

/* ---- numbers ---- */

/* An integer from a script as an int: clamped to int's range, never
 * wrapped (2**32 + 5 is no 5). */
static int ClampToInt(IV value) { return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value; }

static int IntArg(pTHX_ SV *value) { return ClampToInt(SvIV(value)); }

/* ---- objects ---- */

/* A new mortal reference to the integer, blessed into the class. */
static SV *Object(pTHX_ IV value, const char *className) {
    SV *ref = sv_2mortal(newRV_noinc(newSViv(value)));
    sv_bless(ref, gv_stashpv(className, GV_ADD));
    return ref;
}

/* The integer an object holds when it is blessed into className (exactly,
 * or a class derived from it when derivedOk); croaks "<arg> is not of
 * type <class>" otherwise. */
static IV ObjectValue(pTHX_ SV *value, const char *argName, const char *className, bool derivedOk) {
    if (SvROK(value) && sv_isobject(value) && !SvROK(SvRV(value))) {
        bool ok = derivedOk ? sv_derived_from(value, className)
                            : strcmp(HvNAME(SvSTASH(SvRV(value))), className) == 0;
        if (ok) return SvIV(SvRV(value));
    }
    croak("%s is not of type %s", argName, className);
}

/* The integer a reference blessed exactly into the class holds; croaks
 * "Not of type <class>" otherwise. */
static IV TypedRefValue(pTHX_ const char *className, SV *value) {
    if (SvROK(value) && sv_isobject(value) && strcmp(HvNAME(SvSTASH(SvRV(value))), className) == 0)
        return SvIV(SvRV(value));
    croak("Not of type %s", className);
}

/* An open display of the toolkit, or the croak: any other integer is
 * refused rather than taken for an address. */
static Display *DisplayArg(pTHX_ SV *value) {
    Display *display = INT2PTR(Display *, ObjectValue(aTHX_ value, "dpy", "DisplayPtr", true));
    for (QvDisplay *d = Qv_DisplayListHead; d != NULL; d = d->nextPtr)
        if (d->display == display && display != NULL) return display;
    croak("dpy is not of type DisplayPtr");
}

/* A screen of an open display. */
static Screen *ScreenArg(pTHX_ SV *value) {
    Screen *screen = INT2PTR(Screen *, ObjectValue(aTHX_ value, "s", "ScreenPtr", true));
    for (QvDisplay *d = Qv_DisplayListHead; d != NULL; d = d->nextPtr)
        for (int i = 0; i < ScreenCount(d->display); i++)
            if (ScreenOfDisplay(d->display, i) == screen) return screen;
    croak("s is not of type ScreenPtr");
}

/* A screen number of the display. */
static int ScreenNumber(pTHX_ Display *display, SV *value) {
    IV n = SvIV(value);
    if (n < 0 || n >= ScreenCount(display)) croak("bad screen number %" IVdf, n);
    return (int)n;
}

/* A window of the display: one of the toolkit's, or a screen's root. */
static Window WindowArg(pTHX_ Display *display, SV *value, const char *argName) {
    Window id = (Window)ObjectValue(aTHX_ value, argName, "Window", false);
    for (int i = 0; i < ScreenCount(display); i++)
        if (RootWindowOfScreen(ScreenOfDisplay(display, i)) == id) return id;
    if (id != None && Qv_IdToWindow(display, id) != NULL) return id;
    croak("%s is not of type Window", argName);
}

/* The GCs this module made or handed out: only those are taken back. */
static Zel_HashTable knownGCs;
static int knownGCsReady;

static void RememberGC(GC gc) {
    if (!knownGCsReady) {
        Zel_InitHashTable(&knownGCs, ZEL_ONE_WORD_KEYS);
        knownGCsReady = 1;
    }
    int isNew;
    Zel_CreateHashEntry(&knownGCs, (char *)gc, &isNew);
}

static GC GCArg(pTHX_ SV *value) {
    GC gc = INT2PTR(GC, ObjectValue(aTHX_ value, "gc", "GC", true));
    if (gc == NULL || !knownGCsReady || Zel_FindHashEntry(&knownGCs, (char *)gc) == NULL)
        croak("gc is not of type GC");
    return gc;
}

/* A screen's default GC: black on white, made on first use. */
static GC DefaultGCOf(Screen *screen) {
    static struct {
        Screen *screen;
        GC gc;
    } defaults[8];
    for (auto &d : defaults)
        if (d.screen == screen) return d.gc;
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.foreground = BlackPixelOfScreen(screen);
    values.background = WhitePixelOfScreen(screen);
    GC gc = XCreateGC(DisplayOfScreen(screen), RootWindowOfScreen(screen), GCForeground | GCBackground, &values);
    RememberGC(gc);
    for (auto &d : defaults) {
        if (d.screen == NULL) {
            d.screen = screen;
            d.gc = gc;
            break;
        }
    }
    return gc;
}

/* ---- GC values ---- */

/* How one GC attribute is read: an integer, or an object of a class. */
typedef enum { AS_INT, AS_PIXMAP, AS_FONT } GCValueKind;

typedef struct GCName {
    const char *name;
    unsigned long mask;
    size_t offset;
    GCValueKind kind;
} GCName;

#define GC_FIELD(name, mask, field, kind) {name, mask, offsetof(XGCValues, field), kind}
static const GCName gcNames[] = {
    GC_FIELD("Function", GCFunction, function, AS_INT),
    GC_FIELD("PlaneMask", GCPlaneMask, plane_mask, AS_INT),
    GC_FIELD("Foreground", GCForeground, foreground, AS_INT),
    GC_FIELD("Background", GCBackground, background, AS_INT),
    GC_FIELD("LineWidth", GCLineWidth, line_width, AS_INT),
    GC_FIELD("LineStyle", GCLineStyle, line_style, AS_INT),
    GC_FIELD("CapStyle", GCCapStyle, cap_style, AS_INT),
    GC_FIELD("JoinStyle", GCJoinStyle, join_style, AS_INT),
    GC_FIELD("FillStyle", GCFillStyle, fill_style, AS_INT),
    GC_FIELD("FillRule", GCFillRule, fill_rule, AS_INT),
    GC_FIELD("Tile", GCTile, tile, AS_PIXMAP),
    GC_FIELD("Stipple", GCStipple, stipple, AS_PIXMAP),
    GC_FIELD("TileStipXOrigin", GCTileStipXOrigin, ts_x_origin, AS_INT),
    GC_FIELD("TileStipYOrigin", GCTileStipYOrigin, ts_y_origin, AS_INT),
    GC_FIELD("Font", GCFont, font, AS_FONT),
    GC_FIELD("SubwindowMode", GCSubwindowMode, subwindow_mode, AS_INT),
    GC_FIELD("GraphicsExposures", GCGraphicsExposures, graphics_exposures, AS_INT),
    GC_FIELD("ClipXOrigin", GCClipXOrigin, clip_x_origin, AS_INT),
    GC_FIELD("ClipYOrigin", GCClipYOrigin, clip_y_origin, AS_INT),
    GC_FIELD("ClipMask", GCClipMask, clip_mask, AS_PIXMAP),
    GC_FIELD("ArcMode", GCArcMode, arc_mode, AS_INT),
};

/* Stores an integer into a GC field of whatever integer type it has. */
static void StoreField(XGCValues *values, size_t offset, unsigned long mask, IV value) {
    char *field = (char *)values + offset;
    if (mask & (GCPlaneMask | GCForeground | GCBackground | GCTile | GCStipple | GCFont | GCClipMask))
        *(unsigned long *)field = (unsigned long)value;
    else if (mask & GCGraphicsExposures)
        *(Bool *)field = value != 0;
    else
        *(int *)field = ClampToInt(value);
}

/* Sets the field a name stands for; returns the mask with its bit.
 * Pixmaps and fonts: only 0 exists for a script to name here. */
static unsigned long ParseGCValue(pTHX_ unsigned long mask, XGCValues *values, const char *name, SV *value) {
    for (const GCName &g : gcNames) {
        if (strcmp(g.name, name) != 0) continue;
        IV v;
        if (g.kind == AS_INT) {
            v = SvIV(value);
        } else {
            const char *className = g.kind == AS_PIXMAP ? "Pixmap" : "Font";
            v = TypedRefValue(aTHX_ className, value);
            if (v != 0) croak("Not of type %s", className);
        }
        StoreField(values, g.offset, g.mask, v);
        return mask | g.mask;
    }
    croak("Setting GC %s not implemented", name);
}

/* ---- the temporary line ---- */

/* Draws the temporary line of tmpLine: flag 1 black (else white), 2
 * exclusive-or, 4 on the screen over every window at the window's root
 * coordinates. */
static void XlibDrawTmpLine(pTHX_ QvWindow *win, int x1, int y1, int x2, int y2, int flags) {
    Display *display = win->display;
    Screen *screen = ScreenOfDisplay(display, win->screenNum);
    Drawable drawable = win->window;
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.subwindow_mode = ClipByChildren;
    if (flags & 4) {
        int rootX, rootY;
        Qv_GetRootCoords(win, &rootX, &rootY);
        drawable = RootWindowOfScreen(screen);
        x1 = ClampToInt((IV)x1 + rootX), x2 = ClampToInt((IV)x2 + rootX);
        y1 = ClampToInt((IV)y1 + rootY), y2 = ClampToInt((IV)y2 + rootY);
        values.subwindow_mode = IncludeInferiors;
    }
    if (flags & 2) {
        values.function = GXxor;
        values.foreground = 5;
        values.background = 10;
    } else {
        values.function = GXcopy;
        values.foreground = (flags & 1) ? BlackPixelOfScreen(screen) : WhitePixelOfScreen(screen);
        values.background = (flags & 1) ? WhitePixelOfScreen(screen) : BlackPixelOfScreen(screen);
    }
    GC gc = Qv_GetGC(win, GCFunction | GCForeground | GCBackground | GCSubwindowMode, &values);
    if (gc == NULL) croak("Cannot get graphic context");
    XDrawLine(display, drawable, gc, x1, y1, x2, y2);
    Qv_FreeGC(display, gc);
}

/* ---- the Perl functions ---- */

/* Reads each of the first count arguments once, before any is looked at:
 * one with get-magic (a tied scalar) is replaced on the stack by a plain
 * copy of what it gave.  A FETCH that ran after the display, window or GC
 * was checked could have ended the application and freed them. */
static void ReadArguments(pTHX_ SV **args, int count) {
    for (int i = 0; i < count; i++)
        if (SvGMAGICAL(args[i])) args[i] = sv_mortalcopy(args[i]);
}

#define ARGS_BETWEEN(lo, hi, usage)                    \
    dXSARGS;                                           \
    if (items < (lo) || items > (hi)) croak_xs_usage(cv, usage); \
    NeedCore(aTHX);                                    \
    ReadArguments(aTHX_ &ST(0), items)

XS(XS_Qv__Widget_tmpLine) {
    ARGS_BETWEEN(5, 6, "win,x1,y1,x2,y2,onroot = 0");
    QvWindow *win = LangValueToWindow(ST(0));
    int flags = items > 5 ? IntArg(aTHX_ ST(5)) : 0;
    if (win->window == None) {
        /* making the window can run a binding that destroys it */
        Zel_Preserve(win);
        Qv_MakeWindowExist(win);
        int dead = (win->flags & QV_ALREADY_DEAD) != 0;
        Zel_Release(win);
        if (dead) croak("the window was destroyed while it was made");
    }
    XlibDrawTmpLine(aTHX_ win, IntArg(aTHX_ ST(1)), IntArg(aTHX_ ST(2)), IntArg(aTHX_ ST(3)), IntArg(aTHX_ ST(4)),
                    flags);
    XSRETURN_EMPTY;
}

#define SCREEN_VALUE(fn, value)                          \
    XS(XS_ScreenPtr_##fn) {                              \
        ARGS_BETWEEN(1, 1, "s");                         \
        Screen *s = ScreenArg(aTHX_ ST(0));              \
        XSRETURN_IV((IV)(value));                        \
    }
SCREEN_VALUE(WidthOfScreen, WidthOfScreen(s))
SCREEN_VALUE(WidthMMOfScreen, WidthMMOfScreen(s))
SCREEN_VALUE(HeightOfScreen, HeightOfScreen(s))
SCREEN_VALUE(HeightMMOfScreen, HeightMMOfScreen(s))
SCREEN_VALUE(BlackPixelOfScreen, BlackPixelOfScreen(s))
SCREEN_VALUE(WhitePixelOfScreen, WhitePixelOfScreen(s))

XS(XS_ScreenPtr_DefaultGCOfScreen) {
    ARGS_BETWEEN(1, 1, "s");
    ST(0) = Object(aTHX_ PTR2IV(DefaultGCOf(ScreenArg(aTHX_ ST(0)))), "GC");
    XSRETURN(1);
}

XS(XS_DisplayPtr_XSync) {
    ARGS_BETWEEN(1, 2, "dpy,discard = False");
    Display *display = DisplayArg(aTHX_ ST(0));
    if (items > 1) (void)SvIV(ST(1)); /* read, not used */
    display->request++;
    XSRETURN_IV(0);
}

XS(XS_DisplayPtr_XFlush) {
    ARGS_BETWEEN(1, 1, "dpy");
    (void)DisplayArg(aTHX_ ST(0));
    XSRETURN_IV(0);
}

XS(XS_DisplayPtr_ConnectionNumber) {
    ARGS_BETWEEN(1, 1, "dpy");
    XSRETURN_IV(ConnectionNumber(DisplayArg(aTHX_ ST(0))));
}

XS(XS_DisplayPtr_XLoadFont) {
    ARGS_BETWEEN(2, 2, "dpy,name");
    (void)DisplayArg(aTHX_ ST(0));
    (void)SvPV_nolen(ST(1)); /* fonts are not loaded this way here */
    ST(0) = Object(aTHX_ 0, "Font");
    XSRETURN(1);
}

XS(XS_DisplayPtr_XListFonts) {
    ARGS_BETWEEN(3, 3, "dpy,pattern,max");
    (void)DisplayArg(aTHX_ ST(0));
    (void)SvPV_nolen(ST(1));
    (void)SvIV(ST(2));
    XSRETURN_EMPTY;
}

XS(XS_DisplayPtr_XDrawLine) {
    ARGS_BETWEEN(7, 7, "dpy,win,gc,x1,y1,x2,y2");
    Display *display = DisplayArg(aTHX_ ST(0));
    Window win = WindowArg(aTHX_ display, ST(1), "win");
    XDrawLine(display, win, GCArg(aTHX_ ST(2)), IntArg(aTHX_ ST(3)), IntArg(aTHX_ ST(4)), IntArg(aTHX_ ST(5)),
              IntArg(aTHX_ ST(6)));
    XSRETURN_EMPTY;
}

XS(XS_DisplayPtr_XDrawRectangle) {
    ARGS_BETWEEN(7, 7, "dpy,win,gc,x,y,width,height");
    Display *display = DisplayArg(aTHX_ ST(0));
    Window win = WindowArg(aTHX_ display, ST(1), "win");
    IV width = SvIV(ST(5)), height = SvIV(ST(6));
    if (width < 0 || height < 0) croak("bad size %" IVdf "x%" IVdf, width, height);
    if (width > UINT_MAX) width = UINT_MAX;
    if (height > UINT_MAX) height = UINT_MAX;
    XDrawRectangle(display, win, GCArg(aTHX_ ST(2)), IntArg(aTHX_ ST(3)), IntArg(aTHX_ ST(4)), (unsigned)width,
                   (unsigned)height);
    XSRETURN_EMPTY;
}

XS(XS_DisplayPtr_XDrawString) {
    ARGS_BETWEEN(6, 6, "dpy,win,gc,x,y,string");
    Display *display = DisplayArg(aTHX_ ST(0));
    (void)WindowArg(aTHX_ display, ST(1), "win");
    (void)GCArg(aTHX_ ST(2));
    (void)SvPV_nolen(ST(5)); /* text is drawn through the toolkit's fonts, not here */
    XSRETURN_EMPTY;
}

XS(XS_DisplayPtr_RootWindow) {
    ARGS_BETWEEN(1, 2, "dpy,scr = DefaultScreen(dpy)");
    Display *display = DisplayArg(aTHX_ ST(0));
    int scr = items > 1 ? ScreenNumber(aTHX_ display, ST(1)) : DefaultScreen(display);
    ST(0) = Object(aTHX_ (IV)RootWindowOfScreen(ScreenOfDisplay(display, scr)), "Window");
    XSRETURN(1);
}

XS(XS_DisplayPtr_DisplayString) {
    ARGS_BETWEEN(1, 1, "dpy");
    const char *name = DisplayString(DisplayArg(aTHX_ ST(0)));
    ST(0) = sv_2mortal(newSVpv(name != NULL ? name : "", 0));
    XSRETURN(1);
}

XS(XS_DisplayPtr_DefaultScreen) {
    ARGS_BETWEEN(1, 1, "dpy");
    XSRETURN_IV(DefaultScreen(DisplayArg(aTHX_ ST(0))));
}

XS(XS_DisplayPtr_ScreenOfDisplay) {
    ARGS_BETWEEN(1, 2, "dpy,scr = DefaultScreen(dpy)");
    Display *display = DisplayArg(aTHX_ ST(0));
    int scr = items > 1 ? ScreenNumber(aTHX_ display, ST(1)) : DefaultScreen(display);
    ST(0) = Object(aTHX_ PTR2IV(ScreenOfDisplay(display, scr)), "ScreenPtr");
    XSRETURN(1);
}

XS(XS_DisplayPtr_DefaultGC) {
    ARGS_BETWEEN(2, 2, "dpy,scr");
    Display *display = DisplayArg(aTHX_ ST(0));
    int scr = ScreenNumber(aTHX_ display, ST(1));
    ST(0) = Object(aTHX_ PTR2IV(DefaultGCOf(ScreenOfDisplay(display, scr))), "GC");
    XSRETURN(1);
}

/* A Window object of the id, or undef for 0. */
static SV *WindowOrUndef(pTHX_ Window id) { return id != None ? Object(aTHX_ (IV)id, "Window") : &PL_sv_undef; }

XS(XS_DisplayPtr_XQueryTree) {
    dXSARGS;
    if (items < 2 || items > 4) croak_xs_usage(cv, "dpy,w,root = NULL,parent = NULL");
    NeedCore(aTHX);
    ReadArguments(aTHX_ &ST(0), 2); /* root and parent are variables it writes */
    Display *display = DisplayArg(aTHX_ ST(0));
    Window w = WindowArg(aTHX_ display, ST(1), "w");
    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    Status ok = XQueryTree(display, w, &root, &parent, &children, &count);
    SV *rootOut = items > 2 ? ST(2) : NULL, *parentOut = items > 3 ? ST(3) : NULL;
    SP -= items;
    if (!ok) {
        if (children != NULL) Zel_MemFree(children);
        PUTBACK;
        return;
    }
    EXTEND(SP, (SSize_t)count);
    for (unsigned int i = 0; i < count; i++) PUSHs(Object(aTHX_ (IV)children[i], "Window"));
    if (children != NULL) Zel_MemFree(children);
    if (rootOut != NULL) sv_setsv_mg(rootOut, WindowOrUndef(aTHX_ root));
    if (parentOut != NULL) sv_setsv_mg(parentOut, WindowOrUndef(aTHX_ parent));
    PUTBACK;
}

XS(XS_GC_new) {
    dXSARGS;
    if (items < 3) croak_xs_usage(cv, "CLASS, dpy,win,...");
    NeedCore(aTHX);
    ReadArguments(aTHX_ &ST(0), items);
    (void)SvPV_nolen(ST(0)); /* the class: the object is a GC whatever it names */
    Display *display = DisplayArg(aTHX_ ST(1));
    Window win = WindowArg(aTHX_ display, ST(2), "win");
    XGCValues values;
    memset(&values, 0, sizeof values);
    unsigned long mask = 0;
    for (int i = 3; i < items; i += 2) {
        const char *name = SvPV_nolen(ST(i));
        if (i + 1 >= items) croak("No value for %s", name);
        mask = ParseGCValue(aTHX_ mask, &values, name, ST(i + 1));
    }
    GC gc = XCreateGC(display, win, mask, &values);
    RememberGC(gc);
    ST(0) = Object(aTHX_ PTR2IV(gc), "GC");
    XSRETURN(1);
}

XS(XS_GC_Foreground) {
    ARGS_BETWEEN(3, 3, "dpy,gc,val");
    Display *display = DisplayArg(aTHX_ ST(0));
    XSetForeground(display, GCArg(aTHX_ ST(1)), (unsigned long)SvUV(ST(2)));
    XSRETURN_EMPTY;
}

/* The module's Perl functions, in their registration order. */
static const struct {
    const char *name;
    XSUBADDR_t xsub;
} functions[] = {
    {"Qv::Widget::tmpLine", XS_Qv__Widget_tmpLine},
    {"ScreenPtr::WidthOfScreen", XS_ScreenPtr_WidthOfScreen},
    {"ScreenPtr::WidthMMOfScreen", XS_ScreenPtr_WidthMMOfScreen},
    {"ScreenPtr::HeightOfScreen", XS_ScreenPtr_HeightOfScreen},
    {"ScreenPtr::HeightMMOfScreen", XS_ScreenPtr_HeightMMOfScreen},
    {"ScreenPtr::DefaultGCOfScreen", XS_ScreenPtr_DefaultGCOfScreen},
    {"ScreenPtr::BlackPixelOfScreen", XS_ScreenPtr_BlackPixelOfScreen},
    {"ScreenPtr::WhitePixelOfScreen", XS_ScreenPtr_WhitePixelOfScreen},
    {"DisplayPtr::XSync", XS_DisplayPtr_XSync},
    {"DisplayPtr::XFlush", XS_DisplayPtr_XFlush},
    {"DisplayPtr::ConnectionNumber", XS_DisplayPtr_ConnectionNumber},
    {"DisplayPtr::XLoadFont", XS_DisplayPtr_XLoadFont},
    {"DisplayPtr::XListFonts", XS_DisplayPtr_XListFonts},
    {"DisplayPtr::XDrawLine", XS_DisplayPtr_XDrawLine},
    {"DisplayPtr::XDrawRectangle", XS_DisplayPtr_XDrawRectangle},
    {"DisplayPtr::XDrawString", XS_DisplayPtr_XDrawString},
    {"DisplayPtr::RootWindow", XS_DisplayPtr_RootWindow},
    {"DisplayPtr::DisplayString", XS_DisplayPtr_DisplayString},
    {"DisplayPtr::DefaultScreen", XS_DisplayPtr_DefaultScreen},
    {"DisplayPtr::ScreenOfDisplay", XS_DisplayPtr_ScreenOfDisplay},
    {"DisplayPtr::DefaultGC", XS_DisplayPtr_DefaultGC},
    {"DisplayPtr::XQueryTree", XS_DisplayPtr_XQueryTree},
    {"GC::new", XS_GC_new},
    {"GC::Foreground", XS_GC_Foreground},
};

/* The module's registration, made before the tables are read back. */
extern "C" void QvExtRegister(pTHX) {
    for (const auto &f : functions) newXS(f.name, f.xsub, "Xlib");
}
