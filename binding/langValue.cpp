/*
 * Values of the Lang layer: every value a command procedure receives, keeps
 * or returns is a Perl scalar (an Arg).  This unit makes values, counts their
 * references, attaches records to them, sets and reads them as integers,
 * doubles, booleans and texts, and gives the text of any value.  Lists live
 * in langList.cpp and slots (Arg variables owned by records) in langSlot.cpp.
 *
 * Forcing a value into scalar form changes it in place: an array becomes a
 * one-element array holding its list text, a reference to an array becomes
 * the list text.  Read-only values are never changed; they give a temporary.
 */
#include <cmath>
#include <limits.h>
#include <strings.h>
#include "langInt.h"
#include "qvWindow.h"

/* After get-magic a magical value keeps its flags in Perl's private bits. */
#define HAS_STRING(sv) (SvGMAGICAL(sv) ? SvPOKp(sv) : SvPOK(sv))
#define HAS_INTEGER(sv) (SvGMAGICAL(sv) ? SvIOKp(sv) : SvIOK(sv))
#define HAS_DOUBLE(sv) (SvGMAGICAL(sv) ? SvNOKp(sv) : SvNOK(sv))

/* With taint checks on, lets Perl refuse a tainted current statement.  The
 * text "tainted" is Perl's message; who names the refusing procedure. */
void LangTaintProper(pTHX_ const char *who) {
    if (TAINTING_get) taint_proper(NULL, who); /* Perl's own "Insecure dependency in <who>" */
}

/* ---- creation and reference counting ---- */

/* A new integer scalar with one reference, owned by the caller. */
Arg Zel_ValueNewInt(int value) {
    dTHX;
    return newSViv(value);
}

/* A new string scalar of length bytes (-1: up to the NUL), owned by the caller. */
Arg Zel_ValueNewString(const char *bytes, int length) {
    dTHX;
    if (!bytes) return newSVpvs("");
    return newSVpvn(bytes, length < 0 ? strlen(bytes) : (STRLEN)length);
}

/* A new string scalar of the whole NUL-terminated text (NULL: undefined). */
Arg LangNewStringValue(const char *text) {
    dTHX;
    return text ? newSVpv(text, 0) : newSV(0);
}

/* A new undefined scalar. */
Arg LangNewScalar(void) {
    dTHX;
    return newSV(0);
}

/* What a vector element becomes when stored in an array: a Perl array is
 * stored as a new reference to it, NULL as a new undefined value, anything
 * else with one more reference. */
static SV *ArrayElement(pTHX_ Arg value) {
    if (!value) return newSV(0);
    if (SvTYPE(value) == SVt_PVAV) return newRV_inc(value);
    return SvREFCNT_inc_simple_NN(value);
}

/* A new Perl array (the array itself, one reference, the caller's) holding
 * the count elements; the vector keeps its own references. */
Arg LangArrayFromVector(int count, Arg *vector) {
    dTHX;
    AV *av = newAV();
    if (count > 0) av_extend(av, count - 1);
    for (int i = 0; i < count; i++) av_push(av, ArrayElement(aTHX_ vector[i]));
    return (Arg)av;
}

/* A new list value: a reference to a new array of the count elements. */
Arg Zel_ListNew(int count, Arg *vector) {
    dTHX;
    return newRV_noinc(LangArrayFromVector(count, vector));
}

/* A new string scalar: the texts of the elements with no separator. */
Arg Zel_ConcatValues(int count, Arg *vector) {
    dTHX;
    SV *sv = newSVpvs("");
    for (int i = 0; i < count; i++) sv_catpv(sv, LangValueToString(vector[i]));
    return sv;
}

/* A new reference to value that takes over the caller's reference to it
 * (NULL: a reference to a new undefined value). */
Arg LangMakeRef(Arg value) {
    dTHX;
    return newRV_noinc(value ? value : newSV(0));
}

/* Blesses the reference into package, making the package when missing;
 * anything but a reference is left alone. */
void LangBlessInto(const char *package, Arg ref) {
    dTHX;
    if (ref && SvROK(ref)) sv_bless(ref, gv_stashpv(package, GV_ADD));
}

/* Adds one reference; NULL is allowed and returned. */
Arg Zel_ValueRefIncr(Arg value) {
    dTHX;
    return SvREFCNT_inc(value);
}

/* Drops one reference; NULL does nothing. */
void Zel_ValueRefDecr(Arg value) {
    dTHX;
    SvREFCNT_dec(value);
}

