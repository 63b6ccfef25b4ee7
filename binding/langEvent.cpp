/*
 * Events handed to Perl.  An event object is a reference blessed "XEvent"
 * to a read-only string holding a LangEventRecord: a copy of the event with
 * its keysym, interpreter, window and widget.  The raw pointers in those
 * bytes are never trusted: a record's window counts only while the event's
 * display still maps the event's window id to it, and its interpreter and
 * widget are read from that live window, so a kept event object never
 * reaches freed memory.
 *
 * This unit also holds the action of bindings made from Perl, the delivery
 * of client messages to per-widget callbacks, generic handlers written in
 * Perl and geometry management by Perl code; during each such callback
 * $Qv::widget holds the widget and $Qv::event the event object.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvEventObj.h"
#include "qvAtom.h"

#define XEVENT_KEY "_XEvent_"
#define CLIENT_MESSAGE_KEY "_ClientMessage_"
#define MANAGE_GEOMETRY_KEY "_ManageGeometry_"

/* Event records are filled field by field: there are no padding bytes
 * that would otherwise show in an object's bytes. */
static_assert(sizeof(LangEventRecord) == sizeof(XEvent) + sizeof(KeySym) + sizeof(LangInterp *) + sizeof(QvWindow *) +
                                             sizeof(Arg),
              "LangEventRecord has no padding");

/* Room for one field's text; longer texts are cut. */
#define FIELD_BUFFER_SIZE 256

/* ---- event records and objects ---- */

/* The record's window while it is alive, else NULL. */
static QvWindow *LiveWindow(const LangEventRecord *rec) {
    Display *display = rec->event.xany.display;
    if (rec->win == NULL || display == NULL || QvGetDisplay(display) == NULL) return NULL;
    return Qv_IdToWindow(display, rec->event.xany.window) == rec->win ? rec->win : NULL;
}

/* The record's interpreter while its window is alive and still belongs to
 * it, else NULL. */
static LangInterp *LiveInterp(const LangEventRecord *rec) {
    QvWindow *win = LiveWindow(rec);
    if (win == NULL || win->mainPtr == NULL || win->mainPtr->interp != rec->interp) return NULL;
    return rec->interp;
}

/* The widget of the record's live window, or NULL. */
static SV *EventWidget(pTHX_ const LangEventRecord *rec) {
    if (rec == NULL || LiveInterp(rec) == NULL) return NULL;
    SV *widget = LangWindowToWidget(rec->win, NULL);
    return SvOK(widget) ? widget : NULL;
}

/* The widget hash's key of its most recent event object. */
static LangKey xeventKey = LANG_KEY(XEVENT_KEY);

/* Stores the event object as the widget's most recent one. */
static void RememberEvent(pTHX_ SV *widget, SV *eventObj) {
    if (widget == NULL || !SvROK(widget) || SvTYPE(SvRV(widget)) != SVt_PVHV) return;
    (void)LangKeyStore(aTHX_ (HV *)SvRV(widget), &xeventKey, newSVsv(eventObj));
}

/* The stash event objects are blessed into, looked up once. */
static HV *XEventStash(pTHX) {
    static HV *stash;
    if (stash == NULL) stash = gv_stashpvs("XEvent", GV_ADD);
    return stash;
}

/* The widget's most recent event object when nothing but the widget holds
 * it (so that it can take the next event's record), else NULL. */
static SV *UnsharedEventObject(pTHX_ SV *widget) {
    if (widget == NULL || !SvROK(widget) || SvTYPE(SvRV(widget)) != SVt_PVHV) return NULL;
    SV **slot = LangKeyFetch(aTHX_ (HV *)SvRV(widget), &xeventKey, 0);
    if (slot == NULL || !SvROK(*slot) || SvREFCNT(*slot) != 1 || SvMAGICAL(*slot)) return NULL;
    SV *bytes = SvRV(*slot);
    if (SvREFCNT(bytes) != 1 || !SvOBJECT(bytes) || SvSTASH(bytes) != XEventStash(aTHX) || !SvPOK(bytes) ||
        SvCUR(bytes) != sizeof(LangEventRecord))
        return NULL;
    return *slot;
}

