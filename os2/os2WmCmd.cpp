/*
 * The wm command: reads and sets a toplevel's window-manager record.  On
 * this platform the toolkit is its own window manager, so most hints are
 * only stored; the title, geometry, sizes, states, protocols and the
 * decisions the first map takes (transient, override-redirect) reach the
 * PM frame through the record's own procedures (os2Wm*.cpp).
 *
 * Every subcommand is one row of a table: its name with the letters that
 * must be typed, its usage, the counts of words it takes after the window,
 * and its procedure.  Every message the command gives is one row of the
 * message table.
 */
#include <stdio.h>
#include <string.h>
#include "os2Wm.h"
#include "qvAtom.h"
#include "qvBorder.h"
#include "qvWords.h"

#define QV_PSize 0x8
#define QV_PAspect 0x80
#define QV_IconPositionHint 0x10
#define QV_WindowGroupHint 0x40
#define TASK_TITLE_MAX 63 /* bytes of a task-list title, without its NUL */

/* ---- messages ---- */

typedef enum WmMessage {
    MSG_USAGE,
    MSG_UNKNOWN,
    MSG_NOT_TOPLEVEL,
    MSG_ASPECT,
    MSG_CAPTURE,
    MSG_DEICONIFY_ICON,
    MSG_FOCUSMODEL,
    MSG_BASE_WIDTH,
    MSG_BASE_HEIGHT,
    MSG_WIDTH_INC,
    MSG_HEIGHT_INC,
    MSG_WIDTH_INC_ZERO,
    MSG_HEIGHT_INC_ZERO,
    MSG_ICONIFY_OVERRIDE,
    MSG_ICONIFY_TRANSIENT,
    MSG_ICONIFY_ICON,
    MSG_ICONWINDOW_NOT_TOP,
    MSG_ICONWINDOW_TAKEN,
    MSG_WITHDRAW_FAILED,
    MSG_FROM,
    MSG_ALREADY_TOPLEVEL,
    MSG_RELEASE_MAIN,
    MSG_RELEASE_EXISTING,
    MSG_WITHDRAW_ICON,
    MSG_COLORMAP_OUTSIDE,
    MSG_DESTROYED_WHILE_MADE,
    MSG_COUNT
} WmMessage;

/* Formats of the messages; each %s takes one of the words given to WmError. */
static const char *const wmMessages[] = {
    /* MSG_USAGE */ "wrong # arguments: must be \"%s%s",
    /* MSG_UNKNOWN */
    "unknown or ambiguous option \"%s\": must be aspect, client, command, deiconify, "
    "focusmodel, frame, geometry, grid, group, iconbitmap, iconify, iconmask, iconname, iconposition, "
    "iconwindow, maxsize, minsize, overrideredirect, positionfrom, protocol, resizable, sizefrom, state, title, "
    "tracing, transient, or withdraw",
    /* MSG_NOT_TOPLEVEL */ "window \"%s\" isn't a top-level window",
    /* MSG_ASPECT */ "aspect number can't be <= 0",
    /* MSG_CAPTURE */ "capture option not supported",
    /* MSG_DEICONIFY_ICON */ "can't deiconify %s: it is an icon for %s",
    /* MSG_FOCUSMODEL */ "bad argument \"%s\": must be active or passive",
    /* MSG_BASE_WIDTH */ "baseWidth can't be < 0",
    /* MSG_BASE_HEIGHT */ "baseHeight can't be < 0",
    /* MSG_WIDTH_INC */ "widthInc can't be < 0",
    /* MSG_HEIGHT_INC */ "heightInc can't be < 0",
    /* MSG_WIDTH_INC_ZERO */ "widthInc can't be 0",
    /* MSG_HEIGHT_INC_ZERO */ "heightInc can't be 0",
    /* MSG_ICONIFY_OVERRIDE */ "can't iconify \"%s\": override-redirect flag is set",
    /* MSG_ICONIFY_TRANSIENT */ "can't iconify \"%s\": it is a transient",
    /* MSG_ICONIFY_ICON */ "can't iconify %s: it is an icon for %s",
    /* MSG_ICONWINDOW_NOT_TOP */ "can't use %s as icon window: not at top level",
    /* MSG_ICONWINDOW_TAKEN */ "%s is already an icon for %s",
    /* MSG_WITHDRAW_FAILED */ "couldn't send withdraw message to window manager",
    /* MSG_FROM */ "bad argument \"%s\": must be program or user",
    /* MSG_ALREADY_TOPLEVEL */ "Window \"%s\" is already a toplevel",
    /* MSG_RELEASE_MAIN */ "Cannot release main window",
    /* MSG_RELEASE_EXISTING */ "can't release \"%s\": its window exists already",
    /* MSG_WITHDRAW_ICON */ "can't withdraw %s: it is an icon for %s",
    /* MSG_COLORMAP_OUTSIDE */ "can't use %s as colormap window: it isn't inside %s",
    /* MSG_DESTROYED_WHILE_MADE */ "the window was destroyed while it was made",
};
static_assert(sizeof wmMessages / sizeof wmMessages[0] == MSG_COUNT, "one format per message");

/* Sets a message as the result (a and b fill its %s in order); always
 * ZEL_ERROR. */
