/*
 * Answers the grid's selection, format and sort commands with the error "not available", whatever
 * words they are given.
 */
#include "juxGrid.h"
static int Pending(LangInterp *interp) {
    Zel_AppendToResult(interp, "not available", (char *)NULL);
    return ZEL_ERROR;
}
int JuxGridSelectionCmd(void *, LangInterp *interp, int, Arg *) { return Pending(interp); }
int JuxGridFormatCmd(void *, LangInterp *interp, int, Arg *) { return Pending(interp); }
int JuxGridSortCmd(void *, LangInterp *interp, int, Arg *) { return Pending(interp); }
