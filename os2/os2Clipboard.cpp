/*
 * The CLIPBOARD selection over the PM clipboard.  PM has no selections,
 * only one clipboard of text per desktop: owning CLIPBOARD makes the
 * owner's PM window the clipboard owner with delayed rendering of text,
 * PM's request to render is answered from the clipboard's STRING pieces,
 * another program's emptying becomes a SelectionClear, which takes the
 * selection away unless the window owns PM's clipboard again, and retrieving
 * CLIPBOARD as STRING when no window of the process owns it reads PM's
 * text.  Every other selection exists only inside the process.
 */
#include <string.h>
#include "os2Int.h"
#include "qvpmdos.h"
#include "qvAtom.h"
#include "qvSelect.h"

enum { ATOM_STRING = 31 };

/* The display's CLIPBOARD atom, None before the selection package started. */
static Atom ClipboardAtom(Display *display) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    return dispPtr != NULL ? dispPtr->clipboardAtom : None;
}

/* Empties PM's clipboard and offers text by delayed rendering, with hwnd
 * (or nobody) as the owner that renders it. */
static void OfferText(HAB hab, HWND hwnd) {
    WinOpenClipbrd(hab);
    WinEmptyClipbrd(hab);
    WinSetClipbrdData(hab, 0, CF_TEXT, CFI_POINTER);
    WinSetClipbrdOwner(hab, hwnd);
    WinCloseClipbrd(hab);
}

/*
 * Only CLIPBOARD reaches PM: its owner's PM window (none for None) becomes
 * the clipboard owner, offering text.  No signal handlers are installed:
 * the process's clipboard needs no rescue from a dying owner, and Perl's
 * own handlers stay in place.
 */
int XSetSelectionOwner(Display *display, Atom selection, Window owner, Time) {
    if (selection == None || selection != ClipboardAtom(display)) return 0;
    HAB hab = OS2GetAnchorBlock();
    HWND hwnd = owner != None ? (HWND)OS2_DRAWABLE(owner)->handle : NULLHANDLE;
    if (WinQueryClipbrdOwner(hab) == hwnd) return 0;
    OfferText(hab, hwnd);
    return 0;
}

/* PM asks the clipboard owner for its text: the display's STRING pieces,
 * joined, in giveable shared memory (nothing when it cannot be had). */
void OS2RenderClipboardText(QvWindow *win, ULONG format) {
    if (format != CF_TEXT || win == NULL) return;
    QvDisplay *dispPtr = win->dispPtr;
    long length = QvClipboardTextLength(dispPtr);
    PVOID memory = NULL;
    if (DosAllocSharedMem(&memory, NULL, (ULONG)(length + 1), PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != 0)
        return;
    QvClipboardCopyText(dispPtr, (char *)memory);
    WinSetClipbrdData(OS2GetAnchorBlock(), (uintptr_t)memory, CF_TEXT, CFI_POINTER);
}

/* After every clipboard append: PM is offered the new text; the owner stays. */
void QvpUpdateClipboard(void) {
    HAB hab = OS2GetAnchorBlock();
    OfferText(hab, WinQueryClipbrdOwner(hab));
}

/*
 * A selection no window of the process owns: only CLIPBOARD as STRING,
 * from PM's text with its carriage returns taken out.  Returns the
 * procedure's result, or 1 with the "doesn't exist" message.
 */
int QvpSelGetSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetXSelProc *proc,
                       void *clientData) {
    HAB hab = OS2GetAnchorBlock();
    if (selection == win->dispPtr->clipboardAtom && target == ATOM_STRING && WinOpenClipbrd(hab)) {
        const char *text = (const char *)WinQueryClipbrdData(hab, CF_TEXT);
        if (text != NULL) {
            char *copy = (char *)Zel_MemAlloc((long)strlen(text) + 1);
            int n = 0;
            for (const char *p = text; *p != '\0'; p++)
                if (*p != '\r') copy[n++] = *p;
            copy[n] = '\0';
            WinCloseClipbrd(hab);
            int result = (*proc)(clientData, interp, copy, n, 8, ATOM_STRING, NULL);
            Zel_MemFree(copy);
            return result;
        }
        WinCloseClipbrd(hab);
    }
    QvSelNotDefined(interp, win, selection, target);
    return ZEL_ERROR;
}

/*
 * The dispatcher's hook for selection events: SelectionClear only.  For
 * CLIPBOARD the PM clipboard's owner decides, not the order of events:
 * while the window's PM window owns it again the notice is stale, and
 * otherwise the loss is real however recently the window took it.
 */
void QvSelEventProc(QvWindow *win, XEvent *eventPtr) {
    if (eventPtr->type != SelectionClear) return;
    Atom selection = eventPtr->xselectionclear.selection;
    if (selection == None || selection != win->dispPtr->clipboardAtom) {
        QvSelClearEvent(win, eventPtr);
        return;
    }
    HWND hwnd = win->window != None ? (HWND)OS2_DRAWABLE(win->window)->handle : NULLHANDLE;
    if (hwnd != NULLHANDLE && WinQueryClipbrdOwner(OS2GetAnchorBlock()) == hwnd) return;
    QvSelLost(win, selection);
}

/* Property events of the selection package: none on this platform. */
void QvSelPropProc(XEvent *) {}
