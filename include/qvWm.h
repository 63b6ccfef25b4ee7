/*
 * The window manager's services to the rest of the toolkit: the hooks the
 * window core calls for every toplevel (creation, map, unmap, death,
 * stacking, colormap windows, protocol messages, focus), and the published
 * geometry services (gridding, root coordinates, the window at a root point,
 * the virtual root, moving a toplevel).  On this platform the toolkit is its
 * own window manager; the port holds the records behind these calls.
 */
#ifndef QV_WM_H
#define QV_WM_H

#include "qvWindow.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- hooks of the window core ---- */
void QvWmNewWindow(QvWindow *win);
void QvWmMapWindow(QvWindow *win);
void QvWmUnmapWindow(QvWindow *win);
void QvWmDeadWindow(QvWindow *win);
void QvWmProtocolEventProc(QvWindow *win, XEvent *eventPtr);
void QvWmRestackToplevel(QvWindow *win, int aboveBelow, QvWindow *other);
void QvWmAddToColormapWindows(QvWindow *win);
void QvWmRemoveFromColormapWindows(QvWindow *win);
QvWindow *QvWmFocusToplevel(QvWindow *win);
QvWindow *QvpGetWrapperWindow(QvWindow *win);
void QvUnixSetMenubar(QvWindow *win, QvWindow *menubar);

/* ---- published geometry services ---- */
void Qv_SetGrid(QvWindow *win, int reqWidth, int reqHeight, int widthInc, int heightInc);
void Qv_UnsetGrid(QvWindow *win);
void Qv_GetRootCoords(QvWindow *win, int *xPtr, int *yPtr);
QvWindow *Qv_CoordsToWindow(int rootX, int rootY, QvWindow *refWin);
void Qv_GetVRootGeometry(QvWindow *win, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr);
void Qv_MoveToplevelWindow(QvWindow *win, int x, int y);

/* ---- the wm command (os2/os2WmCmd.cpp) ---- */
int Qv_WmCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
