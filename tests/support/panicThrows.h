/*
 * For unit tests of the Perl-free runtime: Zel_Panic throws PanicError with
 * the formatted message, and LangExit throws ExitCalled, instead of ending
 * the process, so a test can assert on them.  (Inside Perl these are croaks
 * and exits; the tests link this stand-in in their place.)
 */
#ifndef QV_TEST_PANIC_THROWS_H
#define QV_TEST_PANIC_THROWS_H
#include <stdexcept>
#include <string>

struct PanicError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ExitCalled {
    int status;
};

/* The descriptor of the last LangFileClosedWarning, which here only records
 * it (-1 until the first). */
extern int lastClosedWarningFd;
#endif
