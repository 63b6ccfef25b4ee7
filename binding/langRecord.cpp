/*
 * Command records: what links a widget's, named object's or font object's
 * Perl value to the toolkit (its interpreter, window, name, core font and
 * command procedures).  The record lives as a record value attached to the
 * Perl value with ext magic; this unit creates, finds, checks and clears
 * records and looks entries up in the interpreter by name.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvWindow.h"

LangCommandRecord *LangRecordOfReferent(pTHX_ SV *referent) {
    if (!referent || SvTYPE(referent) < SVt_PVMG) return NULL;
    MAGIC *mg = mg_find(referent, PERL_MAGIC_ext);
    if (!mg || !mg->mg_obj || !SvPOK(mg->mg_obj) || SvCUR(mg->mg_obj) != sizeof(LangCommandRecord)) return NULL;
    return (LangCommandRecord *)SvPVX(mg->mg_obj);
}

/* Makes a hash carrying a fresh record; returns the hash, its record in *rec. */
static HV *NewRecordHash(pTHX_ LangInterp *interp, Zel_CmdProc *proc, void *clientData,
                         Zel_CmdDeleteProc *deleteProc, LangCommandRecord **rec) {
    HV *hv = newHV();
    SV *value = LangRecordValue(NULL, sizeof(LangCommandRecord));
    LangAttachRecord((Arg)hv, value);
    SvREFCNT_dec(value);
    LangCommandRecord *r = LangRecordOfReferent(aTHX_ (SV *)hv);
    r->Zel.proc = proc;
    r->Zel.clientData = clientData;
    r->Zel.deleteProc = deleteProc;
    r->Zel.deleteData = clientData;
    r->interp = (LangInterp *)SvREFCNT_inc_simple_NN((SV *)interp);
    r->self = hv;
    *rec = r;
    return hv;
}

LangCommandRecord *Lang_CreateWidget(LangInterp *interp, QvWindow *win, Zel_CmdProc *proc, void *clientData,
                                     Zel_CmdDeleteProc *deleteProc) {
    dTHX;
    LangCommandRecord *rec;
    HV *hv = NewRecordHash(aTHX_ interp, proc, clientData, deleteProc, &rec);
    rec->qvwin = win;
    /* the hash's own reference belongs to the widget; the interpreter's entry adds one */
    (void)hv_store((HV *)interp, win->pathName, (I32)strlen(win->pathName), newRV_inc((SV *)hv), 0);
    return rec;
}

/* Frees a named object's name when its hash dies with the record still
 * on it (a deleted object outlives its entry while a script holds it). */
static int FreeObjectName(pTHX_ SV *, MAGIC *mg) {
    LangCommandRecord *rec = (LangCommandRecord *)SvPVX(mg->mg_obj);
    SV *name = rec->image;
    rec->image = NULL;
    SvREFCNT_dec(name);
    return 0;
}

static MGVTBL objectRecordVtbl = {NULL, NULL, NULL, NULL, FreeObjectName, NULL, NULL, NULL};

/* Does the interpreter's entry under name belong to a live widget or object?
 * Storing over it would drop the only reference that keeps its record. */
static bool NameIsTaken(pTHX_ LangInterp *interp, const char *name) {
    SV **svp = hv_fetch((HV *)interp, name, (I32)strlen(name), 0);
    if (!svp || !SvROK(*svp)) return false;
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ SvRV(*svp));
    return rec != NULL && (rec->qvwin != NULL || rec->Zel.proc != NULL || rec->Zel.objProc != NULL);
}

LangCommandRecord *Lang_CreateObject(LangInterp *interp, const char *name, Zel_CmdProc *proc, void *clientData,
                                     Zel_CmdDeleteProc *deleteProc) {
    dTHX;
    if (LangIsReservedKey(name)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "\"", name, "\" is reserved and cannot name an object", NULL);
        return NULL;
    }
    if (NameIsTaken(aTHX_ interp, name)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "command \"", name, "\" already exists", NULL);
        return NULL;
    }
    LangCommandRecord *rec;
    HV *hv = NewRecordHash(aTHX_ interp, proc, clientData, deleteProc, &rec);
    rec->image = newSVpv(name, 0);
    mg_find((SV *)hv, PERL_MAGIC_ext)->mg_virtual = &objectRecordVtbl; /* flags stay: the hook only frees */
    (void)hv_store((HV *)interp, name, (I32)strlen(name), newRV_noinc((SV *)hv), 0);
    return rec;
}

