/*
 * The small generic commands: bell, bindtags, destroy, lower, raise and qv,
 * with the helpers the generic commands share (reading "-displayof window",
 * the nearest toplevel, and the command left behind by a dead application).
 * Window names are resolved in the application of the client-data window,
 * the application's main window.
 */
#include "qvCmds.h"
#include "qvSend.h"
#include "qvBind.h"
#include "qvVar.h"
#include "qvWords.h"
#include "qvResource.h"
#include <limits.h>
#include <stdio.h>
#include <string.h>

/* Appends wrong # args: should be "<command word> <usage>". */
static int UsageError(LangInterp *interp, Arg word, const char *usage) {
    Zel_WrongArgsMessage(interp, 1, &word, usage);
    return ZEL_ERROR;
}

/* Whether the word is at least two characters long and a prefix of
 * "-displayof". */
static int IsDisplayOf(const char *word) { return QvWordIsPrefix(word, "-displayof", 2); }

int QvGetDisplayOf(LangInterp *interp, int argc, Arg *argv, QvWindow **winPtr) {
    if (argc < 1 || !IsDisplayOf(LangValueToString(argv[0]))) return 0;
    if (argc < 2) {
        Zel_AppendToResult(interp, "value for \"-displayof\" missing", NULL);
        return -1;
    }
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[1]), *winPtr);
    if (win == NULL) return -1;
    *winPtr = win;
    return 2;
}

int QvDeadAppCmd(void *, LangInterp *interp, int, Arg *argv) {
    Zel_AppendToResult(interp, "can't invoke \"", LangValueToString(argv[0]),
                       "\" command:  application has been destroyed", NULL);
    return ZEL_ERROR;
}

QvWindow *GetToplevel(QvWindow *win) {
    while (win != NULL && !(win->flags & QV_TOP_LEVEL)) win = win->parentPtr;
    return win;
}

/* ---- bell ---- */

int Qv_BellCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = (QvWindow *)clientData;
    if (argc != 1 && argc != 3) return UsageError(interp, argv[0], "?-displayof window?");
    if (argc == 3) {
        const char *option = LangValueToString(argv[1]);
        if (!IsDisplayOf(option)) {
            Zel_AppendToResult(interp, "bad option \"", option, "\": must be -displayof", NULL);
            return ZEL_ERROR;
        }
        win = Qv_NameToWindow(interp, LangValueToString(argv[2]), win);
        if (win == NULL) return ZEL_ERROR;
    }
    XBell(win->display, 0);
    /* the screen-saver reset that follows a bell has nothing to do here */
    return ZEL_OK;
}

/* ---- bindtags ---- */

/* The default tags as a listing: class, path name, the nearest toplevel
 * when it is another window, and "all". */
static void ListDefaultTags(LangInterp *interp, QvWindow *win) {
    if (win->classUid != NULL) Zel_AppendElement(interp, win->classUid);
    Zel_AppendElement(interp, win->pathName);
    QvWindow *top = GetToplevel(win);
    if (top != NULL && top != win) Zel_AppendElement(interp, top->pathName);
    Zel_AppendElement(interp, "all");
}

/* A private copy of a text, from the allocator. */
static char *CopyText(const char *text) {
    char *copy = (char *)Zel_MemAlloc((long)strlen(text) + 1);
    strcpy(copy, text);
    return copy;
}

/* The tags as a new vector of uids and private copies: a tag beginning
 * with "." is kept as a copy (it may name a window made later), any other
 * as a uid. */
static Qv_Uid *NewTags(int count, Arg *elements) {
    Qv_Uid *tags = (Qv_Uid *)Zel_MemAlloc((long)(count * sizeof(Qv_Uid)));
    for (int i = 0; i < count; i++) {
        const char *text = elements[i] != NULL ? LangValueToString(elements[i]) : "";
        tags[i] = text[0] == '.' ? CopyText(text) : Qv_InternString(text);
    }
    return tags;
}

/* Replaces the window's explicit tags by the elements of the value, an
 * array or a list text; an empty value restores the default tags.  A list
 * text is split from a copy, so the caller's value keeps its form. */
static int SetTags(LangInterp *interp, QvWindow *win, Arg value) {
    if (win->tagPtr != NULL) QvFreeBindingTags(win);
    const char *text = LangValueToString(value);
    if (text[0] == '\0') return ZEL_OK;
    int count;
    Arg *elements;
    LangFreeProc *release;
    LangValueVector(interp, value, &count, &elements, &release);
    Arg copy = NULL; /* the list text being split, when the value is no array */
    if (release != NULL) {
        release(count, elements);
        copy = Zel_ValueNewString(text, -1);
        if (Zel_ListElements(interp, copy, &count, &elements) != ZEL_OK) {
            Zel_ValueRefDecr(copy);
            return ZEL_ERROR;
        }
    }
    if (count > 0) {
        win->tagPtr = NewTags(count, elements);
        win->numTags = count;
    }
    if (copy != NULL) Zel_ValueRefDecr(copy);
    return ZEL_OK;
}

