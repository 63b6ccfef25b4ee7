#include "qvVtab.h"
int Jux_FormCmd(void *, LangInterp *interp, int, Arg *) { Zel_AppendToResult(interp, "not yet", NULL); return ZEL_ERROR; }
