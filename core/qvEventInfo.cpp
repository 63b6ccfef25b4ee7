/*
 * The fields of an event by letter, as event objects and "Qv::Ev" callback
 * arguments read them.  Each letter has a reader in one table; a reader
 * looks only at the fields of the event categories it serves and reads each
 * category's value from that category's own record, so no field is read
 * through another layout.  Numbers come with their decimal text; windows as
 * path names (or hex ids), atoms as names, the display as its name.
 */
#include <iterator>
#include <stdio.h>
#include <string.h>
#include "qvEventObj.h"
#include "qvAtom.h"
#include "qvKeysym.h"

/* Event categories. */
enum {
    // Types whose records can be read alike share a category: KeyPress and KeyRelease are both
    // CAT_KEY. Types no reader treats by category, ClientMessage among them, are CAT_NONE, so
    // readers serving ClientMessage test the event's type instead.
    CAT_NONE, CAT_KEY, CAT_BUTTON, CAT_MOTION, CAT_CROSSING, CAT_FOCUS, CAT_EXPOSE, CAT_VISIBILITY, CAT_CREATE,
    CAT_DESTROY, CAT_UNMAP, CAT_MAP, CAT_REPARENT, CAT_CONFIGURE, CAT_GRAVITY, CAT_CIRCULATE, CAT_PROPERTY,
    CAT_COLORMAP, CAT_VIRTUAL, CAT_ACTIVATE
};

// Indexed by event type, so the order must follow the X numbering, with the toolkit's own three
// types after MappingNotify. GraphicsExpose shares CAT_EXPOSE because its position, size and count
// lie where Expose has them.
static const unsigned char categoryOfType[QV_LASTEVENT] = {
    CAT_NONE, CAT_NONE, CAT_KEY, CAT_KEY, CAT_BUTTON, CAT_BUTTON, CAT_MOTION, CAT_CROSSING, CAT_CROSSING,
    CAT_FOCUS, CAT_FOCUS, CAT_NONE, CAT_EXPOSE, CAT_EXPOSE, CAT_NONE, CAT_VISIBILITY, CAT_CREATE, CAT_DESTROY,
    CAT_UNMAP, CAT_MAP, CAT_NONE, CAT_REPARENT, CAT_CONFIGURE, CAT_NONE, CAT_GRAVITY, CAT_NONE, CAT_CIRCULATE,
    CAT_NONE, CAT_PROPERTY, CAT_NONE, CAT_NONE, CAT_NONE, CAT_COLORMAP, CAT_NONE, CAT_NONE, CAT_VIRTUAL,
    CAT_ACTIVATE, CAT_ACTIVATE,
};

// Indexed by event type like categoryOfType; the two leading NULLs stand for numbers 0 and 1,
// which are not event types.
static const char *const typeNames[QV_LASTEVENT] = {
    NULL, NULL, "KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "MotionNotify", "EnterNotify",
    "LeaveNotify", "FocusIn", "FocusOut", "KeymapNotify", "Expose", "GraphicsExpose", "NoExpose",
    "VisibilityNotify", "CreateNotify", "DestroyNotify", "UnmapNotify", "MapNotify", "MapRequest",
    "ReparentNotify", "ConfigureNotify", "ConfigureRequest", "GravityNotify", "ResizeRequest", "CirculateNotify",
    "CirculateRequest", "PropertyNotify", "SelectionClear", "SelectionRequest", "SelectionNotify",
    "ColormapNotify", "ClientMessage", "MappingNotify", "VirtualEvent", "Activate", "Deactivate",
};

// The position of each name is the value of the X constant it spells, here and in the next three
// tables: detail 2 is NotifyInferior. Reordering a table would silently change the answers.
static const char *const detailNames[] = {"NotifyAncestor", "NotifyVirtual", "NotifyInferior", "NotifyNonlinear",
                                          "NotifyNonlinearVirtual", "NotifyPointer", "NotifyPointerRoot",
                                          "NotifyDetailNone"};
static const char *const modeNames[] = {"NotifyNormal", "NotifyGrab", "NotifyUngrab", "NotifyWhileGrabbed"};
static const char *const placeNames[] = {"PlaceOnTop", "PlaceOnBottom"};
static const char *const visibilityNames[] = {"VisibilityUnobscured", "VisibilityPartiallyObscured",
                                              "VisibilityFullyObscured"};

