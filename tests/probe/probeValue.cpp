/*
 * The value side of the Lang layer as Qv::Probe shows it to Perl tests
 * (t/values.t): numbers, booleans and texts of values, scalar setters, slot
 * setters, lists and splitting, table lookup, usage messages, deep
 * comparison, debug forms, dynamic strings, channels, patterns and the small
 * services.  Like the rest of the probe it reaches the core through the
 * tables only, and answers in plain Perl values.
 */
#include <errno.h>
#include "langInt.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* The result text of interp as a new mortal value. */
static SV *ResultText(pTHX_ LangInterp *interp) { return sv_2mortal(newSVpv(Zel_GetResult(interp), 0)); }

/* A fresh interpreter, released at the end of the current statement. */
static LangInterp *TempInterp(pTHX) {
    LangInterp *interp = LangNewInterp();
    sv_2mortal((SV *)interp);
    return interp;
}

/* Qv::Probe::get_number(kind, value) -> (status, out, result).  kind is int,
 * long, double, boolean, arg_int, arg_double or arg_boolean; the value is the
 * caller's own (forcing scalar form changes it). */
XS(XS_probe_get_number) {
    dXSARGS;
    if (items != 2) croak("usage");
    const char *kind = SvPV_nolen(ST(0));
    SV *value = ST(1);
    LangInterp *interp = TempInterp(aTHX);
    int status;
    SV *out;
    if (!strcmp(kind, "int") || !strcmp(kind, "arg_int")) {
        int n = -1;
        status = kind[0] == 'a' ? Zel_ArgToInt(interp, value, &n) : Zel_ValueGetInt(interp, value, &n);
        out = newSViv(n);
    } else if (!strcmp(kind, "long")) {
        long n = -1;
        status = Zel_ValueGetLong(interp, value, &n);
        out = newSViv(n);
    } else if (!strcmp(kind, "double") || !strcmp(kind, "arg_double")) {
        double d = -1;
        status = kind[0] == 'a' ? Zel_ArgToDouble(interp, value, &d) : Zel_ValueGetDouble(interp, value, &d);
        out = newSVnv(d);
    } else if (!strcmp(kind, "boolean") || !strcmp(kind, "arg_boolean")) {
        int b = -1;
        status = kind[0] == 'a' ? Zel_ArgToBoolean(interp, value, &b) : Zel_ValueGetBoolean(interp, value, &b);
        out = newSViv(b);
    } else {
        croak("bad kind %s", kind);
    }
    SP -= items;
    mXPUSHi(status);
    mXPUSHs(out);
    XPUSHs(ResultText(aTHX_ interp));
    PUTBACK;
}

/* Qv::Probe::string_to_int(text) -> (status, out, result). */
XS(XS_probe_string_to_int) {
    dXSARGS;
    if (items != 1) croak("usage");
    LangInterp *interp = TempInterp(aTHX);
    int n = -1;
    int status = Zel_StringToInt(interp, SvPV_nolen(ST(0)), &n);
    SP -= items;
    mXPUSHi(status);
    mXPUSHi(n);
    XPUSHs(ResultText(aTHX_ interp));
    PUTBACK;
}

/* Qv::Probe::get_string(value) -> (bytes, length): Zel_ValueGetString on the
 * caller's own value. */
XS(XS_probe_get_string) {
    dXSARGS;
    if (items != 1) croak("usage");
    int len = -1;
    const char *text = Zel_ValueGetString(ST(0), &len);
    SP -= items;
    mXPUSHs(newSVpvn(text, len));
    mXPUSHi(len);
    PUTBACK;
}

/* Qv::Probe::to_string(value) -> LangValueToString of the caller's value. */
XS(XS_probe_to_string) {
    dXSARGS;
    if (items != 1) croak("usage");
    ST(0) = sv_2mortal(newSVpv(LangValueToString(ST(0)), 0));
    XSRETURN(1);
}

/* Qv::Probe::set_value(kind, value, args...): a scalar setter on the
 * caller's value; kind int, long, double, boolean, string or append (each
 * further argument one text of Zel_ValueAppendStrings, at most three). */
