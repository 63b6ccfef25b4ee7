/*
 * Keyboard focus.  The platform moves the focus between toplevels; this
 * unit turns each such change into a change among the application's own
 * windows, remembers the last focus window of every toplevel, synthesises
 * the FocusOut and FocusIn events of every change (only those reach the
 * windows' handlers and bindings), redirects key events to the focus window,
 * and implements the focus command.
 *
 * Per application: toplevel focus records (the window that last had, or
 * should get, the focus inside a toplevel) and display focus records (the
 * window that has the focus on a display, a request waiting for a window to
 * be mapped, and the serial of the last focus change made through the
 * platform; platform focus events older than it are stale).
 */
#include <string.h>
#include <stdio.h>
#include "qvWords.h"
#include "qvFocusGrab.h"
#include "qvWm.h"
#include "qvEmbed.h"

typedef struct QvToplevelFocus {
    QvWindow *topLevelPtr;
    QvWindow *focusWinPtr;      /* never NULL: the toplevel when nothing else */
    struct QvToplevelFocus *nextPtr;
} QvToplevelFocus;

typedef struct QvDisplayFocus {
    QvDisplay *dispPtr;
    QvWindow *focusWinPtr;      /* this application's focus on the display, or NULL */
    QvWindow *focusOnMapPtr;    /* waiting to be mapped before it takes the focus */
    int forceFocus;             /* the force flag of that request */
    unsigned long focusSerial;  /* serial of the last platform focus change */
    struct QvDisplayFocus *nextPtr;
} QvDisplayFocus;

static void SetFocusWin(QvWindow *win, int force);

/* The application's record for the display, made (all empty, at the head
 * of the list) when there is none. */
static QvDisplayFocus *FindDisplayFocusInfo(QvMainInfo *mainPtr, QvDisplay *dispPtr) {
    QvDisplayFocus *df;
    for (df = (QvDisplayFocus *)mainPtr->displayFocusPtr; df != NULL; df = df->nextPtr)
        if (df->dispPtr == dispPtr) return df;
    df = (QvDisplayFocus *)Zel_MemAlloc(sizeof(QvDisplayFocus));
    df->dispPtr = dispPtr;
    df->nextPtr = (QvDisplayFocus *)mainPtr->displayFocusPtr;
    mainPtr->displayFocusPtr = df;
    return df;
}

/* The toplevel's focus record, or NULL; with create set a missing one is
 * made at the head of the list with the toplevel as its focus window. */
static QvToplevelFocus *FindToplevelFocus(QvWindow *top, int create) {
    QvMainInfo *mainPtr = top->mainPtr;
    QvToplevelFocus *tl;
    for (tl = (QvToplevelFocus *)mainPtr->tlFocusPtr; tl != NULL; tl = tl->nextPtr)
        if (tl->topLevelPtr == top) return tl;
    if (!create) return NULL;
    tl = (QvToplevelFocus *)Zel_MemAlloc(sizeof(QvToplevelFocus));
    tl->topLevelPtr = top;
    tl->focusWinPtr = top;
    tl->nextPtr = (QvToplevelFocus *)mainPtr->tlFocusPtr;
    mainPtr->tlFocusPtr = tl;
    return tl;
}

/* The nearest toplevel at or above the window, or NULL while the window is
 * being dismantled. */
static QvWindow *ToplevelOf(QvWindow *win) {
    while (win != NULL && !(win->flags & QV_TOP_LEVEL)) win = win->parentPtr;
    return win;
}

/* The window itself when the window manager gives it the focus (a
 * toplevel), else NULL. */
static QvWindow *FocusToplevel(QvWindow *win) { return (win->flags & QV_TOP_LEVEL) ? win : NULL; }

/* Queues, at the mark, the FocusOut and FocusIn events of a change of focus
 * from one window to another; either may be NULL. */
static void GenerateFocusEvents(QvWindow *from, QvWindow *to) {
    if (from == NULL && to == NULL) return;
    QvWindow *any = from != NULL ? from : to;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xfocus.serial = LastKnownRequestProcessed(any->display);
    event.xfocus.send_event = QV_FOCUS_MARKER;
    event.xfocus.display = any->display;
    event.xfocus.mode = NotifyNormal;
    QvGenerateCrossingEvents(&event, from, to, FocusOut, FocusIn, ZEL_QUEUE_MARK);
}

