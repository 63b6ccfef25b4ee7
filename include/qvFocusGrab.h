/*
 * Keyboard focus, grabs and the pointer: the focus package (core/qvFocus.cpp),
 * the grab package with its crossing-event generator (core/qvGrab.cpp), and
 * the port's pointer routing, capture and focus calls (os2/os2Pointer.cpp)
 * with the Xlib grab and query entries that it implements.
 */
#ifndef QV_FOCUS_GRAB_H
#define QV_FOCUS_GRAB_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Xlib values the grab and focus calls speak. */
#ifndef GrabModeAsync
#define GrabModeSync 0
#define GrabModeAsync 1
#define GrabSuccess 0
#define AlreadyGrabbed 1
#define GrabInvalidTime 2
#define GrabNotViewable 3
#define GrabFrozen 4
#define RevertToNone 0
#define RevertToPointerRoot 1
#define RevertToParent 2
#endif

/* The send-event markers of events the toolkit makes for itself. */
#define QV_FOCUS_MARKER 0x547a1f0c
#define QV_GRAB_MARKER 0x547a9b0d

/* A FocusIn with this mode asks for the focus on behalf of an embedded
 * application; its detail says whether to force it. */
#define QV_FOCUS_CLAIM_MODE 20

/* Grab flags of a display. */
#define QV_GRAB_GLOBAL 1
#define QV_GRAB_TEMP_GLOBAL 4

/* The X button mask of button 1 to 5, 0 otherwise; all buttons. */
#define QV_BUTTON_MASK(b) ((b) >= 1 && (b) <= 5 ? (unsigned int)(0x100 << ((b)-1)) : 0u)
#define QV_ALL_BUTTONS 0x1f00u

/* ---- the focus package ---- */
int Qv_FocusCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int QvFocusFilterEvent(QvWindow *win, XEvent *eventPtr);
QvWindow *QvFocusKeyEvent(QvWindow *win, XEvent *eventPtr);
QvWindow *QvGetFocusWin(QvWindow *win);
void QvFocusDeadWindow(QvWindow *win);

/* ---- grabs and crossing events ---- */
int Qv_GrabCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
int Qv_Grab(LangInterp *interp, QvWindow *win, int grabGlobal);
void Qv_Ungrab(QvWindow *win);
int QvGrabFilterPointerEvent(XEvent *eventPtr, QvWindow *win);
int QvChangeEventWindow(XEvent *eventPtr, QvWindow *win);
void QvGenerateCrossingEvents(XEvent *templ, QvWindow *from, QvWindow *to, int leaveType, int enterType,
                              int position);
int QvPositionInTree(QvWindow *win, QvWindow *tree);
int QvGrabState(QvWindow *win);
void QvGrabDeadWindow(QvWindow *win);

/* ---- the port: pointer, capture and focus ---- */
unsigned long ChangeXFocus(QvWindow *win, int force);
void QvGetPointerCoords(QvWindow *win, int *xPtr, int *yPtr);
int XGrabPointer(Display *display, Window w, Bool ownerEvents, unsigned int mask, int pointerMode, int keyboardMode,
                 Window confineTo, Cursor cursor, Time time);
int XUngrabPointer(Display *display, Time time);
int XGrabKeyboard(Display *display, Window w, Bool ownerEvents, int pointerMode, int keyboardMode, Time time);
int XUngrabKeyboard(Display *display, Time time);
Bool XQueryPointer(Display *display, Window w, Window *root, Window *child, int *rootX, int *rootY, int *winX,
                   int *winY, unsigned int *mask);
int XGetInputFocus(Display *display, Window *focus, int *revertTo);
int XSetInputFocus(Display *display, Window focus, int revertTo, Time time);
int XDefineCursor(Display *display, Window w, Cursor cursor);

#ifdef __cplusplus
}
#endif

#endif
