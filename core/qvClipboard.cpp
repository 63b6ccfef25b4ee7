/*
 * The clipboard: per display, the data an application copied, kept in the
 * toolkit as targets with chains of text pieces and served as the
 * CLIPBOARD selection by handlers on a hidden window of the display.  The
 * port keeps the platform's clipboard informed, so that other programs can
 * paste it.  Also the clipboard command.
 */
#include <string.h>
#include "qvVtab.h"
#include "qvSelect.h"
#include "qvCmds.h"
#include "qvWords.h"

enum { ATOM_STRING = 31 };

typedef struct QvClipboardPiece {
    char *text;                    /* an allocated copy */
    long length;                   /* bytes, without the terminator */
    struct QvClipboardPiece *nextPtr;
} QvClipboardPiece;

typedef struct QvClipboardType {
    Atom type;                     /* the target */
    Atom format;
    QvClipboardPiece *firstPtr, *lastPtr;
    struct QvClipboardType *nextPtr;
} QvClipboardType;

/* Copies from the pieces, skipping offset bytes, at most maxBytes; the
 * count copied (0 at or past the end). */
static int ClipboardHandler(void *clientData, int offset, char *buffer, int maxBytes) {
    QvClipboardType *target = (QvClipboardType *)clientData;
    QvClipboardPiece *p = target->firstPtr;
    long skip = offset;
    while (p != NULL && skip >= p->length) {
        skip -= p->length;
        p = p->nextPtr;
    }
    int count = 0;
    for (; p != NULL && count < maxBytes; p = p->nextPtr, skip = 0) {
        long n = p->length - skip;
        if (n > maxBytes - count) n = maxBytes - count;
        memcpy(buffer + count, p->text + skip, (size_t)n);
        count += (int)n;
    }
    buffer[count] = '\0';
    return count;
}

/* The name of the application that cleared the clipboard last. */
static int ClipboardAppHandler(void *clientData, int offset, char *buffer, int maxBytes) {
    QvDisplay *dispPtr = (QvDisplay *)clientData;
    QvWindow *mainWin = dispPtr->clipboardAppPtr != NULL ? dispPtr->clipboardAppPtr->winPtr : NULL;
    const char *name = mainWin != NULL && mainWin->nameUid != NULL ? mainWin->nameUid : "";
    int length = (int)strlen(name);
    if (offset >= length) return 0;
    int count = length - offset < maxBytes ? length - offset : maxBytes;
    memcpy(buffer, name + offset, (size_t)count);
    buffer[count] = '\0';
    return count;
}

static int ClipboardWindowHandler(void *, int, char *buffer, int) {
    strcpy(buffer, ".");
    return 1;
}

/* Another owner took CLIPBOARD: the data stays for the next append. */
static void ClipboardLostSel(void *clientData) { ((QvDisplay *)clientData)->clipboardActive = 0; }

/*
 * Makes the display's hidden clipboard window "_clip", which belongs to no
 * application, with its two fixed handlers.  Returns 0, or 1 with the
 * creation's message.
 */
int QvClipInit(LangInterp *interp, QvDisplay *dispPtr) {
    dispPtr->clipTargetPtr = NULL;
    dispPtr->clipboardActive = 0;
    dispPtr->clipboardAppPtr = NULL;
    QvWindow *clip = Qv_CreateWindow(interp, NULL, "_clip", dispPtr->name);
    if (clip == NULL) return ZEL_ERROR;
    dispPtr->clipWindow = clip;
    XSetWindowAttributes atts;
    atts.override_redirect = True;
    Qv_ChangeWindowAttributes(clip, CWOverrideRedirect, &atts);
    Qv_MakeWindowExist(clip);
    QvSelInit(clip);
    Qv_CreateSelHandler(clip, dispPtr->clipboardAtom, dispPtr->applicationAtom, ClipboardAppHandler, dispPtr,
                        ATOM_STRING);
    Qv_CreateSelHandler(clip, dispPtr->clipboardAtom, dispPtr->windowAtom, ClipboardWindowHandler, dispPtr,
                        ATOM_STRING);
    return ZEL_OK;
}

