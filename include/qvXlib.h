/*
 * The Xlib interface as this system has it: our own declarations of the
 * types, records, event records, masks and constants of the X client
 * library, in the public layout that code written against Xlib expects, and
 * the entries of the emulation that the port builds over the window-system
 * layer.  No system X header is ever included: this file is the whole of it.
 *
 * Records use the natural sizes of the machine (a "long" word is 64 bits on
 * LP64); XEvent is 24 longs.  KeyCode is 16 bits wide here, and key events
 * carry the characters the key produced (keyChars, keyCharCount) behind the
 * standard fields.
 */
#ifndef QV_XLIB_H
#define QV_XLIB_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- basic types ---- */
typedef unsigned long XID;
typedef unsigned long Atom;
typedef unsigned long VisualID;
typedef unsigned long Time;
/* Window, Pixmap, Cursor and the other XID aliases are one integer type to the compiler, so
   passing a Pixmap where a Window is expected compiles without a warning. The parameter names in
   the prototypes below are the guide to which kind of id belongs where. */
typedef XID Window;
typedef XID Drawable;
typedef XID Pixmap;
typedef XID Cursor;
typedef XID Colormap;
typedef XID Font;
typedef XID GContext;
/* The keycode field of XKeyEvent is an unsigned int, so storing it in a KeyCode narrows it to 16
   bits; values up to 65535 survive. */
typedef unsigned short KeyCode; /* 16 bits on this platform */
typedef unsigned long KeySym;
typedef int Bool;
typedef int Status;
typedef char *XPointer;
typedef struct _XGC *GC;
typedef struct _XImage XImage;   /* completed by the image emulation */
typedef struct _XRegion *Region; /* a region of the port */

/* None, CopyFromParent, PointerWindow, AnyPropertyType, CurrentTime and NoSymbol are the same
   zero, and ParentRelative, InputFocus and PointerRoot are the same one. What the number means
   follows from the argument or field it is put in, so a bare 0 or 1 can't be interpreted without
   knowing where it goes. */
#define None 0L
#define ParentRelative 1L
#define CopyFromParent 0L
#define PointerWindow 0L
#define InputFocus 1L
#define PointerRoot 1L
#define AnyPropertyType 0L
#define PropModeReplace 0
#define PropModePrepend 1
#define PropModeAppend 2
#define AllTemporary 0L
#define CurrentTime 0L
#define NoSymbol 0L
#define True 1
#define False 0
/* Success is zero, while by Xlib convention a Status result is nonzero when the call worked. A
   call documented to return Success is therefore tested with == Success, and a Status call with a
   plain truth test; swapping the two inverts the outcome. */
#define Success 0

/* ---- event types ---- */
#define KeyPress 2
/* The core types start at 2 because the X protocol uses 0 and 1 for errors and replies. A zeroed
   XEvent thus has a type that matches none of these. */
#define KeyRelease 3
#define ButtonPress 4
#define ButtonRelease 5
#define MotionNotify 6
#define EnterNotify 7
#define LeaveNotify 8
#define FocusIn 9
#define FocusOut 10
#define KeymapNotify 11
#define Expose 12
#define GraphicsExpose 13
#define NoExpose 14
#define VisibilityNotify 15
#define CreateNotify 16
#define DestroyNotify 17
#define UnmapNotify 18
#define MapNotify 19
#define MapRequest 20
#define ReparentNotify 21
#define ConfigureNotify 22
#define ConfigureRequest 23
#define GravityNotify 24
#define ResizeRequest 25
#define CirculateNotify 26
#define CirculateRequest 27
#define PropertyNotify 28
#define SelectionClear 29
#define SelectionRequest 30
#define SelectionNotify 31
#define ColormapNotify 32
#define ClientMessage 33
#define MappingNotify 34
#define VirtualEvent 35 /* the toolkit's own types */
#define ActivateNotify 36
#define DeactivateNotify 37
/* One past the highest type, DeactivateNotify at 37, so an array of QV_LASTEVENT elements can be
   indexed directly by an event type. Adding a type means raising this number along with it, or
   tables sized by it are overrun. */
#define QV_LASTEVENT 38

/* ---- event masks ---- */
#define NoEventMask 0L
/* Mask bits don't follow the type numbers: KeyPress is type 2 but its mask is bit 0, and
   StructureNotifyMask covers several types at once. Going from a type to its mask takes a table,
   not a shift. */
#define KeyPressMask (1L << 0)
#define KeyReleaseMask (1L << 1)
#define ButtonPressMask (1L << 2)
#define ButtonReleaseMask (1L << 3)
#define EnterWindowMask (1L << 4)
#define LeaveWindowMask (1L << 5)
#define PointerMotionMask (1L << 6)
#define PointerMotionHintMask (1L << 7)
/* Bits 8 to 12 here coincide with Button1Mask to Button5Mask in an event's state. With button 1
   held, state contains 0x100, which is also Button1MotionMask, so the state's button bits can be
   compared with the motion masks directly. */
