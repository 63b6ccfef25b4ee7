/*
 * The geometry that passes between a toplevel and its frame.  Requests go
 * one way at idle (WmUpdateGeometryInfo turns the toplevel's requested size
 * and the record's position into a frame rectangle); the user's moves and
 * resizes come back the other way (WmFrameMoved makes them the toplevel's
 * geometry and reports them as ConfigureNotify).  Gridding, the track limits
 * the frame asks for while the user drags it, geometry strings, and the
 * root-coordinate services live here too.
 *
 * Frames are PM desktop windows: their PM y is the screen height less their
 * X top edge less their height.
 */
#include <stdlib.h>
#include <string.h>
#include "os2Wm.h"

/* Is the toplevel gridded (sizes in grid units above a base)? */
int WmIsGridded(const QvWmInfo *wmPtr) { return (wmPtr->sizeHintsFlags & QV_PBaseSize) != 0; }

/* Queues the geometry update at idle, once, and never before the first
 * map (which runs it itself). */
void WmScheduleUpdate(QvWmInfo *wmPtr) {
    if (wmPtr->flags & (QV_WM_NEVER_MAPPED | QV_WM_UPDATE_PENDING)) return;
    Zel_DoWhenIdle(WmUpdateGeometryInfo, wmPtr->winPtr);
    wmPtr->flags |= QV_WM_UPDATE_PENDING;
}

/* The client size the toplevel is to have: the requested size (in grid
 * units when gridded), else what its contents ask for; at least 1. */
static int WantedSize(QvWmInfo *wmPtr, int requested, int reqGrid, int inc, int reqSize) {
    long long size = reqSize;
    if (requested != -1) size = WmIsGridded(wmPtr) ? reqSize + ((long long)requested - reqGrid) * inc : requested;
    return Qv_ClampSize(size); /* in the coordinate range, so that the frame's sums stay in range too */
}

/* Sets the frame's rectangle for a client size and position, marked as
 * the toolkit's own change so that the frame's notification is not taken
 * as the user's. */
static void PlaceFrame(QvWmInfo *wmPtr, int x, int y, int width, int height, ULONG swpFlags) {
    int frameHeight = height + wmPtr->decorHeight + wmPtr->menuHeight;
    wmPtr->flags |= QV_WM_SYNC_PENDING;
    WinSetWindowPos(wmPtr->frame->handle, HWND_TOP, x, (LONG)OS2Screen.height - y - frameHeight,
                    width + wmPtr->decorWidth, frameHeight, swpFlags);
    wmPtr->flags &= ~QV_WM_SYNC_PENDING;
}

/* Moves and sizes a menubar inside the frame, above the client; 0 when the
 * toplevel died in the menubar's bindings. */
static int FitMenubar(QvWmInfo *wmPtr, int width) {
    QvWindow *menubar = wmPtr->menubar;
    Qv_MoveResizeWindow(menubar, wmPtr->borderLeft, wmPtr->topDecoration - wmPtr->menuHeight, width,
                        wmPtr->menuHeight);
    return wmPtr->winPtr != NULL;
}

/*
 * The idle geometry update: works out the toplevel's size and position and
 * gives them to the frame (or, while the frame is being made, only to the
 * window record).  The record is held across the work: a binding fired by
 * the menubar's move may destroy the toplevel, which ends the update.
 */