/* Drops every target with its pieces and handler. */
static void FreeTargets(QvDisplay *dispPtr) {
    QvClipboardType *t = (QvClipboardType *)dispPtr->clipTargetPtr;
    while (t != NULL) {
        QvClipboardType *next = t->nextPtr;
        for (QvClipboardPiece *p = t->firstPtr; p != NULL;) {
            QvClipboardPiece *pn = p->nextPtr;
            Zel_MemFree(p->text);
            Zel_MemFree(p);
            p = pn;
        }
        Qv_DeleteSelHandler(dispPtr->clipWindow, dispPtr->clipboardAtom, t->type);
        Zel_MemFree(t);
        t = next;
    }
    dispPtr->clipTargetPtr = NULL;
}

/* The clipboard window takes CLIPBOARD, also while it believes it holds
 * it: another program may have taken the platform's clipboard with the
 * notice of the loss still to come, and what the script puts there now
 * must be ours.  Taking it again as its owner tells nobody of a loss. */
static void ClaimClipboard(QvDisplay *dispPtr) {
    Qv_OwnSelection(dispPtr->clipWindow, dispPtr->clipboardAtom, ClipboardLostSel, dispPtr);
    dispPtr->clipboardActive = 1;
}

/* Empties the clipboard of the window's display and gives it to the
 * window's application.  0, or 1 with a message.  Taking CLIPBOARD tells
 * its last owner of the loss, whose callback may destroy the window, and
 * its application too (which then takes the clipboard back from it). */
int Qv_ClipboardClear(LangInterp *interp, QvWindow *win) {
    QvDisplay *dispPtr = win->dispPtr;
    if (dispPtr->clipWindow == NULL && QvClipInit(interp, dispPtr) != ZEL_OK) return ZEL_ERROR;
    FreeTargets(dispPtr);
    dispPtr->clipboardAppPtr = win->mainPtr;
    ClaimClipboard(dispPtr);
    QvpUpdateClipboard(); /* other programs must not go on pasting the old text */
    return ZEL_OK;
}

/* An application ends: the clipboard it cleared last is no one's. */
void QvClipboardDeadApplication(QvMainInfo *mainPtr) {
    for (QvDisplay *dispPtr = Qv_DisplayListHead; dispPtr != NULL; dispPtr = dispPtr->nextPtr)
        if (dispPtr->clipboardAppPtr == mainPtr) dispPtr->clipboardAppPtr = NULL;
}

/*
 * Appends text to the clipboard's target (clearing another application's
 * data first).  A target keeps the format it was made with; another one
 * fails with a message and changes nothing.  The window is not read once
 * the clipboard is taken: the callback of its last owner may destroy it.
 */
int Qv_ClipboardAppend(LangInterp *interp, QvWindow *win, Atom target, Atom format, const char *text) {
    QvDisplay *dispPtr = win->dispPtr;
    if (dispPtr->clipWindow == NULL || dispPtr->clipboardAppPtr != win->mainPtr) {
        if (Qv_ClipboardClear(interp, win) != ZEL_OK) return ZEL_ERROR;
    } else {
        ClaimClipboard(dispPtr);
    }
    QvWindow *clip = dispPtr->clipWindow;
    QvClipboardType *t = (QvClipboardType *)dispPtr->clipTargetPtr;
    while (t != NULL && t->type != target) t = t->nextPtr;
    if (t != NULL && t->format != format) {
        Zel_AppendToResult(interp, "format \"", Qv_GetAtomName(clip, format), "\" does not match current format \"",
                           Qv_GetAtomName(clip, t->format), "\" for ", Qv_GetAtomName(clip, target), NULL);
        return ZEL_ERROR;
    }
    if (t == NULL) {
        t = (QvClipboardType *)Zel_MemAlloc(sizeof(QvClipboardType));
        t->type = target;
        t->format = format;
        t->nextPtr = (QvClipboardType *)dispPtr->clipTargetPtr;
        dispPtr->clipTargetPtr = t;
        Qv_CreateSelHandler(dispPtr->clipWindow, dispPtr->clipboardAtom, target, ClipboardHandler, t, format);
    }
    QvClipboardPiece *p = (QvClipboardPiece *)Zel_MemAlloc(sizeof(QvClipboardPiece));
    p->length = (long)strlen(text);
    p->text = (char *)Zel_MemAlloc(p->length + 1);
    memcpy(p->text, text, (size_t)p->length + 1);
    if (t->lastPtr != NULL)
        t->lastPtr->nextPtr = p;
    else
        t->firstPtr = p;
    t->lastPtr = p;
    QvpUpdateClipboard();
    return ZEL_OK;
}