/*
 * A mortal event object for the event, with keysym, interpreter, window
 * and the window's widget (undef for none); *recOut points at its
 * (read-only) record.  A keeper widget (or NULL) keeps it as its most
 * recent event: events come often, so the keeper's last object is given
 * the new record when no one else holds it.
 */
QV_HOT static SV *NewEventObject(pTHX_ XEvent *eventPtr, KeySym keysym, LangInterp *interp, QvWindow *win, SV *widget,
                          SV *keeper, LangEventRecord **recOut) {
    SV *ref = keeper != NULL ? UnsharedEventObject(aTHX_ keeper) : NULL;
    SV *bytes = NULL;
    LangEventRecord *rec;
    if (ref != NULL) {
        rec = (LangEventRecord *)SvPVX(SvRV(ref));
    } else {
        bytes = newSV(sizeof(LangEventRecord));
        SvPOK_on(bytes);
        SvCUR_set(bytes, sizeof(LangEventRecord));
        *SvEND(bytes) = '\0';
        rec = (LangEventRecord *)SvPVX(bytes);
    }
    rec->event = *eventPtr; /* every field is set: the record has no padding */
    rec->keysym = keysym;
    rec->interp = interp;
    rec->win = win;
    rec->widget = SvOK(widget) ? widget : NULL;
    *recOut = rec;
    if (ref != NULL) return sv_2mortal(SvREFCNT_inc_simple_NN(ref));
    ref = sv_2mortal(newRV_noinc(bytes));
    sv_bless(ref, XEventStash(aTHX));
    SvREADONLY_on(bytes);
    if (keeper != NULL) RememberEvent(aTHX_ keeper, ref);
    return ref;
}

/* The record of an event object; croaks "obj is not an XEvent" for
 * anything else. */
LangEventRecord *LangValueToXEvent(Arg value) {
    dTHX;
    if (value && sv_isobject(value)) {
        SV *bytes = SvRV(value);
        if (SvPOK(bytes) && SvCUR(bytes) == sizeof(LangEventRecord)) return (LangEventRecord *)SvPVX(bytes);
    }
    croak("obj is not an XEvent");
}

/* ---- fields ---- */

/* A mortal reference to a number blessed into the package. */
static SV *BlessedNumber(pTHX_ IV number, const char *package) {
    SV *ref = sv_2mortal(newRV_noinc(newSViv(number)));
    sv_bless(ref, gv_stashpv(package, GV_ADD));
    return ref;
}

/* A window field: the widget of a path name, else a "Window" reference to
 * a non-zero id, else undef. */
static SV *WindowValue(pTHX_ const LangEventRecord *rec, const char *text, long id) {
    LangInterp *interp = LiveInterp(rec);
    if (text != NULL && text[0] == '.' && interp != NULL) {
        SV *widget = LangWidgetByPath(interp, text);
        if (SvROK(widget)) return sv_mortalcopy(widget);
    }
    return id != 0 ? BlessedNumber(aTHX_ (IV)id, "Window") : &PL_sv_undef;
}

/* A text, a number, or both as one value. */
static SV *PlainValue(pTHX_ const char *text, long number, int isNum) {
    if (text == NULL) return isNum ? sv_2mortal(newSViv((IV)number)) : &PL_sv_undef;
    SV *sv = sv_2mortal(newSVpv(text, 0));
    if (isNum) {
        SvUPGRADE(sv, SVt_PVIV);
        SvIV_set(sv, (IV)number);
        SvIOK_on(sv);
    }
    return sv;
}

/*
 * One field of an event object as a (mortal) Perl value: "@" or a text
 * beginning "xy" gives "@x,y"; otherwise the first letter names the field.
 * Without a record, undef.
 */
