/*
 * Argument helpers that several probe units share.  Needs Perl's headers
 * and qvLang.h first.
 */
#ifndef QV_PROBE_ARGS_H
#define QV_PROBE_ARGS_H

/* A window record handed to Perl as its address. */
static inline QvWindow *WinArg(pTHX_ SV *sv) {
    IV address = SvIV(sv);
    if (address == 0) croak("no window");
    return INT2PTR(QvWindow *, address);
}

/* An interpreter reference, or undef for none. */
static inline LangInterp *OptInterpArg(pTHX_ SV *ref) {
    if (!SvOK(ref)) return NULL;
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

#endif
