/*
 * The interpreter's result list: the values a command leaves for its
 * caller, kept as an array under the interpreter's "_QV_RESULT_" key.
 * Commands set, append and format results here; the dispatchers move them
 * onto Perl's stack, and callers that need a status text read them back.
 */
#include "langInt.h"

Arg Zel_GetObjResult(LangInterp *interp) { return (Arg)LangResultList(interp, 1); }

QV_HOT void Zel_ResetResult(LangInterp *interp) {
    AV *av = LangResultList(interp, 0);
    if (av && AvFILLp(av) >= 0) {
        dTHX;
        av_clear(av);
    }
}

/*
 * The result as one text: "" for none, the text of a single element, the
 * debug forms of several joined by blanks.  A merged text lives until the
 * end of the current Perl statement.
 */
const char *Zel_GetResult(LangInterp *interp) {
    dTHX;
    AV *av = LangResultList(interp, 0);
    SSize_t n = av ? av_len(av) + 1 : 0;
    if (n == 0) return "";
    if (n == 1) {
        SV **svp = av_fetch(av, 0, 0);
        return svp ? LangValueToString(*svp) : "";
    }
    char *merged = LangMergeValues((int)n, AvARRAY(av));
    SV *text = sv_2mortal(newSVpv(merged, 0));
    Zel_MemFree(merged);
    return SvPVX(text);
}

void Zel_AppendElement(LangInterp *interp, const char *text) {
    dTHX;
    LangTaintProper(aTHX_ "Zel_AppendElement");
    av_push(LangResultList(interp, 1), newSVpv(text, 0));
}

/* A value as it is stored in a result list: one reference of its own. */
static SV *ResultElement(pTHX_ Arg value) {
    if (!value) return newSV(0);
    if (SvTYPE(value) == SVt_PVAV) return newRV_inc(value);
    return SvREFCNT_inc_simple_NN(value);
}

void Zel_AppendResultValue(LangInterp *interp, Arg value) {
    dTHX;
    av_push(LangResultList(interp, 1), ResultElement(aTHX_ value));
}

/* Collapses the result into one element holding the list text, then appends
 * each text of the NULL-terminated list to it. */
int Zel_AppendToResult(LangInterp *interp, ...) {
    dTHX;
    Arg text = LangValueAsScalar((Arg)LangResultList(interp, 1));
    va_list ap;
    va_start(ap, interp);
    const char *piece;
    while ((piece = va_arg(ap, const char *))) sv_catpv(text, piece);
    va_end(ap);
    return 0;
}

void Zel_SetResultValue(LangInterp *interp, Arg value) {
    dTHX;
    AV *av = LangResultList(interp, 1);
    if (value && SvTYPE(value) == SVt_PVAV) {
        /* the value may be the result list itself: take the elements first */
        AV *src = (AV *)SvREFCNT_inc_simple_NN(value);
        SSize_t n = av_len(src) + 1;
        AV *copy = newAV();
        for (SSize_t i = 0; i < n; i++) {
            SV **svp = av_fetch(src, i, 0);
            av_push(copy, svp ? SvREFCNT_inc_simple_NN(*svp) : newSV(0));
        }
        av_clear(av);
        for (SSize_t i = 0; i < n; i++) av_push(av, SvREFCNT_inc_simple_NN(AvARRAY(copy)[i]));
        SvREFCNT_dec((SV *)copy);
        SvREFCNT_dec((SV *)src);
        return;
    }
    SV *element = ResultElement(aTHX_ value);
    if (AvFILLp(av) >= 0) av_clear(av);
    av_push(av, element);
}

void Zel_SetResultArg(LangInterp *interp, Arg value) { Zel_SetResultValue(interp, value); }

void Zel_FormatResult(LangInterp *interp, const char *format, ...) {
    dTHX;
    va_list ap;
    va_start(ap, format);
    SV *text = vnewSVpvf(format, &ap);
    va_end(ap);
    AV *av = LangResultList(interp, 1);
    av_clear(av);
    av_push(av, text);
}

/* Releases a block handed over with a result, honouring the markers. */
static void FreeResultBytes(char *bytes, Zel_FreeProc *freeProc) {
    if (freeProc == ZEL_STATIC || freeProc == ZEL_VOLATILE) return;
    if (freeProc == ZEL_DYNAMIC || freeProc == (Zel_FreeProc *)free)
        Zel_MemFree(bytes);
    else
        (*freeProc)(bytes);
}

void Lang_SetBinaryResult(LangInterp *interp, char *bytes, int length, Zel_FreeProc *freeProc) {
    dTHX;
    LangTaintProper(aTHX_ "Lang_SetBinaryResult");
    if (!bytes) {
        Zel_ResetResult(interp);
        return;
    }
    AV *av = LangResultList(interp, 1);
    SV *text = newSVpvn(bytes, length < 0 ? strlen(bytes) : (STRLEN)length);
    if (AvFILLp(av) >= 0) av_clear(av);
    av_push(av, text);
    FreeResultBytes(bytes, freeProc);
}

