/*
 * Callbacks into Perl: the callback value (a reference blessed into
 * Qv::Callback to code, or to an array of code or a method name followed by
 * arguments) and the ways the toolkit calls one.  Every call that needs a
 * status runs under eval; the status is 0, 1 (error text in the result) or
 * 3 (break).
 */
#ifndef QV_CALLBACK_H
#define QV_CALLBACK_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LangEventRecord LangEventRecord; /* an event handed to Perl */

/* Result modes of LangInvokeCallback. */
enum { LANG_DISCARD = 0, LANG_SCALAR = 1, LANG_LIST = 2 };

LangCallback LangMakeCallback(Arg value);
LangCallback LangCallbackRefIncr(LangCallback cb);
void LangCallbackFree(LangCallback cb);
Arg LangCallbackArg(LangCallback cb);
Arg LangArgCopy(Arg value);
void LangArgFree(Arg value);
int LangPushCallback(LangInterp *interp, Arg *cb, LangEventRecord *event);
int LangCallPerl(Arg code, int flags);
void LangResultsFromStack(LangInterp *interp, int count);
void LangPushFormatArgs(const char *format, int count, va_list *ap);
int LangInvokeCallback(LangInterp *interp, LangCallback cb, int mode, int count, const char *format, ...);
int LangCallPerlFunction(LangInterp *interp, const char *name, int count, Arg *values);
int LangCallMethod(LangInterp *interp, Arg object, const char *method, int resultFlag, int count,
                   const char *format, ...);
int LangEvalCallback(LangInterp *interp, Arg value);
int LangEvalScriptText(LangInterp *interp, const char *text);

#ifdef __cplusplus
}
#endif

#endif
