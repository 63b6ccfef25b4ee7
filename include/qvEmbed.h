/*
 * Window embedding: frames and toplevels that are containers, toplevels
 * embedded in a container by its window id, and the calls through which
 * the window core, the focus package and the frame widget reach them.
 */
#ifndef QV_EMBED_H
#define QV_EMBED_H

#include "qvWindow.h"

#ifdef __cplusplus
extern "C" {
#endif

void QvpMakeContainer(QvWindow *win);
int QvUseWindow(LangInterp *interp, QvWindow *win, Arg value);
QvWindow *QvpGetOtherWindow(QvWindow *win);
void QvpRedirectKeyEvent(QvWindow *win, XEvent *eventPtr);
void QvpClaimFocus(QvWindow *topLevelPtr, int force);
Window QvUnixContainerId(QvWindow *win);

#ifdef __cplusplus
}
#endif

#endif
