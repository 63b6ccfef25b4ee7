/*
 * The placer (widgets/qvPlace.cpp): puts a slave window at an absolute
 * and/or relative position and size inside its master.
 */
#ifndef QV_PLACE_H
#define QV_PLACE_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The place command: [place, pathName, options...] or
 * [place, configure|forget|info|slaves, pathName, ...].  mainWindow is the
 * application's main window.  Returns 0, or 1 with a message. */
int Qv_PlaceCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