Arg LangXEventField(LangEventRecord *rec, const char *field) {
    dTHX;
    if (rec == NULL) return &PL_sv_undef;
    QvWindow *win = LiveWindow(rec);
    XEvent *e = &rec->event;
    if (field[0] == '@' || strncmp(field, "xy", 2) == 0) {
        long x, y;
        int isNum, kind;
        char buffer[FIELD_BUFFER_SIZE];
        Qv_EventInfo('x', win, e, rec->keysym, &x, &isNum, &kind, sizeof buffer, buffer);
        Qv_EventInfo('y', win, e, rec->keysym, &y, &isNum, &kind, sizeof buffer, buffer);
        return sv_2mortal(newSVpvf("@%ld,%ld", x, y));
    }
    long number = 0;
    int isNum = 0, kind = QV_FIELD_TEXT;
    char buffer[FIELD_BUFFER_SIZE];
    const char *text = Qv_EventInfo(field[0], win, e, rec->keysym, &number, &isNum, &kind, sizeof buffer, buffer);
    switch (kind) {
    case QV_FIELD_WINDOW: return WindowValue(aTHX_ rec, text, number);
    case QV_FIELD_DISPLAY: return BlessedNumber(aTHX_ PTR2IV(e->xany.display), "DisplayPtr");
    case QV_FIELD_BYTES: return sv_2mortal(newSVpvn(text, (STRLEN)number));
    default: return PlainValue(aTHX_ text, number, isNum);
    }
}

/* Appends a field's text to the string. */
static void AppendFieldText(pTHX_ SV *target, LangEventRecord *rec, char letter) {
    char field[2] = {letter, '\0'};
    SV *value = LangXEventField(rec, field);
    if (SvOK(value)) sv_catsv(target, value);
}

/* A text with each %-letter replaced by that field's text; a "%" at the
 * very end is dropped. */
static SV *SubstituteFields(pTHX_ const char *text, STRLEN length, LangEventRecord *rec) {
    SV *result = sv_2mortal(newSVpvs(""));
    for (STRLEN i = 0; i < length; i++) {
        if (text[i] != '%') {
            sv_catpvn(result, text + i, 1);
            continue;
        }
        if (i + 1 < length) AppendFieldText(aTHX_ result, rec, text[++i]);
    }
    return result;
}

/*
 * Pushes the value that a "Qv::Ev" argument stands for: a field, a text
 * with fields substituted, undef, or the results of a nested callback (run
 * in list context under eval; its failure status is returned).
 */
int LangPushEventArg(LangInterp *interp, Arg ev, LangEventRecord *rec) {
    dTHX;
    SV *referent = SvRV(ev);
    if (SvTYPE(referent) == SVt_PVAV) {
        SV *code = ev;
        int status = LangPushCallback(interp, &code, rec);
        if (status != ZEL_OK) return status;
        LangCallPerl(code, G_LIST | G_EVAL);
        return interp ? LangEvalStatus(interp) : (SvTRUE(ERRSV) ? ZEL_ERROR : ZEL_OK);
    }
    SV *value;
    if (!SvOK(referent))
        value = &PL_sv_undef;
    else if (SvPOK(referent) && SvCUR(referent) == 1)
        value = LangXEventField(rec, SvPVX(referent));
    else if (SvPOK(referent))
        value = SubstituteFields(aTHX_ SvPVX(referent), SvCUR(referent), rec);
    else {
        SV *pair[2] = {ev, referent};
        LangDumpVec("Ev", 1, &pair[0]);
        LangDumpVec("  ", 1, &pair[1]);
        warn("Unexpected type %ld %s", (long)SvTYPE(referent), LangValueToString(referent));
        value = sv_mortalcopy(ev);
    }
    dSP;
    XPUSHs(value);
    PUTBACK;
    return ZEL_OK;
}

/* The widget an event record pushes first, or NULL. */
Arg LangEventRecordWidget(LangEventRecord *rec) {
    dTHX;
    return EventWidget(aTHX_ rec);
}

/* ---- bindings ---- */

/* The scalar a binding's call gets its widget in, borrowed call by call. */
static SV *firstArgSlot;

/*
 * The action of bindings made from Perl: calls the callback (client data)
 * with the widget first and "Qv::Ev" arguments from the event, under eval,
 * with $Qv::widget and $Qv::event set.  Returns 0, 1 (error in the result),
 * 3 (break) or 4 (continue); 0 without doing anything for events of windows
 * that are gone.
 */