#define Button1MotionMask (1L << 8)
#define Button2MotionMask (1L << 9)
#define Button3MotionMask (1L << 10)
#define Button4MotionMask (1L << 11)
#define Button5MotionMask (1L << 12)
#define ButtonMotionMask (1L << 13)
#define KeymapStateMask (1L << 14)
#define ExposureMask (1L << 15)
#define VisibilityChangeMask (1L << 16)
#define StructureNotifyMask (1L << 17)
#define ResizeRedirectMask (1L << 18)
#define SubstructureNotifyMask (1L << 19)
#define SubstructureRedirectMask (1L << 20)
#define FocusChangeMask (1L << 21)
#define PropertyChangeMask (1L << 22)
#define ColormapChangeMask (1L << 23)
#define OwnerGrabButtonMask (1L << 24)
/* Bits 29 and 30 lie well above bit 24, the last core mask, so these can be combined with core
   masks in one long. They also stay below bit 31 and so are positive even where a long has 32
   bits. */
#define ActivateMask 0x20000000L     /* the toolkit's own masks */
#define VirtualEventMask 0x40000000L

/* ---- key and button state bits ---- */
#define ShiftMask (1 << 0)
/* These bits are combined in the state field of key, button, motion, crossing and virtual events.
   Control with button 1 held, for instance, gives 0x4 | 0x100 = 0x104. */
#define LockMask (1 << 1)
#define ControlMask (1 << 2)
#define Mod1Mask (1 << 3)
#define Mod2Mask (1 << 4)
#define Mod3Mask (1 << 5)
#define Mod4Mask (1 << 6)
#define Mod5Mask (1 << 7)
#define Button1Mask (1 << 8)
#define Button2Mask (1 << 9)
#define Button3Mask (1 << 10)
#define Button4Mask (1 << 11)
#define Button5Mask (1 << 12)
/* This lies outside bits 0 to 12, which stand for real modifiers and buttons. In X it is a
   wildcard for grabs, not something to look for in an event's state. */
#define AnyModifier (1 << 15)
/* These are the numbers in the button field of XButtonEvent, not state bits. The matching state
   bit is Button1Mask << (button - 1): for Button3 that is 0x100 << 2 = 0x400, which is
   Button3Mask. */
#define Button1 1
#define Button2 2
#define Button3 3

/* ---- notify modes and details ---- */
#define NotifyNormal 0
#define NotifyGrab 1
#define NotifyUngrab 2
#define NotifyWhileGrabbed 3
/* This value belongs to is_hint in XMotionEvent and has nothing to do with the mode values above,
   although it equals NotifyGrab. The detail values that follow start again at 0, so mode and
   detail must be compared with their own group. */
#define NotifyHint 1
#define NotifyAncestor 0
#define NotifyVirtual 1
#define NotifyInferior 2
#define NotifyNonlinear 3
#define NotifyNonlinearVirtual 4
#define NotifyPointer 5
#define NotifyPointerRoot 6
#define NotifyDetailNone 7
#define VisibilityUnobscured 0
#define VisibilityPartiallyObscured 1
#define VisibilityFullyObscured 2
#define PropertyNewValue 0
#define PropertyDelete 1

/* ---- window changes and attributes ---- */
#define CWX (1 << 0)
#define CWY (1 << 1)
#define CWWidth (1 << 2)
#define CWHeight (1 << 3)
#define CWBorderWidth (1 << 4)
/* In X a sibling is meaningful only together with a stacking mode, so this bit goes with
   CWStackMode. Without CWSibling, the stacking mode applies relative to the whole set of siblings. */
#define CWSibling (1 << 5)
#define CWStackMode (1 << 6)

/* A second numbering that starts again at bit 0, for XSetWindowAttributes. Bit 0 is CWX in a mask
   for XConfigureWindow but CWBackPixmap in one for XChangeWindowAttributes, so a mask built for
   one call must not reach the other. */
#define CWBackPixmap (1L << 0)
#define CWBackPixel (1L << 1)
#define CWBorderPixmap (1L << 2)
#define CWBorderPixel (1L << 3)
#define CWBitGravity (1L << 4)
#define CWWinGravity (1L << 5)
#define CWBackingStore (1L << 6)
#define CWBackingPlanes (1L << 7)
#define CWBackingPixel (1L << 8)
#define CWOverrideRedirect (1L << 9)
#define CWSaveUnder (1L << 10)
#define CWEventMask (1L << 11)
#define CWDontPropagate (1L << 12)
#define CWColormap (1L << 13)
#define CWCursor (1L << 14)

#define Above 0
#define Below 1
#define TopIf 2
#define BottomIf 3
#define Opposite 4

#define ForgetGravity 0
#define NorthWestGravity 1
#define NotUseful 0
#define WhenMapped 1
#define Always 2
#define IsUnmapped 0
/* In X this means that the window itself is mapped but an ancestor isn't, so it can't be seen. A
   test for "mapped" is therefore map_state != IsUnmapped, while a test for visibility on screen
   needs IsViewable. */
#define IsUnviewable 1
#define IsViewable 2
#define InputOutput 1
#define InputOnly 2
#define AllocNone 0
#define AllocAll 1

/* ---- visual classes and visual-info masks ---- */
#define StaticGray 0
#define GrayScale 1
#define StaticColor 2
#define PseudoColor 3
#define TrueColor 4
/* The numbering carries a property: in X the odd classes (GrayScale, PseudoColor, DirectColor)
   have colormaps a client can change, the even ones have fixed colormaps. Testing the low bit of
   the class tells them apart. */
