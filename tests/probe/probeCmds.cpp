/*
 * The generic commands called straight through the core's tables, for
 * t/commands.t: word vectors that no dispatcher builds from a Perl call
 * (a window name with no widget beside it, too few words) reach the
 * command procedures here.
 */
#include "langInt.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "qvWindowInt.h"

/* Qv::Probe::call_cmd(mainwin, word, args...): runs the command of the word
 * (winfo, qv, or deadapp for the dead application's command) with the main window as client data and the word and args
 * as its vector; returns the status and the result text. */
XS(XS_probe_call_cmd) {
    dXSARGS;
    if (items < 2) croak("Usage: call_cmd(mainwin, word, args...)");
    QvWindow *mainWin = INT2PTR(QvWindow *, SvIV(ST(0)));
    LangInterp *interp = mainWin->mainPtr->interp;
    const char *word = SvPV_nolen(ST(1));
    Zel_CmdProc *proc = !strcmp(word, "winfo")     ? Qv_WinfoCmd
                        : !strcmp(word, "qv")      ? Qv_QvCmd
                        : !strcmp(word, "deadapp") ? QvDeadAppCmd
                                                   : NULL;
    if (proc == NULL) croak("call_cmd: no command %s", word);
    int argc = items - 1;
    Arg *argv;
    Newx(argv, argc, Arg);
    SAVEFREEPV(argv);
    for (int i = 0; i < argc; i++) argv[i] = ST(i + 1);
    Zel_ResetResult(interp);
    int status = proc(mainWin, interp, argc, argv);
    SV *text = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
    Zel_ResetResult(interp);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(text);
    PUTBACK;
}

extern "C" void ProbeCmdsBoot(pTHX) { newXS("Qv::Probe::call_cmd", XS_probe_call_cmd, __FILE__); }
