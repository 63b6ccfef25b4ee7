/*
 * What the probe's units share: the table pointers the extension start-up
 * fills, through which every call into the core goes.  Included after
 * qvVtabCalls.h.
 */
#ifndef QV_PROBE_H
#define QV_PROBE_H

#define QV_IMPORT(T, ...) extern const T *T##Ptr;
QV_VTABS(QV_IMPORT)
#undef QV_IMPORT

#endif
