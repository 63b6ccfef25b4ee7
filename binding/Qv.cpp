/*
 * The core module's XS unit: boot_Qv, the module's one exported symbol, and
 * the plain XSUBs of package Qv (the constant subs, process exit, time,
 * error-information entries, taint queries, handle descriptors and the few
 * entries the Perl-level library calls at start-up).
 */
#include "langInt.h"
#include "langDispatch.h"
#include "qvCallback.h"
#include "qvGlue.h"
#include "qvModuleBoot.h"
#include "qvWindowInt.h"
#include "zelEvent.h"

#define USAGE(args) croak_xs_usage(cv, args)

/* The constant subs: their values, in registration order. */
static const struct {
    const char *name;
    const char *text; /* NULL: the integer */
    IV number;
} constants[] = {
    {"BLACK", "Black", 0},
    {"WHITE", "White", 0},
    {"NORMAL_BG", "SystemButtonFace", 0},
    {"ACTIVE_BG", "SystemButtonHighlight", 0},
    {"SELECT_BG", "SystemHighlight", 0},
    {"SELECT_FG", "SystemHighlightText", 0},
    {"TROUGH", "SystemScrollbar", 0},
    {"INDICATOR", "#b03060", 0},
    {"DISABLED", "SystemDisabledText", 0},
    {"DONT_WAIT", NULL, 2},
    {"WINDOW_EVENTS", NULL, 4},
    {"FILE_EVENTS", NULL, 8},
    {"TIMER_EVENTS", NULL, 16},
    {"IDLE_EVENTS", NULL, 32},
    {"ALL_EVENTS", NULL, -3},
};

/* One body for all constant subs: the XSUB's datum is its row. */
XS(XS_Qv_constant) {
    dXSARGS;
    if (items != 0) croak("Usage: Qv::%s()", GvNAME(CvGV(cv)));
    size_t i = CvXSUBANY(cv).any_iv;
    ST(0) = constants[i].text ? sv_2mortal(newSVpv(constants[i].text, 0)) : sv_2mortal(newSViv(constants[i].number));
    XSRETURN(1);
}

/* Guard procedure of DoOneEvent: repairs the passes a die abandoned. */
QV_HOT static void UnwindNotifier(void *data) { ZelNotifierUnwind(*(ZelNotifierMark *)data); }

/* Qv::DoOneEvent(flags...): as a function, a class method of Qv or any
 * object's method; numeric arguments are ORed into the flag word.  Scripts
 * call it in tight loops: a guard (no scope) and the call's own target
 * keep it cheap. */
XS(XS_Qv_DoOneEvent) QV_HOT;
XS(XS_Qv_DoOneEvent) {
    dXSARGS;
    int flags = 0;
    for (int i = 0; i < items; i++) {
        SV *sv = ST(i);
        if (SvIOK(sv) || looks_like_number(sv))
            flags |= (int)SvIV(sv);
        else if (!sv_isobject(sv) && !(SvPOK(sv) && strEQ(SvPVX(sv), "Qv")))
            croak("Usage [$object->]DoOneEvent([flags]) got '%s'\n", SvPV_nolen(sv));
    }
    ZelNotifierMark notifierMark = ZelNotifierGetMark();
    LangGuard guard = {UnwindNotifier, &notifierMark, 0, 0, NULL};
    LangOpenGuardIn(aTHX_ &guard);
    int result = Zel_DoOneEvent(flags);
    LangCloseGuard(&guard);
    dXSTARG;
    XSprePUSH;
    PUSHi((IV)result);
    XSRETURN(1);
}

XS(XS_Qv_Exit) {
    dXSARGS;
    if (items > 1) croak("Usage: Qv::Exit(status = 0)");
    Zel_Exit(items ? (int)SvIV(ST(0)) : 0);
}

XS(XS_Qv_abort) {
    dXSARGS;
    if (items != 0) USAGE("");
    abort();
}

XS(XS_Qv_timeofday) {
    dXSARGS;
    if (items != 0) USAGE("");
    Zel_Time now;
    Zel_GetTime(&now);
    ST(0) = sv_2mortal(newSVnv(now.sec + now.usec / 1000000.0));
    XSRETURN(1);
}

/* The interpreter of any toolkit object. */
static LangInterp *InterpArg(SV *sv) { return LangValueToRecord(sv, NULL, LANG_NEED_INTERP)->interp; }