QV_HOT int LangEventCallback(void *clientData, LangInterp *interp, XEvent *eventPtr, QvWindow *win, KeySym keysym) {
    dTHX;
    QvWindow *eventWin = Qv_EventWindow(eventPtr);
    Zel_ResetResult(interp);
    Lang_ClearErrorInfo(interp);
    if (eventWin == NULL || win == NULL) return ZEL_OK;
    ENTER;
    SAVETMPS;
    LangEventRecord *rec;
    /* found once, for the event object, the variables and the first
     * argument, all of which copy it before any Perl code runs */
    SV *widget = LangWidgetOf(aTHX_ win, NULL);
    SV *eventObj = NewEventObject(aTHX_ eventPtr, keysym, interp, win, widget, widget, &rec);
    LangLocalizeWidgetAndEvent(aTHX_ widget, eventObj);
    SV *code = (SV *)clientData;
    /* the record's window is live when the event's window is the binding's
     * (found above); the widget then goes first, as a copy in a scalar of
     * ours that the call holds */
    SV *first = NULL;
    if (SvOK(widget) && eventWin == win && win->mainPtr != NULL && win->mainPtr->interp == interp) {
        first = LangBorrowScalar(aTHX_ &firstArgSlot);
        LangSetScalar(aTHX_ first, widget);
        sv_2mortal(SvREFCNT_inc_simple_NN(first));
    }
    int status = LangPushEventCallback(aTHX_ interp, &code, rec, first);
    /* in scalar context, as G_DISCARD calls, but without the scope G_DISCARD
     * opens and closes around the call: this one frees the temporaries */
    if (status == ZEL_OK) PL_stack_sp -= LangCallPerlIn(aTHX_ code, G_SCALAR | G_EVAL);
    FREETMPS;
    if (first != NULL) LangReturnScalar(aTHX_ firstArgSlot); /* first may be gone: a nested call took the slot */
    if (status == ZEL_OK) status = LangEvalStatusOf(aTHX_ interp);
    LEAVE;
    return status;
}

/* ---- client messages ---- */

/* The callback of a widget's client-message table for the atom name, else
 * for "any"; NULL when there is none. */
static SV *ClientMessageCallback(pTHX_ SV *widget, const char *name) {
    if (!SvROK(widget) || SvTYPE(SvRV(widget)) != SVt_PVHV) return NULL;
    SV **table = hv_fetchs((HV *)SvRV(widget), CLIENT_MESSAGE_KEY, 0);
    if (table == NULL || !SvROK(*table) || SvTYPE(SvRV(*table)) != SVt_PVHV) return NULL;
    HV *hv = (HV *)SvRV(*table);
    SV **cb = hv_fetch(hv, name, (I32)strlen(name), 0);
    if (cb == NULL) cb = hv_fetchs(hv, "any", 0);
    return cb != NULL && SvOK(*cb) ? *cb : NULL;
}

/*
 * Delivers a ClientMessage to the callback that the window's widget (or,
 * for a window without one, the main window's widget) has for the message
 * type; an error becomes a background error "ClientMessage handler".
 */
void LangClientMessage(LangInterp *interp, QvWindow *win, XEvent *eventPtr) {
    dTHX;
    SV *own = LangWindowToWidget(win, NULL);
    SV *widget = SvROK(own) ? own : LangWindowToWidget(LangWindowToMainWindow(win), NULL);
    const char *name = Qv_GetAtomName(win, eventPtr->xclient.message_type);
    SV *cb = ClientMessageCallback(aTHX_ widget, name);
    if (cb == NULL) return;
    ENTER;
    SAVETMPS;
    SvREFCNT_inc_simple_void_NN(cb); /* the callback may replace itself in the table */
    SAVEFREESV(cb);
    LangEventRecord *rec;
    SV *eventObj = NewEventObject(aTHX_ eventPtr, 0, interp, win, own, widget, &rec);
    Zel_ResetResult(interp);
    Lang_ClearErrorInfo(interp);
    LangLocalizeWidget(widget);
    LangLocalizeEvent(eventObj);
    SV *code = cb;
    int status = LangPushCallback(interp, &code, rec);
    if (status == ZEL_OK) {
        LangCallPerl(code, G_DISCARD | G_EVAL);
        status = LangEvalStatus(interp);
    }
    LangBackgroundStatus(interp, status, "ClientMessage handler");
    FREETMPS;
    LEAVE;
}

