/*
 * The skeleton the three hosts of Jux display items (the grid, the
 * hierarchical and the tabular list) are built on: juxHost.cpp is compiled
 * into each of their modules, as classicWidget.cpp is into the classic
 * widgets', and reaches the core only through the function tables.
 *
 * A host's record begins with a JuxHostHead, which names the host's
 * JuxHostClass: its class name, option table and subcommand rows, where its
 * record keeps the colours, font and GCs, the rules its idle work is queued
 * by, and the few steps that are its own.  The skeleton runs creation, the
 * widget command frame, cget and configure (from the engine to the GCs, the
 * state check and the re-deriving after a failure), the event procedure,
 * the queueing of layouts and redraws, the view requests that wait for a
 * pending layout, both orders of destruction and the release of the GCs
 * and options; the host states its options, subcommands, layout, drawing
 * and how a view request moves its view.
 */
#ifndef QV_JUX_HOST_H
#define QV_JUX_HOST_H

#include "juxInt.h"
#include "qvVtabCalls.h"
#include "qvWindow.h"

/* A field a host's record does not have. */
#define JUX_HOST_NONE (-1)

/* Where a host record keeps what the skeleton derives its GCs and default
 * item style from, as offsets in the record. */
typedef struct JuxHostFields {
    int normalBg, normalFg, selectFg, highlightColor; /* XColor *: -background ... -highlightcolor */
    int border, selectBorder;                          /* Qv_3DBorder: -highlightbackground, -selectbackground */
    int font;                                          /* Qv_Font: -font */
    int padX, padY;                                    /* int: -padx, -pady */
    int state;                                         /* Qv_Uid: -state, or JUX_HOST_NONE */
} JuxHostFields;

/* The GCs of a host: the first four the skeleton makes from the colours,
 * the rest the host makes itself; the skeleton frees them all. */
enum { JUX_GC_BACKGROUND, JUX_GC_SELECT, JUX_GC_ANCHOR, JUX_GC_HIGHLIGHT, JUX_HOST_MAX_GCS = 6 };

/* Whose message a bad -state leaves when the configure failed before. */
enum {
    JUX_STATE_KEEPS_EARLIER = 0, /* an earlier failure keeps its message */
    JUX_STATE_REPLACES = 1       /* the bad state's message replaces it */
};

/* What the window's events ask of a host. */
enum { JUX_HOST_RESIZE = 0x1, JUX_HOST_REDRAW = 0x2 };

/* How a host's layouts and redraws are queued (JuxHostIdle.rules). */
#define JUX_IDLE_ONE_CALL 0x1      /* one idle call serves both: a layout first, its redraw in the next call */
#define JUX_IDLE_MAPPED_ONLY 0x2   /* a redraw is queued only while the window is mapped */
#define JUX_IDLE_REDRAW_WAITS 0x4  /* no redraw is queued while a layout is (the layout asks for one) */

/* A host's idle work: with two calls, a layout request drops a queued
 * redraw, since the layout ends by asking for one. */
typedef struct JuxHostIdle {
    Zel_IdleProc *resize;  /* measures and lays out again, then asks for a redraw */
    Zel_IdleProc *display; /* draws the window */
    int rules;             /* JUX_IDLE_* */
    void (*resizeAsked)(void *record); /* at every layout request (NULL: nothing) */
} JuxHostIdle;

/* How a view request moves one axis (JuxHostViewStep.kind): the three
 * scroll requests, straight to a pixel offset or to an entry, or as a
 * "see" made before a later request on the axis moves it. */
enum {
    JUX_VIEW_MOVETO = QV_SCROLL_MOVETO, /* to a fraction of the extent */
    JUX_VIEW_PAGES = QV_SCROLL_PAGES,   /* by count pages */
    JUX_VIEW_UNITS = QV_SCROLL_UNITS,   /* by count units */
    JUX_VIEW_OFFSET = 8,                /* to the offset count */
    JUX_VIEW_ENTRY = 9,                 /* to the entry named path */
    JUX_VIEW_SEE = 10                   /* just far enough to show an entry ("see"): path, or the host's count */
};

/* One view request, parsed when the script made it: what it means in
 * pixels, rows or cells is worked out when it is applied. */
typedef struct JuxHostViewStep {
    int kind;        /* JUX_VIEW_* */
    int count;       /* pages or units; the offset */
    double fraction; /* moveto */
    const char *path; /* JUX_VIEW_ENTRY: the entry's path (the skeleton keeps a copy) */
} JuxHostViewStep;

/* The requests on one axis made while a layout was pending, in order:
 * those before a request that sets the view outright are dropped. */
typedef struct JuxHostViewQueue {
    JuxHostViewStep *steps;
    int next, num, alloc; /* steps[next .. num) are still to apply */
} JuxHostViewQueue;