/* The state bits by name, in the order names are printed. */
static const struct {
    const char *name;
    unsigned int mask;
} modifierNames[] = {
    {"Control", ControlMask}, {"Shift", ShiftMask},   {"Lock", LockMask},       {"B1", Button1Mask},
    {"B2", Button2Mask},      {"B3", Button3Mask},    {"B4", Button4Mask},      {"B5", Button5Mask},
    {"Mod1", Mod1Mask},       {"Mod2", Mod2Mask},     {"Mod3", Mod3Mask},       {"Mod4", Mod4Mask},
    {"Mod5", Mod5Mask},
};


/* What a reader works on and what it answers. */
typedef struct FieldQuery {
    // May be NULL; readers that need the window's display record or atom names test for that and
    // fall back to plainer text.
    QvWindow *win;
    XEvent *e;
    int category;
    // Handed in by the caller; no reader works it out from the event.
    KeySym keysym;
    // The caller's memory, size bytes long; text often points into it, so the answer lasts no
    // longer than the buffer does.
    char *buffer;
    int size;
    // Points into the buffer, a static table, a window record or the event itself, and is NULL
    // when the field has no text.
    const char *text;  /* the answer */
    long number;
    // Set when number holds a meaningful value; it can be set while text is NULL.
    int isNum;
    int kind;
} FieldQuery;

// Leaves number and isNum alone, so a reader that calls only this answers with the zeros
// Qv_EventInfo put there. Named and other readers set them after the call.
static void Text(FieldQuery *q, const char *text) {
    q->text = text;
    q->kind = QV_FIELD_TEXT;
}

static void Number(FieldQuery *q, long number) {
    snprintf(q->buffer, (size_t)q->size, "%ld", number);
    q->text = q->buffer;
    q->number = number;
    q->isNum = 1;
    q->kind = QV_FIELD_NUMBER;
}

/* A named number: the name from the table (none when out of range). */
static void Named(FieldQuery *q, const char *const *names, int count, int value) {
    // A value beyond the table loses only its name: with modeNames, 2 gives "NotifyUngrab" and 2,
    // while 9 gives no text but still the number 9.
    Text(q, value >= 0 && value < count ? names[value] : NULL);
    q->number = value;
    q->isNum = 1;
}

static void WindowField(FieldQuery *q, Window id) {
    // None is not looked up; it ends up as the text "0x0", which is also what readers answer for
    // events that have no such window.
    QvWindow *win = id != None ? Qv_IdToWindow(q->e->xany.display, id) : NULL;
    // A window record can be found and yet have no path name; it is then shown by its hex id like
    // an unknown window.
    if (win != NULL && win->pathName != NULL)
        q->text = win->pathName;
    else {
        snprintf(q->buffer, (size_t)q->size, "0x%lx", (unsigned long)id);
        q->text = q->buffer;
    }
    q->number = (long)id;
    q->isNum = 1;
    q->kind = QV_FIELD_WINDOW;
}

static void AtomField(FieldQuery *q, Atom atom) {
    // Qv_GetAtomName works through a window, so without one the atom can only be shown as its hex
    // value.
    if (q->win != NULL)
        q->text = Qv_GetAtomName(q->win, atom);
    else {
        snprintf(q->buffer, (size_t)q->size, "0x%lx", (unsigned long)atom);
        q->text = q->buffer;
    }
    q->number = (long)atom;
    q->isNum = 1;
    q->kind = QV_FIELD_ATOM;
}

/* Do the pointer fields of the key-event layout apply? */
static int IsInput(const FieldQuery *q) {
    // Key, button and motion records agree in every field from root to state, so readers use xkey
    // for them all, and for virtual events too. Crossing events stay out: they have mode, detail
    // and focus ahead of state, so xkey.state would pick up the wrong field.
    return q->category == CAT_KEY || q->category == CAT_BUTTON || q->category == CAT_MOTION ||
           q->category == CAT_VIRTUAL;
}

/* Appends text to the query's buffer, as far as it goes. */
static void Append(FieldQuery *q, const char *text) {
    // The buffer must already hold a terminated string. Text is cut, never overrun: with size 8
    // and "Shift-" in place, 6 + 1 < 8 lets "Mod1" in as far as "M", and the next call finds 7 + 1
    // and adds nothing.
    size_t used = strlen(q->buffer);
    if (used + 1 < (size_t)q->size) snprintf(q->buffer + used, (size_t)q->size - used, "%s", text);
}

/* The state as modifier names, each followed by "-": Meta and Alt for the
 * display's bits first, then every other bit by its first name. */