#define DirectColor 5

#define VisualNoMask 0x0
#define VisualIDMask 0x1
#define VisualScreenMask 0x2
#define VisualDepthMask 0x4
#define VisualClassMask 0x8
#define VisualRedMaskMask 0x10
#define VisualGreenMaskMask 0x20
#define VisualBlueMaskMask 0x40
#define VisualColormapSizeMask 0x80
#define VisualBitsPerRGBMask 0x100
/* The nine bits above together: 0x1 through 0x100 add up to 0x1FF. A new criterion would have to
   be added here too. */
#define VisualAllMask 0x1FF

/* ---- display, screen, visual ---- */
typedef struct _XExtData XExtData;

typedef struct _XVisual {
    XExtData *ext_data;
    VisualID visualid;
#ifdef __cplusplus
    /* The member is named c_class in C++ because class is a keyword there. Type and position are
       the same in both branches, so C and C++ units can exchange the record; only the spelling of
       the access differs. The same arrangement is used in XVisualInfo, XWindowAttributes and, for
       new, in XColormapEvent. */
    int c_class;
#else
    int class;
#endif
    unsigned long red_mask, green_mask, blue_mask;
    int bits_per_rgb;
    int map_entries;
} Visual;

typedef struct _XDepth {
    int depth;
    int nvisuals;
    Visual *visuals;
} Depth;

struct _XDisplay;

typedef struct _XScreen {
    XExtData *ext_data;
    struct _XDisplay *display;
    Window root;
    int width, height;
    /* Resolution is derived from these and the pixel sizes: a width of 1000 over an mwidth of 250
       is 4 pixels per millimetre. Both are ints, so the division needs a floating-point operand to
       keep the fraction, and a zero here must not reach it. */
    int mwidth, mheight; /* millimetres */
    int ndepths;
    Depth *depths;
    int root_depth;
    Visual *root_visual;
    GC default_gc;
    Colormap cmap;
    unsigned long white_pixel;
    unsigned long black_pixel;
    int max_maps, min_maps;
    int backing_store;
    Bool save_unders;
    long root_input_mask;
} Screen;

/* The record is fully declared so that the macros below can read its fields directly. The private
   members keep the other fields at their expected positions; removing or reordering one shifts
   what already compiled code reads. */
typedef struct _XDisplay {
    XExtData *ext_data;
    void *private1;
    int fd;
    int private2;
    int proto_major_version;
    int proto_minor_version;
    char *vendor;
    XID private3, private4, private5;
    int private6;
    XID (*resource_alloc)(struct _XDisplay *);
    int byte_order;
    int bitmap_unit;
    int bitmap_pad;
    int bitmap_bit_order;
    int nformats;
    void *pixmap_format;
    int private8;
    int release;
    void *private9, *private10;
    int qlen;
    unsigned long last_request_read;
    unsigned long request; /* advanced by every request; serial of new events */
    XPointer private11, private12, private13, private14;
    unsigned max_request_size;
    void *db;
    int (*private15)(struct _XDisplay *);
    char *display_name;
    int default_screen;
    int nscreens;
    Screen *screens;
    unsigned long motion_buffer;
    unsigned long private16;
    int min_keycode, max_keycode;
    XPointer private17, private18;
    int private19;
    char *xdefaults;
} Display;

#define ConnectionNumber(d) ((d)->fd)
/* The index is not checked, so s must be from 0 to ScreenCount(d) - 1. The result points into the
   display's own screens array and is not a copy, so a change made through it is seen by later
   users of the display. */
#define ScreenOfDisplay(d, s) (&(d)->screens[s])
#define DefaultScreen(d) ((d)->default_screen)
/* Expands to use d twice, once for the array and once for the index, so an argument with side
   effects, such as a call that opens a display, would run twice. */
#define DefaultScreenOfDisplay(d) ScreenOfDisplay(d, DefaultScreen(d))
#define ScreenCount(d) ((d)->nscreens)
#define RootWindow(d, s) (ScreenOfDisplay(d, s)->root)
#define DefaultVisual(d, s) (ScreenOfDisplay(d, s)->root_visual)
#define DefaultDepth(d, s) (ScreenOfDisplay(d, s)->root_depth)
#define DefaultColormap(d, s) (ScreenOfDisplay(d, s)->cmap)
#define WhitePixel(d, s) (ScreenOfDisplay(d, s)->white_pixel)
#define BlackPixel(d, s) (ScreenOfDisplay(d, s)->black_pixel)
#define DisplayString(d) ((d)->display_name)
/* This computes the serial that the next request will get without advancing the counter: with
   request at 41 it gives 42, however often it is evaluated. Code that wants to recognize events
   caused by a request reads it before making that request. */
#define NextRequest(d) ((d)->request + 1)
#define LastKnownRequestProcessed(d) ((d)->last_request_read)
#define RootWindowOfScreen(s) ((s)->root)
#define WidthOfScreen(s) ((s)->width)
#define HeightOfScreen(s) ((s)->height)
#define WidthMMOfScreen(s) ((s)->mwidth)
#define HeightMMOfScreen(s) ((s)->mheight)
#define BlackPixelOfScreen(s) ((s)->black_pixel)
#define WhitePixelOfScreen(s) ((s)->white_pixel)
#define DisplayOfScreen(s) ((s)->display)

