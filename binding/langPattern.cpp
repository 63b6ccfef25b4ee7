/*
 * Compiled patterns for the toolkit's searches (the text widget's search
 * command), over Perl's own regular-expression engine.  A pattern is
 * compiled once, matched against texts that may start inside a larger
 * subject (so that anchors see the whole subject), and after a match gives
 * the start and end of each group as pointers into the caller's subject.
 */
#include "langInt.h"

/* A compiled pattern and what its last match found. */
struct LangPattern {
    REGEXP *re;          /* one reference, ours */
    const char *subject; /* start of the subject of the last match */
    int matched;         /* did the last match succeed? */
};

/* Compiles ST(0) with the regexp flags ST(1) and returns the REGEXP's
 * address.  Called through Perl inside an eval, so that a bad pattern's
 * croak ends here and not the caller's statement. */
static XSPROTO(PatternCompileXS) {
    dXSARGS;
    if (items != 2) croak_xs_usage(cv, "pattern, flags");
    REGEXP *re = pregcomp(ST(0), (U32)SvUV(ST(1)));
    ST(0) = sv_2mortal(newSVuv(PTR2UV(re)));
    XSRETURN(1);
}

/* The anonymous XSUB around PatternCompileXS, made on first use and kept
 * (the toolkit runs in one Perl interpreter). */
static CV *Compiler(pTHX) {
    static CV *compiler;
    if (!compiler) compiler = newXS(NULL, PatternCompileXS, __FILE__);
    return compiler;
}

/* The REGEXP for pattern, or NULL with Perl's message in $@. */
static REGEXP *Compile(pTHX_ const char *pattern, int nocase) {
    dSP;
    REGEXP *re = NULL;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newSVpv(pattern, 0)));
    XPUSHs(sv_2mortal(newSVuv(nocase ? RXf_PMf_FOLD : 0)));
    PUTBACK;
    int n = call_sv((SV *)Compiler(aTHX), G_SCALAR | G_EVAL);
    SPAGAIN;
    SV *address = n == 1 ? POPs : &PL_sv_undef;
    if (!SvTRUE(ERRSV) && SvOK(address)) re = INT2PTR(REGEXP *, SvUV(address));
    PUTBACK;
    FREETMPS;
    LEAVE;
    return re;
}

/*
 * Compiles a pattern in Perl's syntax, ignoring case when nocase is non-zero.
 * A bad pattern gives NULL with Perl's message as the result.  The caller
 * frees the pattern with LangPatternFree.
 */
Lang_RegExp LangPatternCompile(LangInterp *interp, const char *pattern, int nocase) {
    dTHX;
    REGEXP *re = Compile(aTHX_ pattern ? pattern : "", nocase);
    if (!re) {
        if (interp) {
            SV *error = sv_2mortal(newSVsv(ERRSV));
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, SvPV_nolen(error), NULL);
        }
        return NULL;
    }
    Lang_RegExp compiled = (Lang_RegExp)Zel_MemAlloc(sizeof *compiled);
    compiled->re = re;
    return compiled;
}

/*
 * Matches the pattern against the length bytes at text; start is the
 * beginning of the whole subject, at or before text, that anchors and
 * look-behinds see (NULL: text itself).  Non-zero on a match, whose groups
 * LangPatternGroup then gives.  A caller that tries many places in one
 * long subject passes the length it already knows, so that no try
 * measures the rest of the subject again.
 */
int LangPatternExecLength(LangInterp *, Lang_RegExp pattern, const char *text, size_t length, const char *start) {
    dTHX;
    if (!start || start > text) start = text;
    STRLEN skip = (STRLEN)(text - start);
    STRLEN end = skip + length;
    ENTER;
    /* the engine reads the caller's text through a scalar that only lends
     * it (no copy: a search that tries many starts in a long line would
     * copy the line for each); group offsets count from start */
    SV *subject = newSV_type(SVt_PV);
    SvPV_set(subject, (char *)start);
    SvCUR_set(subject, end);
    SvLEN_set(subject, 0); /* not the scalar's to free */
    SvPOK_only(subject);
    SvREADONLY_on(subject);
    SAVEFREESV(subject);
    I32 found = pregexec(pattern->re, (char *)start + skip, (char *)start + end, (char *)start, 0, subject, 1);
    LEAVE;
    pattern->subject = start;
    pattern->matched = found != 0;
    return pattern->matched;
}

/* LangPatternExecLength over text up to its NUL. */
int LangPatternExec(LangInterp *interp, Lang_RegExp pattern, const char *text, const char *start) {
    return LangPatternExecLength(interp, pattern, text, strlen(text), start);
}

/* The start and end of group index (0: the whole match) of the last match,
 * as pointers into that match's subject; both NULL when the last match
 * failed or the group took no part in it. */
void LangPatternGroup(Lang_RegExp pattern, int index, const char **start, const char **end) {
    dTHX;
    *start = *end = NULL;
    if (!pattern || !pattern->matched || index < 0 || (U32)index > RX_NPARENS(pattern->re)) return;
    if (index > 0 && (U32)index > RX_LASTPAREN(pattern->re)) return;
    const regexp_paren_pair *group = &RX_OFFS(pattern->re)[index];
    if (group->start < 0 || group->end < 0) return;
    *start = pattern->subject + group->start;
    *end = pattern->subject + group->end;
}

/* Frees a compiled pattern; NULL does nothing. */
void LangPatternFree(Lang_RegExp pattern) {
    dTHX;
    if (!pattern) return;
    SvREFCNT_dec((SV *)pattern->re);
    Zel_MemFree(pattern);
}
