/*
 * The nine function tables through which extensions reach the core.
 *
 * Each table is one ordered entry list (vtab/<Table>.def).  From it this
 * header makes the table's record and checks every entry's position at
 * compile time; the core's unit qvVtabs.cpp makes the initialisers, and the
 * build generates qvVtabCalls.h, the call-through macros with which an
 * extension (or a core unit written like one) calls entry n as if it were the
 * procedure itself.  Entries not built yet are plain NULL words.
 */
#ifndef QV_VTAB_H
#define QV_VTAB_H

#include <stddef.h>
#include "qvLang.h"
#include "zelEvent.h"
#include "qvCallback.h"
#include "qvVar.h"
#include "qvWindowInt.h"
#include "juxInt.h"
#include "qvResource.h"
#include "qvKeysym.h"
#include "qvAtom.h"
#include "qvEventObj.h"
#include "qvLangFile.h"
#include "qvGC.h"
#include "qvFont.h"
#include "qvBorder.h"
#include "qvImage.h"
#include "qvConfig.h"
#include "qvOption.h"
#include "qvFocusGrab.h"
#include "qvBind.h"
#include "qvCmds.h"
#include "qvFrame.h"
#include "qvPlace.h"
#include "qvSelect.h"
#include "qvSend.h"
#include "qvWm.h"
#include "qvEmbed.h"
#include "qvPack.h"
#include "qvGrid.h"
#include "qvMenu.h"
#include "qvMessage.h"

/* Every table, in the order the core publishes them: its entry count, its
 * place in the order extensions read them back, and which modules read it
 * (ALL: every module; JUX: the modules built on the Jux core; JUXIMG: the
 * pixmap module).  The build takes the table names from this list too. */
#define QV_VTABS(X) \
    X(QvVtab, 172, 2, ALL) X(QvintVtab, 93, 3, ALL) X(LangVtab, 186, 1, ALL) X(QvglueVtab, 14, 4, ALL) \
    X(XlibVtab, 93, 5, ALL) X(QvoptionVtab, 5, 0, ALL) X(JuxVtab, 30, 6, JUX) X(JuxintVtab, 44, 7, JUX) \
    X(JuximgxpmVtab, 7, 8, JUXIMG)

#define QV_FN(i, n) decltype(&n) V_##n;
#define QV_VAR(i, n) decltype(&n) V_##n;
#define QV_NONE(i, n) void *V_##n;
typedef struct QvVtab {
#include "vtab/QvVtab.def"
} QvVtab;
typedef struct QvintVtab {
#include "vtab/QvintVtab.def"
} QvintVtab;
typedef struct LangVtab {
#include "vtab/LangVtab.def"
} LangVtab;
typedef struct QvglueVtab {
#include "vtab/QvglueVtab.def"
} QvglueVtab;
typedef struct XlibVtab {
#include "vtab/XlibVtab.def"
} XlibVtab;
typedef struct QvoptionVtab {
#include "vtab/QvoptionVtab.def"
} QvoptionVtab;
typedef struct JuxVtab {
#include "vtab/JuxVtab.def"
} JuxVtab;
typedef struct JuxintVtab {
#include "vtab/JuxintVtab.def"
} JuxintVtab;
typedef struct JuximgxpmVtab {
#include "vtab/JuximgxpmVtab.def"
} JuximgxpmVtab;
#undef QV_FN
#undef QV_VAR
#undef QV_NONE

/* Positions: an entry listed out of order stops the build. */
#define QV_AT(T, i, n) static_assert(offsetof(T, V_##n) == (i) * sizeof(void *), #T " entry " #n " out of place");
#define QV_FN(i, n) QV_AT(QV_T, i, n)
#define QV_VAR(i, n) QV_AT(QV_T, i, n)
#define QV_NONE(i, n) QV_AT(QV_T, i, n)
#define QV_T QvVtab
#include "vtab/QvVtab.def"
#undef QV_T
#define QV_T QvintVtab
#include "vtab/QvintVtab.def"
#undef QV_T
#define QV_T LangVtab
#include "vtab/LangVtab.def"
#undef QV_T
#define QV_T QvglueVtab
#include "vtab/QvglueVtab.def"
#undef QV_T
#define QV_T XlibVtab
#include "vtab/XlibVtab.def"
#undef QV_T
#define QV_T QvoptionVtab
#include "vtab/QvoptionVtab.def"
#undef QV_T
#define QV_T JuxVtab
#include "vtab/JuxVtab.def"
#undef QV_T
#define QV_T JuxintVtab
#include "vtab/JuxintVtab.def"
#undef QV_T
#define QV_T JuximgxpmVtab
#include "vtab/JuximgxpmVtab.def"
#undef QV_T
#undef QV_FN
#undef QV_VAR
#undef QV_NONE
#undef QV_AT

#define QV_SIZE_CHECK(T, n, ...) static_assert(sizeof(T) == (n) * sizeof(void *), #T " has the wrong entry count");
QV_VTABS(QV_SIZE_CHECK)
#undef QV_SIZE_CHECK

/* The pointers through which call-through macros reach each table: in the
 * core set by the table getters, in an extension read back at boot.  Hidden
 * visibility keeps each module's copy its own. */
#define QV_DECLARE_VPTR(T, n, ...) extern const T *T##Ptr;
QV_VTABS(QV_DECLARE_VPTR)
#undef QV_DECLARE_VPTR

/* Stores a table's address in $Qv::<name> (size in bytes), warning about
 * odd sizes and empty entries. */
void LangPublishTable(const char *name, const void *table, int size);

/* The core's table getters. */
#define QV_DECLARE_GETTER(T, n, ...) const T *T##Get(void);
QV_VTABS(QV_DECLARE_GETTER)
#undef QV_DECLARE_GETTER

#endif
