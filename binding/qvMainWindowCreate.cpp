/*
 * Qv::MainWindow::Create(class, appName, options...): makes an application
 * in a new interpreter and returns its main window's widget.  The window is
 * made by the frame creator, as a toplevel without parent.
 */
#include "langInt.h"
#include "qvGlue.h"
#include "qvFrame.h"

/* Croaks with the creator's message on failure.  The interpreter made here
 * is held by this call until it returns; the application takes its own
 * reference when its main window exists. */
XS(XS_Qv__MainWindow_Create) {
    dXSARGS;
    PERL_UNUSED_VAR(mark);
    ENTER;
    LangInterp *interp = LangNewInterp();
    SAVEFREESV((SV *)interp);
    Arg *args; /* the creator's own copy: a call into Perl may move the stack */
    Newx(args, items + 1, Arg);
    SAVEFREEPV(args);
    Copy(&ST(0), args, items, Arg);
    args[items] = NULL;
    const char *appName = items > 1 ? SvPV_nolen(ST(1)) : NULL;
    if (QvCreateFrame(NULL, interp, items, args, 1, appName) != ZEL_OK) {
        Zel_AddErrorInfo(interp, "Qv::MainWindow::Create");
        SV *text = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
        LEAVE;
        croak_sv(text);
    }
    int n = LangReturnResults(interp, items, &ST(0));
    LEAVE;
    XSRETURN(n);
}
