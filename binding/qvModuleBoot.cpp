/*
 * The version check and table import shared by the boot of every module
 * (compiled into each deliverable; see qvModuleBoot.h).
 */
#include "langInt.h"
#include "qvModuleBoot.h"

/* The value a module declares: the bootstrap parameter, else $<module>::XS_VERSION,
 * else $<module>::VERSION; NULL when there is none (no check). */
static SV *DeclaredVersion(pTHX_ I32 ax, I32 items, const char *module, const char **varName) {
    *varName = NULL;
    if (items >= 2) return ST(1);
    SV *sv = get_sv(Perl_form(aTHX_ "%s::XS_VERSION", module), 0);
    if (sv && SvOK(sv)) {
        *varName = "XS_VERSION";
        return sv;
    }
    sv = get_sv(Perl_form(aTHX_ "%s::VERSION", module), 0);
    if (sv) *varName = "VERSION";
    return sv;
}

void QvCheckModuleVersion(pTHX_ I32 ax, I32 items) {
    const char *module = SvPV_nolen(ST(0));
    const char *varName;
    SV *declared = DeclaredVersion(aTHX_ ax, items, SvPV_nolen(ST(0)), &varName);
    if (!declared) return;
    STRLEN len = 0;
    const char *text = SvOK(declared) ? SvPV(declared, len) : NULL;
    if (text && len == strlen(QV_VERSION) && memcmp(text, QV_VERSION, len) == 0) return;
    croak("%s object version %s does not match %s%s%s%s %" SVf, module, QV_VERSION, varName ? "$" : "",
          varName ? module : "", varName ? "::" : "", varName ? varName : "bootstrap parameter",
          SVfARG(declared));
}

const void *QvImportTable(pTHX_ const char *name) {
    SV *sv = get_sv(Perl_form(aTHX_ "Qv::%s", name), GV_ADD);
    IV address = SvOK(sv) ? SvIV(sv) : 0;
    if (!address) croak("%s is missing: load Qv first", name);
    return INT2PTR(const void *, address);
}
