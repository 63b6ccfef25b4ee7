/*
 * Atoms of a display: numbers for names, cached in both directions in the
 * display record, with the 68 predefined atoms known without asking the
 * display layer.
 */
#ifndef QV_ATOM_H
#define QV_ATOM_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The number of predefined atoms (1 "PRIMARY" ... 68 "WM_TRANSIENT_FOR"). */
#define QV_PREDEFINED_ATOMS 68

Atom Qv_InternAtom(QvWindow *win, const char *name);
const char *Qv_GetAtomName(QvWindow *win, Atom atom);

#ifdef __cplusplus
}
#endif

#endif
