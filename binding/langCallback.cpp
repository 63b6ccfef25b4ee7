/*
 * Callbacks into Perl.  A callback is a reference blessed into Qv::Callback,
 * to code or to an array of code (or a method name) and its arguments.  This
 * unit makes callbacks from what scripts pass, pushes their arguments, calls
 * them under eval with $SIG{__DIE__} pointed at Qv::__DIE__, and turns the
 * outcome into a status and a result.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvEventObj.h"

/* Is sv a reference blessed into the package? */
static bool IsA(pTHX_ SV *sv, const char *package) { return SvROK(sv) && sv_isa(sv, package); }

/* The Qv::Callback stash, looked up once: every callback made or called asks. */
static HV *CallbackStash(pTHX) {
    static HV *stash;
    if (stash == NULL) stash = gv_stashpvs("Qv::Callback", GV_ADD);
    return stash;
}

/* Is sv a reference to a Qv::Callback object?  The stash is compared
 * first; the name decides when it differs. */
QV_HOT static bool IsCallback(pTHX_ SV *sv) {
    if (!SvROK(sv) || !SvOBJECT(SvRV(sv))) return false;
    return SvSTASH(SvRV(sv)) == CallbackStash(aTHX) || sv_isa(sv, "Qv::Callback");
}

LangCallback LangMakeCallback(Arg value) {
    if (!value) return NULL;
    dTHX;
    if (SvTAINTED(value)) croak("Attempt to make callback from tainted %" SVf, SVfARG(value));
    bool wasTainted = TAINT_get;
    TAINT_NOT;
    SV *sv;
    if (SvTYPE(value) == SVt_PVAV)
        sv = newRV_inc(value);
    else if (SvREADONLY(value) || SvROK(value) || SvPOK(value))
        sv = newSVsv(value);
    else
        sv = SvREFCNT_inc_simple_NN(value); /* a number or undef: calling it fails, not making it */
    if (!SvROK(sv))
        sv = newRV_noinc(sv);
    else if (SvTYPE(SvRV(sv)) == SVt_PVAV && av_len((AV *)SvRV(sv)) < 0) {
        SvREFCNT_dec(sv);
        croak("Empty list is not a valid callback");
    }
    if (!IsCallback(aTHX_ sv)) sv_bless(sv, CallbackStash(aTHX));
    if (wasTainted) TAINT;
    if (SvTAINTED(sv)) croak("Making callback tainted %" SVf, SVfARG(sv));
    return sv;
}

LangCallback LangCallbackRefIncr(LangCallback cb) {
    dTHX;
    return cb ? SvREFCNT_inc_simple_NN(cb) : NULL;
}

void LangCallbackFree(LangCallback cb) {
    dTHX;
    SvREFCNT_dec(cb);
}

Arg LangCallbackArg(LangCallback cb) {
    dTHX;
    LangTaintProper(aTHX_ "LangCallbackArg");
    return cb ? SvREFCNT_inc_simple_NN(cb) : NULL;
}

Arg LangArgCopy(Arg value) {
    dTHX;
    return value ? newSVsv(value) : NULL;
}

void LangArgFree(Arg value) {
    dTHX;
    SvREFCNT_dec(value);
}


/* Pushes the arguments of an array callback from element 1 on; "Qv::Ev"
 * elements push what they stand for in the event, when there is one.
 * Returns the status of the first nested callback that failed. */
static int PushArrayArgs(pTHX_ LangInterp *interp, AV *av, LangEventRecord *event) {
    SSize_t last = av_len(av);
    for (SSize_t i = 1; i <= last; i++) {
        SV **svp = av_fetch(av, i, 0);
        if (svp && SvTAINTED(*svp)) croak("Callback slot %d tainted %" SVf, (int)i, SVfARG(*svp));
        if (svp && event && IsA(aTHX_ *svp, "Qv::Ev")) {
            int status = LangPushEventArg(interp, *svp, event);
            if (status != ZEL_OK) return status;
            continue;
        }
        dSP;
        XPUSHs(svp ? sv_mortalcopy(*svp) : &PL_sv_undef);
        PUTBACK;
    }
    return ZEL_OK;
}

/* Pushes a copy of the widget, when there is one. */
static void PushWidget(pTHX_ SV *widget) {
    if (!widget) return;
    dSP;
    XPUSHs(sv_mortalcopy(widget));
    PUTBACK;
}

/* Drops everything pushed since the innermost mark, and the mark. */
static void DropToMark(pTHX) {
    PL_stack_sp = PL_stack_base + POPMARK;
}

/* LangPushCallback's work; with known set, widget is the value to push
 * as the event's widget, as it is (NULL for none), else a copy of the
 * event's widget is pushed, found from the event when it is needed. */
