/*
 * Test stand-ins for the two procedures of the runtime that end a Perl
 * statement or the process, and for the warning about a closed descriptor:
 * see panicThrows.h.
 */
#include <cstdarg>
#include <cstdio>
#include "panicThrows.h"
#include "qvLang.h"

extern "C" void Zel_Panic(const char *format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    throw PanicError(text);
}

extern "C" void LangExit(int status) { throw ExitCalled{status}; }

int lastClosedWarningFd = -1;

extern "C" void LangFileClosedWarning(int fd) { lastClosedWarningFd = fd; }
