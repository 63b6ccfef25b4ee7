/*
 * The text widget's redisplay as Qv::Probe shows it to Perl tests
 * (t/textredraw.t): how many rows a text widget has laid out, read from
 * its display record, so that a test can show how few rows a change lays
 * out again.  Nothing here calls into the text module.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "textInt.h"

/* text_rows_laid_out(widget): the rows the text widget has laid out since
 * it was made (modulo 2^32); croaks on anything but a text widget. */
XS(XS_probe_text_rows_laid_out) {
    dXSARGS;
    if (items != 1) croak("Usage: %s", "text_rows_laid_out(widget)");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, 0);
    QvWindow *win = rec != NULL ? rec->qvwin : NULL;
    if (win == NULL || win->classUid == NULL || strcmp(win->classUid, "Text") != 0 || win->instanceData == NULL)
        croak("not a text widget");
    TextWidget *textPtr = (TextWidget *)win->instanceData;
    XSRETURN_UV(textPtr->dInfoPtr->lastSerial);
}

extern "C" void ProbeTextBoot(pTHX) {
    newXS("Qv::Probe::text_rows_laid_out", XS_probe_text_rows_laid_out, __FILE__);
}
