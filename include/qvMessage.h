/*
 * The message widget (widgets/qvMessage.cpp): a word-wrapped text laid out
 * to a width-to-height ratio, or to a fixed width.
 */
#ifndef QV_MESSAGE_H
#define QV_MESSAGE_H

#include "qvWidget.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The creation command: [message, pathName, options...]. */
int Qv_MessageCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

#ifdef __cplusplus
}
#endif

#endif
