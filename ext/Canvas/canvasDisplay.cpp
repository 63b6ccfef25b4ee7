/*
 * Canvas redisplay, window events and scrolling.  Changes never draw: they
 * damage a rectangle of canvas coordinates, the rectangles are united, and
 * one idle DisplayCanvas draws the visible part of the union into a
 * pixmap (with a margin so wide lines need no special cases) and copies it
 * to the window at once.  The view's origin moves only through
 * CanvasSetOrigin, which rounds to the scroll increments and confines the
 * view to the scroll region.
 */
#include <math.h>
#include <string.h>
#include "canvasInt.h"

#define DRAW_MARGIN 30

static void DisplayCanvas(void *clientData);
static void CanvasUpdateScrollbars(CanvasWidget *canvas);

/* ---- damage and redraw ---- */

/* A canvas whose window is gone queues nothing: its record may be freed
 * before an idle call would run. */
void CanvasDamageArea(CanvasWidget *canvas, int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2 || canvas->head.window == NULL) return;
    if (!(canvas->flags & CANVAS_REDRAW_PENDING)) {
        canvas->redrawX1 = x1;
        canvas->redrawY1 = y1;
        canvas->redrawX2 = x2;
        canvas->redrawY2 = y2;
        Zel_DoWhenIdle(DisplayCanvas, canvas);
        canvas->flags |= CANVAS_REDRAW_PENDING;
        return;
    }
    if (x1 < canvas->redrawX1) canvas->redrawX1 = x1;
    if (y1 < canvas->redrawY1) canvas->redrawY1 = y1;
    if (x2 > canvas->redrawX2) canvas->redrawX2 = x2;
    if (y2 > canvas->redrawY2) canvas->redrawY2 = y2;
}

/* Queues the idle redraw without damage (the borders alone may need it). */
void CanvasScheduleRedraw(CanvasWidget *canvas) {
    if ((canvas->flags & CANVAS_REDRAW_PENDING) || canvas->head.window == NULL) return;
    canvas->flags |= CANVAS_REDRAW_PENDING;
    Zel_DoWhenIdle(DisplayCanvas, canvas);
}

/* Damages the item's box. */
void CanvasDamageItem(CanvasWidget *canvas, QvCanvasItem *item) {
    CanvasDamageArea(canvas, item->x1, item->y1, item->x2, item->y2);
}

/* The whole window area at the present origin. */
void CanvasDamageWindow(CanvasWidget *canvas) {
    QvWindow *win = canvas->head.window;
    if (win == NULL) return;
    CanvasDamageArea(canvas, canvas->xOrigin, canvas->yOrigin, canvas->xOrigin + win->changes.width,
                     canvas->yOrigin + win->changes.height);
}

/* Draws the part of the visible area inside area (x1, y1, x2, y2 of
 * canvas coordinates), through a pixmap.  Window
 * items place their windows as they are drawn, and the bindings that runs
 * may delete items or destroy the canvas: the list is held, and the walk
 * stops when the window went. */
static void DrawDamage(CanvasWidget *canvas, QvWindow *win, const int *area) {
    int rx1 = area[0], ry1 = area[1], rx2 = area[2], ry2 = area[3];
    long long inset = canvas->inset; /* may be as large as the border widths make it */
    if (inset * 2 >= win->changes.width || inset * 2 >= win->changes.height) return;
    int sx1 = canvas->xOrigin + (int)inset, sy1 = canvas->yOrigin + (int)inset;
    int sx2 = canvas->xOrigin + win->changes.width - (int)inset;
    int sy2 = canvas->yOrigin + win->changes.height - (int)inset;
    if (sx1 < rx1) sx1 = rx1;
    if (sy1 < ry1) sy1 = ry1;
    if (sx2 > rx2) sx2 = rx2;
    if (sy2 > ry2) sy2 = ry2;
    if (sx1 >= sx2 || sy1 >= sy2) return;
    Display *display = canvas->head.display;
    int width = sx2 - sx1, height = sy2 - sy1;
    canvas->drawableXOrigin = sx1 - DRAW_MARGIN;
    canvas->drawableYOrigin = sy1 - DRAW_MARGIN;
    Pixmap pixmap = Qv_GetPixmap(display, win->window, width + 2 * DRAW_MARGIN, height + 2 * DRAW_MARGIN, win->depth);
    XFillRectangle(display, pixmap, canvas->pixmapGC, DRAW_MARGIN, DRAW_MARGIN, (unsigned)width, (unsigned)height);
    CanvasHoldItems(canvas);
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL && canvas->head.window != NULL;
         item = CanvasNextItem(item)) {
        int meets = item->x1 < sx2 && item->y1 < sy2 && item->x2 >= sx1 && item->y2 >= sy1;
        if (!meets && item->typePtr->alwaysRedraw)
            meets = item->x1 < rx2 && item->y1 < ry2 && item->x2 >= rx1 && item->y2 >= ry1;
        if (meets) item->typePtr->displayProc(canvas, item, display, pixmap, sx1, sy1, width, height);
    }
    if (canvas->head.window == win)
        XCopyArea(display, pixmap, win->window, canvas->pixmapGC, DRAW_MARGIN, DRAW_MARGIN, (unsigned)width,
                  (unsigned)height, sx1 - canvas->xOrigin, sy1 - canvas->yOrigin);
    Qv_FreePixmap(display, pixmap);
    CanvasReleaseItems(canvas);
}