int Qv_BindtagsCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2 || argc > 3) return UsageError(interp, argv[0], "window ?tags?");
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[1]), (QvWindow *)clientData);
    if (win == NULL) return ZEL_ERROR;
    if (argc == 3) return SetTags(interp, win, argv[2]);
    if (win->tagPtr == NULL) {
        ListDefaultTags(interp, win);
        return ZEL_OK;
    }
    for (int i = 0; i < win->numTags; i++) Zel_AppendElement(interp, win->tagPtr[i]);
    return ZEL_OK;
}

/* ---- destroy ---- */

/* Whether the main window is still open.  Destroy handlers may have taken
 * it with them, so only its address is compared, never read through. */
static int MainWindowAlive(QvWindow *mainWin) {
    for (QvMainInfo *mainPtr = Qv_MainWindowListHead; mainPtr != NULL; mainPtr = mainPtr->nextPtr)
        if (mainPtr->winPtr == mainWin) return 1;
    return 0;
}

int Qv_DestroyCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    for (int i = 1; i < argc; i++) {
        QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[i]), mainWin);
        if (win == NULL) {
            Zel_ResetResult(interp);
            continue;
        }
        Qv_DestroyWindow(win);
        if (!MainWindowAlive(mainWin)) break;
    }
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* ---- lower and raise ---- */

/* lower and raise: restacks the window of argv[1] below or above the
 * sibling of argv[2], or all its siblings without one.  When the sibling is
 * not of the window's family the message names both. */
static int Restack(void *clientData, LangInterp *interp, int argc, Arg *argv, int aboveBelow) {
    int lower = aboveBelow == Below;
    if (argc < 2 || argc > 3)
        return UsageError(interp, argv[0], lower ? "window ?belowThis?" : "window ?aboveThis?");
    QvWindow *mainWin = (QvWindow *)clientData;
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[1]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    QvWindow *other = NULL;
    if (argc == 3) {
        other = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
        if (other == NULL) return ZEL_ERROR;
    }
    if (Qv_RestackWindow(win, aboveBelow, other) == ZEL_OK) return ZEL_OK;
    Zel_AppendToResult(interp, lower ? "can't lower \"" : "can't raise \"", LangValueToString(argv[1]),
                       lower ? "\" below \"" : "\" above \"", argc == 3 ? LangValueToString(argv[2]) : "", "\"", NULL);
    return ZEL_ERROR;
}

int Qv_LowerCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return Restack(clientData, interp, argc, argv, Below);
}

int Qv_RaiseCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return Restack(clientData, interp, argc, argv, Above);
}

/* ---- qv ---- */

/* qv appname ?newName?: the application's name, after renaming it. */
static int AppNameOption(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc > 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "?newName?");
        return ZEL_ERROR;
    }
    if (argc == 3) mainWin->nameUid = Qv_InternString(Qv_SetAppName(mainWin, LangValueToString(argv[2])));
    Zel_AppendToResult(interp, mainWin->nameUid, NULL);
    return ZEL_OK;
}

/* A millimetre size from a size in pixels and millimetres per pixel: at
 * least 1, and at most the largest int (a factor near 0, negative or not a
 * number gives no size to wrap). */
static int ScaledMillimetres(double perPixel, int pixels) {
    double mm = perPixel * pixels + 0.5;
    if (!(mm >= 1)) return 1;
    return mm < INT_MAX ? (int)mm : INT_MAX;
}

/* Sets a screen's millimetre size from a factor in pixels per point. */
static void SetScaling(Screen *screen, double factor) {
    double d = (25.4 / 72) / factor;
    screen->mwidth = ScaledMillimetres(d, WidthOfScreen(screen));
    screen->mheight = ScaledMillimetres(d, HeightOfScreen(screen));
}

/* qv scaling ?-displayof window? ?factor?: pixels per point of the screen. */
static int ScalingOption(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    QvWindow *win = mainWin;
    int skip = QvGetDisplayOf(interp, argc - 2, argv + 2, &win);
    if (skip < 0) return ZEL_ERROR;
    int rest = argc - 2 - skip;
    if (rest > 1) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window? ?factor?");
        return ZEL_ERROR;
    }
    Screen *screen = ScreenOfDisplay(win->display, win->screenNum);
    if (rest == 0) {
        double perPoint = 25.4 / 72 * WidthOfScreen(screen) / screen->mwidth;
        Zel_DoubleResults(interp, 1, 0, perPoint);
        return ZEL_OK;
    }
    double factor;
    if (QvGetReal(interp, argv[2 + skip], &factor) != ZEL_OK) return ZEL_ERROR;
    SetScaling(screen, factor);
    return ZEL_OK;
}

static const char *const qvOptions[] = {"appname", "scaling", NULL};

int Qv_QvCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "option ?arg?");
        return ZEL_ERROR;
    }
    int index;
    if (Zel_LookupTableIndex(interp, argv[1], qvOptions, "option", 0, &index) != ZEL_OK) return ZEL_ERROR;
    QvWindow *mainWin = (QvWindow *)clientData;
    return index == 0 ? AppNameOption(interp, mainWin, argc, argv) : ScalingOption(interp, mainWin, argc, argv);
}
