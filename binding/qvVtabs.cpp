/*
 * The core's nine function tables: their initialisers, made from the entry
 * lists in include/vtab/, the core's own table pointers, and the getters
 * that set those pointers and hand the tables to the publisher.
 */
#include "qvVtab.h"

#define QV_FN(i, n) &n,
#define QV_VAR(i, n) &n,
#define QV_NONE(i, n) nullptr,
static const QvVtab QvVtabData = {
#include "vtab/QvVtab.def"
};
static const QvintVtab QvintVtabData = {
#include "vtab/QvintVtab.def"
};
static const LangVtab LangVtabData = {
#include "vtab/LangVtab.def"
};
static const QvglueVtab QvglueVtabData = {
#include "vtab/QvglueVtab.def"
};
static const XlibVtab XlibVtabData = {
#include "vtab/XlibVtab.def"
};
static const QvoptionVtab QvoptionVtabData = {
#include "vtab/QvoptionVtab.def"
};
static const JuxVtab JuxVtabData = {
#include "vtab/JuxVtab.def"
};
static const JuxintVtab JuxintVtabData = {
#include "vtab/JuxintVtab.def"
};
static const JuximgxpmVtab JuximgxpmVtabData = {
#include "vtab/JuximgxpmVtab.def"
};

#define QV_POINTER_AND_GETTER(T, ...) \
    const T *T##Ptr;                    \
    const T *T##Get(void) { return T##Ptr = &T##Data; }
QV_VTABS(QV_POINTER_AND_GETTER)
