/*
 * The head every classic widget record begins with, shared by the widgets
 * in widgets/ and by extension widgets written the same way.
 */
#ifndef QV_WIDGET_H
#define QV_WIDGET_H

#include "qvWindow.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The first four words of a widget record.  window goes to NULL as soon as
 * the window is being destroyed; every procedure of the widget tests it
 * before touching the window. */
typedef struct QvWidgetHead {
    QvWindow *window;
    Display *display;              /* copied from the window at creation */
    LangInterp *interp;            /* the interpreter that made the widget */
    LangCommandRecord *widgetCmd;  /* from Lang_CreateWidget */
} QvWidgetHead;

#ifdef __cplusplus
}
#endif

#endif