void WmUpdateGeometryInfo(void *clientData) {
    QvWindow *win = (QvWindow *)clientData;
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL) return;
    wmPtr->flags &= ~QV_WM_UPDATE_PENDING;
    int width = WantedSize(wmPtr, wmPtr->width, wmPtr->reqGridWidth, wmPtr->widthInc, win->reqWidth);
    int height = WantedSize(wmPtr, wmPtr->height, wmPtr->reqGridHeight, wmPtr->heightInc, win->reqHeight);
    int x = Qv_ClampCoord(wmPtr->x), y = Qv_ClampCoord(wmPtr->y);
    if (wmPtr->flags & QV_WM_NEGATIVE_X)
        x = Qv_ClampCoord((long long)OS2Screen.width - wmPtr->x - (width + wmPtr->decorWidth));
    if (wmPtr->flags & QV_WM_NEGATIVE_Y)
        y = Qv_ClampCoord((long long)OS2Screen.height - wmPtr->y - (height + wmPtr->decorHeight + wmPtr->menuHeight));
    Zel_Preserve(wmPtr);
    if ((wmPtr->flags & QV_WM_MOVE_PENDING) || width != wmPtr->configWidth || height != wmPtr->configHeight) {
        wmPtr->configWidth = width;
        wmPtr->configHeight = height;
        if (wmPtr->flags & QV_WM_CREATE_PENDING) {
            win->changes.x = x;
            win->changes.y = y;
            win->changes.width = width;
            win->changes.height = height;
        } else if (wmPtr->frame != NULL) {
            PlaceFrame(wmPtr, x, y, width, height, SWP_MOVE | SWP_SIZE);
        }
    } else if (wmPtr->menubar != NULL && wmPtr->frame != NULL &&
               (wmPtr->menubar->changes.width != win->changes.width ||
                wmPtr->menubar->changes.height != wmPtr->menuHeight)) {
        if (FitMenubar(wmPtr, win->changes.width))
            PlaceFrame(wmPtr, 0, 0, win->changes.width, win->changes.height, SWP_SIZE);
    }
    Zel_Release(wmPtr);
}

/* ---- geometry strings ---- */

/* Reads an unsigned decimal number that must start with a digit. */
static int ReadNumber(const char **textPtr, int *valuePtr) {
    const char *p = *textPtr;
    if (*p < '0' || *p > '9') return 0;
    char *end;
    *valuePtr = (int)strtol(p, &end, 10);
    *textPtr = end;
    return 1;
}

/* Reads one offset, "+" or "-" followed by a signed number; *negative says
 * which sign introduced it. */
static int ReadOffset(const char **textPtr, int *valuePtr, int *negative) {
    const char *p = *textPtr;
    if (*p != '+' && *p != '-') return 0;
    *negative = *p == '-';
    p++;
    int sign = 1;
    if (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
    if (!ReadNumber(&p, valuePtr)) return 0;
    *valuePtr *= sign;
    *textPtr = p;
    return 1;
}

/*
 * Applies "=WIDTHxHEIGHT+X+Y" (each part optional) to the toplevel's
 * record and schedules an update; 1 with "bad geometry specifier" for
 * anything else.
 */
int WmParseGeometry(LangInterp *interp, const char *text, QvWindow *win) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    const char *p = text;
    int width = wmPtr->width, height = wmPtr->height, x = wmPtr->x, y = wmPtr->y;
    int flags = wmPtr->flags, negX = 0, negY = 0;
    if (*p == '=') p++;
    if (*p >= '0' && *p <= '9') {
        if (!ReadNumber(&p, &width) || *p++ != 'x' || !ReadNumber(&p, &height)) goto error;
    }
    if (*p != '\0') {
        if (!ReadOffset(&p, &x, &negX) || !ReadOffset(&p, &y, &negY) || *p != '\0') goto error;
        flags = (flags & ~(QV_WM_NEGATIVE_X | QV_WM_NEGATIVE_Y)) | (negX ? QV_WM_NEGATIVE_X : 0) |
                (negY ? QV_WM_NEGATIVE_Y : 0);
        if (!(wmPtr->sizeHintsFlags & (QV_USPosition | QV_PPosition))) wmPtr->sizeHintsFlags |= QV_USPosition;
    }
    if (x != wmPtr->x || y != wmPtr->y ||
        (flags & (QV_WM_NEGATIVE_X | QV_WM_NEGATIVE_Y)) != (wmPtr->flags & (QV_WM_NEGATIVE_X | QV_WM_NEGATIVE_Y)))
        flags |= QV_WM_MOVE_PENDING;
    wmPtr->width = width;
    wmPtr->height = height;
    wmPtr->x = x;
    wmPtr->y = y;
    wmPtr->flags = flags;
    WmScheduleUpdate(wmPtr);
    return ZEL_OK;
error:
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad geometry specifier \"", text, "\"", NULL);
    return ZEL_ERROR;
}

/* ---- the user's moves and resizes ---- */

/* A size the user gave the frame as the requested size: in grid units when
 * gridded. */
