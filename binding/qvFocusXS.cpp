/*
 * The module-level XSUBs of the focus and pointer packages: the focus window
 * of a window's application and display, and the pointer's root position.
 */
#include "langInt.h"
#include "qvGlue.h"
#include "qvFocusGrab.h"

/* Qv::GetFocusWin(win): the focus window's widget, undef without one. */
XS(XS_Qv_GetFocusWin) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "win");
    QvWindow *win = LangValueToWindow(ST(0));
    QvWindow *focus = QvGetFocusWin(win);
    LangInterp *interp = NULL;
    Arg widget = focus != NULL ? LangWindowToWidget(focus, &interp) : NULL;
    ST(0) = widget != NULL ? sv_mortalcopy(widget) : &PL_sv_undef;
    XSRETURN(1);
}

/* Qv::GetPointerCoords(win): the pointer's root x and y. */
XS(XS_Qv_GetPointerCoords) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "win");
    QvWindow *win = LangValueToWindow(ST(0));
    int x, y;
    QvGetPointerCoords(win, &x, &y);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(x)));
    XPUSHs(sv_2mortal(newSViv(y)));
    PUTBACK;
}
