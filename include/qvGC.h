/*
 * The core's shared drawing resources: the graphics-context cache (one
 * reference-counted GC per distinct set of values, screen and depth), the
 * cursor cache (cursors by name and from bitmap data, shared and
 * reference-counted) and the per-display error handlers that catch X errors
 * of a range of requests.
 */
#ifndef QV_GC_H
#define QV_GC_H

#include "qvDraw.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the GC cache (core/qvGC.cpp) ---- */
GC Qv_GetGC(QvWindow *win, unsigned long valueMask, XGCValues *valuePtr);
void Qv_FreeGC(Display *display, GC gc);

/* ---- cursors (core/qvCursor.cpp) ---- */
Cursor Qv_GetCursor(LangInterp *interp, QvWindow *win, Arg value);
Cursor Qv_GetCursorFromData(LangInterp *interp, QvWindow *win, const char *source, const char *mask, int width,
                            int height, int xHot, int yHot, Qv_Uid fg, Qv_Uid bg);
const char *Qv_NameOfCursor(Display *display, Cursor cursor);
void Qv_FreeCursor(Display *display, Cursor cursor);

/* ---- display error handlers (core/qvCursor.cpp) ---- */
typedef int Qv_ErrorProc(void *clientData, XErrorEvent *errEventPtr);
typedef struct QvErrorHandler {
    QvDisplay *dispPtr;
    unsigned long firstRequest;
    unsigned long lastRequest;  /* all bits set while the handler is active */
    int error, request, minorCode; /* -1 matches any */
    Qv_ErrorProc *errorProc;
    void *clientData;
    struct QvErrorHandler *nextPtr;
} QvErrorHandler;
typedef QvErrorHandler *Qv_ErrorHandler;

Qv_ErrorHandler Qv_CreateErrorHandler(Display *display, int error, int request, int minorCode,
                                      Qv_ErrorProc *errorProc, void *clientData);
void Qv_DeleteErrorHandler(Qv_ErrorHandler handler);

#ifdef __cplusplus
}
#endif

#endif
