/*
 * The extension Qv::Scrollbar: the scrollbar widget.  Two arrows, a trough
 * and a slider show which part of a document a view shows.  The widget
 * never calls its -command itself: the class bindings find the element
 * under the pointer (identify), turn motion into fractions (delta,
 * fraction) and drive the scrolled widget, which reports back through set.
 *
 * The generic half (options, subcommands, events) comes first; the drawing
 * half (the Qvp procedures: record, layout, display) follows.
 */
#include <math.h>
#include <stddef.h>
#include <string.h>
#include <iterator>
#include "classicWidget.h"
#include "ownRequest.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define NEW_STYLE_SET 2
#define GOT_FOCUS 4

/* Elements along the scrollbar. */
enum { OUTSIDE = 0, ARROW1 = 1, TROUGH1 = 2, SLIDER = 3, TROUGH2 = 4, ARROW2 = 5 };
static const char *const elementNames[] = {"", "arrow1", "trough1", "slider", "trough2", "arrow2"};

/* The shortest slider, in pixels. */
#define MIN_SLIDER_LENGTH 5

typedef struct ScrollbarWidget {
    QvWidgetHead head;
    QvOwnRequest ownRequest;   /* asked again on a resize only when it changes */
    Qv_Uid orientation;        /* -orient */
    int vertical;              /* 1 vertical, 0 horizontal: the last good -orient */
    int width;                 /* -width, kept odd */
    LangCallback command;      /* -command, for the bindings */
    int repeatDelay;           /* -repeatdelay, for the bindings */
    int repeatInterval;        /* -repeatinterval, for the bindings */
    int jump;                  /* -jump, for the bindings */
    int borderWidth;           /* -borderwidth */
    Qv_3DBorder bgBorder;      /* -background */
    Qv_3DBorder activeBorder;  /* -activebackground */
    XColor *troughColor;       /* -troughcolor */
    int relief;                /* -relief */
    int highlightWidth;        /* -highlightthickness, kept at 0 or more */
    XColor *highlightBgColor;  /* -highlightbackground */
    XColor *highlightColor;    /* -highlightcolor */
    int inset;                 /* highlight thickness + border width */
    int elementBorderWidth;    /* -elementborderwidth; below 0: the border width */
    int arrowLength;           /* each arrow's length along the scrollbar */
    int sliderFirst;           /* slider ends, pixels from the window's edge */
    int sliderLast;
    int activeField;           /* ARROW1, SLIDER, ARROW2 or OUTSIDE */
    int activeRelief;          /* -activerelief */
    int totalUnits, windowUnits, firstUnit, lastUnit; /* the last old-style set */
    double firstFraction, lastFraction;               /* the view, 0 <= first <= last <= 1 */
    Cursor cursor;             /* -cursor */
    char *takeFocus;           /* -takefocus */
    int flags;                 /* REDRAW_PENDING, NEW_STYLE_SET, GOT_FOCUS */
    GC troughGC;               /* foreground the trough colour */
    GC copyGC;                 /* no graphics exposures; made once */
} ScrollbarWidget;

#define F(field) ((int)offsetof(ScrollbarWidget, field))