/* ---- generic handlers ---- */

typedef struct GenericRecord {
    LangInterp *interp; /* one reference held */
    LangCallback callback;
} GenericRecord;

/* Pops the values a call left and returns the last one as an integer
 * (0 when none came back or the call failed). */
static int LastValueAsInt(pTHX_ int count, int status) {
    dSP;
    int result = count > 0 && status == ZEL_OK ? (int)SvIV(TOPs) : 0;
    SP -= count;
    PUTBACK;
    return result;
}

/*
 * The generic handler installed for Perl: calls the callback with the event
 * object and the widget (or a "Window" reference) in scalar context; a true
 * integer result ends the event's dispatch.  An error becomes a background
 * error "Generic Event" and the event goes on.
 */
static int handle_generic(void *clientData, XEvent *eventPtr) {
    dTHX;
    GenericRecord *g = (GenericRecord *)clientData;
    QvWindow *win = Qv_EventWindow(eventPtr);
    if (win == NULL) return 0;
    LangInterp *interp = g->interp;
    ENTER;
    SAVETMPS;
    LangEventRecord *rec;
    SV *widget = LangWindowToWidget(win, NULL);
    SV *eventObj = NewEventObject(aTHX_ eventPtr, 0, interp, win, widget, NULL, &rec);
    LangTaintProper(aTHX_ "handle_generic");
    Zel_ResetResult(interp);
    Lang_ClearErrorInfo(interp);
    if (SvROK(widget))
        LangLocalizeWidget(widget);
    else
        widget = BlessedNumber(aTHX_ (IV)eventPtr->xany.window, "Window");
    SV *code = g->callback;
    int status = LangPushCallback(interp, &code, rec);
    int result = 0;
    if (status == ZEL_OK) {
        LangLocalizeEvent(eventObj);
        dSP;
        XPUSHs(sv_mortalcopy(eventObj));
        XPUSHs(sv_mortalcopy(widget));
        PUTBACK;
        int count = LangCallPerl(code, G_SCALAR | G_EVAL);
        status = LangEvalStatus(interp);
        result = LastValueAsInt(aTHX_ count, status);
    }
    LangBackgroundStatus(interp, status, "Generic Event");
    FREETMPS;
    LEAVE;
    return result;
}

/* The widget record of an argument with interpreter and window, else a
 * croak with the message and the argument's text. */
static LangCommandRecord *WidgetRecord(pTHX_ SV *value, const char *message) {
    LangCommandRecord *rec = LangValueToRecord(value, NULL, 0);
    if (rec == NULL || rec->interp == NULL || rec->qvwin == NULL) croak(message, LangValueToString(value));
    return rec;
}

/* Qv::CreateGenericHandler(widget, callback): the callback sees every
 * event first, for the life of the process. */
XS(XS_Qv_CreateGenericHandler) {
    dXSARGS;
    if (items != 2) croak("Usage $w->CreateGenericHandler(callback)");
    LangCommandRecord *wrec = WidgetRecord(aTHX_ ST(0), "Not a widget %s");
    GenericRecord *g = (GenericRecord *)Zel_MemAlloc(sizeof(GenericRecord));
    g->interp = (LangInterp *)SvREFCNT_inc_simple_NN((SV *)wrec->interp);
    g->callback = LangMakeCallback(ST(1));
    Qv_CreateGenericHandler(handle_generic, g);
    XSRETURN_EMPTY;
}

/* ---- client-message tables ---- */

/* Qv::Widget::BindClientMessage(widget, ?atom?, ?callback?): the table, one
 * atom's callback, or a new callback for an atom name. */