/* VisibilityNotify of a window waiting to be mapped before it takes the
 * focus: the waiting ends and the focus moves. */
static void FocusMapProc(void *clientData, XEvent *eventPtr) {
    QvWindow *win = (QvWindow *)clientData;
    if (eventPtr->type != VisibilityNotify) return;
    QvDisplayFocus *df = FindDisplayFocusInfo(win->mainPtr, win->dispPtr);
    Qv_DeleteEventHandler(win, VisibilityChangeMask, FocusMapProc, clientData);
    df->focusOnMapPtr = NULL;
    SetFocusWin(win, df->forceFocus);
}

/* Drops a pending focus-on-map request and its handler. */
static void CancelFocusOnMap(QvDisplayFocus *df) {
    if (df->focusOnMapPtr == NULL) return;
    Qv_DeleteEventHandler(df->focusOnMapPtr, VisibilityChangeMask, FocusMapProc, df->focusOnMapPtr);
    df->focusOnMapPtr = NULL;
}

/* Makes the window this application's and the display's focus window, with
 * its events. */
static void TakeFocus(QvDisplayFocus *df, QvWindow *win) {
    GenerateFocusEvents(df->focusWinPtr, win);
    df->focusWinPtr = win;
    win->dispPtr->focusWinPtr = win;
}

/*
 * The internal focus change.  A window not yet mapped (with its ancestors up
 * to the toplevel) gets the focus once it becomes visible; without force,
 * an application that does not hold the focus only remembers the window for
 * its toplevel.
 */
static void SetFocusWin(QvWindow *win, int force) {
    QvDisplayFocus *df = FindDisplayFocusInfo(win->mainPtr, win->dispPtr);
    if (win == df->focusWinPtr) return;
    int allMapped = 1;
    QvWindow *top = win;
    for (;;) {
        if (!(top->flags & QV_MAPPED)) allMapped = 0;
        if (top->flags & QV_TOP_LEVEL) break;
        top = top->parentPtr;
        if (top == NULL) return;
    }
    CancelFocusOnMap(df);
    if (!allMapped) {
        Qv_CreateEventHandler(win, VisibilityChangeMask, FocusMapProc, win);
        df->focusOnMapPtr = win;
        df->forceFocus = force;
        return;
    }
    FindToplevelFocus(top, 1)->focusWinPtr = win;
    if ((top->flags & QV_EMBEDDED) && df->focusWinPtr == NULL) {
        QvpClaimFocus(top, force); /* the container decides */
        return;
    }
    if (df->focusWinPtr == NULL && !force) return;
    unsigned long serial = ChangeXFocus(QvpGetWrapperWindow(top), force);
    if (serial != 0) df->focusSerial = serial;
    TakeFocus(df, win);
}

/* ---- the dispatcher's calls ---- */

/* Is the focus event's detail one that carries no news for this package? */
static int IgnoredDetail(XEvent *eventPtr) {
    int d = eventPtr->xfocus.detail;
    if (eventPtr->type == FocusIn)
        return d == NotifyVirtual || d == NotifyInferior || d == NotifyNonlinearVirtual || d == NotifyPointerRoot;
    return d == NotifyInferior || d == NotifyPointer || d == NotifyPointerRoot;
}

/* Gives up this application's focus on the display: FocusOut events from
 * the focus window up, and the display forgets it. */
static void LoseFocus(QvDisplayFocus *df, QvDisplay *dispPtr) {
    GenerateFocusEvents(df->focusWinPtr, NULL);
    if (dispPtr->focusWinPtr == df->focusWinPtr) dispPtr->focusWinPtr = NULL;
    df->focusWinPtr = NULL;
}

/* What a platform focus or crossing event of a toplevel means for the
 * focus: candidate is the window the toplevel remembers. */
static void TrackPlatformFocus(QvDisplayFocus *df, QvWindow *top, QvWindow *candidate, XEvent *eventPtr) {
    QvDisplay *dispPtr = top->dispPtr;
    int embedded = (top->flags & QV_EMBEDDED) != 0;
    switch (eventPtr->type) {
    case FocusIn:
        TakeFocus(df, candidate);
        if (!embedded) dispPtr->implicitWinPtr = eventPtr->xfocus.detail == NotifyPointer ? top : NULL;
        break;
    case FocusOut:
        LoseFocus(df, dispPtr);
        break;
    case EnterNotify:
        if (eventPtr->xcrossing.focus && df->focusWinPtr == NULL && !embedded) {
            TakeFocus(df, candidate);
            dispPtr->implicitWinPtr = top;
        }
        break;
    case LeaveNotify:
        if (dispPtr->implicitWinPtr != NULL && !embedded) {
            LoseFocus(df, dispPtr);
            XSetInputFocus(dispPtr->display, PointerRoot, RevertToPointerRoot, CurrentTime);
            dispPtr->implicitWinPtr = NULL;
        }
        break;
    default:
        break;
    }
}