static int WmError(LangInterp *interp, WmMessage message, const char *a = "", const char *b = "") {
    Zel_FormatResult(interp, wmMessages[message], a, b);
    return ZEL_ERROR;
}

/* The path name of the toplevel whose icon window the record's window is. */
static const char *IconForName(QvWmInfo *wmPtr) { return wmPtr->iconFor->pathName; }

/* ---- small helpers ---- */

/* A copy of a text, with the toolkit's allocator. */
static char *CopyText(const char *text) {
    size_t length = strlen(text) + 1;
    char *copy = (char *)Zel_MemAlloc((long)length);
    memcpy(copy, text, length);
    return copy;
}

/* Replaces a stored text by a copy of another (NULL or "" frees it). */
static void StoreText(char **slot, const char *text) {
    Zel_MemFree(*slot);
    *slot = text != NULL && text[0] != '\0' ? CopyText(text) : NULL;
}

/* Is the value's text empty (the word that clears a setting)? */
static int IsEmpty(Arg value) { return LangValueToString(value)[0] == '\0'; }

/* Reads count integers; ZEL_ERROR with the conversion's message. */
static int GetInts(LangInterp *interp, Arg *values, int count, int *out) {
    for (int i = 0; i < count; i++)
        if (Zel_ValueGetInt(interp, values[i], &out[i]) != ZEL_OK) return ZEL_ERROR;
    return ZEL_OK;
}

/* Sets a text (nothing for NULL) as the result; ZEL_OK. */
static int TextResult(LangInterp *interp, const char *text) {
    if (text != NULL) Zel_AppendElement(interp, text);
    return ZEL_OK;
}

/* The size constraints changed: the frame follows at idle. */
static int Update(QvWmInfo *wmPtr) {
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
    return ZEL_OK;
}

/* Sets or clears bits of a flag word. */
static void SetBits(long *word, long bits, int on) { *word = on ? (*word | bits) : (*word & ~bits); }

/*
 * Makes the platform windows of count windows while holding them and the
 * toplevel top: making one dispatches the <Configure> it owes, whose
 * binding may destroy any window.  ZEL_ERROR with the message when that
 * destroyed one of them or top (whose record the caller must then leave
 * alone); a window dying already, from whose <Destroy> binding the command
 * came, may go on.
 */
static int MakeExistHolding(LangInterp *interp, QvWindow *top, QvWindow **windows, int count) {
    char *wasDying = (char *)Zel_MemAlloc(count + 1);
    for (int i = 0; i <= count; i++) {
        QvWindow *w = i < count ? windows[i] : top;
        wasDying[i] = (w->flags & QV_ALREADY_DEAD) != 0;
        Zel_Preserve(w);
    }
    for (int i = 0; i < count; i++) Qv_MakeWindowExist(windows[i]);
    int alive = 1;
    for (int i = 0; i <= count; i++) {
        QvWindow *w = i < count ? windows[i] : top;
        alive &= wasDying[i] || !(w->flags & QV_ALREADY_DEAD);
        Zel_Release(w);
    }
    Zel_MemFree(wasDying);
    return alive ? ZEL_OK : WmError(interp, MSG_DESTROYED_WHILE_MADE);
}

/* The window a path names, made to exist while the toplevel top is held;
 * NULL with the error, also when a binding that ran destroyed either. */
static QvWindow *ExistingWindow(LangInterp *interp, Arg path, QvWindow *top) {
    QvWindow *other = Qv_NameToWindow(interp, LangValueToString(path), top);
    return other != NULL && MakeExistHolding(interp, top, &other, 1) == ZEL_OK ? other : NULL;
}

/* ---- titles ---- */

/* The length of a text cut to at most max bytes, never inside a UTF-8
 * sequence. */
static size_t CutLength(const char *text, size_t max) {
    size_t length = strlen(text);
    if (length <= max) return length;
    length = max;
    while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80) length--;
    return length;
}

/* Gives the frame's task-list entry the record's title, cut to what the
 * entry holds. */
void WmSetTaskTitle(QvWmInfo *wmPtr) {
    if (wmPtr->frame == NULL || !(wmPtr->frameFlags & FCF_TASKLIST) || wmPtr->titleUid == NULL) return;
    HSWITCH hsw = WinQuerySwitchHandle(wmPtr->frame->handle, 0);
    SWCNTRL entry;
    if (hsw == NULLHANDLE || WinQuerySwitchEntry(hsw, &entry) != 0) return;
    size_t length = CutLength(wmPtr->titleUid, TASK_TITLE_MAX);
    memcpy(entry.szSwtitle, wmPtr->titleUid, length);
    entry.szSwtitle[length] = '\0';
    WinChangeSwitchEntry(hsw, &entry);
}

/* ---- subcommands ---- */

/* A subcommand's work: values are the count words after the window. */
typedef int WmProc(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values);

/* The aspect-ratio limits: four numbers, each at least 1; an empty first
 * word clears them.  Only stored. */
