/*
 * The test-only extension Qv::Probe.  It boots through the shared extension
 * start-up exactly as a real extension does; everything it does to the core
 * goes through the tables read back there
 * (the call-through macros of qvVtabCalls.h).  It offers:
 *   - a probe command procedure, reachable as the object command
 *     Qv::probecmd, the window command Qv::probewin and the methods of
 *     Qv::Probe::Object, that answers by its first word (echo, fail, break,
 *     continue, none, many);
 *   - XSUBs that make interpreters, named objects and fake widgets, and that
 *     call single Lang services, so tests can watch them from Perl.
 */
#include "langInt.h"
#include "qvModuleBoot.h"
#include "qvWindow.h"
#include "qvVtabCalls.h"
#include "probe.h"

static int deleteCount; /* delete procedures run, for tests */

static void ProbeDeleted(void *) { deleteCount++; }

/* The probe command: argv[0] is the command word or the object, argv[1] the
 * action word (for methods, the method name). */
static int ProbeCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    const char *action = argc > 1 ? LangValueToString(argv[1]) : "echo";
    if (!strcmp(action, "fail")) {
        Zel_AppendToResult(interp, argc > 2 ? LangValueToString(argv[2]) : "probe failed", NULL);
        for (int i = 3; i < argc; i++) Zel_AddErrorInfo(interp, LangValueToString(argv[i]));
        return ZEL_ERROR;
    }
    if (!strcmp(action, "break")) return ZEL_BREAK;
    if (!strcmp(action, "continue")) return ZEL_CONTINUE;
    if (!strcmp(action, "none")) return ZEL_OK;
    if (!strcmp(action, "grow") && argc > 2) {
        /* a callback that leaves a long list moves Perl's stack; the vector
         * must still be readable afterwards */
        LangCallback cb = LangMakeCallback(argv[2]);
        int status = LangInvokeCallback(interp, cb, LANG_LIST, 0, "");
        LangCallbackFree(cb);
        if (status != ZEL_OK) return status;
        Zel_ResetResult(interp);
    }
    if (!strcmp(action, "many")) {
        for (int i = 0; i < 300; i++) Zel_AppendResultValue(interp, Zel_ValueNewInt(i));
        return ZEL_OK;
    }
    /* echo: the texts of the whole argument vector as the command saw it */
    for (int i = 0; i < argc; i++) Zel_AppendElement(interp, LangValueToString(argv[i]));
    return ZEL_OK;
}

/* Qv::Probe::new_interp(): a fresh interpreter, as a reference. */
XS(XS_probe_new_interp) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    LangInterp *interp = LangNewInterp();
    ST(0) = sv_2mortal(newRV_noinc((SV *)interp));
    XSRETURN(1);
}

static LangInterp *InterpOf(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

/* Qv::Probe::new_object(interp, name): a named object with the probe command,
 * blessed into Qv::Probe::Object; undef with the error on failure. */
XS(XS_probe_new_object) {
    dXSARGS;
    if (items != 2) croak("usage");
    LangInterp *interp = InterpOf(aTHX_ ST(0));
    const char *name = SvPV_nolen(ST(1));
    LangCommandRecord *rec = Lang_CreateObject(interp, name, ProbeCmd, interp, ProbeDeleted);
    if (!rec) croak("%s", Zel_GetResult(interp));
    SV *obj = newSVsv(Lang_ObjectByName(interp, name));
    sv_bless(obj, gv_stashpv("Qv::Probe::Object", GV_ADD));
    ST(0) = sv_2mortal(obj);
    XSRETURN(1);
}

/* Qv::Probe::delete_object(obj): clears the object's record. */
XS(XS_probe_delete_object) {
    dXSARGS;
    if (items != 1) croak("usage");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, 1);
    Lang_DeleteObject(rec->interp, rec);
    XSRETURN_EMPTY;
}