static void StateNames(FieldQuery *q, unsigned int state) {
    QvDisplay *dispPtr = q->win != NULL ? q->win->dispPtr : NULL;
    // Append finds its place with strlen, so the text must start out empty.
    q->buffer[0] = '\0';
    // A MappingNotify handled in qvEvent.cpp marks the modifier information stale; the Meta and
    // Alt masks must be brought up to date before they are compared with the state.
    if (dispPtr != NULL && dispPtr->bindInfoStale) ScanKeyboardModifiers(dispPtr);
    if (dispPtr != NULL && (state & dispPtr->metaModMask)) {
        Append(q, "Meta-");
        // Taking the bits out keeps the loop below from naming them again as Mod bits. When Meta
        // and Alt share a bit, only "Meta-" is printed, since the Alt test no longer sees it.
        state &= ~dispPtr->metaModMask;
    }
    if (dispPtr != NULL && (state & dispPtr->altModMask)) {
        Append(q, "Alt-");
        state &= ~dispPtr->altModMask;
    }
    // Goes by table order, not bit order. With Alt on Mod1, a state of Control, Shift and Mod1
    // gives "Alt-Control-Shift-"; bits absent from the table are passed over.
    for (int i = 0; i < int(std::size(modifierNames)); i++) {
        if (!(state & modifierNames[i].mask)) continue;
        Append(q, modifierNames[i].name);
        Append(q, "-");
    }
    Text(q, q->buffer);
}

/* ---- the readers, one a letter ---- */

static void FieldSerial(FieldQuery *q) { Number(q, (long)q->e->xany.serial); }
static void FieldSendEvent(FieldQuery *q) { Number(q, q->e->xany.send_event); }
static void FieldKeysym(FieldQuery *q) { Number(q, (long)q->keysym); }
// For structure events this slot holds the window the event was reported to, which need not be the
// window that changed.
static void FieldWindow(FieldQuery *q) { WindowField(q, q->e->xany.window); }

static void FieldChars(FieldQuery *q) {
    if (q->category == CAT_KEY) {
        // XLookupString does not terminate what it writes, so one byte is kept back for the NUL
        // stored on the next line.
        int n = XLookupString(&q->e->xkey, q->buffer, q->size - 1, NULL, NULL);
        q->buffer[n] = '\0';
        Text(q, q->buffer);
    } else if (q->e->type == ClientMessage) {
        // The message data is handed out in place, not copied: it is valid only as long as the
        // event, and may lack a terminator, so the reader's user must take the length from number.
        // isNum stays 0 because that number is a length, not a value.
        q->text = q->e->xclient.data.b;
        q->number = (long)sizeof q->e->xclient.data.b;
        q->kind = QV_FIELD_BYTES;
    } else
        Text(q, NULL);
}

static void FieldBorder(FieldQuery *q) { Number(q, q->e->xconfigure.border_width); }

static void FieldDisplay(FieldQuery *q) {
    Display *display = q->e->xany.display;
    // The name is asked only of a display the core knows; for another one the text is NULL, though
    // number still carries the pointer.
    q->text = display != NULL && QvGetDisplay(display) != NULL ? DisplayString(display) : NULL;
    q->number = (long)display;
    q->isNum = 1;
    q->kind = QV_FIELD_DISPLAY;
}

static void FieldKeysymName(FieldQuery *q) {
    if (q->category != CAT_KEY) return Text(q, NULL);
    Text(q, QvKeysymToString(q->keysym));
    // The number is 0 here rather than the keysym, which the letter N supplies.
    q->number = 0;
    q->isNum = 1;
}

static void FieldRoot(FieldQuery *q) {
    WindowField(q, IsInput(q) ? q->e->xkey.root : q->category == CAT_CROSSING ? q->e->xcrossing.root : None);
}

static void FieldSubwindow(FieldQuery *q) {
    WindowField(q, IsInput(q) ? q->e->xkey.subwindow
                   : q->category == CAT_CROSSING ? q->e->xcrossing.subwindow : None);
}

static void FieldType(FieldQuery *q) {
    int type = q->e->type;
    // The range test keeps the index inside the table. VirtualEvent and the activation types lie
    // past MappingNotify, so they answer with their number and no text.
    Text(q, type >= KeyPress && type <= MappingNotify ? typeNames[type] : NULL);
    q->number = type;
    q->isNum = 1;
}

