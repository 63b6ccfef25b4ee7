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
QV_HOT SV *LangWidgetOf(pTHX_ QvWindow *win, LangInterp **interpOut) {
    if (win == NULL || win->mainPtr == NULL || win->mainPtr->interp == NULL || win->pathName == NULL)
        return &PL_sv_undef;
    LangInterp *interp = win->mainPtr->interp;
    if (interpOut != NULL) *interpOut = interp;
    I32 length = (I32)strlen(win->pathName);
    U32 hash;
    PERL_HASH(hash, win->pathName, length);
    SV **svp = LangHashFetch(aTHX_ (HV *)interp, win->pathName, length, hash);
    return svp ? *svp : &PL_sv_undef;
}

Arg LangWindowToWidget(QvWindow *win, LangInterp **interpOut) {
    dTHX;
    return LangWidgetOf(aTHX_ win, interpOut);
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
    if (token->interp != interp) {
        const char *path = token->qvwin->pathName;
        Zel_Panic("%s->interp=%p expected %p", path ? path : "?", (void *)token->interp, (void *)interp);
    }
    SV *widget = sv_2mortal(newRV_inc((SV *)hash));
    /* a delete procedure that destroys the window detaches the record from
     * the hash: it is held until the end of the statement */
    MAGIC *mg = mg_find((SV *)hash, PERL_MAGIC_ext);
    if (mg != NULL && mg->mg_obj != NULL) sv_2mortal(SvREFCNT_inc_simple_NN(mg->mg_obj));
    if (sv_isobject(widget)) LangCallMethod(interp, widget, "_Destroyed", 0, 0, "");
    LangClearCommandRecord(interp, token);
    token->self = NULL;
    SvREFCNT_dec((SV *)hash);
}

/* The application's reference to its interpreter, as a free procedure. */
static void DropApplicationReference(void *clientData) { LangInterpRelease((LangInterp *)clientData); }

/* The main window died: the display hears one more request, the font
 * objects are dropped, the main-window link goes and so does the
 * application's reference to the interpreter.  A caller that ran a
 * callback preserves the interpreter (the callback may be what destroyed
 * the window): the reference goes at its last Zel_Release, so that it can
 * still read the result and report a failure.  Records that wait for their
 * last release to be freed (a widget whose callback ended the application)
 * still call through the interpreter they hold a pointer to when their
 * callbacks return: while there are any, the reference goes at idle time. */
void Lang_DeadMainWindow(LangInterp *interp, QvWindow *win) {
    dTHX;
    if (win != NULL && win->display != NULL) win->display->request++;
    LangFreeFontObjects(interp);
    sv_unmagic((SV *)interp, PERL_MAGIC_ext);
    if (Zel_FreesPending())
        Zel_DoWhenIdle(DropApplicationReference, interp);
    else
        Zel_EventuallyFree(interp, DropApplicationReference);
}

/*
 * The variable a widget option names.  Without a window it is the package
 * variable $Qv::<name>.  With one it is an element of the widget's hash:
 * the element "Value" when name is the window's own path name (the same
 * string, not merely equal text), else the element of that name, created
 * when missing; a widget that is no hash, or a hash that yields no element,
 * gives a new scalar holding "" attached to nothing.  The caller owns one
 * reference of the result.
 */
Arg Lang_WidgetVariable(LangInterp *, QvWindow *win, const char *name) {
    dTHX;
    if (win == NULL) return SvREFCNT_inc_simple_NN(LangPackageVar(name, 1));
    const char *element = name == win->pathName ? "Value" : name;
    SV *widget = LangWindowToWidget(win, NULL);
    if (!SvROK(widget) || SvTYPE(SvRV(widget)) != SVt_PVHV) return newSVpvs("");
    HV *hash = (HV *)SvRV(widget);
    I32 length = (I32)strlen(element);
    SV **svp = hv_fetch(hash, element, length, 1);
    if (svp == NULL) svp = hv_store(hash, element, length, newSVpvs(""), 0);
    if (svp == NULL) return newSVpvs("");
    return SvREFCNT_inc_simple_NN(*svp);
}