/*
 * Asking whether a value is undefined reads it, and the conversion that
 * follows must not read it again (a tied scalar's FETCH would run twice):
 * inside a command (Call_Qv gives each one a slot) LangValueIsUndef leaves
 * the value it read through get-magic in the slot, and the command's next
 * read through LangReadMagic takes that read over if it is of the same
 * value.  Any read empties the slot, so only the very next one is spared.
 * Outside a command there is no slot and every read runs the magic.
 */
SV **langReadSlot;

/* The next read of sv, assigned through the binding, runs its magic again. */
void LangForgetRead(SV *sv) {
    if (langReadSlot && *langReadSlot == sv) *langReadSlot = NULL;
}

/* 1 when the value is NULL or a scalar without defined content, read
 * through its get-magic (which the next read in the command takes over, see
 * LangReadMagic); arrays, hashes and code count as defined. */
int LangValueIsUndef(Arg value) {
    dTHX;
    if (!value) return 1;
    if (SvTYPE(value) >= SVt_PVAV) return 0;
    LangReadMagic(aTHX_ value);
    if (langReadSlot && SvGMAGICAL(value)) *langReadSlot = value;
    return SvOK(value) ? 0 : 1;
}

/* A zero-filled vector of count values (each NULL), from Zel_MemAlloc. */
Arg *LangAllocVec(int count) {
    dTHX;
    LangTaintProper(aTHX_ "LangAllocVec");
    return (Arg *)Zel_MemAlloc((long)(count > 0 ? count : 0) * (long)sizeof(Arg));
}

/* Drops one reference of each non-NULL element, then frees the vector. */
void LangFreeVec(int count, Arg *vector) {
    dTHX;
    LangTaintProper(aTHX_ "LangFreeVec");
    if (!vector) return;
    for (int i = 0; i < count; i++) SvREFCNT_dec(vector[i]);
    Zel_MemFree(vector);
}

/* ---- record values ---- */

/*
 * A string scalar whose bytes are a plain record of size bytes.  Given bytes
 * it is a read-only copy of them; given NULL it is size zero bytes that the
 * caller fills in through SvPVX.  One reference, the caller's.
 */
Arg LangRecordValue(const void *bytes, size_t size) {
    dTHX;
    SV *sv;
    if (bytes) {
        sv = newSVpvn((const char *)bytes, size);
        SvREADONLY_on(sv);
        return sv;
    }
    sv = newSV(size ? size : 1); /* room for size bytes and a NUL */
    Zero(SvPVX(sv), size + 1, char);
    SvCUR_set(sv, size);
    SvPOK_only(sv);
    return sv;
}

/* Recomputes sv's magic flags as Perl does, except that record magic alone
 * (ext magic without a vtable) does not mark the value as magical: hashes
 * carrying a record stay as fast as plain ones, and slot setters do not take
 * a widget for a magical variable. */
static void SetMagicFlags(pTHX_ SV *sv) {
    SvRMAGICAL_off(sv);
    mg_magical(sv);
    for (MAGIC *mg = SvMAGIC(sv); mg; mg = mg->mg_moremagic)
        if (mg->mg_type != PERL_MAGIC_ext || mg->mg_virtual) return; /* other magic: Perl's flags stand */
    SvRMAGICAL_off(sv);
}

/* Attaches the record value to target (a hash or scalar) as ext magic; the
 * magic holds its own reference to the record, the caller keeps theirs.
 * The newest record is the one found first. */
void LangAttachRecord(Arg target, Arg record) {
    dTHX;
    sv_magicext(target, record, PERL_MAGIC_ext, NULL, NULL, 0);
    SetMagicFlags(aTHX_ target);
}

/* ---- scalar form and text ---- */

/*
 * Forces scalar form (see the unit comment) and returns the scalar to read
 * or set: the value itself, the new only element of an array, or for a
 * read-only value that would have to change, a new temporary.  NULL stays
 * NULL.
 */
Arg LangValueAsScalar(Arg value) {
    dTHX;
    if (!value || SvTYPE(value) > SVt_PVAV) return value; /* hashes, code: no scalar form */
    LangReadMagic(aTHX_ value);
    if (SvTYPE(value) == SVt_PVAV) {
        /* a list of one plain string that only the list holds is its own
         * text already: appending to a result then costs the piece, not a
         * copy of all the text before it */
        SV **only = AvFILLp((AV *)value) == 0 ? AvARRAY((AV *)value) : NULL;
        if (only && *only && SvREFCNT(*only) == 1 && !SvROK(*only) && !SvMAGICAL(*only) && !SvREADONLY(*only) &&
            SvPOK(*only))
            return *only;
        SV *text = newSV(0);
        LangArrayToString(text, (AV *)value);
        av_clear((AV *)value);
        av_push((AV *)value, text);
        return text;
    }
    if (SvROK(value) && SvTYPE(SvRV(value)) == SVt_PVAV) {
        /* the array must outlive the reference that the text overwrites */
        AV *av = (AV *)sv_2mortal(SvREFCNT_inc_simple_NN(SvRV(value)));
        if (SvREADONLY(value)) value = sv_newmortal();
        LangArrayToString(value, av);
        return value;
    }
    if (!SvOK(value)) {
        if (SvREADONLY(value)) value = sv_newmortal();
        sv_setpvs(value, "");
    }
    return value;
}

