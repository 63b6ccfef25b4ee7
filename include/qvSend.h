/*
 * Application names, the send command and the property command.  Names are
 * unique on their display; send runs a script in another application by its
 * name; property reads and writes window properties.
 */
#ifndef QV_SEND_H
#define QV_SEND_H

#include "qvLang.h"
#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the window's application a name unique on its display (the name,
 * else the name followed by " #2", " #3" ...); returns the name used. */
const char *Qv_SetAppName(QvWindow *win, const char *name);

/* Appends the application names of the window's display to the result. */
void QvGetInterpNames(LangInterp *interp, QvWindow *win);

/* send ?options? interpName arg ?arg ...? */
int Qv_SendCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* property get|exists|delete|list|set window ... */
int Qv_PropertyCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
