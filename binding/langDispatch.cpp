/*
 * Command dispatch from Perl.  Every command of the toolkit is an XSUB whose
 * body is one of the dispatchers below: it finds the interpreter and the
 * command record, rearranges Perl's argument stack in place into the vector
 * the command procedure expects (the command word first), and calls the
 * procedure through Call_Qv, which turns its result code into return values
 * or a croak.
 */
#include <iterator>
#include "langInt.h"
#include "qvWindow.h"
#include "qvConfig.h"
#include "langDispatch.h"
#include "zelEvent.h"
#include "qvBind.h"

#define BREAK_TEXT "_QV_BREAK_\n"

/* The words of the command XSUBs called lately, by XSUB.  A word is
 * handed out again only while nothing but this table holds it and it is
 * still the untouched shared copy of its XSUB's name; otherwise a fresh one
 * takes its place. */
#define WORD_CACHE_SIZE 64
static struct {
    CV *cv;
    SV *word; /* one reference held */
} wordCache[WORD_CACHE_SIZE];

/* Is the cached word still the name of the XSUB, held by the table alone? */
static bool WordReusable(SV *word, GV *gv) {
    return SvREFCNT(word) == 1 && SvIsCOW_shared_hash(word) && !SvMAGICAL(word) && SvPOK(word) &&
           SvPVX_const(word) == HEK_KEY(GvNAME_HEK(gv)) && SvCUR(word) == (STRLEN)HEK_LEN(GvNAME_HEK(gv));
}

SV *LangXSUBName(pTHX_ CV *cv) {
    if (!cv) croak("No CV passed");
    GV *gv = CvGV(cv);
    if (!gv) return sv_2mortal(newSVpvs(""));
    /* every command call makes its word: a shared copy of the name's key
     * (no copy of the text, and lookups by it need no hashing), kept */
    unsigned slot = (unsigned)((PTR2UV(cv) >> 4) % WORD_CACHE_SIZE);
    SV *word = wordCache[slot].word;
    if (word != NULL && wordCache[slot].cv == cv && WordReusable(word, gv)) return word;
    SV *fresh = newSVhek(GvNAME_HEK(gv));
    wordCache[slot].cv = cv;
    wordCache[slot].word = fresh;
    /* the old word may still be on a stack: it goes at the end of the statement */
    if (word != NULL) sv_2mortal(word);
    return fresh;
}

/* "-" then a letter, then letters, digits and "_" only. */
int LangIsOptionWord(SV *sv) {
    dTHX;
    if (!sv || !SvPOK(sv)) return 0;
    const char *s = SvPVX(sv);
    if (s[0] != '-' || !isALPHA(s[1])) return 0;
    for (s += 2; *s; s++)
        if (!isALNUM(*s)) return 0;
    return 1;
}

/* Is sv a string value equal to text? */
static bool IsText(pTHX_ SV *sv, const char *text) {
    return sv && SvPOK(sv) && !SvROK(sv) && strEQ(SvPVX(sv), text);
}

void LangCheckArgTaint(const char *word, int count, Arg *vector) {
    dTHX;
    for (int i = 0; i < count; i++)
        if (vector[i] && SvMAGICAL(vector[i]) && SvTAINTED(vector[i]))
            croak("Arg %d to `%s' (%" SVf ") is tainted", i, word, SVfARG(vector[i]));
}

/* The record of an argument that makes it the call's object, or NULL. */
static LangCommandRecord *ObjectRecord(pTHX_ SV *sv) {
    if (!sv || !SvROK(sv) || !SvOBJECT(SvRV(sv))) return NULL;
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ SvRV(sv));
    return rec && rec->interp ? rec : NULL;
}

