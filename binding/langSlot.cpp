/*
 * Slot setters.  A slot is an Arg variable owned by a record (an option
 * value in a widget record, a result element); it owns one reference to the
 * value it holds, or holds NULL.  Each setter replaces the value or updates
 * it in place and returns the value now in the slot.
 *
 * A value is updated in place only when it is a writable scalar, so that a
 * variable shared with a script (or tied to one) sees the new content and
 * its set-magic runs; read-only values (Perl's shared undefined value among
 * them) and aggregates are replaced instead.
 */
#include "langInt.h"

/* Can the slot's value take new content in place? */
static int Writable(SV *sv) { return sv && !SvREADONLY(sv) && SvTYPE(sv) < SVt_PVAV; }

/* Makes sv the slot's value: sv's reference passes to the slot, the old
 * value loses the slot's. */
static SV *Replace(pTHX_ Arg *slot, SV *sv) {
    SV *old = *slot;
    *slot = sv;
    SvREFCNT_dec(old);
    return sv;
}

/* LangSetString without the taint check. */
static Arg SetString(pTHX_ Arg *slot, const char *text) {
    if (!text) return Replace(aTHX_ slot, SvREFCNT_inc_simple_NN(&PL_sv_undef));
    if (Writable(*slot)) {
        sv_setpv_mg(*slot, text);
        return *slot;
    }
    return Replace(aTHX_ slot, newSVpv(text, 0));
}

/*
 * Sets the slot to a text: a writable value takes it in place (set-magic
 * runs), any other slot gets a new string value.  NULL releases the value
 * and leaves Perl's shared undefined value in the slot.
 */
Arg LangSetString(Arg *slot, const char *text) {
    dTHX;
    LangTaintProper(aTHX_ "LangSetString");
    return SetString(aTHX_ slot, text);
}

/* As LangSetString, but an empty text counts as NULL. */
Arg LangSetDefault(Arg *slot, const char *text) {
    dTHX;
    LangTaintProper(aTHX_ "LangSetDefault");
    return SetString(aTHX_ slot, text && *text ? text : NULL);
}

/*
 * Sets the slot to value (NULL: Perl's undefined value; an array: a new
 * reference to it).  A magical scalar in the slot is assigned to in place,
 * with its set-magic; otherwise the slot holds value itself with one more
 * reference.
 */
Arg LangSetArg(Arg *slot, Arg value) {
    dTHX;
    LangTaintProper(aTHX_ "LangSetArg");
    if (!value) value = &PL_sv_undef;
    if (SvTYPE(value) == SVt_PVAV) value = sv_2mortal(newRV_inc(value));
    SV *old = *slot;
    if (old && SvMAGICAL(old) && SvTYPE(old) < SVt_PVAV) {
        sv_setsv_mg(old, value);
        return old;
    }
    return Replace(aTHX_ slot, SvREFCNT_inc_simple_NN(value));
}

/* Sets the slot to an integer: in place for a writable value (set-magic
 * runs), else a new integer value. */
Arg LangSetInt(Arg *slot, int number) {
    dTHX;
    LangTaintProper(aTHX_ "LangSetInt");
    if (Writable(*slot)) {
        sv_setiv_mg(*slot, number);
        return *slot;
    }
    return Replace(aTHX_ slot, newSViv(number));
}

/* Sets the slot to a double, as LangSetInt does. */
Arg LangSetDouble(Arg *slot, double number) {
    dTHX;
    LangTaintProper(aTHX_ "LangSetDouble");
    if (Writable(*slot)) {
        sv_setnv_mg(*slot, number);
        return *slot;
    }
    return Replace(aTHX_ slot, newSVnv(number));
}