static int RequestedFromSize(QvWmInfo *wmPtr, int size, int reqSize, int inc, int reqGrid) {
    if (!WmIsGridded(wmPtr)) return size;
    int units = (size - reqSize) / inc + reqGrid;
    return units < 0 ? 0 : units;
}

/* Queues the ConfigureNotify of a window's recorded geometry. */
static void QueueConfigure(QvWindow *win, int x, int y, int width, int height) {
    XEvent event;
    WmStartEvent(&event, ConfigureNotify, win);
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    event.xconfigure.border_width = win->changes.border_width;
    event.xconfigure.above = win->changes.stack_mode == Above ? win->changes.sibling : None;
    event.xconfigure.override_redirect = win->atts.override_redirect;
    Qv_QueueWindowEvent(&event, ZEL_QUEUE_TAIL);
}

/* Takes a frame change the user made as the toplevel's requested geometry. */
static void TakeUserChange(QvWmInfo *wmPtr, const SWP *pos, int width, int height) {
    QvWindow *win = wmPtr->winPtr;
    if (width != win->changes.width || height != win->changes.height) {
        if (wmPtr->width != -1 || width != win->reqWidth)
            wmPtr->width = RequestedFromSize(wmPtr, width, win->reqWidth, wmPtr->widthInc, wmPtr->reqGridWidth);
        if (wmPtr->height != -1 || height != win->reqHeight)
            wmPtr->height =
                RequestedFromSize(wmPtr, height, win->reqHeight, wmPtr->heightInc, wmPtr->reqGridHeight);
    }
    wmPtr->configWidth = width;
    wmPtr->configHeight = height;
    wmPtr->x = (int)pos->x;
    wmPtr->y = (int)(OS2Screen.height - pos->y - pos->cy);
    wmPtr->flags &= ~(QV_WM_NEGATIVE_X | QV_WM_NEGATIVE_Y);
}

/*
 * The frame moved, was resized, minimised or restored (WM_WINDOWPOSCHANGED):
 * the user's minimising iconifies, restoring deiconifies; otherwise the client is
 * fitted into the frame, the toplevel's record takes the client's screen
 * geometry, and ConfigureNotify tells the toplevel (and its menubar).
 */
void WmFrameMoved(QvWindow *win, const SWP *newPos) {
    QvWmInfo *wmPtr = win->wmInfoPtr;
    if (wmPtr == NULL || wmPtr->frame == NULL) return;
    SWP pos;
    if (!WinQueryWindowPos(wmPtr->frame->handle, &pos)) return;
    if (pos.fl & SWP_MINIMIZE) {
        /* only the user's minimising iconifies: the toolkit's own moves of a
         * minimised frame (a deiconify placing it first) leave the state */
        if (wmPtr->initialState == NormalState && !(wmPtr->flags & QV_WM_SYNC_PENDING)) WmIconify(win);
        return;
    }
    if (wmPtr->initialState == IconicState ||
        (wmPtr->initialState == WithdrawnState && newPos != NULL && (newPos->fl & SWP_RESTORE))) {
        Zel_Preserve(win); /* the map's bindings may destroy the toplevel */
        WmDeiconify(win);
        int gone = win->wmInfoPtr != wmPtr;
        Zel_Release(win);
        if (gone) return;
    }
    int width = (int)pos.cx - wmPtr->decorWidth;
    int height = (int)pos.cy - wmPtr->decorHeight - wmPtr->menuHeight;
    if (!(wmPtr->flags & QV_WM_SYNC_PENDING)) TakeUserChange(wmPtr, &pos, width, height);
    int top = (int)(OS2Screen.height - pos.y - pos.cy);
    win->changes.x = (int)pos.x + wmPtr->borderLeft;
    win->changes.y = top + wmPtr->topDecoration;
    win->changes.width = width;
    win->changes.height = height;
    WinSetWindowPos(OS2_DRAWABLE(win->window)->handle, HWND_TOP, wmPtr->borderLeft,
                    pos.cy - wmPtr->topDecoration - height, width, height, SWP_MOVE | SWP_SIZE);
    QvWindow *menubar = wmPtr->menubar;
    if (menubar != NULL && menubar->window != None) {
        WinSetWindowPos(OS2_DRAWABLE(menubar->window)->handle, HWND_TOP, wmPtr->borderLeft,
                        pos.cy - wmPtr->topDecoration, width, wmPtr->menuHeight, SWP_MOVE | SWP_SIZE);
        menubar->changes.x = win->changes.x;
        menubar->changes.y = win->changes.y - wmPtr->menuHeight;
        menubar->changes.width = width;
        menubar->changes.height = wmPtr->menuHeight;
    }
    QueueConfigure(win, win->changes.x, win->changes.y, width, height);
    if (menubar != NULL && menubar->window != None)
        QueueConfigure(menubar, win->changes.x, win->changes.y - wmPtr->menuHeight, width, wmPtr->menuHeight);
}