/* LangPrepareCommandRecord's work, in the dispatcher's Perl context. */
static int PrepareRecord(pTHX_ LangCommandRecord *rec, Zel_CmdProc *proc, int wantClientData, int count,
                         Arg *vector) {
    Zero(rec, 1, LangCommandRecord);
    rec->Zel.proc = proc;
    for (int i = 0; i < count; i++) {
        LangCommandRecord *obj = ObjectRecord(aTHX_ vector[i]);
        if (!obj) continue;
        rec->interp = obj->interp;
        rec->qvwin = obj->qvwin;
        /* the application's main window; every window of an application
         * shares its interpreter's main-window link */
        if (wantClientData) rec->Zel.clientData = LangMainWindowOf(aTHX_ obj->interp);
        return i;
    }
    rec->interp = LangDefaultInterp(aTHX);
    return -1;
}

int LangPrepareCommandRecord(LangCommandRecord *rec, Zel_CmdProc *proc, int wantClientData, int count,
                             Arg *vector) {
    dTHX;
    return PrepareRecord(aTHX_ rec, proc, wantClientData, count, vector);
}

/* Inserts value as argument pos of the call at ax with items arguments,
 * growing the stack when needed; returns the new count. */
static int InsertArg(pTHX_ I32 ax, int items, int pos, SV *value) {
    SV **sp = PL_stack_base + ax + items - 1;
    EXTEND(sp, 1);
    SV **base = PL_stack_base + ax;
    for (int i = items; i > pos; i--) base[i] = base[i - 1];
    base[pos] = value;
    PL_stack_sp = base + items;
    return items + 1;
}

int LangStackInsert(int ax, int items, int position, Arg value) {
    dTHX;
    return InsertArg(aTHX_ ax, items, position, value);
}

/* The text under which a record's deleted command is reported. */
static const char *DeletedName(pTHX_ LangCommandRecord *rec, SV *word) {
    if (rec->qvwin) return rec->qvwin->pathName;
    if (rec->image) return SvPV_nolen(rec->image);
    return SvPV_nolen(word);
}

/* A call whose first argument is a widget or object that has been deleted
 * (its record cleared, or taken with its destroyed window, which leaves the
 * widget's remembered text) croaks "... has been deleted", and says nothing
 * more: that is no usage error. */
static void CroakIfDeleted(pTHX_ int items, I32 ax) {
    SV *sv = items > 0 ? PL_stack_base[ax] : NULL;
    if (!sv || !SvROK(sv) || !SvOBJECT(SvRV(sv)) || SvTYPE(SvRV(sv)) != SVt_PVHV) return;
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ SvRV(sv));
    if (rec && rec->interp) return;
    SV **text = hv_fetchs((HV *)SvRV(sv), LANG_VALUE_KEY, 0);
    if (rec) croak("%s has been deleted", DeletedName(aTHX_ rec, sv));
    if (text && SvOK(*text)) croak("%s has been deleted", SvPV_nolen(*text));
}

/* Croaks that a window command got no window. */
static void NotAWindow(pTHX_ int items, I32 ax) {
    CroakIfDeleted(aTHX_ items, ax);
    croak("%s is not a Qv Window", items > 0 ? LangValueToString(PL_stack_base[ax]) : "");
}

/* Dumps the arguments and croaks the usage error of a method. */
static void UsageError(pTHX_ SV *word, int items, I32 ax) {
    CroakIfDeleted(aTHX_ items, ax);
    LangDumpVec(SvPV_nolen(word), items, PL_stack_base + ax);
    croak("Usage $widget->%s(...)", SvPV_nolen(word));
}

/* The word goes first: over the object when it was first, over a leading
 * "Qv" (a class-method call), else in front of everything. */
static int WordFirst(pTHX_ I32 ax, int items, int objIndex, SV *word) {
    SV **base = PL_stack_base + ax;
    if (items > 0 && (objIndex == 0 || IsText(aTHX_ base[0], "Qv"))) {
        base[0] = word;
        return items;
    }
    return InsertArg(aTHX_ ax, items, 0, word);
}

static int CallCommand(pTHX_ LangCommandRecord *rec, int count, Arg *vector, bool fromPerl);