QV_HOT static int PushCallback(pTHX_ LangInterp *interp, Arg *cb, LangEventRecord *event, SV *widget, bool known) {
    SV *sv = *cb;
    if (SvTAINTED(sv)) croak("Tainted callback %" SVf, SVfARG(sv));
    if (interp && !IsCallback(aTHX_ sv) && !IsA(aTHX_ sv, "Qv::Ev")) {
        Zel_SetResultValue(interp, sv_2mortal(newSVpvf("Not a Callback '%s'", LangValueToString(sv))));
        return ZEL_ERROR;
    }
    if (SvROK(sv) && SvTYPE(SvRV(sv)) != SVt_PVCV) sv = SvRV(sv);
    SV *code = sv;
    if (SvTYPE(sv) == SVt_PVAV) {
        SV **first = av_fetch((AV *)sv, 0, 0);
        if (!first && interp) {
            Zel_SetResultValue(interp, sv_2mortal(newSVpvf("No 0th element of %s", LangValueToString(*cb))));
            return ZEL_ERROR;
        }
        if (first && SvTAINTED(*first)) croak("Callback slot 0 tainted %" SVf, SVfARG(*first));
        code = first ? *first : &PL_sv_undef;
    }
    dSP;
    PUSHMARK(SP);
    PUTBACK;
    bool widgetFirst = SvTYPE(sv) != SVt_PVAV || !sv_isobject(code);
    if (widgetFirst && known && widget) {
        dSP;
        XPUSHs(widget);
        PUTBACK;
    } else if (widgetFirst && !known) {
        PushWidget(aTHX_ event ? LangEventRecordWidget(event) : NULL);
    }
    if (SvTYPE(sv) == SVt_PVAV) {
        int status = PushArrayArgs(aTHX_ interp, (AV *)sv, event);
        if (status != ZEL_OK) {
            DropToMark(aTHX);
            return status;
        }
    }
    *cb = code;
    return ZEL_OK;
}

/*
 * Pushes a mark and the callback's arguments and leaves the code to call in
 * *cb.  With an interpreter, a value that is no callback fails with status 1.
 * With an event record, the event's widget goes first (unless the code is
 * an object, which is then the invocant) and "Qv::Ev" arguments are computed
 * from the event; a failing nested callback ends the push with its status,
 * leaving the stack as it was.
 */
int LangPushCallback(LangInterp *interp, Arg *cb, LangEventRecord *event) {
    dTHX;
    return PushCallback(aTHX_ interp, cb, event, NULL, false);
}

int LangPushEventCallback(pTHX_ LangInterp *interp, Arg *cb, LangEventRecord *event, SV *widget) {
    return PushCallback(aTHX_ interp, cb, event, widget, true);
}

/* Qv::__DIE__, or NULL while there is no such sub. */
static CV *DieHook(pTHX) {
    static GV *dieGv; /* *Qv::__DIE__, found once: every callback asks */
    if (dieGv == NULL) dieGv = gv_fetchpvs("Qv::__DIE__", GV_ADD | GV_ADDMULTI, SVt_PVCV);
    return GvCVu(dieGv);
}

/* Localises $SIG{__DIE__} to the die hook. */
static void LocalizeDieHookTo(pTHX_ CV *die) {
    static GV *sigGv; /* *SIG */
    if (sigGv == NULL) sigGv = gv_fetchpvs("SIG", GV_ADD, SVt_PVHV);
    HV *sig = GvHVn(sigGv);
    SV **svp = hv_fetchs(sig, "__DIE__", TRUE);
    save_helem_flags(sig, sv_2mortal(newSVpvs("__DIE__")), svp, SAVEf_SETMAGIC);
    sv_setsv_mg(*svp, sv_2mortal(newRV_inc((SV *)die)));
}

/* Localises $SIG{__DIE__} to Qv::__DIE__ when that sub exists. */
static void LocalizeDieHook(pTHX) {
    CV *die = DieHook(aTHX);
    if (die) LocalizeDieHookTo(aTHX_ die);
}

static bool IsCode(SV *sv) {
    return SvTYPE(sv) == SVt_PVCV || (SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVCV);
}

/* Calls pushed code: directly, as a method on the first argument, or by name.
 * Returns the number of values it left on the stack. */
int LangCallPerl(Arg code, int flags) {
    dTHX;
    return LangCallPerlIn(aTHX_ code, flags);
}

