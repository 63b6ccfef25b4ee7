/*
 * Frames and toplevels (widgets/qvFrame.cpp): plain container windows with
 * a background, a 3-D border and a focus ring.  The same creator makes every
 * application's main window, as a toplevel without parent.
 */
#ifndef QV_FRAME_H
#define QV_FRAME_H

#include "qvWidget.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The creation commands: [frame|toplevel, pathName, options...]. */
int Qv_FrameCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);
int Qv_ToplevelCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

/* The creator.  With mainWindow NULL it makes the application's main window
 * named appName in interp (which then holds one reference of interp).
 * Returns 0 with the new widget as result, or 1 with a message and no
 * window left behind. */
int QvCreateFrame(void *mainWindow, LangInterp *interp, int argc, Arg *argv, int toplevel, const char *appName);

#ifdef __cplusplus
}
#endif

#endif
