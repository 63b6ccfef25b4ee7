/*
 * The variable services as Qv::Probe shows them to Perl tests: reading and
 * writing variables, links of the probe's own native int and double,
 * traces whose procedure logs each call into a Perl array (and can run Perl
 * code or hand back a message), variable resolution and the comparisons.
 * Like the rest of the probe it reaches the core through the tables only.
 */
#include "langInt.h"
#include "qvVar.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

static int nativeInt;       /* linked by var_link(..., 'int', ...) */
static double nativeDouble; /* linked by var_link(..., 'double', ...) */

/* One trace client per tag: its client data word is its address, so two
 * traces with one tag match each other in an untrace. */
typedef struct ProbeTraceClient {
    char tag[32];
    SV *log;    /* reference to the array that receives "tag:flags:text" */
    SV *action; /* code run after logging, or a message to hand back, or NULL */
} ProbeTraceClient;

static ProbeTraceClient traceClients[64];

static ProbeTraceClient *TraceClient(pTHX_ const char *tag) {
    for (ProbeTraceClient &c : traceClients)
        if (!strcmp(c.tag, tag)) return &c;
    for (ProbeTraceClient &c : traceClients)
        if (!c.tag[0]) {
            snprintf(c.tag, sizeof c.tag, "%s", tag);
            return &c;
        }
    croak("too many trace tags");
}

/* The probe's trace procedure. */
static char *ProbeTraceProc(void *clientData, LangInterp *, Arg variable, const char *, int flags) {
    dTHX;
    ProbeTraceClient *c = (ProbeTraceClient *)clientData;
    const char *text = SvTYPE(variable) >= SVt_PVAV ? "AGGREGATE" : SvOK(variable) ? SvPV_nolen(variable) : "<undef>";
    av_push((AV *)SvRV(c->log), newSVpvf("%s:%d:%s", c->tag, flags, text));
    if (c->action && SvROK(c->action) && SvTYPE(SvRV(c->action)) == SVt_PVCV) {
        dSP;
        PUSHMARK(SP);
        PUTBACK;
        call_sv(c->action, G_DISCARD | G_VOID);
        return NULL;
    }
    return c->action && SvOK(c->action) ? SvPV_nolen(c->action) : NULL;
}

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

static Arg VariableArg(pTHX_ SV *ref) {
    if (!SvROK(ref)) croak("not a reference to a variable");
    return SvRV(ref);
}

static const char *OptText(pTHX_ SV *sv) { return SvOK(sv) ? SvPV_nolen(sv) : NULL; }

/* Pushes a returned text, undef for NULL. */
static SV *TextValue(pTHX_ const char *text) { return text ? sv_2mortal(newSVpv(text, 0)) : &PL_sv_undef; }

/* var_get(interp, \var [, element]): () when the service gives NULL, else a copy. */
XS(XS_probe_var_get) {
    dXSARGS;
    if (items < 2 || items > 3) croak("usage");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Arg var = VariableArg(aTHX_ ST(1));
    Arg got = items == 2 ? Zel_VarGet(interp, var, 0) : Zel_VarGetElement(interp, var, OptText(aTHX_ ST(2)), 0);
    if (!got) XSRETURN_EMPTY;
    ST(0) = sv_mortalcopy(got);
    XSRETURN(1);
}

/* var_set_string(interp, \var, text|undef): the returned text. */
XS(XS_probe_var_set_string) {
    dXSARGS;
    if (items != 3) croak("usage");
    ST(0) = TextValue(aTHX_ Zel_VarSetString(InterpArg(aTHX_ ST(0)), VariableArg(aTHX_ ST(1)), OptText(aTHX_ ST(2)),
                                             ZEL_VAR_GLOBAL_ONLY));
    XSRETURN(1);
}

/* var_set_value(interp, \var, value|undef): the returned text; undef passes NULL. */
XS(XS_probe_var_set_value) {
    dXSARGS;
    if (items != 3) croak("usage");
    Arg value = SvOK(ST(2)) ? ST(2) : NULL;
    ST(0) = TextValue(aTHX_ Zel_VarSetValue(InterpArg(aTHX_ ST(0)), VariableArg(aTHX_ ST(1)), value, 0));
    XSRETURN(1);
}