void Zel_SetResultString(LangInterp *interp, char *text, Zel_FreeProc *freeProc) {
    Lang_SetBinaryResult(interp, text, text ? (int)strlen(text) : 0, freeProc);
}

void Zel_IntResults(LangInterp *interp, int count, int append, ...) {
    dTHX;
    if (count == 0) {
        fputs("Zel_IntResults - No Results\n", stderr);
        abort();
    }
    if (!append) Zel_ResetResult(interp);
    AV *av = LangResultList(interp, 1);
    va_list ap;
    va_start(ap, append);
    for (int i = 0; i < count; i++) av_push(av, newSViv(va_arg(ap, int)));
    va_end(ap);
}

void Zel_DoubleResults(LangInterp *interp, int count, int append, ...) {
    dTHX;
    if (count == 0) {
        fputs("Zel_DoubleResults - No Results\n", stderr);
        abort();
    }
    if (!append) Zel_ResetResult(interp);
    AV *av = LangResultList(interp, 1);
    va_list ap;
    va_start(ap, append);
    for (int i = 0; i < count; i++) av_push(av, newSVnv(va_arg(ap, double)));
    va_end(ap);
}

/* Takes the result list out: a new reference to it, or undef. */
Arg Zel_ResultArg(LangInterp *interp) {
    dTHX;
    AV *av = LangResultList(interp, -1);
    return av ? newRV_noinc((SV *)av) : &PL_sv_undef;
}

/* Takes the result list out: its single element, or a reference to it. */
Arg LangScalarResult(LangInterp *interp) {
    dTHX;
    AV *av = LangResultList(interp, -1);
    if (!av) return &PL_sv_undef;
    if (av_len(av) == 0) {
        SV **svp = av_fetch(av, 0, 0);
        SV *only = svp ? SvREFCNT_inc_simple_NN(*svp) : &PL_sv_undef;
        SvREFCNT_dec((SV *)av);
        return only;
    }
    return newRV_noinc((SV *)av);
}

/* The saved form of an empty result, shared by every save of one: most
 * results are empty when a binding or a selection handler saves them, and
 * nothing ever adds to a saved list. */
static AV *EmptySaved(pTHX) {
    static AV *empty;
    if (empty == NULL) empty = newAV();
    return empty;
}

/* Saves the result away, holding the interpreter until it is restored. */
QV_HOT static Arg SaveResult(pTHX_ LangInterp **interp) {
    SvREFCNT_inc_simple_void_NN((SV *)*interp);
    AV *av = LangResultList(*interp, 0);
    if (av == NULL || AvFILLp(av) < 0) return SvREFCNT_inc_simple_NN((SV *)EmptySaved(aTHX));
    AV *saved = newAV();
    SSize_t n = av_len(av) + 1;
    for (SSize_t i = 0; i < n; i++) {
        SV **svp = av_fetch(av, i, 0);
        av_push(saved, svp ? SvREFCNT_inc_simple_NN(*svp) : newSV(0));
    }
    av_clear(av);
    return (Arg)saved;
}

/* Puts a saved result back and lets the interpreter go. */
QV_HOT static void RestoreResult(pTHX_ LangInterp **interp, Arg saved) {
    LangTaintProper(aTHX_ "LangRestoreResult");
    AV *av = LangResultList(*interp, 1);
    if (AvFILLp(av) >= 0) av_clear(av);
    AV *src = (AV *)saved;
    if (src == EmptySaved(aTHX)) {
        /* the common case of a binding: nothing to put back, and the shared
         * empty save keeps more references than this one */
        SvREFCNT((SV *)src)--;
        LangInterpRelease(*interp);
        return;
    }
    SSize_t n = av_len(src) + 1;
    for (SSize_t i = 0; i < n; i++) {
        SV **svp = av_fetch(src, i, 0);
        av_push(av, svp ? SvREFCNT_inc_simple_NN(*svp) : newSV(0));
    }
    SvREFCNT_dec(saved);
    LangInterpRelease(*interp);
}

Arg LangSaveResult(LangInterp **interp) {
    dTHX;
    return SaveResult(aTHX_ interp);
}

void LangRestoreResult(LangInterp **interp, Arg saved) {
    dTHX;
    RestoreResult(aTHX_ interp, saved);
}

/* The guard's Perl context is the one it was opened in. */
QV_HOT Arg LangGuardSaveResult(const LangGuard *guard, LangInterp **interp) {
    return SaveResult((PerlInterpreter *)guard->perl, interp);
}

QV_HOT void LangGuardRestoreResult(const LangGuard *guard, LangInterp **interp, Arg saved) {
    RestoreResult((PerlInterpreter *)guard->perl, interp, saved);
}