QV_HOT int LangCallPerlIn(pTHX_ SV *code, int flags) {
    int count;
    /* a scope only for the die hook's localisation: most programs have none */
    CV *die = flags & G_EVAL ? DieHook(aTHX) : NULL;
    if (die) ENTER;
    SvGETMAGIC(code);
    if (SvTAINTED(code)) croak("Call of tainted value %" SVf, SVfARG(code));
    if (die) LocalizeDieHookTo(aTHX_ die);
    SV **first = PL_stack_base + TOPMARK + 1;
    SV *obj = first <= PL_stack_sp ? *first : NULL;
    if (IsCode(code))
        count = call_sv(code, flags);
    else if (obj && SvPOK(code) && !SvROK(code) && sv_isobject(obj))
        count = call_method(SvPV_nolen(code), flags);
    else if (obj && SvPOK(obj) && !SvROK(obj) && sv_isobject(code)) {
        SV *name = sv_2mortal(newSVsv(obj));
        *first = code;
        count = call_method(SvPV_nolen(name), flags);
    } else
        count = call_sv(code, flags);
    if (die) LEAVE;
    return count;
}

void LangResultsFromStack(LangInterp *interp, int count) {
    dTHX;
    dSP;
    AV *av = LangResultList(interp, 1);
    av_clear(av);
    for (int i = count - 1; i >= 0; i--) av_push(av, newSVsv(*(SP - i)));
    SP -= count;
    PUTBACK;
}

/* Drops count values from the top of the stack. */
static void DropValues(pTHX_ int count) {
    dSP;
    SP -= count;
    PUTBACK;
}

void LangPushFormatArgs(const char *format, int count, va_list *ap) {
    dTHX;
    dSP;
    const char *p = format;
    int done = 0;
    while ((p = strchr(p, '%'))) {
        p++;
        while (*p && strchr("0123456789-.+# l", *p)) p++;
        if (*p == '%') {
            p++;
            continue;
        }
        if (done == count) Zel_Panic("Too many %%s (need %d) in '%s'", count, format);
        switch (*p) {
        case 'd': case 'i': XPUSHs(sv_2mortal(newSViv(va_arg(*ap, int)))); break;
        case 'u': XPUSHs(sv_2mortal(newSVuv(va_arg(*ap, unsigned)))); break;
        case 'e': case 'f': case 'g': XPUSHs(sv_2mortal(newSVnv(va_arg(*ap, double)))); break;
        case 's': {
            const char *s = va_arg(*ap, const char *);
            XPUSHs(s ? sv_2mortal(newSVpv(s, 0)) : &PL_sv_undef);
            break;
        }
        case '_': {
            SV *v = va_arg(*ap, SV *);
            XPUSHs(v ? sv_mortalcopy(v) : &PL_sv_undef);
            break;
        }
        default: Zel_Panic("Unimplemented format char '%c' in '%s'", *p, format);
        }
        done++;
        p++;
    }
    if (done < count) Zel_Panic("Not enough %%s (need %d) in '%s'", count, format);
    PUTBACK;
}

static int ModeFlags(int mode) { return mode == LANG_DISCARD ? G_DISCARD : mode == LANG_SCALAR ? G_SCALAR : G_LIST; }

/* Adds the callback's dump to the error information after a failure. */
static void NoteFailedCallback(pTHX_ LangInterp *interp, LangCallback cb) {
    SV *dump = sv_2mortal(newSVpvs(""));
    LangDumpValue(dump, cb, 0);
    Zel_AddErrorInfo(interp, SvPV_nolen(dump));
}

int LangInvokeCallback(LangInterp *interp, LangCallback cb, int mode, int count, const char *format, ...) {
    dTHX;
    if (interp && !LangHashCheck((Arg)interp, 0)) return ZEL_ERROR;
    ENTER;
    SAVETMPS;
    if (interp) {
        Zel_ResetResult(interp);
        Lang_ClearErrorInfo(interp);
    }
    SV *code = cb;
    int status = LangPushCallback(interp, &code, NULL);
    if (status != ZEL_OK) {
        FREETMPS;
        LEAVE;
        return status;
    }
    if (count) {
        va_list ap;
        va_start(ap, format);
        LangPushFormatArgs(format, count, &ap);
        va_end(ap);
    }
    int n = LangCallPerl(code, ModeFlags(mode) | G_EVAL);
    if (interp && mode != LANG_DISCARD)
        LangResultsFromStack(interp, n);
    else
        DropValues(aTHX_ n);
    FREETMPS;
    LEAVE;
    status = LangEvalStatus(interp);
    if (status == ZEL_ERROR && interp) NoteFailedCallback(aTHX_ interp, cb);
    return status;
}

/* Calls code already pushed in scalar context under eval and makes its value
 * the interpreter's result. */
static int CallScalarIntoResult(pTHX_ LangInterp *interp, SV *code, bool method) {
    int n = method ? call_method(SvPV_nolen(code), G_SCALAR | G_EVAL) : LangCallPerl(code, G_SCALAR | G_EVAL);
    LangResultsFromStack(interp, n);
    return n;
}

