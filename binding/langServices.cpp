/*
 * Small services of the Lang layer: file-name translation (by the Perl
 * procedure Qv::TranslateFileName) and path joining, the text of the current
 * system error, the fatal-error routine and process exit, a warning for
 * file handlers left behind, and the hooks and table entries that the
 * binding keeps empty or trivial.
 */
#include <errno.h>
#include "langInt.h"

/*
 * The translated form of a file name: Qv::TranslateFileName(name), called in
 * scalar context inside an eval, becomes the text of ds (which is
 * initialised here and freed by the caller) and is returned.  A failing
 * translation gives the empty text, its error left in $@.
 */
char *LangTranslateFileName(LangInterp *, const char *name, ZelDynString *ds) {
    dTHX;
    dSP;
    Zel_DynStringInit(ds);
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newSVpv(name ? name : "", 0)));
    PUTBACK;
    int n = call_pv("Qv::TranslateFileName", G_SCALAR | G_EVAL);
    SPAGAIN;
    SV *translated = n == 1 ? POPs : &PL_sv_undef;
    PUTBACK;
    if (SvOK(translated)) Zel_DynStringAppend(ds, LangValueToString(translated), -1);
    FREETMPS;
    LEAVE;
    return Zel_DynStringValue(ds);
}

/* Initialises ds to the components joined by "/" and returns its text
 * (nothing else is done about separators). */
char *LangJoinPath(int count, const char *const *components, ZelDynString *ds) {
    Zel_DynStringInit(ds);
    for (int i = 0; i < count; i++) {
        if (i > 0) Zel_DynStringAppend(ds, "/", 1);
        Zel_DynStringAppend(ds, components[i], -1);
    }
    return Zel_DynStringValue(ds);
}

/* The C library's message for the current errno. */
const char *Zel_ErrnoMessage(LangInterp *) { return strerror(errno); }

/*
 * Whether a croak here reaches a Perl frame that can handle it.  It can
 * when this thread has a Perl interpreter and that interpreter has a jump
 * target beyond its start-up one: Perl is then parsing or running a script,
 * or inside a call (with or without eval) made from C, and a croak unwinds
 * to the innermost such frame (an eval catches it; otherwise Perl reports
 * it and ends the script in order).  Before Perl runs anything, after it has
 * finished, and on threads without an interpreter, nothing could catch it.
 */
static int PerlCanCatch(void) {
    PerlInterpreter *perl = (PerlInterpreter *)PERL_GET_CONTEXT;
    if (!perl) return 0;
    dTHXa(perl);
    return PL_curstackinfo && PL_top_env != &PL_start_env;
}

/*
 * The fatal-error routine of every subsystem: writes the printf-style
 * message and a newline to standard error, then croaks "Zel_Panic" when Perl
 * can catch that (see PerlCanCatch), else aborts the process.  It does not
 * return.
 */
void Zel_Panic(const char *format, ...) {
    va_list ap;
    fflush(stderr);
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
    fflush(stderr);
    if (PerlCanCatch()) {
        dTHX;
        croak("Zel_Panic");
    }
    abort();
}

/*
 * Ends the program through Perl's exit (END blocks and destruction run) with
 * status.  The default interpreter in $Qv::_Interp is let go first: the
 * variable is cleared and its interpreter released.  Does not return.
 */
void LangExit(int status) {
    dTHX;
    SV *sv = get_sv("Qv::_Interp", 0);
    if (sv && SvROK(sv)) {
        SV *interp = SvRV(sv);
        int isInterp = SvTYPE(interp) == SVt_PVHV;
        if (isInterp) SvREFCNT_inc_simple_void_NN(interp);
        sv_setsv(sv, &PL_sv_undef);
        if (isInterp) LangInterpRelease((LangInterp *)interp);
    }
    my_exit(status);
}

/* Warns that a file was closed while a file handler still watched it. */
void LangFileClosedWarning(int fd) {
    dTHX;
    warn("File (%d) closed without deleting handler", fd);
}

/* Called by the binding dispatcher when the window and event type it
 * dispatches change; nothing to do in this binding. */
void LangBindingTargetHook(void) {}

/* Called before each bound script runs; nothing to do in this binding. */
void LangBindingScriptHook(void) {}

/* Called once when the first window record is made; nothing to do here. */
void LangFirstWindowHook(void) {}

/* Table entries kept for the extension interface: 0, and the argument. */
int LangAlwaysZero(void) { return 0; }

void *LangIdentity(void *x) { return x; }

/* The status a value or glue procedure returns, passed through (both). */
int LangObjReturnStatus(int x) { return x; }

int LangReturnStatus(int x) { return x; }