/* Calls the record with the arguments at ax and returns to Perl. */
static void CallAndReturn(pTHX_ LangCommandRecord *rec, int items, I32 ax) {
    int n = CallCommand(aTHX_ rec, items, PL_stack_base + ax, true);
    PL_stack_sp = PL_stack_base + ax + n - 1;
}

/* A result value, whose one reference the caller hands over, as the
 * mortal that goes to Perl: a value nothing else holds goes as it is; one
 * also held elsewhere is copied, so the caller cannot change it. */
static SV *ResultMortal(pTHX_ SV *v) {
    if (SvREFCNT(v) == 1 && !SvREADONLY(v) && !SvMAGICAL(v)) return sv_2mortal(v);
    SV *copy = sv_mortalcopy(v);
    SvREFCNT_dec(v);
    return copy;
}

int LangReturnResults(LangInterp *interp, int count, Arg *vector) {
    dTHX;
    AV *av = LangResultList(interp, 0);
    int n = av ? (int)(av_len(av) + 1) : 0;
    SSize_t offset = vector - PL_stack_base;
    if (n > count) {
        SV **sp = vector + count - 1;
        EXTEND(sp, n - count);
        vector = PL_stack_base + offset;
    }
    for (int i = n - 1; i >= 0; i--) vector[i] = ResultMortal(aTHX_ av_pop(av));
    if (n == 0 && GIMME_V != G_LIST) {
        if (count < 1) {
            SV **sp = vector - 1;
            EXTEND(sp, 1);
            vector = PL_stack_base + offset;
        }
        vector[0] = &PL_sv_undef;
        return 1;
    }
    return n;
}

/* The save-stack end of a notifier guard: repairs what passes begun after
 * the mark left behind, if a die abandoned them. */
static void NotifierUnwindAt(pTHX_ void *packed) {
    UV bits = PTR2UV(packed);
    ZelNotifierMark mark = {(int)(bits & 0xffffffffu), (int)(bits >> 32)};
    ZelNotifierUnwind(mark);
}

void LangGuardNotifier(pTHX) {
    ZelNotifierMark mark = ZelNotifierGetMark();
    UV bits = ((UV)(unsigned)mark.loopDepth << 32) | (unsigned)mark.serviceDepth;
    SAVEDESTRUCTOR_X(NotifierUnwindAt, INT2PTR(void *, bits));
}

/* What a command call holds while it runs: its word and interpreter, and
 * the notifier's mark.  One guard gives them back (every command call
 * comes this way, so no scope and three save entries). */
typedef struct CallHold {
    SV *word;
    LangInterp *interp;
    ZelNotifierMark mark;
    void *perl;        /* the Perl context of the call */
    SV *read;          /* the value the command's LangValueIsUndef just read */
    SV **callerRead;   /* the caller's slot for it, put back at the end */
    Arg *callerArgs;   /* the caller's perlCallArgs, put back at the end */
} CallHold;

/* The words the running command's procedure got when Perl called it
 * through a dispatcher, or NULL when C called it (through Call_Qv). */
static Arg *perlCallArgs;

int LangResultDiscarded(Arg *argv) {
    if (argv == NULL || argv != perlCallArgs) return 0;
    dTHX;
    return GIMME_V == G_VOID;
}

/* Guard procedure: repairs the notifier passes a die abandoned, then lets
 * go of the interpreter and the word. */
static void EndCall(void *data) {
    CallHold *hold = (CallHold *)data;
    langReadSlot = hold->callerRead;
    perlCallArgs = hold->callerArgs;
    ZelNotifierUnwind(hold->mark);
    PerlInterpreter *my_perl = (PerlInterpreter *)hold->perl;
    SvREFCNT_dec((SV *)hold->interp);
    SvREFCNT_dec(hold->word);
}

int Call_Qv(LangCommandRecord *rec, int count, Arg *vector) {
    dTHX;
    return CallCommand(aTHX_ rec, count, vector, false);
}

