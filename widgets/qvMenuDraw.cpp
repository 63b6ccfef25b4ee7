/*
 * The portable half of menu display: the GCs of menus and entries, the
 * idle recomputation of geometry and the idle redraw (coalesced by the
 * menu's pending flags; the platform lays entries out and draws each one),
 * the menu window's event procedure, posting a menu at a screen position,
 * and posting and unposting the menus of cascades through the Perl-level
 * methods post and unpost.  Menus draw straight into their window.
 */
#include <string.h>
#include "qvVtab.h"
#include "qvMenu.h"
#include "qvOwnRequestAsk.h"

#define ACTIVATE_EVENT 36

/* ---- drawing fields and GCs ---- */

void MenuInitDrawingFields(MenuWidget *menuPtr) {
    menuPtr->gray = None;
    menuPtr->textGC = menuPtr->disabledGC = menuPtr->activeGC = NULL;
    menuPtr->indicatorGC = menuPtr->disabledImageGC = NULL;
    menuPtr->totalWidth = menuPtr->totalHeight = 0;
}

void MenuEntryInitDrawingFields(MenuEntry *mePtr) {
    mePtr->indicatorSpace = mePtr->labelWidth = 0;
    mePtr->width = mePtr->x = mePtr->height = mePtr->y = 0;
    mePtr->textGC = mePtr->activeGC = mePtr->disabledGC = mePtr->indicatorGC = NULL;
}

/* Replaces *gcPtr by gc, freeing the old one after the new is obtained so
 * that an unchanged GC stays cached. */
static void ReplaceGC(Display *display, GC *gcPtr, GC gc) {
    if (*gcPtr != NULL) Qv_FreeGC(display, *gcPtr);
    *gcPtr = gc;
}

/* The menu's "gray50" stipple, fetched on first need (None when missing). */
static Pixmap GrayStipple(MenuWidget *menuPtr) {
    if (menuPtr->gray == None)
        menuPtr->gray = Qv_GetBitmap(menuPtr->head.interp, menuPtr->head.window, Qv_InternString("gray50"));
    return menuPtr->gray;
}

/* A GC that paints the background colour through the gray stipple. */
static GC StippleGC(MenuWidget *menuPtr, unsigned long background) {
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.foreground = background;
    unsigned long mask = GCForeground;
    values.stipple = GrayStipple(menuPtr);
    if (values.stipple != None) {
        values.fill_style = FillStippled;
        mask |= GCFillStyle | GCStipple;
    }
    return Qv_GetGC(menuPtr->head.window, mask, &values);
}

/* A GC of foreground, background and font. */
static GC TextGC(QvWindow *win, unsigned long fg, unsigned long bg, Qv_Font font) {
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.foreground = fg;
    values.background = bg;
    values.font = Qv_FontId(font);
    values.graphics_exposures = False;
    return Qv_GetGC(win, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &values);
}

void MenuMakeGCs(MenuWidget *menuPtr) {
    QvWindow *win = menuPtr->head.window;
    Display *display = menuPtr->head.display;
    Qv_SetBackgroundFromBorder(win, menuPtr->border);
    unsigned long bg = Qv_3DBorderColor(menuPtr->border)->pixel;
    ReplaceGC(display, &menuPtr->textGC, TextGC(win, menuPtr->fg->pixel, bg, menuPtr->tkfont));
    if (menuPtr->disabledFg != NULL)
        ReplaceGC(display, &menuPtr->disabledGC, TextGC(win, menuPtr->disabledFg->pixel, bg, menuPtr->tkfont));
    else
        ReplaceGC(display, &menuPtr->disabledGC, StippleGC(menuPtr, bg));
    ReplaceGC(display, &menuPtr->disabledImageGC, StippleGC(menuPtr, bg));
    ReplaceGC(display, &menuPtr->activeGC, TextGC(win, menuPtr->activeFg->pixel,
                                                  Qv_3DBorderColor(menuPtr->activeBorder)->pixel, menuPtr->tkfont));
    ReplaceGC(display, &menuPtr->indicatorGC, TextGC(win, menuPtr->indicatorFg->pixel, bg, menuPtr->tkfont));
}