static int WmAspect(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        if (wmPtr->sizeHintsFlags & QV_PAspect)
            Zel_IntResults(interp, 4, 0, wmPtr->minAspectX, wmPtr->minAspectY, wmPtr->maxAspectX, wmPtr->maxAspectY);
        return ZEL_OK;
    }
    if (IsEmpty(values[0])) {
        wmPtr->sizeHintsFlags &= ~QV_PAspect;
        return Update(wmPtr);
    }
    int n[4];
    if (GetInts(interp, values, 4, n) != ZEL_OK) return ZEL_ERROR;
    for (int i = 0; i < 4; i++)
        if (n[i] <= 0) return WmError(interp, MSG_ASPECT);
    wmPtr->minAspectX = n[0];
    wmPtr->minAspectY = n[1];
    wmPtr->maxAspectX = n[2];
    wmPtr->maxAspectY = n[3];
    wmPtr->sizeHintsFlags |= QV_PAspect;
    return Update(wmPtr);
}

/* Capturing a window from another application has no meaning here. */
static int WmCapture(LangInterp *interp, QvWindow *, QvWmInfo *, int, Arg *) {
    return WmError(interp, MSG_CAPTURE);
}

/* The client machine's name; an empty one clears it.  Only stored. */
static int WmClient(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return TextResult(interp, wmPtr->clientMachine);
    StoreText(&wmPtr->clientMachine, LangValueToString(values[0]));
    return ZEL_OK;
}

/* The toplevel's own colormap window is left out of the answer when it was
 * only added because it was missing. */
static int ListColormapWindows(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr) {
    for (int i = 0; i < wmPtr->cmapCount; i++) {
        QvWindow *listed = wmPtr->cmapList[i];
        if (listed == win && (wmPtr->flags & QV_WM_ADDED_TOPLEVEL_COLORMAP)) continue;
        Zel_AppendElement(interp, listed->pathName);
    }
    return ZEL_OK;
}

/* The window of a path for the colormap windows of the toplevel top; NULL
 * with the error.  Only windows inside the toplevel: the list must lose a
 * window when it dies, and a dying window is looked for in its own
 * toplevel's list. */
static QvWindow *ColormapWindow(LangInterp *interp, Arg path, QvWindow *top) {
    QvWindow *listed = Qv_NameToWindow(interp, LangValueToString(path), top);
    if (listed == NULL) return NULL;
    QvWindow *home = listed;
    while (!(home->flags & QV_TOP_LEVEL)) home = home->parentPtr;
    if (home != top) {
        WmError(interp, MSG_COLORMAP_OUTSIDE, listed->pathName, top->pathName);
        return NULL;
    }
    return listed;
}

/* The windows whose palettes the frame realises, the toplevel last when
 * the list does not name it, made to exist once all are found; the record
 * is unchanged on an error. */
static int WmColormapWindows(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return ListColormapWindows(interp, win, wmPtr);
    int n;
    Arg *paths;
    Arg copy = LangArgCopy(values[0]); /* split apart: the caller's value keeps its form */
    Zel_ListElements(interp, copy, &n, &paths);
    QvWindow **list = (QvWindow **)Zel_MemAlloc((long)((n + 1) * sizeof(QvWindow *)));
    int hasToplevel = 0;
    for (int i = 0; i < n; i++) {
        list[i] = ColormapWindow(interp, paths[i], win);
        if (list[i] == NULL) {
            Zel_MemFree(list);
            LangArgFree(copy);
            return ZEL_ERROR;
        }
        hasToplevel |= list[i] == win;
    }
    LangArgFree(copy);
    if (MakeExistHolding(interp, win, list, n) != ZEL_OK) {
        Zel_MemFree(list);
        return ZEL_ERROR;
    }
    for (int i = 0; i < n; i++)
        if (list[i] != win) list[i]->flags |= QV_WM_COLORMAP_WINDOW;
    wmPtr->flags |= QV_WM_COLORMAPS_EXPLICIT;
    wmPtr->flags &= ~QV_WM_ADDED_TOPLEVEL_COLORMAP;
    if (!hasToplevel) {
        list[n++] = win;
        wmPtr->flags |= QV_WM_ADDED_TOPLEVEL_COLORMAP;
    }
    Zel_MemFree(wmPtr->cmapList);
    wmPtr->cmapList = list;
    wmPtr->cmapCount = n;
    if (wmPtr->frame != NULL) WmRealizePalettes(wmPtr->frame->handle, WM_REALIZEPALETTE, wmPtr == OS2WmListHead);
    return ZEL_OK;
}

/* The command that started the application: the value and its words;
 * an undefined value clears both.  Only stored. */
static int WmCommand(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        if (wmPtr->cmdArg != NULL) Zel_SetResultValue(interp, wmPtr->cmdArg);
        return ZEL_OK;
    }
    WmFreeCommand(wmPtr);
    if (LangValueIsUndef(values[0])) return ZEL_OK;
    int n;
    Arg *words;
    Arg split = LangArgCopy(values[0]);
    Zel_ListElements(interp, split, &n, &words);
    wmPtr->cmdArgv = (char **)Zel_MemAlloc((long)((n + 1) * sizeof(char *)));
    for (int i = 0; i < n; i++) wmPtr->cmdArgv[i] = CopyText(LangValueToString(words[i]));
    wmPtr->cmdArgc = n;
    LangArgFree(split);
    wmPtr->cmdArg = LangArgCopy(values[0]);
    return ZEL_OK;
}