static Qv_ConfigSpec ScrollbarConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "SystemButtonHighlight",
     F(activeBorder), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "Black", F(activeBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_RELIEF, "-activerelief", "activeRelief", "Relief", "raised", F(activeRelief), 0, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bgBorder), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(bgBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_CALLBACK, "-command", "command", "Command", "", F(command), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-elementborderwidth", "elementBorderWidth", "BorderWidth", "-1", F(elementBorderWidth), 0,
     NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_BOOLEAN, "-jump", "jump", "Jump", "0", F(jump), 0, NULL},
    {QV_OPT_UID, "-orient", "orient", "Orient", "vertical", F(orientation), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_INT, "-repeatdelay", "repeatDelay", "RepeatDelay", "300", F(repeatDelay), 0, NULL},
    {QV_OPT_INT, "-repeatinterval", "repeatInterval", "RepeatInterval", "100", F(repeatInterval), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-troughcolor", "troughColor", "Background", "SystemScrollbar", F(troughColor),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-troughcolor", "troughColor", "Background", "White", F(troughColor), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "15", F(width), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

enum { CMD_ACTIVATE, CMD_CGET, CMD_CONFIGURE, CMD_DELTA, CMD_FRACTION, CMD_GET, CMD_IDENTIFY, CMD_SET };
static const QvWord scrollbarSubCmds[] = {
    {"activate", 0}, {"cget", 0}, {"configure", 0}, {"delta", 0}, {"fraction", 0},
    {"get", 0}, {"identify", 0}, {"set", 0}, {NULL, 0},
};

static const QvClassProcs ScrollbarClassProcs = {NULL, NULL};

static int ScrollbarWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void ScrollbarCmdDeletedProc(void *clientData);
static void ScrollbarEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureScrollbar(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int ScrollbarSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static void *QvpCreateScrollbar(QvWindow *win);
static void QvpConfigureScrollbar(ScrollbarWidget *sb);
static void QvpComputeScrollbarGeometry(ScrollbarWidget *sb);
static void QvpDisplayScrollbar(void *clientData);
static int QvpScrollbarElement(ScrollbarWidget *sb, int x, int y);
static void QvpDestroyScrollbar(ScrollbarWidget *sb);

static const QvClassicClass scrollbarClass = {
    "Scrollbar", ScrollbarConfigSpecs, &ScrollbarClassProcs, scrollbarSubCmds,
    "activate, cget, configure, delta, fraction, get, identify, or set", 1, QvpCreateScrollbar,
    ScrollbarWidgetCmd, ScrollbarCmdDeletedProc, NULL, NULL, ConfigureScrollbar, ScrollbarSubCmd,
};

/* The creation command "scrollbar". */
static int Qv_ScrollbarCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicCreate(&scrollbarClass, clientData, interp, argc, argv);
}

static int ScrollbarWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&scrollbarClass, clientData, interp, argc, argv);
}

static void ScheduleScrollbarRedraw(ScrollbarWidget *sb) {
    QvClassicScheduleRedraw(&sb->head, &sb->flags, REDRAW_PENDING, QvpDisplayScrollbar);
}

/* Applies option words; a bad -orient keeps the orientation in force.  A
 * configure of a live scrollbar that fails part-way keeps the values the
 * engine applied before the failure, so it derives from them as well (an
 * odd width, the trough GC, the layout) and then reports the first error;
 * a failing creation derives nothing, its record not filled and its
 * window going with the error. */
