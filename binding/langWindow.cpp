/*
 * The Lang procedures that go through a window's application: the widget
 * value of a window, the application's main window, the deletion of a
 * widget's command (called from the widget's destroy code) and the death of
 * a main window, which releases the application's hold on its interpreter.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvWindowInt.h"
#include "qvGlue.h"

/* The widget value of a window: the entry under its path name in its
 * application's interpreter (which goes to *interpOut), or undef. */
Arg LangWindowToWidget(QvWindow *win, LangInterp **interpOut) {
    dTHX;
    if (win == NULL || win->mainPtr == NULL || win->mainPtr->interp == NULL || win->pathName == NULL)
        return &PL_sv_undef;
    LangInterp *interp = win->mainPtr->interp;
    if (interpOut != NULL) *interpOut = interp;
    return LangInterpEntry(interp, win->pathName);
}

Arg Lang_WidgetOfWindow(LangInterp *, QvWindow *win) { return LangWindowToWidget(win, NULL); }

QvWindow *LangWindowToMainWindow(QvWindow *win) {
    return win != NULL && win->mainPtr != NULL ? win->mainPtr->winPtr : NULL;
}

/*
 * Deletes a widget's command: the Perl side hears "_Destroyed", the record
 * is cleared (its delete procedure runs once) and the widget's own reference
 * to its hash goes.  The interpreter's entry stays until the window is
 * destroyed.
 */
void Lang_DeleteWidget(LangInterp *interp, LangCommandRecord *token) {
    dTHX;
    if (token == NULL || token->qvwin == NULL || token->self == NULL) return;
    /* the widget is the hash this record hangs on, not whatever entry its
     * path name holds now (a second widget may have taken the name) */
    HV *hash = token->self;
    const char *path = token->qvwin->pathName;
    SV *widget = sv_2mortal(newRV_inc((SV *)hash));
    if (sv_isobject(widget)) LangCallMethod(interp, widget, "_Destroyed", 0, 0, "");
    LangClearCommandRecord(interp, token);
    if (token->interp != interp)
        Zel_Panic("%s->interp=%p expected %p", path ? path : "?", (void *)token->interp, (void *)interp);
    token->self = NULL;
    SvREFCNT_dec((SV *)hash);
}

/* The main window died: the display hears one more request, the font
 * objects are dropped, the main-window link goes and so does the
 * application's reference to the interpreter. */
void Lang_DeadMainWindow(LangInterp *interp, QvWindow *win) {
    dTHX;
    if (win != NULL && win->display != NULL) win->display->request++;
    LangFreeFontObjects(interp);
    sv_unmagic((SV *)interp, PERL_MAGIC_ext);
    LangInterpRelease(interp);
}