/* Normal state again, unless the toplevel is another's icon window. */
static int WmDeiconifyCmd(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int, Arg *) {
    if (wmPtr->iconFor != NULL) return WmError(interp, MSG_DEICONIFY_ICON, win->pathName, IconForName(wmPtr));
    WmDeiconify(win);
    return ZEL_OK;
}

/* Is text a prefix (at least one letter) of word? */
static int IsPrefix(const char *text, const char *word) {
    size_t length = strlen(text);
    return length > 0 && strncmp(text, word, length) == 0;
}

/* active or passive (any prefix).  Only stored. */
static int WmFocusModel(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return TextResult(interp, wmPtr->input ? "passive" : "active");
    const char *text = LangValueToString(values[0]);
    if (IsPrefix(text, "active"))
        wmPtr->input = 0;
    else if (IsPrefix(text, "passive"))
        wmPtr->input = 1;
    else
        return WmError(interp, MSG_FOCUSMODEL, text);
    return ZEL_OK;
}

/* The frame's id, all of it: ids are as wide as a pointer here. */
static int WmFrame(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int, Arg *) {
    if (MakeExistHolding(interp, win, &win, 1) != ZEL_OK) return ZEL_ERROR;
    unsigned long id = wmPtr->frame != NULL ? (unsigned long)OS2_XID(wmPtr->frame) : (unsigned long)win->window;
    char text[32];
    snprintf(text, sizeof text, "0x%lx", id);
    return TextResult(interp, text);
}

/* The size in grid units when gridded: the base counts as the requested
 * grid size. */
static int GridUnits(QvWmInfo *wmPtr, int size, int reqSize, int reqGrid, int inc) {
    return WmIsGridded(wmPtr) ? reqGrid + (size - reqSize) / inc : size;
}

/* The size (in grid units when gridded) and position as a geometry
 * string; setting one moves and sizes the frame at idle, an empty one
 * forgets the requested size. */
static int WmGeometry(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        char text[80];
        snprintf(text, sizeof text, "%dx%d%c%d%c%d",
                 GridUnits(wmPtr, win->changes.width, win->reqWidth, wmPtr->reqGridWidth, wmPtr->widthInc),
                 GridUnits(wmPtr, win->changes.height, win->reqHeight, wmPtr->reqGridHeight, wmPtr->heightInc),
                 (wmPtr->flags & QV_WM_NEGATIVE_X) ? '-' : '+', wmPtr->x,
                 (wmPtr->flags & QV_WM_NEGATIVE_Y) ? '-' : '+', wmPtr->y);
        return TextResult(interp, text);
    }
    if (IsEmpty(values[0])) {
        wmPtr->width = wmPtr->height = -1;
        return Update(wmPtr);
    }
    return WmParseGeometry(interp, LangValueToString(values[0]), win);
}

/* The grid the toplevel is sized in: base size in units and the two
 * increments; an empty first word ends gridding. */
static int WmGrid(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        if (WmIsGridded(wmPtr))
            Zel_IntResults(interp, 4, 0, wmPtr->reqGridWidth, wmPtr->reqGridHeight, wmPtr->widthInc, wmPtr->heightInc);
        return ZEL_OK;
    }
    if (IsEmpty(values[0])) {
        if (wmPtr->gridWin != NULL) Qv_UnsetGrid(wmPtr->gridWin);
        return Update(wmPtr);
    }
    static const WmMessage negative[4] = {MSG_BASE_WIDTH, MSG_BASE_HEIGHT, MSG_WIDTH_INC, MSG_HEIGHT_INC};
    int n[4];
    if (GetInts(interp, values, 4, n) != ZEL_OK) return ZEL_ERROR;
    for (int i = 0; i < 4; i++)
        if (n[i] < 0) return WmError(interp, negative[i]);
    /* sizes are divided by the increments */
    if (n[2] == 0) return WmError(interp, MSG_WIDTH_INC_ZERO);
    if (n[3] == 0) return WmError(interp, MSG_HEIGHT_INC_ZERO);
    Qv_SetGrid(win, n[0], n[1], n[2], n[3]);
    return Update(wmPtr);
}

/* group and transient: a related window, kept as its id and path name
 * (with a hint flag, for the group). */
static int WindowLink(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values, Window *idPtr,
                      char **namePtr, long hint) {
    if (count == 0) return TextResult(interp, *namePtr);
    QvWindow *other = NULL;
    if (!IsEmpty(values[0]) && (other = ExistingWindow(interp, values[0], win)) == NULL) return ZEL_ERROR;
    *idPtr = other != NULL ? other->window : None;
    StoreText(namePtr, other != NULL ? other->pathName : NULL);
    SetBits(&wmPtr->hintFlags, hint, other != NULL);
    return ZEL_OK;
}

/* The leader of the toplevel's group.  Only stored. */
static int WmGroup(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    return WindowLink(interp, win, wmPtr, count, values, &wmPtr->windowGroup, &wmPtr->leaderName,
                      QV_WindowGroupHint);
}

