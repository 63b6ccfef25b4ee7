/*
 * Pointer shapes of the port: the platform half of the cursor cache.  A
 * cursor name becomes a PM system pointer where PM has the shape, else one
 * of the pointer resources of the core library (the X cursor-font shapes
 * and the toolkit's own pointer), else the question-mark system pointer.
 * Cursors made from bitmaps do not exist on this platform.  The pointer
 * code shows a window's pointer through OS2UpdatePointerShape.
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

/* The pointer resources of the core library, searched second. */
static const PointerName resourcePointers[] = {
    {"X_cursor", 4097}, {"arrow", 4098}, {"based_arrow_down", 4099}, {"based_arrow_up", 4100}, {"boat", 4101},
    {"bogosity", 4102}, {"bottom_left_corner", 4103}, {"bottom_right_corner", 4104}, {"bottom_side", 4105},
    {"bottom_tee", 4106}, {"box_spiral", 4107}, {"center_ptr", 4108}, {"circle", 4109}, {"clock", 4110},
    {"coffee_mug", 4111}, {"cross", 4112}, {"cross_reverse", 4113}, {"crosshair", 4114}, {"diamond_cross", 4115},
    {"dot", 4116}, {"dotbox", 4117}, {"double_arrow", 4118}, {"draft_large", 4119}, {"draft_small", 4120},
    {"draped_box", 4121}, {"exchange", 4122}, {"fleur", 4123}, {"gobbler", 4124}, {"gumby", 4125}, {"hand1", 4126},
    {"hand2", 4127}, {"heart", 4128}, {"icon", 4129}, {"iron_cross", 4130}, {"left_ptr", 4131},
    {"left_side", 4132}, {"left_tee", 4133}, {"leftbutton", 4134}, {"ll_angle", 4135}, {"lr_angle", 4136},
    {"man", 4137}, {"middlebutton", 4138}, {"mouse", 4139}, {"pencil", 4140}, {"pirate", 4141}, {"plus", 4142},
    {"question_arrow", 4143}, {"right_ptr", 4144}, {"right_side", 4145}, {"right_tee", 4146},
    {"rightbutton", 4147}, {"rtl_logo", 4148}, {"sailboat", 4149}, {"sb_down_arrow", 4150},
    {"sb_h_double_arrow", 4151}, {"sb_left_arrow", 4152}, {"sb_right_arrow", 4153}, {"sb_up_arrow", 4154},
    {"sb_v_double_arrow", 4155}, {"shuttle", 4156}, {"sizing", 4157}, {"spider", 4158}, {"spraycan", 4159},
    {"star", 4160}, {"target", 4161}, {"tcross", 4162}, {"qv", 4096}, {"top_left_arrow", 4163},
    {"top_left_corner", 4164}, {"top_right_corner", 4165}, {"top_side", 4166}, {"top_tee", 4167}, {"trek", 4168},
    {"ul_angle", 4169}, {"umbrella", 4170}, {"ur_angle", 4171}, {"watch", 4172}, {"xterm", 4173},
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
    id = FindPointer(resourcePointers, std::size(resourcePointers), name);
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
    return &cursor->info;
}

/* Cursors from bitmaps do not exist here: always NULL. */
QvCursor *QvCreateCursorFromData(QvWindow *, const char *, const char *, int, int, int, int, XColor, XColor) {
    return NULL;
}

/* Frees the record; the PM pointer stays with PM. */
void QvFreeCursor(QvCursor *cursorPtr) { Zel_MemFree(cursorPtr); }

/*
 * Shows the pointer of the nearest window up from win that has a cursor;
 * a toplevel without one shows the arrow, and running out of windows
 * changes nothing.
 */
void OS2UpdatePointerShape(QvWindow *win) {
    HPOINTER pointer = NULLHANDLE;
    for (QvWindow *w = win; w != NULL; w = w->parentPtr) {
        if (w->atts.cursor != None) {
            pointer = ((OS2Cursor *)w->atts.cursor)->pointer;
            break;
        }
        if (w->flags & QV_TOP_LEVEL) {
            pointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
            break;
        }
    }
    if (pointer != NULLHANDLE) WinSetPointer(HWND_DESKTOP, pointer);
}