/* A host widget class as the skeleton sees it. */
typedef struct JuxHostClass {
    const char *className;          /* "JuxTList", ... */
    const char *wrongArgs;          /* the creation command's usage message up to its name */
    Qv_ConfigSpec *specs;           /* the option table */
    const Jux_CmdInfo *cmdInfo;     /* the widget command ... */
    Jux_SubCmdRow *subCmds;         /* ... and its subcommand rows, cget (JuxHostCgetCmd) and configure among them */
    JuxHostFields fields;
    int gcs[JUX_HOST_MAX_GCS];      /* offsets of the GCs, JUX_GC_* first */
    int numGCs;
    /* Allocates the record for win with its starting values, the head
     * left to the skeleton; installs any event handler beyond the
     * skeleton's.  NULL (message in interp) when a part cannot be made. */
    void *(*newRecord)(LangInterp *interp, QvWindow *win);
    /* After the first configure: what needs the options; NULL for none. */
    int (*finishCreate)(LangInterp *interp, void *record);

    /* ---- configure: the engine, then these steps, each time the record
     * holds a whole set of options, even when the engine failed part-way ---- */
    int keep[2];                    /* offsets of int options whose values before the engine ran ... */
    int numKeep;                    /* ... the steps read (before[i]) */
    /* Clamps and checks the options; returns result or ZEL_ERROR with its
     * message (a message goes in only when result is ZEL_OK). */
    int (*check)(LangInterp *interp, void *record, int result, const int *before);
    int stateRule;                  /* JUX_STATE_*, when fields.state names a field */
    void (*fontChanged)(void *record); /* the measures of a new font; NULL for none */
    /* After the background, the four GCs and the default item style: the
     * host's own derived state, before the layout is asked for; NULL for none. */
    void (*derive)(LangInterp *interp, void *record, const int *before);

    /* ---- events and idle work ---- */
    int onConfigure;                /* JUX_HOST_RESIZE or JUX_HOST_REDRAW: what a new size asks for */
    /* After the skeleton's request for a focus, exposure or size event:
     * what else the host does with it; NULL for nothing. */
    void (*event)(void *record, XEvent *eventPtr);
    JuxHostIdle idle;
    /* Applies a view request to axis (0 x, 1 y) as the view command does
     * when no layout is pending: moves, clamps, tells the scroll command
     * and asks for a redraw.  NULL for a host whose view commands do not
     * remember their requests (JuxHostViewLater). */
    void (*applyView)(void *record, int axis, const JuxHostViewStep *step);

    /* ---- destruction ---- */
    /* The window is going and can still be reached (NULL: nothing to do). */
    void (*windowGone)(void *record);
    /* Frees what the record owns beyond its GCs and options, once nobody
     * preserves it; the skeleton then frees those and the record. */
    Zel_FreeProc *release;
} JuxHostClass;

/* The head of every host record; its display data goes to every item. */
typedef struct JuxHostHead {
    Jux_DispData dispData;
    LangCommandRecord *widgetCmd;
    const JuxHostClass *cls;
    int hasFocus; /* the window has the keyboard focus: the ring is drawn in -highlightcolor */
    int idle;     /* JUX_HOST_RESIZE and JUX_HOST_REDRAW: queued, or with one call asked for */
    int complete; /* the options have been derived once: a failing configure derives again */
    unsigned passes[2]; /* layouts and redraws run (modulo 2^32), for tests */
    JuxHostViewQueue views[2]; /* x and y requests waiting for the pending layout */
} JuxHostHead;

/* -itemtype: the Jux core's parse and print of an item type. */
extern const Qv_CustomOption JuxHostItemTypeOption;

/* ---- commands ---- */
/* The usage failure of a Jux widget's subcommand: "wrong # of arguments,
 * should be \"" the first prefixCount words of argv (no more than argc),
 * each followed by a blank, then usage, closed by a quote (the core's
 * Jux_WrongArgsError, which the itemstyle command uses, adds a period
 * after it).  Returns 1. */
static inline int JuxHostWrongArgs(LangInterp *interp, int argc, Arg *argv, int prefixCount, const char *usage) {
    int n = prefixCount < argc ? prefixCount : argc;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "wrong # of arguments, should be \"", (char *)NULL);
    for (int i = 0; i < n; i++) Zel_AppendToResult(interp, LangValueToString(argv[i]), " ", (char *)NULL);
    Zel_AppendToResult(interp, usage, "\"", (char *)NULL);
    return ZEL_ERROR;
}
int JuxHostCreate(const JuxHostClass *cls, void *clientData, LangInterp *interp, int argc, Arg *argv);
int JuxHostWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
Jux_SubCmdProc JuxHostCgetCmd, JuxHostConfigureCmd;
int JuxHostMarkUsage(LangInterp *interp, const char *who, const char *sub, const char *form);
int JuxHostMarkWordError(LangInterp *interp, const char *word, const char *words);

/* ---- idle work ---- */
void JuxHostAskResize(JuxHostHead *head);
void JuxHostAskRedraw(JuxHostHead *head);
void JuxHostResizeNow(JuxHostHead *head);

/* ---- view requests made before a pending layout ---- */
int JuxHostScrollStep(LangInterp *interp, int argc, Arg *argv, JuxHostViewStep *step);
int JuxHostViewLater(JuxHostHead *head, int axis, const JuxHostViewStep *step);
int JuxHostViewsPending(const JuxHostHead *head);
int JuxHostViewNow(JuxHostHead *head);

/* ---- derived state ---- */
GC JuxHostReplaceGC(JuxHostHead *head, GC old, unsigned long mask, XGCValues *values);

/* ---- off-screen buffers ---- */
/* A pixmap a host keeps from one redraw to the next of the same size. */
typedef struct JuxHostBuffer {
    Pixmap pixmap; /* None for none */
    int width, height, depth;
} JuxHostBuffer;
Drawable JuxHostTakeBuffer(JuxHostHead *head, JuxHostBuffer *buf, Drawable d, int width, int height, int depth);
void JuxHostKeepBuffer(JuxHostHead *head, JuxHostBuffer *buf, Drawable taken, Drawable d, int width, int height,
                       int depth);
void JuxHostFreeBuffer(JuxHostHead *head, JuxHostBuffer *buf);

#endif
