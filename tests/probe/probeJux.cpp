/*
 * The Jux core's dispatcher, scroll state and named tables as Qv::Probe
 * shows them to Perl tests (t/jux.t), reached through JuxVtab and
 * JuxintVtab like any Jux widget reaches them.  The object commands
 * probejux, probejuxtwo, probejuxdef and probejuxonly dispatch over small
 * subcommand tables whose rows echo what they receive; the probejux rows
 * xview and yview drive one scroll record that XSUBs set up and read.
 * jux_host_passes reads how many layouts and redraws a grid, hierarchical
 * or tabular list has run, from the head its record begins with.
 */
#include <string.h>
#include "langInt.h"
#include "juxInt.h"
#include "juxHost.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* The scroll record of the view rows. */
static Jux_ScrollInfo probeScroll = {{JUX_SCROLL_INT, NULL}};

/* Results: the row's tag, then the words it was handed. */
static int Echo(LangInterp *interp, const char *tag, int argc, Arg *argv) {
    Zel_AppendElement(interp, tag);
    for (int i = 0; i < argc; i++) Zel_AppendElement(interp, LangValueToString(argv[i]));
    return ZEL_OK;
}

static int RowCget(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "cget", argc, argv); }
static int RowConfigure(void *, LangInterp *interp, int argc, Arg *argv) {
    return Echo(interp, "configure", argc, argv);
}
static int RowDelete(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "delete", argc, argv); }
static int RowLines(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "lines", argc, argv); }
static int RowLine(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "line", argc, argv); }
static int RowGet(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "get", argc, argv); }
static int RowSet(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "set", argc, argv); }
static int RowAdd(void *, LangInterp *interp, int argc, Arg *argv) { return Echo(interp, "add", argc, argv); }
static int RowDefault(void *, LangInterp *interp, int argc, Arg *argv) {
    return Echo(interp, "default", argc, argv);
}

/* fail text: the row's own failure comes back as the command's. */
static int RowFail(void *, LangInterp *interp, int, Arg *argv) {
    Zel_AppendToResult(interp, LangValueToString(argv[0]), NULL);
    return ZEL_ERROR;
}

/* wrongargs n: Jux_WrongArgsError over the whole vector with n prefix words. */
static int RowWrongArgs(void *, LangInterp *interp, int argc, Arg *argv) {
    int n;
    if (Zel_ValueGetInt(interp, argv[0], &n) != ZEL_OK) return ZEL_ERROR;
    return Jux_WrongArgsError(interp, argc + 2, argv - 2, n, "itemtype ?option value ...?");
}

/* xview and yview: the view words of the scroll record, with and without
 * the lone-integer form. */
static int RowXview(void *, LangInterp *interp, int argc, Arg *argv) {
    return Jux_ScrollInfoSetView(interp, &probeScroll, argc, argv, 1);
}
static int RowYview(void *, LangInterp *interp, int argc, Arg *argv) {
    return Jux_ScrollInfoSetView(interp, &probeScroll, argc, argv, 0);
}

/* The default row takes words that look like window paths. */
static int CheckPath(void *, LangInterp *, int argc, Arg *argv) {
    return argc > 0 && LangValueToString(argv[0])[0] == '.';
}

#define ANY JUX_VAR_ARGS
#define LEN JUX_DEFAULT_LEN
static Jux_SubCmdRow mainRows[] = {
    {LEN, "cget", 1, 1, RowCget, "option", NULL},
    {LEN, "configure", 0, ANY, RowConfigure, "?option? ?value option value ...?", NULL},
    {LEN, "delete", 1, 2, RowDelete, "from ?to?", NULL},
    {LEN, "lines", 0, 0, RowLines, "", NULL},
    {LEN, "line", 0, 0, RowLine, "", NULL},
    {LEN, "fail", 1, 1, RowFail, "text", NULL},
    {LEN, "wrongargs", 1, ANY, RowWrongArgs, "n ?word ...?", NULL},
    {LEN, "xview", 1, ANY, RowXview, "args", NULL},
    {LEN, "yview", 1, ANY, RowYview, "args", NULL},
};
static Jux_SubCmdRow twoRows[] = {
    {LEN, "get", 0, ANY, RowGet, "?what?", NULL},
    {LEN, "set", 0, ANY, RowSet, "?what?", NULL},
};
static Jux_SubCmdRow defaultRows[] = {
    {LEN, "add", 1, 1, RowAdd, "name", NULL},
    {LEN, NULL, 0, ANY, RowDefault, "path ?arg ...?", CheckPath},
};
static Jux_SubCmdRow onlyDefaultRows[] = {
    {LEN, NULL, 0, ANY, RowDefault, "path ?arg ...?", CheckPath},
};
#undef ANY
#undef LEN