int LangCallPerlFunction(LangInterp *interp, const char *name, int count, Arg *values) {
    dTHX;
    ENTER;
    SAVETMPS;
    SV *full = sv_2mortal(strncmp(name, "qv", 2) == 0 ? newSVpvf("Qv::%s", name + 2) : newSVpv(name, 0));
    dSP;
    PUSHMARK(SP);
    for (int i = 0; i < count; i++) XPUSHs(values[i]);
    PUTBACK;
    CallScalarIntoResult(aTHX_ interp, full, false);
    FREETMPS;
    LEAVE;
    return LangEvalStatus(interp);
}

int LangCallMethod(LangInterp *interp, Arg object, const char *method, int resultFlag, int count,
                   const char *format, ...) {
    dTHX;
    ENTER;
    SAVETMPS;
    dSP;
    PUSHMARK(SP);
    XPUSHs(sv_mortalcopy(object));
    PUTBACK;
    if (count) {
        va_list ap;
        va_start(ap, format);
        LangPushFormatArgs(format, count, &ap);
        va_end(ap);
    }
    SV *name = sv_2mortal(newSVpv(method, 0));
    SvTAINTED_off(name);
    LocalizeDieHook(aTHX);
    int n = call_method(SvPV_nolen(name), (resultFlag ? G_SCALAR : G_DISCARD) | G_EVAL);
    if (resultFlag && interp)
        LangResultsFromStack(interp, n);
    else
        DropValues(aTHX_ n);
    FREETMPS;
    LEAVE;
    return LangEvalStatus(interp);
}

int LangEvalCallback(LangInterp *interp, Arg value) {
    dTHX;
    ENTER;
    SAVETMPS;
    SV *cb = sv_2mortal(LangMakeCallback(value));
    SV *code = cb;
    int status = LangPushCallback(interp, &code, NULL);
    if (status == ZEL_OK) CallScalarIntoResult(aTHX_ interp, code, false);
    FREETMPS;
    LEAVE;
    return status == ZEL_OK ? LangEvalStatus(interp) : status;
}

int LangEvalScriptText(LangInterp *interp, const char *text) {
    dTHX;
    if (!TAINTING_get) {
        warn("Receive from Qv's 'send' ignored (no taint checking)\n");
        Zel_SetResultString(interp, (char *)"send to non-secure perl/Qv application rejected\n", ZEL_STATIC);
        return ZEL_ERROR;
    }
    ENTER;
    SAVETMPS;
    SV **mainp = hv_fetchs((HV *)interp, ".", 0);
    SV *mainWidget = mainp ? *mainp : &PL_sv_undef;
    LangLocalizeWidget(mainWidget);
    SV *script = sv_2mortal(newSVpv(text, 0));
    SvTAINTED_on(script);
    Zel_ResetResult(interp);
    Lang_ClearErrorInfo(interp);
    dSP;
    PUSHMARK(SP);
    XPUSHs(mainWidget);
    XPUSHs(script);
    PUTBACK;
    LocalizeDieHook(aTHX);
    int n = call_method("Receive", G_LIST | G_EVAL);
    LangResultsFromStack(interp, n);
    FREETMPS;
    LEAVE;
    return LangEvalStatus(interp);
}

/* Qv::Callback::Call(callback, arguments...): calls a callback from Perl in
 * the caller's context; an error becomes a croak. */
XS(XS_Qv__Callback_Call) {
    dXSARGS;
    if (items < 1) croak("No arguments");
    SV *cb = ST(0);
    int nargs = items - 1;
    SV **args;
    Newx(args, nargs + 1, SV *);
    SAVEFREEPV(args);
    for (int i = 0; i < nargs; i++) {
        args[i] = ST(i + 1);
        if (SvTAINTED(args[i])) croak("Arg %d to callback %" SVf " is tainted", i + 1, SVfARG(cb));
    }
    U8 gimme = GIMME_V;
    SP = MARK;
    PUTBACK;
    SV *code = cb;
    LangPushCallback(NULL, &code, NULL);
    SPAGAIN;
    for (int i = 0; i < nargs; i++) XPUSHs(args[i]);
    PUTBACK;
    int count = LangCallPerl(code, gimme | G_EVAL);
    if (SvTRUE(ERRSV)) croak("%s", SvPV_nolen(ERRSV));
    SPAGAIN;
    SV **src = SP - count + 1;
    for (int i = 0; i < count; i++) ST(i) = src[i];
    if (count == 0 && gimme == G_SCALAR) {
        ST(0) = &PL_sv_undef;
        count = 1;
    }
    XSRETURN(count);
}
