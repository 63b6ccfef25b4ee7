/*
 * Qv::Widget::SelectionGet: a selection retrieved straight into Perl
 * values.  Text comes back as one string; other data as a list of its
 * items, atoms as values that are both the atom's name and its number.
 */
#include "langInt.h"
#include "qvAtom.h"
#include "qvSelect.h"
#include "qvGlue.h"

enum { ATOM_ATOM = 4, ATOM_STRING = 31 };

/* Bytes that are all printable, tabs or newlines. */
static bool AllPrintable(const unsigned char *bytes, int count) {
    for (int i = 0; i < count; i++)
        if (!(isprint(bytes[i]) || bytes[i] == '\t' || bytes[i] == '\n')) return false;
    return true;
}

/* Appends one retrieved portion to the array (the client data). */
static int LangSelectionReceive(void *clientData, LangInterp *interp, void *portion, int count, int format,
                                Atom type, QvWindow *win) {
    dTHX;
    AV *av = (AV *)clientData;
    if (type == ATOM_STRING || (format == 8 && AllPrintable((const unsigned char *)portion, count))) {
        if (format != 8) {
            Zel_FormatResult(interp, "bad format for string selection: wanted \"8\", got \"%d\"", format);
            return ZEL_ERROR;
        }
        SV **first = av_fetch(av, 0, 1);
        if (!SvOK(*first)) sv_setpvs(*first, "");
        sv_catpvn(*first, (const char *)portion, (STRLEN)count);
        return ZEL_OK;
    }
    if (format != 8 && format != 16 && format != 32) {
        Zel_FormatResult(interp, "No type for format %d", format);
        return ZEL_ERROR;
    }
    bool atoms = type == ATOM_ATOM || type == win->dispPtr->targetsAtom;
    for (int i = 0; i < count; i++) {
        unsigned long item = format == 8    ? ((const unsigned char *)portion)[i]
                             : format == 16 ? ((const unsigned short *)portion)[i]
                                            : (unsigned long)((const long *)portion)[i];
        if (!atoms) {
            av_push(av, newSViv(format == 32 ? (IV)(long)item : (IV)item)); /* 32-bit items are signed */
            continue;
        }
        if (item == 0) continue;
        SV *value = newSVpv(Qv_GetAtomName(win, (Atom)item), 0);
        SvUPGRADE(value, SVt_PVIV);
        SvIV_set(value, (IV)item);
        SvIOK_on(value);
        av_push(av, value);
    }
    return ZEL_OK;
}

/*
 * Qv::Widget::SelectionGet(widget, ?-selection name?, ?-type name?, ?type?):
 * the selection (PRIMARY by default) in the target type (STRING by
 * default), as values; croaks with the retrieval's message.
 */
XS(XS_Qv__Widget_SelectionGet) {
    dXSARGS;
    LangCommandRecord *rec = LangValueToRecord(items > 0 ? ST(0) : &PL_sv_undef, NULL, LANG_NEED_WINDOW);
    QvWindow *win = rec->qvwin;
    const char *selection = "PRIMARY", *target = "STRING";
    for (int i = 1; i < items; i++) {
        STRLEN length;
        const char *word = SvPV(ST(i), length);
        /* the value after an option; SvPV_nolen reads its argument more
         * than once, so the index moves on here and not inside it */
        SV *value = i + 1 < items ? ST(i + 1) : NULL;
        if (length > 0 && word[0] != '-') {
            target = word;
        } else if (length >= 2 && strncmp("-type", word, length) == 0) {
            if (value != NULL) {
                target = SvPV_nolen(value);
                i++;
            }
        } else if (length >= 2 && strncmp("-selection", word, length) == 0) {
            if (value != NULL) {
                selection = SvPV_nolen(value);
                i++;
            }
        } else {
            croak("Bad option '%s'", word);
        }
    }
    LangInterp *interp = rec->interp;
    AV *av = (AV *)sv_2mortal((SV *)newAV());
    if (Qv_GetXSelection(interp, win, Qv_InternAtom(win, selection), Qv_InternAtom(win, target),
                         LangSelectionReceive, av) != ZEL_OK)
        croak("%s", SvPV_nolen(sv_2mortal(newSVpv(Zel_GetResult(interp), 0))));
    SSize_t n = av_len(av) + 1;
    SP -= items;
    if (n == 0) {
        if (GIMME_V != G_LIST) XPUSHs(&PL_sv_undef);
        PUTBACK;
        return;
    }
    EXTEND(SP, n);
    for (SSize_t i = 0; i < n; i++) PUSHs(sv_2mortal(SvREFCNT_inc_simple_NN(AvARRAY(av)[i]))); /* moved */
    PUTBACK;
}
