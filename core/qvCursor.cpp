/*
 * The cursor cache and the display error handlers.
 *
 * Cursors are shared: every request for one name on one display, or for one
 * set of bitmaps, hot spot and colours, gets the same reference-counted
 * cursor, which the platform makes on the first request and frees with the
 * last release.  Each cursor is in one of the two caches and in the id
 * table that the free and name calls search.
 *
 * Error handlers catch X errors of the requests made while they are
 * active.  This platform reports no X errors, so they never run here, but
 * they are kept, and swept after deletion, as anywhere else.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qvGC.h"
#include "qvResource.h"

namespace { // the cache keys are this file's own: other caches have keys of the same names
typedef struct NameKey {
    uintptr_t name; /* the cursor name's uid */
    uintptr_t display;
} NameKey;

typedef struct DataKey {
    uintptr_t source, mask;
    intptr_t width, height, xHot, yHot;
    uintptr_t fg, bg; /* colour name uids */
    uintptr_t display;
} DataKey;

typedef struct IdKey {
    uintptr_t display;
    uintptr_t cursor;
} IdKey;
} // namespace

#define KEY_INTS(T) ((int)(sizeof(T) / sizeof(int)))

static Zel_HashTable nameTable; /* NameKey -> QvCursor */
static Zel_HashTable dataTable; /* DataKey -> QvCursor */
static Zel_HashTable idTable;   /* IdKey -> QvCursor */
static int initialized = 0;

static void CursorInit(void) {
    if (initialized) return;
    initialized = 1;
    Zel_InitHashTable(&nameTable, KEY_INTS(NameKey));
    Zel_InitHashTable(&dataTable, KEY_INTS(DataKey));
    Zel_InitHashTable(&idTable, KEY_INTS(IdKey));
}

/* Makes a new platform cursor live: one holder, its cache entry, and its
 * id entry, which must not exist yet. */
static Cursor EnterCursor(QvCursor *cursorPtr, Display *display, Zel_HashTable *table, Zel_HashEntry *entry,
                          const char *caller) {
    cursorPtr->refCount = 1;
    cursorPtr->otherTable = table;
    cursorPtr->hashPtr = entry;
    Zel_SetHashValue(entry, cursorPtr);
    IdKey id = {(uintptr_t)display, (uintptr_t)cursorPtr->cursor};
    int isNew;
    Zel_HashEntry *idEntry = Zel_CreateHashEntry(&idTable, (char *)&id, &isNew);
    if (!isNew) Zel_Panic("cursor already registered in %s", caller);
    Zel_SetHashValue(idEntry, cursorPtr);
    return cursorPtr->cursor;
}

/*
 * The shared cursor for the value's name on the window's display.  Returns
 * 0 with a message in the interpreter's result when the platform has no
 * cursor for it.
 */
Cursor Qv_GetCursor(LangInterp *interp, QvWindow *win, Arg value) {
    CursorInit();
    NameKey key;
    memset(&key, 0, sizeof key);
    key.name = (uintptr_t)Qv_InternString(LangValueToString(value));
    key.display = (uintptr_t)win->display;
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&nameTable, (char *)&key, &isNew);
    if (!isNew) {
        QvCursor *cursorPtr = (QvCursor *)Zel_GetHashValue(entry);
        cursorPtr->refCount++;
        return cursorPtr->cursor;
    }
    QvCursor *cursorPtr = QvGetCursorByName(interp, win, value);
    if (cursorPtr == NULL) {
        Zel_DeleteHashEntry(entry);
        return None;
    }
    return EnterCursor(cursorPtr, win->display, &nameTable, entry, "Qv_GetCursor");
}

/* Parses a colour name on the window's colormap; 0 with a message when it
 * is not a colour. */
static int ParseCursorColor(LangInterp *interp, QvWindow *win, Qv_Uid name, XColor *colorPtr) {
    if (XParseColor(win->display, win->atts.colormap, name, colorPtr)) return 1;
    Zel_AppendToResult(interp, "invalid color name \"", name, "\"", NULL);
    return 0;
}

/*
 * The shared cursor made from source and mask bitmaps of width x height,
 * with its hot spot and colours.  Returns 0 with a message in the result
 * when a colour is unknown or the platform cannot make such cursors.
 */
Cursor Qv_GetCursorFromData(LangInterp *interp, QvWindow *win, const char *source, const char *mask, int width,
                            int height, int xHot, int yHot, Qv_Uid fg, Qv_Uid bg) {
    CursorInit();
    DataKey key;
    memset(&key, 0, sizeof key);
    key.source = (uintptr_t)source, key.mask = (uintptr_t)mask;
    key.width = width, key.height = height, key.xHot = xHot, key.yHot = yHot;
    key.fg = (uintptr_t)fg, key.bg = (uintptr_t)bg;
    key.display = (uintptr_t)win->display;
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&dataTable, (char *)&key, &isNew);
    if (!isNew) {
        QvCursor *cursorPtr = (QvCursor *)Zel_GetHashValue(entry);
        cursorPtr->refCount++;
        return cursorPtr->cursor;
    }
    XColor fgColor, bgColor;
    if (!ParseCursorColor(interp, win, fg, &fgColor) || !ParseCursorColor(interp, win, bg, &bgColor)) {
        Zel_DeleteHashEntry(entry);
        return None;
    }
    QvCursor *cursorPtr = QvCreateCursorFromData(win, source, mask, width, height, xHot, yHot, fgColor, bgColor);
    if (cursorPtr == NULL) {
        Zel_DeleteHashEntry(entry);
        Zel_AppendToResult(interp, "cursors from bitmap data are not supported on this display", NULL);
        return None;
    }
    return EnterCursor(cursorPtr, win->display, &dataTable, entry, "Qv_GetCursorFromData");
}