/* The icon bitmap or mask: the record's field and its hint flag. */
static int IconBitmap(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values, Pixmap *field,
                      long hint) {
    if (count == 0) {
        if (wmPtr->hintFlags & hint) TextResult(interp, Qv_NameOfBitmap(win->display, *field));
        return ZEL_OK;
    }
    Pixmap bitmap = None;
    if (!IsEmpty(values[0])) {
        bitmap = Qv_GetBitmap(interp, win, Qv_InternString(LangValueToString(values[0])));
        if (bitmap == None) return ZEL_ERROR;
    }
    if ((wmPtr->hintFlags & hint) && *field != None) Qv_FreeBitmap(win->display, *field);
    *field = bitmap;
    SetBits(&wmPtr->hintFlags, hint, bitmap != None);
    return ZEL_OK;
}

/* The icon's bitmap.  Only stored: the frame keeps the library's icon. */
static int WmIconBitmap(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    return IconBitmap(interp, win, wmPtr, count, values, &wmPtr->iconPixmap, QV_IconPixmapHint);
}

/* The icon's mask.  Only stored. */
static int WmIconMask(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    return IconBitmap(interp, win, wmPtr, count, values, &wmPtr->iconMask, QV_IconMaskHint);
}

/* Iconic state: the frame minimised, the client unmapped; refused for
 * override-redirect and transient toplevels and icon windows. */
static int WmIconifyCmd(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int, Arg *) {
    if (win->atts.override_redirect) return WmError(interp, MSG_ICONIFY_OVERRIDE, win->pathName);
    if (wmPtr->master != None) return WmError(interp, MSG_ICONIFY_TRANSIENT, win->pathName);
    if (wmPtr->iconFor != NULL) return WmError(interp, MSG_ICONIFY_ICON, win->pathName, IconForName(wmPtr));
    WmIconify(win);
    return ZEL_OK;
}

/* The icon's name.  Only stored. */
static int WmIconName(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return TextResult(interp, wmPtr->iconName);
    wmPtr->iconName = Qv_InternString(LangValueToString(values[0]));
    return ZEL_OK;
}

/* Where the icon goes; an empty first word clears it.  Only stored. */
static int WmIconPosition(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        if (wmPtr->hintFlags & QV_IconPositionHint) Zel_IntResults(interp, 2, 0, wmPtr->iconX, wmPtr->iconY);
        return ZEL_OK;
    }
    if (IsEmpty(values[0])) {
        wmPtr->hintFlags &= ~QV_IconPositionHint;
        return ZEL_OK;
    }
    int n[2];
    if (GetInts(interp, values, 2, n) != ZEL_OK) return ZEL_ERROR;
    wmPtr->iconX = n[0];
    wmPtr->iconY = n[1];
    wmPtr->hintFlags |= QV_IconPositionHint;
    return ZEL_OK;
}

/* The current icon window stops being one: it stays withdrawn. */
static void DropIconWindow(QvWmInfo *wmPtr) {
    if (wmPtr->icon == NULL) return;
    QvWmInfo *iconWm = wmPtr->icon->wmInfoPtr;
    iconWm->iconFor = NULL;
    iconWm->withdrawn = 1;
    iconWm->initialState = WithdrawnState;
    wmPtr->icon = NULL;
    wmPtr->iconWindow = None;
    wmPtr->hintFlags &= ~QV_IconWindowHint;
}

/* The toplevel that serves as this one's icon; an empty word releases it
 * (withdrawn).  A mapped icon window cannot be withdrawn on this
 * platform: the link is made and the error reports it. */
static int WmIconWindow(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return TextResult(interp, wmPtr->icon != NULL ? wmPtr->icon->pathName : NULL);
    if (IsEmpty(values[0])) {
        DropIconWindow(wmPtr);
        return ZEL_OK;
    }
    QvWindow *icon = Qv_NameToWindow(interp, LangValueToString(values[0]), win);
    if (icon == NULL) return ZEL_ERROR;
    if (!(icon->flags & QV_TOP_LEVEL)) return WmError(interp, MSG_ICONWINDOW_NOT_TOP, icon->pathName);
    if (MakeExistHolding(interp, win, &icon, 1) != ZEL_OK) return ZEL_ERROR;
    QvWmInfo *iconWm = icon->wmInfoPtr;
    if (iconWm->iconFor != NULL && iconWm->iconFor != win)
        return WmError(interp, MSG_ICONWINDOW_TAKEN, icon->pathName, IconForName(iconWm));
    DropIconWindow(wmPtr);
    iconWm->iconFor = win;
    wmPtr->icon = icon;
    wmPtr->iconWindow = icon->window;
    wmPtr->hintFlags |= QV_IconWindowHint;
    if ((icon->flags & QV_MAPPED) && XWithdrawWindow(icon->display, icon->window, icon->screenNum) == 0)
        return WmError(interp, MSG_WITHDRAW_FAILED);
    return ZEL_OK;
}

/* maxsize and minsize: the record's limit fields, read back through get. */
static int SizeLimit(LangInterp *interp, QvWmInfo *wmPtr, int count, Arg *values, int *widthPtr, int *heightPtr,
                     void (*get)(QvWmInfo *, int *, int *)) {
    int n[2];
    if (count == 0) {
        get(wmPtr, &n[0], &n[1]);
        Zel_IntResults(interp, 2, 0, n[0], n[1]);
        return ZEL_OK;
    }
    if (GetInts(interp, values, 2, n) != ZEL_OK) return ZEL_ERROR;
    *widthPtr = n[0];
    *heightPtr = n[1];
    return Update(wmPtr);
}