/* ---- tracking limits ---- */

/* The grid base of one dimension: what the contents ask for beyond the
 * requested grid units. */
static int GridBase(int reqSize, int inc, int reqGrid) {
    int base = reqSize - inc * reqGrid;
    return base < 0 ? 0 : base;
}

/* The smallest client size the user may give: the set minimum, at least
 * the system's minimum less the decorations (in grid units when gridded). */
void WmGetMinSize(QvWmInfo *wmPtr, int *widthPtr, int *heightPtr) {
    int sysWidth = wmPtr->sysMinWidth - wmPtr->decorWidth;
    int sysHeight = wmPtr->sysMinHeight - wmPtr->decorHeight - wmPtr->menuHeight;
    if (WmIsGridded(wmPtr)) {
        QvWindow *win = wmPtr->winPtr;
        int baseW = GridBase(win->reqWidth, wmPtr->widthInc, wmPtr->reqGridWidth);
        int baseH = GridBase(win->reqHeight, wmPtr->heightInc, wmPtr->reqGridHeight);
        sysWidth = (sysWidth - baseW + wmPtr->widthInc - 1) / wmPtr->widthInc;
        sysHeight = (sysHeight - baseH + wmPtr->heightInc - 1) / wmPtr->heightInc;
    }
    *widthPtr = wmPtr->minWidth > sysWidth ? wmPtr->minWidth : sysWidth;
    *heightPtr = wmPtr->minHeight > sysHeight ? wmPtr->minHeight : sysHeight;
}

/* The largest client size: the set maximum, else the system's less the
 * decorations (in grid units when gridded). */
void WmGetMaxSize(QvWmInfo *wmPtr, int *widthPtr, int *heightPtr) {
    int width = wmPtr->sysMaxWidth - wmPtr->decorWidth;
    int height = wmPtr->sysMaxHeight - wmPtr->decorHeight - wmPtr->menuHeight;
    if (WmIsGridded(wmPtr)) {
        QvWindow *win = wmPtr->winPtr;
        width = (width - GridBase(win->reqWidth, wmPtr->widthInc, wmPtr->reqGridWidth)) / wmPtr->widthInc;
        height = (height - GridBase(win->reqHeight, wmPtr->heightInc, wmPtr->reqGridHeight)) / wmPtr->heightInc;
    }
    *widthPtr = wmPtr->maxWidth > 0 ? wmPtr->maxWidth : width;
    *heightPtr = wmPtr->maxHeight > 0 ? wmPtr->maxHeight : height;
}

/* The frame's track limits from the toplevel's minimum and maximum sizes
 * and its resizability; PM's own limits are kept as the system's. */
