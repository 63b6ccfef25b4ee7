/*
 * The option database: per-application patterns with values and
 * priorities, read from resource text, and the lookup that answers which
 * value applies to an option name and class of a window.  Its five entry
 * points are published, in this order, as the table QvoptionVtab.
 */
#ifndef QV_OPTION_H
#define QV_OPTION_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The named priority levels; any number 0 to 100 is a priority too. */
#define QV_WIDGET_DEFAULT_PRIO 20
#define QV_STARTUP_FILE_PRIO 40
#define QV_USER_DEFAULT_PRIO 60
#define QV_INTERACTIVE_PRIO 80

void QvOptionClassChanged(QvWindow *win);
void QvOptionDeadWindow(QvWindow *win);
void Qv_AddOption(QvWindow *win, const char *pattern, const char *value, int priority);
Qv_Uid Qv_GetOption(QvWindow *win, const char *name, const char *className);
int Qv_OptionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
