/*
 * The window record QvWindow, shared by the window core, the widgets, the
 * binding and the extensions (which read its public fields directly).
 *
 * The record grows with the window core; the fields here keep their places
 * and new ones follow them.
 */
#ifndef QV_WINDOW_H
#define QV_WINDOW_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _XDisplay Display; /* the emulated display, Xlib's name */
typedef struct _XVisual Visual;
typedef unsigned long XID;
typedef XID Window;
typedef struct QvDisplay QvDisplay;
typedef struct QvMainInfo QvMainInfo;

struct QvWindow {
    Display *display;
    QvDisplay *dispPtr;
    int screenNum;
    Visual *visual;
    int depth;
    Window window;         /* platform window; 0 until it is made */
    QvWindow *childList;   /* lowest child in stacking order */
    QvWindow *lastChildPtr;
    QvWindow *parentPtr;   /* NULL for a main window */
    QvWindow *nextPtr;     /* next higher sibling */
    QvMainInfo *mainPtr;
    char *pathName;        /* owned by the application's path-name table */
    Qv_Uid nameUid;
    Qv_Uid classUid;
};

#ifdef __cplusplus
}
#endif

#endif
