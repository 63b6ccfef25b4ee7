/*
 * Error information and background errors.  A failing command leaves its
 * message in the result and may add lines of error information; a failure
 * that no Perl caller waits for is queued on the interpreter and handed to
 * the Perl handler Qv::Error at idle time.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"

#define BREAK_TEXT "_QV_BREAK_\n"

/* Error information is cleared before every callback and is rarely there:
 * the interpreter whose information was cleared last, while no information
 * has been added since, needs no clearing.  (A new interpreter at the same
 * address starts without information too.) */
static LangInterp *clearedInterp;

void Zel_AddErrorInfo(LangInterp *interp, const char *message) {
    dTHX;
    if (!LangHashCheck((Arg)interp, 0) || !message) return;
    while (isSPACE(*message)) message++;
    if (!*message) return;
    clearedInterp = NULL;
    av_push(LangFindArraySlot(interp, 1, LANG_ERRORINFO_KEY), newSVpv(message, 0));
}

QV_HOT void Lang_ClearErrorInfo(LangInterp *interp) {
    static LangKey key = LANG_KEY(LANG_ERRORINFO_KEY);
    if (interp == clearedInterp || !LangHashCheck((Arg)interp, 0)) return;
    dTHX;
    LangKeyDelete(aTHX_ (HV *)interp, &key);
    clearedInterp = interp;
}

/* The status of the last call into Perl made under eval: 0, 3 for a break,
 * 1 with the error text as result. */
int LangEvalStatus(LangInterp *interp) {
    dTHX;
    return LangEvalStatusOf(aTHX_ interp);
}

QV_HOT int LangEvalStatusOf(pTHX_ LangInterp *interp) {
    SV *err = ERRSV;
    if (!err || !SvTRUE(err)) return ZEL_OK;
    STRLEN len;
    const char *text = SvPV(err, len);
    if (len == sizeof(BREAK_TEXT) - 1 && memcmp(text, BREAK_TEXT, len) == 0) {
        sv_setpvs(err, "");
        return ZEL_BREAK;
    }
    if (!interp) croak_sv(sv_2mortal(newSVsv(err)));
    Zel_SetResultValue(interp, sv_2mortal(newSVpvn(text, len)));
    sv_setpvs(err, "");
    return ZEL_ERROR;
}

/* The widget registered at "." in the interpreter, when it is a reference. */
static SV *MainWidget(pTHX_ LangInterp *interp) {
    SV **svp = hv_fetchs((HV *)interp, ".", 0);
    return svp && SvROK(*svp) ? *svp : NULL;
}

static void HandleBgErrors(void *clientData);

/* Queues the current error (the result and the error information) as a call
 * of Qv::Error, scheduling the handler with the first one. */
void Zel_BackgroundError(LangInterp *interp) {
    dTHX;
    bool wasTainted = TAINT_get;
    TAINT_NOT;
    if (LangHashCheck((Arg)interp, 0)) {
        AV *pending = LangFindArraySlot(interp, 1, LANG_PENDING_KEY);
        AV *info = LangFindArraySlot(interp, -1, LANG_ERRORINFO_KEY);
        if (!info) info = newAV();
        SV *widget = MainWidget(aTHX_ interp);
        av_unshift(info, 3);
        av_store(info, 0, newSVpvs("Qv::Error"));
        av_store(info, 1, widget ? newSVsv(widget) : newSVpvs("Qv"));
        av_store(info, 2, newSVpv(Zel_GetResult(interp), 0));
        SV *ref = sv_2mortal(newRV_noinc((SV *)info));
        av_push(pending, LangMakeCallback(ref));
        if (av_len(pending) == 0) {
            /* the handler holds the interpreter until it has run */
            SvREFCNT_inc_simple_void_NN((SV *)interp);
            Zel_DoWhenIdle(HandleBgErrors, interp);
        }
    }
    Zel_ResetResult(interp);
    if (wasTainted) TAINT;
}