/* A flat description of one visual, used both as template and as result of XGetVisualInfo. In a
   template, the fields whose bit is in the mask are compared and the rest may stay unset. */
typedef struct {
    Visual *visual;
    VisualID visualid;
    int screen;
    int depth;
#ifdef __cplusplus
    int c_class;
#else
    int class;
#endif
    unsigned long red_mask, green_mask, blue_mask;
    int colormap_size;
    int bits_per_rgb;
} XVisualInfo;

/* X colour channels span 16 bits, so an 8-bit component is scaled by 257 rather than shifted by 8:
   255 * 257 = 65535 reaches full intensity, while 255 << 8 = 65280 falls short. */
typedef struct {
    unsigned long pixel;
    unsigned short red, green, blue;
    char flags;
    char pad;
} XColor;

typedef struct {
    int x, y;
    int width, height;
    int border_width;
    Window sibling;
    int stack_mode;
} XWindowChanges;

/* Which fields count is told by the CW mask passed beside the record, so a caller fills in just
   the fields it names. Setting a field without its bit changes nothing, and setting a bit without
   filling its field hands over whatever was in memory. */
typedef struct {
    Pixmap background_pixmap;
    unsigned long background_pixel;
    Pixmap border_pixmap;
    unsigned long border_pixel;
    int bit_gravity;
    int win_gravity;
    int backing_store;
    unsigned long backing_planes;
    unsigned long backing_pixel;
    Bool save_under;
    long event_mask;
    long do_not_propagate_mask;
    Bool override_redirect;
    Colormap colormap;
    Cursor cursor;
} XSetWindowAttributes;

typedef struct {
    int x, y;
    int width, height;
    int border_width;
    int depth;
    Visual *visual;
    Window root;
#ifdef __cplusplus
    int c_class;
#else
    int class;
#endif
    int bit_gravity;
    int win_gravity;
    int backing_store;
    unsigned long backing_planes;
    unsigned long backing_pixel;
    Bool save_under;
    Colormap colormap;
    Bool map_installed;
    int map_state;
    long all_event_masks;
    long your_event_mask;
    long do_not_propagate_mask;
    Bool override_redirect;
    Screen *screen;
} XWindowAttributes;

typedef struct {
    unsigned char *value;
    Atom encoding;
    int format;
    /* Counts items of format bits, not bytes. By Xlib convention, 32-bit items are held in memory
       as longs, so on LP64 three items of format 32 occupy 24 bytes at value, not 12. */
    unsigned long nitems;
} XTextProperty;

typedef struct {
    int family;
    /* The length of address in bytes; the address is binary and is not to be treated as a
       NUL-terminated string. */
    int length;
    char *address;
} XHostAddress;

/* ---- events ---- */
typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    /* The fields up to here have the same offsets in the event records below, apart from
       XErrorEvent, so they can be read through xany before the type is known. The window slot has
       other names in some records: event in XDestroyWindowEvent, parent in XCreateWindowEvent,
       owner in XSelectionRequestEvent, requestor in XSelectionEvent. There xany.window is that
       window and not the record's window member. */
    Window window;
} XAnyEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Window root;
    Window subwindow;
    Time time;
    int x, y;
    int x_root, y_root;
    unsigned int state;
    unsigned int keycode;
    Bool same_screen;
    /* Four bytes leave no room for a terminator when keyCharCount is 4, so the length comes from
       the count and string functions don't apply. Both fields stand behind same_screen to keep the
       standard fields at their usual offsets. */
    char keyChars[4]; /* the characters of this platform's key message */
    int keyCharCount;
} XKeyEvent;
typedef XKeyEvent XKeyPressedEvent;
typedef XKeyEvent XKeyReleasedEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Window root;
    Window subwindow;
    Time time;
    int x, y;
    int x_root, y_root;
    unsigned int state;
    /* The record matches XKeyEvent up to same_screen, with button in the place of keycode. Code
       that needs just the time, coordinates or state can therefore handle key and button events
       through one of the two records. */
    unsigned int button;
    Bool same_screen;
} XButtonEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Window root;
    Window subwindow;
    Time time;
    int x, y;
    int x_root, y_root;
    unsigned int state;
    /* A char in the slot where key and button events hold an int; alignment pads it, so
       same_screen keeps the same offset as in those records. When it is NotifyHint, X is reporting
       that motion occurred, and the client queries the pointer to get further hints. */
    char is_hint;
    Bool same_screen;
} XMotionEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Window root;
    Window subwindow;
    Time time;
    int x, y;
    int x_root, y_root;
    int mode;
    int detail;
    Bool same_screen;
    Bool focus;
    /* Here state comes last, after mode, detail, same_screen and focus, while in key, button and
       motion events it directly follows y_root. Reading xkey.state from a crossing event would
       return mode, so the type has to be checked before the state is fetched. */
    unsigned int state;
} XCrossingEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    int mode;
    int detail;
} XFocusChangeEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    int x, y;
    int width, height;
    /* In X this is the number of Expose events that still follow for the same window, zero for the
       last. A widget that redraws itself whole can wait for zero; one that redraws by area must
       take in the rectangles of the earlier ones as well. */
    int count;
} XExposeEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    int state;
} XVisibilityEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    /* The window the event is reported to, while window below is the one it happened to. In X they
       are equal when reported through StructureNotifyMask; through SubstructureNotifyMask, event
       is the parent. Handlers that clean up after a window must look at window. */
    Window event;
    Window window;
} XDestroyWindowEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    Bool from_configure;
} XUnmapEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    Bool override_redirect;
} XMapEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    Window parent;
    int x, y;
    Bool override_redirect;
} XReparentEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    int x, y;
    int width, height;
    int border_width;
    /* In X this names the sibling directly beneath the window, or None when the window is at the
       bottom of the stack. */
    Window above;
    Bool override_redirect;
} XConfigureEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Atom atom;
    Time time;
    int state;
} XPropertyEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Atom selection;
    Time time;
} XSelectionClearEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window owner;
    Window requestor;
    Atom selection;
    Atom target;
    Atom property;
    Time time;
} XSelectionRequestEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window requestor;
    Atom selection;
    Atom target;
    /* By the X selection convention, None here means the owner refused the conversion, so the
       requestor checks this before reading the property. */
    Atom property;
    Time time;
} XSelectionEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Colormap colormap;
#ifdef __cplusplus
    Bool c_new;
