/*
 * Variables over Perl values.  A widget's variable is the Perl value itself
 * (a scalar, or a hash or an array), which the widget holds by reference;
 * this unit reads and writes such variables and their hash elements,
 * resolves option values to variables, links native ints and doubles to
 * package variables $Qv::<name>, and lets widgets trace writes.
 *
 * Links and traces are Perl's user-variable magic ('U'): a hook record of
 * three words (value hook, set hook, index word).  Perl calls the value hook
 * before every read and the set hook after every assignment, in the order of
 * the variable's magic chain.  A link's index word is the native variable's
 * address; a trace's is its LangTraceRecord.  Each trace is one magic of its
 * own, appended at the end of the chain, so traces fire oldest first and
 * after any link or tie on the same variable.
 *
 * Perl's magic loops keep a pointer to the next magic while a hook runs.
 * Code run from a hook (a trace procedure, or the STORE or FETCH of a tie on
 * the same variable) that takes traces or links away must therefore not free
 * that magic: while any trace procedure runs, or while Perl runs the
 * variable's own magic, removed magic is only retired in place (its hooks
 * made inert), and the next trace or untrace of that variable made outside
 * both sweeps the retired entries away.
 */
#include "langInt.h"
#include "qvVar.h"

/* ---- messages and texts ---- */

/* Leaves a formatted failure message as the interpreter's result; without an
 * interpreter there is nobody to tell. */
static void VarFail(LangInterp *interp, const char *format, ...) {
    dTHX;
    if (!interp) return;
    va_list ap;
    va_start(ap, format);
    SV *text = sv_2mortal(vnewSVpvf(format, &ap));
    va_end(ap);
    Zel_SetResultString(interp, SvPVX(text), ZEL_VOLATILE);
}

/* Perl's text of a value without running its get-magic: "" for none or an
 * undefined value, the text of a reference to it for an array, hash or code
 * value.  The text lives until the end of the current statement at least. */
static const char *PlainText(pTHX_ SV *sv) {
    if (!sv) return "";
    if (SvTYPE(sv) >= SVt_PVAV) return SvPV_nolen(sv_2mortal(newRV_inc(sv)));
    return SvOK(sv) ? SvPV_nomg_nolen(sv) : "";
}

/* The text of an assignment's target afterwards: get-magic runs first, so a
 * linked variable shows what its native variable took. */
static const char *TargetText(pTHX_ SV *target) {
    if (SvTYPE(target) < SVt_PVAV) SvGETMAGIC(target);
    return PlainText(aTHX_ target);
}

/* ---- reading and writing ---- */

/*
 * The target of an access: the variable itself when no element is named,
 * else the element of that name of a hash variable, created undefined when
 * create is set, NULL when missing and not created.  Naming an element of
 * anything but a hash is an internal inconsistency and panics.
 */
static SV *ElementTarget(pTHX_ SV *variable, const char *element, int create) {
    if (!element) return variable;
    if (SvTYPE(variable) != SVt_PVHV) Zel_Panic("two part %s not implemented", "Zel_GetVar2");
    SV **svp = hv_fetch((HV *)variable, element, (I32)strlen(element), create ? 1 : 0);
    return svp ? *svp : NULL;
}

/* The variable itself (its text comes from LangValueToString). */
Arg Zel_VarGet(LangInterp *, Arg variable, int) { return variable; }

/*
 * The variable itself when element is NULL, else the value of that element
 * of the hash variable, which stays owned by the hash; NULL when the
 * element does not exist (it is not created).
 */
Arg Zel_VarGetElement(LangInterp *, Arg variable, const char *element, int) {
    dTHX;
    return variable ? ElementTarget(aTHX_ variable, element, 0) : NULL;
}

/*
 * Copies value (NULL: undef) into the variable and runs its set-magic, so a
 * link stores into its native variable and every trace of the variable has
 * been called before this returns.  Returns the variable's text afterwards,
 * or NULL when there is no variable.  Assigning a read-only variable croaks.
 */
const char *Zel_VarSetValue(LangInterp *, Arg variable, Arg value, int) {
    dTHX;
    if (!variable) return NULL;
    sv_setsv(variable, value ? value : &PL_sv_undef);
    SvSETMAGIC(variable);
    LangForgetRead(variable);
    return TargetText(aTHX_ variable);
}

/*
 * Stores text (NULL: undef) into the variable, or, with an element name,
 * into that element of the hash variable (created when missing), then runs
 * the target's set-magic as Zel_VarSetValue does.  Returns the target's text
 * afterwards, or NULL when there is no target.
 */