/* The entry's state word must be a state; an "active" entry becomes the
 * active one, one that stopped being active leaves no active entry.
 * Returns 0, or 1 with the message and the state reset to normal. */
static int ApplyEntryState(MenuEntry *mePtr) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    Qv_Uid state = mePtr->state;
    if (state == QvMenuStateUid(1)) {
        if (menuPtr->active != mePtr->index) MenuActivateEntry(menuPtr, mePtr->index);
        return ZEL_OK;
    }
    if (menuPtr->active == mePtr->index) menuPtr->active = -1;
    if (state == QvMenuStateUid(0) || state == QvMenuStateUid(2)) return ZEL_OK;
    LangInterp *interp = menuPtr->head.interp;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad state value \"", state != NULL ? state : "",
                       "\": must be normal, active, or disabled", (char *)NULL);
    mePtr->state = QvMenuStateUid(0);
    return ZEL_ERROR;
}

int MenuEntryMakeGCs(MenuEntry *mePtr) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    QvWindow *win = menuPtr->head.window;
    Display *display = menuPtr->head.display;
    int status = ApplyEntryState(mePtr);
    if (mePtr->tkfont == NULL && mePtr->border == NULL && mePtr->fg == NULL && mePtr->activeBorder == NULL &&
        mePtr->activeFg == NULL && mePtr->indicatorFg == NULL) {
        MenuEntryFreeGCs(mePtr);
        return status;
    }
    Qv_Font font = mePtr->tkfont != NULL ? mePtr->tkfont : menuPtr->tkfont;
    unsigned long bg = Qv_3DBorderColor(mePtr->border != NULL ? mePtr->border : menuPtr->border)->pixel;
    unsigned long fg = (mePtr->fg != NULL ? mePtr->fg : menuPtr->fg)->pixel;
    unsigned long select = (mePtr->indicatorFg != NULL ? mePtr->indicatorFg : menuPtr->indicatorFg)->pixel;
    unsigned long activeFg = (mePtr->activeFg != NULL ? mePtr->activeFg : menuPtr->activeFg)->pixel;
    Qv_3DBorder activeBorder = mePtr->activeBorder != NULL ? mePtr->activeBorder : menuPtr->activeBorder;
    ReplaceGC(display, &mePtr->textGC, TextGC(win, fg, bg, font));
    ReplaceGC(display, &mePtr->indicatorGC, TextGC(win, select, bg, font));
    if (menuPtr->disabledFg != NULL)
        ReplaceGC(display, &mePtr->disabledGC, TextGC(win, menuPtr->disabledFg->pixel, bg, font));
    else
        ReplaceGC(display, &mePtr->disabledGC, StippleGC(menuPtr, bg));
    ReplaceGC(display, &mePtr->activeGC, TextGC(win, activeFg, Qv_3DBorderColor(activeBorder)->pixel, font));
    return status;
}

void MenuEntryFreeGCs(MenuEntry *mePtr) {
    Display *display = mePtr->menuPtr->head.display;
    GC *gcs[] = {&mePtr->textGC, &mePtr->activeGC, &mePtr->disabledGC, &mePtr->indicatorGC};
    for (GC *gcPtr : gcs) ReplaceGC(display, gcPtr, NULL);
}

void MenuFreeGCs(MenuWidget *menuPtr) {
    Display *display = menuPtr->head.display;
    GC *gcs[] = {&menuPtr->textGC, &menuPtr->disabledGC, &menuPtr->activeGC, &menuPtr->indicatorGC,
                 &menuPtr->disabledImageGC};
    for (GC *gcPtr : gcs) ReplaceGC(display, gcPtr, NULL);
    if (menuPtr->gray != None) Qv_FreeBitmap(display, menuPtr->gray);
    menuPtr->gray = None;
}

/* ---- idle work ---- */

static void DisplayMenu(void *clientData);

/* Lays the entries out through the platform, asks for the size and
 * redraws everything.  The size is asked for only when it differs from
 * what the menu asked for last: a size a manager of the menu's own
 * children propagated then stands, and the two requests cannot take
 * turns for ever (the recompute follows every ConfigureNotify). */
