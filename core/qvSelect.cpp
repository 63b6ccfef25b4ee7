/*
 * Selections inside the process: the ownership records of each display,
 * the handlers of each window that produce the data in pieces, retrieval
 * from a local owner (with the targets every owner answers), loss of
 * ownership, and the conversions between text and 32-bit items.  A
 * selection that no window of the process owns is the port's to fetch
 * (only CLIPBOARD exists outside, through the platform's clipboard).
 */
#include <stdlib.h>
#include <string.h>
#include "qvVtab.h"
#include "qvSelect.h"

enum { ATOM_PRIMARY = 1, ATOM_ATOM = 4, ATOM_INTEGER = 19, ATOM_STRING = 31 };

/* The client data of a text handler. */
typedef struct TextHandler {
    Qv_SelectionProc *proc;
    void *clientData;
} TextHandler;

/* One local retrieval in progress; a handler deleted during its own call
 * is noticed through its record. */
typedef struct Retrieval {
    QvSelHandler *handler; /* NULL once deleted */
    struct Retrieval *nextPtr;
} Retrieval;

static Retrieval *retrievals;

static int ConvertingSelectionProc(void *clientData, int offset, char *buffer, int maxBytes, Atom type,
                                   QvWindow *win);

/* Interns the selection package's atoms on the window's display once. */
void QvSelInit(QvWindow *win) {
    QvDisplay *dispPtr = win->dispPtr;
    if (dispPtr->multipleAtom != None) return;
    dispPtr->multipleAtom = Qv_InternAtom(win, "MULTIPLE");
    dispPtr->incrAtom = Qv_InternAtom(win, "INCR");
    dispPtr->targetsAtom = Qv_InternAtom(win, "TARGETS");
    dispPtr->timestampAtom = Qv_InternAtom(win, "TIMESTAMP");
    dispPtr->textAtom = Qv_InternAtom(win, "TEXT");
    dispPtr->compoundTextAtom = Qv_InternAtom(win, "COMPOUND_TEXT");
    dispPtr->applicationAtom = Qv_InternAtom(win, "QV_APPLICATION");
    dispPtr->windowAtom = Qv_InternAtom(win, "QV_WINDOW");
    dispPtr->clipboardAtom = Qv_InternAtom(win, "CLIPBOARD");
}

/* ---- handlers ---- */

/* Frees a handler's client data when it is a text handler's record. */
static void FreeHandlerData(QvSelHandler *h) {
    if (h->proc != ConvertingSelectionProc) return;
    TextHandler *t = (TextHandler *)h->clientData;
    QvSelFreeHandlerData(t->proc, t->clientData);
    Zel_MemFree(t);
}

/* Retrievals in progress that call h see it gone. */
static void ForgetRetrievals(QvSelHandler *h) {
    for (Retrieval *r = retrievals; r != NULL; r = r->nextPtr)
        if (r->handler == h) r->handler = NULL;
}

/*
 * Adds a handler for {selection, target} of the window, or replaces the
 * one there (a replaced text handler's record is freed).  The data's type
 * is format; STRING data comes in bytes, any other type in 32-bit items.
 */
void Qv_CreateXSelHandler(QvWindow *win, Atom selection, Atom target, Qv_XSelectionProc *proc, void *clientData,
                          Atom format) {
    QvSelHandler *h = win->selHandlerList;
    while (h != NULL && !(h->selection == selection && h->target == target)) h = h->nextPtr;
    if (h == NULL) {
        h = (QvSelHandler *)Zel_MemAlloc(sizeof(QvSelHandler));
        h->nextPtr = win->selHandlerList;
        win->selHandlerList = h;
    } else {
        FreeHandlerData(h);
    }
    h->selection = selection;
    h->target = target;
    h->format = format;
    h->proc = proc;
    h->clientData = clientData;
    h->size = format == ATOM_STRING ? 8 : 32;
}