XS(XS_probe_set_value) {
    dXSARGS;
    if (items < 2) croak("usage");
    const char *kind = SvPV_nolen(ST(0));
    SV *value = ST(1);
    SV *arg = items > 2 ? ST(2) : &PL_sv_undef;
    if (!strcmp(kind, "int")) Zel_ValueSetInt(value, (int)SvIV(arg));
    else if (!strcmp(kind, "long")) Zel_ValueSetLong(value, (long)SvIV(arg));
    else if (!strcmp(kind, "double")) Zel_ValueSetDouble(value, SvNV(arg));
    else if (!strcmp(kind, "boolean")) Zel_ValueSetBoolean(value, (int)SvIV(arg));
    else if (!strcmp(kind, "string")) Zel_ValueSetString(value, SvPV_nolen(arg), -1);
    else if (!strcmp(kind, "append")) {
        const char *t[3] = {NULL, NULL, NULL};
        for (int i = 2; i < items && i < 5; i++) t[i - 2] = SvPV_nolen(ST(i));
        Zel_ValueAppendStrings(value, t[0], t[1], t[2], (char *)NULL);
    } else
        croak("bad kind %s", kind);
    XSRETURN_EMPTY;
}

/* What a slot holds after a step, as a hash reference. */
static SV *SlotReport(pTHX_ SV *slot, SV *initial, SV *arg, SV *returned, SV *array) {
    HV *hv = newHV();
    (void)hv_stores(hv, "null", newSViv(slot == NULL));
    (void)hv_stores(hv, "undef_shared", newSViv(slot == &PL_sv_undef));
    (void)hv_stores(hv, "initial", newSViv(slot && slot == initial));
    (void)hv_stores(hv, "arg", newSViv(slot && slot == arg));
    (void)hv_stores(hv, "returned", newSViv(returned == slot));
    (void)hv_stores(hv, "array", newSViv(slot && array && SvROK(slot) && SvRV(slot) == array));
    (void)hv_stores(hv, "text", slot ? newSVpv(LangValueToString(slot), 0) : newSV(0));
    (void)hv_stores(hv, "refcnt", newSViv(slot ? (IV)SvREFCNT(slot) : 0));
    return sv_2mortal(newRV_noinc((SV *)hv));
}

/* Qv::Probe::slot(initial, [op, arg], ...) -> one report per step (see
 * SlotReport).  The slot starts empty for an undefined initial, else holding
 * the caller's own value (one more reference).  Ops: string and default
 * (undef: NULL), int, double, arg (undef: NULL), arg_av (the array behind the
 * reference).  The slot's reference is dropped at the end. */
XS(XS_probe_slot) {
    dXSARGS;
    if (items < 1) croak("usage");
    SV *initial = SvOK(ST(0)) || SvGMAGICAL(ST(0)) ? ST(0) : NULL;
    Arg slot = initial ? SvREFCNT_inc_simple_NN(initial) : NULL;
    AV *reports = (AV *)sv_2mortal((SV *)newAV());
    for (int i = 1; i < items; i++) {
        AV *step = (AV *)SvRV(ST(i));
        const char *op = SvPV_nolen(*av_fetch(step, 0, 0));
        SV **argp = av_fetch(step, 1, 0);
        SV *arg = argp && SvOK(*argp) ? *argp : argp && SvROK(*argp) ? *argp : NULL;
        SV *array = NULL;
        Arg now;
        if (!strcmp(op, "string")) now = LangSetString(&slot, arg ? SvPV_nolen(arg) : NULL);
        else if (!strcmp(op, "default")) now = LangSetDefault(&slot, arg ? SvPV_nolen(arg) : NULL);
        else if (!strcmp(op, "int")) now = LangSetInt(&slot, (int)SvIV(arg));
        else if (!strcmp(op, "double")) now = LangSetDouble(&slot, SvNV(arg));
        else if (!strcmp(op, "arg")) now = LangSetArg(&slot, arg);
        else if (!strcmp(op, "arg_av")) now = LangSetArg(&slot, array = SvRV(arg));
        else croak("bad op %s", op);
        SV *report = SlotReport(aTHX_ slot, initial, arg, now, array);
        av_push(reports, SvREFCNT_inc_simple_NN(report));
    }
    SvREFCNT_dec(slot);
    SP -= items;
    for (SSize_t i = 0; i <= av_len(reports); i++) XPUSHs(*av_fetch(reports, i, 0));
    PUTBACK;
}