/* The border and focus ring, straight onto the window. */
static void DrawBorders(CanvasWidget *canvas, QvWindow *win) {
    int hl = canvas->highlightWidth;
    long long innerWidth = win->changes.width - 2LL * hl, innerHeight = win->changes.height - 2LL * hl;
    if (canvas->borderWidth > 0 && innerWidth > 0 && innerHeight > 0)
        Qv_Draw3DRectangle(win, win->window, canvas->bgBorder, hl, hl, (int)innerWidth, (int)innerHeight,
                           canvas->borderWidth, canvas->relief);
    if (hl != 0) {
        XColor *color = canvas->textInfo.gotFocus ? canvas->highlightColorPtr : canvas->highlightBgColorPtr;
        Qv_DrawFocusHighlight(win, Qv_GCForColor(color, win->window), hl, win->window);
    }
}

/* The idle redraw: repicks first (bindings may change anything), then
 * draws the damage, the borders, and tells the scroll commands.  The
 * record is held throughout: picking and the scroll commands run Perl,
 * which may destroy the canvas. */
static void DisplayCanvas(void *clientData) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    QvWindow *win = canvas->head.window;
    if (win == NULL) return;
    Zel_Preserve(canvas);
    if (win->flags & QV_MAPPED) {
        while (win != NULL && (canvas->flags & CANVAS_REPICK_NEEDED)) {
            canvas->flags &= ~CANVAS_REPICK_NEEDED;
            CanvasPickCurrentItem(canvas, &canvas->pickEvent);
            win = canvas->head.window;
        }
    }
    if (win != NULL) {
        /* the area is taken before drawing: damage done by the bindings
         * that placing windows runs queues a redraw of its own */
        int area[4] = {canvas->redrawX1, canvas->redrawY1, canvas->redrawX2, canvas->redrawY2};
        int mapped = (win->flags & QV_MAPPED) != 0;
        canvas->flags &= ~CANVAS_REDRAW_PENDING;
        canvas->redrawX1 = canvas->redrawY1 = canvas->redrawX2 = canvas->redrawY2 = 0;
        if (mapped && area[0] < area[2] && area[1] < area[3]) {
            DrawDamage(canvas, win, area);
            win = canvas->head.window;
        }
        if (mapped && win != NULL && (canvas->flags & CANVAS_REDRAW_BORDERS)) {
            canvas->flags &= ~CANVAS_REDRAW_BORDERS;
            DrawBorders(canvas, win);
        }
        if (win != NULL && (canvas->flags & CANVAS_UPDATE_SCROLLBARS)) CanvasUpdateScrollbars(canvas);
    }
    Zel_Release(canvas);
}

/* ---- window events ---- */

