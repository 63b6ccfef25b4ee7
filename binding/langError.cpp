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

void Lang_ClearErrorInfo(LangInterp *interp) {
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

int LangEvalStatusOf(pTHX_ LangInterp *interp) {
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

void LangLocalizeWidgetAndEvent(pTHX_ SV *widget, SV *eventObj) {
    LocalizeVar(aTHX_ &widgetGv, "Qv::widget", widget);
    LocalizeVar(aTHX_ &eventGv, "Qv::event", eventObj);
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