/* Registers a text procedure as the handler for {selection, target}. */
void Qv_CreateSelHandler(QvWindow *win, Atom selection, Atom target, Qv_SelectionProc *proc, void *clientData,
                         Atom format) {
    TextHandler *t = (TextHandler *)Zel_MemAlloc(sizeof(TextHandler));
    t->proc = proc;
    t->clientData = clientData;
    Qv_CreateXSelHandler(win, selection, target, ConvertingSelectionProc, t, format);
}

/* Removes the window's handler for {selection, target}, if any. */
void Qv_DeleteSelHandler(QvWindow *win, Atom selection, Atom target) {
    QvSelHandler **link = &win->selHandlerList;
    while (*link != NULL && !((*link)->selection == selection && (*link)->target == target))
        link = &(*link)->nextPtr;
    QvSelHandler *h = *link;
    if (h == NULL) return;
    *link = h->nextPtr;
    ForgetRetrievals(h);
    FreeHandlerData(h);
    Zel_MemFree(h);
}

/*
 * The handler of a text procedure: STRING data is the procedure's text as
 * it stands; any other type is the text read as 32-bit items (atom names
 * for ATOM, numbers otherwise), as many whole items as fit.
 */
static int ConvertingSelectionProc(void *clientData, int offset, char *buffer, int maxBytes, Atom type,
                                   QvWindow *win) {
    TextHandler *t = (TextHandler *)clientData;
    if (type == ATOM_STRING) return (*t->proc)(t->clientData, offset, buffer, maxBytes);
    if (offset > 0) return 0; /* the items come whole in the first piece */
    char *text = (char *)Zel_MemAlloc(QV_SEL_PIECE + 1);
    int n = (*t->proc)(t->clientData, 0, text, QV_SEL_PIECE);
    int count = -1;
    if (n >= 0) {
        text[n < QV_SEL_PIECE ? n : QV_SEL_PIECE] = '\0';
        count = QvSelTextToItems(win, type, text, (long *)buffer, maxBytes / (int)sizeof(long));
    }
    Zel_MemFree(text);
    return count;
}

/* ---- ownership ---- */

QvSelectionInfo *QvSelOwnerInfo(QvDisplay *dispPtr, Atom selection) {
    QvSelectionInfo *info = (QvSelectionInfo *)dispPtr->selectionInfoPtr;
    while (info != NULL && info->selection != selection) info = info->nextPtr;
    return info;
}

/* Unlinks the display's record of the selection and returns it, or NULL. */
static QvSelectionInfo *UnlinkOwnerInfo(QvDisplay *dispPtr, Atom selection) {
    QvSelectionInfo **link = (QvSelectionInfo **)&dispPtr->selectionInfoPtr;
    while (*link != NULL && (*link)->selection != selection) link = &(*link)->nextPtr;
    QvSelectionInfo *info = *link;
    if (info != NULL) *link = info->nextPtr;
    return info;
}

/*
 * Makes the window the owner of the selection.  A previous owner in this
 * process hears of its loss after the new owner is recorded, so that it
 * may claim the selection back at once.
 */
void Qv_OwnSelection(QvWindow *win, Atom selection, Qv_LostSelProc *proc, void *clientData) {
    QvDisplay *dispPtr = win->dispPtr;
    QvSelInit(win);
    /* making the window can run bindings (an owed ConfigureNotify) that
     * destroy it: a dead window owns nothing */
    if (!QvMakeWindowExistAlive(win)) {
        QvSelFreeLostData(proc, clientData);
        return;
    }
    QvSelectionInfo *info = QvSelOwnerInfo(dispPtr, selection);
    Qv_LostSelProc *lostProc = NULL;
    void *lostData = NULL;
    if (info == NULL) {
        info = (QvSelectionInfo *)Zel_MemAlloc(sizeof(QvSelectionInfo));
        info->selection = selection;
        info->nextPtr = (QvSelectionInfo *)dispPtr->selectionInfoPtr;
        dispPtr->selectionInfoPtr = info;
    } else if (info->clearProc != NULL) {
        lostProc = info->clearProc;
        lostData = info->clearData;
        if (info->owner == win) {
            /* the same owner again: its old notice is not a loss; a Perl
             * callback record goes with it */
            lostProc = NULL;
            if (info->clearProc != proc || info->clearData != clientData) QvSelFreeLostData(info->clearProc, lostData);
        }
    }
    info->owner = win;
    info->serial = NextRequest(win->display);
    info->time = 0;
    info->clearProc = proc;
    info->clearData = clientData;
    XSetSelectionOwner(win->display, selection, win->window, 0);
    if (lostProc != NULL) (*lostProc)(lostData);
}