static int ConfigureScrollbar(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    ScrollbarWidget *sb = (ScrollbarWidget *)record;
    int status = Qv_ConfigureWidget(interp, sb->head.window, ScrollbarConfigSpecs, argc, argv, (char *)sb, flags)
                         != 0 ? ZEL_ERROR : ZEL_OK;
    if (sb->head.window == NULL) return ZEL_ERROR; /* a value's FETCH destroyed the scrollbar */
    if (status != ZEL_OK && !(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    int *const pixels[] = {&sb->borderWidth, &sb->highlightWidth, &sb->elementBorderWidth, &sb->width};
    QvClassicClampPixels(QV_COORD_MIN, pixels, (int)std::size(pixels));
    size_t length = strlen(sb->orientation);
    if (strncmp(sb->orientation, "vertical", length) == 0) {
        sb->vertical = 1;
    } else if (strncmp(sb->orientation, "horizontal", length) == 0) {
        sb->vertical = 0;
    } else {
        if (status == ZEL_OK)
            Zel_AppendToResult(interp, "bad orientation \"", sb->orientation, "\": must be vertical or horizontal",
                               (char *)NULL);
        status = ZEL_ERROR;
        if (!(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    }
    sb->width |= 1;
    QvpConfigureScrollbar(sb);
    QvpComputeScrollbarGeometry(sb);
    ScheduleScrollbarRedraw(sb);
    return status;
}

/* Reads two integer words from argv[2], argv[3] into (*x, *y). */
static int GetPoint(LangInterp *interp, Arg *argv, int *x, int *y) {
    if (Zel_ArgToInt(interp, argv[2], x) != ZEL_OK) return ZEL_ERROR;
    return Zel_ArgToInt(interp, argv[3], y);
}

/* The length available to the slider's travel, 0 when there is none. */
static int TravelLength(ScrollbarWidget *sb) {
    QvWindow *win = sb->head.window;
    int length = sb->vertical ? win->changes.height : win->changes.width;
    return length - 1 - 2 * (sb->arrowLength + sb->inset);
}

/* A fraction word: a number that is not NaN, refused like a non-number. */
static int GetFraction(LangInterp *interp, Arg value, double *out) {
    if (Zel_ArgToDouble(interp, value, out) != ZEL_OK) return ZEL_ERROR;
    if (!isnan(*out)) return ZEL_OK;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "'", LangValueToString(value), "' isn't numeric", (char *)NULL);
    return ZEL_ERROR;
}

/* set first last: the view as fractions, the new style. */
static int SetFractions(ScrollbarWidget *sb, LangInterp *interp, Arg *argv) {
    double first, last;
    if (GetFraction(interp, argv[2], &first) != ZEL_OK || GetFraction(interp, argv[3], &last) != ZEL_OK)
        return ZEL_ERROR;
    first = first < 0 ? 0 : first > 1 ? 1 : first;
    last = last < first ? first : last > 1 ? 1 : last;
    sb->firstFraction = first;
    sb->lastFraction = last;
    sb->flags |= NEW_STYLE_SET;
    return ZEL_OK;
}

/* set total window first last: the view in units, the old style. */
static int SetUnits(ScrollbarWidget *sb, LangInterp *interp, Arg *argv) {
    int units[4];
    for (int i = 0; i < 4; i++)
        if (Zel_ArgToInt(interp, argv[2 + i], &units[i]) != ZEL_OK) return ZEL_ERROR;
    int total = units[0] < 0 ? 0 : units[0], window = units[1] < 0 ? 0 : units[1];
    int first = units[2], last = units[3];
    if (total > 0 && last < first) last = first;
    if (total == 0) first = last = 0;
    sb->totalUnits = total;
    sb->windowUnits = window;
    sb->firstUnit = first;
    sb->lastUnit = last;
    if (total == 0) {
        sb->firstFraction = 0;
        sb->lastFraction = 1;
    } else {
        /* first may be negative and last past the total: the slider stays in the trough */
        double f = (double)first / total, l = ((double)last + 1) / total;
        sb->firstFraction = f < 0 ? 0 : f > 1 ? 1 : f;
        sb->lastFraction = l < sb->firstFraction ? sb->firstFraction : l > 1 ? 1 : l;
    }
    sb->flags &= ~NEW_STYLE_SET;
    return ZEL_OK;
}

static int ActivateCmd(ScrollbarWidget *sb, LangInterp *interp, int argc, Arg *argv) {
    if (argc == 2) {
        int a = sb->activeField;
        if (a == ARROW1 || a == SLIDER || a == ARROW2) Zel_SetResultString(interp, (char *)elementNames[a], ZEL_STATIC);
        return ZEL_OK;
    }
    if (argc != 3) return QvClassicWrongArgs(interp, argv, "activate element");
    const char *e = LangValueToString(argv[2]);
    int field = OUTSIDE;
    if (e[0] == 'a' && strcmp(e, "arrow1") == 0) field = ARROW1;
    else if (e[0] == 'a' && strcmp(e, "arrow2") == 0) field = ARROW2;
    else if (e[0] == 's' && strncmp(e, "slider", strlen(e)) == 0) field = SLIDER;
    if (field != sb->activeField) {
        sb->activeField = field;
        ScheduleScrollbarRedraw(sb);
    }
    return ZEL_OK;
}

/* delta and fraction: pixels along the scrollbar as a fraction of the
 * slider's travel; fraction is clamped, delta is not. */
static int MeasureCmd(ScrollbarWidget *sb, LangInterp *interp, int index, int argc, Arg *argv) {
    int delta = index == CMD_DELTA;
    if (argc != 4) return QvClassicWrongArgs(interp, argv, delta ? "delta xDelta yDelta" : "fraction x y");
    int x, y;
    if (GetPoint(interp, argv, &x, &y) != ZEL_OK) return ZEL_ERROR;
    long long pixels = sb->vertical ? y : x; /* wide: a point far before the arrows stays before them */
    if (!delta) pixels -= sb->arrowLength + sb->inset;
    int travel = TravelLength(sb);
    double value = travel == 0 ? 0.0 : (double)pixels / travel;
    if (!delta) value = value < 0 ? 0 : value > 1 ? 1 : value;
    Zel_DoubleResults(interp, 1, 0, value);
    return ZEL_OK;
}

static int ScrollbarSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv) {
    ScrollbarWidget *sb = (ScrollbarWidget *)record;
    if ((argv = QvClassicReadArguments(&sb->head, interp, argc, argv)) == NULL) return ZEL_ERROR;
    switch (index) {
    case CMD_ACTIVATE: return ActivateCmd(sb, interp, argc, argv);
    case CMD_DELTA:
    case CMD_FRACTION: return MeasureCmd(sb, interp, index, argc, argv);
    case CMD_GET:
        if (argc != 2) return QvClassicWrongArgs(interp, argv, "get");
        if (sb->flags & NEW_STYLE_SET)
            Zel_DoubleResults(interp, 2, 0, sb->firstFraction, sb->lastFraction);
        else
            Zel_IntResults(interp, 4, 0, sb->totalUnits, sb->windowUnits, sb->firstUnit, sb->lastUnit);
        return ZEL_OK;
    case CMD_IDENTIFY: {
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "identify x y");
        int x, y;
        if (GetPoint(interp, argv, &x, &y) != ZEL_OK) return ZEL_ERROR;
        int element = QvpScrollbarElement(sb, x, y);
        if (element != OUTSIDE) Zel_SetResultString(interp, (char *)elementNames[element], ZEL_STATIC);
        return ZEL_OK;
    }
    case CMD_SET: {
        int status;
        if (argc == 4) {
            status = SetFractions(sb, interp, argv);
        } else if (argc == 6) {
            status = SetUnits(sb, interp, argv);
        } else {
            const char *name = LangValueToString(argv[0]);
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "wrong # args: should be \"", name, " set firstFraction lastFraction\" or \"",
                               name, " set totalUnits windowUnits firstUnit lastUnit\"", (char *)NULL);
            return ZEL_ERROR;
        }
        if (status != ZEL_OK) return status;
        QvpComputeScrollbarGeometry(sb);
        ScheduleScrollbarRedraw(sb);
        return ZEL_OK;
    }
    default: return ZEL_ERROR; /* cget and configure are the skeleton's */
    }
}

