/*
 * What the binding units share among themselves: Perl's headers, brought in
 * once with the context rules of this layer, and the helpers that several
 * Lang units use.  Toolkit code outside binding/ never includes this file.
 *
 * Croak safety: Perl's croak unwinds by longjmp.  No object with a
 * non-trivial destructor may be alive in a frame that can croak, so the
 * units below are written in plain C style, and state that must be put back
 * goes on Perl's save stack (ENTER/SAVE.../LEAVE).
 */
#ifndef QV_LANG_INT_H
#define QV_LANG_INT_H

#ifndef PERL_NO_GET_CONTEXT
#define PERL_NO_GET_CONTEXT
#endif
#include "EXTERN.h"
#include "perl.h"
#include "XSUB.h"

/* Perl's headers define these as macros over its own allocator; the
 * binding uses the toolkit's names, and the C library's where it means them. */
#undef malloc
#undef realloc
#undef free

#include "qvLang.h"
#include "qvCallback.h"

/* The interpreter's keyed slots. */
#define LANG_RESULT_KEY "_QV_RESULT_"
#define LANG_ERRORINFO_KEY "_ErrorInfo_"
#define LANG_PENDING_KEY "_PendingErrors_"
#define LANG_DELETED_KEY "_When_Deleted_"
#define LANG_ASSOC_KEY "_AssocData_"
#define LANG_CMDINFO_KEY "_CmdInfo_"
#define LANG_FONTS_KEY "_Fonts_"
#define LANG_VALUE_KEY "_QvValue_"

/* A fixed hash key whose hash is computed at its first use: the keys the
 * binding reads on every command or event are not hashed again each time. */
typedef struct LangKey {
    const char *text;
    I32 length;
    bool hashed;
    U32 hash;
} LangKey;
#define LANG_KEY(literal) {literal, (I32)(sizeof(literal) - 1), false, 0}

/* The element of the key in hv (NULL for none), made when create is set;
 * LangKeyDelete removes it. */
SV **LangKeyFetch(pTHX_ HV *hv, LangKey *key, int create);
/* The element of a byte-string key whose Perl hash value is given, or
 * NULL: read from the buckets when no magic can intervene (as hv_fetch
 * otherwise). */
SV **LangHashFetch(pTHX_ HV *hv, const char *text, I32 length, U32 hash);
SV **LangKeyStore(pTHX_ HV *hv, LangKey *key, SV *value);
void LangKeyDelete(pTHX_ HV *hv, LangKey *key);

/* An interpreter's keyed slot under a fixed key (how as below). */
SV *LangKeyedSlot(pTHX_ LangInterp *interp, int how, LangKey *key, svtype kind);

/* The interpreter's command-information hash (how as for the slots;
 * never how < 0). */
HV *LangCommandInfoHash(pTHX_ LangInterp *interp, int how);

/* Is a name one of the interpreter's own keys (no object may take it)? */
int LangIsReservedKey(const char *name);

/* Keyed-slot access (how > 0 creates, how < 0 removes and hands over a reference). */
AV *LangFindArraySlot(LangInterp *interp, int how, const char *key);
HV *LangFindHashSlot(LangInterp *interp, int how, const char *key);
AV *LangResultList(LangInterp *interp, int how);

/* The record attached to a value's referent, or NULL. */
LangCommandRecord *LangRecordOfReferent(pTHX_ SV *referent);

/* LangOpenGuard in the caller's Perl context. */
void LangOpenGuardIn(pTHX_ LangGuard *guard);

/* With taint checks on, lets Perl refuse a tainted current statement. */
void LangTaintProper(pTHX_ const char *who);

/* The running command's slot for the value LangValueIsUndef just read
 * through get-magic (NULL outside commands); LangReadMagic runs a value's
 * get-magic unless it takes that read over, LangForgetRead makes the next
 * read of a value assigned meanwhile run it. */
extern SV **langReadSlot;
void LangForgetRead(SV *sv);

/* 1 when the running command, whose procedure got argv, was called by
 * Perl in void context: the result it leaves goes nowhere.  0 for a
 * command called from C, whose caller may read the result. */
int LangResultDiscarded(Arg *argv);

/* Runs sv's get-magic unless the running command's last look was
 * LangValueIsUndef on sv, whose read this one takes over. */
static inline void LangReadMagic(pTHX_ SV *sv) {
    SV *looked = langReadSlot ? *langReadSlot : NULL;
    if (looked) {
        *langReadSlot = NULL;
        if (looked == sv) return;
    }
    SvGETMAGIC(sv);
}

/* Moves the interpreter's result list onto Perl's stack from the position
 * of vector; returns the number of values. */
int LangReturnResults(LangInterp *interp, int count, Arg *vector);

/* A string value of the name under which cv was called, alive until the
 * end of the current statement at least; it must not be changed. */
SV *LangXSUBName(pTHX_ CV *cv);

/* Puts a guard on Perl's save stack: when the current scope is left,
 * notifier passes begun inside it that a die abandoned are repaired. */
void LangGuardNotifier(pTHX);

/* As LangPushCallback, with the value the event pushes first as its
 * widget already made (NULL for none); it is pushed as it is. */
int LangPushEventCallback(pTHX_ LangInterp *interp, Arg *cb, LangEventRecord *event, SV *widget);

/* LangWindowToWidget, LangCallPerl, LangLocalizeWidget with
 * LangLocalizeEvent, and LangEvalStatus for callers that have the Perl context at hand (every
 * event needs them). */
SV *LangWidgetOf(pTHX_ QvWindow *win, LangInterp **interpOut);
int LangCallPerlIn(pTHX_ SV *code, int flags);
QvWindow *LangMainWindowOf(pTHX_ LangInterp *interp); /* Lang_InterpMainWindow */
void LangLocalizeWidgetAndEvent(pTHX_ SV *widget, SV *eventObj);
/* A scalar of the slot's that the caller may use until it lets go of the
 * reference it takes, and its giving back (langError.cpp). */
SV *LangBorrowScalar(pTHX_ SV **slotPtr);
void LangSetScalar(pTHX_ SV *sv, SV *value);
void LangReturnScalar(pTHX_ SV *sv);
int LangEvalStatusOf(pTHX_ LangInterp *interp);

/* The default interpreter ($Qv::_Interp), made when missing. */
LangInterp *LangDefaultInterp(pTHX);

#endif