const char *Zel_VarSetElement(LangInterp *, Arg variable, const char *element, const char *text, int) {
    dTHX;
    SV *target = variable ? ElementTarget(aTHX_ variable, element, 1) : NULL;
    if (!target) return NULL;
    if (text)
        sv_setpv(target, text);
    else
        sv_setsv(target, &PL_sv_undef);
    SvSETMAGIC(target);
    LangForgetRead(target);
    return TargetText(aTHX_ target);
}

/* Zel_VarSetElement without an element. */
const char *Zel_VarSetString(LangInterp *interp, Arg variable, const char *text, int flags) {
    return Zel_VarSetElement(interp, variable, NULL, text, flags);
}

/* ---- variables handed out ---- */

/* The sigil of a kind, for messages. */
static int KindSigil(int kind) {
    switch (kind) {
    case LANG_VAR_SCALAR: return '$';
    case LANG_VAR_HASH: return '%';
    case LANG_VAR_ARRAY: return '@';
    default: return '?';
    }
}

/* The variable a reference refers to, checked against the kind. */
static int ResolveReference(pTHX_ LangInterp *interp, SV *ref, SV **out, int kind) {
    SV *target = SvRV(ref);
    if (target == &PL_sv_undef) warn("variable is 'undef'");
    if (kind == LANG_VAR_HASH && SvTYPE(target) != SVt_PVHV) {
        VarFail(interp, "%s is not a hash", PlainText(aTHX_ target));
        return ZEL_ERROR;
    }
    if (kind == LANG_VAR_ARRAY && SvTYPE(target) != SVt_PVAV) {
        VarFail(interp, "%s is not an array", PlainText(aTHX_ target));
        return ZEL_ERROR;
    }
    /* a scalar's traces and values written into a hash, an array, code or
     * a glob would reach their internals */
    if (kind == LANG_VAR_SCALAR && (SvTYPE(target) >= SVt_PVAV || SvTYPE(target) == SVt_PVGV)) {
        VarFail(interp, "%s is not a scalar", PlainText(aTHX_ ref));
        return ZEL_ERROR;
    }
    *out = SvREFCNT_inc_simple_NN(target);
    return ZEL_OK;
}

/*
 * The variable a name gives, created when missing.  The calling statement's
 * package is set to main for the lookup, so the caller's package never
 * qualifies the name; a scalar name without ':' means $Qv::<name>.
 */
static int ResolveName(pTHX_ LangInterp *interp, SV *value, SV **out, int kind) {
    const char *name = SvPV_nomg_nolen(value);
    SV *found;
    ENTER;
    SAVECOPSTASH_FREE(PL_curcop);
    CopSTASH_set(PL_curcop, PL_defstash);
    if (kind == LANG_VAR_HASH)
        found = (SV *)get_hv(name, GV_ADD);
    else if (kind == LANG_VAR_ARRAY)
        found = (SV *)get_av(name, GV_ADD);
    else if (strchr(name, ':'))
        found = get_sv(name, GV_ADD);
    else
        found = LangPackageVar(name, 1);
    LEAVE;
    if (!found) {
        VarFail(interp, "%c%s does not exist", KindSigil(kind), name);
        return ZEL_ERROR;
    }
    *out = SvREFCNT_inc_simple_NN(found);
    return ZEL_OK;
}

/*
 * Resolves an option value to a variable of the kind asked for
 * (LANG_VAR_SCALAR, _HASH or _ARRAY; any other kind takes a scalar, or a
 * reference to anything).  LANG_VAR_SCALAR takes a reference to a scalar
 * or a name: a reference to a hash (a widget too), an array, code or a
 * glob fails with "... is not a scalar".  A reference gives what it refers to (a
 * reference to undef warns and is still used); a string names a variable
 * (see ResolveName).  Returns 0 with the variable in *variable, one
 * reference of it the caller's (LangVarRelease); or 1 with *variable NULL
 * and a message in the result.  The current statement's taint flag is
 * cleared for the lookup and put back on every way out.
 */
int LangResolveVarRef(LangInterp *interp, Arg value, Arg *variable, int kind) {
    dTHX;
    int status;
    ENTER;
    SAVEBOOL(PL_tainted);
    TAINT_NOT;
    *variable = NULL;
    if (value && SvTYPE(value) < SVt_PVAV) SvGETMAGIC(value);
    if (value && SvROK(value))
        status = ResolveReference(aTHX_ interp, value, variable, kind);
    else if (value && SvTYPE(value) < SVt_PVAV && SvPOK(value))
        status = ResolveName(aTHX_ interp, value, variable, kind);
    else {
        VarFail(interp, "Not a reference %s", PlainText(aTHX_ value));
        status = ZEL_ERROR;
    }
    LEAVE;
    return status;
}

