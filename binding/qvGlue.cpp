/*
 * The core-specific part of the module's start-up: Qv::INIT, which publishes
 * the function tables as Perl variables, the special XSUBs, and the command
 * table QvXSUB whose XSUBs bind their dispatcher on first call.
 */
#include "langInt.h"
#include "langDispatch.h"
#include "qvVtab.h"
#include "qvGlue.h"
#include "qvButton.h"
#include "qvWm.h"
#include "zelEvent.h"

Zel_CmdProc *LangOptionCommandVar = Qv_OptionCmd; /* read at every call of Qv::option */

Arg LangPackageVar(const char *name, int create) {
    dTHX;
    if (strncmp(name, "qv_", 3) == 0) name += 3;
    SV *full = sv_2mortal(newSVpvf("Qv::%s", name));
    return get_sv(SvPVX(full), create ? GV_ADD : 0);
}

/* Stores a table's address in $Qv::<name>, warning about odd sizes and empty entries. */
void LangPublishTable(const char *name, const void *table, int size) {
    dTHX;
    if (!table) croak("%s pointer is NULL", name);
    sv_setiv(get_sv(Perl_form(aTHX_ "Qv::%s", name), GV_ADD), PTR2IV(table));
    if (size % (int)sizeof(void *)) warn("%s is strange size %d", name, size);
    const void *const *entry = (const void *const *)table;
    for (int i = 0; i < size / (int)sizeof(void *); i++)
        if (!entry[i]) warn("%s slot %d is NULL", name, i);
}

static int initCount; /* calls of Qv::INIT */

/* Qv::INIT(): publishes the tables on the first call only. */
XS(XS_Qv_INIT) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    if (initCount == 0) {
        /* the Jux tables are published by the Jux start-up */
#define QV_PUBLISH_ALL(T, n) LangPublishTable(#T, T##Get(), (n) * (int)sizeof(void *));
#define QV_PUBLISH_JUX(T, n)
#define QV_PUBLISH_JUXIMG(T, n)
#define QV_PUBLISH(T, n, pos, who) QV_PUBLISH_##who(T, n)
        QV_VTABS(QV_PUBLISH)
#undef QV_PUBLISH
#undef QV_PUBLISH_ALL
#undef QV_PUBLISH_JUX
#undef QV_PUBLISH_JUXIMG
        Jux_Init();
    }
    initCount++;
    XSRETURN_EMPTY;
}

/* One row of the command table: Perl name, dispatcher, and the procedure (or,
 * for configure and cget, the method name) that becomes the XSUB's datum.
 * Rows whose procedure is not built yet stay NULL and are not registered. */
typedef struct QvXSUBRow {
    const char *name;
    XSUBADDR_t dispatcher;
    Zel_CmdProc *proc;
    const char *method;
} QvXSUBRow;

static const QvXSUBRow QvXSUB[] = {
    {"bind", XStoBindCommand, Qv_BindCmd, NULL},
    {"pack", XStoGeometryCommand, Qv_PackCmd, NULL},
    {"grid", XStoGridCommand, Qv_GridCmd, NULL},
    {"place", XStoGeometryCommand, Qv_PlaceCmd, NULL},
    {"form", XStoGeometryCommand, Jux_FormCmd, NULL},
    {"itemstyle", XStoObjectCommand, Jux_ItemStyleCmd, NULL},
    {"winfo", XStoWindowCommand, Qv_WinfoCmd, NULL},
    {"font", XStoFontCommand, Qv_FontCmd, NULL},
    {"wm", XStoWindowCommand, Qv_WmCmd, NULL},
    {"grab", XStoWindowCommand, Qv_GrabCmd, NULL},
    {"focus", XStoWindowCommand, Qv_FocusCmd, NULL},
    {"event", XStoEventCommand, Qv_EventCmd, NULL},
    {"property", XStoWindowCommand, Qv_PropertyCmd, NULL},
    {"clipboard", XStoDisplayCommand, Qv_ClipboardCmd, NULL},
    {"bell", XStoDisplayCommand, Qv_BellCmd, NULL},
    {"bindtags", XStoClassCommand, Qv_BindtagsCmd, NULL},
    {"destroy", XStoClassCommand, Qv_DestroyCmd, NULL},
    {"raise", XStoClassCommand, Qv_RaiseCmd, NULL},
    {"lower", XStoClassCommand, Qv_LowerCmd, NULL},
    {"option", XStoOptionCommand, Qv_OptionCmd, NULL},
    {"image", XStoImageCommand, Qv_ImageCmd, NULL},
    {"selection", XStoClassCommand, Qv_SelectionCmd, NULL},
    {"qv_chooseColor", XStoClassCommand, Qv_ChooseColorCmd, NULL},
    {"qv_getOpenFile", XStoClassCommand, Qv_GetOpenFileCmd, NULL},
    {"qv_getSaveFile", XStoClassCommand, Qv_GetSaveFileCmd, NULL},
    {"qv_messageBox", XStoClassCommand, Qv_MessageBoxCmd, NULL},
    {"qv", XStoObjectCommand, Qv_QvCmd, NULL},
    {"after", XStoNoWindow, Zel_AfterCmd, NULL},
    {"send", XStoObjectCommand, Qv_SendCmd, NULL},
    {"button", XStoObjectCommand, Qv_ButtonCmd, NULL},
    {"checkbutton", XStoObjectCommand, Qv_CheckbuttonCmd, NULL},
    {"label", XStoObjectCommand, Qv_LabelCmd, NULL},
    {"message", XStoObjectCommand, Qv_MessageCmd, NULL},
    {"menu", XStoObjectCommand, Qv_MenuCmd, NULL},
    {"radiobutton", XStoObjectCommand, Qv_RadiobuttonCmd, NULL},
    {"frame", XStoObjectCommand, Qv_FrameCmd, NULL},
    {"toplevel", XStoObjectCommand, Qv_ToplevelCmd, NULL},
    {"update", XStoObjectCommand, Qv_UpdateCmd, NULL},
    {"qvwait", XStoObjectCommand, Qv_QvwaitCmd, NULL},
    {"configure", XStoWidget, NULL, "configure"},
    {"cget", XStoWidget, NULL, "cget"},
};