/* Gives up the selection, wherever in the process its owner is; the owner
 * hears of it after the record is gone. */
void Qv_ClearSelection(QvWindow *win, Atom selection) {
    QvSelInit(win);
    QvSelectionInfo *info = UnlinkOwnerInfo(win->dispPtr, selection);
    XSetSelectionOwner(win->display, selection, None, 0);
    if (info == NULL) return;
    Qv_LostSelProc *proc = info->clearProc;
    void *data = info->clearData;
    Zel_MemFree(info);
    if (proc != NULL) (*proc)(data);
}

/* Another program took the selection from the window: the record goes,
 * then its owner hears of it.  Nothing when the window does not own it. */
void QvSelLost(QvWindow *win, Atom selection) {
    QvDisplay *dispPtr = win->dispPtr;
    QvSelectionInfo *info = QvSelOwnerInfo(dispPtr, selection);
    if (info == NULL || info->owner != win) return;
    UnlinkOwnerInfo(dispPtr, info->selection);
    Qv_LostSelProc *proc = info->clearProc;
    void *data = info->clearData;
    Zel_MemFree(info);
    if (proc != NULL) (*proc)(data);
}

/* A SelectionClear from the platform: another program took the selection
 * from the window (an event older than the ownership is stale). */
void QvSelClearEvent(QvWindow *win, XEvent *eventPtr) {
    QvSelectionInfo *info = QvSelOwnerInfo(win->dispPtr, eventPtr->xselectionclear.selection);
    if (info == NULL || info->owner != win || (long)(eventPtr->xany.serial - info->serial) < 0) return;
    QvSelLost(win, info->selection);
}

/* A dying window loses its handlers and its ownerships, without being told. */
void QvSelDeadWindow(QvWindow *win) {
    while (win->selHandlerList != NULL) {
        QvSelHandler *h = win->selHandlerList;
        win->selHandlerList = h->nextPtr;
        ForgetRetrievals(h);
        FreeHandlerData(h);
        Zel_MemFree(h);
    }
    QvSelectionInfo **link = (QvSelectionInfo **)&win->dispPtr->selectionInfoPtr;
    while (*link != NULL) {
        QvSelectionInfo *info = *link;
        if (info->owner != win) {
            link = &info->nextPtr;
            continue;
        }
        *link = info->nextPtr;
        if (info->clearProc != NULL) QvSelFreeLostData(info->clearProc, info->clearData);
        Zel_MemFree(info);
    }
}

/* ---- retrieval ---- */

void QvSelNotDefined(LangInterp *interp, QvWindow *win, Atom selection, Atom target) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, Qv_GetAtomName(win, selection), " selection doesn't exist or form \"",
                       Qv_GetAtomName(win, target), "\" not defined", NULL);
}

/* Puts text into an answer of maxBytes: its length, or -1 when it does not fit. */
static int TextAnswer(const char *text, char *buffer, int maxBytes) {
    int length = (int)strlen(text);
    if (length >= maxBytes) return -1;
    memcpy(buffer, text, (size_t)length + 1);
    return length;
}