/* Frees the drawing half's GCs, the options and the record. */
static void DestroyScrollbar(void *block) {
    ScrollbarWidget *sb = (ScrollbarWidget *)block;
    QvpDestroyScrollbar(sb);
    Qv_FreeOptions(ScrollbarConfigSpecs, (char *)sb, sb->head.display, 0);
    Zel_MemFree(sb);
}

static void ScrollbarEventProc(void *clientData, XEvent *eventPtr) {
    ScrollbarWidget *sb = (ScrollbarWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) ScheduleScrollbarRedraw(sb);
        break;
    case ConfigureNotify:
        if (sb->head.window == NULL) break;
        /* the new request and border send their own notices, whose
         * bindings may destroy the widget */
        Zel_Preserve(sb);
        QvpComputeScrollbarGeometry(sb);
        if (sb->head.window != NULL) ScheduleScrollbarRedraw(sb);
        Zel_Release(sb);
        break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            sb->flags |= GOT_FOCUS;
        else
            sb->flags &= ~GOT_FOCUS;
        if (sb->highlightWidth > 0) ScheduleScrollbarRedraw(sb);
        break;
    case DestroyNotify: QvClassicDestroyNotify(&sb->head, QvpDisplayScrollbar, DestroyScrollbar); break;
    default: break;
    }
}