#else
    Bool new;
#endif
    int state;
} XColormapEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window parent;
    Window window;
    int x, y;
    int width, height;
    int border_width;
    Bool override_redirect;
} XCreateWindowEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window parent;
    Window window;
} XMapRequestEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window parent;
    Window window;
    int x, y;
    int width, height;
    int border_width;
    Window above;
    int detail;
    /* Tells which of the requested values were really given, using the CWX to CWStackMode bits;
       detail above holds the stacking mode such as Above or Below. A handler passes the mask on or
       fills in the rest from the window's present geometry. */
    unsigned long value_mask;
} XConfigureRequestEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    int x, y;
} XGravityEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window window;
    int place;
} XCirculateEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    Atom message_type;
    int format;
    /* The format field, 8, 16 or 32, selects the member. On LP64 l takes 40 bytes while b and s
       take 20, so copying the data by the size of b would lose l[2] in part and l[3] and l[4]
       entirely. */
    union {
        char b[20];
        short s[10];
        long l[5];
    } data;
} XClientMessageEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window window;
    int request;
    int first_keycode;
    int count;
} XMappingEvent;

/* Here display comes second and serial fourth, unlike in the other event records. Its serial and
   display must therefore be read through xerror; xany.serial would yield the display pointer's
   bits. */
typedef struct {
    int type;
    Display *display;
    XID resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
} XErrorEvent;

typedef struct {
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Window event;
    Window root;
    Window subwindow;
    Time time;
    int x, y;
    int x_root, y_root;
    unsigned int state;
    const char *name; /* the virtual event's uid, in the place of the key code */
    /* The offsets agree with XKeyEvent up to state. On LP64 the name pointer is wider than a
       keycode and needs alignment, which puts same_screen at byte 96 instead of 88, so this field
       has to be read through xvirtual. */
    Bool same_screen;
} XVirtualEvent;

typedef union _XEvent {
    int type;
    XAnyEvent xany;
    XKeyEvent xkey;
    XButtonEvent xbutton;
    XMotionEvent xmotion;
    XCrossingEvent xcrossing;
    XFocusChangeEvent xfocus;
    XExposeEvent xexpose;
    XVisibilityEvent xvisibility;
    XDestroyWindowEvent xdestroywindow;
    XUnmapEvent xunmap;
    XMapEvent xmap;
    XReparentEvent xreparent;
    XConfigureEvent xconfigure;
    XPropertyEvent xproperty;
    XSelectionClearEvent xselectionclear;
    XSelectionRequestEvent xselectionrequest;
    XSelectionEvent xselection;
    XColormapEvent xcolormap;
    XCreateWindowEvent xcreatewindow;
    XMapRequestEvent xmaprequest;
    XConfigureRequestEvent xconfigurerequest;
    XGravityEvent xgravity;
    XCirculateEvent xcirculate;
    XClientMessageEvent xclient;
    XMappingEvent xmapping;
    XErrorEvent xerror;
    XVirtualEvent xvirtual;
    /* Fixes the size of the union, 192 bytes on LP64, beyond what the records themselves need.
       Storage for an event that is handed around as an XEvent must have this full size, since
       assigning an XEvent copies the padding too. */
    long pad[24];
} XEvent;

#ifdef __cplusplus
/* A record that grew past the padding would enlarge the union and stop a C++ build here, before
   units with different ideas of the size could exchange events. */
static_assert(sizeof(XEvent) == 24 * sizeof(long), "XEvent is 24 longs");
#endif

typedef int (*XErrorHandler)(Display *display, XErrorEvent *event);

/* ---- graphics contexts, drawing and images ---- */
#define GXclear 0x0
/* The code is a truth table of source and destination bits: bit 0 is the result for 1,1, bit 1 for
   source 1 and destination 0, bit 2 for source 0 and destination 1, bit 3 for 0,0. GXxor is 0x6,
   bits 1 and 2, so it yields 1 where the two differ; GXcopy is 0x3, which follows the source. */