/* Qv::Probe::new_widget(interp, path): a widget on a stand-in window record
 * that has only a path name; blessed into Qv::Probe::Object. */
XS(XS_probe_new_widget) {
    dXSARGS;
    if (items != 2) croak("usage");
    LangInterp *interp = InterpOf(aTHX_ ST(0));
    QvWindow *win = (QvWindow *)Zel_MemAlloc(sizeof(QvWindow));
    const char *path = SvPV_nolen(ST(1));
    win->pathName = (char *)Zel_MemAlloc((long)strlen(path) + 1);
    strcpy(win->pathName, path);
    Lang_CreateWidget(interp, win, ProbeCmd, win, ProbeDeleted);
    SV **svp = hv_fetch((HV *)interp, path, (I32)strlen(path), 0);
    SV *widget = newSVsv(*svp);
    sv_bless(widget, gv_stashpv("Qv::Probe::Object", GV_ADD));
    ST(0) = sv_2mortal(widget);
    XSRETURN(1);
}

/* A creation command: [probemake, path] makes a widget on a stand-in window
 * in the caller's interpreter and returns its plain hash, as creation
 * commands do. */
static int ProbeMakeCmd(void *, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "path");
        return ZEL_ERROR;
    }
    const char *path = LangValueToString(argv[1]);
    QvWindow *win = (QvWindow *)Zel_MemAlloc(sizeof(QvWindow));
    win->pathName = (char *)Zel_MemAlloc((long)strlen(path) + 1);
    strcpy(win->pathName, path);
    Lang_CreateWidget(interp, win, ProbeCmd, win, ProbeDeleted);
    Zel_SetResultValue(interp, Lang_ObjectByName(interp, path));
    return ZEL_OK;
}

/* Qv::Probe::clear_record(obj): runs the record's delete procedure and
 * clears its procedures, as a widget's destroy code does. */
XS(XS_probe_clear_record) {
    dXSARGS;
    if (items != 1) croak("usage");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, 1);
    LangClearCommandRecord(rec->interp, rec);
    XSRETURN_EMPTY;
}

XS(XS_probe_delete_count) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_IV(deleteCount);
}

/* Qv::Probe::error_info(interp): the error-information lines. */
XS(XS_probe_error_info) {
    dXSARGS;
    if (items != 1) croak("usage");
    SV **svp = hv_fetchs(InterpOf(aTHX_ ST(0)), "_ErrorInfo_", 0);
    SP -= items;
    if (svp && SvROK(*svp)) {
        AV *av = (AV *)SvRV(*svp);
        for (SSize_t i = 0; i <= av_len(av); i++) XPUSHs(sv_mortalcopy(*av_fetch(av, i, 0)));
    }
    PUTBACK;
}

/* Qv::Probe::intern(text): the uid's address, through QvVtab. */
XS(XS_probe_intern) {
    dXSARGS;
    if (items != 1) croak("usage");
    XSRETURN_IV(PTR2IV(Qv_InternString(SvPV_nolen(ST(0)))));
}

/* Qv::Probe::option_command_var(): the address in LangVtab's first entry
 * and the procedure it holds, as two integers. */
XS(XS_probe_option_command_var) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(PTR2IV(LangVtabPtr->V_LangOptionCommandVar))));
    XPUSHs(sv_2mortal(newSViv(PTR2IV(*LangVtabPtr->V_LangOptionCommandVar))));
    PUTBACK;
}

/* Qv::Probe::table_entries(name, count): the table's entries as integers,
 * read through the address in $Qv::<name>. */