/* The largest client size the user may give (grid units when gridded). */
static int WmMaxSize(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    return SizeLimit(interp, wmPtr, count, values, &wmPtr->maxWidth, &wmPtr->maxHeight, WmGetMaxSize);
}

/* The smallest client size the user may give (grid units when gridded). */
static int WmMinSize(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    return SizeLimit(interp, wmPtr, count, values, &wmPtr->minWidth, &wmPtr->minHeight, WmGetMinSize);
}

/* overrideredirect and saveunder: a boolean window attribute. */
static int BooleanAttribute(LangInterp *interp, QvWindow *win, int count, Arg *values, Bool *field,
                            unsigned long mask) {
    if (count == 0) {
        Zel_IntResults(interp, 1, 0, *field ? 1 : 0);
        return ZEL_OK;
    }
    int on;
    if (Zel_ValueGetBoolean(interp, values[0], &on) != ZEL_OK) return ZEL_ERROR;
    XSetWindowAttributes atts;
    memset(&atts, 0, sizeof atts);
    atts.override_redirect = atts.save_under = on ? True : False;
    Qv_ChangeWindowAttributes(win, mask, &atts);
    return ZEL_OK;
}

/* Whether the frame has decorations; taken at the first map. */
static int WmOverrideRedirect(LangInterp *interp, QvWindow *win, QvWmInfo *, int count, Arg *values) {
    return BooleanAttribute(interp, win, count, values, &win->atts.override_redirect, CWOverrideRedirect);
}

/* The save-under attribute; no effect on PM. */
static int WmSaveUnder(LangInterp *interp, QvWindow *win, QvWmInfo *, int count, Arg *values) {
    return BooleanAttribute(interp, win, count, values, &win->atts.save_under, CWSaveUnder);
}

/* positionfrom and sizefrom: who chose the position or size, the user or
 * the program, as a pair of size-hint flags. */
static int WhoChose(LangInterp *interp, QvWmInfo *wmPtr, int count, Arg *values, long user, long program) {
    if (count == 0)
        return TextResult(interp, (wmPtr->sizeHintsFlags & user)      ? "user"
                                  : (wmPtr->sizeHintsFlags & program) ? "program"
                                                                      : NULL);
    const char *text = LangValueToString(values[0]);
    long chosen = 0;
    if (text[0] != '\0') {
        if (IsPrefix(text, "user"))
            chosen = user;
        else if (IsPrefix(text, "program"))
            chosen = program;
        else
            return WmError(interp, MSG_FROM, text);
    }
    wmPtr->sizeHintsFlags = (wmPtr->sizeHintsFlags & ~(user | program)) | chosen;
    return Update(wmPtr);
}

/* Who chose the position: user, program, or nobody. */
static int WmPositionFrom(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    return WhoChose(interp, wmPtr, count, values, QV_USPosition, QV_PPosition);
}

/* Who chose the size: user, program, or nobody. */
static int WmSizeFrom(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    return WhoChose(interp, wmPtr, count, values, QV_USSize, QV_PSize);
}

/* The handler of a protocol, or NULL. */
static QvWmProtocolHandler *FindHandler(QvWmInfo *wmPtr, Atom protocol) {
    for (QvWmProtocolHandler *handler = wmPtr->protPtr; handler != NULL; handler = handler->nextPtr)
        if (handler->protocol == protocol) return handler;
    return NULL;
}

/* The protocols with handlers, one protocol's handler, or a new handler
 * (an empty command removes it). */
static int WmProtocol(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        for (QvWmProtocolHandler *handler = wmPtr->protPtr; handler != NULL; handler = handler->nextPtr)
            Zel_AppendElement(interp, Qv_GetAtomName(win, handler->protocol));
        return ZEL_OK;
    }
    Atom protocol = Qv_InternAtom(win, LangValueToString(values[0]));
    if (count == 2) {
        WmSetProtocolHandler(interp, wmPtr, protocol, values[1]);
        return ZEL_OK;
    }
    QvWmProtocolHandler *handler = FindHandler(wmPtr, protocol);
    if (handler != NULL) {
        Arg command = LangCallbackArg(handler->command);
        Zel_SetResultValue(interp, command);
        Zel_ValueRefDecr(command);
    }
    return ZEL_OK;
}

/* The record of a released window survives until its map at idle; a window
 * destroyed before then is not mapped. */
static void WmMapToplevelProc(void *clientData) {
    QvWmInfo *wmPtr = (QvWmInfo *)clientData;
    if (wmPtr->winPtr != NULL) Qv_MapWindow(wmPtr->winPtr);
    Zel_Release(wmPtr);
}

/* Makes a window that is no toplevel into one.  Only a window whose
 * platform window does not exist yet can be: an existing one would have to
 * be moved to the desktop, which this port cannot do.  A window inside it
 * that gridded the toplevel above grids the new one. */