/* A new value holding a copy of sv, for procedures that take a reference. */
static SV *NewCopy(pTHX_ SV *sv) { return newSVsv(sv); }

/* Qv::Probe::list_op(op, list, args...) -> (status, result, outputs...) on
 * the caller's own list value.  Ops: append(element), elements, index(i),
 * length, replace(first, count, new...), vector -> (count, has release,
 * own storage, texts...). */
XS(XS_probe_list_op) {
    dXSARGS;
    if (items < 2) croak("usage");
    const char *op = SvPV_nolen(ST(0));
    SV *list = ST(1);
    LangInterp *interp = TempInterp(aTHX);
    AV *outs = (AV *)sv_2mortal((SV *)newAV());
    int status = 0;
    if (!strcmp(op, "append")) {
        SV *element = NewCopy(aTHX_ ST(2));
        status = Zel_ListAppend(interp, list, element);
        if (status) SvREFCNT_dec(element);
    } else if (!strcmp(op, "elements")) {
        int n;
        Arg *v;
        status = Zel_ListElements(interp, list, &n, &v);
        for (int i = 0; i < n; i++) av_push(outs, v[i] ? newSVpv(LangValueToString(v[i]), 0) : newSV(0));
    } else if (!strcmp(op, "index")) {
        Arg e = NULL;
        status = Zel_ListIndex(interp, list, (int)SvIV(ST(2)), &e);
        av_push(outs, e ? newSVpv(LangValueToString(e), 0) : newSV(0));
    } else if (!strcmp(op, "length")) {
        int n = -1;
        status = Zel_ListLength(interp, list, &n);
        av_push(outs, newSViv(n));
    } else if (!strcmp(op, "replace")) {
        int n = items - 4;
        Arg *v = LangAllocVec(n > 0 ? n : 1);
        for (int i = 0; i < n; i++) v[i] = NewCopy(aTHX_ ST(4 + i));
        status = Zel_ListReplace(interp, list, (int)SvIV(ST(2)), (int)SvIV(ST(3)), n, v);
        Zel_MemFree(v);
    } else if (!strcmp(op, "vector")) {
        int n;
        Arg *v;
        LangFreeProc *release;
        status = LangValueVector(interp, list, &n, &v, &release);
        int own = SvROK(list) && SvTYPE(SvRV(list)) == SVt_PVAV && v == AvARRAY((AV *)SvRV(list));
        av_push(outs, newSViv(n));
        av_push(outs, newSViv(release != NULL));
        av_push(outs, newSViv(own));
        for (int i = 0; i < n; i++) av_push(outs, newSVpv(LangValueToString(v[i]), 0));
        if (release) (*release)(n, v);
    } else {
        croak("bad op %s", op);
    }
    SP -= items;
    mXPUSHi(status);
    XPUSHs(ResultText(aTHX_ interp));
    for (SSize_t i = 0; i <= av_len(outs); i++) XPUSHs(*av_fetch(outs, i, 0));
    PUTBACK;
}

/* Qv::Probe::split(text) -> (stack restored, elements...). */
XS(XS_probe_split) {
    dXSARGS;
    if (items != 1) croak("usage");
    SP -= items;
    PUTBACK;
    SV **before = PL_stack_sp;
    int n;
    Arg *v;
    LangFreeProc *release;
    AV *copies = (AV *)sv_2mortal((SV *)newAV());
    Zel_SplitString(NULL, SvPV_nolen(ST(0)), &n, &v, &release);
    for (int i = 0; i < n; i++) av_push(copies, newSVsv(v[i]));
    (*release)(n, v);
    int restored = PL_stack_sp == before;
    SPAGAIN;
    mXPUSHi(restored);
    for (int i = 0; i < n; i++) XPUSHs(*av_fetch(copies, i, 0));
    PUTBACK;
}

/* Qv::Probe::lookup(key, [table], what, flags, with_interp) -> (status,
 * index, result); index starts at -1. */