/* Gives back the caller's reference to a variable (NULL is accepted). */
void LangVarRelease(Arg variable) {
    dTHX;
    SvREFCNT_dec(variable);
}

/* The text of $Qv::library when it exists and holds a string, else NULL. */
const char *LangLibraryDir(void) {
    dTHX;
    SV *library = LangPackageVar("library", 0);
    return library && SvPOK(library) ? SvPVX(library) : NULL;
}

/* ---- magic chains ---- */

/* The hook record of a user-variable magic, or NULL for other magic. */
static struct ufuncs *HooksOf(const MAGIC *mg) {
    return mg->mg_type == PERL_MAGIC_uvar ? (struct ufuncs *)mg->mg_ptr : NULL;
}

/* Frees one magic that is already out of its chain, as Perl frees magic. */
static void FreeMagic(pTHX_ SV *sv, MAGIC *mg) {
    const MGVTBL *vtbl = mg->mg_virtual;
    if (vtbl && vtbl->svt_free) vtbl->svt_free(aTHX_ sv, mg);
    if (mg->mg_len > 0)
        Safefree(mg->mg_ptr);
    else if (mg->mg_len == HEf_SVKEY)
        SvREFCNT_dec((SV *)mg->mg_ptr);
    if (mg->mg_flags & MGf_REFCOUNTED) SvREFCNT_dec(mg->mg_obj);
    Safefree(mg);
}

/* Whether Perl runs sv's magic now: while it walks a chain (get or set) it
 * turns the variable's magic flags off, and puts them back after, so a chain
 * with get or set hooks on a variable without those flags is being walked. */
static int MagicRunning(pTHX_ SV *sv) {
    if (SvTYPE(sv) < SVt_PVMG || !SvMAGIC(sv) || SvFLAGS(sv) & (SVs_GMG | SVs_SMG)) return 0;
    for (const MAGIC *mg = SvMAGIC(sv); mg; mg = mg->mg_moremagic) {
        const MGVTBL *vtbl = mg->mg_virtual;
        if (vtbl && (vtbl->svt_get || vtbl->svt_set)) return 1;
    }
    return 0;
}

/* Adds user-variable magic with a copy of hooks at the end of sv's chain
 * (Perl itself would put it first).  sv can carry magic.  While Perl walks
 * the chain its flags stay off (Perl puts them back when the walk ends). */
static void AppendUserMagic(pTHX_ SV *sv, const struct ufuncs *hooks) {
    int running = MagicRunning(aTHX_ sv);
    MAGIC *old = SvMAGIC(sv);
    SvMAGIC_set(sv, NULL);
    MAGIC *mg = sv_magicext(sv, NULL, PERL_MAGIC_uvar, &PL_vtbl_uvar, (const char *)hooks, sizeof *hooks);
    if (old) {
        MAGIC *last = old;
        while (last->mg_moremagic) last = last->mg_moremagic;
        last->mg_moremagic = mg;
        SvMAGIC_set(sv, old);
    }
    if (running)
        SvFLAGS(sv) &= ~(SVs_GMG | SVs_SMG);
    else
        mg_magical(sv);
}

/* ---- traces ---- */

/* One trace, allocated by Zel_VarTraceElement, freed with its magic. */
typedef struct LangTraceRecord {
    Zel_VarTraceProc *proc;
    void *clientData;    /* handed back to proc */
    LangInterp *interp;  /* handed back to proc; compared by the untrace */
    SV *variable;        /* the traced variable; one reference */
    const char *element; /* the caller's pointer, not copied; NULL for the whole variable */
} LangTraceRecord;

static int traceDepth; /* trace procedures running now; put back by Perl's save stack */

/* Marks the value's cached forms valid where only their private flags are
 * set, so a traced variable reads like an untraced one. */
static void RemarkForms(pTHX_ SV *sv) {
    if (SvPOKp(sv) && !SvPOK(sv)) SvFLAGS(sv) |= SVf_POK;
    if (SvNOKp(sv) && !SvNOK(sv)) SvFLAGS(sv) |= SVf_NOK;
    if (SvIOKp(sv) && !SvIOK(sv)) {
        if (SvOOK(sv)) sv_backoff(sv);
        SvFLAGS(sv) |= SVf_IOK;
    }
}