static int ReleaseWindow(LangInterp *interp, QvWindow *win) {
    if (win->mainPtr->winPtr == win) return WmError(interp, MSG_RELEASE_MAIN);
    if (win->window != None) return WmError(interp, MSG_RELEASE_EXISTING, win->pathName);
    int grid[4];
    QvWindow *gridWin = WmTakeGriddingInside(win, grid);
    win->atts.event_mask |= StructureNotifyMask;
    win->dirtyAtts |= CWBorderPixel;
    win->flags |= QV_TOP_LEVEL;
    QvWmNewWindow(win);
    if (gridWin != NULL) Qv_SetGrid(gridWin, grid[0], grid[1], grid[2], grid[3]);
    if (win->wmInfoPtr == NULL) return ZEL_OK;
    Zel_Preserve(win->wmInfoPtr);
    Zel_DoWhenIdle(WmMapToplevelProc, win->wmInfoPtr);
    return ZEL_OK;
}

/* Makes a window that is no toplevel into one; a toplevel is refused. */
static int WmRelease(LangInterp *interp, QvWindow *win, QvWmInfo *, int, Arg *) {
    if (!(win->flags & QV_TOP_LEVEL)) return ReleaseWindow(interp, win);
    return WmError(interp, MSG_ALREADY_TOPLEVEL, win->pathName);
}

/* Whether the user may change the width and the height. */
static int WmResizable(LangInterp *interp, QvWindow *, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) {
        Zel_IntResults(interp, 2, 0, !(wmPtr->flags & QV_WM_WIDTH_NOT_RESIZABLE),
                       !(wmPtr->flags & QV_WM_HEIGHT_NOT_RESIZABLE));
        return ZEL_OK;
    }
    int width, height;
    if (Zel_ValueGetBoolean(interp, values[0], &width) != ZEL_OK ||
        Zel_ValueGetBoolean(interp, values[1], &height) != ZEL_OK)
        return ZEL_ERROR;
    wmPtr->flags = (wmPtr->flags & ~(QV_WM_WIDTH_NOT_RESIZABLE | QV_WM_HEIGHT_NOT_RESIZABLE)) |
                   (width ? 0 : QV_WM_WIDTH_NOT_RESIZABLE) | (height ? 0 : QV_WM_HEIGHT_NOT_RESIZABLE);
    return Update(wmPtr);
}

/* icon, withdrawn, normal or iconic. */
static int WmState(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int, Arg *) {
    if (wmPtr->iconFor != NULL) return TextResult(interp, "icon");
    if (wmPtr->withdrawn) return TextResult(interp, "withdrawn");
    if ((win->flags & QV_MAPPED) ||
        ((wmPtr->flags & QV_WM_NEVER_MAPPED) && wmPtr->initialState == NormalState))
        return TextResult(interp, "normal");
    return TextResult(interp, "iconic");
}

/* The title (the window's name until one is set); a new one shows in the
 * frame and, cut to fit, in the task list. */
static int WmTitle(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    if (count == 0) return TextResult(interp, wmPtr->titleUid != NULL ? wmPtr->titleUid : win->nameUid);
    wmPtr->titleUid = Qv_InternString(LangValueToString(values[0]));
    if (wmPtr->frame == NULL) return ZEL_OK;
    WmSetTaskTitle(wmPtr);
    WinSetWindowText(wmPtr->frame->handle, wmPtr->titleUid);
    return ZEL_OK;
}

/* One switch for the whole process; nothing else reads it. */
static int wmTracing = 0;

/* The master decides the frame's decorations at the first map. */
static int WmTransient(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int count, Arg *values) {
    return WindowLink(interp, win, wmPtr, count, values, &wmPtr->master, &wmPtr->masterWindowName, 0);
}

/* Withdrawn state: frame and task entry hidden; refused for icon windows. */
static int WmWithdraw(LangInterp *interp, QvWindow *win, QvWmInfo *wmPtr, int, Arg *) {
    if (wmPtr->iconFor != NULL) return WmError(interp, MSG_WITHDRAW_ICON, win->pathName, IconForName(wmPtr));
    wmPtr->initialState = WithdrawnState;
    wmPtr->withdrawn = 1;
    if (!(wmPtr->flags & QV_WM_NEVER_MAPPED)) QvWmUnmapWindow(win);
    return ZEL_OK;
}

/* ---- the table ---- */

/* Accepted word counts after the window, as a bit set. */
#define N(n) (1u << (n))

typedef struct WmSubcommand {
    const char *name;
    int minLength; /* letters that must be typed */
    const char *usage; /* after "wrong # arguments: must be \"" and the command's name */
    unsigned counts;
    WmProc *proc;
} WmSubcommand;

