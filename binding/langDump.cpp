/*
 * Readable forms of values, for debugging and for results of several
 * elements: LangDumpValue writes the form of any value into a Perl string,
 * LangMergeValues joins the forms of a vector into one text, and the dump
 * procedures print vectors and Perl's argument stack to standard error.
 *
 * Dumping never runs magic: a tied or special variable shows what it last
 * held, and printing a value cannot call back into a script.
 */
#include "langInt.h"

/* Perl's short names of its value types, by type number. */
static const char *const typeNames[] = {"NULL", "IV",   "NV",   "PV",   "INVLIST", "PVIV", "PVNV", "PVMG",
                                        "REGEXP", "PVGV", "PVLV", "PVAV", "PVHV",    "PVCV", "PVFM", "PVIO"};
#define TYPE_COUNT (int)(sizeof typeNames / sizeof typeNames[0])

/* Values nested deeper than this are shown as "..." (they are cycles). */
#define MAX_DUMP_DEPTH 32

static void Dump(pTHX_ SV *buffer, SV *sv, int verbose, int depth);

/* Appends the elements of av separated by ",", between open and close. */
static void DumpElements(pTHX_ SV *buffer, AV *av, const char *open, const char *close, int verbose,
                         int depth) {
    sv_catpv(buffer, open);
    SSize_t n = av_len(av) + 1;
    for (SSize_t i = 0; i < n; i++) {
        SV **svp = av_fetch(av, i, 0);
        if (i > 0) sv_catpvs(buffer, ",");
        Dump(aTHX_ buffer, svp ? *svp : NULL, verbose, depth);
    }
    sv_catpv(buffer, close);
}

/* Appends prefix and the full Perl name of a glob (or of a sub's glob). */
static void DumpName(pTHX_ SV *buffer, GV *gv, const char *prefix) {
    if (!gv) {
        sv_catpv(buffer, prefix);
        return;
    }
    SV *name = newSV(0);
    gv_efullname4(name, gv, prefix, TRUE);
    sv_catsv(buffer, name);
    SvREFCNT_dec(name);
}

/* Appends the form of sv; see LangDumpValue. */
static void Dump(pTHX_ SV *buffer, SV *sv, int verbose, int depth) {
    if (!sv) {
        sv_catpvs(buffer, "NULL");
        return;
    }
    if (++depth > MAX_DUMP_DEPTH) {
        sv_catpvs(buffer, "...");
        return;
    }
    svtype type = SvTYPE(sv);
    if (type == SVt_PVAV) {
        DumpElements(aTHX_ buffer, (AV *)sv, "(", ")", verbose, depth);
    } else if (SvROK(sv)) {
        SV *referent = SvRV(sv);
        if (SvTYPE(referent) == SVt_PVAV) {
            DumpElements(aTHX_ buffer, (AV *)referent, "[", "]", verbose, depth);
        } else if (SvTYPE(referent) == SVt_PVHV) {
            sv_catpvs(buffer, "{}");
        } else {
            sv_catpvs(buffer, "\\");
            Dump(aTHX_ buffer, referent, verbose, depth);
        }
    } else if (type == SVt_PVCV) {
        DumpName(aTHX_ buffer, CvGV((CV *)sv), "&");
    } else if (isGV_with_GP(sv)) {
        DumpName(aTHX_ buffer, (GV *)sv, "*");
    } else if (type == SVt_PVHV) {
        sv_catpvs(buffer, "{}");
    } else if (!SvOK(sv)) {
        sv_catpvs(buffer, "undef");
    } else {
        if (verbose && !SvPOK(sv)) sv_catpvf(buffer, "f=%08lX ", (unsigned long)SvFLAGS(sv));
        STRLEN len;
        const char *text = SvPV_nomg(sv, len);
        sv_catpvn(buffer, text, len);
    }
    if (verbose) sv_catpvf(buffer, "(%ld%s", (long)SvREFCNT(sv), SvTEMP(sv) ? "t)" : ")");
}

/*
 * Appends a readable form of value to the Perl string buffer: an array as
 * "(a,b)", a reference to an array as "[a,b]", a reference to a hash as
 * "{}", code and globs as "&" or "*" and their full names, "undef", another
 * reference as "\" and the referent, a scalar as its text, NULL as "NULL".
 * Verbose mode adds "f=<flags> " before a scalar without a string and
 * "(<reference count>)" ("t)" for a temporary) after every value.
 */
void LangDumpValue(Arg buffer, Arg value, int verbose) {
    dTHX;
    Dump(aTHX_ buffer, value, verbose, 0);
}

/* The plain forms of the elements joined by single spaces (a NULL element
 * adds nothing but its separator), as a new NUL-terminated text from
 * Zel_MemAlloc that the caller frees with Zel_MemFree. */
char *LangMergeValues(int count, Arg *vector) {
    dTHX;
    SV *buffer = newSVpvs("");
    for (int i = 0; i < count; i++) {
        if (i > 0) sv_catpvs(buffer, " ");
        if (vector[i]) Dump(aTHX_ buffer, vector[i], 0, 0);
    }
    char *text = (char *)Zel_MemAlloc((long)SvCUR(buffer) + 1);
    memcpy(text, SvPVX(buffer), SvCUR(buffer));
    SvREFCNT_dec(buffer);
    return text;
}

/* Prints "label (count):" and a line per non-NULL element to standard
 * error: index, address, Perl type, flags and the verbose form. */
void LangDumpVec(const char *label, int count, Arg *vector) {
    dTHX;
    PerlIO *err = PerlIO_stderr();
    PerlIO_printf(err, "%s (%d):\n", label, count);
    SV *form = newSV(0);
    for (int i = 0; i < count; i++) {
        SV *sv = vector[i];
        if (!sv) continue;
        int type = (int)SvTYPE(sv);
        sv_setpvs(form, "");
        Dump(aTHX_ form, sv, 1, 0);
        PerlIO_printf(err, "%2d ", i);
        PerlIO_printf(err, "0x%p %4s f=%08lx %s\n", (void *)sv, type < TYPE_COUNT ? typeNames[type] : "?",
                      (unsigned long)SvFLAGS(sv), SvPVX(form));
    }
    SvREFCNT_dec(form);
}

/* Prints Perl's whole argument stack as LangDumpVec does, labelled "stack". */
void DumpStack(void) {
    dTHX;
    LangTaintProper(aTHX_ "DumpStack");
    LangDumpVec("stack", (int)(PL_stack_sp - PL_stack_base), PL_stack_base + 1);
}

/* Writes printf-style text to standard error. */
void LangDebugPrint(const char *format, ...) {
    dTHX;
    va_list ap;
    va_start(ap, format);
    PerlIO_vprintf(PerlIO_stderr(), format, ap);
    va_end(ap);
}
