/*
 * Lists of the Lang layer.  A list value is a reference to a Perl array; a
 * Perl array itself is taken as a list too.  Any other value becomes a list
 * by splitting its text (the Perl procedure Qv::SplitString does the
 * splitting); a list becomes a text by joining its elements with spaces,
 * bracing those that hold white space.  Table lookup and the usage message,
 * both built on values and lists, live here as well.
 *
 * Converting a writable value to list form changes it in place into a
 * reference to the new array, so that the next call finds the list at once.
 */
#include "langInt.h"

/* Lists nested deeper than this are taken for cycles: their elements give
 * Perl's text for the reference instead of a list text. */
#define MAX_LIST_DEPTH 100

/* Is sv a reference to an array? */
static int IsArrayRef(SV *sv) { return SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVAV; }

/* Does av keep its elements behind magic (a tied array, or one of Perl's
 * match arrays), with nothing in its own storage? */
static int ElementsBehindMagic(pTHX_ AV *av) {
    return SvRMAGICAL(av) && (mg_find((SV *)av, PERL_MAGIC_tied) || mg_find((SV *)av, PERL_MAGIC_regdata));
}

/* The array to read av's elements from: av itself, or for an array that
 * keeps them behind magic a temporary copy read through it (its size once,
 * each element once), whose storage holds every element. */
static AV *ReadableArray(pTHX_ AV *av) {
    if (!ElementsBehindMagic(aTHX_ av)) return av;
    SSize_t n = av_len(av) + 1;
    AV *copy = (AV *)sv_2mortal((SV *)newAV());
    if (n > 0) av_extend(copy, n - 1);
    for (SSize_t i = 0; i < n; i++) {
        SV **svp = av_fetch(av, i, 0);
        av_store(copy, i, svp && *svp ? newSVsv(*svp) : newSV(0));
    }
    return copy;
}

/* Appends sv to av, whose reference passes to av (a tied array's PUSH
 * takes a copy, so the reference is given back at the end of the
 * statement). */
static void PushElement(pTHX_ AV *av, SV *sv) {
    if (ElementsBehindMagic(aTHX_ av)) sv_2mortal(sv);
    av_push(av, sv);
}

static int HasSpace(const char *text) {
    for (; *text; text++)
        if (isSPACE(*text)) return 1;
    return 0;
}

static void ListText(pTHX_ SV *target, AV *av, int depth);

/* The text an element contributes to a list text, before bracing. */
static const char *ElementText(pTHX_ SV *element, int depth) {
    if (IsArrayRef(element) && depth < MAX_LIST_DEPTH) {
        SV *inner = sv_newmortal();
        ListText(aTHX_ inner, (AV *)SvRV(element), depth + 1);
        return SvPV_nolen(inner);
    }
    return LangValueToString(element);
}

/* Sets target to the list text of av (see LangArrayToString). */
static void ListText(pTHX_ SV *target, AV *av, int depth) {
    av = ReadableArray(aTHX_ av);
    SSize_t n = av_len(av) + 1;
    if (n == 1) {
        SV **svp = av_fetch(av, 0, 0);
        if (svp && *svp) {
            /* one element stands for itself (a number stays a number, an
             * object stays the object); a plain nested list gives its text */
            if (IsArrayRef(*svp) && !SvOBJECT(SvRV(*svp)) && depth < MAX_LIST_DEPTH)
                ListText(aTHX_ target, (AV *)SvRV(*svp), depth + 1);
            else
                sv_setsv(target, *svp);
            return;
        }
    }
    SV *text = sv_2mortal(newSVpvs(""));
    int added = 0; /* elements joined so far */
    for (SSize_t i = 0; i < n; i++) {
        SV **svp = av_fetch(av, i, 0);
        if (!svp || !*svp) continue;
        const char *element = ElementText(aTHX_ *svp, depth);
        if (added++) sv_catpvs(text, " ");
        if (HasSpace(element)) {
            sv_catpvs(text, "{");
            sv_catpv(text, element);
            sv_catpvs(text, "}");
        } else {
            sv_catpv(text, element);
        }
    }
    sv_setsv(target, text);
}

