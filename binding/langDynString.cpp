/*
 * Dynamic strings: growable texts for code that builds messages, list texts
 * and file names piece by piece.  A ZelDynString is one Arg slot, NULL while
 * the string is empty; the first append or read puts an empty Perl string
 * in it, which the dynamic string owns until it is freed or handed to an
 * interpreter's result.
 */
#include "langInt.h"

/* The string's value, made on first use; always a plain string. */
static SV *Text(pTHX_ ZelDynString *ds) {
    if (!ds->value) ds->value = newSVpvs("");
    else if (!SvPOK(ds->value)) sv_setpvs(ds->value, "");
    return ds->value;
}

/* Makes the string empty without releasing anything: for a string not yet
 * initialised, or whose value was handed elsewhere. */
void Zel_DynStringInit(ZelDynString *ds) { ds->value = NULL; }

/* The same as Zel_DynStringInit. */
void Zel_DynStringReset(ZelDynString *ds) { Zel_DynStringInit(ds); }

/* Releases the value and makes the string empty. */
void Zel_DynStringFree(ZelDynString *ds) {
    dTHX;
    SvREFCNT_dec(ds->value);
    ds->value = NULL;
}

/* Appends length bytes (-1: up to the NUL); returns the whole text, valid
 * until the string changes. */
char *Zel_DynStringAppend(ZelDynString *ds, const char *bytes, int length) {
    dTHX;
    SV *sv = Text(aTHX_ ds);
    if (bytes) sv_catpvn(sv, bytes, length < 0 ? strlen(bytes) : (STRLEN)length);
    return SvPVX(sv);
}

/* Appends text as a list element: a space first unless the string is empty,
 * and braces around a text holding white space.  Returns the whole text. */
char *Zel_DynStringAppendElement(ZelDynString *ds, const char *text) {
    dTHX;
    SV *sv = Text(aTHX_ ds);
    if (!text) text = "";
    if (SvCUR(sv) > 0) sv_catpvs(sv, " ");
    const char *p = text;
    while (*p && !isSPACE(*p)) p++;
    if (*p) {
        sv_catpvs(sv, "{");
        sv_catpv(sv, text);
        sv_catpvs(sv, "}");
    } else {
        sv_catpv(sv, text);
    }
    return SvPVX(sv);
}

/* The length in bytes; 0 for an empty string, which stays without value. */
int Zel_DynStringLength(ZelDynString *ds) { return ds->value && SvPOK(ds->value) ? (int)SvCUR(ds->value) : 0; }

/* The text ("" for an empty string, which then gets its value). */
char *Zel_DynStringValue(ZelDynString *ds) {
    dTHX;
    return SvPVX(Text(aTHX_ ds));
}

/* Cuts or extends the text to length bytes (a negative length counts as
 * 0); extended bytes are zero and a NUL follows the text. */
void Zel_DynStringSetLength(ZelDynString *ds, int length) {
    dTHX;
    SV *sv = Text(aTHX_ ds);
    STRLEN want = length > 0 ? (STRLEN)length : 0;
    STRLEN have = SvCUR(sv);
    char *bytes = SvGROW(sv, want + 1);
    if (want > have) Zero(bytes + have, want - have, char);
    SvCUR_set(sv, want);
    bytes[want] = '\0';
}

/* Makes the text the interpreter's result and frees the string. */
void Zel_DynStringToResult(LangInterp *interp, ZelDynString *ds) {
    dTHX;
    Zel_SetResultValue(interp, Text(aTHX_ ds));
    Zel_DynStringFree(ds);
}
