/*
 * The XSUBs of Qv::MainWindow that need no widget: the count of main
 * windows in the process, and the synchronisation of a window's display
 * (which here only advances the display's request counter: nothing is
 * buffered, so nothing is flushed or waited for).
 */
#include "langInt.h"
#include "qvGlue.h"
#include "qvWindowInt.h"

XS(XS_Qv__MainWindow_Count) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "self");
    XSRETURN_IV(Qv_GetNumMainWindows());
}

XS(XS_Qv__MainWindow_Synchronize) {
    dXSARGS;
    if (items < 1 || items > 2) croak_xs_usage(cv, "win,flag = True");
    QvWindow *win = LangValueToWindow(ST(0));
    if (items > 1) (void)SvIV(ST(1));
    win->display->request++;
    XSRETURN_EMPTY;
}
