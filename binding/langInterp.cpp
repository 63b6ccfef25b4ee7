/*
 * The interpreter: a Perl hash blessed into Qv::Interp that carries an
 * application's result list, error information, deletion callbacks,
 * association data, command information, fonts and its widgets by path.
 * This unit makes and releases interpreters, gives access to their keyed
 * slots and runs their destruction.
 */
#include <assert.h>
#include "langInt.h"

/* The keys an interpreter uses for itself; no widget or object may take one. */
static const char *const reservedKeys[] = {LANG_RESULT_KEY,  LANG_ERRORINFO_KEY, LANG_PENDING_KEY, LANG_DELETED_KEY,
                                           LANG_ASSOC_KEY,   LANG_CMDINFO_KEY,   LANG_FONTS_KEY,   NULL};

int LangIsReservedKey(const char *name) {
    for (int i = 0; reservedKeys[i]; i++)
        if (strcmp(name, reservedKeys[i]) == 0) return 1;
    return 0;
}

/* The key's hash, computed once (the hash seed is fixed for the process). */
QV_HOT static U32 KeyHash(LangKey *key) {
    if (!key->hashed) {
        PERL_HASH(key->hash, key->text, key->length);
        key->hashed = true;
    }
    return key->hash;
}

/*
 * Whether a read of hv may skip Perl's general fetch: a hash with no get,
 * set or tie magic holds its elements in its buckets and nothing runs on
 * a read (the interpreter and the widgets carry only their record's ext
 * magic, which no read consults).
 */
static bool PlainReadable(pTHX_ HV *hv) {
    if (SvGMAGICAL(hv) || SvSMAGICAL(hv)) return false;
    return !SvRMAGICAL(hv) || mg_find((SV *)hv, PERL_MAGIC_tied) == NULL;
}

QV_HOT SV **LangHashFetch(pTHX_ HV *hv, const char *text, I32 length, U32 hash) {
    if (!PlainReadable(aTHX_ hv)) return (SV **)hv_common_key_len(hv, text, length, HV_FETCH_JUST_SV, NULL, hash);
    if (HvARRAY(hv) == NULL) return NULL;
    for (HE *entry = HvARRAY(hv)[hash & HvMAX(hv)]; entry != NULL; entry = HeNEXT(entry)) {
        /* a key stored as characters is another key than the same bytes */
        if (HeHASH(entry) != hash || HeKLEN(entry) != length || (HeKFLAGS(entry) & HVhek_UTF8) != 0 ||
            memNE(HeKEY(entry), text, length))
            continue;
        /* a restricted hash's deleted element leaves a placeholder */
        return HeVAL(entry) == &PL_sv_placeholder ? NULL : &HeVAL(entry);
    }
    return NULL;
}

SV **LangKeyFetch(pTHX_ HV *hv, LangKey *key, int create) {
    if (!create) return LangHashFetch(aTHX_ hv, key->text, key->length, KeyHash(key));
    return (SV **)hv_common_key_len(hv, key->text, key->length, HV_FETCH_JUST_SV | HV_FETCH_LVALUE, NULL,
                                    KeyHash(key));
}

SV **LangKeyStore(pTHX_ HV *hv, LangKey *key, SV *value) {
    return (SV **)hv_common_key_len(hv, key->text, key->length, HV_FETCH_ISSTORE | HV_FETCH_JUST_SV, value,
                                    KeyHash(key));
}

void LangKeyDelete(pTHX_ HV *hv, LangKey *key) {
    (void)hv_common_key_len(hv, key->text, key->length, HV_DELETE | G_DISCARD, NULL, KeyHash(key));
}

/* The value as a hash, or NULL; with warn set a non-hash is fatal. */
HV *LangHashCheck(Arg value, int warnFlag) {
    if (value && SvTYPE(value) == SVt_PVHV) return (HV *)value;
    if (warnFlag) {
        dTHX;
        warn("%p (%s) is not a hash", (void *)value, value ? SvPV_nolen(value) : "NULL");
        abort();
    }
    return NULL;
}

LangInterp *LangNewInterp(void) {
    dTHX;
    HV *hv = newHV();
    SV *ref = newRV_inc((SV *)hv);
    sv_bless(ref, gv_stashpv("Qv::Interp", GV_ADD));
    SvREFCNT_dec(ref); /* the blessing stays with the hash */
    return hv;
}

QV_HOT void LangInterpRelease(LangInterp *interp) {
    LangHashCheck((Arg)interp, 1);
    /* the interpreter outlives most releases: the context is needed only to free it */
    if (SvREFCNT((SV *)interp) > 1) {
        SvREFCNT((SV *)interp)--;
        return;
    }
    dTHX;
    SvREFCNT_dec((SV *)interp);
}

/*
 * The one road to an interpreter's array- and hash-valued keys.  how > 0
 * creates a missing slot; how < 0 removes the key and hands the caller the
 * referent with one reference of its own; how == 0 only looks.
 */
