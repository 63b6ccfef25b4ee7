/*
 * Displays as the window core keeps them: the process-wide list of display
 * records, finding or opening a display from a screen name ("PM:0",
 * "PM:0.0", or none for the default), and the lookups from the emulated
 * display and a platform window id back to the core's records.  Display
 * records are never closed while the process runs; the exit handler of the
 * window tree forgets them.
 */
#include <ctype.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include "qvWindowInt.h"

QvDisplay *Qv_DisplayListHead = NULL;

/* Does the hook that other units may fill in for a new display. */
static void DisplayInitHook(QvDisplay *) {}

/* Where the screen-number suffix ".<digits>" of a screen name begins, or
 * NULL when there is none. */
static const char *ScreenSuffix(const char *screenName) {
    const char *dot = strrchr(screenName, '.');
    if (dot == NULL || dot[1] == '\0') return NULL;
    for (const char *p = dot + 1; *p; p++)
        if (!isdigit((unsigned char)*p)) return NULL;
    return dot;
}

/* A new display record for the display name (without the screen suffix),
 * opened from the full screen name, at the head of the list; NULL with a
 * message in the interpreter when the display cannot be opened. */
static QvDisplay *OpenDisplay(LangInterp *interp, const char *screenName, const char *name, size_t length) {
    QvDisplay *dispPtr = QvpOpenDisplay(screenName);
    if (dispPtr == NULL) {
        const char *reason = QvpDisplayError();
        Zel_ResetResult(interp);
        if (reason != NULL)
            Zel_AppendToResult(interp, reason, NULL);
        else
            Zel_AppendToResult(interp, "couldn't connect to display \"", screenName, "\"", NULL);
        return NULL;
    }
    dispPtr->name = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(dispPtr->name, name, length);
    dispPtr->name[length] = '\0';
    dispPtr->bindInfoStale = 1;
    DisplayInitHook(dispPtr);
    Zel_InitHashTable(&dispPtr->winTable, ZEL_ONE_WORD_KEYS);
    dispPtr->lastWindowId = None;
    dispPtr->lastWindowPtr = NULL;
    dispPtr->nextPtr = Qv_DisplayListHead;
    Qv_DisplayListHead = dispPtr;
    return dispPtr;
}

/*
 * Finds the display of a screen name (the default one when NULL or empty),
 * opening it when it is not open yet, and its screen number.  Returns the
 * record, or NULL with the error in the interpreter's result.
 */
QvDisplay *QvGetScreen(LangInterp *interp, const char *screenName, int *screenPtr) {
    screenName = QvGetDefaultScreenName(interp, screenName);
    if (screenName == NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "no display name and no $DISPLAY environment variable", NULL);
        return NULL;
    }
    const char *suffix = ScreenSuffix(screenName);
    size_t length = suffix ? (size_t)(suffix - screenName) : strlen(screenName);
    int screenNum = suffix ? atoi(suffix + 1) : 0;

    QvDisplay *dispPtr = Qv_DisplayListHead;
    while (dispPtr != NULL && !(strlen(dispPtr->name) == length && strncmp(dispPtr->name, screenName, length) == 0))
        dispPtr = dispPtr->nextPtr;
    if (dispPtr == NULL && (dispPtr = OpenDisplay(interp, screenName, screenName, length)) == NULL) return NULL;

    if (screenNum >= ScreenCount(dispPtr->display)) {
        char text[64];
        snprintf(text, sizeof text, "bad screen number \"%d\"", screenNum);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, text, NULL);
        return NULL;
    }
    *screenPtr = screenNum;
    return dispPtr;
}

/* The core's record of an emulated display, or NULL. */
QvDisplay *QvGetDisplay(Display *display) {
    QvDisplay *dispPtr = Qv_DisplayListHead;
    while (dispPtr != NULL && dispPtr->display != display) dispPtr = dispPtr->nextPtr;
    return dispPtr;
}

/* The window record of a platform window id on a display, or NULL.  An
 * event's window is looked up several times while it is dispatched: the
 * last id found answers without the table. */
QV_HOT QvWindow *Qv_IdToWindow(Display *display, Window window) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    if (dispPtr == NULL) return NULL;
    if (window != None && window == dispPtr->lastWindowId) return dispPtr->lastWindowPtr;
    Zel_HashEntry *entry = Zel_FindHashEntry(&dispPtr->winTable, (char *)window);
    if (entry == NULL) return NULL;
    dispPtr->lastWindowId = window;
    dispPtr->lastWindowPtr = (QvWindow *)Zel_GetHashValue(entry);
    return dispPtr->lastWindowPtr;
}

void QvMapWindowId(QvDisplay *dispPtr, Window window, QvWindow *win) {
    int isNew;
    Zel_SetHashValue(Zel_CreateHashEntry(&dispPtr->winTable, (char *)window, &isNew), win);
    dispPtr->lastWindowId = window;
    dispPtr->lastWindowPtr = win;
}

void QvUnmapWindowId(QvDisplay *dispPtr, Window window) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&dispPtr->winTable, (char *)window);
    if (entry != NULL) Zel_DeleteHashEntry(entry);
    if (dispPtr->lastWindowId == window) {
        dispPtr->lastWindowId = None;
        dispPtr->lastWindowPtr = NULL;
    }
}

/* The name of the window's display, without the screen suffix. */
const char *Qv_DisplayName(QvWindow *win) { return win->dispPtr->name; }

/* Forgets every display record (the displays themselves stay open), so that
 * a later window creation starts afresh. */
void QvForgetDisplays(void) {
    while (Qv_DisplayListHead != NULL) {
        QvDisplay *dispPtr = Qv_DisplayListHead;
        Qv_DisplayListHead = dispPtr->nextPtr;
        Zel_DeleteHashTable(&dispPtr->winTable);
        Zel_MemFree(dispPtr->name);
        QvpCloseDisplay(dispPtr);
    }
}
