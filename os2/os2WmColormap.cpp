/*
 * Colormap windows: windows of a toplevel that have colormaps of their
 * own are listed in the toplevel's record (the toplevel itself last), so
 * that the frame can realise their palettes when it gains the focus or the
 * system asks it to.  When realising a palette changes the device's
 * colours, every mapped window that draws with that colormap is repainted.
 */
#include <string.h>
#include "os2Color.h"
#include "os2Wm.h"

/* The nearest toplevel at or above a window. */
static QvWindow *ToplevelOf(QvWindow *win) {
    while (win != NULL && !(win->flags & QV_TOP_LEVEL)) win = win->parentPtr;
    return win;
}

/* Appends a window to the record's colormap windows. */
static void AppendColormapWindow(QvWmInfo *wmPtr, QvWindow *win) {
    long size = (long)((wmPtr->cmapCount + 1) * sizeof(QvWindow *));
    QvWindow **list = (QvWindow **)Zel_MemAlloc(size);
    if (wmPtr->cmapCount > 0) memcpy(list, wmPtr->cmapList, wmPtr->cmapCount * sizeof(QvWindow *));
    list[wmPtr->cmapCount++] = win;
    Zel_MemFree(wmPtr->cmapList);
    wmPtr->cmapList = list;
}

/* Is the window among the record's colormap windows? */
static int ListsWindow(QvWmInfo *wmPtr, QvWindow *win) {
    for (int i = 0; i < wmPtr->cmapCount; i++)
        if (wmPtr->cmapList[i] == win) return 1;
    return 0;
}

/* Lists a window with a colormap of its own with its toplevel (unless the
 * list was set explicitly) and realises the palettes. */
void QvWmAddToColormapWindows(QvWindow *win) {
    if (win->window == None) return;
    QvWindow *top = ToplevelOf(win->parentPtr);
    if (top == NULL || top->wmInfoPtr == NULL) return;
    QvWmInfo *wmPtr = top->wmInfoPtr;
    if ((wmPtr->flags & QV_WM_COLORMAPS_EXPLICIT) || ListsWindow(wmPtr, win)) return;
    if (wmPtr->flags & QV_WM_ADDED_TOPLEVEL_COLORMAP) {
        /* keep the toplevel last */
        wmPtr->cmapList[wmPtr->cmapCount - 1] = win;
        AppendColormapWindow(wmPtr, top);
    } else {
        AppendColormapWindow(wmPtr, win);
        AppendColormapWindow(wmPtr, top);
        wmPtr->flags |= QV_WM_ADDED_TOPLEVEL_COLORMAP;
    }
    if (wmPtr->frame != NULL && wmPtr->frame->handle != NULLHANDLE)
        WmRealizePalettes(wmPtr->frame->handle, WM_REALIZEPALETTE, wmPtr == OS2WmListHead);
}

/* Drops a window from its toplevel's colormap windows. */
void QvWmRemoveFromColormapWindows(QvWindow *win) {
    QvWindow *top = ToplevelOf(win->parentPtr);
    if (top == NULL || top->wmInfoPtr == NULL || (top->flags & QV_ALREADY_DEAD)) return;
    QvWmInfo *wmPtr = top->wmInfoPtr;
    for (int i = 0; i < wmPtr->cmapCount; i++) {
        if (wmPtr->cmapList[i] == win) {
            memmove(wmPtr->cmapList + i, wmPtr->cmapList + i + 1, (wmPtr->cmapCount - i - 1) * sizeof(QvWindow *));
            wmPtr->cmapCount--;
            return;
        }
    }
}

/* Repaints a mapped window and its mapped descendants that are not
 * toplevels. */
static void WmInvalidateWindowTree(QvWindow *win) {
    if (!(win->flags & QV_MAPPED) || win->window == None) return;
    WinInvalidateRect(OS2_DRAWABLE(win->window)->handle, NULL, FALSE);
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr)
        if (!(child->flags & QV_TOP_LEVEL)) WmInvalidateWindowTree(child);
}

/* Repaints every mapped toplevel that draws with the colormap. */
static void WmInvalidatePaletteUsers(Colormap colormap) {
    for (QvWmInfo *wmPtr = OS2WmListHead; wmPtr != NULL; wmPtr = wmPtr->nextPtr) {
        QvWindow *top = wmPtr->winPtr;
        if (top != NULL && top->atts.colormap == colormap) WmInvalidateWindowTree(top);
    }
}

/* Selects a colormap's palette into a window's presentation space and
 * realises it; returns how many device colours changed. */
static ULONG RealizeInto(HWND hwnd, Colormap colormap) {
    OS2Colormap *cmap = OS2ColormapOf(colormap);
    if (cmap == NULL || cmap->palette == 0) return 0;
    HPS hps = WinGetPS(hwnd);
    GpiSelectPalette(hps, cmap->palette);
    ULONG changed = 0;
    WinRealizePalette(hwnd, hps, &changed);
    WinReleasePS(hps);
    return changed;
}

/* Realises the palettes of a frame's colormap windows: the first (or the
 * toplevel's own) in the frame, each further one in its own window. */
void WmRealizePalettes(HWND frame, ULONG, int) {
    if (!(OS2Screen.caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER)) return; /* no palettes to realise */
    OS2Drawable *drawable = (OS2Drawable *)WinQueryWindowPtr(frame, QWL_USER);
    QvWindow *top = drawable != NULL ? drawable->u.winPtr : NULL;
    if (top == NULL || top->wmInfoPtr == NULL) return;
    QvWmInfo *wmPtr = top->wmInfoPtr;
    QvWindow *first = wmPtr->cmapCount > 0 ? wmPtr->cmapList[0] : top;
    if (RealizeInto(frame, first->atts.colormap) > 0) WmInvalidatePaletteUsers(first->atts.colormap);
    for (int i = 1; i < wmPtr->cmapCount; i++) {
        QvWindow *win = wmPtr->cmapList[i];
        if (win->window != None) RealizeInto(OS2_DRAWABLE(win->window)->handle, win->atts.colormap);
    }
}
