/*
 * Pointer shapes of the port: the platform half of the cursor cache.  A
 * cursor name becomes a PM system pointer where PM has the shape, else one
 * of the pointer resources of the core library (the X cursor-font shapes
 * and the toolkit's own pointer), else the question-mark system pointer.
 * Cursors made from bitmaps do not exist on this platform.  The pointer
 * code shows a window's pointer through OS2UpdatePointerShape, which reads
 * only the records not freed yet: a widget gives its cursor back as it
 * dies, while its window (which still names it) lives on a little.
 */
#include <iterator>
#include <string.h>
#include "os2Draw.h"

typedef struct PointerName {
    const char *name;
    ULONG id;
} PointerName;

/* Names with a PM system pointer, searched first. */
static const PointerName systemPointers[] = {
    {"arrow", SPTR_ARROW},        {"double_arrow", SPTR_SIZEWE},      {"fleur", SPTR_MOVE},
    {"ibeam", SPTR_TEXT},         {"left_ptr", SPTR_ARROW},           {"size_nw_se", SPTR_SIZENWSE},
    {"left_side", SPTR_SIZEWE},   {"left_tee", SPTR_SIZEWE},          {"no", SPTR_ILLEGAL},
    {"sb_h_double_arrow", SPTR_SIZEWE}, {"sb_v_double_arrow", SPTR_SIZENS}, {"wait", SPTR_WAIT},
    {"size_ne_sw", SPTR_SIZENESW}, {"size", SPTR_MOVE},               {"starting", SPTR_WAIT},
    {"uparrow", SPTR_SIZENS},     {"watch", SPTR_WAIT},               {"xterm", SPTR_TEXT},
};

/* The id of an exact name in a table, or 0. */
static ULONG FindPointer(const PointerName *table, size_t count, const char *name) {
    for (size_t i = 0; i < count; i++)
        if (strcmp(table[i].name, name) == 0) return table[i].id;
    return 0;
}


/* The PM pointer for a name and whether it is a system pointer. */
static HPOINTER PointerForName(const char *name, int *system) {
    ULONG id = FindPointer(systemPointers, std::size(systemPointers), name);
    if (id != 0) {
        *system = 1;
        return WinQuerySysPointer(HWND_DESKTOP, (LONG)id, FALSE);
    }
    id = QvpmQueryPointerResource(name);    /* the core's own pointer resources, second */
    if (id != 0) {
        HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, OS2GetModuleHandle(), id);
        if (pointer != NULLHANDLE) {
            *system = 0;
            return pointer;
        }
    }
    *system = 1;
    return WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONQUESTION, FALSE);
}

/* The cursor records made and not freed, by address. */
static Zel_HashTable liveCursors;
static int liveCursorsReady = 0;

/* Enters or removes a record in the table of live ones. */
static void SetLive(OS2Cursor *cursor, int live) {
    if (!liveCursorsReady) {
        Zel_InitHashTable(&liveCursors, ZEL_ONE_WORD_KEYS);
        liveCursorsReady = 1;
    }
    int isNew;
    if (live) {
        Zel_CreateHashEntry(&liveCursors, (char *)cursor, &isNew);
        return;
    }
    Zel_HashEntry *entry = Zel_FindHashEntry(&liveCursors, (char *)cursor);
    if (entry != NULL) Zel_DeleteHashEntry(entry);
}

/* The PM pointer of a cursor a window names, or NULLHANDLE when the record
 * has been freed. */
static HPOINTER LivePointer(Cursor cursor) {
    if (!liveCursorsReady || Zel_FindHashEntry(&liveCursors, (char *)cursor) == NULL) return NULLHANDLE;
    return ((OS2Cursor *)cursor)->pointer;
}

/*
 * A new cursor record for the value's name (an unknown name gets the
 * question-mark pointer).  NULL, with "bad cursor spec" in the result,
 * only when PM has no pointer at all for it.
 */
QvCursor *QvGetCursorByName(LangInterp *interp, QvWindow *, Arg value) {
    const char *name = LangValueToString(value);
    OS2Cursor *cursor = (OS2Cursor *)Zel_MemAlloc(sizeof(OS2Cursor));
    memset(cursor, 0, sizeof *cursor);
    cursor->info.cursor = (Cursor)cursor;
    cursor->pointer = PointerForName(name, &cursor->system);
    if (cursor->pointer == NULLHANDLE) {
        Zel_MemFree(cursor);
        Zel_AppendToResult(interp, "bad cursor spec \"", name, "\"", NULL);
        return NULL;
    }
    SetLive(cursor, 1);
    return &cursor->info;
}

/* Cursors from bitmaps do not exist here: always NULL. */
QvCursor *QvCreateCursorFromData(QvWindow *, const char *, const char *, int, int, int, int, XColor, XColor) {
    return NULL;
}

/* Frees the record; the PM pointer stays with PM. */
void QvFreeCursor(QvCursor *cursorPtr) {
    SetLive((OS2Cursor *)cursorPtr, 0);
    Zel_MemFree(cursorPtr);
}

/*
 * Shows the pointer of the nearest window up from win that has a cursor;
 * a toplevel without one shows the arrow, and running out of windows
 * changes nothing.  A window whose cursor was freed counts as having none.
 */
QV_HOT void OS2UpdatePointerShape(QvWindow *win) {
    HPOINTER pointer = NULLHANDLE;
    for (QvWindow *w = win; w != NULL; w = w->parentPtr) {
        if (w->atts.cursor != None && (pointer = LivePointer(w->atts.cursor)) != NULLHANDLE) break;
        if (w->flags & QV_TOP_LEVEL) {
            pointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
            break;
        }
    }
    if (pointer != NULLHANDLE) WinSetPointer(HWND_DESKTOP, pointer);
}