/* Call_Qv, told whether Perl called the command through a dispatcher (the
 * XSUB's context then says whether its result is wanted). */
static int CallCommand(pTHX_ LangCommandRecord *rec, int count, Arg *vector, bool fromPerl) {
    LangTaintProper(aTHX_ "Call_Qv");
    if (!rec) return ZEL_ERROR;
    /* a deleted command (its object may have lost its interpreter too) */
    if ((!rec->Zel.objProc && !rec->Zel.proc) || !rec->interp)
        croak("%s has been deleted", DeletedName(aTHX_ rec, vector[0]));
    SSize_t offset = vector - PL_stack_base;
    SV *word = SvREFCNT_inc_simple_NN(vector[0]);
    LangInterp *interp = rec->interp;
    SvREFCNT_inc_simple_void_NN((SV *)interp);
    CallHold hold = {word, interp, ZelNotifierGetMark(), aTHX, NULL, langReadSlot, perlCallArgs};
    LangGuard guard = {EndCall, &hold, 0, 0, NULL};
    LangOpenGuardIn(aTHX_ &guard);
    langReadSlot = &hold.read;
    Zel_ResetResult(interp);
    if (TAINTING_get) {
        SAVEBOOL(PL_tainted);
        TAINT_NOT;
        LangCheckArgTaint(SvPV_nolen(word), count, vector);
    }
    /* the procedure gets its own copy of the vector: a nested call into Perl
     * may move the stack under it */
    Arg small[8], *args = small; /* most calls have a few arguments */
    if (count + 1 > (int)std::size(small)) {
        Newx(args, count + 1, Arg);
        SAVEFREEPV(args);
    }
    Copy(vector, args, count, Arg);
    args[count] = NULL;
    perlCallArgs = fromPerl ? args : NULL;
    int code = rec->Zel.objProc ? (*rec->Zel.objProc)(rec->Zel.objClientData, interp, count, args)
                                : (*rec->Zel.proc)(rec->Zel.clientData, interp, count, args);
    if (code == ZEL_OK) {
        int n = LangReturnResults(interp, count, PL_stack_base + offset);
        LangCloseGuard(&guard);
        return n;
    }
    if (code == ZEL_BREAK) {
        LangCloseGuard(&guard);
        croak(BREAK_TEXT);
    }
    SV *where = sv_2mortal(newSVpvf("Qv callback for %s", SvPV_nolen(word)));
    Zel_AddErrorInfo(interp, SvPVX(where));
    SV *text = sv_2mortal(newSVpv(Zel_GetResult(interp), 0));
    LangCloseGuard(&guard);
    croak("%s", SvPVX(text));
}

/* ---- the dispatchers ---- */

#define DISPATCH_PROLOGUE(want)                                                             \
    dXSARGS;                                                                                \
    PERL_UNUSED_VAR(mark);                                                                  \
    LangCommandRecord rec;                                                                  \
    SV *word = LangXSUBName(aTHX_ cv);                                                      \
    int obj = PrepareRecord(aTHX_ &rec, (Zel_CmdProc *)CvXSUBANY(cv).any_ptr, want, items, &ST(0))

/*
 * A cget of one option that the widget lets the frame read itself (its
 * record names its option table): a read that can neither fail nor run
 * Perl, so it needs none of the call's holds, guard or result list.
 * Returns the printed value as a mortal, or NULL when the call must go the
 * general way: the method is no cget, taint checks are on, the widget has
 * been deleted, the name is no plain string, or it names no plain option
 * in full (an abbreviation, an unknown or custom option).
 */