#define GXand 0x1
#define GXandReverse 0x2
#define GXcopy 0x3
#define GXandInverted 0x4
#define GXnoop 0x5
#define GXxor 0x6
#define GXor 0x7
#define GXnor 0x8
#define GXequiv 0x9
#define GXinvert 0xa
#define GXorReverse 0xb
#define GXcopyInverted 0xc
#define GXorInverted 0xd
#define GXnand 0xe
#define GXset 0xf

#define LineSolid 0
#define LineOnOffDash 1
#define LineDoubleDash 2
#define CapNotLast 0
#define CapButt 1
#define CapRound 2
#define CapProjecting 3
#define JoinMiter 0
#define JoinRound 1
#define JoinBevel 2
#define FillSolid 0
#define FillTiled 1
#define FillStippled 2
/* In X, set stipple bits are painted in the foreground and clear ones in the background;
   FillStippled leaves the pixels of clear bits untouched. */
#define FillOpaqueStippled 3
#define EvenOddRule 0
#define WindingRule 1
#define ArcChord 0
#define ArcPieSlice 1
#define ClipByChildren 0
#define IncludeInferiors 1
#define CoordModeOrigin 0
/* Points after the first are offsets from the one before: (10,10), (5,0), (0,5) draws through
   (10,10), (15,10) and (15,15). With CoordModeOrigin the same numbers would be taken as three
   absolute positions. */
#define CoordModePrevious 1
#define Complex 0
#define Nonconvex 1
/* Nonconvex and Convex are promises by the caller that permit quicker filling; in X the result is
   undefined when the polygon breaks them. Complex holds for whatever shape is given. */
#define Convex 2
#define XYBitmap 0
#define XYPixmap 1
#define ZPixmap 2
#define LSBFirst 0
#define MSBFirst 1
#define RectangleOut 0
#define RectangleIn 1
#define RectanglePart 2

#define GCFunction (1L << 0)
#define GCPlaneMask (1L << 1)
#define GCForeground (1L << 2)
#define GCBackground (1L << 3)
#define GCLineWidth (1L << 4)
#define GCLineStyle (1L << 5)
#define GCCapStyle (1L << 6)
#define GCJoinStyle (1L << 7)
#define GCFillStyle (1L << 8)
#define GCFillRule (1L << 9)
#define GCTile (1L << 10)
#define GCStipple (1L << 11)
#define GCTileStipXOrigin (1L << 12)
#define GCTileStipYOrigin (1L << 13)
#define GCFont (1L << 14)
#define GCSubwindowMode (1L << 15)
#define GCGraphicsExposures (1L << 16)
#define GCClipXOrigin (1L << 17)
#define GCClipYOrigin (1L << 18)
#define GCClipMask (1L << 19)
#define GCDashOffset (1L << 20)
#define GCDashList (1L << 21)
/* The bits number the settings in protocol order, not in the order of struct _XGC: arc_mode has
   the last bit but stands in the middle of the record. The mask can't be turned into a field
   position by counting. */
#define GCArcMode (1L << 22)

/* A GC is the address of its value record: there is no server side. */
struct _XGC {
    int function;
    unsigned long plane_mask;
    unsigned long foreground;
    unsigned long background;
    int line_width;
    int line_style;
    int cap_style;
    int join_style;
    int fill_style;
    int fill_rule;
    int arc_mode;
    Pixmap tile;
    Pixmap stipple;
    int ts_x_origin;
    int ts_y_origin;
    Font font;
    int subwindow_mode;
    Bool graphics_exposures;
    int clip_x_origin;
    int clip_y_origin;
    Pixmap clip_mask;
    int dash_offset;
    /* A single length used for both dashes and gaps: in X a value of 4 means 4 pixels on and 4
       off. */
    char dashes;
};
/* A GC is thus a pointer to an XGCValues, and a context's settings can be read straight from it.
   The record itself doesn't tell which fields were deliberately set; that information exists just
   in the mask passed beside it. */
typedef struct _XGC XGCValues;

typedef struct {
    /* Coordinates have 16 bits, while the calls that take x and y separately use int. A value of
       40000 stored here typically wraps to -25536, so large canvas coordinates must be clipped or
       translated before they are put in a point list. */
    short x, y;
} XPoint;

typedef struct {
    short x, y;
    /* Unsigned, so a computed width of -1 becomes 65535; an empty or negative extent has to be
       sorted out before it is stored. */
    unsigned short width, height;
} XRectangle;

typedef struct {
    short x1, y1, x2, y2;
} XSegment;

struct _XImage {
    int width, height;
    int xoffset;
    int format;           /* XYBitmap, XYPixmap, ZPixmap */
    char *data;
    int byte_order;       /* LSBFirst, MSBFirst */
    int bitmap_unit;
    int bitmap_bit_order; /* LSBFirst, MSBFirst */
    int bitmap_pad;
    int depth;
    /* The distance between rows includes padding to bitmap_pad bits. A row of 33 one-bit pixels
       padded to 32 takes 8 bytes, not 5, so row y starts at data + y * bytes_per_line and not at
       an offset computed from width. */
    int bytes_per_line;
    int bits_per_pixel;
    unsigned long red_mask, green_mask, blue_mask;
    XPointer obdata;
    /* Image operations go through these pointers, with the image passed again as argument:
       image->f.get_pixel(image, x, y). They must be set before such a call, which matters for an
       XImage filled in by hand. */
    struct {
        struct _XImage *(*create_image)(Display *, Visual *, unsigned int, int, int, char *, unsigned int,
                                        unsigned int, int, int);
        int (*destroy_image)(struct _XImage *);
        unsigned long (*get_pixel)(struct _XImage *, int, int);
        int (*put_pixel)(struct _XImage *, int, int, unsigned long);
        struct _XImage *(*sub_image)(struct _XImage *, int, int, unsigned int, unsigned int);
        int (*add_pixel)(struct _XImage *, long);
    } f;
};