/*
 * Sets target to the list text of array: "" for no elements; the one
 * element itself when there is one (an element that is an unblessed list
 * gives that list's text); else the elements' texts separated by single spaces, each
 * braced when it holds white space, missing elements skipped and elements
 * that are lists giving their list text.
 */
void LangArrayToString(Arg target, AV *array) {
    dTHX;
    ListText(aTHX_ target, array, 0);
}

/* Splits the text of value into a new array (one reference, the caller's);
 * NULL, with Perl's error as result, when the text is no list. */
static AV *SplitValue(pTHX_ LangInterp *interp, SV *value) {
    int count;
    Arg *elements;
    LangFreeProc *release;
    Zel_SplitString(interp, LangValueToString(value), &count, &elements, &release);
    if (SvTRUE(ERRSV)) {
        if (interp) {
            SV *error = sv_2mortal(newSVsv(ERRSV));
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, SvPV_nolen(error), NULL);
        }
        (*release)(count, elements);
        return NULL;
    }
    AV *av = newAV();
    if (count > 0) av_extend(av, count - 1);
    for (int i = 0; i < count; i++) av_push(av, SvREFCNT_inc_simple_NN(elements[i]));
    (*release)(count, elements);
    return av;
}

/*
 * The list form of value: a Perl array as it is; the array of an unblessed
 * reference to one; else the split of its text.  A writable value is then
 * set to a reference to the new array; a read-only value (or a glob) is left
 * alone and the array is a temporary.  NULL when there is no value, when the
 * value is a hash or code, or when its text does not split (the error is the
 * result).
 */
AV *LangValueAsList(LangInterp *interp, Arg value) {
    dTHX;
    if (!value || SvTYPE(value) > SVt_PVAV) return NULL;
    if (SvTYPE(value) == SVt_PVAV) return (AV *)value;
    LangReadMagic(aTHX_ value);
    if (IsArrayRef(value) && !SvOBJECT(SvRV(value))) return (AV *)SvRV(value);
    AV *av = SplitValue(aTHX_ interp, value);
    if (!av) return NULL;
    if (SvREADONLY(value) || SvTYPE(value) == SVt_PVGV) return (AV *)sv_2mortal((SV *)av);
    sv_setrv_noinc_mg(value, (SV *)av);
    return av;
}

/* What an element handed over to a list becomes in its array: the caller's
 * reference passes to the array; an array element becomes a reference to
 * it, NULL a new undefined value. */
static SV *TakenElement(pTHX_ Arg element) {
    if (!element) return newSV(0);
    if (SvTYPE(element) == SVt_PVAV) return newRV_noinc(element);
    return element;
}

/* Appends element to the list, taking over the caller's reference.  1 when
 * the value has no list form (the caller keeps the element). */
int Zel_ListAppend(LangInterp *interp, Arg list, Arg element) {
    dTHX;
    AV *av = LangValueAsList(interp, list);
    if (!av) return ZEL_ERROR;
    PushElement(aTHX_ av, TakenElement(aTHX_ element));
    return ZEL_OK;
}

/* The element count and the array's own element storage (not a copy; valid
 * until the array changes; missing elements are NULL); a tied array gives
 * the storage of a temporary copy read through its magic.  No list form
 * gives 0 and NULL.  Always 0. */
int Zel_ListElements(LangInterp *interp, Arg list, int *count, Arg **elements) {
    dTHX;
    AV *av = LangValueAsList(interp, list);
    if (av) av = ReadableArray(aTHX_ av);
    *count = av ? (int)(av_len(av) + 1) : 0;
    *elements = av ? AvARRAY(av) : NULL;
    return ZEL_OK;
}

/* The element at index (a borrowed reference).  An index outside the list,
 * negative ones included, or a missing element gives "No element %d" and 1;
 * so does a value without list form. */
