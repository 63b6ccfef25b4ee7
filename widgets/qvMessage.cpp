/*
 * The message widget: a word-wrapped text whose wrap width is chosen so
 * that the laid-out block has the width-to-height ratio -aspect asks for
 * (in percent), unless -width fixes the width.  The text may follow a Perl
 * scalar through -textvariable.  The widget draws straight into its window
 * at idle time: background, text block placed by -anchor, bevel, focus
 * ring.
 *
 * Like the button family it is written as an extension would be and
 * reaches the core only through the function tables.
 */
#include <stddef.h>
#include <string.h>
#include "qvMessage.h"
#include "qvBorder.h"
#include "qvFont.h"
#include "qvVtabCalls.h"
#include "qvWords.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define GOT_FOCUS 4

#define MESSAGE_EVENTS (ExposureMask | StructureNotifyMask | FocusChangeMask)
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

typedef struct MessageWidget {
    QvWidgetHead head;
    char *text;               /* -text; heap */
    int numChars;             /* its length in bytes */
    Arg textVariable;         /* -textvariable, or NULL */
    Qv_3DBorder border;       /* -background */
    int borderWidth;          /* -borderwidth */
    int relief;               /* -relief */
    int highlightWidth;       /* -highlightthickness, kept at 0 or more */
    XColor *highlightBgColor; /* -highlightbackground */
    XColor *highlightColor;   /* -highlightcolor */
    Qv_Font font;             /* -font */
    XColor *foreground;       /* -foreground */
    int padX, padY;           /* -padx, -pady; negative defaults follow the font */
    int width;                /* -width; above 0 fixes the wrap width */
    int aspect;               /* -aspect: 100 * width / height */
    int msgWidth, msgHeight;  /* size of the laid-out text */
    int anchor;               /* -anchor */
    int justify;              /* -justify */
    GC textGC;                /* foreground and font */
    Qv_TextLayout textLayout; /* layout of text, or NULL */
    Cursor cursor;            /* -cursor */
    char *takeFocus;          /* -takefocus, for the Perl-level traversal */
    int flags;                /* REDRAW_PENDING, GOT_FOCUS */
} MessageWidget;

#define M(field) ((int)offsetof(MessageWidget, field))

