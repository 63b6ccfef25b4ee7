/*
 * Placement hints for the compiler, shared by the core, the binding and
 * the port.  A click runs some hundreds of functions across the modules and
 * Perl, more code than the instruction cache holds, so what it costs is
 * mostly the cache lines it brings in.  The functions every event passes
 * through are marked QV_HOT, which puts them side by side in the hot text
 * section: they share lines and pages instead of lying among code that
 * runs once.
 */
#ifndef QV_COMPILER_H
#define QV_COMPILER_H

#if defined(__GNUC__)
#define QV_HOT __attribute__((hot))
#else
#define QV_HOT
#endif

#endif