/* A trace's value hook: calls nobody. */
static I32 LangTraceReadHook(pTHX_ IV, SV *sv) {
    RemarkForms(aTHX_ sv);
    return 0;
}

/* A trace's set hook: calls the trace procedure with flags 0.  A message
 * back from it becomes a warning. */
static I32 LangTraceWriteHook(pTHX_ IV index, SV *sv) {
    const LangTraceRecord *rec = INT2PTR(const LangTraceRecord *, index);
    RemarkForms(aTHX_ sv);
    ENTER;
    SAVEINT(traceDepth);
    traceDepth++;
    char *message = rec->proc(rec->clientData, rec->interp, rec->variable, rec->element, 0);
    LEAVE;
    /* a widget that refuses a value (a scale given a word) cannot undo the
     * script's assignment; it is told, and the script goes on */
    if (message) warn("Zel_VarTraceProc returned '%s'", message);
    return 0;
}

/* The set hook of removed magic that could not be freed yet: does nothing. */
static I32 LangTraceRetiredHook(pTHX_ IV, SV *) { return 0; }

/* The trace record of a magic, or NULL when it is no live trace. */
static LangTraceRecord *TraceOf(const MAGIC *mg) {
    const struct ufuncs *hooks = HooksOf(mg);
    return hooks && hooks->uf_set == LangTraceWriteHook ? INT2PTR(LangTraceRecord *, hooks->uf_index) : NULL;
}

static int IsRetired(const MAGIC *mg) {
    const struct ufuncs *hooks = HooksOf(mg);
    return hooks && hooks->uf_set == LangTraceRetiredHook;
}

/* What an untrace matches: the element name and the flags play no part. */
typedef struct TraceMatch {
    Zel_VarTraceProc *proc;
    LangInterp *interp;
    void *clientData;
} TraceMatch;

/* Which magic a strip takes away (retired magic always may go). */
typedef int MagicDoomed(const MAGIC *mg, const TraceMatch *match);

static int MatchingTrace(const MAGIC *mg, const TraceMatch *match) {
    const LangTraceRecord *rec = TraceOf(mg);
    if (!rec) return IsRetired(mg);
    return rec->proc == match->proc && rec->interp == match->interp && rec->clientData == match->clientData;
}

static int AnyUserMagic(const MAGIC *mg, const TraceMatch *) { return mg->mg_type == PERL_MAGIC_uvar; }

static int RetiredOnly(const MAGIC *mg, const TraceMatch *) { return IsRetired(mg); }

static I32 LinkLoadInt(pTHX_ IV address, SV *sv);
static I32 LinkLoadDouble(pTHX_ IV address, SV *sv);

/* The link to the native variable at match->clientData. */
static int LinkToAddress(const MAGIC *mg, const TraceMatch *match) {
    const struct ufuncs *hooks = HooksOf(mg);
    return hooks && (hooks->uf_val == LinkLoadInt || hooks->uf_val == LinkLoadDouble) &&
           hooks->uf_index == PTR2IV(match->clientData);
}

/* Frees the trace record of mg, if it has one, with its reference to the
 * variable; the caller holds a reference of its own. */
static void DropTraceRecord(pTHX_ const MAGIC *mg) {
    LangTraceRecord *rec = TraceOf(mg);
    if (!rec) return;
    SV *variable = rec->variable;
    Zel_MemFree(rec);
    SvREFCNT_dec(variable);
}

/* Makes removed magic inert in place: its hook record stays, pointing nowhere. */
static void RetireMagic(MAGIC *mg) {
    struct ufuncs *hooks = HooksOf(mg);
    if (!hooks) return;
    hooks->uf_val = NULL;
    hooks->uf_set = LangTraceRetiredHook;
    hooks->uf_index = 0;
}

/* Whether magic taken from sv now must be retired instead of freed. */
static int MustRetire(pTHX_ SV *sv) { return traceDepth > 0 || MagicRunning(aTHX_ sv); }

/*
 * Takes every magic of sv that doomed accepts away, freeing the trace
 * records among them.  Outside trace procedures and Perl's walks of sv's
 * chain the magic is unlinked and freed; else it is retired in place (see
 * the head of the file).  The walk follows the chain pointers, not the magic
 * flags, which Perl turns off while it runs the variable's own hooks.
 */
