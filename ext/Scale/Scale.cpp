/*
 * The extension Qv::Scale: the scale widget.  A slider in a trough shows a
 * number between -from and -to, kept on the grid of -resolution, with the
 * value, tick values and a label printed beside it.  The value is mirrored
 * into a Perl scalar (-variable) both ways, and -command hears about
 * changes at idle time, once per burst, with the value current then.  The
 * class bindings move the slider through coords, get, identify and set.
 *
 * The generic half (options, subcommands, the variable, layout) comes
 * first; the drawing half (the Qvp procedures: record, value mapping,
 * setting the value, display) follows.  When only the value moved, the
 * display redraws and copies just the band of the value text, trough and
 * slider, leaving ticks and label alone.
 */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <iterator>
#include "classicWidget.h"
#include "ownRequest.h"

/* Record flags. */
#define REDRAW_SLIDER 1   /* the trough band: value text, trough, slider */
#define REDRAW_OTHER 2    /* everything */
#define REDRAW_ALL (REDRAW_SLIDER | REDRAW_OTHER)
#define INVOKE_COMMAND 0x10
#define SETTING_VAR 0x20
#define NEVER_SET 0x40
#define GOT_FOCUS 0x80

/* The variable trace's flags: global, writes and unsets. */
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

/* The most significant digits a value is printed with: a double holds no
 * more, and the format and the value texts stay within their buffers. */
#define MAX_DIGITS 17
#define FORMAT_SIZE 10
#define TEXT_SIZE 64

/* Elements along the trough. */
enum { OUTSIDE = 0, TROUGH1 = 1, SLIDER = 2, TROUGH2 = 3 };
static const char *const elementNames[] = {"", "trough1", "slider", "trough2"};

typedef struct ScaleWidget {
    QvWidgetHead head;
    QvOwnRequest ownRequest;   /* asked again on a resize only when it changes */
    Qv_Uid orientation;        /* -orient */
    int vertical;              /* 1 vertical, 0 horizontal */
    int width;                 /* -width: trough thickness without its border */
    int length;                /* -length: requested trough length */
    double value;              /* on the resolution grid, within the range */
    Arg variable;              /* -variable */
    double fromValue;          /* -from, rounded; may exceed -to */
    double toValue;            /* -to, rounded */
    double tickInterval;       /* -tickinterval, rounded, pointing from -from to -to */
    double resolution;         /* -resolution; 0 or less: no rounding */
    int digits;                /* -digits */
    char format[FORMAT_SIZE];  /* printf format of values, from ComputeScaleFormat */
    double bigIncrement;       /* -bigincrement, for the bindings */
    LangCallback command;      /* -command */
    int repeatDelay;           /* -repeatdelay, for the bindings */
    int repeatInterval;        /* -repeatinterval, for the bindings */
    char *label;               /* -label */
    int labelLength;           /* bytes of the label */
    Qv_Uid state;              /* -state */
    int borderWidth;           /* -borderwidth */
    Qv_3DBorder bgBorder;      /* -background */
    Qv_3DBorder activeBorder;  /* -activebackground */
    int sliderRelief;          /* -sliderrelief */
    XColor *troughColor;       /* -troughcolor */
    GC troughGC;               /* foreground the trough colour */
    GC copyGC;                 /* no graphics exposures; made once */
    Qv_Font font;              /* -font */
    XColor *textColor;         /* -foreground */
    GC textGC;                 /* text colour and font */
    int relief;                /* -relief */
    int highlightWidth;        /* -highlightthickness */
    XColor *highlightBgColor;  /* -highlightbackground */
    XColor *highlightColor;    /* -highlightcolor */
    int inset;                 /* highlight thickness + border width */
    int sliderLength;          /* -sliderlength */
    int showValue;             /* -showvalue */
    int horizLabelY, horizValueY, horizTroughY, horizTickY;       /* a horizontal scale's layout */
    int vertTickRightX, vertValueRightX, vertTroughX, vertLabelX; /* a vertical scale's layout */
    Cursor cursor;             /* -cursor */
    char *takeFocus;           /* -takefocus */
    int flags;                 /* REDRAW_SLIDER ... GOT_FOCUS */
} ScaleWidget;

#define F(field) ((int)offsetof(ScaleWidget, field))

