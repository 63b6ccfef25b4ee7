/*
 * Placement and branch hints for the compiler, shared by the core, the
 * binding and the port.  A click runs some hundreds of functions across the
 * modules and Perl, more code than the instruction cache holds, so what it
 * costs is mostly the cache lines it brings in: the functions every event
 * passes through are marked QV_HOT, which puts them side by side in the
 * hot text section (they share lines and pages instead of lying among
 * code that runs once), and the error helpers they call are QV_COLD, so
 * the compiler moves the branches that reach them out of the hot lines.
 * QV_UNLIKELY marks a test that only bad input or a rare case passes.
 */
#ifndef QV_COMPILER_H
#define QV_COMPILER_H

#if defined(__GNUC__)
#define QV_HOT __attribute__((hot))
#define QV_COLD __attribute__((cold, noinline))
#define QV_LIKELY(x) __builtin_expect(!!(x), 1)
#define QV_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define QV_HOT
#define QV_COLD
#define QV_LIKELY(x) (x)
#define QV_UNLIKELY(x) (x)
#endif

#endif