static Qv_ConfigSpec MessageConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "center", M(anchor), 0, NULL},
    {QV_OPT_INT, "-aspect", "aspect", "Aspect", "150", M(aspect), 0, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", M(border), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", M(border), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", M(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", NULL, M(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", M(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", M(foreground), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     M(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", M(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "0", M(highlightWidth), 0,
     NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justify", "left", M(justify), 0, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "-1", M(padX), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "-1", M(padY), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", M(relief), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "0", M(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-text", "text", "Text", "", M(text), 0, NULL},
    {QV_OPT_SCALAR_REF, "-textvariable", "textVariable", "Variable", NULL, M(textVariable), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "0", M(width), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static int MessageWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void MessageCmdDeletedProc(void *clientData);
static void MessageEventProc(void *clientData, XEvent *eventPtr);
static void MessageWorldChanged(void *instanceData);
static void DisplayMessage(void *clientData);
static char *MessageTextVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);

static const QvClassProcs MessageClassProcs = {NULL, MessageWorldChanged};

/* Asks for one idle redraw, unless one is pending or nothing is shown. */
static void ScheduleRedraw(MessageWidget *msgPtr) {
    QvWindow *win = msgPtr->head.window;
    if (win == NULL || !(win->flags & QV_MAPPED) || (msgPtr->flags & REDRAW_PENDING)) return;
    msgPtr->flags |= REDRAW_PENDING;
    Zel_DoWhenIdle(DisplayMessage, msgPtr);
}

/* Replaces the text by a heap copy of text and recounts it, so that the
 * count never outlives the text it measures. */
static void ReplaceText(MessageWidget *msgPtr, const char *text) {
    size_t length = strlen(text);
    char *copy = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(copy, text, length + 1);
    Zel_MemFree(msgPtr->text);
    msgPtr->text = copy;
    msgPtr->numChars = (int)length;
}

/* Lays the text out with wrap width lineWidth; (*wPtr, *hPtr) become the
 * widget's size around it. */
static void LayOut(MessageWidget *msgPtr, int lineWidth, int inset, int *wPtr, int *hPtr) {
    if (msgPtr->textLayout != NULL) Qv_FreeTextLayout(msgPtr->textLayout);
    msgPtr->textLayout = Qv_ComputeTextLayout(msgPtr->font, msgPtr->text, msgPtr->numChars, lineWidth,
                                              msgPtr->justify, 0, &msgPtr->msgWidth, &msgPtr->msgHeight);
    *wPtr = msgPtr->msgWidth + 2 * (inset + msgPtr->padX);
    *hPtr = msgPtr->msgHeight + 2 * (inset + msgPtr->padY);
}

/*
 * Chooses the wrap width and asks for the widget's size.  Without -width
 * the wrap width is searched from half the screen width in halving steps
 * until the block's ratio lies within a tenth of -aspect (at least 5) of
 * it, or the step is 2 or less.  A block of no height has no ratio: the
 * search stops at the layout it has.
 */
static void ComputeMessageGeometry(MessageWidget *msgPtr) {
    QvWindow *win = msgPtr->head.window;
    int inset = msgPtr->borderWidth + msgPtr->highlightWidth;
    /* any int is an aspect: the bounds are worked out wider */
    long long tolerance = msgPtr->aspect / 10;
    if (tolerance < 5) tolerance = 5;
    long long lower = msgPtr->aspect - tolerance, upper = msgPtr->aspect + tolerance;
    int lineWidth, step;
    if (msgPtr->width > 0) {
        lineWidth = msgPtr->width;
        step = 0;
    } else {
        lineWidth = WidthOfScreen(ScreenOfDisplay(win->display, win->screenNum)) / 2;
        step = lineWidth / 2;
    }
    int w, h;
    for (;;) {
        LayOut(msgPtr, lineWidth, inset, &w, &h);
        if (step <= 2 || h <= 0) break;
        long long ratio = 100LL * w / h;
        if (ratio < lower)
            lineWidth += step;
        else if (ratio > upper)
            lineWidth -= step;
        else
            break;
        step /= 2;
    }
    Qv_GeometryRequest(win, w, h);
    Qv_SetInternalBorder(win, inset);
}

/* Shared resources or options changed: a new GC, the font's paddings, new
 * geometry, a redraw. */
static void MessageWorldChanged(void *instanceData) {
    MessageWidget *msgPtr = (MessageWidget *)instanceData;
    if (msgPtr->head.window == NULL) return;
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.foreground = msgPtr->foreground->pixel;
    values.font = Qv_FontId(msgPtr->font);
    GC gc = Qv_GetGC(msgPtr->head.window, GCForeground | GCFont, &values);
    if (msgPtr->textGC != NULL) Qv_FreeGC(msgPtr->head.display, msgPtr->textGC);
    msgPtr->textGC = gc;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(msgPtr->font, &fm);
    if (msgPtr->padX < 0) msgPtr->padX = fm.ascent / 2;
    if (msgPtr->padY == -1) msgPtr->padY = fm.ascent / 4;
    ComputeMessageGeometry(msgPtr);
    ScheduleRedraw(msgPtr);
}

/* Follows the text variable: a variable without value takes the text,
 * any other value replaces it.  Returns 0, or 1 when the assignment fails. */
static int ReadTextVariable(LangInterp *interp, MessageWidget *msgPtr) {
    Arg value = Zel_VarGet(interp, msgPtr->textVariable, ZEL_VAR_GLOBAL_ONLY);
    if (msgPtr->head.window == NULL) return ZEL_OK; /* the FETCH destroyed it: the caller looks */
    if (!LangValueIsUndef(value)) {
        ReplaceText(msgPtr, LangValueToString(value));
        return ZEL_OK;
    }
    return Zel_VarSetString(interp, msgPtr->textVariable, msgPtr->text, ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK
                                                                                                     : ZEL_ERROR;
}

/* Keeps the distances the engine stored inside the coordinate range, so
 * that no sum the layout makes of them can wrap; the highlight ring is at
 * least 0, and negative pads keep meaning the font's own. */
static void ClampDistances(MessageWidget *msgPtr) {
    msgPtr->borderWidth = Qv_ClampCoord(msgPtr->borderWidth);
    msgPtr->highlightWidth = msgPtr->highlightWidth < 0 ? 0 : Qv_ClampCoord(msgPtr->highlightWidth);
    msgPtr->padX = Qv_ClampCoord(msgPtr->padX);
    msgPtr->padY = Qv_ClampCoord(msgPtr->padY);
    msgPtr->width = Qv_ClampCoord(msgPtr->width);
}

/*
 * Applies option words; flags go to the engine.  Returns 0, or 1 with the
 * message in interp.  The text is recounted and the variable traced again
 * whatever happens, so a failed configure leaves a usable widget.
 */
static int ConfigureMessage(LangInterp *interp, MessageWidget *msgPtr, int argc, Arg *argv, int flags) {
    QvWindow *win = msgPtr->head.window;
    if (msgPtr->textVariable != NULL)
        Zel_VarUntrace(interp, msgPtr->textVariable, TRACE_FLAGS, MessageTextVarProc, msgPtr);
    int status = Qv_ConfigureWidget(interp, win, MessageConfigSpecs, argc, argv, (char *)msgPtr, flags);
    if (msgPtr->head.window == NULL) return ZEL_ERROR; /* a value's FETCH destroyed the widget */
    if (msgPtr->text == NULL) ReplaceText(msgPtr, "");
    msgPtr->numChars = (int)strlen(msgPtr->text);
    if (msgPtr->textVariable != NULL) {
        if (status == ZEL_OK) status = ReadTextVariable(interp, msgPtr);
        /* its FETCH or STORE may have destroyed the widget */
        if (QvConfigureLostWindow(interp, msgPtr->head.window)) return ZEL_ERROR;
        if (Zel_VarTrace(interp, msgPtr->textVariable, TRACE_FLAGS, MessageTextVarProc, msgPtr) != ZEL_OK)
            status = ZEL_ERROR;
    }
    ClampDistances(msgPtr);
    if (status != ZEL_OK && msgPtr->textGC == NULL) return status;
    Qv_SetBackgroundFromBorder(win, msgPtr->border);
    MessageWorldChanged(msgPtr);
    return status;
}

int Qv_MessageCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 1, argv, "pathName ?options?");
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    Qv_SetClass(win, "Message");
    MessageWidget *msgPtr = (MessageWidget *)Zel_MemAlloc(sizeof(MessageWidget));
    msgPtr->head.window = win;
    msgPtr->head.display = win->display;
    msgPtr->head.interp = interp;
    msgPtr->head.widgetCmd = Lang_CreateWidget(interp, win, MessageWidgetCmd, msgPtr, MessageCmdDeletedProc);
    LangSetOptionGetter(msgPtr->head.widgetCmd, MessageConfigSpecs, 0, 0);
    msgPtr->relief = QV_RELIEF_FLAT;
    msgPtr->aspect = 150;
    msgPtr->anchor = QV_ANCHOR_CENTER;
    msgPtr->justify = QV_JUSTIFY_LEFT;
    QvSetClassProcs(win, &MessageClassProcs, msgPtr);
    Qv_CreateEventHandler(win, MESSAGE_EVENTS, MessageEventProc, msgPtr);
    QvHoldForCreation(win, msgPtr);
    if (QvEndCreation(interp, win, msgPtr, ConfigureMessage(interp, msgPtr, argc - 2, argv + 2, 0)) != ZEL_OK) return ZEL_ERROR;
    Zel_SetResultValue(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* The name under which the widget command reports its usage errors. */
static const char *WidgetName(MessageWidget *msgPtr, Arg word) {
    QvWindow *win = msgPtr->head.window;
    return win != NULL && win->pathName != NULL ? win->pathName : LangValueToString(word);
}

/* The widget command, [widget, cget|configure, ...]. */
static int MessageWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    MessageWidget *msgPtr = (MessageWidget *)clientData;
    if (argc < 2) {
        Zel_FormatResult(interp, "wrong # args: should be \"%s option ?arg arg ...?\"", WidgetName(msgPtr, argv[0]));
        return ZEL_ERROR;
    }
    static const QvWord subcommands[] = {{"cget", 2}, {"configure", 2}};
    const char *option = LangValueToString(argv[1]);
    int cmd = QvLookupWord(option, subcommands, 2, 0);
    QvWindow *win = msgPtr->head.window;
    int result;
    Zel_Preserve(msgPtr);
    if (cmd == 0) {
        if (argc != 3) {
            Zel_FormatResult(interp, "wrong # args: should be \"%s cget option\"", WidgetName(msgPtr, argv[0]));
            result = ZEL_ERROR;
        } else {
            result = Qv_ConfigureValue(interp, win, MessageConfigSpecs, (char *)msgPtr, LangValueToString(argv[2]), 0);
        }
    } else if (cmd == 1) {
        if (argc <= 3)
            result = Qv_ConfigureInfo(interp, win, MessageConfigSpecs, (char *)msgPtr,
                                      argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
        else
            result = ConfigureMessage(interp, msgPtr, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    } else {
        Zel_FormatResult(interp, "bad option \"%s\": must be cget or configure", option);
        result = ZEL_ERROR;
    }
    Zel_Release(msgPtr);
    return result;
}

/* Idle redraw: background, text block, bevel, focus ring. */
static void DisplayMessage(void *clientData) {
    MessageWidget *msgPtr = (MessageWidget *)clientData;
    QvWindow *win = msgPtr->head.window;
    msgPtr->flags &= ~REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    int width = win->changes.width, height = win->changes.height, h = msgPtr->highlightWidth;
    Qv_Fill3DRectangle(win, win->window, msgPtr->border, 0, 0, width, height, 0, QV_RELIEF_FLAT);
    int x, y;
    QvComputeAnchor(msgPtr->anchor, win, msgPtr->padX, msgPtr->padY, msgPtr->msgWidth, msgPtr->msgHeight, &x, &y);
    Qv_DrawTextLayout(msgPtr->head.display, win->window, msgPtr->textGC, msgPtr->textLayout, x, y, 0, -1);
    if (msgPtr->relief != QV_RELIEF_FLAT)
        Qv_Draw3DRectangle(win, win->window, msgPtr->border, h, h, width - 2 * h, height - 2 * h,
                           msgPtr->borderWidth, msgPtr->relief);
    if (h != 0) {
        XColor *color = (msgPtr->flags & GOT_FOCUS) ? msgPtr->highlightColor : msgPtr->highlightBgColor;
        Qv_DrawFocusHighlight(win, Qv_GCForColor(color, win->window), h, win->window);
    }
}

/* A write to -textvariable: the text, its geometry and the look follow. */
static char *MessageTextVarProc(void *clientData, LangInterp *interp, Arg, const char *, int) {
    MessageWidget *msgPtr = (MessageWidget *)clientData;
    Arg value = Zel_VarGet(interp, msgPtr->textVariable, ZEL_VAR_GLOBAL_ONLY);
    ReplaceText(msgPtr, LangValueIsUndef(value) ? "" : LangValueToString(value));
    if (msgPtr->head.window != NULL && msgPtr->textGC != NULL) ComputeMessageGeometry(msgPtr);
    ScheduleRedraw(msgPtr);
    return NULL;
}

/* Frees what the record holds once no caller preserves it. */
static void DestroyMessage(void *block) {
    MessageWidget *msgPtr = (MessageWidget *)block;
    if (msgPtr->textLayout != NULL) Qv_FreeTextLayout(msgPtr->textLayout);
    if (msgPtr->textVariable != NULL)
        Zel_VarUntrace(msgPtr->head.interp, msgPtr->textVariable, TRACE_FLAGS, MessageTextVarProc, msgPtr);
    if (msgPtr->textGC != NULL) Qv_FreeGC(msgPtr->head.display, msgPtr->textGC);
    Qv_FreeOptions(MessageConfigSpecs, (char *)msgPtr, msgPtr->head.display, 0);
    Zel_MemFree(msgPtr);
}

/* The window's events: redraws, focus, and the end of the window. */
static void MessageEventProc(void *clientData, XEvent *eventPtr) {
    MessageWidget *msgPtr = (MessageWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) ScheduleRedraw(msgPtr);
        break;
    case ConfigureNotify: ScheduleRedraw(msgPtr); break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            msgPtr->flags |= GOT_FOCUS;
        else
            msgPtr->flags &= ~GOT_FOCUS;
        if (msgPtr->highlightWidth > 0) ScheduleRedraw(msgPtr);
        break;
    case DestroyNotify: {
        /* the window is NULL here when the widget command went first */
        QvWindow *win = msgPtr->head.window != NULL ? msgPtr->head.window : Qv_EventWindow(eventPtr);
        if (win == NULL || !(win->flags & QV_ALREADY_DEAD)) break; /* a generated <Destroy> */
        Qv_DeleteEventHandler(win, MESSAGE_EVENTS, MessageEventProc, msgPtr);
        if (msgPtr->head.window != NULL) {
            msgPtr->head.window = NULL;
            Lang_DeleteWidget(msgPtr->head.interp, msgPtr->head.widgetCmd);
        }
        if (msgPtr->flags & REDRAW_PENDING) Zel_CancelIdleCall(DisplayMessage, msgPtr);
        Zel_EventuallyFree(msgPtr, DestroyMessage);
        break;
    }
    default: break;
    }
}

/* The widget's command was deleted: the window goes with it. */
static void MessageCmdDeletedProc(void *clientData) {
    MessageWidget *msgPtr = (MessageWidget *)clientData;
    QvWindow *win = msgPtr->head.window;
    if (win == NULL) return;
    msgPtr->head.window = NULL;
    Qv_DestroyWindow(win);
}