int Zel_ListIndex(LangInterp *interp, Arg list, int index, Arg *element) {
    dTHX;
    *element = NULL;
    AV *av = LangValueAsList(interp, list);
    if (!av) return ZEL_ERROR;
    SV **svp = index >= 0 && index <= av_len(av) ? av_fetch(av, index, 0) : NULL;
    if (!svp || !*svp) {
        if (interp) {
            char text[40];
            snprintf(text, sizeof text, "No element %d", index);
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, text, NULL);
        }
        return ZEL_ERROR;
    }
    *element = *svp;
    return ZEL_OK;
}

/* The element count; 1 (and count 0) without list form. */
int Zel_ListLength(LangInterp *interp, Arg list, int *count) {
    dTHX;
    AV *av = LangValueAsList(interp, list);
    *count = av ? (int)(av_len(av) + 1) : 0;
    return av ? ZEL_OK : ZEL_ERROR;
}

/*
 * Replaces count elements from first by the newCount new elements, whose
 * references pass to the list; the elements behind the range follow the new
 * ones.  A range reaching outside the list is cut to the list (a first
 * beyond the end appends), so nothing is written outside it.  1 without
 * list form.
 */
int Zel_ListReplace(LangInterp *interp, Arg list, int first, int count, int newCount, Arg *newElements) {
    dTHX;
    AV *av = LangValueAsList(interp, list);
    if (!av) return ZEL_ERROR;
    /* a tied array is edited in a copy, which then replaces its elements */
    AV *tied = ElementsBehindMagic(aTHX_ av) ? av : NULL;
    if (tied) av = ReadableArray(aTHX_ tied);
    SSize_t len = av_len(av) + 1;
    SSize_t from = first < 0 ? 0 : first > len ? len : first;
    SSize_t gone = count < 0 ? 0 : count > len - from ? len - from : count;
    SSize_t added = newElements && newCount > 0 ? newCount : 0;
    SSize_t tail = len - from - gone;
    /* hold the tail while the array is cut back to the range's start */
    AV *keep = (AV *)sv_2mortal((SV *)newAV());
    for (SSize_t i = 0; i < tail; i++) {
        SV **svp = av_fetch(av, from + gone + i, 0);
        if (svp && *svp) av_store(keep, i, SvREFCNT_inc_simple_NN(*svp));
    }
    av_fill(av, from - 1);
    for (SSize_t i = 0; i < added; i++) av_store(av, from + i, TakenElement(aTHX_ newElements[i]));
    for (SSize_t i = 0; i < tail; i++) {
        SV **svp = av_fetch(keep, i, 0);
        if (svp && *svp) av_store(av, from + added + i, SvREFCNT_inc_simple_NN(*svp));
    }
    av_fill(av, from + added + tail - 1);
    if (tied) {
        av_clear(tied);
        for (SSize_t i = 0; i <= av_len(av); i++) {
            SV **svp = av_fetch(av, i, 0);
            PushElement(aTHX_ tied, svp && *svp ? SvREFCNT_inc_simple_NN(*svp) : newSV(0));
        }
    }
    return ZEL_OK;
}

/*
 * The values a value stands for, as a vector.  An array or a reference to
 * one gives the array's own element storage and no release procedure (for a
 * tied array, the storage of a temporary copy read through its magic); any
 * other defined value a new one-element vector holding it (one more
 * reference; a value behind get-magic, a copy of what it read), released
 * with LangFreeVec; NULL or undefined, count 0.  Always 0.
 */
int LangValueVector(LangInterp *, Arg value, int *count, Arg **vector, LangFreeProc **release) {
    dTHX;
    *count = 0;
    *vector = NULL;
    *release = NULL;
    if (LangValueIsUndef(value)) return ZEL_OK; /* runs get-magic */
    AV *av = SvTYPE(value) == SVt_PVAV ? (AV *)value : IsArrayRef(value) ? (AV *)SvRV(value) : NULL;
    if (av) {
        av = ReadableArray(aTHX_ av);
        *count = (int)(av_len(av) + 1);
        *vector = AvARRAY(av);
        return ZEL_OK;
    }
    Arg *one = LangAllocVec(1);
    /* a value behind get-magic goes as the value just read, not read again */
    one[0] = SvGMAGICAL(value) ? newSVsv_nomg(value) : SvREFCNT_inc_simple_NN(value);
    *count = 1;
    *vector = one;
    *release = LangFreeVec;
    return ZEL_OK;
}