XS(XS_Qv_AddErrorInfo) {
    dXSARGS;
    if (items != 2) USAGE("interp,message");
    Zel_AddErrorInfo(InterpArg(ST(0)), SvPV_nolen(ST(1)));
    XSRETURN_EMPTY;
}

XS(XS_Qv_BackgroundError) {
    dXSARGS;
    if (items != 1) USAGE("interp");
    Zel_BackgroundError(InterpArg(ST(0)));
    XSRETURN_EMPTY;
}

XS(XS_Qv_Fail) {
    dXSARGS;
    if (items != 2) USAGE("interp,message");
    LangInterp *interp = InterpArg(ST(0));
    Zel_SetResultString(interp, SvPV_nolen(ST(1)), ZEL_VOLATILE);
    Zel_BackgroundError(interp);
    XSRETURN_EMPTY;
}

XS(XS_Qv_ClearErrorInfo) {
    dXSARGS;
    if (items != 1) USAGE("win");
    LangClearWidgetErrorInfo(ST(0));
    XSRETURN_EMPTY;
}

XS(XS_Qv_tainting) {
    dXSARGS;
    if (items != 0) USAGE("");
    XSRETURN_IV(TAINTING_get ? 1 : 0);
}

XS(XS_Qv_tainted) {
    dXSARGS;
    if (items > 1) USAGE("sv = NULL");
    if (items == 0) XSRETURN_IV(TAINT_get ? 1 : 0);
    XSRETURN_IV(SvMAGICAL(ST(0)) && SvTAINTED(ST(0)) ? 1 : 0);
}

XS(XS_Qv_GetFILE) {
    dXSARGS;
    if (items != 2) USAGE("arg,w");
    IO *io = sv_2io(ST(0));
    PerlIO *stream = SvIV(ST(1)) ? IoOFP(io) : IoIFP(io);
    XSRETURN_IV(stream ? PerlIO_fileno(stream) : -1);
}

XS(XS_Qv_EnterMethods) {
    dXSARGS;
    if (items < 2) USAGE("package,file,...");
    const char *package = SvPV_nolen(ST(0));
    const char *file = SvPV_nolen(ST(1));
    for (int i = 2; i < items; i++) {
        const char *method = SvPV_nolen(ST(i));
        LangDefineMethod(Perl_form(aTHX_ "%s::%s", package, method), method, savepv(file));
    }
    XSRETURN_EMPTY;
}

XS(XS_Qv_NeedPreload) {
    dXSARGS;
    if (items != 0) USAGE("");
    XSRETURN_IV(0);
}

XS(XS_Qv_Preload) {
    dXSARGS;
    if (items != 1) USAGE("filename");
    (void)SvPV_nolen(ST(0));
    XSRETURN_EMPTY;
}

/* Qv::Xrm::import(class, ...): the platform's resource import, given the
 * package through which import was called. */
XS(XS_Qv__Xrm_import) {
    dXSARGS;
    if (items < 1) USAGE("class,...");
    QvpXrmImport(SvPV_nolen(ST(0)));
    XSRETURN_EMPTY;
}

/* A place for a debugger's breakpoint. */
static void QvXSDebugHook(SV *) {}

XS(XS_Qv_DebugHook) {
    dXSARGS;
    if (items != 1) USAGE("arg");
    QvXSDebugHook(ST(0));
    XSRETURN_EMPTY;
}

XS(XS_Qv__Callback_new) {
    dXSARGS;
    if (items != 2) USAGE("package,what");
    SV *cb = LangMakeCallback(ST(1));
    sv_bless(cb, gv_stashsv(ST(0), GV_ADD));
    ST(0) = sv_2mortal(cb);
    XSRETURN(1);
}