XS(XS_probe_lookup) {
    dXSARGS;
    if (items != 5) croak("usage");
    AV *av = (AV *)SvRV(ST(1));
    SSize_t n = av_len(av) + 1;
    const char **table = (const char **)Zel_MemAlloc((long)(n + 1) * (long)sizeof(char *));
    for (SSize_t i = 0; i < n; i++) table[i] = SvPV_nolen(*av_fetch(av, i, 0));
    LangInterp *interp = SvTRUE(ST(4)) ? TempInterp(aTHX) : NULL;
    int index = -1;
    int status = Zel_LookupTableIndex(interp, ST(0), table, SvPV_nolen(ST(2)), (int)SvIV(ST(3)), &index);
    Zel_MemFree(table);
    SP -= items;
    mXPUSHi(status);
    mXPUSHi(index);
    XPUSHs(interp ? ResultText(aTHX_ interp) : &PL_sv_undef);
    PUTBACK;
}

/* Qv::Probe::wrong_args(message, args...) -> result text; an undefined
 * message is NULL. */
XS(XS_probe_wrong_args) {
    dXSARGS;
    if (items < 1) croak("usage");
    LangInterp *interp = TempInterp(aTHX);
    Zel_WrongArgsMessage(interp, items - 1, &ST(1), SvOK(ST(0)) ? SvPV_nolen(ST(0)) : NULL);
    ST(0) = ResultText(aTHX_ interp);
    XSRETURN(1);
}

/* Qv::Probe::deep_equal(a, b) -> LangDeepEqual of the caller's values. */
XS(XS_probe_deep_equal) {
    dXSARGS;
    if (items != 2) croak("usage");
    XSRETURN_IV(LangDeepEqual(ST(0), ST(1)));
}

/* Qv::Probe::merge_values(values...) -> the LangMergeValues text. */
XS(XS_probe_merge_values) {
    dXSARGS;
    char *text = LangMergeValues(items, &ST(0));
    ST(0) = sv_2mortal(newSVpv(text, 0));
    Zel_MemFree(text);
    XSRETURN(1);
}

/* Qv::Probe::dump_vec(label, values...): LangDumpVec to standard error. */
XS(XS_probe_dump_vec) {
    dXSARGS;
    if (items < 1) croak("usage");
    LangDumpVec(SvPV_nolen(ST(0)), items - 1, &ST(1));
    XSRETURN_EMPTY;
}

/* Qv::Probe::dstring([op, args...], ...) -> one output per op on one dynamic
 * string: append(bytes[, length]) and element(text) -> the whole text,
 * length -> int, value -> the bytes up to the length, set_length(n), free,
 * reset -> undef, empty -> whether the slot is NULL, result -> the result
 * text after Zel_DynStringToResult.  The string is freed at the end. */
XS(XS_probe_dstring) {
    dXSARGS;
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    AV *outs = (AV *)sv_2mortal((SV *)newAV());
    for (int i = 0; i < items; i++) {
        AV *step = (AV *)SvRV(ST(i));
        const char *op = SvPV_nolen(*av_fetch(step, 0, 0));
        SV **a1 = av_fetch(step, 1, 0), **a2 = av_fetch(step, 2, 0);
        SV *out;
        if (!strcmp(op, "append"))
            out = newSVpv(Zel_DynStringAppend(&ds, SvPV_nolen(*a1), a2 ? (int)SvIV(*a2) : -1), 0);
        else if (!strcmp(op, "element")) out = newSVpv(Zel_DynStringAppendElement(&ds, SvPV_nolen(*a1)), 0);
        else if (!strcmp(op, "length")) out = newSViv(Zel_DynStringLength(&ds));
        else if (!strcmp(op, "value")) {
            char *text = Zel_DynStringValue(&ds);
            out = newSVpvn(text, Zel_DynStringLength(&ds));
        } else if (!strcmp(op, "set_length")) {
            Zel_DynStringSetLength(&ds, (int)SvIV(*a1));
            out = newSV(0);
        } else if (!strcmp(op, "free")) {
            Zel_DynStringFree(&ds);
            out = newSV(0);
        } else if (!strcmp(op, "empty")) out = newSViv(ds.value == NULL);
        else if (!strcmp(op, "result")) {
            LangInterp *interp = TempInterp(aTHX);
            Zel_DynStringToResult(interp, &ds);
            out = newSVpv(Zel_GetResult(interp), 0);
        } else
            croak("bad op %s", op);
        av_push(outs, out);
    }
    Zel_DynStringFree(&ds);
    SP -= items;
    for (SSize_t i = 0; i <= av_len(outs); i++) XPUSHs(*av_fetch(outs, i, 0));
    PUTBACK;
}