XS(XS_Qv__Widget_BindClientMessage) {
    dXSARGS;
    if (items < 1) croak("Usage: $w->BindClientMessage(atom,callback)");
    HV *hash = SvROK(ST(0)) && SvTYPE(SvRV(ST(0))) == SVt_PVHV ? (HV *)SvRV(ST(0)) : NULL;
    if (hash == NULL) XSRETURN(1);
    SV **tablep = hv_fetchs(hash, CLIENT_MESSAGE_KEY, items > 2);
    if (tablep != NULL && items > 2 && !(SvROK(*tablep) && SvTYPE(SvRV(*tablep)) == SVt_PVHV))
        sv_setsv(*tablep, sv_2mortal(newRV_noinc((SV *)newHV())));
    HV *table = tablep != NULL && SvROK(*tablep) && SvTYPE(SvRV(*tablep)) == SVt_PVHV ? (HV *)SvRV(*tablep) : NULL;
    if (table == NULL) XSRETURN(1);
    if (items == 1) {
        ST(0) = sv_2mortal(newRV_inc((SV *)table));
        XSRETURN(1);
    }
    STRLEN length;
    const char *name = SvPV(ST(1), length);
    if (items == 2) {
        SV **cb = hv_fetch(table, name, (I32)length, 0);
        if (cb != NULL) ST(0) = sv_mortalcopy(*cb);
        XSRETURN(1);
    }
    LangCallback cb = LangMakeCallback(ST(2));
    (void)hv_store(table, name, (I32)length, cb, 0);
    XSRETURN(1);
}

/* ---- geometry managed in Perl ---- */

/* The manager of one master, in our own memory: the manager record first
 * (named after the master's path), then the master's interpreter (one
 * reference held) and path.  It is the client data of its slaves, and it
 * finds the master anew by path at every call, so it outlives the master
 * harmlessly: once no widget with a window has that path, it does nothing. */
typedef struct PerlManager {
    Qv_GeomMgr mgr;
    LangInterp *interp;
    char *path;
} PerlManager;

/* Every manager this unit made: what a "_ManageGeometry_" entry is checked
 * against before it is used. */
static Zel_HashTable perlManagers;
static int perlManagersReady = 0;

/* Calls the master widget's method with master and slave widgets, under
 * eval: an error becomes a background error.  (Propagated as a Perl
 * exception it would leave by a longjmp through the geometry manager that
 * asked, in the middle of its layout.) */
static void CallGeometryMethod(void *clientData, QvWindow *slave, const char *method) {
    dTHX;
    PerlManager *pm = (PerlManager *)clientData;
    SV *masterWidget = LangWidgetByPath(pm->interp, pm->path);
    LangCommandRecord *master = LangValueToRecord(masterWidget, NULL, 0);
    if (master == NULL || master->qvwin == NULL) return;
    ENTER;
    SAVETMPS;
    LangLocalizeWidget(masterWidget);
    dSP;
    PUSHMARK(SP);
    XPUSHs(masterWidget);
    XPUSHs(LangWindowToWidget(slave, NULL));
    PUTBACK;
    call_method(method, G_DISCARD | G_EVAL);
    int status = LangEvalStatusOf(aTHX_ pm->interp);
    if (status != ZEL_OK) LangBackgroundStatus(pm->interp, status, method);
    FREETMPS;
    LEAVE;
}

/* The slaves whose size request waits for the idle pass, each held until
 * then: the widget that asked goes on using its record after asking, so
 * the Perl method, which may destroy it, hears of the request at idle (as
 * the core's own managers lay out at idle). */
static Zel_HashTable pendingRequests;
static int pendingRequestsReady = 0;

/* Idle procedure: passes the slave's request to the manager that still
 * has it. */
static void RunSlaveRequest(void *clientData) {
    QvWindow *slave = (QvWindow *)clientData;
    Zel_HashEntry *entry = Zel_FindHashEntry(&pendingRequests, (char *)slave);
    PerlManager *pm = entry != NULL ? (PerlManager *)Zel_GetHashValue(entry) : NULL;
    if (entry != NULL) Zel_DeleteHashEntry(entry);
    if (pm != NULL && !(slave->flags & QV_ALREADY_DEAD) && slave->geomMgrPtr == &pm->mgr && slave->geomData == pm)
        CallGeometryMethod(pm, slave, "SlaveGeometryRequest");
    Zel_Release(slave);
}

