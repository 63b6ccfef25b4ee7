/*
 * The start-up every extension module shares, compiled into each of them
 * with its own module name (QV_EXT_MODULE, e.g. Listbox gives boot_Qv__Listbox):
 * the version check, the core's tables read back from their Perl variables
 * into this module's own pointers, and the module's one registration,
 * QvExtRegister(), which the module defines.
 *
 * A module that also needs the Jux tables defines QV_EXT_JUX (and
 * QV_EXT_JUXIMG for the pixmap services); one whose registration makes only
 * Perl functions and must come first defines QV_EXT_REGISTER_FIRST.
 */
#include "langInt.h"
#include "qvModuleBoot.h"
#include "qvVtab.h"

#ifndef QV_EXT_MODULE
#error "QV_EXT_MODULE names the module being built"
#endif

#define QV_DEFINE_POINTER(T, n) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* The module's registration with the core. */
extern "C" void QvExtRegister(pTHX);

/* Reads the tables back, in the order every module uses. */
static void ImportTables(pTHX) {
    QvoptionVtabPtr = (const QvoptionVtab *)QvImportTable(aTHX_ "QvoptionVtab");
    LangVtabPtr = (const LangVtab *)QvImportTable(aTHX_ "LangVtab");
    QvVtabPtr = (const QvVtab *)QvImportTable(aTHX_ "QvVtab");
    QvintVtabPtr = (const QvintVtab *)QvImportTable(aTHX_ "QvintVtab");
    QvglueVtabPtr = (const QvglueVtab *)QvImportTable(aTHX_ "QvglueVtab");
    XlibVtabPtr = (const XlibVtab *)QvImportTable(aTHX_ "XlibVtab");
#ifdef QV_EXT_JUX
    JuxVtabPtr = (const JuxVtab *)QvImportTable(aTHX_ "JuxVtab");
    JuxintVtabPtr = (const JuxintVtab *)QvImportTable(aTHX_ "JuxintVtab");
#endif
#ifdef QV_EXT_JUXIMG
    JuximgxpmVtabPtr = (const JuximgxpmVtab *)QvImportTable(aTHX_ "JuximgxpmVtab");
#endif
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
#else
    ImportTables(aTHX);
    QvExtRegister(aTHX);
#endif
    XSRETURN_YES;
}
#pragma GCC visibility pop