/* The text of a blessed hash (a widget or named object): its "_QvValue_"
 * entry, else its window's path name (then remembered as "_QvValue_"),
 * else its object name; NULL when it has none of these. */
static const char *ObjectText(pTHX_ HV *hv) {
    SV **svp = hv_fetchs(hv, LANG_VALUE_KEY, 0);
    if (svp && *svp && SvOK(*svp)) return LangValueToString(*svp);
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ (SV *)hv);
    if (!rec) return NULL;
    if (rec->qvwin && rec->qvwin->pathName) {
        SV *path = newSVpv(rec->qvwin->pathName, 0);
        (void)hv_stores(hv, LANG_VALUE_KEY, path);
        return SvPVX(path);
    }
    if (rec->image) return LangValueToString(rec->image);
    return NULL;
}

/* The name of a named object that nobody blessed (the image command hands
 * bitmap images out so), so that the value a query gave back names the
 * object again; NULL for any other hash. */
static const char *NamedObjectText(pTHX_ HV *hv) {
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ (SV *)hv);
    return rec && !rec->qvwin && rec->image ? LangValueToString(rec->image) : NULL;
}

/* Perl's own text for a scalar; the empty text for one without defined
 * content (no "uninitialized" warning) and for arrays, hashes and code. */
static const char *PerlText(pTHX_ SV *sv) {
    if (SvTYPE(sv) >= SVt_PVAV) return "";
    if (!SvOK(sv)) return "";
    return SvPV_nomg_nolen(sv);
}

/*
 * The text of any value; it belongs to the value (or lives until the end of
 * the current Perl statement) and must not be freed.  NULL gives "".  Get-
 * magic runs once.  A blessed widget or object gives its path or name, and
 * so does an unblessed named object.
 */
const char *LangValueToString(Arg value) {
    dTHX;
    if (!value) return "";
    LangReadMagic(aTHX_ value);
    if (HAS_STRING(value)) return SvPVX(value);
    if (SvROK(value)) {
        SV *referent = SvRV(value);
        svtype type = SvTYPE(referent);
        if (type == SVt_PVCV || type == SVt_PVAV) return SvPV_nomg_nolen(value);
        if (SvOBJECT(referent)) {
            if (type == SVt_PVHV) {
                const char *text = ObjectText(aTHX_ (HV *)referent);
                if (text) return text;
            } else if (SvPOK(referent)) {
                return SvPVX(referent);
            } else {
                LangDumpVec("Odd object type", 1, &value);
            }
        } else if (type == SVt_PVHV) {
            const char *name = NamedObjectText(aTHX_ (HV *)referent);
            if (name) return name;
        }
    }
    return PerlText(aTHX_ value);
}

/* ---- setters ---- */

/* Each setter forces scalar form, sets the scalar and runs its set-magic.
 * NULL values are ignored; a read-only value croaks as Perl does. */

/* Stores an integer. */
void Zel_ValueSetInt(Arg value, int number) {
    dTHX;
    if (!(value = LangValueAsScalar(value))) return;
    sv_setiv_mg(value, number);
}

/* Stores a long integer. */
void Zel_ValueSetLong(Arg value, long number) {
    dTHX;
    if (!(value = LangValueAsScalar(value))) return;
    sv_setiv_mg(value, number);
}

/* Stores a double. */
void Zel_ValueSetDouble(Arg value, double number) {
    dTHX;
    if (!(value = LangValueAsScalar(value))) return;
    sv_setnv_mg(value, number);
}

/* Stores 1 for a non-zero flag, else 0. */
void Zel_ValueSetBoolean(Arg value, int flag) {
    dTHX;
    if (!(value = LangValueAsScalar(value))) return;
    sv_setiv_mg(value, flag ? 1 : 0);
}

/* Sets length bytes (-1: up to the NUL). */
void Zel_ValueSetString(Arg value, const char *bytes, int length) {
    dTHX;
    if (!(value = LangValueAsScalar(value))) return;
    if (!bytes) bytes = "";
    sv_setpvn_mg(value, bytes, length < 0 ? strlen(bytes) : (STRLEN)length);
}