static void ScrollbarCmdDeletedProc(void *clientData) { QvClassicCmdDeleted((QvWidgetHead *)clientData); }

/* ---- the drawing half ---- */

/* A new record for win, its event handler installed at once. */
static void *QvpCreateScrollbar(QvWindow *win) {
    ScrollbarWidget *sb = (ScrollbarWidget *)Zel_MemAlloc(sizeof(ScrollbarWidget));
    Qv_CreateEventHandler(win, QV_CLASSIC_EVENTS, ScrollbarEventProc, sb);
    sb->vertical = 1;
    sb->relief = QV_RELIEF_FLAT;
    sb->elementBorderWidth = -1;
    sb->activeRelief = QV_RELIEF_RAISED;
    return sb;
}

/* The window background, a trough GC for the current colour, the copy GC. */
static void QvpConfigureScrollbar(ScrollbarWidget *sb) {
    Qv_SetBackgroundFromBorder(sb->head.window, sb->bgBorder);
    XGCValues values;
    values.foreground = sb->troughColor->pixel;
    sb->troughGC = QvClassicReplaceGC(&sb->head, sb->troughGC, GCForeground, &values);
    if (sb->copyGC == NULL) {
        values.graphics_exposures = False;
        sb->copyGC = Qv_GetGC(sb->head.window, GCGraphicsExposures, &values);
    }
}

/* Lays out arrows and slider for the window's size and the view, and asks
 * for the widget's size.  The request may reach a geometry manager in Perl
 * that destroys the scrollbar: the caller holds the record. */
static void QvpComputeScrollbarGeometry(ScrollbarWidget *sb) {
    QvWindow *win = sb->head.window;
    if (sb->highlightWidth < 0) sb->highlightWidth = 0;
    sb->inset = sb->highlightWidth + sb->borderWidth;
    int thickness = sb->vertical ? win->changes.width : win->changes.height;
    int length = sb->vertical ? win->changes.height : win->changes.width;
    sb->arrowLength = thickness - 2 * sb->inset + 1;
    int field = length - 2 * (sb->arrowLength + sb->inset);
    if (field < 0) field = 0;
    int first = (int)(field * sb->firstFraction), last = (int)(field * sb->lastFraction);
    if (first > field - 2 * sb->borderWidth) first = field - 2 * sb->borderWidth;
    if (first < 0) first = 0;
    if (last < first + MIN_SLIDER_LENGTH) last = first + MIN_SLIDER_LENGTH;
    if (last > field) last = field;
    sb->sliderFirst = first + sb->arrowLength + sb->inset;
    sb->sliderLast = last + sb->arrowLength + sb->inset;
    /* the length asked for has arrows as long as the thickness asked for
     * makes them, not the thickness the window has now: a request that
     * followed the window's width would change with every size a manager
     * inside the scrollbar asks for, and the two would take turns */
    int across = sb->width + 2 * sb->inset;
    int along = Qv_ClampSize(2LL * ((long long)sb->width + 1 + sb->borderWidth + sb->inset));
    if (sb->vertical)
        QvRequestOwnSize(&sb->ownRequest, win, across, along);
    else
        QvRequestOwnSize(&sb->ownRequest, win, along, across);
    if (sb->head.window == NULL) return; /* a geometry manager in Perl destroyed the scrollbar */
    Qv_SetInternalBorder(win, sb->inset);
}

/* The element under window point (x, y). */
static int QvpScrollbarElement(ScrollbarWidget *sb, int x, int y) {
    QvWindow *win = sb->head.window;
    int thickness = win->changes.width, length = win->changes.height;
    if (!sb->vertical) {
        int t = x;
        x = y;
        y = t;
        thickness = win->changes.height;
        length = win->changes.width;
    }
    int inset = sb->inset;
    if (x < inset || x >= thickness - inset || y < inset || y >= length - inset) return OUTSIDE;
    if (y < inset + sb->arrowLength) return ARROW1;
    if (y < sb->sliderFirst) return TROUGH1;
    if (y < sb->sliderLast) return SLIDER;
    if (y < length - inset - sb->arrowLength) return TROUGH2;
    return ARROW2;
}