SV *LangKeyedSlot(pTHX_ LangInterp *interp, int how, LangKey *key, svtype kind) {
    HV *hv = LangHashCheck((Arg)interp, 1);
    SV **svp = LangKeyFetch(aTHX_ hv, key, 0);
    if (svp) {
        SV *sv = *svp;
        if (!SvROK(sv) || SvTYPE(SvRV(sv)) != kind) {
            LangDumpVec("FindXv", 1, &sv);
            Zel_Panic("%s not a %u reference %s", key->text, (unsigned)kind, SvPV_nolen(sv));
        }
        SV *referent = SvRV(sv);
        if (how < 0) {
            SvREFCNT_inc_simple_void_NN(referent);
            LangKeyDelete(aTHX_ hv, key);
        }
        return referent;
    }
    if (how <= 0) return NULL;
    SV *fresh = kind == SVt_PVAV ? (SV *)newAV() : (SV *)newHV();
    (void)LangKeyStore(aTHX_ hv, key, newRV_noinc(fresh));
    return fresh;
}

/* A slot under a key given as text, hashed anew. */
static SV *FindXv(pTHX_ LangInterp *interp, int how, const char *text, svtype kind) {
    LangKey key = {text, (I32)strlen(text), false, 0};
    return LangKeyedSlot(aTHX_ interp, how, &key, kind);
}

AV *LangFindArraySlot(LangInterp *interp, int how, const char *key) {
    dTHX;
    return (AV *)FindXv(aTHX_ interp, how, key, SVt_PVAV);
}

HV *LangFindHashSlot(LangInterp *interp, int how, const char *key) {
    dTHX;
    return (HV *)FindXv(aTHX_ interp, how, key, SVt_PVHV);
}

/* Every command call reads its interpreter's result list several times, so
 * the list last found is remembered (with a reference of its own, so that
 * it outlives anything done to the hash).  Taking the list away or
 * destroying the interpreter forgets it. */
static LangInterp *resultInterp; /* the interpreter resultList belongs to */
static AV *resultList;

static void ForgetResultList(pTHX_ LangInterp *interp) {
    if (interp != resultInterp) return;
    AV *av = resultList;
    resultInterp = NULL;
    resultList = NULL;
    SvREFCNT_dec((SV *)av);
}

QV_HOT AV *LangResultList(LangInterp *interp, int how) {
    assert((resultInterp == NULL) == (resultList == NULL));
    if (how >= 0 && interp == resultInterp && interp) return resultList;
    dTHX;
    if (how < 0) ForgetResultList(aTHX_ interp);
    AV *av = LangFindArraySlot(interp, how, LANG_RESULT_KEY);
    if (how >= 0 && av) {
        ForgetResultList(aTHX_ resultInterp);
        resultInterp = interp;
        resultList = (AV *)SvREFCNT_inc_simple_NN((SV *)av);
    }
    return av;
}

/* The command-information hash, remembered like the result list: commands
 * that take their client data from it ask on every call. */
static LangInterp *infoInterp;
static HV *infoHash;

static void ForgetCommandInfo(pTHX_ LangInterp *interp) {
    if (interp != infoInterp) return;
    HV *hv = infoHash;
    infoInterp = NULL;
    infoHash = NULL;
    SvREFCNT_dec((SV *)hv);
}

HV *LangCommandInfoHash(pTHX_ LangInterp *interp, int how) {
    static LangKey key = LANG_KEY(LANG_CMDINFO_KEY);
    if (interp == infoInterp && interp) return infoHash;
    HV *hv = (HV *)LangKeyedSlot(aTHX_ interp, how, &key, SVt_PVHV);
    if (hv) {
        ForgetCommandInfo(aTHX_ infoInterp);
        infoInterp = interp;
        infoHash = (HV *)SvREFCNT_inc_simple_NN((SV *)hv);
    }
    return hv;
}

void Zel_CallWhenDeleted(LangInterp *interp, Zel_InterpDeleteProc *proc, void *clientData) {
    dTHX;
    AV *av = LangFindArraySlot(interp, 1, LANG_DELETED_KEY);
    av_push(av, newSViv(PTR2IV(proc)));
    av_push(av, newSViv(PTR2IV(clientData)));
}

/* The two words of an association record. */
typedef struct AssocRecord {
    Zel_InterpDeleteProc *proc;
    void *clientData;
} AssocRecord;

void Zel_SetAssocData(LangInterp *interp, const char *name, Zel_InterpDeleteProc *proc, void *clientData) {
    dTHX;
    HV *hv = LangFindHashSlot(interp, 1, LANG_ASSOC_KEY);
    AssocRecord rec = {proc, clientData};
    (void)hv_store(hv, name, (I32)strlen(name), LangRecordValue(&rec, sizeof rec), 0);
}

/* The association record in sv; a value of another size is corrupt. */
static AssocRecord *AssocOf(pTHX_ SV *sv) {
    if (!SvPOK(sv) || SvCUR(sv) != sizeof(AssocRecord)) croak("%s corrupted", LANG_ASSOC_KEY);
    return (AssocRecord *)SvPVX(sv);
}

