/*
 * The start-up every extension module shares, compiled into each of them
 * with its own module name (QV_EXT_MODULE, e.g. Listbox gives boot_Qv__Listbox):
 * the version check, the core's tables read back from their Perl variables
 * into this module's own pointers, and the module's one registration,
 * QvExtRegister(), which the module defines.
 *
 * A module that also needs the Jux tables defines QV_EXT_JUX (and
 * QV_EXT_JUXIMG for the pixmap services); one whose registration makes only
 * Perl functions and must come first defines QV_EXT_REGISTER_FIRST.  A
 * module that registers Perl functions first and then something through
 * the tables (the pixmap module's image type) also defines
 * QV_EXT_REGISTER_AFTER and QvExtRegisterAfter(), run once the tables are in.
 */
#include <iterator>
#include "langInt.h"
#include "qvModuleBoot.h"
#include "qvVtab.h"

#ifndef QV_EXT_MODULE
#error "QV_EXT_MODULE names the module being built"
#endif

#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* The module's registration with the core. */
extern "C" void QvExtRegister(pTHX);
#ifdef QV_EXT_REGISTER_AFTER
extern "C" void QvExtRegisterAfter(pTHX);
#endif

/* Which tables this module reads back, by the reader column of the list. */
#define QV_READS_ALL 1
#ifdef QV_EXT_JUX
#define QV_READS_JUX 1
#else
#define QV_READS_JUX 0
#endif
#ifdef QV_EXT_JUXIMG
#define QV_READS_JUXIMG 1
#else
#define QV_READS_JUXIMG 0
#endif

typedef struct TableRow {
    const char *name;
    int place;                       /* in the order every module reads them */
    int reads;                       /* this module reads the table */
    void (*set)(const void *table);  /* stores it in this module's pointer */
} TableRow;

#define QV_TABLE_ROW(T, n, place, reader) \
    {#T, place, QV_READS_##reader, [](const void *table) { T##Ptr = (const T *)table; }},
static const TableRow tableRows[] = {QV_VTABS(QV_TABLE_ROW)};
#undef QV_TABLE_ROW

/* Reads the tables back, in the order every module uses. */
static void ImportTables(pTHX) {
    for (int place = 0; place < (int)std::size(tableRows); place++)
        for (const TableRow &row : tableRows)
            if (row.place == place && row.reads) row.set(QvImportTable(aTHX_ row.name));
}

#define QV_PASTE(a, b) a##b
#define QV_BOOT_NAME(module) QV_PASTE(boot_Qv__, module)

/* The module's one exported symbol. */
#pragma GCC visibility push(default)
XS_EXTERNAL(QV_BOOT_NAME(QV_EXT_MODULE));
XS_EXTERNAL(QV_BOOT_NAME(QV_EXT_MODULE)) {
    dXSARGS;
    QvCheckModuleVersion(aTHX_ ax, items);
#ifdef QV_EXT_REGISTER_FIRST
    QvExtRegister(aTHX);
    ImportTables(aTHX);
#ifdef QV_EXT_REGISTER_AFTER
    QvExtRegisterAfter(aTHX);
#endif
#else
    ImportTables(aTHX);
    QvExtRegister(aTHX);
#endif
    XSRETURN_YES;
}
#pragma GCC visibility pop
