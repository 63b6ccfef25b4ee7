/*
 * Frames and main windows as Qv::Probe shows them to Perl tests
 * (t/mainwindow.t): the window record behind a widget value, so that the
 * window probes can read its fields and its pixels.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* widget_window(widget): the address of the widget's window record, 0 when
 * the value is no widget with a window. */
XS(XS_probe_widget_window) {
    dXSARGS;
    if (items != 1) croak("Usage: %s", "widget_window(widget)");
    LangCommandRecord *rec = LangValueToRecord(ST(0), NULL, 0);
    XSRETURN_IV(rec != NULL ? PTR2IV(rec->qvwin) : 0);
}

extern "C" void ProbeFrameBoot(pTHX) { newXS("Qv::Probe::widget_window", XS_probe_widget_window, __FILE__); }
