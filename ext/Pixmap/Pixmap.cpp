/*
 * The extension Qv::Pixmap: the image type "pixmap" and the built-in
 * bitmaps and pixmaps.  Its start-up registers the Perl function
 * Qv::Pixmap::Install before it reads the core's tables back, then the
 * image type; Install refuses to run while a table it needs is missing.
 */
#include <iterator>
#include "langInt.h"
#include "pixmapInt.h"
#include "qvVtabCalls.h"

/* Croaks when a table Install calls through is missing. */
static void NeedCore(pTHX) {
    const struct {
        const char *name;
        const void *table;
    } needed[] = {{"LangVtab", LangVtabPtr}, {"QvVtab", QvVtabPtr}, {"QvglueVtab", QvglueVtabPtr}};
    for (const auto &n : needed)
        if (n.table == NULL) croak("%s is missing: load Qv first", n.name);
}

/* Qv::Pixmap::Install(class, window): defines the built-in pictures for
 * the window's application. */
XS(XS_Qv__Pixmap_Install) {
    dXSARGS;
    if (items != 2) croak("Usage: Qv::Pixmap::Install(class,win)");
    NeedCore(aTHX);
    const char *className = SvPV_nolen(ST(0));
    QvWindow *win = LangValueToWindow(ST(1));
    Jux_InstallBuiltinImages(className, win);
    XSRETURN_EMPTY;
}

/* The registration made before the tables are read back. */
extern "C" void QvExtRegister(pTHX) { newXS("Qv::Pixmap::Install", XS_Qv__Pixmap_Install, "Pixmap"); }

/* The registration through the tables: the image type, when they are there. */
extern "C" void QvExtRegisterAfter(pTHX) {
    PERL_UNUSED_CONTEXT;
    if (QvVtabPtr != NULL) Qv_CreateImageType(&PixmapImageType);
}