/* Runs one queued error's callback; returns its status. */
static int CallQueuedError(pTHX_ LangInterp *interp, SV *cb) {
    int status = LangPushCallback(interp, &cb, NULL);
    if (status != ZEL_OK) return status;
    LangCallPerl(cb, G_DISCARD | G_EVAL);
    return LangEvalStatus(interp);
}

/* Idle procedure: hands every queued background error to Qv::Error. */
static void HandleBgErrors(void *clientData) {
    dTHX;
    LangInterp *interp = (LangInterp *)clientData;
    AV *pending = LangFindArraySlot(interp, 0, LANG_PENDING_KEY);
    ENTER;
    SAVETMPS;
    TAINT_NOT;
    if (pending) {
        SvREFCNT_inc_simple_void_NN((SV *)pending);
        SAVEFREESV((SV *)pending);
        SV *widget = MainWidget(aTHX_ interp);
        LangLocalizeWidget(widget ? widget : &PL_sv_undef);
        while (av_len(pending) >= 0) {
            SV *cb = av_shift(pending);
            if (!SvOK(cb)) {
                SvREFCNT_dec(cb);
                continue;
            }
            SAVEFREESV(cb);
            int status = CallQueuedError(aTHX_ interp, cb);
            if (status == ZEL_BREAK) {
                av_clear(pending);
                break;
            }
            if (status == ZEL_ERROR) warn("Background Error: %s", Zel_GetResult(interp));
        }
        (void)hv_delete((HV *)interp, LANG_PENDING_KEY, sizeof(LANG_PENDING_KEY) - 1, G_DISCARD);
    }
    FREETMPS;
    LEAVE;
    Zel_ResetResult(interp);
    LangInterpRelease(interp);
}

void LangBackgroundStatus(LangInterp *interp, int status, const char *label) {
    if (status == ZEL_OK) {
        Lang_ClearErrorInfo(interp);
        return;
    }
    Zel_AddErrorInfo(interp, label);
    Zel_BackgroundError(interp);
}

void LangClearWidgetErrorInfo(Arg widget) {
    LangCommandRecord *rec = LangValueToRecord(widget, NULL, LANG_NEED_INTERP);
    Lang_ClearErrorInfo(rec->interp);
}

/* Localises $Qv::<name> for the current Perl scope and assigns value to it. */
static void LocalizeVar(pTHX_ GV **gvp, const char *name, Arg value) {
    if (!value || !SvROK(value)) return;
    if (!*gvp) *gvp = gv_fetchpv(name, GV_ADD, SVt_PV);
    SV *sv = save_scalar(*gvp);
    sv_setsv(sv, value);
}

static GV *widgetGv, *eventGv; /* *Qv::widget and *Qv::event, found once */

void LangLocalizeWidget(Arg value) {
    dTHX;
    LocalizeVar(aTHX_ &widgetGv, "Qv::widget", value);
}

void LangLocalizeEvent(Arg value) {
    dTHX;
    LocalizeVar(aTHX_ &eventGv, "Qv::event", value);
}

/*
 * A scalar of ours that one call at a time borrows, or a new one.  The
 * borrower holds it with a reference of its own while it is in use, so a
 * nested call finds it held and takes another; one that a script kept (a
 * reference to it, magic, a read-only flag) is left to the script and a
 * new one made in its place.
 */
SV *LangBorrowScalar(pTHX_ SV **slotPtr) {
    SV *sv = *slotPtr;
    if (sv != NULL && SvREFCNT(sv) == 1 && !SvMAGICAL(sv) && !SvREADONLY(sv) && !SvOBJECT(sv)) return sv;
    if (sv != NULL) SvREFCNT_dec(sv);
    return *slotPtr = newSV(0);
}

/* Copies value into a borrowed scalar, as sv_setsv does.  The common case,
 * a plain reference into a scalar that was given back, is a reference
 * taken and two flags set. */
QV_HOT void LangSetScalar(pTHX_ SV *sv, SV *value) {
    if (SvTYPE(sv) != SVt_IV || SvROK(sv) || SvMAGICAL(value) || !SvROK(value) || SvWEAKREF(value) ||
        (SvFLAGS(value) & ~(SVf_ROK | SVs_TEMP | SVs_PADTMP | SVf_PROTECT | SVTYPEMASK)) != 0 || TAINTING_get) {
        sv_setsv(sv, value);
        return;
    }
    SvOK_off(sv);
    SvRV_set(sv, SvREFCNT_inc_simple_NN(SvRV(value)));
    SvROK_on(sv);
}

