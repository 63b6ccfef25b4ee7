/*
 * Bindings and virtual events: binding tables that tie event sequences
 * (patterns such as <Control-Button-1>, <Double-1>, a or <<Paste>>) to
 * actions for objects (window path names, class names, any word a widget
 * chooses), the dispatch of events to them through a window's binding
 * tags, the application's virtual events, and the bind and event commands.
 */
#ifndef QV_BIND_H
#define QV_BIND_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvBindingTable *Qv_BindingTable;

/* The action of a binding: client data, interpreter, event, window and the
 * event's keysym (0 when none); returns a command status (0, 1 with the
 * error in the result, 3 break, 4 continue). */
typedef int QvBindProc(void *clientData, LangInterp *interp, XEvent *eventPtr, QvWindow *win, KeySym keysym);
typedef void QvBindFreeProc(void *clientData);

/* ---- binding tables (qvBind.cpp) ---- */

/* A new empty table for the interpreter; free it with Qv_DeleteBindingTable. */
Qv_BindingTable Qv_CreateBindingTable(LangInterp *interp);

/* Frees the table and every binding in it; a binding whose action is
 * running is freed by that run when it ends. */
void Qv_DeleteBindingTable(Qv_BindingTable table);

/*
 * Binds the command (made into a callback) to the pattern string for the
 * object, replacing an earlier action of the same sequence.  Returns the
 * event mask the sequence needs, or 0 with the error in the result.
 */
unsigned long Qv_CreateBinding(LangInterp *interp, Qv_BindingTable table, void *object, const char *eventString,
                               Arg command, int append);

/* As Qv_CreateBinding with a native action, its free procedure (or NULL)
 * and its client data. */
unsigned long QvCreateBindingProcedure(LangInterp *interp, Qv_BindingTable table, void *object,
                                       const char *eventString, QvBindProc *proc, QvBindFreeProc *freeProc,
                                       void *clientData);

/* Removes one binding; an unknown or unparsable sequence is no error (the
 * result is reset).  Always 0. */
int Qv_DeleteBinding(LangInterp *interp, Qv_BindingTable table, void *object, const char *eventString);

/* The callback bound to the sequence with one more reference (the caller
 * owns it), an empty string value for a native action, NULL for none. */
Arg Qv_GetBinding(LangInterp *interp, Qv_BindingTable table, void *object, const char *eventString);

/* Appends the pattern string of each binding of the object to the result,
 * newest binding first. */
void Qv_GetAllBindings(LangInterp *interp, Qv_BindingTable table, void *object);

/* Removes every binding of the object. */
void Qv_DeleteAllBindings(Qv_BindingTable table, void *object);

/* Enters the event into the table's ring and runs, for each object in
 * order, the action of its most specific matching sequence. */
void Qv_BindEvent(Qv_BindingTable table, XEvent *eventPtr, QvWindow *win, int numObjects, void **objects);

/* ---- the application's side (qvBind.cpp) ---- */

/* Gives the application its binding table and binding state. */
void QvBindInit(QvMainInfo *mainPtr);

/* Frees the application's binding table and binding state. */
void QvBindFree(QvMainInfo *mainPtr);

/* A dying window: running dispatches for it call no further actions. */
void QvBindDeadWindow(QvWindow *win);

/* Dispatches the event through the window's binding tags. */
void QvBindEventProc(QvWindow *win, XEvent *eventPtr);

/* Frees the window's explicit binding tags; it returns to the default ones. */
void QvFreeBindingTags(QvWindow *win);

/* ---- commands ---- */

/* bind window-or-tag ?pattern? ?command? (qvBindCmd.cpp); client data is
 * the application's main window. */
int Qv_BindCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* event add|delete|generate|info ... (qvVirtual.cpp); client data is the
 * application's main window. */
int Qv_EventCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* event generate window event with nothing more, for the command frame
 * (qvVirtual.cpp): win is the window of the widget named and text the
 * description.  Returns 1 when the event was dispatched (the result reset),
 * 0 when nothing was done and the call goes the general way. */
int QvGenerateQuick(LangInterp *interp, QvWindow *mainWin, QvWindow *win, const char *text);

#ifdef __cplusplus
}
#endif

#endif