/*
 * Splits a list text by calling Qv::SplitString in list context inside an
 * eval.  The elements are the values it returned, left on Perl's argument
 * stack inside a scope opened here: the caller reads them, takes references
 * to those it keeps, and then must call the release procedure
 * (Zel_SplitStringFree) before it calls into Perl again or leaves a scope
 * it opened after this call.  A failing split gives no elements and leaves
 * Perl's error in $@.  Always 0.
 */
int Zel_SplitString(LangInterp *, const char *text, int *count, Arg **elements, LangFreeProc **release) {
    dTHX;
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newSVpv(text ? text : "", 0)));
    PUTBACK;
    int n = call_pv("Qv::SplitString", G_LIST | G_EVAL);
    SPAGAIN;
    /* the values sit above the stack position the call started from */
    *elements = SP - n + 1;
    *count = n;
    *release = Zel_SplitStringFree;
    return ZEL_OK;
}

/* Ends a split: Perl's stack returns to where the split found it, the
 * split's temporaries are freed and its scope is left. */
void Zel_SplitStringFree(int, Arg *elements) {
    dTHX;
    PL_stack_sp = elements - 1;
    FREETMPS;
    LEAVE;
}

/*
 * Matches the text of value against a NULL-terminated table: an equal entry
 * gives its index; else, unless flags has ZEL_EXACT, an entry that the
 * key is the unique proper prefix of.  Otherwise the result gets the
 * "bad"/"ambiguous" message naming all entries (when interp is given) and 1
 * is returned, *index unchanged.
 */
int Zel_LookupTableIndex(LangInterp *interp, Arg value, const char *const *table, const char *what, int flags,
                         int *index) {
    const char *key = LangValueToString(value);
    int prefixes = 0, last = -1; /* entries the key is a proper prefix of, and the last one */
    for (int i = 0; table[i]; i++) {
        /* one pass over the key tells equal from prefix (subcommands are
         * looked up on every call) */
        const char *k = key, *t = table[i];
        while (*k != '\0' && *k == *t) k++, t++;
        if (*k != '\0') continue;
        if (*t == '\0') {
            *index = i;
            return ZEL_OK;
        }
        prefixes++;
        last = i;
    }
    if (!(flags & ZEL_EXACT) && prefixes == 1) {
        *index = last;
        return ZEL_OK;
    }
    if (interp) {
        dTHX;
        /* the message is built apart: the key may be part of the result */
        SV *message = sv_2mortal(newSVpvf("%s%s \"%s\": must be ", prefixes > 1 ? "ambiguous " : "bad ",
                                          what ? what : "", key));
        for (int i = 0; table[i]; i++) {
            if (i > 0) sv_catpv(message, table[i + 1] ? ", " : ", or ");
            sv_catpv(message, table[i]);
        }
        Zel_AppendToResult(interp, SvPVX(message), NULL);
    }
    return ZEL_ERROR;
}

/* Appends the usage message: wrong # args: should be "<the texts of the
 * first count arguments> <message>" (no message: nothing after the texts). */
void Zel_WrongArgsMessage(LangInterp *interp, int count, Arg *args, const char *message) {
    dTHX;
    SV *text = sv_2mortal(newSVpvs("wrong # args: should be \""));
    for (int i = 0; i < count; i++) {
        if (i > 0) sv_catpvs(text, " ");
        sv_catpv(text, LangValueToString(args[i]));
    }
    if (message) {
        sv_catpvs(text, " ");
        sv_catpv(text, message);
    }
    sv_catpvs(text, "\"");
    Zel_AppendToResult(interp, SvPVX(text), NULL);
}
