/*
 * Selections and the clipboard: named data (PRIMARY, CLIPBOARD or any atom)
 * that one window owns and others retrieve in a target form.  Owners
 * register handlers that produce the data in pieces; retrieval inside the
 * process calls them directly, and the port carries CLIPBOARD to and from
 * the platform's clipboard.  The clipboard keeps copied text in the toolkit
 * and serves it through handlers on a hidden window of each display.
 */
#ifndef QV_SELECT_H
#define QV_SELECT_H

#include "qvLang.h"
#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The biggest piece a handler is asked for, in bytes. */
enum { QV_SEL_PIECE = 4000 };

/* A handler: produces up to maxBytes of the data from byte offset on into
 * buffer; returns the bytes (format 8) or items (format 32) it placed, or
 * -1 when the selection cannot be supplied.  Format-32 items are longs. */
typedef int(Qv_XSelectionProc)(void *clientData, int offset, char *buffer, int maxBytes, Atom type, QvWindow *win);

/* A text handler: the same for text only, without type and window. */
typedef int(Qv_SelectionProc)(void *clientData, int offset, char *buffer, int maxBytes);

/* Told that the owner lost the selection. */
typedef void(Qv_LostSelProc)(void *clientData);

/* Receives one retrieved piece: numItems bytes (format 8, terminated) or
 * longs (format 32) of the given type.  Returns 0, or 1 to stop with the
 * message in the interpreter. */
typedef int(Qv_GetXSelProc)(void *clientData, LangInterp *interp, void *portion, int numItems, int format,
                            Atom type, QvWindow *win);

/* Receives one retrieved piece as text. */
typedef int(Qv_GetSelProc)(void *clientData, LangInterp *interp, const char *portion);

/* One handler of a window, in the window's list. */
struct QvSelHandler {
    Atom selection;            /* the selection it serves */
    Atom target;               /* the form it produces */
    Atom format;               /* the data's type */
    Qv_XSelectionProc *proc;
    void *clientData;
    int size;                  /* item width in bits: 8 for STRING, else 32 */
    QvSelHandler *nextPtr;
};

/* One ownership record, in the display's list. */
typedef struct QvSelectionInfo {
    Atom selection;
    QvWindow *owner;
    unsigned long serial;      /* the display's request counter when ownership was taken, plus one */
    Time time;                 /* 0: the current time */
    Qv_LostSelProc *clearProc; /* or NULL */
    void *clearData;
    struct QvSelectionInfo *nextPtr;
} QvSelectionInfo;

/* ---- qvSelect.cpp ---- */
void Qv_CreateXSelHandler(QvWindow *win, Atom selection, Atom target, Qv_XSelectionProc *proc, void *clientData,
                          Atom format);
void Qv_CreateSelHandler(QvWindow *win, Atom selection, Atom target, Qv_SelectionProc *proc, void *clientData,
                         Atom format);
void Qv_DeleteSelHandler(QvWindow *win, Atom selection, Atom target);
void Qv_OwnSelection(QvWindow *win, Atom selection, Qv_LostSelProc *proc, void *clientData);
void Qv_ClearSelection(QvWindow *win, Atom selection);
int Qv_GetXSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetXSelProc *proc,
                     void *clientData);
int Qv_GetSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetSelProc *proc,
                    void *clientData);
void QvSelInit(QvWindow *win);
void QvSelDeadWindow(QvWindow *win);
void QvSelClearEvent(QvWindow *win, XEvent *eventPtr);
/* The window no longer owns the selection, whatever the order of events. */
void QvSelLost(QvWindow *win, Atom selection);
/* The display's ownership record of a selection, or NULL. */
QvSelectionInfo *QvSelOwnerInfo(QvDisplay *dispPtr, Atom selection);
/* The error of a retrieval that finds nothing: "<selection> selection
 * doesn't exist or form "<target>" not defined". */
void QvSelNotDefined(LangInterp *interp, QvWindow *win, Atom selection, Atom target);
/* Format-32 items as text: atom names for ATOM, numbers otherwise, separated
 * by blanks; a dynamic string the caller frees. */
void QvSelItemsToText(QvWindow *win, Atom type, const long *items, int count, ZelDynString *text);
/* Text as format-32 items: the words as atoms (ATOM, also TARGETS answers)
 * or numbers, at most maxItems of them; returns the count. */
int QvSelTextToItems(QvWindow *win, Atom type, const char *text, long *items, int maxItems);

/* ---- qvSelectCmd.cpp ---- */
int Qv_SelectionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
/* Frees the client data of a lost procedure when it is the record of a
 * script's "own -command" callback; other data belongs to its owner. */
void QvSelFreeLostData(Qv_LostSelProc *proc, void *clientData);
/* The same for the client data of a text handler (a "handle" callback). */
void QvSelFreeHandlerData(Qv_SelectionProc *proc, void *clientData);

/* ---- qvClipboard.cpp ---- */
int Qv_ClipboardClear(LangInterp *interp, QvWindow *win);
int Qv_ClipboardAppend(LangInterp *interp, QvWindow *win, Atom target, Atom format, const char *text);
int QvClipInit(LangInterp *interp, QvDisplay *dispPtr);
void QvClipboardDeadApplication(QvMainInfo *mainPtr);
int Qv_ClipboardCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
/* The text of the display's clipboard target STRING: its pieces' total
 * length (0 for none), and a copy of them all into a buffer of that size
 * plus one, terminated. */
long QvClipboardTextLength(QvDisplay *dispPtr);
void QvClipboardCopyText(QvDisplay *dispPtr, char *buffer);

/* ---- the port (os2Clipboard.cpp) ---- */
int QvpSelGetSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetXSelProc *proc,
                       void *clientData);
void QvpUpdateClipboard(void);
void QvSelEventProc(QvWindow *win, XEvent *eventPtr);
void QvSelPropProc(XEvent *eventPtr);

#ifdef __cplusplus
}
#endif

#endif
