/*
 * The grid manager (widgets/qvGrid.cpp): arranges slave windows in rows and
 * columns of their master and asks for the size the master needs.
 */
#ifndef QV_GRID_H
#define QV_GRID_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The grid command: [grid, pathName|x|^..., options...] or
 * [grid, subcommand, arguments...].  mainWindow is the application's main
 * window.  Returns 0, or 1 with a message. */
int Qv_GridCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