static void FieldRootX(FieldQuery *q) {
    // Events without a root position answer 0 with isNum set, so the result alone does not tell
    // them from a pointer at the screen's edge.
    Number(q, IsInput(q) ? q->e->xkey.x_root : q->category == CAT_CROSSING ? q->e->xcrossing.x_root : 0);
}

static void FieldRootY(FieldQuery *q) {
    Number(q, IsInput(q) ? q->e->xkey.y_root : q->category == CAT_CROSSING ? q->e->xcrossing.y_root : 0);
}

static void FieldAbove(FieldQuery *q) {
    WindowField(q, q->category == CAT_CONFIGURE ? q->e->xconfigure.above : None);
}

/* b, k, v: the detail of the event's own category. */
static void FieldDetail(FieldQuery *q) {
    // Key events give the keycode, button events the button number, and virtual events their name
    // as text with no number; the rest give 0.
    if (q->category == CAT_KEY) return Number(q, (long)q->e->xkey.keycode);
    if (q->category == CAT_BUTTON) return Number(q, (long)q->e->xbutton.button);
    if (q->category == CAT_VIRTUAL) return Text(q, q->e->xvirtual.name);
    Number(q, 0);
}

static void FieldCount(FieldQuery *q) { Number(q, q->category == CAT_EXPOSE ? q->e->xexpose.count : 0); }

static void FieldAtomOrDetail(FieldQuery *q) {
    // ClientMessage has no category of its own, so its type is tested first; the message type and
    // a property's atom come back as atoms, focus and crossing details as named numbers.
    if (q->e->type == ClientMessage) return AtomField(q, q->e->xclient.message_type);
    if (q->category == CAT_PROPERTY) return AtomField(q, q->e->xproperty.atom);
    if (q->category == CAT_FOCUS) return Named(q, detailNames, int(std::size(detailNames)), q->e->xfocus.detail);
    if (q->category == CAT_CROSSING) return Named(q, detailNames, int(std::size(detailNames)), q->e->xcrossing.detail);
    Text(q, NULL);
}

static void FieldFocus(FieldQuery *q) {
    // For a ClientMessage this is the width in bits of its data items: 8, 16 or 32.
    if (q->e->type == ClientMessage) return Number(q, q->e->xclient.format);
    Number(q, q->category == CAT_CROSSING ? q->e->xcrossing.focus : 0);
}

static void FieldHeight(FieldQuery *q) {
    Number(q, q->category == CAT_EXPOSE ? q->e->xexpose.height
              : q->category == CAT_CONFIGURE ? q->e->xconfigure.height : 0);
}

static void FieldWidth(FieldQuery *q) {
    Number(q, q->category == CAT_EXPOSE ? q->e->xexpose.width
              : q->category == CAT_CONFIGURE ? q->e->xconfigure.width : 0);
}

static void FieldMode(FieldQuery *q) {
    // Events with no mode use 0, which Named turns into "NotifyNormal" rather than into a missing
    // text.
    int mode = q->category == CAT_CROSSING ? q->e->xcrossing.mode : q->category == CAT_FOCUS ? q->e->xfocus.mode : 0;
    Named(q, modeNames, int(std::size(modeNames)), mode);
}

static void FieldOverride(FieldQuery *q) {
    switch (q->category) {
    // Every member of the XEvent union starts at the same address, so the cast reaches the
    // creation record just as a member name would.
    case CAT_CREATE: return Number(q, ((XCreateWindowEvent *)q->e)->override_redirect);
    case CAT_MAP: return Number(q, q->e->xmap.override_redirect);
    case CAT_REPARENT: return Number(q, q->e->xreparent.override_redirect);
    case CAT_CONFIGURE: return Number(q, q->e->xconfigure.override_redirect);
    default: return Number(q, 0);
    }
}

static void FieldPlace(FieldQuery *q) {
    // Events other than circulation answer with place 0, that is "PlaceOnTop".
    int place = q->category == CAT_CIRCULATE ? ((XCirculateEvent *)q->e)->place : 0;
    Named(q, placeNames, int(std::size(placeNames)), place);
}

static void FieldState(FieldQuery *q) {
    unsigned int state;
    // Only the input and crossing branches go on to StateNames; visibility and property states are
    // enumerations, not modifier bits, and return from here.
    if (IsInput(q))
        state = q->e->xkey.state;
    else if (q->category == CAT_CROSSING)
        state = q->e->xcrossing.state;
    else if (q->category == CAT_VISIBILITY)
        return Named(q, visibilityNames, int(std::size(visibilityNames)), q->e->xvisibility.state);
    else
        return Number(q, q->category == CAT_PROPERTY ? q->e->xproperty.state : 0);
    StateNames(q, state);
    // StateNames cleared the Meta and Alt bits in its own copy, so the number is still the full
    // state. It must be set after that call, which fills in only text and kind.
    q->number = (long)state;
    q->isNum = 1;
}

