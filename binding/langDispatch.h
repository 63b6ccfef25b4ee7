/*
 * The dispatchers of the command XSUBs, for the units that register
 * commands (the boot's command table, Qv::EnterMethods).
 */
#ifndef QV_LANG_DISPATCH_H
#define QV_LANG_DISPATCH_H
#include "langInt.h"

XS(XStoWidget);
XS(XStoWindowCommand);
XS(XStoEventCommand);
XS(XStoGeometryCommand);
XS(XStoGridCommand);
XS(XStoDisplayCommand);
XS(XStoClassCommand);
XS(XStoOptionCommand);
XS(XStoImageCommand);
XS(XStoFontCommand);
XS(XStoObjectCommand);
XS(XStoNoWindow);
XS(XStoBindCommand);

int LangIsOptionWord(SV *sv);
void LangCheckArgTaint(const char *word, int count, Arg *vector);
int LangPrepareCommandRecord(LangCommandRecord *rec, Zel_CmdProc *proc, int wantClientData, int count,
                             Arg *vector);
int LangStackInsert(int ax, int items, int position, Arg value);
void LangDefineMethod(const char *fullName, const char *method, const char *file);

#endif