void WmAdjustTrackInfo(HWND frame, TRACKINFO *track) {
    OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(frame, QWL_USER);
    QvWindow *win = drawable != NULL ? drawable->u.winPtr : NULL;
    if (win == NULL || win->wmInfoPtr == NULL) return;
    QvWmInfo *wmPtr = win->wmInfoPtr;
    wmPtr->sysMinWidth = (int)track->ptlMinTrackSize.x;
    wmPtr->sysMinHeight = (int)track->ptlMinTrackSize.y;
    wmPtr->sysMaxWidth = (int)track->ptlMaxTrackSize.x;
    wmPtr->sysMaxHeight = (int)track->ptlMaxTrackSize.y;
    int minW, minH, maxW, maxH;
    WmGetMinSize(wmPtr, &minW, &minH);
    WmGetMaxSize(wmPtr, &maxW, &maxH);
    int decorH = wmPtr->decorHeight + wmPtr->menuHeight;
    if (WmIsGridded(wmPtr)) {
        int baseW = GridBase(win->reqWidth, wmPtr->widthInc, wmPtr->reqGridWidth) + wmPtr->decorWidth;
        int baseH = GridBase(win->reqHeight, wmPtr->heightInc, wmPtr->reqGridHeight) + decorH;
        track->ptlMinTrackSize.x = baseW + wmPtr->widthInc * minW;
        track->ptlMinTrackSize.y = baseH + wmPtr->heightInc * minH;
        track->ptlMaxTrackSize.x = baseW + wmPtr->widthInc * maxW;
        track->ptlMaxTrackSize.y = baseH + wmPtr->heightInc * maxH;
    } else {
        track->ptlMinTrackSize.x = minW + wmPtr->decorWidth;
        track->ptlMinTrackSize.y = minH + decorH;
        track->ptlMaxTrackSize.x = maxW + wmPtr->decorWidth;
        track->ptlMaxTrackSize.y = maxH + decorH;
    }
    if (wmPtr->flags & QV_WM_WIDTH_NOT_RESIZABLE)
        track->ptlMinTrackSize.x = track->ptlMaxTrackSize.x = win->changes.width + wmPtr->decorWidth;
    if (wmPtr->flags & QV_WM_HEIGHT_NOT_RESIZABLE)
        track->ptlMinTrackSize.y = track->ptlMaxTrackSize.y = win->changes.height + decorH;
}

/* ---- gridding ---- */

/* The record of the toplevel that the window's gridding concerns: its
 * toplevel's, or, for a window cut from its tree while it dies (a handler
 * destroyed its parent first), the record it grids, if any. */
static QvWmInfo *GridRecord(QvWindow *win) {
    QvWindow *top = win;
    while (top != NULL && !(top->flags & QV_TOP_LEVEL)) top = top->parentPtr;
    if (top != NULL) return top->wmInfoPtr;
    for (QvWmInfo *wmPtr = OS2WmListHead; wmPtr != NULL; wmPtr = wmPtr->nextPtr)
        if (wmPtr->gridWin == win) return wmPtr;
    return NULL;
}

/* Grids the window's toplevel: sizes then count in increments above the
 * base; the window that first grids it controls it. */
void Qv_SetGrid(QvWindow *win, int reqWidth, int reqHeight, int widthInc, int heightInc) {
    QvWmInfo *wmPtr = GridRecord(win);
    if (wmPtr == NULL || (wmPtr->gridWin != NULL && wmPtr->gridWin != win)) return;
    if (WmIsGridded(wmPtr) && wmPtr->reqGridWidth == reqWidth && wmPtr->reqGridHeight == reqHeight &&
        wmPtr->widthInc == widthInc && wmPtr->heightInc == heightInc)
        return;
    if (!WmIsGridded(wmPtr) && !(wmPtr->flags & QV_WM_NEVER_MAPPED)) wmPtr->width = wmPtr->height = -1;
    wmPtr->gridWin = win;
    win->flags |= QV_GRID_WINDOW;
    wmPtr->reqGridWidth = reqWidth;
    wmPtr->reqGridHeight = reqHeight;
    wmPtr->widthInc = widthInc;
    wmPtr->heightInc = heightInc;
    wmPtr->sizeHintsFlags |= QV_PBaseSize | QV_PResizeInc;
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
}

/* Ends gridding (only the window that set it can); a requested size goes
 * back to pixels.  A window that grids its toplevel ends it as it dies. */
void Qv_UnsetGrid(QvWindow *win) {
    QvWmInfo *wmPtr = GridRecord(win);
    if (wmPtr == NULL || wmPtr->gridWin != win) return;
    QvWindow *top = wmPtr->winPtr;
    wmPtr->gridWin = NULL;
    win->flags &= ~QV_GRID_WINDOW;
    wmPtr->sizeHintsFlags &= ~(QV_PBaseSize | QV_PResizeInc);
    if (wmPtr->width != -1) wmPtr->width = top->reqWidth + (wmPtr->width - wmPtr->reqGridWidth) * wmPtr->widthInc;
    if (wmPtr->height != -1)
        wmPtr->height = top->reqHeight + (wmPtr->height - wmPtr->reqGridHeight) * wmPtr->heightInc;
    wmPtr->widthInc = wmPtr->heightInc = 1;
    wmPtr->flags |= QV_WM_UPDATE_SIZE_HINTS;
    WmScheduleUpdate(wmPtr);
}