/*
 * Called for FocusIn, FocusOut, EnterNotify and LeaveNotify before they are
 * dispatched; 0 means the event goes no further.  The package's own events
 * pass (their marker cleared); the platform's focus events only move the
 * focus among this application's windows; Enter and Leave pass after their
 * share in implicit focus.  Platform events older than the last focus
 * change made through the platform, or for a toplevel that a grab
 * excludes, change nothing.
 */
int QvFocusFilterEvent(QvWindow *win, XEvent *eventPtr) {
    if (eventPtr->xany.send_event == QV_FOCUS_MARKER) {
        eventPtr->xany.send_event = 0;
        return 1;
    }
    int type = eventPtr->type;
    if (type == FocusIn && eventPtr->xfocus.mode == QV_FOCUS_CLAIM_MODE) {
        SetFocusWin(win, eventPtr->xfocus.detail);
        return 0;
    }
    int isFocus = type == FocusIn || type == FocusOut;
    int result = isFocus ? 0 : 1;
    if (isFocus && IgnoredDetail(eventPtr)) return result;
    if (!isFocus && eventPtr->xcrossing.detail == NotifyInferior) return result;
    QvWindow *top = FocusToplevel(win);
    if (top == NULL || top->mainPtr == NULL || QvGrabState(top) == 3) return result;
    QvDisplayFocus *df = FindDisplayFocusInfo(top->mainPtr, win->dispPtr);
    if ((long)(eventPtr->xany.serial - df->focusSerial) < 0) return result;
    TrackPlatformFocus(df, top, FindToplevelFocus(top, 1)->focusWinPtr, eventPtr);
    return result;
}

/*
 * The window a key event goes to: this application's focus window on the
 * event's display, with the event's window and coordinates rewritten for
 * it; NULL when the application has no focus there: the event is not
 * dispatched, and an embedded toplevel hands it on to its container.
 */
QvWindow *QvFocusKeyEvent(QvWindow *win, XEvent *eventPtr) {
    if (win->mainPtr == NULL) return NULL;
    QvWindow *focus = FindDisplayFocusInfo(win->mainPtr, win->dispPtr)->focusWinPtr;
    if (focus == NULL) {
        QvpRedirectKeyEvent(win, eventPtr); /* an embedded toplevel's container may want it */
        return NULL;
    }
    if (focus->display == eventPtr->xkey.display && focus->screenNum == win->screenNum) {
        int x, y, vx, vy, vw, vh;
        Qv_GetVRootGeometry(focus, &vx, &vy, &vw, &vh);
        Qv_GetRootCoords(focus, &x, &y);
        eventPtr->xkey.x = eventPtr->xkey.x_root - vx - x;
        eventPtr->xkey.y = eventPtr->xkey.y_root - vy - y;
    } else {
        eventPtr->xkey.x = -1;
        eventPtr->xkey.y = -1;
    }
    eventPtr->xkey.window = focus->window;
    return focus;
}

/* The focus window of the window's application on its display, or NULL. */
QvWindow *QvGetFocusWin(QvWindow *win) {
    if (win == NULL || win->mainPtr == NULL) return NULL;
    return FindDisplayFocusInfo(win->mainPtr, win->dispPtr)->focusWinPtr;
}

/* Forgets the application's and the display's focus on the window. */
static void ClearFocus(QvDisplayFocus *df, QvDisplay *dispPtr) {
    if (dispPtr->focusWinPtr == df->focusWinPtr) dispPtr->focusWinPtr = NULL;
    df->focusWinPtr = NULL;
}

/*
 * Called first thing when a window is destroyed.  A dying toplevel takes
 * its focus record with it; a dying focus window hands the focus to its
 * toplevel (with events, unless the toplevel is dying too).  No record is
 * left pointing at the window.
 */
