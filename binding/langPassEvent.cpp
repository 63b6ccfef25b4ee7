/*
 * Qv::Widget::PassEvent: hands an event object that a script holds to a
 * widget's bindings, as if the event had happened in the widget's window.
 */
#include "langInt.h"
#include "qvEventObj.h"
#include "qvBind.h"
#include "qvGlue.h"

/*
 * Qv::Widget::PassEvent(widget, event): dispatches a copy of the event
 * through the binding tags of the widget's window, made to exist first;
 * returns undef.  Croaks with the usage for anything but a widget with a
 * window and one more argument, "obj is not an XEvent" when that is no
 * event object, and when a binding that making the window ran (the
 * <Configure> it owed) destroyed the window.
 */
XS(XS_Qv__Widget_PassEvent) {
    dXSARGS;
    LangCommandRecord *rec = items == 2 ? LangValueToRecord(ST(0), NULL, 0) : NULL;
    if (rec == NULL || rec->qvwin == NULL) croak("Usage: $widget->PassEvent($event)");
    LangEventRecord *eventRec = LangValueToXEvent(ST(1));
    /* a copy: the object may be freed by a binding the dispatch runs */
    XEvent event = eventRec->event;
    QvWindow *win = rec->qvwin;
    if (win->window == None && !QvMakeWindowExistAlive(win)) croak("the window was destroyed while it was made");
    QvBindEventProc(win, &event);
    XSRETURN_UNDEF;
}