/* The canvas window's structure, exposure and focus events. */
void CanvasEventProc(void *clientData, XEvent *eventPtr) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    QvWindow *win = canvas->head.window;
    switch (eventPtr->type) {
    case Expose: {
        XExposeEvent *e = &eventPtr->xexpose;
        if (win == NULL) return;
        CanvasDamageArea(canvas, e->x + canvas->xOrigin, e->y + canvas->yOrigin, e->x + canvas->xOrigin + e->width,
                         e->y + canvas->yOrigin + e->height);
        if (e->x < canvas->inset || e->y < canvas->inset || e->x + e->width > win->changes.width - canvas->inset ||
            e->y + e->height > win->changes.height - canvas->inset)
            canvas->flags |= CANVAS_REDRAW_BORDERS;
        break;
    }
    case DestroyNotify:
        if (win != NULL && !(win->flags & QV_ALREADY_DEAD)) break; /* a generated <Destroy> */
        if (canvas->head.window != NULL) {
            canvas->head.window = NULL;
            Lang_DeleteWidget(canvas->head.interp, canvas->head.widgetCmd);
        }
        if (canvas->flags & CANVAS_REDRAW_PENDING) Zel_CancelIdleCall(DisplayCanvas, canvas);
        /* The items give up their fonts and colours now: a script that
         * destroys the main window from inside the canvas holds the record
         * past the end of the application whose resources they are. */
        CanvasDeleteAllItems(canvas);
        Zel_EventuallyFree(canvas, DestroyCanvas);
        break;
    case ConfigureNotify:
        canvas->flags |= CANVAS_UPDATE_SCROLLBARS;
        CanvasSetOrigin(canvas, canvas->xOrigin, canvas->yOrigin);
        CanvasDamageWindow(canvas);
        canvas->flags |= CANVAS_REDRAW_BORDERS;
        break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail != NotifyInferior) CanvasFocusProc(canvas, eventPtr->type == FocusIn);
        break;
    case UnmapNotify:
        /* the windows' Unmap bindings run as each goes */
        CanvasHoldItems(canvas);
        for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL && canvas->head.window != NULL;
             item = CanvasNextItem(item))
            if (item->typePtr->alwaysRedraw)
                item->typePtr->displayProc(canvas, item, canvas->head.display, None, 0, 0, 0, 0);
        CanvasReleaseItems(canvas);
        break;
    }
}

/* Fonts or colours changed: every item looks its resources up again. */
void CanvasWorldChanged(void *instanceData) {
    CanvasWidget *canvas = (CanvasWidget *)instanceData;
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL; item = item->nextPtr)
        if (item->typePtr->configProc(canvas->head.interp, canvas, item, 0, NULL, QV_OPTF_ARGV_ONLY) != ZEL_OK)
            Zel_ResetResult(canvas->head.interp);
    canvas->flags |= CANVAS_REPICK_NEEDED;
    CanvasDamageWindow(canvas);
}

/* ---- scrolling ---- */

/* x rounded so that x + inset lies on a multiple of increment (64-bit:
 * the options and the origin may each be near int's limits). */
static long long RoundToIncrement(long long x, long long increment, long long inset) {
    if (increment <= 0) return x;
    if (x >= 0) {
        x += increment / 2;
        return x - (x + inset) % increment;
    }
    long long t = -x + increment / 2;
    return (t - inset) % increment - t;
}

/* The origin pulled back into [low, high] of the region, in whole
 * increments; a view larger than the region on both sides stays put. */
static long long Confine(long long x, long long low, long long high, long long size, long long inset,
                         long long increment) {
    long long left = x + inset - low, right = high - (x + size - inset);
    if (left < 0 && right > 0) {
        long long d = -left < right ? -left : right;
        if (increment > 0) d -= d % increment;
        return x + d;
    }
    if (right < 0 && left > 0) {
        long long d = -right < left ? -right : left;
        if (increment > 0) d -= d % increment;
        return x - d;
    }
    return x;
}

/* An origin within the range of item boxes, so that the origin plus a
 * window size stays an int. */
static int ClampOrigin(long long x) {
    return x > CANVAS_BOX_LIMIT ? CANVAS_BOX_LIMIT : (x < -CANVAS_BOX_LIMIT ? -CANVAS_BOX_LIMIT : (int)x);
}

/* Moves the view to (xOrigin, yOrigin), rounded to the scroll increments
 * and confined to the scroll region (with -confine); a move damages the
 * whole window, and the scroll commands hear of it at the next redraw. */