static void LangSlaveGeometryRequest(void *clientData, QvWindow *slave) {
    if (!pendingRequestsReady) {
        Zel_InitHashTable(&pendingRequests, ZEL_ONE_WORD_KEYS);
        pendingRequestsReady = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&pendingRequests, (char *)slave, &isNew);
    Zel_SetHashValue(entry, clientData);
    if (!isNew) return; /* one call at idle answers both */
    Zel_Preserve(slave);
    Zel_DoWhenIdle(RunSlaveRequest, slave);
}

static void LangLostSlave(void *clientData, QvWindow *slave) { CallGeometryMethod(clientData, slave, "LostSlave"); }

/* A new manager for the master window of the interpreter. */
static PerlManager *NewPerlManager(pTHX_ LangInterp *interp, QvWindow *master) {
    size_t length = strlen(master->pathName);
    PerlManager *pm = (PerlManager *)Zel_MemAlloc(sizeof(PerlManager));
    pm->path = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(pm->path, master->pathName, length + 1);
    pm->mgr.name = pm->path;
    pm->mgr.requestProc = LangSlaveGeometryRequest;
    pm->mgr.lostSlaveProc = LangLostSlave;
    pm->interp = (LangInterp *)SvREFCNT_inc_simple_NN((SV *)interp);
    int isNew;
    Zel_CreateHashEntry(&perlManagers, (char *)pm, &isNew);
    return pm;
}

/* The master's manager: the one its hash names when that is one of ours
 * made for this master, else a new one entered there. */
static PerlManager *ManagerOf(pTHX_ SV *masterValue, LangCommandRecord *master) {
    if (!perlManagersReady) {
        Zel_InitHashTable(&perlManagers, ZEL_ONE_WORD_KEYS);
        perlManagersReady = 1;
    }
    HV *hash = (HV *)SvRV(masterValue);
    SV **entry = hv_fetchs(hash, MANAGE_GEOMETRY_KEY, 0);
    if (entry != NULL && SvIOK(*entry)) {
        PerlManager *pm = INT2PTR(PerlManager *, SvIV(*entry));
        if (Zel_FindHashEntry(&perlManagers, (char *)pm) != NULL && pm->interp == master->interp &&
            strcmp(pm->path, master->qvwin->pathName) == 0)
            return pm;
    }
    PerlManager *pm = NewPerlManager(aTHX_ master->interp, master->qvwin);
    (void)hv_stores(hash, MANAGE_GEOMETRY_KEY, newSViv(PTR2IV(pm)));
    return pm;
}

/* Qv::Widget::ManageGeometry(master, slave): the master's Perl methods
 * SlaveGeometryRequest and LostSlave manage the slave. */
XS(XS_Qv__Widget_ManageGeometry) {
    dXSARGS;
    if (items != 2) croak("usage $master->ManageGeometry($slave)");
    LangCommandRecord *master = LangValueToRecord(ST(0), NULL, 0);
    if (master == NULL || master->qvwin == NULL || master->interp == NULL)
        croak("Not a (master) widget %s", LangValueToString(ST(0)));
    LangCommandRecord *slave = LangValueToRecord(ST(1), NULL, 0);
    if (slave == NULL || slave->qvwin == NULL) croak("Not a (slave) widget %s", LangValueToString(ST(1)));
    PerlManager *pm = ManagerOf(aTHX_ ST(0), master);
    Qv_ManageGeometry(slave->qvwin, &pm->mgr, pm);
    XSRETURN_EMPTY;
}

/* ---- XEvent methods ---- */

/* XEvent::Info(event, field): one field of the event object. */
XS(XS_XEvent_Info) {
    dXSARGS;
    if (items != 2) croak_xs_usage(cv, "obj,s");
    LangEventRecord *rec = LangValueToXEvent(ST(0));
    ST(0) = LangXEventField(rec, SvPV_nolen(ST(1)));
    XSRETURN(1);
}

/* The record holds no references of its own: nothing to release. */
XS(XS_XEvent_DESTROY) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "obj");
    XSRETURN_EMPTY;
}