static void StripMagic(pTHX_ SV *sv, MagicDoomed *doomed, const TraceMatch *match) {
    if (SvTYPE(sv) < SVt_PVMG || !SvMAGIC(sv)) return;
    int retire = MustRetire(aTHX_ sv);
    SvREFCNT_inc_simple_void_NN(sv); /* the records' references go below */
    int unlinked = 0;
    MAGIC *prev = NULL;
    for (MAGIC *mg = SvMAGIC(sv), *next; mg; mg = next) {
        next = mg->mg_moremagic;
        if (!doomed(mg, match)) {
            prev = mg;
            continue;
        }
        DropTraceRecord(aTHX_ mg);
        if (retire) {
            RetireMagic(mg);
            prev = mg;
            continue;
        }
        if (prev)
            prev->mg_moremagic = next;
        else
            SvMAGIC_set(sv, next);
        FreeMagic(aTHX_ sv, mg);
        unlinked = 1;
    }
    if (unlinked) {
        if (SvMAGIC(sv))
            mg_magical(sv);
        else
            SvMAGICAL_off(sv);
    }
    /* Perl may still be running sv's magic */
    if (retire)
        sv_2mortal(sv);
    else
        SvREFCNT_dec(sv);
}

/*
 * Traces writes to a variable: after every assignment, proc(clientData,
 * interp, variable, element, 0) is called, after the older traces and any
 * other magic of the variable.  Reads, unsetting and destruction call
 * nothing; flags are not looked at.  element is kept as the caller's
 * pointer.  The trace holds a reference to the variable until it is removed.
 * Returns 0, or 1 with a message for a read-only variable or one that
 * cannot carry magic.
 */
int Zel_VarTraceElement(LangInterp *interp, Arg variable, const char *element, int, Zel_VarTraceProc *proc,
                        void *clientData) {
    dTHX;
    if (SvREADONLY(variable)) {
        VarFail(interp, "Cannot trace readonly variable");
        return ZEL_ERROR;
    }
    if (SvTYPE(variable) < SVt_PVMG) SvUPGRADE(variable, SVt_PVMG);
    if (SvTYPE(variable) < SVt_PVMG) {
        VarFail(interp, "Trace SvUPGRADE failed");
        return ZEL_ERROR;
    }
    if (!MustRetire(aTHX_ variable)) StripMagic(aTHX_ variable, RetiredOnly, NULL);
    LangTraceRecord *rec = (LangTraceRecord *)Zel_MemAlloc(sizeof *rec);
    rec->proc = proc;
    rec->clientData = clientData;
    rec->interp = interp;
    rec->variable = SvREFCNT_inc_simple_NN(variable);
    rec->element = element;
    struct ufuncs hooks;
    hooks.uf_val = LangTraceReadHook;
    hooks.uf_set = LangTraceWriteHook;
    hooks.uf_index = PTR2IV(rec);
    AppendUserMagic(aTHX_ variable, &hooks);
    return ZEL_OK;
}

/* Zel_VarTraceElement for the whole variable. */
int Zel_VarTrace(LangInterp *interp, Arg variable, int flags, Zel_VarTraceProc *proc, void *clientData) {
    return Zel_VarTraceElement(interp, variable, NULL, flags, proc, clientData);
}

/*
 * Removes every trace of the variable with this procedure, interpreter and
 * client data, however many there are, and frees their records; the element
 * name and the flags play no part.  No such trace: nothing happens.
 */
void Zel_VarUntraceElement(LangInterp *interp, Arg variable, const char *, int, Zel_VarTraceProc *proc,
                           void *clientData) {
    dTHX;
    if (!variable) return;
    TraceMatch match = {proc, interp, clientData};
    StripMagic(aTHX_ variable, MatchingTrace, &match);
}

/* Zel_VarUntraceElement for the whole variable. */
void Zel_VarUntrace(LangInterp *interp, Arg variable, int flags, Zel_VarTraceProc *proc, void *clientData) {
    Zel_VarUntraceElement(interp, variable, NULL, flags, proc, clientData);
}

/* ---- links ---- */

/* Link hooks; the index word is the native variable's address.  The set
 * hooks read the new value without get-magic, which would reload the old. */
static I32 LinkLoadInt(pTHX_ IV address, SV *sv) {
    sv_setiv(sv, *INT2PTR(int *, address));
    return 0;
}

static I32 LinkStoreInt(pTHX_ IV address, SV *sv) {
    *INT2PTR(int *, address) = SvOK(sv) ? (int)SvIV_nomg(sv) : 0;
    return 0;
}

