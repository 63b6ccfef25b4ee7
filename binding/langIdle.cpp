/*
 * Perl callbacks as idle callbacks: Qv::DoWhenIdle(widget, callback) runs
 * the callback once when the event loop is next idle, with $Qv::widget set
 * to the application's main widget; a failure becomes a background error.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"

typedef struct LangIdleRecord {
    LangInterp *interp; /* one reference held */
    LangCallback callback;
} LangIdleRecord;

static void LangIdleCallback(void *clientData) {
    dTHX;
    LangIdleRecord *rec = (LangIdleRecord *)clientData;
    LangInterp *interp = rec->interp;
    ENTER;
    SAVETMPS;
    Zel_ResetResult(interp);
    Lang_ClearErrorInfo(interp);
    SV **mainp = hv_fetchs((HV *)interp, ".", 0);
    if (mainp) LangLocalizeWidget(*mainp);
    SV *code = rec->callback;
    int status = LangPushCallback(interp, &code, NULL);
    if (status == ZEL_OK) {
        LangCallPerl(code, G_DISCARD | G_EVAL);
        status = LangEvalStatus(interp);
    }
    LangBackgroundStatus(interp, status, "Idle Callback");
    FREETMPS;
    LEAVE;
    LangCallbackFree(rec->callback);
    LangInterpRelease(interp);
    Zel_MemFree(rec);
}

XS(XS_Qv_DoWhenIdle) {
    dXSARGS;
    if (items != 2) croak("Usage $w->DoWhenIdle(callback)");
    LangCommandRecord *wrec = LangValueToRecord(ST(0), NULL, 0);
    if (!wrec || !wrec->interp || !wrec->qvwin) croak("Not a widget %s", LangValueToString(ST(0)));
    LangIdleRecord *rec = (LangIdleRecord *)Zel_MemAlloc(sizeof(LangIdleRecord));
    rec->interp = (LangInterp *)SvREFCNT_inc_simple_NN((SV *)wrec->interp);
    rec->callback = LangMakeCallback(ST(1));
    Zel_DoWhenIdle(LangIdleCallback, rec);
    XSRETURN_EMPTY;
}