void QvFocusDeadWindow(QvWindow *win) {
    QvMainInfo *mainPtr = win->mainPtr;
    if (mainPtr == NULL) return;
    QvDisplay *dispPtr = win->dispPtr;
    QvDisplayFocus *df = FindDisplayFocusInfo(mainPtr, dispPtr);
    QvToplevelFocus **link = (QvToplevelFocus **)&mainPtr->tlFocusPtr;
    for (QvToplevelFocus *tl = *link; tl != NULL; link = &tl->nextPtr, tl = *link) {
        if (tl->topLevelPtr == win) {
            if (dispPtr->implicitWinPtr == win) {
                dispPtr->implicitWinPtr = NULL;
                ClearFocus(df, dispPtr);
            }
            if (df->focusWinPtr == tl->focusWinPtr) ClearFocus(df, dispPtr);
            *link = tl->nextPtr;
            Zel_MemFree(tl);
            break;
        }
        if (tl->focusWinPtr == win) {
            QvWindow *top = tl->topLevelPtr;
            tl->focusWinPtr = top;
            if (df->focusWinPtr == win) {
                if (!(top->flags & QV_ALREADY_DEAD)) GenerateFocusEvents(win, top);
                df->focusWinPtr = top;
                if (dispPtr->focusWinPtr == win) dispPtr->focusWinPtr = top;
            }
            break;
        }
    }
    if (df->focusWinPtr == win) ClearFocus(df, dispPtr);
    if (dispPtr->focusWinPtr == win) dispPtr->focusWinPtr = NULL;
    if (dispPtr->implicitWinPtr == win) dispPtr->implicitWinPtr = NULL;
    if (df->focusOnMapPtr == win) df->focusOnMapPtr = NULL; /* its handler dies with it */
}

/* ---- the focus command ---- */

/* Sets the result to the window's widget, or leaves it empty. */
static void WidgetResult(LangInterp *interp, QvWindow *win) {
    if (win != NULL && win->pathName != NULL) Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, win));
}

/* The option words: the letter after the "-" picks each. */
static const QvWord focusOptions[] = {{"-displayof", 2}, {"-force", 2}, {"-lastfor", 2}};

/* The index of the option the word names, or -1. */
static int FocusOption(const char *word) {
    return QvLookupWord(word, focusOptions, (int)(sizeof focusOptions / sizeof focusOptions[0]), 0);
}

/* The focus window remembered for the window's toplevel, or the toplevel. */
static QvWindow *LastFocusFor(QvWindow *win) {
    QvWindow *top = ToplevelOf(win);
    if (top == NULL) return NULL;
    QvToplevelFocus *tl = FindToplevelFocus(top, 0);
    return tl != NULL ? tl->focusWinPtr : top;
}

/*
 * The focus command; clientData is the application's main window.  Forms:
 * no word (the focus window), "" (nothing), a path (focus it), -displayof
 * window, -force window, -lastfor window.
 */
int Qv_FocusCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    if (argc == 1) {
        WidgetResult(interp, QvGetFocusWin(mainWin));
        return ZEL_OK;
    }
    const char *word = LangValueToString(argv[1]);
    if (argc == 2 && word[0] == '\0') return ZEL_OK;
    if (argc == 2 && word[0] == '.') {
        QvWindow *win = Qv_NameToWindow(interp, word, mainWin);
        if (win == NULL) return ZEL_ERROR;
        if (!(win->flags & QV_ALREADY_DEAD)) SetFocusWin(win, 0);
        return ZEL_OK;
    }
    int option = FocusOption(word);
    if (option < 0) {
        Zel_AppendToResult(interp, "bad option \"", word, "\": must be -displayof, -force, or -lastfor", NULL);
        return ZEL_ERROR;
    }
    if (argc != 3) {
        char usage[32]; /* the option's full name, whatever prefix was typed */
        snprintf(usage, sizeof usage, "%s window", focusOptions[option].name);
        Zel_WrongArgsMessage(interp, 1, argv, usage);
        return ZEL_ERROR;
    }
    const char *path = LangValueToString(argv[2]);
    if (option == 1 && path[0] == '\0') return ZEL_OK;
    QvWindow *win = Qv_NameToWindow(interp, path, mainWin);
    if (win == NULL) return ZEL_ERROR;
    if (option == 0)
        WidgetResult(interp, QvGetFocusWin(win));
    else if (option == 1)
        SetFocusWin(win, 1);
    else
        WidgetResult(interp, LastFocusFor(win));
    return ZEL_OK;
}
