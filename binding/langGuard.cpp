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

/* Opens a scope whose end runs the guard's procedure once. */
void LangOpenGuard(LangGuard *guard) {
    dTHX;
    ENTER;
    SAVEDESTRUCTOR_X(RunGuard, guard);
}

/* Closes the scope opened for the guard, running its procedure. */
void LangCloseGuard(LangGuard *) {
    dTHX;
    LEAVE;
}