/* Appends length bytes (-1: up to the NUL). */
void Zel_ValueAppend(Arg value, const char *bytes, int length) {
    dTHX;
    if (!(value = LangValueAsScalar(value)) || !bytes) return;
    sv_catpvn_mg(value, bytes, length < 0 ? strlen(bytes) : (STRLEN)length);
}

/* Appends each text of the NULL-terminated argument list; returns 0. */
int Zel_ValueAppendStrings(Arg value, ...) {
    va_list ap;
    va_start(ap, value);
    const char *text;
    while ((text = va_arg(ap, const char *))) Zel_ValueAppend(value, text, -1);
    va_end(ap);
    return 0;
}

/* ---- getters ---- */

/* Makes before, the value's text and after the result (when there is an
 * interpreter); returns 1. */
static int ValueMessage(LangInterp *interp, Arg value, const char *before, const char *after) {
    if (interp) {
        dTHX;
        SV *text = sv_2mortal(newSVpv(LangValueToString(value), 0));
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, before, SvPVX(text), after, NULL);
    }
    return ZEL_ERROR;
}

/* "'text' isn't numeric". */
static int NotNumeric(LangInterp *interp, Arg value) { return ValueMessage(interp, value, "'", "' isn't numeric"); }

/* "integer "text" is out of range": a value Perl takes for a number that
 * is none (nan). */
static int OutOfRange(LangInterp *interp, Arg value) {
    return ValueMessage(interp, value, "integer \"", "\" is out of range");
}

/*
 * The numeric getters: 0 with the number in *out, or 1 with *out 0 and the
 * non-numeric message as result.  A value counts as a number exactly when
 * Perl's own numeric test accepts it; a number already cached in the scalar
 * is used as it is; a fraction is cut towards zero, and a number past the
 * range asked for is held to its nearest end, never wrapped (Perl would
 * give a wrapped integer for a double or an unsigned value past a long);
 * nan is no integer at all.
 */
int Zel_ValueGetLong(LangInterp *interp, Arg value, long *out) {
    dTHX;
    Arg sv = LangValueAsScalar(value);
    *out = 0;
    if (!sv || !(HAS_INTEGER(sv) || looks_like_number(sv))) return NotNumeric(interp, sv);
    if (!HAS_INTEGER(sv)) {
        NV nv = SvNV_nomg(sv);
        if (std::isnan(nv)) return OutOfRange(interp, sv);
        if (nv >= 9223372036854775808.0) *out = LONG_MAX;
        else if (nv < -9223372036854775808.0) *out = LONG_MIN;
        else *out = (long)SvIV_nomg(sv);
    } else {
        *out = SvIsUV(sv) && SvUVX(sv) > (UV)LONG_MAX ? LONG_MAX : (long)SvIV_nomg(sv);
    }
    return ZEL_OK;
}

/* Zel_ValueGetLong, held to an int's range. */
int Zel_ValueGetInt(LangInterp *interp, Arg value, int *out) {
    long number;
    int status = Zel_ValueGetLong(interp, value, &number);
    *out = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : (int)number;
    return status;
}

/* As Zel_ValueGetLong, for a double; a double cached in the scalar is
 * taken first. */
int Zel_ValueGetDouble(LangInterp *interp, Arg value, double *out) {
    dTHX;
    Arg sv = LangValueAsScalar(value);
    if (sv && (HAS_DOUBLE(sv) || looks_like_number(sv))) {
        *out = (double)SvNV_nomg(sv);
        return ZEL_OK;
    }
    *out = 0.0;
    return NotNumeric(interp, sv);
}

/* The words a boolean text may be, by the flag they give. */
static const struct {
    const char *word;
    int flag;
} booleanWords[] = {{"y", 1}, {"yes", 1}, {"true", 1}, {"on", 1}, {"n", 0}, {"no", 0}, {"false", 0}, {"off", 0}};

/*
 * A boolean: a text equal (ignoring case) to one of the words above gives
 * that word's flag; anything else takes Perl's truth value.  Always 0.
 */
int Zel_ValueGetBoolean(LangInterp *, Arg value, int *out) {
    dTHX;
    Arg sv = LangValueAsScalar(value);
    if (!sv) {
        *out = 0;
        return ZEL_OK;
    }
    if (HAS_STRING(sv)) {
        const char *text = SvPVX(sv);
        for (size_t i = 0; i < sizeof booleanWords / sizeof booleanWords[0]; i++)
            if (strcasecmp(text, booleanWords[i].word) == 0) {
                *out = booleanWords[i].flag;
                return ZEL_OK;
            }
    }
    *out = SvTRUE_nomg(sv) ? 1 : 0;
    return ZEL_OK;
}