XS(XS_probe_table_entries) {
    dXSARGS;
    if (items != 2) croak("usage");
    const void *const *table = (const void *const *)QvImportTable(aTHX_ SvPV_nolen(ST(0)));
    IV count = SvIV(ST(1));
    SP -= items;
    for (IV i = 0; i < count; i++) XPUSHs(sv_2mortal(newSViv(PTR2IV(table[i]))));
    PUTBACK;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} probeXSUBs[] = {
    {"Qv::Probe::table_entries", XS_probe_table_entries},
    {"Qv::Probe::new_interp", XS_probe_new_interp},
    {"Qv::Probe::new_object", XS_probe_new_object},
    {"Qv::Probe::delete_object", XS_probe_delete_object},
    {"Qv::Probe::new_widget", XS_probe_new_widget},
    {"Qv::Probe::clear_record", XS_probe_clear_record},
    {"Qv::Probe::delete_count", XS_probe_delete_count},
    {"Qv::Probe::error_info", XS_probe_error_info},
    {"Qv::Probe::intern", XS_probe_intern},
    {"Qv::Probe::option_command_var", XS_probe_option_command_var},
};

/* The probe's registration, run by the shared extension start-up. */
extern "C" void QvExtRegister(pTHX) {
    for (size_t i = 0; i < sizeof probeXSUBs / sizeof probeXSUBs[0]; i++)
        newXS(probeXSUBs[i].name, probeXSUBs[i].xsub, __FILE__);
    LangDefineObjectCommand("probecmd", ProbeCmd);
    LangDefineWindowCommand("probewin", ProbeCmd);
    LangDefineObjectCommand("probemake", ProbeMakeCmd);
    LangDefineMethods("Probe::Object", "echo", "fail", "break", "continue", "none", "many", "configure", NULL);
    void ProbeVarBoot(pTHX); /* probeVar.cpp */
    ProbeVarBoot(aTHX);
    void ProbeValueBoot(pTHX); /* probeValue.cpp */
    ProbeValueBoot(aTHX);
    void ProbeLoopBoot(pTHX); /* probeLoop.cpp */
    ProbeLoopBoot(aTHX);
    void ProbeJuxBoot(pTHX); /* probeJux.cpp */
    ProbeJuxBoot(aTHX);
    void ProbeJuxItemsBoot(pTHX); /* probeJuxItems.cpp */
    ProbeJuxItemsBoot(aTHX);
    void ProbeWindowBoot(pTHX); /* probeWindow.cpp */
    ProbeWindowBoot(aTHX);
    void ProbeResourceBoot(pTHX); /* probeResource.cpp */
    ProbeResourceBoot(aTHX);
    void ProbeEventBoot(pTHX); /* probeEvent.cpp */
    ProbeEventBoot(aTHX);
    void ProbeWmBoot(pTHX); /* probeWm.cpp */
    ProbeWmBoot(aTHX);
    void ProbeDrawBoot(pTHX); /* probeDraw.cpp */
    ProbeDrawBoot(aTHX);
    void ProbeFontBoot(pTHX); /* probeFont.cpp */
    ProbeFontBoot(aTHX);
    void ProbeBorderBoot(pTHX); /* probeBorder.cpp */
    ProbeBorderBoot(aTHX);
    void ProbeImageBoot(pTHX); /* probeImage.cpp */
    ProbeImageBoot(aTHX);
    void ProbeConfigBoot(pTHX); /* probeConfig.cpp */
    ProbeConfigBoot(aTHX);
    void ProbeFocusBoot(pTHX); /* probeFocus.cpp */
    ProbeFocusBoot(aTHX);
    void ProbeBindBoot(pTHX); /* probeBind.cpp */
    ProbeBindBoot(aTHX);
    void ProbeFrameBoot(pTHX); /* probeFrame.cpp */
    ProbeFrameBoot(aTHX);
    void ProbeEmbedBoot(pTHX); /* probeEmbed.cpp */
    ProbeEmbedBoot(aTHX);
    void ProbeCmdsBoot(pTHX); /* probeCmds.cpp */
    ProbeCmdsBoot(aTHX);
    void ProbePhotoBoot(pTHX); /* probePhoto.cpp */
    ProbePhotoBoot(aTHX);
    void ProbeTextBoot(pTHX); /* probeText.cpp */
    ProbeTextBoot(aTHX);
}