LangCommandRecord *Lang_CreateImageCommand(LangInterp *interp, const char *name, Zel_CmdProc *proc,
                                           void *clientData, Zel_CmdDeleteProc *deleteProc) {
    return Lang_CreateObject(interp, name, proc, clientData, deleteProc);
}

/* Panics when a record belongs to another interpreter than the one given. */
static void CheckInterp(LangCommandRecord *rec, LangInterp *interp, const char *name) {
    if (rec->interp != interp) Zel_Panic("%s->interp=%p expected %p", name, (void *)rec->interp, (void *)interp);
}

/* Clears the record's procedures, then runs its delete procedure once.  The
 * delete procedure may destroy the widget's window, which detaches (and may
 * free) the record, so nothing touches the record after it. */
void LangClearCommandRecord(LangInterp *, LangCommandRecord *token) {
    if (!token) return;
    Zel_CmdDeleteProc *proc = token->Zel.deleteProc;
    void *data = token->Zel.deleteData;
    token->Zel.deleteProc = NULL;
    token->Zel.deleteData = NULL;
    token->Zel.objProc = NULL;
    token->Zel.objClientData = NULL;
    token->Zel.proc = NULL;
    token->Zel.clientData = NULL;
    token->getterSpecs = NULL;
    if (proc) (*proc)(data);
}

/*
 * Tells the command frame that the widget's cget of one option is nothing
 * but Qv_ConfigureValue on the widget's window, its table, its record and
 * the need bits given: a plain option named in full is then read without
 * the widget command.  The record is the client data of the token's
 * procedure and holds the widget's window pointer windowOffset bytes in
 * (0 for a record that begins with a QvWidgetHead); clearing the token
 * forgets the table.
 */
void LangSetOptionGetter(LangCommandRecord *token, struct Qv_ConfigSpec *specs, int flags, size_t windowOffset) {
    token->getterSpecs = specs;
    token->getterFlags = flags;
    token->getterWindow = windowOffset;
}

/* Releases a record's hold on its interpreter and detaches it from referent. */
static void DetachRecord(pTHX_ SV *referent, LangCommandRecord *rec) {
    LangInterp *interp = rec->interp;
    if (rec->image) SvREFCNT_dec(rec->image);
    rec->image = NULL;
    sv_unmagic(referent, PERL_MAGIC_ext);
    if (interp) LangInterpRelease(interp);
}

/*
 * Deletes a named object's command: the record is cleared and lets go of
 * its interpreter, and the interpreter's entry for the name is dropped when
 * it still holds this object, so that objects made and deleted under new
 * names leave nothing behind.  An object a script still holds keeps its
 * record, with the name, so that its commands say it no longer exists.
 */
void Lang_DeleteObject(LangInterp *interp, LangCommandRecord *token) {
    dTHX;
    if (!token) return;
    CheckInterp(token, interp, token->image ? SvPV_nolen(token->image) : "?");
    LangClearCommandRecord(interp, token);
    token->interp = NULL;
    SV *name = token->image;
    SV **svp = name && token->self ? hv_fetch((HV *)interp, SvPVX(name), (I32)SvCUR(name), 0) : NULL;
    if (svp && SvROK(*svp) && SvRV(*svp) == (SV *)token->self)
        (void)hv_delete((HV *)interp, SvPVX(name), (I32)SvCUR(name), 0); /* mortal: a caller may use it still */
    LangInterpRelease(interp);
}

/* Removes the interpreter's entry for the window's path name and detaches the
 * widget's record (the window is going away). */
void LangRemoveWidgetEntry(LangInterp *interp, QvWindow *win) {
    dTHX;
    if (!LangHashCheck((Arg)interp, 0)) return;
    SV *old = hv_delete((HV *)interp, win->pathName, (I32)strlen(win->pathName), 0);
    if (!old || !SvROK(old) || SvTYPE(SvRV(old)) != SVt_PVHV) return;
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ SvRV(old));
    if (!rec) return;
    CheckInterp(rec, interp, win->pathName);
    /* the widget keeps its text, by which later calls report it deleted */
    if (!hv_exists((HV *)SvRV(old), LANG_VALUE_KEY, sizeof LANG_VALUE_KEY - 1))
        (void)hv_stores((HV *)SvRV(old), LANG_VALUE_KEY, newSVpv(win->pathName, 0));
    DetachRecord(aTHX_ SvRV(old), rec);
}

