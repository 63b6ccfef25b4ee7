/*
 * The generic window-system commands that belong to no one widget: bell,
 * bindtags, destroy, lower, raise, qv, qvwait, update and winfo (bind is in
 * qvBind.h), with their small shared helpers.  Every command procedure takes
 * the application's main window as client data and follows the command
 * contract: 0 with its values in the interpreter's result, or 1 with the
 * error message there.
 */
#ifndef QV_CMDS_H
#define QV_CMDS_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- qvCmds.cpp ---- */

/* bell ?-displayof window?: rings the bell of a display. */
int Qv_BellCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* bindtags window ?tags?: reads or replaces the window's binding tags. */
int Qv_BindtagsCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* destroy ?window ...?: destroys the named windows; unknown names are
 * passed over.  Always 0 with an empty result. */
int Qv_DestroyCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* lower window ?belowThis?, raise window ?aboveThis?: restack among the
 * window's siblings. */
int Qv_LowerCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int Qv_RaiseCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* qv appname ?newName?, qv scaling ?-displayof window? ?factor?. */
int Qv_QvCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/*
 * Reads "-displayof window" at the front of the argc words: 0 when they do
 * not begin with it; 2 with the named window in *winPtr; -1 with an error
 * message (the value missing, or an unknown window).
 */
int QvGetDisplayOf(LangInterp *interp, int argc, Arg *argv, QvWindow **winPtr);

/* The procedure left in place of a destroyed application's commands: fails
 * with the message that the application has been destroyed. */
int QvDeadAppCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* The window when it is a toplevel, else its nearest toplevel ancestor;
 * NULL when there is none. */
QvWindow *GetToplevel(QvWindow *win);

/* ---- qvDialogCmds.cpp: the standard dialogs, written in Perl ---- */
int Qv_ChooseColorCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int Qv_GetOpenFileCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int Qv_GetSaveFileCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int Qv_MessageBoxCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- qvLoopCmds.cpp: the commands that run nested event loops ---- */

/* update ?idletasks?: services events (or only idle callbacks) until none
 * is left, without waiting. */
int Qv_UpdateCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* qvwait variable|visibility|window name: runs the event loop until the
 * variable is written or unset, the window's visibility changes, or the
 * window is destroyed. */
int Qv_QvwaitCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- qvWinfoCmd.cpp ---- */

/* winfo option ?arg ...?: facts about windows, screens and atoms. */
int Qv_WinfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