static SV *QuickCget(pTHX_ LangCommandRecord *rec, SV *method, SV *name) {
    if (!rec->Zel.proc || rec->Zel.objProc || !rec->Zel.clientData || !rec->interp || TAINTING_get) return NULL;
    if (!SvPOK(method) || SvCUR(method) != 4 || memcmp(SvPVX(method), "cget", 4) != 0) return NULL;
    if (!SvPOK(name) || SvMAGICAL(name)) return NULL; /* get-magic could run Perl */
    char *widgRec = (char *)rec->Zel.clientData;
    QvWindow *win = *(QvWindow **)(widgRec + rec->getterWindow);
    Arg value = NULL;
    if (win == NULL ||
        !QvPrintOptionQuick(rec->interp, win, rec->getterSpecs, widgRec, SvPVX(name), rec->getterFlags, &value))
        return NULL;
    if (value != NULL && SvTYPE(value) == SVt_PVAV) { /* several results: the list's way */
        SvREFCNT_dec(value);
        return NULL;
    }
    Zel_ResetResult(rec->interp); /* as a call leaves it */
    return value != NULL ? ResultMortal(aTHX_ value) : sv_newmortal();
}

XS(XStoWidget) {
    dXSARGS;
    PERL_UNUSED_VAR(mark);
    LangCommandRecord *rec = items > 0 && SvROK(ST(0)) ? LangRecordOfReferent(aTHX_ SvRV(ST(0))) : NULL;
    if (!rec) croak("%s is not a Qv object", items > 0 ? LangValueToString(ST(0)) : "");
    if (items == 2 && rec->getterSpecs != NULL) {
        SV *value = QuickCget(aTHX_ rec, (SV *)CvXSUBANY(cv).any_ptr, ST(1));
        if (value != NULL) {
            ST(0) = value;
            XSRETURN(1);
        }
    }
    items = InsertArg(aTHX_ ax, items, 1, (SV *)CvXSUBANY(cv).any_ptr);
    CallAndReturn(aTHX_ rec, items, ax);
}

/* Where a window command puts its widget: just behind the last option word,
 * scanning from the end, never before the third position. */
static int WindowSlot(pTHX_ I32 ax, int items) {
    for (int i = items - 1; i >= 2; i--)
        if (LangIsOptionWord(PL_stack_base[ax + i])) return i + 1;
    return items < 2 ? items : 2;
}