static void MenuRecompute(void *clientData) {
    MenuWidget *menuPtr = (MenuWidget *)clientData;
    menuPtr->menuFlags &= ~QV_MENU_RESIZE_PENDING;
    QvWindow *win = menuPtr->head.window;
    if (win == NULL) return;
    if (menuPtr->menuType == QV_MENU_MENUBAR)
        QvpComputeMenubarGeometry(menuPtr);
    else
        QvpComputeStandardMenuGeometry(menuPtr);
    QvRequestOwnSize(&menuPtr->ownRequest, win, menuPtr->totalWidth, menuPtr->totalHeight);
    MenuScheduleRedraw(menuPtr, NULL);
}

void MenuScheduleRecompute(MenuWidget *menuPtr) {
    /* a menu being destroyed has cancelled its last recompute */
    if (menuPtr->head.window == NULL || (menuPtr->menuFlags & QV_MENU_RESIZE_PENDING)) return;
    menuPtr->menuFlags |= QV_MENU_RESIZE_PENDING;
    Zel_DoWhenIdle(MenuRecompute, menuPtr);
}

void MenuRecomputeNow(MenuWidget *menuPtr) {
    if (!(menuPtr->menuFlags & QV_MENU_RESIZE_PENDING)) return;
    Zel_CancelIdleCall(MenuRecompute, menuPtr);
    MenuRecompute(menuPtr);
}

void MenuScheduleRedraw(MenuWidget *menuPtr, MenuEntry *mePtr) {
    QvWindow *win = menuPtr->head.window;
    if (win == NULL || win->window == None) return;
    if (mePtr != NULL)
        mePtr->entryFlags |= QV_ENTRY_NEEDS_REDISPLAY;
    else
        for (int i = 0; i < menuPtr->numEntries; i++) menuPtr->entries[i]->entryFlags |= QV_ENTRY_NEEDS_REDISPLAY;
    if (!(win->flags & QV_MAPPED) || (menuPtr->menuFlags & QV_MENU_REDRAW_PENDING)) return;
    menuPtr->menuFlags |= QV_MENU_REDRAW_PENDING;
    Zel_DoWhenIdle(DisplayMenu, menuPtr);
}

void MenuCancelIdleWork(MenuWidget *menuPtr) {
    if (menuPtr->menuFlags & QV_MENU_REDRAW_PENDING) Zel_CancelIdleCall(DisplayMenu, menuPtr);
    if (menuPtr->menuFlags & QV_MENU_RESIZE_PENDING) Zel_CancelIdleCall(MenuRecompute, menuPtr);
    menuPtr->menuFlags &= ~(QV_MENU_REDRAW_PENDING | QV_MENU_RESIZE_PENDING);
}

/* ---- the redraw ---- */

/* Fills a rectangle of the window flat with the menu's background. */
static void FillBackground(MenuWidget *menuPtr, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    QvWindow *win = menuPtr->head.window;
    Qv_Fill3DRectangle(win, win->window, menuPtr->border, x, y, width, height, 0, QV_RELIEF_FLAT);
}

/* Clears a column's space below its last entry. */
static void ClearBelow(MenuWidget *menuPtr, MenuEntry *last) {
    QvWindow *win = menuPtr->head.window;
    int top = last->y + last->height;
    FillBackground(menuPtr, last->x, top, last->width, win->changes.height - top - menuPtr->activeBorderWidth);
}

/* Draws one entry through the platform. */
static void DrawEntry(MenuWidget *menuPtr, MenuEntry *mePtr, int strictMotif) {
    QvWindow *win = menuPtr->head.window;
    Qv_Font font = mePtr->tkfont != NULL ? mePtr->tkfont : menuPtr->tkfont;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(font, &fm);
    int width = mePtr->width;
    if (menuPtr->menuType != QV_MENU_MENUBAR)
        width = (mePtr->entryFlags & QV_ENTRY_LAST_COLUMN)
                    ? win->changes.width - mePtr->x - menuPtr->activeBorderWidth
                    : mePtr->width + menuPtr->borderWidth;
    QvpDrawMenuEntry(mePtr, win->window, font, &fm, mePtr->x, mePtr->y, width, mePtr->height, strictMotif, 1);
}