/* The cache record of a cursor on the display, or NULL. */
static Zel_HashEntry *FindCursorEntry(Display *display, Cursor cursor) {
    IdKey id = {(uintptr_t)display, (uintptr_t)cursor};
    return Zel_FindHashEntry(&idTable, (char *)&id);
}

/*
 * The name a cursor was got by; for cursors made from data and unknown
 * values "cursor id %p", in a static buffer that the next call overwrites.
 */
const char *Qv_NameOfCursor(Display *display, Cursor cursor) {
    static char buffer[64];
    Zel_HashEntry *idEntry = initialized ? FindCursorEntry(display, cursor) : NULL;
    if (idEntry != NULL) {
        QvCursor *cursorPtr = (QvCursor *)Zel_GetHashValue(idEntry);
        if (cursorPtr->otherTable == &nameTable)
            return (const char *)((const NameKey *)Zel_GetHashKey(&nameTable, cursorPtr->hashPtr))->name;
    }
    snprintf(buffer, sizeof buffer, "cursor id %p", (void *)cursor);
    return buffer;
}

/* Gives back one hold on a cursor; the last frees it.  A cursor the cache
 * does not know is fatal. */
void Qv_FreeCursor(Display *display, Cursor cursor) {
    if (!initialized) Zel_Panic("Qv_FreeCursor called before Qv_GetCursor");
    Zel_HashEntry *idEntry = FindCursorEntry(display, cursor);
    if (idEntry == NULL) Zel_Panic("Qv_FreeCursor received unknown cursor argument");
    QvCursor *cursorPtr = (QvCursor *)Zel_GetHashValue(idEntry);
    if (--cursorPtr->refCount > 0) return;
    Zel_DeleteHashEntry(cursorPtr->hashPtr);
    Zel_DeleteHashEntry(idEntry);
    QvFreeCursor(cursorPtr);
}

/* ---- display error handlers ---- */

#define NO_LAST_REQUEST (~0UL)

static XErrorHandler defaultHandler = NULL;
static int errorProcInstalled = 0;

/*
 * The error procedure of every display: offers the error to the handlers
 * whose request range and codes match, newest first; the first that
 * answers 0 has handled it.  BadWindow errors about windows the toolkit
 * knows or has just destroyed are ignored; the rest go to the default.
 */
static int DisplayErrorProc(Display *display, XErrorEvent *event) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    if (dispPtr != NULL) {
        for (QvErrorHandler *h = (QvErrorHandler *)dispPtr->errorPtr; h != NULL; h = h->nextPtr) {
            if (event->serial < h->firstRequest ||
                (h->lastRequest != NO_LAST_REQUEST && event->serial > h->lastRequest))
                continue;
            if ((h->error != -1 && h->error != event->error_code) ||
                (h->request != -1 && h->request != event->request_code) ||
                (h->minorCode != -1 && h->minorCode != event->minor_code))
                continue;
            if (h->errorProc == NULL || h->errorProc(h->clientData, event) == 0) return 0;
        }
        if (event->error_code == 3 /* BadWindow */ &&
            (Qv_IdToWindow(display, event->resourceid) != NULL ||
             QvpWindowWasRecentlyDeleted(event->resourceid, dispPtr)))
            return 0;
    }
    return defaultHandler != NULL ? defaultHandler(display, event) : 0;
}

/*
 * A handler for errors of the given code, request and minor code (-1 for
 * any) in the requests made from now until it is deleted.  An unknown
 * display is fatal.
 */
Qv_ErrorHandler Qv_CreateErrorHandler(Display *display, int error, int request, int minorCode,
                                      Qv_ErrorProc *errorProc, void *clientData) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    if (dispPtr == NULL) Zel_Panic("Unknown display passed to Qv_CreateErrorHandler");
    if (!errorProcInstalled) {
        errorProcInstalled = 1;
        defaultHandler = XSetErrorHandler(DisplayErrorProc);
    }
    QvErrorHandler *h = (QvErrorHandler *)Zel_MemAlloc(sizeof(QvErrorHandler));
    h->dispPtr = dispPtr;
    h->firstRequest = NextRequest(display);
    h->lastRequest = NO_LAST_REQUEST;
    h->error = error;
    h->request = request;
    h->minorCode = minorCode;
    h->errorProc = errorProc;
    h->clientData = clientData;
    h->nextPtr = (QvErrorHandler *)dispPtr->errorPtr;
    dispPtr->errorPtr = h;
    return h;
}

/* Unlinks and frees the handlers whose last request is done.  Requests
 * here complete when they are made, so that is every one up to the
 * display's last request. */
static void SweepHandlers(QvDisplay *dispPtr) {
    QvErrorHandler **link = (QvErrorHandler **)&dispPtr->errorPtr;
    while (*link != NULL) {
        QvErrorHandler *h = *link;
        if (h->lastRequest != NO_LAST_REQUEST && h->lastRequest <= dispPtr->display->request) {
            *link = h->nextPtr;
            Zel_MemFree(h);
        } else {
            link = &h->nextPtr;
        }
    }
}

/* Ends a handler's range at the display's current request; every tenth
 * deletion sweeps the finished handlers away. */
void Qv_DeleteErrorHandler(Qv_ErrorHandler handler) {
    QvDisplay *dispPtr = handler->dispPtr;
    handler->lastRequest = dispPtr->display->request;
    if (++dispPtr->deleteCount < 10) return;
    dispPtr->deleteCount = 0;
    SweepHandlers(dispPtr);
}