static Qv_ConfigSpec ScaleConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "SystemButtonHighlight",
     F(activeBorder), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "Black", F(activeBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bgBorder), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(bgBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_DOUBLE, "-bigincrement", "bigIncrement", "BigIncrement", "0", F(bigIncrement), 0, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_CALLBACK, "-command", "command", "Command", "", F(command), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-digits", "digits", "Digits", "0", F(digits), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(textColor), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(textColor), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_DOUBLE, "-from", "from", "From", "0", F(fromValue), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_STRING, "-label", "label", "Label", "", F(label), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-length", "length", "Length", "100", F(length), 0, NULL},
    {QV_OPT_UID, "-orient", "orient", "Orient", "vertical", F(orientation), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", F(relief), 0, NULL},
    {QV_OPT_INT, "-repeatdelay", "repeatDelay", "RepeatDelay", "300", F(repeatDelay), 0, NULL},
    {QV_OPT_INT, "-repeatinterval", "repeatInterval", "RepeatInterval", "100", F(repeatInterval), 0, NULL},
    {QV_OPT_DOUBLE, "-resolution", "resolution", "Resolution", "1", F(resolution), 0, NULL},
    {QV_OPT_BOOLEAN, "-showvalue", "showValue", "ShowValue", "1", F(showValue), 0, NULL},
    {QV_OPT_PIXELS, "-sliderlength", "sliderLength", "SliderLength", "30", F(sliderLength), 0, NULL},
    {QV_OPT_RELIEF, "-sliderrelief", "sliderRelief", "SliderRelief", "raised", F(sliderRelief), QV_OPTF_NO_DEFAULT,
     NULL},
    {QV_OPT_UID, "-state", "state", "State", "normal", F(state), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_DOUBLE, "-tickinterval", "tickInterval", "TickInterval", "0", F(tickInterval), 0, NULL},
    {QV_OPT_DOUBLE, "-to", "to", "To", "100", F(toValue), 0, NULL},
    {QV_OPT_COLOR, "-troughcolor", "troughColor", "Background", "SystemScrollbar", F(troughColor),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-troughcolor", "troughColor", "Background", "White", F(troughColor), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SCALAR_REF, "-variable", "variable", "Variable", "", F(variable), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "15", F(width), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The range and grid options a number must be finite for, with the
 * default each goes back to when it is not. */
static const struct {
    int offset;
    double fallback;
} finiteOptions[] = {
    {F(fromValue), 0}, {F(toValue), 100}, {F(resolution), 1}, {F(tickInterval), 0}, {F(bigIncrement), 0},
};

enum { CMD_CGET, CMD_CONFIGURE, CMD_COORDS, CMD_GET, CMD_IDENTIFY, CMD_SET };
static const QvWord scaleSubCmds[] = {
    {"cget", 2}, {"configure", 3}, {"coords", 3}, {"get", 0}, {"identify", 0}, {"set", 0}, {NULL, 0},
};

static Qv_Uid normalUid, activeUid, disabledUid;

static void ScaleWorldChanged(void *instanceData);
static const QvClassProcs ScaleClassProcs = {NULL, ScaleWorldChanged};

static int ScaleWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void ScaleCmdDeletedProc(void *clientData);
/* The window's events: redraws, layout, focus, and its end. */
static void ScaleEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureScale(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
/* Runs coords, get, identify or set (rows of scaleSubCmds). */
static int ScaleSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static char *ScaleVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);
static void *QvpCreateScale(QvWindow *win);
static void QvpDestroyScale(void *block);
static void QvpDisplayScale(void *clientData);
static int QvpScaleValueToPixel(ScaleWidget *scale, double value);
static double QvpScalePixelToValue(ScaleWidget *scale, int x, int y);
static int QvpScaleElement(ScaleWidget *scale, int x, int y);
static void QvpSetScaleValue(ScaleWidget *scale, double value, int setVar, int invokeCommand);

static const QvClassicClass scaleClass = {
    "Scale", ScaleConfigSpecs, &ScaleClassProcs, scaleSubCmds,
    "cget, configure, coords, get, identify, or set", 1, QvpCreateScale,
    ScaleWidgetCmd, ScaleCmdDeletedProc, ScaleEventProc, NULL, ConfigureScale, ScaleSubCmd,
};

/* The creation command "scale". */
static int Qv_ScaleCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (normalUid == NULL) {
        normalUid = Qv_InternString("normal");
        activeUid = Qv_InternString("active");
        disabledUid = Qv_InternString("disabled");
    }
    return QvClassicCreate(&scaleClass, clientData, interp, argc, argv);
}

static int ScaleWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&scaleClass, clientData, interp, argc, argv);
}

/* Asks for an idle redraw of what (REDRAW_SLIDER, REDRAW_OTHER or both);
 * one display serves every request made before it runs. */
static void ScheduleScaleRedraw(ScaleWidget *scale, int what) {
    QvWindow *win = scale->head.window;
    if (what == 0 || win == NULL || !(win->flags & QV_MAPPED)) return;
    if (!(scale->flags & REDRAW_ALL)) Zel_DoWhenIdle(QvpDisplayScale, scale);
    scale->flags |= what;
}

/* value on the resolution grid, halves rounded up; without a resolution,
 * or where the grid cannot count so far, the value itself; a grid point
 * past the largest double gives the one before it. */
static double RoundScaleToResolution(ScaleWidget *scale, double value) {
    double resolution = scale->resolution;
    if (resolution <= 0) return value;
    double k = floor(value / resolution);
    if (!isfinite(k)) return value;
    double base = k * resolution, rem = value - base;
    if (rem < 0 && rem <= -resolution / 2) return isfinite(base - resolution) ? base - resolution : base;
    if (rem >= 0 && rem >= resolution / 2) return isfinite(base + resolution) ? base + resolution : base;
    return base;
}

/* value printed with the value format into text (TEXT_SIZE bytes). */
static void PrintValue(ScaleWidget *scale, double value, char *text) { snprintf(text, TEXT_SIZE, scale->format, value); }

/* The printf format values are shown with: enough digits to tell apart
 * the steps of the resolution (or, without one, the pixels of the trough),
 * in fixed-point or exponent form, whichever is narrower. */