/* var_set_element(interp, \var, element|undef, text|undef): the returned text. */
XS(XS_probe_var_set_element) {
    dXSARGS;
    if (items != 4) croak("usage");
    ST(0) = TextValue(aTHX_ Zel_VarSetElement(InterpArg(aTHX_ ST(0)), VariableArg(aTHX_ ST(1)),
                                              OptText(aTHX_ ST(2)), OptText(aTHX_ ST(3)), 0));
    XSRETURN(1);
}

/* Returns (status, result text) of a service that reports through the result. */
#define RETURN_STATUS(interp, status)                                   \
    do {                                                                \
        int s_ = (status);                                              \
        SP -= items;                                                    \
        XPUSHs(sv_2mortal(newSViv(s_)));                                \
        XPUSHs(sv_2mortal(newSVpv(Zel_GetResult(interp), 0)));          \
        PUTBACK;                                                        \
        return;                                                         \
    } while (0)

/* var_trace(interp, \var, tag, \@log [, action [, element]]): (status, result).
 * The element name is kept by the trace as given, so it is interned here. */
XS(XS_probe_var_trace) {
    dXSARGS;
    if (items < 4 || items > 6) croak("usage");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Arg var = VariableArg(aTHX_ ST(1));
    ProbeTraceClient *c = TraceClient(aTHX_ SvPV_nolen(ST(2)));
    if (!SvROK(ST(3)) || SvTYPE(SvRV(ST(3))) != SVt_PVAV) croak("log is not an array reference");
    SvREFCNT_dec(c->log);
    c->log = newSVsv(ST(3));
    SvREFCNT_dec(c->action);
    c->action = items > 4 && SvOK(ST(4)) ? newSVsv(ST(4)) : NULL;
    const char *element = items > 5 && SvOK(ST(5)) ? Qv_InternString(SvPV_nolen(ST(5))) : NULL;
    Zel_ResetResult(interp);
    RETURN_STATUS(interp, Zel_VarTraceElement(interp, var, element, 0x61, ProbeTraceProc, c));
}

/* var_untrace(interp, \var, tag [, element]) */
XS(XS_probe_var_untrace) {
    dXSARGS;
    if (items < 3 || items > 4) croak("usage");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Arg var = VariableArg(aTHX_ ST(1));
    ProbeTraceClient *c = TraceClient(aTHX_ SvPV_nolen(ST(2)));
    if (items == 4)
        Zel_VarUntraceElement(interp, var, OptText(aTHX_ ST(3)), 0x61, ProbeTraceProc, c);
    else
        Zel_VarUntrace(interp, var, 0x61, ProbeTraceProc, c);
    XSRETURN_EMPTY;
}

/* var_link(interp, name, 'int'|'double', type): (status, result). */
XS(XS_probe_var_link) {
    dXSARGS;
    if (items != 4) croak("usage");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    void *address = strcmp(SvPV_nolen(ST(2)), "double") ? (void *)&nativeInt : (void *)&nativeDouble;
    Zel_ResetResult(interp);
    RETURN_STATUS(interp, Zel_VarLink(interp, SvPV_nolen(ST(1)), address, (int)SvIV(ST(3))));
}

/* var_unlink(interp, name) */
XS(XS_probe_var_unlink) {
    dXSARGS;
    if (items != 2) croak("usage");
    Zel_VarUnlink(InterpArg(aTHX_ ST(0)), SvPV_nolen(ST(1)));
    XSRETURN_EMPTY;
}

/* native_int([new]) and native_double([new]): the native value, after
 * storing new when given. */
XS(XS_probe_native_int) {
    dXSARGS;
    if (items > 0) nativeInt = (int)SvIV(ST(0));
    XSRETURN_IV(nativeInt);
}

XS(XS_probe_native_double) {
    dXSARGS;
    if (items > 0) nativeDouble = SvNV(ST(0));
    XSRETURN_NV(nativeDouble);
}

/* resolve_var(interp, value, kind): (status, \variable or undef, result);
 * the caller's reference to the variable is given back at once. */
XS(XS_probe_resolve_var) {
    dXSARGS;
    if (items != 3) croak("usage");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    Arg value = ST(1);
    int kind = (int)SvIV(ST(2));
    Arg var = (Arg)&PL_sv_yes; /* must come back cleared */
    Zel_ResetResult(interp);
    int status = LangResolveVarRef(interp, value, &var, kind);
    SV *ref = var ? sv_2mortal(newRV_inc(var)) : &PL_sv_undef;
    LangVarRelease(var);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(status)));
    XPUSHs(ref);
    XPUSHs(sv_2mortal(newSVpv(Zel_GetResult(interp), 0)));
    PUTBACK;
}

