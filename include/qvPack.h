/*
 * The packer (widgets/qvPack.cpp): lines slave windows up along the sides
 * of their master and asks for the size the master needs.
 */
#ifndef QV_PACK_H
#define QV_PACK_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The pack command: [pack, pathName..., options...] or
 * [pack, subcommand, arguments...].  mainWindow is the application's main
 * window.  Returns 0, or 1 with a message. */
int Qv_PackCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