void CanvasSetOrigin(CanvasWidget *canvas, int xOrigin, int yOrigin) {
    QvWindow *win = canvas->head.window;
    if (win == NULL) return;
    long long x = RoundToIncrement(xOrigin, canvas->xScrollIncrement, canvas->inset);
    long long y = RoundToIncrement(yOrigin, canvas->yScrollIncrement, canvas->inset);
    if (canvas->confine && canvas->regionArg != NULL) {
        x = Confine(x, canvas->scrollX1, canvas->scrollX2, win->changes.width, canvas->inset,
                    canvas->xScrollIncrement);
        y = Confine(y, canvas->scrollY1, canvas->scrollY2, win->changes.height, canvas->inset,
                    canvas->yScrollIncrement);
    }
    xOrigin = ClampOrigin(x);
    yOrigin = ClampOrigin(y);
    if (xOrigin == canvas->xOrigin && yOrigin == canvas->yOrigin) return;
    CanvasDamageWindow(canvas);
    canvas->xOrigin = xOrigin;
    canvas->yOrigin = yOrigin;
    canvas->flags |= CANVAS_UPDATE_SCROLLBARS;
    CanvasDamageWindow(canvas);
}

/* The fractions first and last of the region region1..region2 that the
 * screen span screen1..screen2 shows, each within 0..1 (whole numbers,
 * as doubles: their differences need not fit an int). */
void CanvasScrollFractions(double screen1, double screen2, double region1, double region2, double *first,
                           double *last) {
    double range = region2 - region1;
    if (range <= 0) {
        *first = 0.0;
        *last = 1.0;
        return;
    }
    *first = (screen1 - region1) / range;
    if (*first < 0) *first = 0.0;
    *last = (screen2 - region1) / range;
    if (*last > 1.0) *last = 1.0;
    if (*last < *first) *last = *first;
}

/* The view's fractions along one axis. */
static void ViewFractions(CanvasWidget *canvas, int vertical, double *first, double *last) {
    QvWindow *win = canvas->head.window;
    double inset = canvas->inset;
    if (vertical)
        CanvasScrollFractions(canvas->yOrigin + inset, (double)canvas->yOrigin + win->changes.height - inset,
                              canvas->scrollY1, canvas->scrollY2, first, last);
    else
        CanvasScrollFractions(canvas->xOrigin + inset, (double)canvas->xOrigin + win->changes.width - inset,
                              canvas->scrollX1, canvas->scrollX2, first, last);
}

/* Tells both scroll commands the view, each when it has not heard that
 * view last; everything is read from the record before the first command
 * runs. */
static void CanvasUpdateScrollbars(CanvasWidget *canvas) {
    canvas->flags &= ~CANVAS_UPDATE_SCROLLBARS;
    if (canvas->head.window == NULL) return;
    double xFirst, xLast, yFirst, yLast;
    ViewFractions(canvas, 0, &xFirst, &xLast);
    ViewFractions(canvas, 1, &yFirst, &yLast);
    LangCallback xCmd = canvas->xScrollCmd, yCmd = canvas->yScrollCmd;
    /* a command that reconfigures the canvas (setting its -scrollregion,
     * say) queues another redraw: told the same view, it would do so for ever */
    if (!QvClassicScrollNews(&canvas->xHeard, xCmd, xFirst, xLast)) xCmd = NULL;
    if (!QvClassicScrollNews(&canvas->yHeard, yCmd, yFirst, yLast)) yCmd = NULL;
    if (xCmd == NULL && yCmd == NULL) return;
    QvWidgetHead head = canvas->head;
    /* A reference each: the first command may reconfigure the canvas and
     * drop the second.  The interpreter is held too (saving its result
     * holds it): a command may destroy the main window, and with it the
     * interpreter the results live in. */
    LangInterp *interp = head.interp;
    Arg saved = LangSaveResult(&interp);
    if (xCmd != NULL) Zel_ValueRefIncr((Arg)xCmd);
    if (yCmd != NULL) Zel_ValueRefIncr((Arg)yCmd);
    if (xCmd != NULL) {
        QvClassicScrollNotify(&head, xCmd, xFirst, xLast, "\n    (horizontal scrolling command executed by canvas)");
        Zel_ResetResult(head.interp);
        Zel_ValueRefDecr((Arg)xCmd);
    }
    if (yCmd != NULL) {
        /* not after the first command destroyed the canvas */
        if (canvas->head.window != NULL) {
            QvClassicScrollNotify(&head, yCmd, yFirst, yLast, "\n    (vertical scrolling command executed by canvas)");
            Zel_ResetResult(head.interp);
        }
        Zel_ValueRefDecr((Arg)yCmd);
    }
    LangRestoreResult(&interp, saved);
}