/* A new callback in which every element referring to src's target is dst. */
XS(XS_Qv__Callback_Substitute) {
    dXSARGS;
    if (items != 3) USAGE("cb,src,dst");
    SV *cb = ST(0), *src = ST(1), *dst = ST(2);
    if (!SvROK(cb)) croak("callback is not a reference");
    if (!SvROK(src)) croak("src is not a reference");
    if (!SvROK(dst)) croak("dst is not a reference");
    if (SvTYPE(SvRV(cb)) != SVt_PVAV) XSRETURN(1);
    AV *old = (AV *)SvRV(cb);
    AV *fresh = newAV();
    SV *ref = sv_2mortal(newRV_noinc((SV *)fresh));
    int replaced = 0;
    for (SSize_t i = 0; i <= av_len(old); i++) {
        SV **svp = av_fetch(old, i, 0);
        if (!svp) continue;
        bool match = SvROK(*svp) && SvRV(*svp) == SvRV(src);
        av_store(fresh, i, SvREFCNT_inc_simple_NN(match ? dst : *svp));
        replaced += match;
    }
    if (!replaced) XSRETURN(1);
    ST(0) = SvOBJECT(old) ? sv_bless(ref, SvSTASH(old)) : ref;
    XSRETURN(1);
}

XS(XS_Qv__Callback_DESTROY) {
    dXSARGS;
    if (items != 1) USAGE("object");
    XSRETURN_UNDEF;
}

/* The module-level XSUBs, in registration order (the window methods of
 * Qv::Widget follow them). */
static const struct {
    const char *name;
    XSUBADDR_t xsub;
} moduleXSUBs[] = {
    {"Qv::DoOneEvent", XS_Qv_DoOneEvent},
    {"Qv::Exit", XS_Qv_Exit},
    {"Qv::abort", XS_Qv_abort},
    {"Qv::timeofday", XS_Qv_timeofday},
    {"Qv::MainWindow::Count", XS_Qv__MainWindow_Count},
    {"Qv::MainWindow::Synchronize", XS_Qv__MainWindow_Synchronize},
    {"Qv::GetFocusWin", XS_Qv_GetFocusWin},
    {"Qv::GetPointerCoords", XS_Qv_GetPointerCoords},
    {"Qv::Callback::new", XS_Qv__Callback_new},
    {"Qv::Callback::Substitute", XS_Qv__Callback_Substitute},
    {"Qv::Callback::DESTROY", XS_Qv__Callback_DESTROY},
    {"XEvent::Info", XS_XEvent_Info},
    {"XEvent::DESTROY", XS_XEvent_DESTROY},
    {"Qv::Font::DESTROY", XS_Qv__Font_DESTROY},
    {"Qv::Font::PostscriptFontName", XS_Qv__Font_PostscriptFontName},
    {"Qv::AddErrorInfo", XS_Qv_AddErrorInfo},
    {"Qv::BackgroundError", XS_Qv_BackgroundError},
    {"Qv::Fail", XS_Qv_Fail},
    {"Qv::ClearErrorInfo", XS_Qv_ClearErrorInfo},
    {"Qv::tainting", XS_Qv_tainting},
    {"Qv::tainted", XS_Qv_tainted},
    {"Qv::GetFILE", XS_Qv_GetFILE},
    {"Qv::EnterMethods", XS_Qv_EnterMethods},
    {"Qv::NeedPreload", XS_Qv_NeedPreload},
    {"Qv::Preload", XS_Qv_Preload},
    {"Qv::Xrm::import", XS_Qv__Xrm_import},
    {"Qv::DebugHook", XS_Qv_DebugHook},
};

/* After a wait was interrupted by a signal: let Perl run the %SIG handlers
 * it deferred. */
static void QvRunDeferredSignals(void) {
    dTHX;
    PERL_ASYNC_CHECK();
}

static void RegisterXSUBs(pTHX) {
    for (size_t i = 0; i < sizeof constants / sizeof constants[0]; i++) {
        CV *c = newXS_flags(Perl_form(aTHX_ "Qv::%s", constants[i].name), XS_Qv_constant, "Qv", "", 0);
        CvXSUBANY(c).any_iv = (IV)i;
    }
    for (size_t i = 0; i < sizeof moduleXSUBs / sizeof moduleXSUBs[0]; i++)
        newXS(moduleXSUBs[i].name, moduleXSUBs[i].xsub, "Qv");
    QvRegisterWindowMethods(aTHX);
}

/* The module's one exported symbol. */
#pragma GCC visibility push(default)
XS_EXTERNAL(boot_Qv);
XS_EXTERNAL(boot_Qv) {
    dXSARGS;
    QvCheckModuleVersion(aTHX_ ax, items);
    RegisterXSUBs(aTHX);
    LangInstallGlue(aTHX);
    ZelSignalCheckHook = QvRunDeferredSignals;
    XSRETURN_YES;
}
#pragma GCC visibility pop