/* Gives a borrowed scalar back: when nothing but the slot holds it any
 * more, the reference it holds is dropped, so that it keeps no widget or
 * event object alive between calls. */
void LangReturnScalar(pTHX_ SV *sv) {
    if (SvREFCNT(sv) != 1 || !SvROK(sv)) return;
    SV *target = SvRV(sv);
    SvRV_set(sv, NULL);
    SvROK_off(sv);
    SvREFCNT_dec(target);
}

/* The two variables a binding's call localises, the slots their values
 * are copied into, and what the save stack keeps of one localisation: each
 * variable's glob (one reference held, none when the variable was left
 * alone) and the value it had. */
static SV *localSlots[2];
typedef struct LocalVars {
    GV *gv[2];
    SV *old[2];
} LocalVars;

/* Save-stack procedure: puts the variables' old values back (the newer
 * first, as two locals would) and gives the slots back. */
QV_HOT static void RestoreLocalVars(pTHX_ void *data) {
    LocalVars saved = *SSPTR(PTR2IV(data), LocalVars *); /* the stack may move below */
#pragma GCC unroll 2
    for (int i = 1; i >= 0; i--) {
        if (saved.gv[i] == NULL) continue;
        SV **sptr = &GvSVn(saved.gv[i]);
        SV *current = *sptr;
        *sptr = saved.old[i];
        SvREFCNT_dec(current);
        LangReturnScalar(aTHX_ localSlots[i]);
        SvREFCNT_dec((SV *)saved.gv[i]);
    }
}

/*
 * Localises $Qv::widget to the widget and $Qv::event to the event object
 * for the current Perl scope, each a copy of the value as an assignment to
 * a local variable makes (a value that is no reference leaves its variable
 * alone).  The copies live in slots of ours, so that a call makes and frees
 * no scalars for them; a variable with magic is localised the usual way.
 */
void LangLocalizeWidgetAndEvent(pTHX_ SV *widget, SV *eventObj) {
    GV **gvps[2] = {&widgetGv, &eventGv};
    static const char *const names[2] = {"Qv::widget", "Qv::event"};
    SV *values[2] = {widget, eventObj};
    I32 ix = SSNEWa(sizeof(LocalVars), MEM_ALIGNBYTES);
    LocalVars *saved = SSPTR(ix, LocalVars *);
#pragma GCC unroll 2
    for (int i = 0; i < 2; i++) {
        saved->gv[i] = NULL;
        if (values[i] == NULL || !SvROK(values[i])) continue;
        if (*gvps[i] == NULL) *gvps[i] = gv_fetchpv(names[i], GV_ADD, SVt_PV);
        SV **sptr = &GvSVn(*gvps[i]);
        if (SvMAGICAL(*sptr)) {
            LocalizeVar(aTHX_ gvps[i], names[i], values[i]);
            saved = SSPTR(ix, LocalVars *); /* the save stack may have moved */
            continue;
        }
        SV *slot = LangBorrowScalar(aTHX_ &localSlots[i]);
        LangSetScalar(aTHX_ slot, values[i]);
        saved->gv[i] = (GV *)SvREFCNT_inc_simple_NN((SV *)*gvps[i]);
        saved->old[i] = *sptr;
        *sptr = SvREFCNT_inc_simple_NN(slot);
    }
    SAVEDESTRUCTOR_X(RestoreLocalVars, INT2PTR(void *, ix));
}

const char *Lang_GetErrorCode(LangInterp *) {
    dTHX;
    warn("Lang_GetErrorCode not implemented");
    return "";
}

const char *Lang_GetErrorInfo(LangInterp *) {
    dTHX;
    warn("Lang_GetErrorInfo not implemented");
    return "";
}

void Lang_SetErrorCode(LangInterp *, const char *) {}