/* Qv::Probe::channel([op, args...], ...) -> one output per op on one
 * channel: open(path, mode) -> "" or the result text, write(bytes) -> count,
 * read(n) -> bytes, seek(offset, whence) -> position, at_end -> 0/1,
 * set_option(option, value) -> status, close -> status, get(name) -> the
 * result text (the channel stays as it was). */
XS(XS_probe_channel) {
    dXSARGS;
    LangInterp *interp = TempInterp(aTHX);
    Zel_Channel ch = NULL;
    AV *outs = (AV *)sv_2mortal((SV *)newAV());
    for (int i = 0; i < items; i++) {
        AV *step = (AV *)SvRV(ST(i));
        const char *op = SvPV_nolen(*av_fetch(step, 0, 0));
        SV **a1 = av_fetch(step, 1, 0), **a2 = av_fetch(step, 2, 0);
        SV *out;
        Zel_ResetResult(interp);
        if (!strcmp(op, "open")) {
            ch = Zel_ChannelOpen(interp, SvPV_nolen(*a1), SvPV_nolen(*a2), 0666);
            out = newSVpv(ch ? "" : Zel_GetResult(interp), 0);
        } else if (!strcmp(op, "write")) out = newSViv(Zel_ChannelWrite(ch, SvPV_nolen(*a1), -1));
        else if (!strcmp(op, "read")) {
            int n = (int)SvIV(*a1);
            char *buffer = (char *)Zel_MemAlloc(n + 1);
            int got = Zel_ChannelRead(ch, buffer, n);
            out = newSVpvn(buffer, got > 0 ? got : 0);
            Zel_MemFree(buffer);
        } else if (!strcmp(op, "seek")) out = newSViv(Zel_ChannelSeek(ch, (long)SvIV(*a1), (int)SvIV(*a2)));
        else if (!strcmp(op, "at_end")) out = newSViv(Zel_ChannelAtEnd(ch));
        else if (!strcmp(op, "set_option"))
            out = newSViv(Zel_ChannelSetOption(interp, ch, SvPV_nolen(*a1), SvPV_nolen(*a2)));
        else if (!strcmp(op, "close")) {
            out = newSViv(Zel_ChannelClose(interp, ch));
            ch = NULL;
        } else if (!strcmp(op, "get")) {
            int mode;
            Zel_Channel got = Zel_GetChannel(interp, SvPV_nolen(*a1), &mode);
            out = got ? newSVpvs("not NULL") : newSVpv(Zel_GetResult(interp), 0);
        } else
            croak("bad op %s", op);
        av_push(outs, out);
    }
    if (ch) Zel_ChannelClose(interp, ch);
    SP -= items;
    for (SSize_t i = 0; i <= av_len(outs); i++) XPUSHs(*av_fetch(outs, i, 0));
    PUTBACK;
}

/* Qv::Probe::pattern(pattern, nocase, subject, offset, groups) -> (compiled,
 * matched, result, start0, end0, start1, end1, ...): the match runs from
 * subject + offset with the subject's start as start; offsets count from the
 * subject's start, undef for a NULL group bound. */
XS(XS_probe_pattern) {
    dXSARGS;
    if (items != 5) croak("usage");
    LangInterp *interp = TempInterp(aTHX);
    Lang_RegExp re = LangPatternCompile(interp, SvPV_nolen(ST(0)), (int)SvIV(ST(1)));
    const char *subject = SvPV_nolen(ST(2));
    int offset = (int)SvIV(ST(3)), groups = (int)SvIV(ST(4));
    AV *outs = (AV *)sv_2mortal((SV *)newAV());
    int matched = 0;
    if (re) {
        matched = LangPatternExec(interp, re, subject + offset, subject);
        for (int g = 0; g < groups; g++) {
            const char *s, *e;
            LangPatternGroup(re, g, &s, &e);
            av_push(outs, s ? newSViv(s - subject) : newSV(0));
            av_push(outs, e ? newSViv(e - subject) : newSV(0));
        }
        LangPatternFree(re);
    }
    SP -= items;
    mXPUSHi(re != NULL);
    mXPUSHi(matched);
    XPUSHs(ResultText(aTHX_ interp));
    for (SSize_t i = 0; i <= av_len(outs); i++) XPUSHs(*av_fetch(outs, i, 0));
    PUTBACK;
}