/*
 * What every owner answers for targets it has no handler of: TIMESTAMP,
 * TARGETS (the standard ones, then the owner's own), QV_APPLICATION and
 * QV_WINDOW.  Returns the bytes or items placed with their type and
 * format, or -1.
 */
static int DefaultSelection(QvSelectionInfo *info, Atom target, char *buffer, int maxBytes, Atom *typePtr,
                            int *formatPtr) {
    QvWindow *owner = info->owner;
    QvDisplay *dispPtr = owner->dispPtr;
    long *items = (long *)buffer;
    int room = maxBytes / (int)sizeof(long);
    *formatPtr = 32;
    if (target == dispPtr->timestampAtom) {
        if (maxBytes < 20) return -1;
        items[0] = (long)info->time;
        *typePtr = ATOM_INTEGER;
        return 1;
    }
    if (target == dispPtr->targetsAtom) {
        const Atom standard[] = {dispPtr->multipleAtom, dispPtr->targetsAtom, dispPtr->timestampAtom,
                                 dispPtr->applicationAtom, dispPtr->windowAtom};
        int count = 0;
        for (Atom a : standard) {
            if (count >= room) return -1;
            items[count++] = (long)a;
        }
        for (QvSelHandler *h = owner->selHandlerList; h != NULL; h = h->nextPtr) {
            if (h->selection != info->selection) continue;
            if (count >= room) return -1;
            items[count++] = (long)h->target;
        }
        *typePtr = ATOM_ATOM;
        return count;
    }
    *formatPtr = 8;
    *typePtr = ATOM_STRING;
    if (target == dispPtr->applicationAtom) {
        QvWindow *mainWin = owner->mainPtr != NULL ? owner->mainPtr->winPtr : NULL;
        return TextAnswer(mainWin != NULL && mainWin->nameUid != NULL ? mainWin->nameUid : "", buffer, maxBytes);
    }
    if (target == dispPtr->windowAtom) return TextAnswer(owner->pathName ? owner->pathName : "", buffer, maxBytes);
    return -1;
}

/* Answers from the owner's handler, piece after piece, until a short piece,
 * a failure of the receiving procedure, or the handler's end. */
static int CallHandler(LangInterp *interp, QvSelHandler *h, QvWindow *owner, Atom selection, Atom target,
                       Qv_GetXSelProc *proc, void *clientData, char *buffer) {
    Retrieval r = {h, retrievals};
    retrievals = &r;
    int result = ZEL_OK;
    int itemBytes = h->size == 8 ? 1 : (int)sizeof(long);
    for (int offset = 0;; offset += QV_SEL_PIECE) {
        int count = (*h->proc)(h->clientData, offset, buffer, QV_SEL_PIECE, h->format, owner);
        if (r.handler == NULL || count < 0) {
            QvSelNotDefined(interp, owner, selection, target);
            result = ZEL_ERROR;
            break;
        }
        long bytes = (long)count * itemBytes;
        if (bytes > QV_SEL_PIECE) { /* more than asked for: cut to the request */
            bytes = QV_SEL_PIECE;
            count = QV_SEL_PIECE / itemBytes;
        }
        buffer[bytes] = '\0';
        result = (*proc)(clientData, interp, buffer, count, h->size, h->format, owner);
        if (result != ZEL_OK || bytes < QV_SEL_PIECE || r.handler == NULL) break;
    }
    retrievals = r.nextPtr;
    return result;
}

/*
 * Retrieves the selection in the target form, calling proc with each
 * piece.  Returns 0, or 1 with a message (also when proc failed).
 */