/* graphics contexts */
GC XCreateGC(Display *display, Drawable d, unsigned long mask, XGCValues *values);
int XFreeGC(Display *display, GC gc);
int XChangeGC(Display *display, GC gc, unsigned long mask, XGCValues *values);
int XSetForeground(Display *display, GC gc, unsigned long pixel);
int XSetBackground(Display *display, GC gc, unsigned long pixel);
int XSetTSOrigin(Display *display, GC gc, int x, int y);
int XSetClipMask(Display *display, GC gc, Pixmap pixmap);
int XSetClipOrigin(Display *display, GC gc, int x, int y);

/* drawing */
int XCopyArea(Display *display, Drawable src, Drawable dst, GC gc, int srcX, int srcY, unsigned int width,
              unsigned int height, int destX, int destY);
/* In X plane must have exactly one bit set. Source pixels with that bit are drawn in the context's
   foreground and the others in its background, so for a one-bit bitmap plane is 1 and both colours
   must be set beforehand. */
int XCopyPlane(Display *display, Drawable src, Drawable dst, GC gc, int srcX, int srcY, unsigned int width,
               unsigned int height, int destX, int destY, unsigned long plane);
int XDrawLine(Display *display, Drawable d, GC gc, int x1, int y1, int x2, int y2);
int XDrawLines(Display *display, Drawable d, GC gc, XPoint *points, int count, int mode);
int XDrawPoints(Display *display, Drawable d, GC gc, XPoint *points, int count, int mode);
/* By Xlib's rules the outline runs through x + width and y + height, so a 10 by 5 rectangle
   touches 11 by 6 pixels, while XFillRectangle covers 10 by 5. An outline just inside a filled
   area needs both sizes reduced by one. */
int XDrawRectangle(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height);
/* In Xlib angles are in 64ths of a degree, counterclockwise from three o'clock, and angle2 is an
   extent relative to angle1, not an end angle. A full circle has an extent of 360 * 64 = 23040. */
int XDrawArc(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2);
int XFillArc(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
             int angle1, int angle2);
int XFillPolygon(Display *display, Drawable d, GC gc, XPoint *points, int count, int shape, int mode);
int XFillRectangle(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height);
int XFillRectangles(Display *display, Drawable d, GC gc, XRectangle *rectangles, int count);

/* pixmaps and images */
Pixmap XCreateBitmapFromData(Display *display, Drawable d, const char *data, unsigned int width,
                             unsigned int height);
XImage *XCreateImage(Display *display, Visual *visual, unsigned int depth, int format, int offset, char *data,
                     unsigned int width, unsigned int height, int bitmapPad, int bytesPerLine);

/* ---- fonts ---- */
typedef struct {
    /* width is the advance to the next character, which may differ from the inked extent rbearing
       - lbearing. With lbearing -1, rbearing 7 and width 6 the ink is 8 pixels wide and reaches
       into both neighbours. */
    short lbearing, rbearing, width, ascent, descent;
    unsigned short attributes;
} XCharStruct;

typedef struct {
    Atom name;
    unsigned long card32;
} XFontProp;

typedef struct {
    XExtData *ext_data;
    Font fid;
    unsigned direction;
    unsigned min_char_or_byte2, max_char_or_byte2;
    unsigned min_byte1, max_byte1;
    Bool all_chars_exist;
    unsigned default_char;
    int n_properties;
    XFontProp *properties;
    XCharStruct min_bounds, max_bounds;
    /* For a single-row font the index is the character code less min_char_or_byte2: code 65 with a
       minimum of 32 is entry 33. A NULL pointer must be checked for first; the metrics then come
       from the bounds records. */
    XCharStruct *per_char; /* NULL for fixed-pitch fonts */
    int ascent, descent;
} XFontStruct;

/* the font emulation */
Font XLoadFont(Display *display, const char *name);
XFontStruct *XQueryFont(Display *display, XID fontId);
XFontStruct *XLoadQueryFont(Display *display, const char *name);
int XFreeFont(Display *display, XFontStruct *fontStruct);
int XTextWidth(XFontStruct *fontStruct, const char *text, int count);
int XTextExtents(XFontStruct *fontStruct, const char *text, int count, int *direction, int *ascent,
                 int *descent, XCharStruct *overall);
Bool XGetFontProperty(XFontStruct *fontStruct, Atom atom, unsigned long *value);
char **XListFonts(Display *display, const char *pattern, int maxNames, int *count);
int XFreeFontNames(char **names);
/* In X, y is the baseline, not the top of the text. To place text below a top edge, add the font's
   ascent to it. The length is given explicitly, so part of a string can be drawn without copying
   it. */
int XDrawString(Display *display, Drawable d, GC gc, int x, int y, const char *string, int length);