/* Qv::Probe::translate_file_name(name) -> the translated text. */
XS(XS_probe_translate_file_name) {
    dXSARGS;
    if (items != 1) croak("usage");
    ZelDynString ds;
    const char *text = LangTranslateFileName(TempInterp(aTHX), SvPV_nolen(ST(0)), &ds);
    ST(0) = sv_2mortal(newSVpv(text, 0));
    Zel_DynStringFree(&ds);
    XSRETURN(1);
}

/* Qv::Probe::join_path(components...) -> the joined text. */
XS(XS_probe_join_path) {
    dXSARGS;
    const char **parts = (const char **)Zel_MemAlloc((long)(items + 1) * (long)sizeof(char *));
    for (int i = 0; i < items; i++) parts[i] = SvPV_nolen(ST(i));
    ZelDynString ds;
    SV *text = sv_2mortal(newSVpv(LangJoinPath(items, parts, &ds), 0));
    Zel_DynStringFree(&ds);
    Zel_MemFree(parts);
    ST(0) = text;
    XSRETURN(1);
}

/* Qv::Probe::errno_message(errno) -> Zel_ErrnoMessage with errno set. */
XS(XS_probe_errno_message) {
    dXSARGS;
    if (items != 1) croak("usage");
    errno = (int)SvIV(ST(0));
    ST(0) = sv_2mortal(newSVpv(Zel_ErrnoMessage(NULL), 0));
    XSRETURN(1);
}

/* Qv::Probe::panic(message): Zel_Panic("%s", message). */
XS(XS_probe_panic) {
    dXSARGS;
    if (items != 1) croak("usage");
    Zel_Panic("%s", SvPV_nolen(ST(0)));
}

/* Qv::Probe::lang_exit(status): LangExit. */
XS(XS_probe_lang_exit) {
    dXSARGS;
    if (items != 1) croak("usage");
    LangExit((int)SvIV(ST(0)));
}

/* Qv::Probe::file_closed_warning(fd): LangFileClosedWarning. */
XS(XS_probe_file_closed_warning) {
    dXSARGS;
    if (items != 1) croak("usage");
    LangFileClosedWarning((int)SvIV(ST(0)));
    XSRETURN_EMPTY;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} probeValueXSUBs[] = {
    {"Qv::Probe::get_number", XS_probe_get_number},
    {"Qv::Probe::string_to_int", XS_probe_string_to_int},
    {"Qv::Probe::get_string", XS_probe_get_string},
    {"Qv::Probe::to_string", XS_probe_to_string},
    {"Qv::Probe::set_value", XS_probe_set_value},
    {"Qv::Probe::slot", XS_probe_slot},
    {"Qv::Probe::list_op", XS_probe_list_op},
    {"Qv::Probe::split", XS_probe_split},
    {"Qv::Probe::lookup", XS_probe_lookup},
    {"Qv::Probe::wrong_args", XS_probe_wrong_args},
    {"Qv::Probe::deep_equal", XS_probe_deep_equal},
    {"Qv::Probe::merge_values", XS_probe_merge_values},
    {"Qv::Probe::dump_vec", XS_probe_dump_vec},
    {"Qv::Probe::dstring", XS_probe_dstring},
    {"Qv::Probe::channel", XS_probe_channel},
    {"Qv::Probe::pattern", XS_probe_pattern},
    {"Qv::Probe::translate_file_name", XS_probe_translate_file_name},
    {"Qv::Probe::join_path", XS_probe_join_path},
    {"Qv::Probe::errno_message", XS_probe_errno_message},
    {"Qv::Probe::panic", XS_probe_panic},
    {"Qv::Probe::lang_exit", XS_probe_lang_exit},
    {"Qv::Probe::file_closed_warning", XS_probe_file_closed_warning},
};

/* Registers the value probes; called from the probe's boot (C linkage, as
 * that boot function declares it). */
extern "C" void ProbeValueBoot(pTHX) {
    for (size_t i = 0; i < sizeof probeValueXSUBs / sizeof probeValueXSUBs[0]; i++)
        newXS(probeValueXSUBs[i].name, probeValueXSUBs[i].xsub, __FILE__);
}
