/*
 * Bindings as Qv::Probe shows them to Perl tests (t/bind.t): native
 * actions bound through QvCreateBindingProcedure, which log their name into
 * a Perl array and answer a chosen status (Perl callbacks can only answer
 * ok, error and break), reached through the core's tables like any
 * extension.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"

static SV *bindLog = NULL; /* reference to the array native actions log into */

/* What a native action does: its name and its status. */
typedef struct NativeAction {
    char name[32];
    int status;
} NativeAction;

static int NativeProc(void *clientData, LangInterp *, XEvent *, QvWindow *, KeySym) {
    dTHX;
    NativeAction *a = (NativeAction *)clientData;
    if (bindLog != NULL) av_push((AV *)SvRV(bindLog), newSVpv(a->name, 0));
    return a->status;
}

static void NativeFree(void *clientData) { Zel_MemFree(clientData); }

/* bind_log_to(\@log): where native actions log. */
XS(XS_probe_bind_log_to) {
    dXSARGS;
    if (items != 1 || !SvROK(ST(0))) croak("Usage: bind_log_to(\\@log)");
    if (bindLog) SvREFCNT_dec(bindLog);
    bindLog = newSVsv(ST(0));
    XSRETURN_EMPTY;
}

/* bind_native(interp, tag, pattern, name, status): a native action in the
 * application's table; a tag beginning with "." names a window.  Returns
 * the event mask, or croaks with the error. */
XS(XS_probe_bind_native) {
    dXSARGS;
    if (items != 5) croak("Usage: bind_native(interp, tag, pattern, name, status)");
    LangInterp *interp = (LangInterp *)SvRV(ST(0));
    QvWindow *mainWin = Lang_InterpMainWindow(interp);
    const char *tag = SvPV_nolen(ST(1));
    void *object = (void *)Qv_InternString(tag);
    if (tag[0] == '.') {
        QvWindow *win = Qv_NameToWindow(interp, tag, mainWin);
        if (win == NULL) croak("%s", Zel_GetResult(interp));
        object = win->pathName;
    }
    NativeAction *a = (NativeAction *)Zel_MemAlloc(sizeof(NativeAction));
    snprintf(a->name, sizeof a->name, "%s", SvPV_nolen(ST(3)));
    a->status = (int)SvIV(ST(4));
    unsigned long mask = QvCreateBindingProcedure(interp, (Qv_BindingTable)mainWin->mainPtr->bindingTable, object,
                                                  SvPV_nolen(ST(2)), NativeProc, NativeFree, a);
    if (mask == 0) {
        Zel_MemFree(a);
        croak("%s", Zel_GetResult(interp));
    }
    XSRETURN_UV(mask);
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} bindXSUBs[] = {
    {"Qv::Probe::bind_log_to", XS_probe_bind_log_to},
    {"Qv::Probe::bind_native", XS_probe_bind_native},
};

extern "C" void ProbeBindBoot(pTHX) {
    for (size_t i = 0; i < sizeof bindXSUBs / sizeof bindXSUBs[0]; i++)
        newXS(bindXSUBs[i].name, bindXSUBs[i].xsub, __FILE__);
}
