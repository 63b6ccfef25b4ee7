/*
 * The skeleton the three hosts of Jux display items (the grid, the
 * hierarchical and the tabular list) are built on: juxHost.cpp is compiled
 * into each of their modules, as classicWidget.cpp is into the classic
 * widgets', and reaches the core only through the function tables.
 *
 * A host's record begins with a JuxHostHead, which names the host's
 * JuxHostClass (class name, option table, subcommand table and the few
 * procedures that differ).  The skeleton runs creation, the widget command
 * frame, cget and configure, the focus and DestroyNotify of the event
 * procedure, both orders of destruction, the -itemtype option and the GCs
 * and item style every host derives from its colours; the host states its options, subcommands and drawing.
 */
#ifndef QV_JUX_HOST_H
#define QV_JUX_HOST_H

#include "juxInt.h"
#include "qvVtabCalls.h"
#include "qvWindow.h"

/* A host widget class as the skeleton sees it. */
typedef struct JuxHostClass {
    const char *className;          /* "JuxTList", ... */
    const char *wrongArgs;          /* the creation command's usage message up to its name */
    Qv_ConfigSpec *specs;           /* the option table */
    const Jux_CmdInfo *cmdInfo;     /* the widget command ... */
    Jux_SubCmdRow *subCmds;         /* ... and its subcommand rows, cget and configure among them */
    /* Allocates the record for win with its starting values, the head
     * left to the skeleton; installs any event handler beyond the
     * skeleton's.  NULL (message in interp) when a part cannot be made. */
    void *(*newRecord)(LangInterp *interp, QvWindow *win);
    int (*configure)(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
    /* After the first configure: what needs the options; NULL for none. */
    int (*finishCreate)(LangInterp *interp, void *record);
    /* Focus (hasFocus already set), exposure and size events of the window. */
    void (*event)(void *record, XEvent *eventPtr);
    /* The window is going and can still be reached (NULL: nothing to do). */
    void (*windowGone)(void *record);
    /* Drops the record's queued idle calls. */
    void (*cancelIdle)(void *record);
    Zel_FreeProc *freeRecord;       /* frees the record once nobody preserves it */
} JuxHostClass;

/* The head of every host record; its display data goes to every item. */
typedef struct JuxHostHead {
    Jux_DispData dispData;
    LangCommandRecord *widgetCmd;
    const JuxHostClass *cls;
    int hasFocus; /* the window has the keyboard focus: the ring is drawn in -highlightcolor */
} JuxHostHead;

/* What the GCs and the default item style of a host derive from. */
typedef struct JuxHostLook {
    XColor *normalBg, *normalFg, *selectFg, *highlightColor;
    Qv_3DBorder selectBorder;
    Qv_Font font;
    int padX, padY;
} JuxHostLook;

/* The four GCs every host draws with. */
typedef struct JuxHostGCs {
    GC *background, *select, *anchor, *highlight;
} JuxHostGCs;

/* -itemtype: the Jux core's parse and print of an item type. */
extern const Qv_CustomOption JuxHostItemTypeOption;

/* ---- commands ---- */
int JuxHostCreate(const JuxHostClass *cls, void *clientData, LangInterp *interp, int argc, Arg *argv);
int JuxHostWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
Jux_SubCmdProc JuxHostCgetCmd, JuxHostConfigureCmd;

/* ---- derived state ---- */
GC JuxHostReplaceGC(JuxHostHead *head, GC old, unsigned long mask, XGCValues *values);
void JuxHostMakeGCs(JuxHostHead *head, const JuxHostLook *look, const JuxHostGCs *gcs);

#endif