/* An arrow or the slider: its border and relief, active or not. */
static void ElementLook(ScrollbarWidget *sb, int element, Qv_3DBorder *border, int *relief) {
    int active = sb->activeField == element;
    *border = active ? sb->activeBorder : sb->bgBorder;
    *relief = active ? sb->activeRelief : QV_RELIEF_RAISED;
}

/* Draws one arrow triangle. */
static void DrawArrow(ScrollbarWidget *sb, Pixmap pixmap, int element, const int (*corners)[2], int e) {
    XPoint points[3];
    for (int i = 0; i < 3; i++) {
        points[i].x = (short)corners[i][0];
        points[i].y = (short)corners[i][1];
    }
    Qv_3DBorder border;
    int relief;
    ElementLook(sb, element, &border, &relief);
    Qv_Fill3DPolygon(sb->head.window, pixmap, border, points, 3, e, relief);
}

/* The idle redraw: ring, border, trough, arrows, slider. */
static void QvpDisplayScrollbar(void *clientData) {
    ScrollbarWidget *sb = (ScrollbarWidget *)clientData;
    QvWindow *win = sb->head.window;
    sb->flags &= ~REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    int W = win->changes.width, H = win->changes.height, i = sb->inset, a = sb->arrowLength, h = sb->highlightWidth;
    int w = (sb->vertical ? W : H) - 2 * i;
    if (w < 0) w = 0;
    int e = sb->elementBorderWidth >= 0 ? sb->elementBorderWidth : sb->borderWidth;
    Pixmap pixmap = QvClassicBeginDisplay(&sb->head, NULL);
    Qv_Draw3DRectangle(win, pixmap, sb->bgBorder, h, h, W - 2 * h, H - 2 * h, sb->borderWidth, sb->relief);
    if (W > 2 * i && H > 2 * i)
        XFillRectangle(sb->head.display, pixmap, sb->troughGC, i, i, (unsigned)(W - 2 * i), (unsigned)(H - 2 * i));
    if (sb->vertical) {
        const int up[3][2] = {{i - 1, i + a - 1}, {i + w, i + a - 1}, {i + w / 2, i - 1}};
        const int down[3][2] = {{i, H - i - a + 1}, {i + w / 2, H - i}, {i + w, H - i - a + 1}};
        DrawArrow(sb, pixmap, ARROW1, up, e);
        DrawArrow(sb, pixmap, ARROW2, down, e);
    } else {
        const int left[3][2] = {{i + a - 1, i - 1}, {i, i + w / 2}, {i + a - 1, i + w}};
        const int right[3][2] = {{W - i - a + 1, i - 1}, {W - i - a + 1, i + w}, {W - i, i + w / 2}};
        DrawArrow(sb, pixmap, ARROW1, left, e);
        DrawArrow(sb, pixmap, ARROW2, right, e);
    }
    Qv_3DBorder border;
    int relief, span = sb->sliderLast - sb->sliderFirst;
    ElementLook(sb, SLIDER, &border, &relief);
    if (sb->vertical)
        Qv_Fill3DRectangle(win, pixmap, border, i, sb->sliderFirst, w, span, e, relief);
    else
        Qv_Fill3DRectangle(win, pixmap, border, sb->sliderFirst, i, span, w, e, relief);
    QvClassicFinishDisplay(&sb->head, pixmap, h, (sb->flags & GOT_FOCUS) ? sb->highlightColor : sb->highlightBgColor,
                           sb->copyGC);
}

/* Releases the GCs this half made. */
static void QvpDestroyScrollbar(ScrollbarWidget *sb) {
    if (sb->troughGC != NULL) Qv_FreeGC(sb->head.display, sb->troughGC);
    if (sb->copyGC != NULL) Qv_FreeGC(sb->head.display, sb->copyGC);
    sb->troughGC = sb->copyGC = NULL;
}

/* The module's one registration: the creation command "scrollbar". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("scrollbar", Qv_ScrollbarCmd);
}