/* "xview ?args?" and "yview ?args?". */
int CanvasViewCmd(CanvasWidget *canvas, LangInterp *interp, int vertical, int argc, Arg *argv) {
    QvWindow *win = canvas->head.window;
    if (argc == 2) {
        double first, last;
        ViewFractions(canvas, vertical, &first, &last);
        Zel_DoubleResults(interp, 2, 0, first, last);
        return ZEL_OK;
    }
    double fraction;
    int count;
    int origin = vertical ? canvas->yOrigin : canvas->xOrigin;
    int low = vertical ? canvas->scrollY1 : canvas->scrollX1, high = vertical ? canvas->scrollY2 : canvas->scrollX2;
    double size = (vertical ? win->changes.height : win->changes.width) - 2.0 * canvas->inset;
    int increment = vertical ? canvas->yScrollIncrement : canvas->xScrollIncrement;
    double target;
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO: target = trunc(fraction * ((double)high - low) + 0.5) + low - canvas->inset; break;
    case QV_SCROLL_PAGES: target = trunc(origin + 0.9 * count * size); break;
    case QV_SCROLL_UNITS:
        target = increment > 0 ? origin + (double)count * increment : trunc(origin + 0.1 * count * size);
        break;
    default: return ZEL_ERROR;
    }
    int newOrigin = QvClassicToInt(target);
    if (vertical)
        CanvasSetOrigin(canvas, canvas->xOrigin, newOrigin);
    else
        CanvasSetOrigin(canvas, newOrigin, canvas->yOrigin);
    return ZEL_OK;
}

/* "scan mark|dragto x y". */
int CanvasScanCmd(CanvasWidget *canvas, LangInterp *interp, int, Arg *argv) {
    int x, y;
    if (Zel_ArgToInt(interp, argv[3], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[4], &y) != ZEL_OK)
        return ZEL_ERROR;
    const char *option = LangValueToString(argv[2]);
    if (QvWordIsPrefix(option, "mark", 1)) {
        canvas->scanX = x;
        canvas->scanXOrigin = canvas->xOrigin;
        canvas->scanY = y;
        canvas->scanYOrigin = canvas->yOrigin;
    } else if (QvWordIsPrefix(option, "dragto", 1)) {
        CanvasSetOrigin(canvas, QvClassicClampInt(canvas->scanXOrigin - 10LL * ((long long)x - canvas->scanX)),
                        QvClassicClampInt(canvas->scanYOrigin - 10LL * ((long long)y - canvas->scanY)));
    } else {
        Zel_AppendToResult(interp, "bad scan option \"", option, "\": must be mark or dragto", (char *)NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* value rounded to the nearest multiple of spacing (spacing <= 0: as is). */
double CanvasGridRound(double value, double spacing) {
    if (spacing <= 0) return value;
    if (value >= 0) return spacing * trunc(value / spacing + 0.5);
    return -spacing * trunc(-value / spacing + 0.5);
}

/* "canvasx screenx ?gridspacing?" and "canvasy screeny ?gridspacing?". */
int CanvasCoordCmd(CanvasWidget *canvas, LangInterp *interp, int vertical, int argc, Arg *argv) {
    int screen;
    double spacing = 0.0;
    if (Qv_GetPixels(interp, canvas->head.window, LangValueToString(argv[2]), &screen) != ZEL_OK) return ZEL_ERROR;
    if (argc == 4 && CanvasGetCoord(interp, canvas, argv[3], &spacing) != ZEL_OK) return ZEL_ERROR;
    double value = (double)screen + (vertical ? canvas->yOrigin : canvas->xOrigin);
    Zel_DoubleResults(interp, 1, 0, CanvasGridRound(value, spacing));
    return ZEL_OK;
}