/* compare_values(a, b), string_equals_value(text, value),
 * option_name_compare(option, word, length): the services' answers. */
XS(XS_probe_compare_values) {
    dXSARGS;
    if (items != 2) croak("usage");
    XSRETURN_IV(LangCompareValues(ST(0), ST(1)));
}

XS(XS_probe_string_equals_value) {
    dXSARGS;
    if (items != 2) croak("usage");
    XSRETURN_IV(LangStringEqualsValue(SvPV_nolen(ST(0)), ST(1)));
}

XS(XS_probe_option_name_compare) {
    dXSARGS;
    if (items != 3) croak("usage");
    XSRETURN_IV(LangOptionNameCompare(SvPV_nolen(ST(0)), SvPV_nolen(ST(1)), (int)SvIV(ST(2))));
}

/* new_ref(\value): a new reference to the value made by the service. */
XS(XS_probe_new_ref) {
    dXSARGS;
    if (items != 1) croak("usage");
    ST(0) = sv_2mortal(LangNewRef(VariableArg(aTHX_ ST(0))));
    XSRETURN(1);
}

/* package_var(name, create): \$Qv::<name>, or undef. */
XS(XS_probe_package_var) {
    dXSARGS;
    if (items != 2) croak("usage");
    Arg sv = LangPackageVar(SvPV_nolen(ST(0)), (int)SvIV(ST(1)));
    ST(0) = sv ? sv_2mortal(newRV_inc(sv)) : &PL_sv_undef;
    XSRETURN(1);
}

/* widget_variable(interp, win or 0, name, own): \variable from
 * Lang_WidgetVariable; with own set the window's own path name string is
 * passed, else a copy of name (equal text, another string). */
XS(XS_probe_widget_variable) {
    dXSARGS;
    if (items != 4) croak("usage");
    QvWindow *win = SvIV(ST(1)) ? WinArg(aTHX_ ST(1)) : NULL;
    const char *name = win && SvTRUE(ST(3)) ? win->pathName : SvPV_nolen(sv_mortalcopy(ST(2)));
    Arg var = Lang_WidgetVariable(OptInterpArg(aTHX_ ST(0)), win, name);
    ST(0) = sv_2mortal(newRV_inc(var));
    LangVarRelease(var);
    XSRETURN(1);
}

/* library_dir(): the library directory text, or undef. */
XS(XS_probe_library_dir) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    ST(0) = TextValue(aTHX_ LangLibraryDir());
    XSRETURN(1);
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} probeVarXSUBs[] = {
    {"Qv::Probe::var_get", XS_probe_var_get},
    {"Qv::Probe::var_set_string", XS_probe_var_set_string},
    {"Qv::Probe::var_set_value", XS_probe_var_set_value},
    {"Qv::Probe::var_set_element", XS_probe_var_set_element},
    {"Qv::Probe::var_trace", XS_probe_var_trace},
    {"Qv::Probe::var_untrace", XS_probe_var_untrace},
    {"Qv::Probe::var_link", XS_probe_var_link},
    {"Qv::Probe::var_unlink", XS_probe_var_unlink},
    {"Qv::Probe::native_int", XS_probe_native_int},
    {"Qv::Probe::native_double", XS_probe_native_double},
    {"Qv::Probe::resolve_var", XS_probe_resolve_var},
    {"Qv::Probe::compare_values", XS_probe_compare_values},
    {"Qv::Probe::string_equals_value", XS_probe_string_equals_value},
    {"Qv::Probe::option_name_compare", XS_probe_option_name_compare},
    {"Qv::Probe::new_ref", XS_probe_new_ref},
    {"Qv::Probe::package_var", XS_probe_package_var},
    {"Qv::Probe::widget_variable", XS_probe_widget_variable},
    {"Qv::Probe::library_dir", XS_probe_library_dir},
};

/* Registers the variable probes; called from the probe's boot (C linkage, as
 * that boot function declares it). */
extern "C" void ProbeVarBoot(pTHX) {
    for (size_t i = 0; i < sizeof probeVarXSUBs / sizeof probeVarXSUBs[0]; i++)
        newXS(probeVarXSUBs[i].name, probeVarXSUBs[i].xsub, __FILE__);
}