static I32 LinkLoadDouble(pTHX_ IV address, SV *sv) {
    sv_setnv(sv, *INT2PTR(double *, address));
    return 0;
}

static I32 LinkStoreDouble(pTHX_ IV address, SV *sv) {
    *INT2PTR(double *, address) = SvOK(sv) ? SvNV_nomg(sv) : 0.0;
    return 0;
}

/* The set hook of a read-only link; the next read shows the native value again. */
static I32 LinkRefuse(pTHX_ IV, SV *) { croak("Attempt to set readonly linked variable"); }

/* The hooks of each link type, indexed by the type without ZEL_LINK_READ_ONLY. */
static const struct {
    I32 (*load)(pTHX_ IV, SV *);
    I32 (*store)(pTHX_ IV, SV *);
} linkTypes[] = {
    {NULL, NULL},                      /* 0: no link type */
    {LinkLoadInt, LinkStoreInt},       /* ZEL_LINK_INT */
    {LinkLoadDouble, LinkStoreDouble}, /* ZEL_LINK_DOUBLE */
    {LinkLoadInt, LinkStoreInt},       /* ZEL_LINK_BOOLEAN */
};

/*
 * Links the native int or double at address to the existing $Qv::<name>
 * (a leading "qv_" is dropped): the native variable takes the Perl value at
 * once; from then on every read of the Perl variable reloads it from the
 * native one, and every assignment is stored into the native one (or
 * croaks, with ZEL_LINK_READ_ONLY).  The native variable must outlive the
 * link (Zel_VarUnlink).  Returns 0, or 1 with a message when the variable
 * does not exist (it is not created) or the type is unknown.
 */
int Zel_VarLink(LangInterp *interp, const char *name, void *address, int type) {
    dTHX;
    SV *sv = LangPackageVar(name, 0);
    if (!sv) {
        VarFail(interp, "No variable %s\n", name);
        return ZEL_ERROR;
    }
    int base = type & ~ZEL_LINK_READ_ONLY;
    if (base < ZEL_LINK_INT || base > ZEL_LINK_BOOLEAN) {
        VarFail(interp, "Cannot link %s type %d\n", name, type);
        return ZEL_ERROR;
    }
    SvGETMAGIC(sv);
    linkTypes[base].store(aTHX_ PTR2IV(address), sv);
    struct ufuncs hooks;
    hooks.uf_val = linkTypes[base].load;
    hooks.uf_set = (type & ZEL_LINK_READ_ONLY) ? LinkRefuse : linkTypes[base].store;
    hooks.uf_index = PTR2IV(address);
    sv_magicext(sv, NULL, PERL_MAGIC_uvar, &PL_vtbl_uvar, (const char *)&hooks, sizeof hooks);
    return ZEL_OK;
}

/*
 * Removes every user-variable magic from $Qv::<name>, when it exists: the
 * link, and any trace of the same variable with it, whose records (and
 * their references to the variable) are freed too.
 */
void Zel_VarUnlink(LangInterp *, const char *name) {
    dTHX;
    SV *sv = LangPackageVar(name, 0);
    if (sv) StripMagic(aTHX_ sv, AnyUserMagic, NULL);
}

/*
 * Removes the one link of $Qv::<name> to the native variable at address,
 * when it exists; the variable's other links and its traces stay.  Several
 * applications link one variable each to a flag of their own, and each
 * takes only its own link away.
 */
void LangVarUnlinkAddress(LangInterp *, const char *name, void *address) {
    dTHX;
    SV *sv = LangPackageVar(name, 0);
    TraceMatch match = {NULL, NULL, address};
    if (sv) StripMagic(aTHX_ sv, LinkToAddress, &match);
}

/* ---- comparisons and references ---- */

/*
 * Compares the texts of two values (get-magic runs; none or undefined is
 * "") as unsigned bytes: negative, 0 or positive.
 */
int LangCompareValues(Arg a, Arg b) {
    dTHX;
    /* b's get-magic may rewrite a's buffer when both are one value */
    SV *first = sv_2mortal(newSVpv(LangValueToString(a), 0));
    return strcmp(SvPVX(first), LangValueToString(b));
}

/* 1 when text equals the value's text, else 0; no get-magic runs. */
int LangStringEqualsValue(const char *text, Arg value) {
    dTHX;
    return strcmp(text, PlainText(aTHX_ value)) == 0;
}

/* A new reference to value, which gains one reference; NULL for none. */
Arg LangNewRef(Arg value) {
    dTHX;
    return value ? newRV_inc(value) : NULL;
}