/* The display's STRING target, or NULL. */
static QvClipboardType *TextTarget(QvDisplay *dispPtr) {
    QvClipboardType *t = (QvClipboardType *)dispPtr->clipTargetPtr;
    while (t != NULL && t->type != ATOM_STRING) t = t->nextPtr;
    return t;
}

long QvClipboardTextLength(QvDisplay *dispPtr) {
    long total = 0;
    QvClipboardType *t = TextTarget(dispPtr);
    for (QvClipboardPiece *p = t != NULL ? t->firstPtr : NULL; p != NULL; p = p->nextPtr) total += p->length;
    return total;
}

void QvClipboardCopyText(QvDisplay *dispPtr, char *buffer) {
    QvClipboardType *t = TextTarget(dispPtr);
    for (QvClipboardPiece *p = t != NULL ? t->firstPtr : NULL; p != NULL; p = p->nextPtr) {
        memcpy(buffer, p->text, (size_t)p->length);
        buffer += p->length;
    }
    *buffer = '\0';
}

/* ---- the clipboard command ---- */

static int Usage(LangInterp *interp, Arg command, const char *rest) {
    Zel_WrongArgsMessage(interp, 1, &command, rest);
    return ZEL_ERROR;
}

/* The index of an option by unique prefix among names, or -1. */
static int OptionIndex(const char *word, const char *const *names) { return QvLookupUniqueWord(word, names, -1, ~0u); }

/* clipboard append ?-displayof w? ?-format f? ?-type t? ?--? data */
static int AppendCmd(QvWindow *win, LangInterp *interp, int argc, Arg *argv) {
    static const char *const names[] = {"-displayof", "-format", "-type", NULL};
    const char *values[3] = {NULL, NULL, NULL};
    int i = 2;
    for (; i < argc; i += 2) {
        const char *word = LangValueToString(argv[i]);
        if (word[0] != '-') break;
        if (strcmp(word, "--") == 0) {
            i++;
            break;
        }
        int k = OptionIndex(word, names);
        if (k < 0) {
            Zel_AppendToResult(interp, "unknown option \"", word, "\"", NULL);
            return ZEL_ERROR;
        }
        if (i + 1 >= argc) return Usage(interp, argv[0], "append ?options? data");
        values[k] = LangValueToString(argv[i + 1]);
    }
    if (argc - i != 1) return Usage(interp, argv[0], "append ?options? data");
    if (values[0] != NULL && (win = Qv_NameToWindow(interp, values[0], win)) == NULL) return ZEL_ERROR;
    Atom target = values[2] != NULL ? Qv_InternAtom(win, values[2]) : (Atom)ATOM_STRING;
    Atom format = values[1] != NULL ? Qv_InternAtom(win, values[1]) : (Atom)ATOM_STRING;
    return Qv_ClipboardAppend(interp, win, target, format, LangValueToString(argv[i]));
}

/* clipboard clear ?-displayof w? */
static int ClearCmd(QvWindow *win, LangInterp *interp, int argc, Arg *argv) {
    static const char *const names[] = {"-displayof", NULL};
    int i = 2;
    for (; i < argc && LangValueToString(argv[i])[0] == '-'; i += 2) {
        const char *word = LangValueToString(argv[i]);
        if (OptionIndex(word, names) < 0) {
            Zel_AppendToResult(interp, "unknown option \"", word, "\"", NULL);
            return ZEL_ERROR;
        }
        if (i + 1 >= argc) {
            Zel_AppendToResult(interp, "value for \"", word, "\" missing", NULL);
            return ZEL_ERROR;
        }
        if ((win = Qv_NameToWindow(interp, LangValueToString(argv[i + 1]), win)) == NULL) return ZEL_ERROR;
    }
    if (i != argc) return Usage(interp, argv[0], "clear ?options?");
    return Qv_ClipboardClear(interp, win);
}

/* clipboard append|clear ...: client data is the application's main window. */
int Qv_ClipboardCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = (QvWindow *)clientData;
    static const char *const subcommandNames[] = {"append", "clear", NULL};
    if (argc < 2) return Usage(interp, argv[0], "option ?arg arg ...?");
    int index;
    if (Zel_LookupTableIndex(NULL, argv[1], subcommandNames, NULL, 0, &index) != ZEL_OK) {
        Zel_AppendToResult(interp, "bad option \"", LangValueToString(argv[1]), "\": must be clear or append", NULL);
        return ZEL_ERROR;
    }
    return index == 0 ? AppendCmd(win, interp, argc, argv) : ClearCmd(win, interp, argc, argv);
}