static void ComputeScaleFormat(ScaleWidget *scale) {
    double m = fmax(fabs(scale->fromValue), fabs(scale->toValue));
    int ms = (int)floor(log10(m == 0 ? 1 : m)), ls = 0, d;
    if (scale->digits > 0) {
        d = scale->digits;
    } else {
        if (scale->resolution > 0) {
            ls = (int)floor(log10(scale->resolution));
        } else {
            double x = fabs(scale->fromValue - scale->toValue);
            double scale10 = 0; /* a range past the doubles is measured in halves */
            if (isinf(x)) {
                x = fabs(scale->fromValue / 2 - scale->toValue / 2);
                scale10 = log10(2.0);
            }
            if (scale->length > 0) x /= scale->length;
            if (x > 0) ls = (int)floor(log10(x) + scale10);
        }
        d = ms - ls + 1;
        if (d < 1) d = 1;
    }
    if (d > MAX_DIGITS) d = MAX_DIGITS;
    int eWidth = d + 4 + (d > 1), after = d - ms - 1;
    if (after < 0) after = 0;
    int fWidth = (ms >= 0 ? ms + after : after) + (after > 0) + (ms < 0);
    if (fWidth <= eWidth) /* then after is at most eWidth, two digits */
        snprintf(scale->format, FORMAT_SIZE, "%%.%df", after > 99 ? 99 : after);
    else
        snprintf(scale->format, FORMAT_SIZE, "%%.%de", d - 1);
}

/* The wider of the range's ends, printed. */
static int WidestEndText(ScaleWidget *scale) {
    char text[TEXT_SIZE];
    PrintValue(scale, scale->fromValue, text);
    int a = Qv_TextWidth(scale->font, text, (int)strlen(text));
    PrintValue(scale, scale->toValue, text);
    int b = Qv_TextWidth(scale->font, text, (int)strlen(text));
    return a > b ? a : b;
}

/* Lays out label, value, trough and ticks across the scale (2 pixels
 * between elements) and asks for the size that holds them. */
static void ComputeScaleGeometry(ScaleWidget *scale) {
    QvWindow *win = scale->head.window;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(scale->font, &fm);
    int inset = scale->inset, hasTicks = scale->tickInterval != 0;
    if (!scale->vertical) {
        int y = inset;
        if (scale->labelLength > 0) {
            scale->horizLabelY = y + 2;
            y += fm.linespace + 2;
        }
        scale->horizValueY = scale->showValue ? y + 2 : y;
        if (scale->showValue) y += fm.linespace + 2;
        if (scale->labelLength > 0 || scale->showValue) y += 2;
        scale->horizTroughY = y;
        y += scale->width + 2 * scale->borderWidth;
        if (hasTicks) {
            scale->horizTickY = y + 2;
            y += fm.linespace + 4;
        }
        QvRequestOwnSize(&scale->ownRequest, win, scale->length + 2 * inset, y + inset);
    } else {
        int v = WidestEndText(scale), x = inset;
        if (hasTicks && scale->showValue) {
            scale->vertTickRightX = x + 2 + v;
            scale->vertValueRightX = scale->vertTickRightX + v + fm.ascent / 2;
            x = scale->vertValueRightX + 2;
        } else if (hasTicks) {
            scale->vertTickRightX = scale->vertValueRightX = x + 2 + v;
            x = scale->vertTickRightX + 2;
        } else if (scale->showValue) {
            scale->vertTickRightX = x;
            scale->vertValueRightX = x + 2 + v;
            x = scale->vertValueRightX + 2;
        } else {
            scale->vertTickRightX = scale->vertValueRightX = x;
        }
        scale->vertTroughX = x;
        x += 2 * scale->borderWidth + scale->width;
        if (scale->labelLength == 0) {
            scale->vertLabelX = 0;
        } else {
            scale->vertLabelX = x + fm.ascent / 2;
            x = scale->vertLabelX + fm.ascent / 2 + Qv_TextWidth(scale->font, scale->label, scale->labelLength);
        }
        QvRequestOwnSize(&scale->ownRequest, win, x + inset, scale->length + 2 * inset);
    }
    if (scale->head.window == NULL) return; /* a geometry manager in Perl destroyed the scale */
    Qv_SetInternalBorder(win, inset);
}

/* Leaves "'<text>' isn't numeric" for a value that reads as NaN. */
static int NotNumeric(LangInterp *interp, const char *text) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "'", text, "' isn't numeric", (char *)NULL);
    return ZEL_ERROR;
}

/* A number word from a script: NaN is refused like a word. */
static int GetNumber(LangInterp *interp, Arg value, double *out) {
    if (Zel_ArgToDouble(interp, value, out) != ZEL_OK) return ZEL_ERROR;
    return isnan(*out) ? NotNumeric(interp, LangValueToString(value)) : ZEL_OK;
}

/* The variable's value as a number: 0 with *out set, or 1 for a value that
 * is undefined, no number or NaN. */
static int VariableNumber(ScaleWidget *scale, double *out) {
    Arg value = Zel_VarGet(scale->head.interp, scale->variable, ZEL_VAR_GLOBAL_ONLY);
    if (value == NULL || LangValueIsUndef(value) || Zel_ValueGetDouble(NULL, value, out) != ZEL_OK) return ZEL_ERROR;
    return isnan(*out) ? ZEL_ERROR : ZEL_OK;
}

/* The range and grid options must be finite numbers: one that is not goes
 * back to its default and the configuration fails (with the message in
 * interp unless it is NULL). */