/* Idle redraw: entries that need it (all of a menubar), the space no
 * entry covers, the outer bevel. */
static void DisplayMenu(void *clientData) {
    MenuWidget *menuPtr = (MenuWidget *)clientData;
    menuPtr->menuFlags &= ~QV_MENU_REDRAW_PENDING;
    QvWindow *win = menuPtr->head.window;
    if (win == NULL || win->window == None || !(win->flags & QV_MAPPED)) return;
    int bw = menuPtr->borderWidth, abw = menuPtr->activeBorderWidth;
    int width = win->changes.width, height = win->changes.height;
    int menubar = menuPtr->menuType == QV_MENU_MENUBAR;
    if (menubar) FillBackground(menuPtr, bw, bw, width - 2 * bw, height - 2 * bw);
    int strictMotif = Qv_StrictMotif(win);
    for (int i = 0; i < menuPtr->numEntries; i++) {
        MenuEntry *mePtr = menuPtr->entries[i];
        if (!menubar && !(mePtr->entryFlags & QV_ENTRY_NEEDS_REDISPLAY)) continue;
        mePtr->entryFlags &= ~QV_ENTRY_NEEDS_REDISPLAY;
        DrawEntry(menuPtr, mePtr, strictMotif);
        if (!menubar && i > 0 && mePtr->columnBreak) ClearBelow(menuPtr, menuPtr->entries[i - 1]);
    }
    if (!menubar) {
        if (menuPtr->numEntries == 0) {
            FillBackground(menuPtr, bw, bw, width - 2 * abw, height - 2 * abw);
        } else {
            MenuEntry *last = menuPtr->entries[menuPtr->numEntries - 1];
            ClearBelow(menuPtr, last);
            int x = last->x + last->width, y = last->y + last->height;
            FillBackground(menuPtr, x, y, width - x - abw, height - y - abw);
        }
    }
    Qv_Draw3DRectangle(win, win->window, menuPtr->border, 0, 0, width, height, bw, menuPtr->relief);
}

/* ---- events and images ---- */

void MenuEventProc(void *clientData, XEvent *eventPtr) {
    MenuWidget *menuPtr = (MenuWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) MenuScheduleRedraw(menuPtr, NULL);
        break;
    case ConfigureNotify:
        MenuScheduleRecompute(menuPtr);
        MenuScheduleRedraw(menuPtr, NULL);
        break;
    case ACTIVATE_EVENT:
        if (menuPtr->menuType == QV_MENU_TEAROFF_MENU && menuPtr->head.window != NULL)
            QvpSetMainMenubar(menuPtr->head.interp, menuPtr->head.window, NULL);
        break;
    case DestroyNotify: {
        /* the window is NULL here when the widget command went first */
        QvWindow *win = menuPtr->head.window != NULL ? menuPtr->head.window : Qv_EventWindow(eventPtr);
        if (win == NULL || !(win->flags & QV_ALREADY_DEAD)) break; /* a generated <Destroy> */
        if (menuPtr->head.window != NULL) {
            menuPtr->head.window = NULL;
            Lang_DeleteWidget(menuPtr->head.interp, menuPtr->head.widgetCmd);
        }
        MenuCancelIdleWork(menuPtr);
        MenuDestroyAll(menuPtr);
        break;
    }
    default: break;
    }
}

void MenuImageProc(void *clientData, int, int, int, int, int, int) {
    MenuEntry *mePtr = (MenuEntry *)clientData;
    if (mePtr->menuPtr->head.window != NULL) MenuScheduleRecompute(mePtr->menuPtr);
}

void MenuSelectImageProc(void *clientData, int, int, int, int, int, int) {
    MenuEntry *mePtr = (MenuEntry *)clientData;
    if (mePtr->entryFlags & QV_ENTRY_SELECTED) MenuScheduleRedraw(mePtr->menuPtr, NULL);
}

/* ---- posting ---- */

/* Runs -postcommand, then lays the entries out again, since the command
 * may have changed them.  Returns the command's code. */
static int MenuRunPostCommand(LangInterp *interp, MenuWidget *menuPtr) {
    if (menuPtr->postCommand != NULL) {
        int status = LangInvokeCallback(interp, menuPtr->postCommand, LANG_DISCARD, 0, "");
        if (status != ZEL_OK) return status;
        MenuRecomputeNow(menuPtr);
    }
    return ZEL_OK;
}