void *Zel_GetAssocData(LangInterp *interp, const char *name, Zel_InterpDeleteProc **proc) {
    dTHX;
    HV *hv = LangFindHashSlot(interp, 0, LANG_ASSOC_KEY);
    SV **svp = hv ? hv_fetch(hv, name, (I32)strlen(name), 0) : NULL;
    if (!svp) {
        if (proc) *proc = NULL;
        return NULL;
    }
    AssocRecord *rec = AssocOf(aTHX_ *svp);
    if (proc) *proc = rec->proc;
    return rec->clientData;
}

int Zel_SetCommandInfo(LangInterp *interp, const char *name, const ZelCommandInfo *info) {
    dTHX;
    HV *hv = LangCommandInfoHash(aTHX_ interp, 1);
    (void)hv_store(hv, name, (I32)strlen(name), LangRecordValue(info, sizeof *info), 0);
    return 0;
}

int Zel_InterpIsSafe(LangInterp *) { return 0; }

void LangInterpSetMainWindow(LangInterp *interp, QvWindow *mainWindow) {
    dTHX;
    SV *link = newSViv(PTR2IV(mainWindow));
    sv_unmagic((SV *)interp, PERL_MAGIC_ext);
    sv_magicext((SV *)interp, link, PERL_MAGIC_ext, NULL, NULL, 0);
    SvREFCNT_dec(link);
    SvRMAGICAL_off((SV *)interp); /* the link alone does not make the hash magical */
}

QvWindow *Lang_InterpMainWindow(LangInterp *interp) {
    dTHX;
    return LangMainWindowOf(aTHX_ interp);
}

QvWindow *LangMainWindowOf(pTHX_ LangInterp *interp) {
    if (!interp || SvTYPE((SV *)interp) != SVt_PVHV) return NULL;
    MAGIC *mg = mg_find((SV *)interp, PERL_MAGIC_ext);
    if (!mg || !mg->mg_obj) return NULL;
    return INT2PTR(QvWindow *, SvIV(mg->mg_obj));
}

/* Runs the deletion callbacks, newest first. */
static void RunWhenDeleted(pTHX_ LangInterp *interp) {
    AV *av = LangFindArraySlot(interp, 0, LANG_DELETED_KEY);
    while (av && av_len(av) >= 1) {
        SV *data = av_pop(av);
        SV *proc = av_pop(av);
        Zel_InterpDeleteProc *fn = INT2PTR(Zel_InterpDeleteProc *, SvIV(proc));
        void *clientData = INT2PTR(void *, SvIV(data));
        SvREFCNT_dec(data);
        SvREFCNT_dec(proc);
        (*fn)(clientData, interp);
    }
}

/* Runs the association data's procedures, then empties the association hash. */
static void RunAssocProcs(pTHX_ LangInterp *interp) {
    HV *hv = LangFindHashSlot(interp, 0, LANG_ASSOC_KEY);
    if (!hv) return;
    hv_iterinit(hv);
    HE *he;
    while ((he = hv_iternext(hv))) {
        AssocRecord *rec = AssocOf(aTHX_ HeVAL(he));
        if (rec->proc) (*rec->proc)(rec->clientData, interp);
    }
    hv_clear(hv);
}

/* Qv::Interp::DESTROY(interp): the interpreter's last reference went. */
XS(XS_Qv__Interp_DESTROY) {
    dXSARGS;
    if (items < 1 || !SvROK(ST(0)) || SvTYPE(SvRV(ST(0))) != SVt_PVHV) XSRETURN_EMPTY;
    LangInterp *interp = (LangInterp *)SvRV(ST(0));
    RunWhenDeleted(aTHX_ interp);
    RunAssocProcs(aTHX_ interp);
    ForgetResultList(aTHX_ interp);
    ForgetCommandInfo(aTHX_ interp);
    hv_clear((HV *)interp);
    XSRETURN_EMPTY;
}

/* The default interpreter of commands called without a widget: $Qv::_Interp,
 * made (or made anew, when the script stored something else there) on demand. */
LangInterp *LangDefaultInterp(pTHX) {
    static GV *gv;      /* *Qv::_Interp, found once: every command without a widget asks */
    static HV *stash;   /* Qv::Interp */
    if (gv == NULL) {
        gv = gv_fetchpvs("Qv::_Interp", GV_ADD | GV_ADDMULTI, SVt_PV);
        stash = gv_stashpvs("Qv::Interp", GV_ADD);
    }
    SV *sv = GvSVn(gv);
    if (SvROK(sv) && SvTYPE(SvRV(sv)) == SVt_PVHV && SvOBJECT(SvRV(sv)) && SvSTASH(SvRV(sv)) == stash)
        return (LangInterp *)SvRV(sv);
    LangInterp *interp = LangNewInterp();
    sv_setsv(sv, sv_2mortal(newRV_noinc((SV *)interp)));
    return interp;
}