XS(XStoWindowCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj < 0) NotAWindow(aTHX_ items, ax);
    if (obj == 0) {
        SV *widget = ST(0);
        ST(0) = word;
        items = InsertArg(aTHX_ ax, items, WindowSlot(aTHX_ ax, items), widget);
    } else
        items = WordFirst(aTHX_ ax, items, obj, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

/* Is sv a plain string (no reference, no magic that a read could run)? */
static bool PlainText(SV *sv) { return SvPOK(sv) && !SvROK(sv) && !SvMAGICAL(sv); }

/*
 * event generate of a widget and an event description and nothing more,
 * without the command frame: the window is the widget's, the event is
 * dispatched at once, and the call's one hold is the interpreter's, given
 * back with the statement's temporaries (the bindings it runs run under
 * eval and guard their own passes; nothing here can croak).  Returns false
 * when the call must go the general way: taint checks are on, the command
 * is another, the words are not plain strings, the widget has been
 * deleted, or the core declines it (a description it has not parsed, a
 * window no longer the application's).
 */
static bool QuickGenerate(pTHX_ CV *cv, I32 ax) {
    if (TAINTING_get || (Zel_CmdProc *)CvXSUBANY(cv).any_ptr != Qv_EventCmd) return false;
    SV *sub = PL_stack_base[ax + 1], *event = PL_stack_base[ax + 2];
    if (!PlainText(sub) || SvCUR(sub) != 8 || memcmp(SvPVX(sub), "generate", 8) != 0 || !PlainText(event))
        return false;
    LangCommandRecord *rec = ObjectRecord(aTHX_ PL_stack_base[ax]);
    if (rec == NULL || rec->qvwin == NULL) return false;
    LangInterp *interp = rec->interp;
    sv_2mortal(SvREFCNT_inc_simple_NN((SV *)interp)); /* a binding may end the application */
    return QvGenerateQuick(interp, LangMainWindowOf(aTHX_ interp), rec->qvwin, SvPVX(event)) != 0;
}

XS(XStoEventCommand) {
    dXSARGS;
    PERL_UNUSED_VAR(mark);
    if (items == 3 && QuickGenerate(aTHX_ cv, ax)) {
        if (GIMME_V == G_LIST) XSRETURN_EMPTY;
        ST(0) = &PL_sv_undef; /* as an empty result goes in scalar context */
        XSRETURN(1);
    }
    LangCommandRecord rec;
    SV *word = LangXSUBName(aTHX_ cv);
    int obj = PrepareRecord(aTHX_ &rec, (Zel_CmdProc *)CvXSUBANY(cv).any_ptr, 1, items, &ST(0));
    if (obj < 0) NotAWindow(aTHX_ items, ax);
    if (obj == 0 && items > 1 && IsText(aTHX_ ST(1), "generate")) items = InsertArg(aTHX_ ax, items, 2, ST(0));
    items = WordFirst(aTHX_ ax, items, obj, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoGeometryCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj != 0) UsageError(aTHX_ word, items, ax);
    int pos = items > 1 && SvPOK(ST(1)) && !SvROK(ST(1)) && !LangIsOptionWord(ST(1)) ? 2 : 1;
    items = InsertArg(aTHX_ ax, items, pos, ST(0));
    ST(0) = word;
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoGridCommand) {
    DISPATCH_PROLOGUE(1);
    PERL_UNUSED_VAR(obj);
    items = InsertArg(aTHX_ ax, items, 0, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoDisplayCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj != 0) UsageError(aTHX_ word, items, ax);
    SV *widget = ST(0);
    int pos = items > 1 && SvPOK(ST(1)) && !SvROK(ST(1)) && !LangIsOptionWord(ST(1)) ? 2 : 1;
    items = InsertArg(aTHX_ ax, items, pos, sv_2mortal(newSVpvs("-displayof")));
    items = InsertArg(aTHX_ ax, items, pos + 1, widget);
    ST(0) = word;
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoClassCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj < 0) UsageError(aTHX_ word, items, ax);
    if (items > 0 && IsText(aTHX_ ST(0), "Qv"))
        ST(0) = word;
    else
        items = InsertArg(aTHX_ ax, items, 0, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoOptionCommand) {
    dXSARGS;
    PERL_UNUSED_VAR(mark);
    LangCommandRecord rec;
    SV *word = LangXSUBName(aTHX_ cv);
    int obj = PrepareRecord(aTHX_ &rec, LangOptionCommandVar, 1, items, &ST(0));
    if (obj < 0) UsageError(aTHX_ word, items, ax);
    if (items > 1 && IsText(aTHX_ ST(1), "get")) items = InsertArg(aTHX_ ax, items, 2, ST(0));
    items = WordFirst(aTHX_ ax, items, obj, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

/* Is the second argument a text outside the list? */
static bool SubcommandOutside(pTHX_ I32 ax, int items, const char *const *list) {
    if (items < 2) return false;
    SV *sv = PL_stack_base[ax + 1];
    if (!SvPOK(sv) || SvROK(sv)) return false;
    for (; *list; list++)
        if (strEQ(SvPVX(sv), *list)) return false;
    return true;
}

XS(XStoImageCommand) {
    static const char *const global[] = {"create", "names", "types", NULL};
    DISPATCH_PROLOGUE(1);
    if (obj < 0) UsageError(aTHX_ word, items, ax);
    if (SubcommandOutside(aTHX_ ax, items, global)) items = InsertArg(aTHX_ ax, items, 2, ST(0));
    items = WordFirst(aTHX_ ax, items, obj, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoFontCommand) {
    static const char *const global[] = {"create", "names", "families", NULL};
    DISPATCH_PROLOGUE(1);
    if (obj < 0) UsageError(aTHX_ word, items, ax);
    if (SubcommandOutside(aTHX_ ax, items, global) && SvROK(ST(0)) && SvTYPE(SvRV(ST(0))) != SVt_PVHV)
        items = InsertArg(aTHX_ ax, items, 2, ST(0));
    items = WordFirst(aTHX_ ax, items, obj, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoObjectCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj != 0) CroakIfDeleted(aTHX_ items, ax);
    if (obj != 0)
        croak("Usage $widget->%s(...)\n%s is not a Qv object", SvPV_nolen(word),
              items > 0 ? LangValueToString(ST(0)) : "");
    ST(0) = word;
    CallAndReturn(aTHX_ &rec, items, ax);
}

/* The command information stored for a command, or NULL. */
static ZelCommandInfo *StoredCommandInfo(pTHX_ LangInterp *interp, SV *word) {
    HV *hv = LangCommandInfoHash(aTHX_ interp, 0);
    if (!hv) return NULL;
    HE *he = hv_fetch_ent(hv, word, 0, 0);
    if (!he) return NULL;
    SV *sv = HeVAL(he);
    if (!SvPOK(sv) || SvCUR(sv) != sizeof(ZelCommandInfo)) croak("%s corrupted", LANG_CMDINFO_KEY);
    return (ZelCommandInfo *)SvPVX(sv);
}

XS(XStoNoWindow) {
    DISPATCH_PROLOGUE(0);
    PERL_UNUSED_VAR(obj);
    ZelCommandInfo *info = StoredCommandInfo(aTHX_ rec.interp, word);
    if (info)
        rec.Zel = *info;
    else
        rec.Zel.clientData = rec.Zel.objClientData = NULL;
    if (items > 0 && (sv_isobject(ST(0)) || IsText(aTHX_ ST(0), "Qv")))
        ST(0) = word;
    else
        items = InsertArg(aTHX_ ax, items, 0, word);
    CallAndReturn(aTHX_ &rec, items, ax);
}

XS(XStoBindCommand) {
    DISPATCH_PROLOGUE(1);
    if (obj < 0) UsageError(aTHX_ word, items, ax);
    if (items < 2 || *SvPV_nolen(ST(1)) == '<')
        items = InsertArg(aTHX_ ax, items, 0, word);
    else
        ST(0) = word;
    CallAndReturn(aTHX_ &rec, items, ax);
}

/* ---- defining command XSUBs ---- */

CV *LangDefineXSUB(const char *name, LangXSUBProc *dispatcher, void *datum) {
    dTHX;
    SV *full = sv_2mortal(newSVpvf("Qv::%s", name));
    if (!dispatcher || !datum) return get_cv(SvPVX(full), 0);
    CV *cv = newXS(SvPVX(full), (XSUBADDR_t)dispatcher, "qvGlue");
    CvXSUBANY(cv).any_ptr = datum;
    return cv;
}

void LangDefineObjectCommand(const char *name, Zel_CmdProc *proc) {
    LangDefineXSUB(name, (LangXSUBProc *)XStoObjectCommand, (void *)proc);
}

void LangDefineWindowCommand(const char *name, Zel_CmdProc *proc) {
    LangDefineXSUB(name, (LangXSUBProc *)XStoWindowCommand, (void *)proc);
}

/* Makes a method XSUB bound to XStoWidget with the method name as datum. */
void LangDefineMethod(const char *fullName, const char *method, const char *file) {
    dTHX;
    CV *cv = newXS(fullName, XStoWidget, file);
    CvXSUBANY(cv).any_ptr = newSVpv(method, 0);
}

void LangDefineMethods(const char *className, ...) {
    dTHX;
    va_list ap;
    va_start(ap, className);
    const char *method;
    while ((method = va_arg(ap, const char *))) {
        if (strEQ(method, "configure") || strEQ(method, "cget")) continue;
        SV *full = sv_2mortal(newSVpvf("Qv::%s::%s", className, method));
        LangDefineMethod(SvPVX(full), method, "qvGlue");
    }
    va_end(ap);
}