/*
 * The text of a value and, when length is given, its length.  An array or a
 * reference to one is first forced to scalar form (the value changes); a
 * string gives its bytes and stored length, anything else its
 * LangValueToString text.  NULL gives "".
 */
const char *Zel_ValueGetString(Arg value, int *length) {
    dTHX;
    const char *text = "";
    STRLEN len = 0;
    if (value) {
        if (SvTYPE(value) == SVt_PVAV || (SvROK(value) && SvTYPE(SvRV(value)) == SVt_PVAV))
            value = LangValueAsScalar(value);
        if (!SvGMAGICAL(value) && SvPOK(value)) {
            text = SvPVX(value);
            len = SvCUR(value);
        } else {
            text = LangValueToString(value);
            len = strlen(text);
        }
    }
    if (length) *length = (int)len;
    return text;
}

/* The conversions under the names the option and command code uses. */
int Zel_ArgToInt(LangInterp *interp, Arg value, int *out) { return Zel_ValueGetInt(interp, value, out); }

int Zel_ArgToDouble(LangInterp *interp, Arg value, double *out) { return Zel_ValueGetDouble(interp, value, out); }

int Zel_ArgToBoolean(LangInterp *interp, Arg value, int *out) { return Zel_ValueGetBoolean(interp, value, out); }

/* Zel_ValueGetInt of a NUL-terminated text, through a value made and
 * released here. */
int Zel_StringToInt(LangInterp *interp, const char *text, int *out) {
    dTHX;
    SV *sv = newSVpv(text ? text : "", 0);
    int status = Zel_ValueGetInt(interp, sv, out);
    SvREFCNT_dec(sv);
    return status;
}

/* ---- comparison ---- */

/* The text of a plain scalar for comparison, without warnings for undef. */
static const char *CompareText(pTHX_ SV *sv, STRLEN *len) {
    if (!SvOK(sv)) {
        *len = 0;
        return "";
    }
    return SvPV(sv, *len);
}

static int DeepEqual(pTHX_ SV *a, SV *b, int depth);

/* Deep comparison of two arrays: same length, same elements (missing
 * elements match only missing ones). */
static int ArraysEqual(pTHX_ AV *a, AV *b, int depth) {
    SSize_t n = av_len(a);
    if (n != av_len(b)) return 0;
    for (SSize_t i = 0; i <= n; i++) {
        SV **pa = av_fetch(a, i, 0);
        SV **pb = av_fetch(b, i, 0);
        if (!pa || !pb) {
            if (pa || pb) return 0;
            continue;
        }
        if (!DeepEqual(aTHX_ *pa, *pb, depth)) return 0;
    }
    return 1;
}

/*
 * 1 when a and b are deeply equal: the same value; or values of the same
 * Perl type that are plain scalars with equal texts (references: equal
 * referents); or arrays with equal elements.  Other types (hashes, code,
 * globs, magical or blessed scalars) are equal only to themselves.
 */
int LangDeepEqual(Arg a, Arg b) {
    dTHX;
    return DeepEqual(aTHX_ a, b, 0);
}

/* Nesting deeper than this is taken for a cycle, and unequal. */
#define MAX_DEPTH 100

static int DeepEqual(pTHX_ SV *a, SV *b, int depth) {
    if (a == b) return 1;
    if (!a || !b || SvTYPE(a) != SvTYPE(b) || ++depth > MAX_DEPTH) return 0;
    svtype type = SvTYPE(a);
    if (type == SVt_PVAV) return ArraysEqual(aTHX_ (AV *)a, (AV *)b, depth);
    if (type > SVt_PVNV || SvMAGICAL(a) || SvMAGICAL(b) || SvOBJECT(a) || SvOBJECT(b)) return 0;
    if (SvROK(a) && SvROK(b)) return DeepEqual(aTHX_ SvRV(a), SvRV(b), depth);
    STRLEN la, lb;
    const char *ta = CompareText(aTHX_ a, &la);
    const char *tb = CompareText(aTHX_ b, &lb);
    return la == lb && memcmp(ta, tb, la) == 0;
}

/* Concatenation in the command-language sense is not supported here: any
 * call is a programming error that ends the process. */
void Zel_ConcatObj(void) {
    fputs("Zel_ConcatObj Not Implemented\n", stderr);
    fflush(stderr);
    abort();
}