/* Keeps a size-long span starting at *pos inside 0..limit. */
static void KeepOnScreen(int *pos, int size, int limit) {
    if (*pos > limit - size) *pos = limit - size;
    if (*pos < 0) *pos = 0;
}

int QvPostMenu(LangInterp *interp, MenuWidget *menuPtr, int x, int y) {
    MenuActivateEntry(menuPtr, -1);
    MenuRecomputeNow(menuPtr);
    int status = MenuRunPostCommand(interp, menuPtr);
    if (status != ZEL_OK) return status;
    QvWindow *win = menuPtr->head.window;
    if (win == NULL) return ZEL_OK;
    if (!(win->flags & QV_TOP_LEVEL)) { /* a menubar lives in its parent: nowhere to post it */
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't post ", win->pathName, ": it is not a toplevel menu", (char *)NULL);
        return ZEL_ERROR;
    }
    int vx, vy, vw, vh;
    Qv_GetVRootGeometry(win, &vx, &vy, &vw, &vh);
    x += vx;
    y += vy;
    KeepOnScreen(&x, win->reqWidth, vw);
    KeepOnScreen(&y, win->reqHeight, vh);
    Qv_MoveToplevelWindow(win, x, y);
    if (!(win->flags & QV_MAPPED)) Qv_MapWindow(win);
    QvWmRestackToplevel(win, Above, NULL);
    return ZEL_OK;
}

/* Where a cascade's menu goes: below the entry in a menubar, else to the
 * right of the menu, level with the entry. */
static void MenuCascadePostPosition(MenuWidget *menuPtr, MenuEntry *mePtr, int *xPtr, int *yPtr) {
    QvWindow *win = menuPtr->head.window;
    int x, y;
    Qv_GetRootCoords(win, &x, &y);
    if (menuPtr->menuType == QV_MENU_MENUBAR) {
        *xPtr = x + mePtr->x;
        *yPtr = y + mePtr->y + mePtr->height;
    } else {
        *xPtr = x + win->changes.width - menuPtr->borderWidth - menuPtr->activeBorderWidth - 2;
        *yPtr = y + mePtr->y + menuPtr->activeBorderWidth + 2;
    }
}

int MenuPostCascade(LangInterp *interp, MenuWidget *menuPtr, MenuEntry *mePtr) {
    if (mePtr == menuPtr->postedCascade) return ZEL_OK;
    if (menuPtr->postedCascade != NULL) {
        MenuEntry *posted = menuPtr->postedCascade;
        MenuScheduleRedraw(menuPtr, NULL);
        menuPtr->postedCascade = NULL;
        MenuWidget *sub = NULL;
        const char *name = QvMenuNameOf(posted->name);
        MenuReferences *refs = name != NULL ? QvFindMenuReferences(interp, name) : NULL;
        if (refs != NULL) sub = refs->menuPtr;
        if (sub != NULL && sub->head.window != NULL) {
            int status = LangCallMethod(interp, Lang_WidgetOfWindow(interp, sub->head.window), "unpost", 0, 0, "");
            if (status != ZEL_OK) return status;
        }
    }
    QvWindow *win = menuPtr->head.window;
    if (mePtr == NULL || win == NULL || !(win->flags & QV_MAPPED)) return ZEL_OK;
    const char *name = QvMenuNameOf(mePtr->name);
    MenuReferences *refs = name != NULL ? QvFindMenuReferences(interp, name) : NULL;
    if (refs == NULL || refs->menuPtr == NULL || refs->menuPtr->head.window == NULL) return ZEL_OK;
    int x, y;
    MenuCascadePostPosition(menuPtr, mePtr, &x, &y);
    int status = LangCallMethod(interp, Lang_WidgetOfWindow(interp, refs->menuPtr->head.window), "post", 0, 2,
                                " %d %d", x, y);
    if (status != ZEL_OK) return status;
    menuPtr->postedCascade = mePtr;
    MenuScheduleRedraw(menuPtr, mePtr);
    return ZEL_OK;
}