int Qv_GetXSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetXSelProc *proc,
                     void *clientData) {
    QvSelInit(win);
    QvSelectionInfo *info = QvSelOwnerInfo(win->dispPtr, selection);
    if (info == NULL) return QvpSelGetSelection(interp, win, selection, target, proc, clientData);
    QvWindow *owner = info->owner;
    QvSelHandler *h = owner->selHandlerList;
    while (h != NULL && !(h->selection == selection && h->target == target)) h = h->nextPtr;
    /* the buffer lives in the toolkit's memory: a handler may longjmp out */
    char *buffer = (char *)Zel_MemAlloc(QV_SEL_PIECE + 1);
    int result;
    if (h != NULL) {
        /* the handler runs Perl, which may destroy the owner: its record
         * stays readable until the answer is complete */
        Zel_Preserve(owner);
        result = CallHandler(interp, h, owner, selection, target, proc, clientData, buffer);
        Zel_Release(owner);
    } else {
        Atom type = ATOM_STRING;
        int format = 8;
        int count = DefaultSelection(info, target, buffer, QV_SEL_PIECE, &type, &format);
        if (count < 0) {
            QvSelNotDefined(interp, win, selection, target);
            result = ZEL_ERROR;
        } else {
            if (format == 8) buffer[count] = '\0';
            result = (*proc)(clientData, interp, buffer, count, format, type, owner);
        }
    }
    Zel_MemFree(buffer);
    return result;
}

/* ---- text ---- */

typedef struct TextRetrieval {
    Qv_GetSelProc *proc;
    void *clientData;
    QvWindow *win;
} TextRetrieval;

/* Each piece as text: STRING data must be in bytes, anything else in items. */
static int GetSelectionTextProc(void *clientData, LangInterp *interp, void *portion, int numItems, int format,
                                Atom type, QvWindow *) {
    TextRetrieval *t = (TextRetrieval *)clientData;
    char number[16];
    if (type == ATOM_STRING) {
        if (format != 8) {
            snprintf(number, sizeof number, "%d", format);
            Zel_AppendToResult(interp, "bad format for string selection: wanted \"8\", got \"", number, "\"", NULL);
            return ZEL_ERROR;
        }
        return (*t->proc)(t->clientData, interp, (const char *)portion);
    }
    if (format != 32) {
        snprintf(number, sizeof number, "%d", format);
        Zel_AppendToResult(interp, "bad format for selection: wanted \"32\", got \"", number, "\"", NULL);
        return ZEL_ERROR;
    }
    ZelDynString text;
    Zel_DynStringInit(&text);
    QvSelItemsToText(t->win, type, (const long *)portion, numItems, &text);
    int result = (*t->proc)(t->clientData, interp, Zel_DynStringValue(&text));
    Zel_DynStringFree(&text);
    return result;
}

/* Retrieves the selection as text, calling proc with each piece. */
int Qv_GetSelection(LangInterp *interp, QvWindow *win, Atom selection, Atom target, Qv_GetSelProc *proc,
                    void *clientData) {
    TextRetrieval t = {proc, clientData, win};
    return Qv_GetXSelection(interp, win, selection, target, GetSelectionTextProc, &t);
}

void QvSelItemsToText(QvWindow *win, Atom type, const long *items, int count, ZelDynString *text) {
    char number[32];
    for (int i = 0; i < count; i++) {
        if (type == ATOM_ATOM) {
            Zel_DynStringAppendElement(text, Qv_GetAtomName(win, (Atom)items[i]));
        } else {
            snprintf(number, sizeof number, "0x%lx", (unsigned long)items[i]);
            Zel_DynStringAppendElement(text, number);
        }
    }
}

int QvSelTextToItems(QvWindow *win, Atom type, const char *text, long *items, int maxItems) {
    int count = 0;
    char word[256];
    while (count < maxItems) {
        while (*text == ' ' || *text == '\t' || *text == '\n') text++;
        if (*text == '\0') break;
        size_t n = strcspn(text, " \t\n");
        size_t kept = n < sizeof word - 1 ? n : sizeof word - 1;
        memcpy(word, text, kept);
        word[kept] = '\0';
        text += n;
        items[count++] = type == ATOM_ATOM ? (long)Qv_InternAtom(win, word) : strtol(word, NULL, 0);
    }
    return count;
}
