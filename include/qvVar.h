/*
 * Variables as the toolkit sees them.  A variable is not a name here: it is
 * the Perl value itself (a scalar, or a hash or an array), held by
 * reference.  This header declares reading and writing variables and hash
 * elements, resolving an option value to a variable, links between a native
 * int or double and a package variable $Qv::<name>, write traces, and the
 * small comparisons of option names and value texts.
 *
 * Like qvLang.h it needs no Perl header.  Extensions reach these procedures
 * through LangVtab (qvVtab.h), never by linking.
 */
#ifndef QV_VAR_H
#define QV_VAR_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flags of the variable operations.  They are accepted for the callers'
 * sake and not looked at: a trace always reports writes, and only writes. */
enum {
    ZEL_VAR_GLOBAL_ONLY = 0x01,
    ZEL_TRACE_READS = 0x10,
    ZEL_TRACE_WRITES = 0x20,
    ZEL_TRACE_UNSETS = 0x40
};

/* Link types of Zel_VarLink; ZEL_LINK_READ_ONLY may be added to any of them. */
enum {
    ZEL_LINK_INT = 1,     /* int, the scalar's integer conversion */
    ZEL_LINK_DOUBLE = 2,  /* double, the scalar's numeric conversion */
    ZEL_LINK_BOOLEAN = 3, /* int, as ZEL_LINK_INT (not reduced to 0 or 1) */
    ZEL_LINK_READ_ONLY = 0x80
};

/* Kinds of LangResolveVarRef (the option types of the same numbers). */
enum { LANG_VAR_SCALAR = 24, LANG_VAR_HASH = 25, LANG_VAR_ARRAY = 26 };

/*
 * A trace procedure: called after every assignment to the traced variable
 * with the client data and interpreter given at trace time, the variable,
 * the element name given at trace time (NULL for a whole variable) and
 * flags 0.  It returns NULL; a message text is a fatal inconsistency.
 */
typedef char *Zel_VarTraceProc(void *clientData, LangInterp *interp, Arg variable, const char *element,
                               int flags);

/* ---- reading and writing ---- */
Arg Zel_VarGet(LangInterp *interp, Arg variable, int flags);
Arg Zel_VarGetElement(LangInterp *interp, Arg variable, const char *element, int flags);
const char *Zel_VarSetValue(LangInterp *interp, Arg variable, Arg value, int flags);
const char *Zel_VarSetString(LangInterp *interp, Arg variable, const char *text, int flags);
const char *Zel_VarSetElement(LangInterp *interp, Arg variable, const char *element, const char *text,
                              int flags);

/* ---- variables handed out to callers ---- */
int LangResolveVarRef(LangInterp *interp, Arg value, Arg *variable, int kind);
void LangVarRelease(Arg variable);
const char *LangLibraryDir(void);

/* ---- write traces ---- */
int Zel_VarTrace(LangInterp *interp, Arg variable, int flags, Zel_VarTraceProc *proc, void *clientData);
int Zel_VarTraceElement(LangInterp *interp, Arg variable, const char *element, int flags,
                        Zel_VarTraceProc *proc, void *clientData);
void Zel_VarUntrace(LangInterp *interp, Arg variable, int flags, Zel_VarTraceProc *proc, void *clientData);
void Zel_VarUntraceElement(LangInterp *interp, Arg variable, const char *element, int flags,
                           Zel_VarTraceProc *proc, void *clientData);

/* ---- links of native variables ---- */
int Zel_VarLink(LangInterp *interp, const char *name, void *address, int type);
void Zel_VarUnlink(LangInterp *interp, const char *name);
void LangVarUnlinkAddress(LangInterp *interp, const char *name, void *address);

/* ---- comparisons and references ---- */
int LangCompareValues(Arg a, Arg b);
int LangStringEqualsValue(const char *text, Arg value);
Arg LangNewRef(Arg value);

#ifdef __cplusplus
}
#endif

#endif
