/*
 * The skeleton every classic extension widget (listbox, entry, scrollbar,
 * and later scale and menubutton) is built on: classicWidget.cpp is compiled
 * into each of these modules, as extBoot.cpp is, and reaches the core only
 * through the function tables.
 *
 * A widget describes itself once in a QvClassicClass (class name, option
 * table, subcommand rows, its record maker and configure procedure); the
 * skeleton then runs creation, the widget command frame (preserve, dispatch,
 * cget and configure, release), redraw scheduling, the display's pixmap,
 * border, focus ring and copy, both orders of destruction and the
 * scroll-command notification.  Everything else is the widget's own.
 */
#ifndef QV_CLASSIC_WIDGET_H
#define QV_CLASSIC_WIDGET_H

#include "qvWords.h"
#include "langInt.h" /* Perl's headers: the module's registration is a Perl call */
#include "qvVtabCalls.h"
#include "qvWidget.h"

/* The module's one registration with the core, made by its start-up. */
extern "C" void QvExtRegister(pTHX);

/* The events every classic widget listens to. */
#define QV_CLASSIC_EVENTS (ExposureMask | StructureNotifyMask | FocusChangeMask)

/* Predefined atoms the widgets export their selection under. */
#define QV_XA_PRIMARY ((Atom)1)
#define QV_XA_STRING ((Atom)31)

/* A widget class as the skeleton sees it. */
typedef struct QvClassicClass {
    const char *className;          /* "Listbox", ... */
    Qv_ConfigSpec *specs;           /* the option table */
    const QvClassProcs *classProcs; /* world-changed procedure, or NULL words */
    const QvWord *subCmds;          /* in dispatch order, cget and configure among them, ending with a NULL name */
    const char *badOption;          /* the "must be" list of the bad option message */
    int classFirst;                 /* the class is set before the record is made */
    /* Allocates the record for win with its starting values (head left to
     * the skeleton); a widget whose record maker installs its own event
     * handler leaves eventProc NULL. */
    void *(*newRecord)(QvWindow *win);
    Zel_CmdProc *widgetCmd;         /* QvClassicWidgetCmd on the record and nothing else first */
    Zel_FreeProc *cmdDeleted;       /* Lang_CreateWidget's delete procedure */
    Qv_EventProc *eventProc;
    void (*installHandlers)(void *record); /* after the event handler; may be NULL */
    int (*configure)(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
    /* Runs subcommand rows[index] other than cget and configure. */
    int (*subCmd)(void *record, LangInterp *interp, int index, int argc, Arg *argv);
} QvClassicClass;

/* ---- commands ---- */
int QvClassicCreate(const QvClassicClass *cls, void *clientData, LangInterp *interp, int argc, Arg *argv);
int QvClassicWidgetCmd(const QvClassicClass *cls, void *record, LangInterp *interp, int argc, Arg *argv);
int QvClassicWrongArgs(LangInterp *interp, Arg *argv, const char *usage);
int QvClassicWindowGone(LangInterp *interp);
Arg *QvClassicReadArguments(QvWidgetHead *head, LangInterp *interp, int argc, Arg *argv);

/* ---- redraw, display and destruction ---- */
void QvClassicScheduleRedraw(QvWidgetHead *head, int *flags, int pendingBit, Zel_IdleProc *display);
Pixmap QvClassicBeginDisplay(QvWidgetHead *head, Qv_3DBorder background);
void QvClassicFinishDisplay(QvWidgetHead *head, Pixmap pixmap, int highlight, XColor *ringColor, GC copyGC);
Drawable QvClassicGetBuffer(QvWidgetHead *head);
void QvClassicPutBuffer(QvWidgetHead *head, Drawable buffer, GC copyGC, int x, int y, int width, int height);
void QvClassicDestroyNotify(QvWidgetHead *head, Zel_IdleProc *display, Zel_FreeProc *freeProc);
void QvClassicCmdDeleted(QvWidgetHead *head);
void QvClassicScrollNotify(QvWidgetHead *head, LangCallback command, double first, double last,
                           const char *context);

/* What one direction's scroll command was told last: the command (a
 * reference held, so that no new command takes its address), or NULL, and
 * the fractions.  A zeroed record has told nothing. */
typedef struct QvScrollHeard {
    LangCallback command;
    double first, last;
} QvScrollHeard;
int QvClassicScrollNews(QvScrollHeard *heard, LangCallback command, double first, double last);
void QvClassicScrollForget(QvScrollHeard *heard);
GC QvClassicReplaceGC(QvWidgetHead *head, GC old, unsigned long mask, XGCValues *values);

/* ---- the pick event of widgets with a current element ---- */
void QvClassicRememberPick(XEvent *pick, const XEvent *eventPtr);
void QvClassicPickCrossing(const XEvent *pick, int type, XEvent *out);

/* ---- numbers from scripts (classicNumbers.cpp) ---- */
int QvClassicToInt(double value);
int QvClassicClampInt(long long value);
void QvClassicClampPixels(int minimum, int *const fields[], int count);

#endif
