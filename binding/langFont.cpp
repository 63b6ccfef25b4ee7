/*
 * Font objects: the Perl side of fonts.  A font object is a reference,
 * blessed into Qv::Font, to a string scalar holding the font's name; its
 * command record names the interpreter and, once first needed, the core
 * font.  Each interpreter keeps one font object per name under "_Fonts_".
 * This unit makes and finds them, gives their core fonts, and frees them
 * (Qv::Font::DESTROY, and all of an application's at once when its main
 * window dies); it also holds Qv::Font::PostscriptFontName.
 */
#include "langInt.h"
#include "qvFont.h"
#include "qvGlue.h"

/*
 * The font object for name (the font's own name when name is NULL), from
 * the interpreter's "_Fonts_" or made there with a fresh record holding the
 * interpreter.  The caller receives one reference of its own.
 */
Arg LangFontArg(LangInterp *interp, Qv_Font font, const char *name) {
    dTHX;
    if (name == NULL) name = Qv_NameOfFont(font);
    HV *fonts = LangFindHashSlot(interp, 1, LANG_FONTS_KEY);
    I32 length = (I32)strlen(name);
    SV **svp = hv_fetch(fonts, name, length, 0);
    if (svp != NULL && SvROK(*svp)) return SvREFCNT_inc_simple_NN(*svp);
    SV *text = newSVpvn(name, (STRLEN)length);
    SV *record = LangRecordValue(NULL, sizeof(LangCommandRecord));
    LangAttachRecord(text, record);
    SvREFCNT_dec(record);
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ text);
    rec->interp = (LangInterp *)SvREFCNT_inc_simple_NN((SV *)interp);
    SV *object = sv_bless(newRV_noinc(text), gv_stashpv("Qv::Font", GV_ADD));
    (void)hv_store(fonts, name, length, object, 0);
    return SvREFCNT_inc_simple_NN(object);
}

/*
 * The core font of a font object, made on first need from its text while
 * its interpreter has a main window; NULL for other values or when no font
 * can be had.  A core font whose name is not the object's text croaks.
 */
Qv_Font LangValueToFont(Arg value) {
    dTHX;
    if (value == NULL || !SvROK(value) || !SvOBJECT(SvRV(value)) || !SvPOK(SvRV(value))) return NULL;
    SV *referent = SvRV(value);
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ referent);
    if (rec == NULL) return NULL;
    if (rec->qvfont == NULL && rec->interp != NULL) {
        QvWindow *mainWindow = Lang_InterpMainWindow(rec->interp);
        if (mainWindow != NULL) rec->qvfont = Qv_GetFontFromObj(rec->interp, mainWindow, value);
    }
    if (rec->qvfont != NULL && strcmp(Qv_NameOfFont(rec->qvfont), SvPVX(referent)) != 0)
        croak("Font %p name '%s' string '%s'", (void *)rec->qvfont, Qv_NameOfFont(rec->qvfont), SvPVX(referent));
    return rec->qvfont;
}

/* Frees a font object's core font, lets go of its interpreter and detaches
 * its record; values without a record are ignored. */
void LangFontDestroy(Arg value) {
    dTHX;
    if (value == NULL || !SvROK(value)) return;
    SV *referent = SvRV(value);
    LangCommandRecord *rec = LangRecordOfReferent(aTHX_ referent);
    if (rec == NULL) return;
    Qv_Font font = rec->qvfont;
    LangInterp *interp = rec->interp;
    rec->qvfont = NULL;
    rec->interp = NULL;
    if (font != NULL) Qv_FreeFont(font);
    sv_unmagic(referent, PERL_MAGIC_ext);
    if (interp != NULL) LangInterpRelease(interp);
}

/* A named font was deleted: the interpreter lets go of the font object of
 * its name, which then lives only as long as a script holds it (its
 * DESTROY frees its core font).  Fonts created and deleted under new names
 * thus leave nothing behind. */
void LangForgetFontObject(LangInterp *interp, const char *name) {
    dTHX;
    HV *fonts = LangFindHashSlot(interp, 0, LANG_FONTS_KEY);
    if (fonts != NULL) (void)hv_delete(fonts, name, (I32)strlen(name), 0); /* mortal: a caller may use it still */
}

/* The main window died: every font object's core font is freed and the
 * interpreter forgets its font objects. */
void LangFreeFontObjects(LangInterp *interp) {
    dTHX;
    HV *fonts = LangFindHashSlot(interp, 0, LANG_FONTS_KEY);
    if (fonts == NULL) return;
    hv_iterinit(fonts);
    for (HE *he = hv_iternext(fonts); he != NULL; he = hv_iternext(fonts)) {
        SV *object = HeVAL(he);
        LangCommandRecord *rec = SvROK(object) ? LangRecordOfReferent(aTHX_ SvRV(object)) : NULL;
        if (rec == NULL || rec->qvfont == NULL) continue;
        Qv_FreeFont(rec->qvfont);
        rec->qvfont = NULL;
    }
    hv_clear(fonts);
}

XS(XS_Qv__Font_DESTROY) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "sv");
    LangFontDestroy(ST(0));
    XSRETURN_EMPTY;
}

/* Qv::Font::PostscriptFontName(qvfont, name): appends the PostScript name to
 * the caller's scalar and returns the point size. */
XS(XS_Qv__Font_PostscriptFontName) {
    dXSARGS;
    if (items != 2) croak_xs_usage(cv, "qvfont,name");
    Qv_Font font = LangValueToFont(ST(0));
    if (font == NULL) croak("%s is not a Qv Font", LangValueToString(ST(0)));
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    int size = Qv_PostscriptFontName(font, &ds);
    sv_catpv(ST(1), Zel_DynStringValue(&ds));
    SvSETMAGIC(ST(1));
    Zel_DynStringFree(&ds);
    ST(0) = sv_2mortal(newSViv((IV)size));
    XSRETURN(1);
}