static void FieldTime(FieldQuery *q) {
    // Events that carry no time answer 0.
    Time t = IsInput(q) ? q->e->xkey.time
           : q->category == CAT_CROSSING ? q->e->xcrossing.time
           : q->category == CAT_PROPERTY ? q->e->xproperty.time : 0;
    Number(q, (long)t);
}

/* x and y of the layouts that have them. */
static void FieldXY(FieldQuery *q, int wantY) {
    const XEvent *e = q->e;
    int v = 0;
    // Creation and gravity records have x and y at the same place as the configure record, after
    // two window ids, so one branch serves all three. Reparent records have a third id, the new
    // parent, before x and need their own branch.
    if (IsInput(q))
        v = wantY ? e->xkey.y : e->xkey.x;
    else if (q->category == CAT_CROSSING)
        v = wantY ? e->xcrossing.y : e->xcrossing.x;
    else if (q->category == CAT_EXPOSE)
        v = wantY ? e->xexpose.y : e->xexpose.x;
    else if (q->category == CAT_CREATE || q->category == CAT_CONFIGURE || q->category == CAT_GRAVITY)
        v = wantY ? e->xconfigure.y : e->xconfigure.x;
    else if (q->category == CAT_REPARENT)
        v = wantY ? e->xreparent.y : e->xreparent.x;
    Number(q, v);
}

static void FieldX(FieldQuery *q) { FieldXY(q, 0); }
static void FieldY(FieldQuery *q) { FieldXY(q, 1); }

// Letters are matched by case, so X is the root position and x the one in the window. Each letter
// appears once, as the search stops at the first match; b, k and v share a reader that decides by
// category.
static const struct {
    char letter;
    void (*read)(FieldQuery *q);
} fieldReaders[] = {
    {'#', FieldSerial},   {'A', FieldChars},       {'B', FieldBorder},  {'D', FieldDisplay},
    {'E', FieldSendEvent}, {'K', FieldKeysymName}, {'N', FieldKeysym},  {'R', FieldRoot},
    {'S', FieldSubwindow}, {'T', FieldType},       {'W', FieldWindow},  {'X', FieldRootX},
    {'Y', FieldRootY},    {'a', FieldAbove},       {'b', FieldDetail},  {'k', FieldDetail},
    {'v', FieldDetail},   {'c', FieldCount},       {'d', FieldAtomOrDetail}, {'f', FieldFocus},
    {'h', FieldHeight},   {'m', FieldMode},        {'o', FieldOverride}, {'p', FieldPlace},
    {'s', FieldState},    {'t', FieldTime},        {'w', FieldWidth},   {'x', FieldX},
    {'y', FieldY},
};

/*
 * One field of an event by letter (see qvEventObj.h).  The buffer holds at
 * least one byte; texts longer than it are cut.  An unknown letter has no
 * text and kind 1.
 */
const char *Qv_EventInfo(int letter, QvWindow *win, XEvent *eventPtr, KeySym keysym, long *number, int *isNum,
                         int *kind, int size, char *buffer) {
    FieldQuery q;
    // Readers set only what applies to them, so number, isNum and text must start as zero and
    // NULL.
    memset(&q, 0, sizeof q);
    q.win = win;
    q.e = eventPtr;
    int type = eventPtr->type;
    // The type indexes the table, so one outside it is treated as CAT_NONE; readers then fall back
    // to their defaults.
    q.category = type >= 0 && type < QV_LASTEVENT ? (int)categoryOfType[type] : (int)CAT_NONE;
    q.keysym = keysym;
    q.buffer = buffer;
    q.size = size;
    q.kind = QV_FIELD_TEXT;
    // Gives the caller an empty string in the buffer even when no reader writes there.
    buffer[0] = '\0';
    for (int i = 0; i < int(std::size(fieldReaders)); i++) {
        if (fieldReaders[i].letter != letter) continue;
        fieldReaders[i].read(&q);
        break;
    }
    *number = q.number;
    *isNum = q.isNum;
    *kind = q.kind;
    // The text may point into the buffer or the event, so the caller must use or copy it before
    // either is reused.
    return q.text;
}