static int CheckFiniteOptions(LangInterp *interp, ScaleWidget *scale) {
    for (const auto &option : finiteOptions) {
        double *field = (double *)((char *)scale + option.offset);
        if (isfinite(*field)) continue;
        const char *text = isnan(*field) ? "nan" : *field > 0 ? "inf" : "-inf";
        *field = option.fallback;
        return interp != NULL ? NotNumeric(interp, text) : ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Watches -variable, when there is one, for the scripts' writes. */
static void TraceVariable(ScaleWidget *scale) {
    if (scale->variable != NULL)
        Zel_VarTrace(scale->head.interp, scale->variable, TRACE_FLAGS, ScaleVarProc, scale);
}

/* Stops watching -variable. */
static void UntraceVariable(ScaleWidget *scale) {
    if (scale->variable != NULL)
        Zel_VarUntrace(scale->head.interp, scale->variable, TRACE_FLAGS, ScaleVarProc, scale);
}

/* Matches the -orient text as a prefix; 1 with the message (unless interp
 * is NULL) when it names neither orientation, the orientation in force
 * kept. */
static int CheckOrientation(LangInterp *interp, ScaleWidget *scale) {
    size_t length = strlen(scale->orientation);
    if (strncmp(scale->orientation, "vertical", length) == 0) {
        scale->vertical = 1;
    } else if (strncmp(scale->orientation, "horizontal", length) == 0) {
        scale->vertical = 0;
    } else {
        if (interp != NULL)
            Zel_AppendToResult(interp, "bad orientation \"", scale->orientation,
                               "\": must be vertical or horizontal", (char *)NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The sizes in pixels, kept from 0 to the coordinate range where they are
 * read, so that the trough's arithmetic cannot wrap and its loops stay
 * bounded by a window's pixels. */
static void ClampPixelOptions(ScaleWidget *scale) {
    int *const fields[] = {&scale->width, &scale->length, &scale->borderWidth, &scale->highlightWidth,
                           &scale->sliderLength};
    QvClassicClampPixels(0, fields, (int)std::size(fields));
}

/* Applies option words and derives what follows from them.  Whatever
 * fails, the variable the option holds then stays traced, a bad number
 * goes back to its default, and the label's length is that of the label
 * held (the next redraw reads that many bytes).  A configure of a live
 * scale that fails part-way keeps the values the engine applied before
 * the failure, so it derives from them as well (the value is brought into
 * the range and grid held now, the format, GCs and layout follow) and
 * then reports the first error; a failing creation derives nothing, its
 * record not filled and its window going with the error. */
static int ConfigureScale(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    ScaleWidget *scale = (ScaleWidget *)record;
    UntraceVariable(scale);
    int status = Qv_ConfigureWidget(interp, scale->head.window, ScaleConfigSpecs, argc, argv, (char *)scale, flags)
                         != 0 ? ZEL_ERROR : ZEL_OK;
    if (scale->head.window == NULL) return ZEL_ERROR; /* a value's FETCH destroyed the scale */
    ClampPixelOptions(scale);
    scale->labelLength = scale->label != NULL ? (int)strlen(scale->label) : 0;
    if (CheckFiniteOptions(status == ZEL_OK ? interp : NULL, scale) != ZEL_OK) status = ZEL_ERROR;
    if (status != ZEL_OK && !(flags & QV_OPTF_ARGV_ONLY)) {
        TraceVariable(scale);
        return ZEL_ERROR;
    }
    double number;
    if (scale->variable != NULL && VariableNumber(scale, &number) == ZEL_OK)
        scale->value = RoundScaleToResolution(scale, number);
    if (scale->head.window == NULL) return status; /* reading the variable destroyed the scale */
    TraceVariable(scale);
    if (CheckOrientation(status == ZEL_OK ? interp : NULL, scale) != ZEL_OK) {
        status = ZEL_ERROR;
        if (!(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    }
    scale->fromValue = RoundScaleToResolution(scale, scale->fromValue);
    scale->toValue = RoundScaleToResolution(scale, scale->toValue);
    scale->tickInterval = RoundScaleToResolution(scale, scale->tickInterval);
    if ((scale->tickInterval < 0) == (scale->toValue >= scale->fromValue)) scale->tickInterval = -scale->tickInterval;
    ComputeScaleFormat(scale);
    QvpSetScaleValue(scale, scale->value, 1, 1);
    if (scale->head.window == NULL) return QvClassicWindowGone(interp); /* the variable's write destroyed it */
    if (scale->state != normalUid && scale->state != activeUid && scale->state != disabledUid) {
        if (status == ZEL_OK)
            Zel_AppendToResult(interp, "bad state value \"", scale->state, "\": must be normal, active, or disabled",
                               (char *)NULL);
        scale->state = normalUid;
        status = ZEL_ERROR;
        if (!(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    }
    Qv_SetBackgroundFromBorder(scale->head.window, scale->bgBorder);
    if (scale->highlightWidth < 0) scale->highlightWidth = 0;
    scale->inset = scale->highlightWidth + scale->borderWidth;
    ScaleWorldChanged(scale);
    return status;
}

/* Fonts, colours or options changed: new GCs, new layout, a full redraw. */
static void ScaleWorldChanged(void *instanceData) {
    ScaleWidget *scale = (ScaleWidget *)instanceData;
    if (scale->head.window == NULL) return;
    XGCValues values;
    values.foreground = scale->troughColor->pixel;
    scale->troughGC = QvClassicReplaceGC(&scale->head, scale->troughGC, GCForeground, &values);
    values.font = Qv_FontId(scale->font);
    values.foreground = scale->textColor->pixel;
    scale->textGC = QvClassicReplaceGC(&scale->head, scale->textGC, GCForeground | GCFont, &values);
    if (scale->copyGC == NULL) {
        values.graphics_exposures = False;
        scale->copyGC = Qv_GetGC(scale->head.window, GCGraphicsExposures, &values);
    }
    scale->inset = scale->highlightWidth + scale->borderWidth;
    ComputeScaleGeometry(scale);
    ScheduleScaleRedraw(scale, REDRAW_ALL);
}

/* Reads two integer words from argv[2], argv[3] into (*x, *y). */
static int GetPoint(LangInterp *interp, Arg *argv, int *x, int *y) {
    if (Zel_ArgToInt(interp, argv[2], x) != ZEL_OK) return ZEL_ERROR;
    return Zel_ArgToInt(interp, argv[3], y);
}

/* coords ?value?: the point on the trough's centre line for the value. */
static int CoordsCmd(ScaleWidget *scale, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 2 && argc != 3) return QvClassicWrongArgs(interp, argv, "coords ?value?");
    double value = scale->value;
    if (argc == 3 && GetNumber(interp, argv[2], &value) != ZEL_OK) return ZEL_ERROR;
    int along = QvpScaleValueToPixel(scale, value), x, y;
    if (scale->vertical) {
        x = scale->width / 2 + scale->vertTroughX + scale->borderWidth;
        y = along;
    } else {
        x = along;
        y = scale->width / 2 + scale->horizTroughY + scale->borderWidth;
    }
    Zel_IntResults(interp, 2, 0, x, y);
    return ZEL_OK;
}

/* get ?x y?: the value, or the value at a point, printed as shown. */
static int GetCmd(ScaleWidget *scale, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 2 && argc != 4) return QvClassicWrongArgs(interp, argv, "get ?x y?");
    double value = scale->value;
    if (argc == 4) {
        int x, y;
        if (GetPoint(interp, argv, &x, &y) != ZEL_OK) return ZEL_ERROR;
        value = QvpScalePixelToValue(scale, x, y);
    }
    char text[TEXT_SIZE];
    PrintValue(scale, value, text);
    Zel_FormatResult(interp, "%s", text);
    return ZEL_OK;
}

static int ScaleSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv) {
    ScaleWidget *scale = (ScaleWidget *)record;
    if ((argv = QvClassicReadArguments(&scale->head, interp, argc, argv)) == NULL) return ZEL_ERROR;
    switch (index) {
    case CMD_COORDS: return CoordsCmd(scale, interp, argc, argv);
    case CMD_GET: return GetCmd(scale, interp, argc, argv);
    case CMD_IDENTIFY: {
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "identify x y");
        int x, y;
        if (GetPoint(interp, argv, &x, &y) != ZEL_OK) return ZEL_ERROR;
        int element = QvpScaleElement(scale, x, y);
        if (element != OUTSIDE) Zel_SetResultString(interp, (char *)elementNames[element], ZEL_STATIC);
        return ZEL_OK;
    }
    case CMD_SET: {
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "set value");
        double value;
        if (GetNumber(interp, argv[2], &value) != ZEL_OK) return ZEL_ERROR;
        if (scale->state != disabledUid) QvpSetScaleValue(scale, value, 1, 1);
        return ZEL_OK;
    }
    default: return ZEL_ERROR; /* cget and configure are the skeleton's */
    }
}

/* A script assigned the variable: the scale takes the number (rounded and
 * clamped, the clamped value written back) or keeps its value and says why. */
static char *ScaleVarProc(void *clientData, LangInterp *, Arg, const char *, int) {
    ScaleWidget *scale = (ScaleWidget *)clientData;
    if ((scale->flags & SETTING_VAR) || scale->head.window == NULL) return NULL;
    static char message[] = "can't assign non-numeric value to scale variable";
    double number;
    char *result = NULL;
    if (VariableNumber(scale, &number) == ZEL_OK)
        scale->value = RoundScaleToResolution(scale, number);
    else
        result = message;
    QvpSetScaleValue(scale, scale->value, 1, 0);
    ScheduleScaleRedraw(scale, REDRAW_SLIDER);
    return result;
}

/* Frees the record's traces, GCs and options, then the record. */
static void DestroyScale(void *block) {
    ScaleWidget *scale = (ScaleWidget *)block;
    UntraceVariable(scale);
    GC *gcs[] = {&scale->troughGC, &scale->copyGC, &scale->textGC};
    for (GC *gc : gcs)
        if (*gc != NULL) Qv_FreeGC(scale->head.display, *gc);
    Qv_FreeOptions(ScaleConfigSpecs, (char *)scale, scale->head.display, 0);
    QvpDestroyScale(scale);
}

static void ScaleEventProc(void *clientData, XEvent *eventPtr) {
    ScaleWidget *scale = (ScaleWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) ScheduleScaleRedraw(scale, REDRAW_ALL);
        break;
    case ConfigureNotify:
        if (scale->head.window == NULL) break;
        /* the new request and border send their own notices, whose
         * bindings may destroy the widget */
        Zel_Preserve(scale);
        ComputeScaleGeometry(scale);
        if (scale->head.window != NULL) ScheduleScaleRedraw(scale, REDRAW_ALL);
        Zel_Release(scale);
        break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            scale->flags |= GOT_FOCUS;
        else
            scale->flags &= ~GOT_FOCUS;
        if (scale->highlightWidth > 0) ScheduleScaleRedraw(scale, REDRAW_ALL);
        break;
    case DestroyNotify: QvClassicDestroyNotify(&scale->head, QvpDisplayScale, DestroyScale); break;
    default: break;
    }
}

static void ScaleCmdDeletedProc(void *clientData) { QvClassicCmdDeleted((QvWidgetHead *)clientData); }

/* ---- the drawing half ---- */

/* A new record with its starting values. */
static void *QvpCreateScale(QvWindow *) {
    ScaleWidget *scale = (ScaleWidget *)Zel_MemAlloc(sizeof(ScaleWidget));
    scale->resolution = 1.0;
    scale->state = normalUid;
    scale->sliderRelief = QV_RELIEF_RAISED;
    scale->relief = QV_RELIEF_FLAT;
    scale->flags = NEVER_SET;
    return scale;
}

/* Frees the record itself. */
static void QvpDestroyScale(void *block) { Zel_MemFree(block); }

/* The pixels the slider's centre travels along the trough. */
static int PixelRange(ScaleWidget *scale) {
    QvWindow *win = scale->head.window;
    int size = scale->vertical ? win->changes.height : win->changes.width;
    return size - scale->sliderLength - 2 * scale->inset - 2 * scale->borderWidth;
}

/* Where the slider's first pixel travels from. */
static int TravelStart(ScaleWidget *scale) { return scale->sliderLength / 2 + scale->inset + scale->borderWidth; }

/* The slider centre's pixel along the trough for value.  The offset is
 * clamped while still a double, so no value far out of range wraps. */
static int QvpScaleValueToPixel(ScaleWidget *scale, double value) {
    double from = scale->fromValue, valueRange = scale->toValue - from, part = value - from;
    int pixelRange = PixelRange(scale), offset = 0;
    if (isinf(valueRange) || isinf(part)) { /* a range past the doubles is measured in halves */
        valueRange = scale->toValue / 2 - from / 2;
        part = value / 2 - from / 2;
    }
    if (valueRange != 0) {
        double y = part * pixelRange;
        y = (isinf(y) ? part / valueRange * pixelRange : y / valueRange) + 0.5;
        offset = y < 0 || isnan(y) ? 0 : y > pixelRange ? pixelRange : (int)y;
    }
    return offset + TravelStart(scale);
}

/* The value on the grid at a point; the current one when the trough has
 * no travel. */
static double QvpScalePixelToValue(ScaleWidget *scale, int x, int y) {
    int pixelRange = PixelRange(scale);
    if (pixelRange <= 0) return scale->value;
    double f = ((double)(scale->vertical ? y : x) - TravelStart(scale)) / pixelRange; /* wide: no wrap */
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    double from = scale->fromValue, to = scale->toValue, range = to - from;
    /* a range past the doubles is mixed from its ends instead */
    double value = isinf(range) ? from * (1 - f) + to * f : from + f * range;
    return RoundScaleToResolution(scale, value);
}

/* The element under window point (x, y). */
static int QvpScaleElement(ScaleWidget *scale, int x, int y) {
    QvWindow *win = scale->head.window;
    int thickness = 2 * scale->borderWidth + scale->width, inset = scale->inset, across, along, start, end;
    if (scale->vertical) {
        across = x - scale->vertTroughX;
        along = y;
        end = win->changes.height - inset;
    } else {
        across = y - scale->horizTroughY;
        along = x;
        end = win->changes.width - inset;
    }
    if (across < 0 || across >= thickness || along < inset || along >= end) return OUTSIDE;
    start = QvpScaleValueToPixel(scale, scale->value) - scale->sliderLength / 2;
    if (along < start) return TROUGH1;
    return along < start + scale->sliderLength ? SLIDER : TROUGH2;
}

/* The scale's own write of its variable is over, however it ended: a
 * tied variable's STORE may die, and the scale must hear the next
 * writes all the same. */
static void EndSettingVar(pTHX_ void *record) {
    ScaleWidget *scale = (ScaleWidget *)record;
    scale->flags &= ~SETTING_VAR;
    Zel_Release(scale);
}

/* Sets the value: on the grid, clamped into the range whichever way it
 * runs; a change redraws the slider, makes -command due (invokeCommand)
 * and, with setVar, writes the variable. */
static void QvpSetScaleValue(ScaleWidget *scale, double value, int setVar, int invokeCommand) {
    double v = RoundScaleToResolution(scale, value);
    int backwards = scale->toValue < scale->fromValue;
    if ((v < scale->fromValue) != backwards) v = scale->fromValue;
    if ((v > scale->toValue) != backwards) v = scale->toValue;
    if (scale->flags & NEVER_SET)
        scale->flags &= ~NEVER_SET;
    else if (v == scale->value)
        return;
    scale->value = v;
    if (invokeCommand) scale->flags |= INVOKE_COMMAND;
    ScheduleScaleRedraw(scale, REDRAW_SLIDER);
    if (!setVar || scale->variable == NULL) return;
    char text[TEXT_SIZE];
    PrintValue(scale, v, text);
    dTHX;
    Zel_Preserve(scale);
    scale->flags |= SETTING_VAR;
    ENTER;
    SAVEDESTRUCTOR_X(EndSettingVar, scale);
    Zel_VarSetString(scale->head.interp, scale->variable, text, ZEL_VAR_GLOBAL_ONLY);
    LEAVE;
}

/* A drawing pass: the pixmap, the fonts' measures and the area redrawn. */
typedef struct ScaleDraw {
    Pixmap pixmap;
    Qv_FontMetrics fm;
    int what;                 /* the redraw bits of this pass */
    int x, y, width, height;  /* the area copied to the window */
} ScaleDraw;

/* Draws value's text at (x, y) with the text GC. */
static void DrawText(ScaleWidget *scale, ScaleDraw *d, const char *text, int x, int y) {
    Qv_DrawChars(scale->head.display, d->pixmap, scale->textGC, scale->font, text, (int)strlen(text), x, y);
}

/* A value's text beside a vertical trough, right-aligned at right, kept 2
 * pixels inside the inset at either end. */
static void DrawVerticalValue(ScaleWidget *scale, ScaleDraw *d, double value, int right) {
    int H = scale->head.window->changes.height, inset = scale->inset;
    int y = QvpScaleValueToPixel(scale, value) + d->fm.ascent / 2;
    char text[TEXT_SIZE];
    PrintValue(scale, value, text);
    int width = Qv_TextWidth(scale->font, text, (int)strlen(text));
    if (y - d->fm.ascent < inset + 2) y = inset + 2 + d->fm.ascent;
    if (y + d->fm.descent > H - inset - 2) y = H - inset - 2 - d->fm.descent;
    DrawText(scale, d, text, right - width, y);
}

/* A value's text above a horizontal trough, its top at top, centred on
 * the value and kept 2 pixels inside the inset at either end. */
static void DrawHorizontalValue(ScaleWidget *scale, ScaleDraw *d, double value, int top) {
    int W = scale->head.window->changes.width, inset = scale->inset;
    char text[TEXT_SIZE];
    PrintValue(scale, value, text);
    int width = Qv_TextWidth(scale->font, text, (int)strlen(text));
    int x = QvpScaleValueToPixel(scale, value) - width / 2;
    if (x < inset + 2) x = inset + 2;
    if (x + width > W - inset - 2) x = W - inset - 2 - width;
    DrawText(scale, d, text, x, top + d->fm.ascent);
}

/* The tick values from -from to -to.  A step too small to move the value
 * ends the walk, and no more ticks are drawn than the trough has pixels. */
static void DrawTicks(ScaleWidget *scale, ScaleDraw *d, int position) {
    double to = scale->toValue;
    int forwards = to >= scale->fromValue, budget = PixelRange(scale) + 1;
    if (budget < 1) budget = 1;
    double t = RoundScaleToResolution(scale, scale->fromValue);
    for (; budget > 0 && (forwards ? t <= to : t >= to); budget--) {
        if (scale->vertical)
            DrawVerticalValue(scale, d, t, position);
        else
            DrawHorizontalValue(scale, d, t, position);
        double next = RoundScaleToResolution(scale, t + scale->tickInterval);
        if (next == t) break;
        t = next;
    }
}

/* The slider, in two halves each with its own bevel, at (x, y) of size
 * width x height; halves split along the trough. */
static void DrawSlider(ScaleWidget *scale, ScaleDraw *d, int x, int y, int width, int height) {
    QvWindow *win = scale->head.window;
    Qv_3DBorder border = scale->state == activeUid ? scale->activeBorder : scale->bgBorder;
    int s = scale->borderWidth / 2, relief = scale->sliderRelief;
    if (s < 1) s = 1;
    Qv_Draw3DRectangle(win, d->pixmap, border, x, y, width, height, s, relief);
    if (scale->vertical) {
        int w = width - 2 * s, h = height / 2 - s;
        Qv_Fill3DRectangle(win, d->pixmap, border, x + s, y + s, w, h, s, relief);
        Qv_Fill3DRectangle(win, d->pixmap, border, x + s, y + s + h, w, h, s, relief);
    } else {
        int w = width / 2 - s, h = height - 2 * s;
        Qv_Fill3DRectangle(win, d->pixmap, border, x + s, y + s, w, h, s, relief);
        Qv_Fill3DRectangle(win, d->pixmap, border, x + s + w, y + s, w, h, s, relief);
    }
}

/* The sunken trough at (x, y) of size width x height, filled inside its
 * border with the trough colour. */
static void DrawTrough(ScaleWidget *scale, ScaleDraw *d, int x, int y, int width, int height) {
    int bw = scale->borderWidth;
    Qv_Draw3DRectangle(scale->head.window, d->pixmap, scale->bgBorder, x, y, width, height, bw, QV_RELIEF_SUNKEN);
    if (width > 2 * bw && height > 2 * bw)
        XFillRectangle(scale->head.display, d->pixmap, scale->troughGC, x + bw, y + bw, (unsigned)(width - 2 * bw),
                       (unsigned)(height - 2 * bw));
}

/* Clears the redrawn area to the background. */
static void ClearArea(ScaleWidget *scale, ScaleDraw *d) {
    Qv_Fill3DRectangle(scale->head.window, d->pixmap, scale->bgBorder, d->x, d->y, d->width, d->height, 0,
                       QV_RELIEF_FLAT);
}

/* A vertical scale, left to right: ticks, value, trough, slider, label. */
static void DisplayVerticalScale(ScaleWidget *scale, ScaleDraw *d) {
    int H = scale->head.window->changes.height, inset = scale->inset, bw = scale->borderWidth;
    int L = scale->sliderLength, troughX = scale->vertTroughX, thickness = scale->width + 2 * bw;
    if (!(d->what & REDRAW_OTHER)) {
        d->x = scale->vertTickRightX;
        d->y = inset;
        d->width = troughX + thickness - scale->vertTickRightX;
        d->height = H - 2 * inset;
    }
    ClearArea(scale, d);
    if ((d->what & REDRAW_OTHER) && scale->tickInterval != 0) DrawTicks(scale, d, scale->vertTickRightX);
    if (scale->showValue) DrawVerticalValue(scale, d, scale->value, scale->vertValueRightX);
    DrawTrough(scale, d, troughX, inset, thickness, H - 2 * inset);
    DrawSlider(scale, d, troughX + bw, QvpScaleValueToPixel(scale, scale->value) - L / 2, scale->width,
               2 * (L / 2));
    if ((d->what & REDRAW_OTHER) && scale->labelLength > 0)
        Qv_DrawChars(scale->head.display, d->pixmap, scale->textGC, scale->font, scale->label, scale->labelLength,
                     scale->vertLabelX, inset + (3 * d->fm.ascent) / 2);
}

/* A horizontal scale, top to bottom: label, value, trough, slider, ticks. */
static void DisplayHorizontalScale(ScaleWidget *scale, ScaleDraw *d) {
    int W = scale->head.window->changes.width, inset = scale->inset, bw = scale->borderWidth;
    int L = scale->sliderLength, troughY = scale->horizTroughY, thickness = scale->width + 2 * bw;
    if (!(d->what & REDRAW_OTHER)) {
        d->x = inset;
        d->y = scale->horizValueY;
        d->width = W - 2 * inset;
        d->height = troughY + thickness - scale->horizValueY;
    }
    ClearArea(scale, d);
    if ((d->what & REDRAW_OTHER) && scale->tickInterval != 0) DrawTicks(scale, d, scale->horizTickY);
    if (scale->showValue) DrawHorizontalValue(scale, d, scale->value, scale->horizValueY);
    DrawTrough(scale, d, inset, troughY, W - 2 * inset, thickness);
    DrawSlider(scale, d, QvpScaleValueToPixel(scale, scale->value) - L / 2, troughY + bw, 2 * (L / 2),
               scale->width);
    if ((d->what & REDRAW_OTHER) && scale->labelLength > 0)
        Qv_DrawChars(scale->head.display, d->pixmap, scale->textGC, scale->font, scale->label, scale->labelLength,
                     inset + d->fm.ascent / 2, scale->horizLabelY + d->fm.ascent);
}

/* Runs a due -command with the value current now; a failure becomes a
 * background error.  0 when the scale went away meanwhile. */
static int InvokeScaleCommand(ScaleWidget *scale) {
    LangInterp *interp = scale->head.interp;
    if ((scale->flags & INVOKE_COMMAND) && scale->command != NULL) {
        Zel_Preserve(interp);
        if (LangInvokeCallback(interp, scale->command, LANG_DISCARD, 1, scale->format, scale->value) != ZEL_OK) {
            Zel_AddErrorInfo(interp, "\n    (command executed by scale)");
            Zel_BackgroundError(interp);
        }
        Zel_Release(interp);
    }
    scale->flags &= ~INVOKE_COMMAND;
    return scale->head.window != NULL;
}

/* The idle display: a due -command first, then the content, the border
 * and the focus ring, and only the area redrawn is copied to the window. */
static void QvpDisplayScale(void *clientData) {
    ScaleWidget *scale = (ScaleWidget *)clientData;
    QvWindow *win = scale->head.window;
    if (win == NULL || !(win->flags & QV_MAPPED)) {
        scale->flags &= ~REDRAW_ALL;
        return;
    }
    Zel_Preserve(scale);
    int alive = InvokeScaleCommand(scale);
    Zel_Release(scale);
    if (!alive) return;
    int W = win->changes.width, H = win->changes.height, h = scale->highlightWidth;
    ScaleDraw d;
    d.pixmap = QvClassicGetBuffer(&scale->head);
    Qv_GetFontMetrics(scale->font, &d.fm);
    d.what = scale->flags & REDRAW_ALL;
    d.x = d.y = 0;
    d.width = W;
    d.height = H;
    if (scale->vertical)
        DisplayVerticalScale(scale, &d);
    else
        DisplayHorizontalScale(scale, &d);
    if (d.what & REDRAW_OTHER) {
        if (scale->relief != QV_RELIEF_FLAT)
            Qv_Draw3DRectangle(win, d.pixmap, scale->bgBorder, h, h, W - 2 * h, H - 2 * h, scale->borderWidth,
                               scale->relief);
        if (h != 0) {
            XColor *ring = (scale->flags & GOT_FOCUS) ? scale->highlightColor : scale->highlightBgColor;
            Qv_DrawFocusHighlight(win, Qv_GCForColor(ring, d.pixmap), h, d.pixmap);
        }
    }
    QvClassicPutBuffer(&scale->head, d.pixmap, scale->copyGC, d.x, d.y, d.width, d.height);
    scale->flags &= ~REDRAW_ALL;
}

/* The module's one registration: the creation command "scale". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("scale", Qv_ScaleCmd);
}
