/*
 * Events as Perl sees them: the fields of an event by letter (what "Qv::Ev"
 * arguments and event objects read), the event object LangEventRecord, the
 * action of bindings made from Perl, and the delivery of client messages,
 * generic events and geometry requests to Perl code.
 */
#ifndef QV_EVENT_OBJ_H
#define QV_EVENT_OBJ_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of event field. */
enum {
    QV_FIELD_TEXT = 1,
    QV_FIELD_NUMBER = 2,
    QV_FIELD_WINDOW = 3,
    QV_FIELD_ATOM = 4,
    QV_FIELD_DISPLAY = 5,
    QV_FIELD_BYTES = 6
};

/* The bytes of an "XEvent" object: a copy of the event with its keysym,
 * interpreter, window and widget. */
struct LangEventRecord {
    XEvent event;
    KeySym keysym;     /* 0 when none */
    LangInterp *interp;
    QvWindow *win;
    Arg widget;        /* the window's widget when it had one, else NULL */
};

/*
 * One field of an event by letter: its text (in the buffer of the given
 * size, or a constant; NULL for none), its number in *number when *isNum
 * is set (for raw bytes, their count), and its kind in *kind.
 */
const char *Qv_EventInfo(int letter, QvWindow *win, XEvent *eventPtr, KeySym keysym, long *number, int *isNum,
                         int *kind, int size, char *buffer);

/* ---- the binding's side ---- */
int LangEventCallback(void *clientData, LangInterp *interp, XEvent *eventPtr, QvWindow *win, KeySym keysym);
void LangClientMessage(LangInterp *interp, QvWindow *win, XEvent *eventPtr);
Arg LangXEventField(LangEventRecord *record, const char *field);
LangEventRecord *LangValueToXEvent(Arg value);
int LangPushEventArg(LangInterp *interp, Arg ev, LangEventRecord *rec);
Arg LangEventRecordWidget(LangEventRecord *rec);

#ifdef __cplusplus
}
#endif

#endif
