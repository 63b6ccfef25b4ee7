/*
 * The C library stream behind a Perl file handle, for extensions that read
 * or write a handle a script gave them.
 */
#ifndef QV_LANG_FILE_H
#define QV_LANG_FILE_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

int LangFileOfHandle(LangInterp *interp, Arg handle, int forWrite, Zel_Channel *out);

#ifdef __cplusplus
}
#endif

#endif