/* Finds the record of a value and checks it has every kind asked for. */
LangCommandRecord *LangValueToRecord(Arg value, Arg *referent, int kinds) {
    dTHX;
    LangCommandRecord *rec = NULL;
    if (value && SvROK(value)) {
        SV *target = SvRV(value);
        if (referent) *referent = target;
        rec = LangRecordOfReferent(aTHX_ target);
    }
    if (!rec) {
        if (kinds) croak("%s is not a Qv object", LangValueToString(value));
        return NULL;
    }
    if ((kinds & LANG_NEED_INTERP) && !rec->interp) croak("%s is not a Qv object", LangValueToString(value));
    if ((kinds & LANG_NEED_WINDOW) && !rec->qvwin) croak("%s is not a Qv Window", LangValueToString(value));
    if ((kinds & LANG_NEED_NAME) && !rec->image) croak("%s is not a Qv Image", LangValueToString(value));
    if ((kinds & LANG_NEED_FONT) && !rec->qvfont) croak("%s is not a Qv Font", LangValueToString(value));
    return rec;
}

QvWindow *LangValueToWindow(Arg value) { return LangValueToRecord(value, NULL, LANG_NEED_WINDOW)->qvwin; }

void *LangValueCheckWindow(Arg value) {
    LangValueToWindow(value);
    return NULL;
}

Arg LangInterpEntry(LangInterp *interp, const char *name) {
    dTHX;
    if (!name) return &PL_sv_undef;
    SV **svp = hv_fetch((HV *)interp, name, (I32)strlen(name), 0);
    return svp ? *svp : &PL_sv_undef;
}

Arg Lang_ObjectByName(LangInterp *interp, const char *name) { return LangInterpEntry(interp, name); }

/* The widget value under a path name, or undef.  An entry that is not a
 * widget (a script stored something else there, or one of the
 * interpreter's own keyed slots, some of which hold hashes) also gives
 * undef. */
Arg LangWidgetByPath(LangInterp *interp, const char *path) {
    dTHX;
    if (path == NULL || LangIsReservedKey(path)) return &PL_sv_undef;
    SV *sv = LangInterpEntry(interp, path);
    if (SvOK(sv) && !(SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVHV)) return &PL_sv_undef;
    return sv;
}

/* Commands are XSUBs here: registration only remembers the deletion. */
int Zel_RegisterCommand(LangInterp *interp, const char *name, Zel_CmdProc *, void *clientData,
                        Zel_CmdDeleteProc *deleteProc) {
    dTHX;
    if (!clientData) return 0;
    if (deleteProc) Zel_CallWhenDeleted(interp, (Zel_InterpDeleteProc *)(void *)deleteProc, clientData);
    if (!LangDefineXSUB(name, NULL, NULL)) warn("No XSUB for %s", name);
    return 0;
}

int Zel_RegisterObjectCommand(LangInterp *interp, const char *name, Zel_CmdProc *proc, void *clientData,
                              Zel_CmdDeleteProc *deleteProc) {
    return Zel_RegisterCommand(interp, name, proc, clientData, deleteProc);
}

int Zel_HideCommand(LangInterp *interp, const char *name, const char *hiddenName) {
    dTHX;
    warn("Zel_HideCommand %s => %s called", name, hiddenName);
    if (LangDefineXSUB(name, NULL, NULL)) return 0;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "Cannot find ", name, NULL);
    return ZEL_ERROR;
}

int Zel_GetCommandInfo(LangInterp *interp, const char *name, ZelCommandInfo *) {
    Zel_ResetResult(interp);
    if (!LangDefineXSUB(name, NULL, NULL))
        Zel_AppendToResult(interp, "Cannot find ", name, NULL);
    else
        Zel_AppendToResult(interp, "perl/Qv cannot `GetCommandInfo' ", name, NULL);
    return ZEL_ERROR;
}