/* The probe commands and their tables. */
static const struct {
    const char *name;
    Jux_CmdInfo info;
    Jux_SubCmdRow *rows;
} probeCommands[] = {
    {"probejux", {9, 1, JUX_VAR_ARGS, "option ?arg ...?"}, mainRows},
    {"probejuxtwo", {2, 1, 2, "get|set ?what?"}, twoRows},
    {"probejuxdef", {2, 0, JUX_VAR_ARGS, "add name | path ?arg ...?"}, defaultRows},
    {"probejuxonly", {1, 1, JUX_VAR_ARGS, "path ?arg ...?"}, onlyDefaultRows},
};

/* The procedure of all four commands: dispatches over the command word's table. */
static int ProbeJuxCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    const char *word = LangValueToString(argv[0]);
    for (size_t i = 0; i < sizeof probeCommands / sizeof probeCommands[0]; i++)
        if (!strcmp(word, probeCommands[i].name))
            return Jux_DispatchSubCmd(&probeCommands[i].info, probeCommands[i].rows, clientData, interp, argc, argv);
    Zel_AppendToResult(interp, "no probe table for ", word, NULL);
    return ZEL_ERROR;
}

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

/* Qv::Probe::jux_scroll_init(type): Jux_ScrollInfoInit on the record, after
 * dropping its command. */
XS(XS_probe_jux_scroll_init) {
    dXSARGS;
    if (items != 1) croak("usage");
    if (probeScroll.head.command) LangCallbackFree(probeScroll.head.command);
    probeScroll.head.command = (LangCallback)&PL_sv_undef; /* Init must clear it */
    Jux_ScrollInfoInit(&probeScroll, (int)SvIV(ST(0)));
    XSRETURN_EMPTY;
}

/* Qv::Probe::jux_scroll_set(total, window, offset, unit), in the record's form. */
XS(XS_probe_jux_scroll_set) {
    dXSARGS;
    if (items != 4) croak("usage");
    if (probeScroll.head.type == JUX_SCROLL_INT) {
        Jux_IntScrollInfo *s = &probeScroll.i;
        s->total = (int)SvIV(ST(0)), s->window = (int)SvIV(ST(1)), s->offset = (int)SvIV(ST(2));
        s->unit = (int)SvIV(ST(3));
    } else {
        Jux_RealScrollInfo *s = &probeScroll.r;
        s->total = SvNV(ST(0)), s->window = SvNV(ST(1)), s->offset = SvNV(ST(2)), s->unit = SvNV(ST(3));
    }
    XSRETURN_EMPTY;
}

/* Qv::Probe::jux_scroll_state(): (type, command defined, total, window, offset, unit). */
XS(XS_probe_jux_scroll_state) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(probeScroll.head.type)));
    XPUSHs(sv_2mortal(newSViv(probeScroll.head.command != NULL)));
    if (probeScroll.head.type == JUX_SCROLL_INT) {
        const Jux_IntScrollInfo *s = &probeScroll.i;
        const int fields[] = {s->total, s->window, s->offset, s->unit};
        for (int v : fields) XPUSHs(sv_2mortal(newSViv(v)));
    } else {
        const Jux_RealScrollInfo *s = &probeScroll.r;
        const double fields[] = {s->total, s->window, s->offset, s->unit};
        for (double v : fields) XPUSHs(sv_2mortal(newSVnv(v)));
    }
    PUTBACK;
}

/* Qv::Probe::jux_scroll_command(callback or undef). */
XS(XS_probe_jux_scroll_command) {
    dXSARGS;
    if (items != 1) croak("usage");
    if (probeScroll.head.command) LangCallbackFree(probeScroll.head.command);
    probeScroll.head.command = SvOK(ST(0)) ? LangMakeCallback(ST(0)) : NULL;
    XSRETURN_EMPTY;
}