/* First call of a command XSUB: bind the row's dispatcher and datum to the
 * XSUB, then dispatch this call as every later one will be. */
XS(QvXSUB_FirstCall) {
    const QvXSUBRow *row = (const QvXSUBRow *)CvXSUBANY(cv).any_ptr;
    CvXSUB(cv) = row->dispatcher;
    CvXSUBANY(cv).any_ptr = row->method ? (void *)newSVpv(row->method, 0) : (void *)row->proc;
    row->dispatcher(aTHX_ cv);
}

static void InstallCommandTable(pTHX) {
    for (size_t i = 0; i < sizeof QvXSUB / sizeof QvXSUB[0]; i++) {
        const QvXSUBRow *row = &QvXSUB[i];
        if (!row->proc && !row->method) continue;
        CV *cv = newXS(Perl_form(aTHX_ "Qv::%s", row->name), QvXSUB_FirstCall, "QvXSUB");
        CvXSUBANY(cv).any_ptr = (void *)row;
    }
}

/* The special XSUBs, in their registration order; not-yet-built ones are NULL. */
static const struct {
    const char *name;
    XSUBADDR_t xsub;
} specialXSUBs[] = {
    {"Qv::Widget::BindClientMessage", XS_Qv__Widget_BindClientMessage},
    {"Qv::Widget::PassEvent", XS_Qv__Widget_PassEvent},
    {"Qv::Widget::SelectionGet", XS_Qv__Widget_SelectionGet},
    {"Qv::MainWindow::Create", XS_Qv__MainWindow_Create},
    {"Qv::Callback::Call", XS_Qv__Callback_Call},
    {"Qv::DoWhenIdle", XS_Qv_DoWhenIdle},
    {"Qv::CreateGenericHandler", XS_Qv_CreateGenericHandler},
    {"Qv::Widget::ManageGeometry", XS_Qv__Widget_ManageGeometry},
    {"Qv::Interp::DESTROY", XS_Qv__Interp_DESTROY},
};

void LangInstallGlue(pTHX) {
    /* newXS under the name INIT would file the sub as an INIT block and take
     * it out of its glob; an anonymous XSUB put into the glob stays an
     * ordinary sub that scripts can call. */
    CV *init = newXS(NULL, XS_Qv_INIT, "qvGlue");
    GV *gv = gv_fetchpvs("Qv::INIT", GV_ADD, SVt_PVCV);
    GvCV_set(gv, init);
    CvGV_set(init, gv);
    CvANON_off(init);
    dSP;
    PUSHMARK(SP);
    PUTBACK;
    call_sv((SV *)init, G_DISCARD | G_VOID);
    sv_setpv(get_sv("Qv::VERSION", GV_ADD), QV_VERSION);
    for (size_t i = 0; i < sizeof specialXSUBs / sizeof specialXSUBs[0]; i++)
        if (specialXSUBs[i].xsub) newXS(specialXSUBs[i].name, specialXSUBs[i].xsub, "qvGlue");
    InstallCommandTable(aTHX);
}