/* For a window about to become a toplevel of its own: when the window
 * that grids the toplevel above it is the window or inside it, ends that
 * gridding there and returns the gridding window with its base size and
 * increments in grid, for it to grid the new toplevel; else NULL.  (Left
 * with the old toplevel, it would stay named there once it is gone: it
 * ends its gridding as it dies with the new toplevel's record.) */
QvWindow *WmTakeGriddingInside(QvWindow *win, int grid[4]) {
    QvWmInfo *wmPtr = GridRecord(win);
    if (wmPtr == NULL || wmPtr->gridWin == NULL) return NULL;
    QvWindow *gridWin = wmPtr->gridWin, *w = gridWin;
    while (w != NULL && w != win && w != wmPtr->winPtr) w = w->parentPtr;
    if (w != win) return NULL;
    grid[0] = wmPtr->reqGridWidth;
    grid[1] = wmPtr->reqGridHeight;
    grid[2] = wmPtr->widthInc;
    grid[3] = wmPtr->heightInc;
    Qv_UnsetGrid(gridWin);
    return gridWin;
}

/* ---- positions on the screen ---- */

/* Moves a toplevel's frame so that its outer top-left corner is at (x, y). */
void Qv_MoveToplevelWindow(QvWindow *win, int x, int y) {
    if (!(win->flags & QV_TOP_LEVEL)) Zel_Panic("Qv_MoveToplevelWindow called with non-toplevel window");
    QvWmInfo *wmPtr = win->wmInfoPtr;
    wmPtr->x = x;
    wmPtr->y = y;
    wmPtr->flags = (wmPtr->flags & ~(QV_WM_NEGATIVE_X | QV_WM_NEGATIVE_Y)) | QV_WM_MOVE_PENDING;
    if (!(wmPtr->sizeHintsFlags & (QV_USPosition | QV_PPosition))) wmPtr->sizeHintsFlags |= QV_USPosition;
    if (wmPtr->flags & QV_WM_NEVER_MAPPED) return;
    if (wmPtr->flags & QV_WM_UPDATE_PENDING) {
        Zel_CancelIdleCall(WmUpdateGeometryInfo, win);
        wmPtr->flags &= ~QV_WM_UPDATE_PENDING;
    }
    WmUpdateGeometryInfo(win);
}

/* The screen position of a window's origin: its offsets (with borders)
 * summed up to its toplevel or menubar, whose own position is on the
 * screen. */
void Qv_GetRootCoords(QvWindow *win, int *xPtr, int *yPtr) {
    int x = 0, y = 0;
    for (QvWindow *w = win; w != NULL; w = w->parentPtr) {
        x += w->changes.x + w->changes.border_width;
        y += w->changes.y + w->changes.border_width;
        if (w->flags & (QV_TOP_LEVEL | QV_WIN_MANAGED)) break;
    }
    *xPtr = x;
    *yPtr = y;
}

/* The window of refWin's application under a screen point, or NULL. */
QvWindow *Qv_CoordsToWindow(int rootX, int rootY, QvWindow *refWin) {
    POINTL point = {rootX, (LONG)OS2Screen.height - rootY};
    HWND hwnd = WinWindowFromPoint(HWND_DESKTOP, &point, TRUE);
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) return NULL;
    OS2Drawable *drawable = OS2WindowFromHandle(hwnd);
    if (drawable == NULL || drawable->kind != OS2_CHILD) return NULL;
    QvWindow *win = drawable->u.winPtr;
    return win != NULL && win->mainPtr == refWin->mainPtr ? win : NULL;
}

/* The virtual root is the screen. */
void Qv_GetVRootGeometry(QvWindow *win, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr) {
    *xPtr = *yPtr = 0;
    *widthPtr = WidthOfScreen(ScreenOfDisplay(win->display, win->screenNum));
    *heightPtr = HeightOfScreen(ScreenOfDisplay(win->display, win->screenNum));
}