static const WmSubcommand wmSubcommands[] = {
    {"tracing", 3, " tracing ?boolean?\"", 0, NULL},
    {"aspect", 1, " aspect window ?minNumer minDenom maxNumer maxDenom?\"", N(0) | N(4), WmAspect},
    {"capture", 1, "", ~0u, WmCapture},
    {"client", 2, " client window ?name?\"", N(0) | N(1), WmClient},
    {"colormapwindows", 3, " colormapwindows window ?windowList?\"", N(0) | N(1), WmColormapWindows},
    {"command", 3, " command window ?value?\"", N(0) | N(1), WmCommand},
    {"deiconify", 1, " deiconify window\"", N(0), WmDeiconifyCmd},
    {"focusmodel", 2, " focusmodel window ?active|passive?\"", N(0) | N(1), WmFocusModel},
    {"frame", 2, " frame window\"", N(0), WmFrame},
    {"geometry", 2, " geometry window ?newGeometry?\"", N(0) | N(1), WmGeometry},
    {"grid", 3, " grid window ?baseWidth baseHeight widthInc heightInc?\"", N(0) | N(4), WmGrid},
    {"group", 3, " group window ?pathName?\"", N(0) | N(1), WmGroup},
    {"iconbitmap", 5, " iconbitmap window ?bitmap?\"", N(0) | N(1), WmIconBitmap},
    {"iconify", 5, " iconify window\"", N(0), WmIconifyCmd},
    {"iconmask", 5, " iconmask window ?bitmap?\"", N(0) | N(1), WmIconMask},
    {"iconname", 5, " iconname window ?newName?\"", N(0) | N(1), WmIconName},
    {"iconposition", 5, " iconposition window ?x y?\"", N(0) | N(2), WmIconPosition},
    {"iconwindow", 5, " iconwindow window ?pathName?\"", N(0) | N(1), WmIconWindow},
    {"maxsize", 2, " maxsize window ?width height?\"", N(0) | N(2), WmMaxSize},
    {"minsize", 2, " minsize window ?width height?\"", N(0) | N(2), WmMinSize},
    {"overrideredirect", 1, " overrideredirect window ?boolean?\"", N(0) | N(1), WmOverrideRedirect},
    {"positionfrom", 2, " positionfrom window ?user/program?\"", N(0) | N(1), WmPositionFrom},
    {"protocol", 2, " protocol window ?name? ?command?\"", N(0) | N(1) | N(2), WmProtocol},
    {"release", 1, "", ~0u, WmRelease},
    {"resizable", 3, " resizable window ?width height?\"", N(0) | N(2), WmResizable},
    {"saveunder", 1, " saveunder window ?boolean?\"", N(0) | N(1), WmSaveUnder},
    {"sizefrom", 2, " sizefrom window ?user|program?\"", N(0) | N(1), WmSizeFrom},
    {"state", 2, " state window\"", N(0), WmState},
    {"title", 2, " title window ?newTitle?\"", N(0) | N(1), WmTitle},
    {"transient", 4, " transient window ?master?\"", N(0) | N(1), WmTransient},
    {"withdraw", 1, " withdraw window\"", N(0), WmWithdraw},
};

#define WM_COUNT ((int)(sizeof wmSubcommands / sizeof wmSubcommands[0]))

/* The row a typed subcommand names, or NULL: the first row whose name the
 * word begins with at least the row's shortest prefix. */
static const WmSubcommand *LookupSubcommand(Arg word) {
    const char *text = LangValueToString(word);
    for (int i = 0; i < WM_COUNT; i++)
        if (QvWordIsPrefix(text, wmSubcommands[i].name, wmSubcommands[i].minLength)) return &wmSubcommands[i];
    return NULL;
}

/* The error of too few words for any subcommand. */
static int ArgsError(LangInterp *interp, Arg *argv) {
    Zel_WrongArgsMessage(interp, 1, argv, "option window ?arg ...?");
    return ZEL_ERROR;
}

/* The usage error of a subcommand given the wrong number of words. */
static int UsageError(LangInterp *interp, Arg *argv, const WmSubcommand *row) {
    return WmError(interp, MSG_USAGE, LangValueToString(argv[0]), row->usage);
}

/* wm tracing ?boolean?: takes no window, but the Perl dispatch puts the
 * widget it was called on behind the subcommand; that word is skipped. */
static int WmTracingCmd(LangInterp *interp, int argc, Arg *argv, const WmSubcommand *row) {
    int first = argc > 2 && LangValueToString(argv[2])[0] == '.' ? 3 : 2;
    if (argc - first > 1) return UsageError(interp, argv, row);
    if (argc == first) return TextResult(interp, wmTracing ? "on" : "off");
    return Zel_ValueGetBoolean(interp, argv[first], &wmTracing);
}

/* wm option window ?arg ...?: the toplevel's window-manager settings. */
int Qv_WmCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) return ArgsError(interp, argv);
    const WmSubcommand *row = LookupSubcommand(argv[1]);
    /* the words are counted first: "wm window" names no subcommand, and
     * only tracing goes without a window */
    if (argc < 3 && (row == NULL || row->proc != NULL)) return ArgsError(interp, argv);
    if (row == NULL) return WmError(interp, MSG_UNKNOWN, LangValueToString(argv[1]));
    if (row->proc == NULL) return WmTracingCmd(interp, argc, argv, row);
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), (QvWindow *)clientData);
    if (win == NULL) return ZEL_ERROR;
    if (!(win->flags & QV_TOP_LEVEL) && row->proc != WmRelease)
        return WmError(interp, MSG_NOT_TOPLEVEL, win->pathName);
    int count = argc - 3;
    if (count >= 32 || !(row->counts & N(count))) return UsageError(interp, argv, row);
    return row->proc(interp, win, win->wmInfoPtr, count, argv + 3);
}
