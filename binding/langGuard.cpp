/*
 * Guards: repairs that run however a frame is left.  Perl's croak, die and
 * exit leave by a longjmp past every C frame between the die and the eval
 * that catches it; a dispatcher that has linked records of its own into
 * shared lists would leave them pointing into a dead frame.  A guard puts
 * the repair on Perl's save stack inside a scope of its own, so it runs on
 * the normal way out (when the scope closes) and on the unwinding alike.
 */
#include "langInt.h"

static void RunGuard(pTHX_ void *data) {
    LangGuard *guard = (LangGuard *)data;
    guard->proc(guard->data);
}

/* Puts the guard's entry on the save stack; the entry runs the guard's
 * procedure once, when it is closed or unwound.  No scope of its own is
 * opened: guards come on every event, and the save-stack indexes around
 * the entry are all that closing needs. */
void LangOpenGuard(LangGuard *guard) {
    dTHX;
    LangOpenGuardIn(aTHX_ guard);
}

/* LangOpenGuard for a caller that holds the Perl context. */
QV_HOT void LangOpenGuardIn(pTHX_ LangGuard *guard) {
    guard->perl = aTHX;
    guard->base = (long)PL_savestack_ix;
    SAVEDESTRUCTOR_X(RunGuard, guard);
    guard->top = (long)PL_savestack_ix;
}

/* Closes the guard, running its procedure.  When the guard's entry is the
 * newest, it is taken off and the procedure called directly; otherwise
 * (something saved since, without a scope of its own) everything down to
 * the guard is unwound, the guard included, as leaving a scope would. */
QV_HOT void LangCloseGuard(LangGuard *guard) {
    PerlInterpreter *my_perl = (PerlInterpreter *)guard->perl; /* found when it was opened */
    if ((long)PL_savestack_ix == guard->top) {
        PL_savestack_ix = (I32)guard->base;
        bool wasTainted = TAINT_get; /* as leaving a scope keeps it */
        guard->proc(guard->data);
        TAINT_set(wasTainted);
    } else
        leave_scope((I32)guard->base);
}