/* ---- the entries of the emulation ---- */

/* display, visuals, atoms, memory */
Display *XOpenDisplay(const char *name);
int XBell(Display *display, int percent);
XVisualInfo *XGetVisualInfo(Display *display, long mask, XVisualInfo *templ, int *count);
Atom XInternAtom(Display *display, const char *name, Bool onlyIfExists);
int XFree(void *data);

/* windows */
int XDestroyWindow(Display *display, Window w);
int XMapWindow(Display *display, Window w);
int XUnmapWindow(Display *display, Window w);
/* The sizes are unsigned, so a negative int arrives as a huge number: -1 becomes 4294967295.
   Callers limit their computed sizes before the call. */
int XMoveResizeWindow(Display *display, Window w, int x, int y, unsigned int width, unsigned int height);
int XMoveWindow(Display *display, Window w, int x, int y);
int XResizeWindow(Display *display, Window w, unsigned int width, unsigned int height);
int XRaiseWindow(Display *display, Window w);
int XLowerWindow(Display *display, Window w);
int XReparentWindow(Display *display, Window w, Window parent, int x, int y);
int XConfigureWindow(Display *display, Window w, unsigned int mask, XWindowChanges *changes);
int XClearWindow(Display *display, Window w);
int XChangeWindowAttributes(Display *display, Window w, unsigned long mask, XSetWindowAttributes *attributes);

/* entries without effect on this platform */
int XChangeProperty(Display *display, Window w, Atom property, Atom type, int format, int mode,
                    const unsigned char *data, int count);
int XDeleteProperty(Display *display, Window w, Atom property);
/* Since the call has no effect, the red, green and blue fields keep what the caller put there, and
   must hold usable values before the call. */
int XQueryColors(Display *display, Colormap colormap, XColor *colors, int count);
int XRefreshKeyboardMapping(XMappingEvent *event);
int XSelectInput(Display *display, Window w, long mask);
int XSetCommand(Display *display, Window w, char **argv, int argc);
int XSetIconName(Display *display, Window w, const char *name);
void XSetWMClientMachine(Display *display, Window w, XTextProperty *property);
int XSetWindowBackground(Display *display, Window w, unsigned long pixel);
int XSetWindowBackgroundPixmap(Display *display, Window w, Pixmap pixmap);
int XSetWindowBorder(Display *display, Window w, unsigned long pixel);
int XSetWindowBorderPixmap(Display *display, Window w, Pixmap pixmap);
int XSetWindowBorderWidth(Display *display, Window w, unsigned int width);
int XSetWindowColormap(Display *display, Window w, Colormap colormap);
int XSetTransientForHint(Display *display, Window w, Window forWindow);
void XlibStub29(void);
void XlibStub55(void);
void XlibStub57(void);
void XlibStub90(void);

/* entries with a fixed answer */
GContext XGContextFromGC(GC gc);
char *XGetAtomName(Display *display, Atom atom);
Status XGetGeometry(Display *display, Drawable d, Window *root, int *x, int *y, unsigned int *width,
                    unsigned int *height, unsigned int *borderWidth, unsigned int *depth);
XImage *XGetImage(Display *display, Drawable d, int x, int y, unsigned int width, unsigned int height,
                  unsigned long planeMask, int format);
Status XGetWindowAttributes(Display *display, Window w, XWindowAttributes *attributes);
/* The answer doesn't reflect what XChangeProperty was given, since that call has no effect here.
   Properties therefore can't serve as storage or as a channel between windows. */
int XGetWindowProperty(Display *display, Window w, Atom property, long offset, long length, Bool remove,
                       Atom requestedType, Atom *actualType, int *actualFormat, unsigned long *count,
                       unsigned long *bytesAfter, unsigned char **data);
XHostAddress *XListHosts(Display *display, int *count, Bool *enabled);
Status XLookupColor(Display *display, Colormap colormap, const char *name, XColor *exact, XColor *screen);
Status XQueryTree(Display *display, Window w, Window *root, Window *parent, Window **children,
                  unsigned int *count);
Window XRootWindow(Display *display, int screen);
Status XSendEvent(Display *display, Window w, Bool propagate, long mask, XEvent *event);
XErrorHandler XSetErrorHandler(XErrorHandler handler);
Bool XTranslateCoordinates(Display *display, Window from, Window to, int x, int y, int *xOut, int *yOut,
                           Window *child);
Status XWithdrawWindow(Display *display, Window w, int screen);
Status XStringListToTextProperty(char **list, int count, XTextProperty *property);
int _XInitImageFuncPtrs(XImage *image);
Atom *XListProperties(Display *display, Window w, int *count);
Window XGetSelectionOwner(Display *display, Atom selection);
int XSetSelectionOwner(Display *display, Atom selection, Window owner, Time time);
int XlibStub12(void);
int XlibStub14(void);
int XlibStub39(void);
int XlibStub44(void);

/* entries that cannot work here: they panic "Not implemented: " and their name */
Window XCreateWindow(Display *display, Window parent, int x, int y, unsigned int width, unsigned int height,
                     unsigned int borderWidth, int depth, unsigned int windowClass, Visual *visual,
                     unsigned long mask, XSetWindowAttributes *attributes);

#ifdef __cplusplus
}
#endif

#endif
