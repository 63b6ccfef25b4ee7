/*
 * The standard dialog commands: the colour chooser, the open- and
 * save-file dialogs and the message box are written in Perl in the
 * toolkit's library; these commands give them the calling convention of
 * every other command, forwarding the command's values unchanged (the
 * command word first, then the widget and the options) to the Perl function
 * and its result or error back to the caller.
 */
#include "qvVtab.h"
#include "qvCmds.h"

int Qv_ChooseColorCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    return LangCallPerlFunction(interp, "qvColorDialog", argc, argv);
}

/* The open and save dialogs: the Motif-style one in strict Motif mode. */
static int FileDialog(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = (QvWindow *)clientData;
    const char *name = win != NULL && Qv_StrictMotif(win) ? "qvMotifFDialog" : "qvFDialog";
    return LangCallPerlFunction(interp, name, argc, argv);
}

int Qv_GetOpenFileCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return FileDialog(clientData, interp, argc, argv);
}

int Qv_GetSaveFileCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return FileDialog(clientData, interp, argc, argv);
}

int Qv_MessageBoxCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    return LangCallPerlFunction(interp, "qvMessageBox", argc, argv);
}