/* Qv::Probe::jux_scroll_fractions(): (first, last). */
XS(XS_probe_jux_scroll_fractions) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    double first, last;
    Jux_ScrollInfoFractions(&probeScroll, &first, &last);
    SP -= items;
    XPUSHs(sv_2mortal(newSVnv(first)));
    XPUSHs(sv_2mortal(newSVnv(last)));
    PUTBACK;
}

/* Qv::Probe::jux_scroll_notify(interp). */
XS(XS_probe_jux_scroll_notify) {
    dXSARGS;
    if (items != 1) croak("usage");
    Jux_ScrollInfoNotify(InterpArg(aTHX_ ST(0)), &probeScroll);
    XSRETURN_EMPTY;
}

static int tableDeletes; /* runs of the counting delete procedure */

static void CountingTableDelete(void *clientData, LangInterp *) {
    tableDeletes++;
    Zel_DeleteHashTable((Zel_HashTable *)clientData);
    Zel_MemFree(clientData);
}

/* Qv::Probe::jux_named_table(interp, name, counted): the table's address;
 * a true counted asks for the counting delete procedure. */
XS(XS_probe_jux_named_table) {
    dXSARGS;
    if (items != 3) croak("usage");
    Zel_HashTable *table = Jux_InterpNamedTable(InterpArg(aTHX_ ST(0)), SvPV_nolen(ST(1)),
                                                SvTRUE(ST(2)) ? CountingTableDelete : NULL);
    XSRETURN_IV(PTR2IV(table));
}

/* Qv::Probe::jux_table_add(interp, name, key): creates the entry; returns
 * the table's entry count. */
XS(XS_probe_jux_table_add) {
    dXSARGS;
    if (items != 3) croak("usage");
    Zel_HashTable *table = Jux_InterpNamedTable(InterpArg(aTHX_ ST(0)), SvPV_nolen(ST(1)), NULL);
    int isNew;
    Zel_CreateHashEntry(table, SvPV_nolen(ST(2)), &isNew);
    XSRETURN_IV(table->numEntries);
}

XS(XS_probe_jux_table_deletes) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_IV(tableDeletes);
}

/* jux_host_passes(widget): (layouts, redraws) the Jux host has run since
 * it was made (modulo 2^32); croaks on anything but a Jux host. */
XS(XS_probe_jux_host_passes) {
    dXSARGS;
    if (items != 1) croak("Usage: %s", "jux_host_passes(widget)");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, 0);
    QvWindow *win = rec != NULL ? rec->qvwin : NULL;
    static const char *const hosts[] = {"JuxGrid", "JuxHList", "JuxTList"};
    int isHost = 0;
    for (const char *name : hosts)
        if (win != NULL && win->classUid != NULL && strcmp(win->classUid, name) == 0) isHost = 1;
    if (!isHost || rec->Zel.clientData == NULL) croak("not a Jux host");
    const JuxHostHead *head = (const JuxHostHead *)rec->Zel.clientData;
    SP -= items;
    XPUSHs(sv_2mortal(newSVuv(head->passes[0])));
    XPUSHs(sv_2mortal(newSVuv(head->passes[1])));
    PUTBACK;
}

extern "C" void ProbeJuxBoot(pTHX) {
    for (size_t i = 0; i < sizeof probeCommands / sizeof probeCommands[0]; i++)
        LangDefineObjectCommand(probeCommands[i].name, ProbeJuxCmd);
    newXS("Qv::Probe::jux_scroll_init", XS_probe_jux_scroll_init, __FILE__);
    newXS("Qv::Probe::jux_scroll_set", XS_probe_jux_scroll_set, __FILE__);
    newXS("Qv::Probe::jux_scroll_state", XS_probe_jux_scroll_state, __FILE__);
    newXS("Qv::Probe::jux_scroll_command", XS_probe_jux_scroll_command, __FILE__);
    newXS("Qv::Probe::jux_scroll_fractions", XS_probe_jux_scroll_fractions, __FILE__);
    newXS("Qv::Probe::jux_scroll_notify", XS_probe_jux_scroll_notify, __FILE__);
    newXS("Qv::Probe::jux_named_table", XS_probe_jux_named_table, __FILE__);
    newXS("Qv::Probe::jux_table_add", XS_probe_jux_table_add, __FILE__);
    newXS("Qv::Probe::jux_table_deletes", XS_probe_jux_table_deletes, __FILE__);
    newXS("Qv::Probe::jux_host_passes", XS_probe_jux_host_passes, __FILE__);
}
