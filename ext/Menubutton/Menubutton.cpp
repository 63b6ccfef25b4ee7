/*
 * The extension Qv::Menubutton: the menubutton widget.  It shows a text,
 * bitmap or image like a label, with an optional small raised indicator on
 * its right, and names a menu (-menu) and where to post it (-direction).
 * The widget only stores those and shows its state; posting the menu,
 * lighting up under the pointer and going back are the class bindings',
 * which read the options through cget and change -state.
 *
 * The generic half (options, configuration, traces, events) comes first;
 * the drawing half (the Qvp procedures: record, geometry, display) follows.
 */
#include <stddef.h>
#include <string.h>
#include <iterator>
#include "classicWidget.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define GOT_FOCUS 4

/* The text variable trace's flags: global, writes and unsets. */
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

typedef struct MenubuttonWidget {
    QvWidgetHead head;
    Arg menu;                   /* -menu, for the bindings */
    char *text;                 /* -text; the variable's copy while -textvariable is in use */
    int underline;              /* -underline: a character index, -1 none */
    Arg textVariable;           /* -textvariable */
    Pixmap bitmap;              /* -bitmap */
    char *imageName;            /* -image */
    Qv_Image image;             /* the instance of -image */
    Qv_Uid state;               /* -state */
    Qv_3DBorder normalBorder;   /* -background */
    Qv_3DBorder activeBorder;   /* -activebackground */
    int borderWidth;            /* -borderwidth */
    int relief;                 /* -relief */
    int highlightWidth;         /* -highlightthickness */
    XColor *highlightBgColor;   /* -highlightbackground */
    XColor *highlightColor;     /* -highlightcolor */
    int inset;                  /* highlight thickness + border width */
    Qv_Font font;               /* -font */
    XColor *normalFg;           /* -foreground */
    XColor *activeFg;           /* -activeforeground */
    XColor *disabledFg;         /* -disabledforeground, may be none */
    GC normalTextGC;
    GC activeTextGC;
    Pixmap gray;                /* the gray50 stipple, got once */
    GC disabledGC;
    int leftBearing, rightBearing; /* not used */
    Arg widthValue;             /* -width as given */
    Arg heightValue;            /* -height as given */
    int width, height;          /* -width and -height converted */
    int wrapLength;             /* -wraplength */
    int padX, padY;             /* -padx, -pady */
    int anchor;                 /* -anchor */
    int justify;                /* -justify */
    int textWidth, textHeight;  /* the text layout's size */
    Qv_TextLayout textLayout;
    int indicatorOn;            /* -indicatoron */
    int indicatorHeight;        /* pixels; 0 without an indicator */
    int indicatorWidth;
    Qv_Uid direction;           /* -direction */
    Cursor cursor;              /* -cursor */
    char *takeFocus;            /* -takefocus */
    int flags;                  /* REDRAW_PENDING, GOT_FOCUS */
} MenubuttonWidget;

#define F(field) ((int)offsetof(MenubuttonWidget, field))

static Qv_ConfigSpec MenubuttonConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "SystemButtonHighlight",
     F(activeBorder), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "Black", F(activeBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "Black", F(activeFg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "White", F(activeFg), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "center", F(anchor), 0, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(normalBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(normalBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_BITMAP, "-bitmap", "bitmap", "Bitmap", "", F(bitmap), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-direction", "direction", "Direction", "below", F(direction), 0, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", "SystemDisabledText",
     F(disabledFg), QV_OPTF_COLOR_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", "", F(disabledFg),
     QV_OPTF_MONO_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), 0, NULL},
    {QV_OPT_LANG_VALUE, "-height", "height", "Height", "0", F(heightValue), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "0", F(highlightWidth), 0,
     NULL},
    {QV_OPT_WIDGET_OBJECT, "-image", "image", "Image", NULL, F(imageName), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-indicatoron", "indicatorOn", "IndicatorOn", "0", F(indicatorOn), 0, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justify", "center", F(justify), 0, NULL},
    {QV_OPT_LANG_VALUE, "-menu", "menu", "Menu", "", F(menu), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "4p", F(padX), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "3p", F(padY), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", F(relief), 0, NULL},
    {QV_OPT_UID, "-state", "state", "State", "normal", F(state), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "0", F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-text", "text", "Text", "", F(text), 0, NULL},
    {QV_OPT_SCALAR_REF, "-textvariable", "textVariable", "Variable", "", F(textVariable), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-underline", "underline", "Underline", "-1", F(underline), 0, NULL},
    {QV_OPT_LANG_VALUE, "-width", "width", "Width", "0", F(widthValue), 0, NULL},
    {QV_OPT_PIXELS, "-wraplength", "wrapLength", "WrapLength", "0", F(wrapLength), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

enum { CMD_CGET, CMD_CONFIGURE };
static const QvWord menubuttonSubCmds[] = {{"cget", 2}, {"configure", 2}, {NULL, 0}};

/* The words of -state and -direction, interned at the first creation. */
static Qv_Uid normalUid, activeUid, disabledUid;
static Qv_Uid directionUids[5];
static const char *const directionWords[] = {"above", "below", "left", "right", "flush"};

static void MenubuttonWorldChanged(void *instanceData);
static const QvClassProcs MenubuttonClassProcs = {NULL, MenubuttonWorldChanged};

static int MenubuttonWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void MenubuttonCmdDeletedProc(void *clientData);
/* The window's events: redraws, focus, and its end. */
static void MenubuttonEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureMenubutton(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int MenubuttonSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static char *MenubuttonTextVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element,
                                   int flags);
static void MenubuttonImageProc(void *clientData, int x, int y, int width, int height, int imageWidth,
                                int imageHeight);
static void *QvpCreateMenubutton(QvWindow *win);
static void QvpComputeMenubuttonGeometry(MenubuttonWidget *mb);
static void QvpDisplayMenubutton(void *clientData);
static void QvpDestroyMenubutton(MenubuttonWidget *mb);

static const QvClassicClass menubuttonClass = {
    "Menubutton", MenubuttonConfigSpecs, &MenubuttonClassProcs, menubuttonSubCmds, "cget or configure", 1,
    QvpCreateMenubutton, MenubuttonWidgetCmd, MenubuttonCmdDeletedProc, MenubuttonEventProc, NULL,
    ConfigureMenubutton, MenubuttonSubCmd,
};

/* The creation command "menubutton". */
static int Qv_MenubuttonCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (normalUid == NULL) {
        normalUid = Qv_InternString("normal");
        activeUid = Qv_InternString("active");
        disabledUid = Qv_InternString("disabled");
        for (int i = 0; i < 5; i++) directionUids[i] = Qv_InternString(directionWords[i]);
    }
    return QvClassicCreate(&menubuttonClass, clientData, interp, argc, argv);
}

static int MenubuttonWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&menubuttonClass, clientData, interp, argc, argv);
}

/* Only cget and configure exist, and the skeleton runs both. */
static int MenubuttonSubCmd(void *, LangInterp *, int, int, Arg *) { return ZEL_ERROR; }

/* One idle redraw of a mapped menubutton. */
static void ScheduleMenubuttonRedraw(MenubuttonWidget *mb) {
    QvClassicScheduleRedraw(&mb->head, &mb->flags, REDRAW_PENDING, QvpDisplayMenubutton);
}

/* Does the widget show its text (and so follow its text variable)? */
static int ShowsText(const MenubuttonWidget *mb) { return mb->image == NULL && mb->bitmap == None; }

/* Watches -textvariable, when there is one, for the scripts' writes. */
static void TraceTextVariable(MenubuttonWidget *mb) {
    if (mb->textVariable != NULL)
        Zel_VarTrace(mb->head.interp, mb->textVariable, TRACE_FLAGS, MenubuttonTextVarProc, mb);
}

/* The text becomes a copy of the text variable's string (undefined: empty). */
static void CopyTextVariable(MenubuttonWidget *mb) {
    Arg value = Zel_VarGet(mb->head.interp, mb->textVariable, ZEL_VAR_GLOBAL_ONLY);
    const char *text = value == NULL || LangValueIsUndef(value) ? "" : LangValueToString(value);
    size_t length = strlen(text);
    char *copy = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(copy, text, length + 1);
    Zel_MemFree(mb->text);
    mb->text = copy;
}

/* Is uid one of the five direction words? */
static int IsDirection(Qv_Uid uid) {
    for (Qv_Uid word : directionUids)
        if (uid == word) return 1;
    return 0;
}

/* The window background follows the state; -state and -direction must be
 * their words (a bad one goes back to its default).  1 with the message
 * (none when interp is NULL). */
static int CheckWords(LangInterp *interp, MenubuttonWidget *mb) {
    QvWindow *win = mb->head.window;
    if (mb->state == activeUid && !Qv_StrictMotif(win)) {
        Qv_SetBackgroundFromBorder(win, mb->activeBorder);
    } else {
        Qv_SetBackgroundFromBorder(win, mb->normalBorder);
        if (mb->state != normalUid && mb->state != activeUid && mb->state != disabledUid) {
            if (interp != NULL)
                Zel_AppendToResult(interp, "bad state value \"", mb->state,
                                   "\": must be normal, active, or disabled", (char *)NULL);
            mb->state = normalUid;
            return ZEL_ERROR;
        }
    }
    if (!IsDirection(mb->direction)) {
        if (interp != NULL)
            Zel_AppendToResult(interp, "bad direction value \"", mb->direction,
                               "\": must be above, below, left, right, or flush", (char *)NULL);
        mb->direction = directionUids[1];
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* A heap copy of a name, or NULL for none. */
static char *CopyName(const char *name) {
    if (name == NULL) return NULL;
    char *copy = (char *)Zel_MemAlloc((long)strlen(name) + 1);
    strcpy(copy, name);
    return copy;
}

/* Puts the held name back into -image (the held copy moves there). */
static void RestoreImageName(MenubuttonWidget *mb, char **heldPtr) {
    Zel_MemFree(mb->imageName);
    mb->imageName = *heldPtr;
    *heldPtr = NULL;
}

/* Gets an instance of -image (none without a name), freeing the old one;
 * 1 with the registry's message, the old instance kept and -image back to
 * its name (*heldPtr). */
static int GetImageInstance(LangInterp *interp, MenubuttonWidget *mb, char **heldPtr) {
    Qv_Image image = NULL;
    if (mb->imageName != NULL && mb->imageName[0] != '\0') {
        image = Qv_GetImage(interp, mb->head.window, mb->imageName, MenubuttonImageProc, mb);
        if (image == NULL) {
            RestoreImageName(mb, heldPtr);
            return ZEL_ERROR;
        }
    }
    if (mb->image != NULL) Qv_FreeImage(mb->image);
    mb->image = image;
    return ZEL_OK;
}

/* -width or -height: pixels with an image or bitmap, else a count of
 * characters or lines.  1 with the message and context. */
static int ConvertSize(LangInterp *interp, MenubuttonWidget *mb, Arg value, int *size, const char *context) {
    int status;
    if (value == NULL)
        status = (*size = 0, ZEL_OK);
    else if (ShowsText(mb))
        status = Zel_ArgToInt(interp, value, size);
    else
        status = Qv_GetPixels(interp, mb->head.window, LangValueToString(value), size);
    if (status != ZEL_OK && interp != NULL) Zel_AddErrorInfo(interp, context);
    return status;
}

/* -width and -height as held before a configure: the values put back (the
 * held copies move there) and their sizes converted again for what the
 * widget now shows (0 for one that does not convert). */
static void RestoreSizes(MenubuttonWidget *mb, Arg *heldWidth, Arg *heldHeight) {
    if (mb->widthValue != NULL) LangArgFree(mb->widthValue);
    if (mb->heightValue != NULL) LangArgFree(mb->heightValue);
    mb->widthValue = *heldWidth;
    mb->heightValue = *heldHeight;
    *heldWidth = *heldHeight = NULL;
    if (ConvertSize(NULL, mb, mb->widthValue, &mb->width, NULL) != ZEL_OK) mb->width = 0;
    if (ConvertSize(NULL, mb, mb->heightValue, &mb->height, NULL) != ZEL_OK) mb->height = 0;
}

/* A copy of a value, or NULL for none. */
static Arg CopyValue(Arg value) { return value != NULL ? LangArgCopy(value) : NULL; }

/* Applies option words.  Whatever fails, the text variable the option
 * holds then stays traced, -image names the image shown and -width and
 * -height the sizes used.  A configure of a live menubutton that fails
 * part-way keeps the other values the engine applied before the failure
 * (a bad state or direction back to its default), so its GCs and layout
 * are made again from them (the engine may have freed the font or the
 * text the old ones used); a failing creation derives nothing. */
static int ConfigureMenubutton(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    MenubuttonWidget *mb = (MenubuttonWidget *)record;
    if (mb->textVariable != NULL)
        Zel_VarUntrace(interp, mb->textVariable, TRACE_FLAGS, MenubuttonTextVarProc, mb);
    char *heldImage = CopyName(mb->imageName);
    Arg heldWidth = CopyValue(mb->widthValue), heldHeight = CopyValue(mb->heightValue);
    int status = Qv_ConfigureWidget(interp, mb->head.window, MenubuttonConfigSpecs, argc, argv, (char *)mb, flags);
    if (mb->head.window == NULL) { /* a value's FETCH destroyed the menubutton */
        Zel_MemFree(heldImage);
        if (heldWidth != NULL) LangArgFree(heldWidth);
        if (heldHeight != NULL) LangArgFree(heldHeight);
        return ZEL_ERROR;
    }
    int *const pixels[] = {&mb->borderWidth, &mb->highlightWidth, &mb->padX, &mb->padY, &mb->wrapLength};
    QvClassicClampPixels(QV_COORD_MIN, pixels, (int)std::size(pixels));
    if (status == 0)
        status = CheckWords(interp, mb);
    else if (flags & QV_OPTF_ARGV_ONLY)
        CheckWords(NULL, mb);
    if (status == ZEL_OK) {
        if (mb->highlightWidth < 0) mb->highlightWidth = 0;
        if (mb->padX < 0) mb->padX = 0;
        if (mb->padY < 0) mb->padY = 0;
        status = GetImageInstance(interp, mb, &heldImage);
    } else {
        RestoreImageName(mb, &heldImage);
    }
    Zel_MemFree(heldImage);
    if (status == ZEL_OK && mb->textVariable != NULL && ShowsText(mb)) CopyTextVariable(mb);
    TraceTextVariable(mb);
    if (status == ZEL_OK &&
        (ConvertSize(interp, mb, mb->widthValue, &mb->width, "\n    (processing -width option)") != ZEL_OK ||
         ConvertSize(interp, mb, mb->heightValue, &mb->height, "\n    (processing -height option)") != ZEL_OK))
        status = ZEL_ERROR;
    if (status != ZEL_OK) RestoreSizes(mb, &heldWidth, &heldHeight);
    if (heldWidth != NULL) LangArgFree(heldWidth);
    if (heldHeight != NULL) LangArgFree(heldHeight);
    if (status == ZEL_OK || (flags & QV_OPTF_ARGV_ONLY)) MenubuttonWorldChanged(mb);
    return status;
}

/* The disabled look: a foreground of its own, or (with an image, or
 * without one) the background through the gray50 stipple over everything. */
static void MakeDisabledGC(MenubuttonWidget *mb, XGCValues *values) {
    unsigned long mask = GCForeground;
    values->background = Qv_3DBorderColor(mb->normalBorder)->pixel;
    if (mb->disabledFg != NULL && mb->imageName == NULL) {
        values->foreground = mb->disabledFg->pixel;
        mask |= GCFont | GCBackground;
    } else {
        values->foreground = values->background;
        if (mb->gray == None) mb->gray = Qv_GetBitmap(NULL, mb->head.window, Qv_InternString("gray50"));
        if (mb->gray != None) {
            values->fill_style = FillStippled;
            values->stipple = mb->gray;
            mask |= GCFillStyle | GCStipple;
        }
    }
    mb->disabledGC = QvClassicReplaceGC(&mb->head, mb->disabledGC, mask, values);
}

/* Fonts, colours or options changed: new GCs, new geometry, a redraw. */
static void MenubuttonWorldChanged(void *instanceData) {
    MenubuttonWidget *mb = (MenubuttonWidget *)instanceData;
    if (mb->head.window == NULL) return;
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.font = Qv_FontId(mb->font);
    values.foreground = mb->normalFg->pixel;
    values.background = Qv_3DBorderColor(mb->normalBorder)->pixel;
    values.graphics_exposures = False;
    mb->normalTextGC = QvClassicReplaceGC(&mb->head, mb->normalTextGC,
                                          GCForeground | GCBackground | GCFont | GCGraphicsExposures, &values);
    values.foreground = mb->activeFg->pixel;
    values.background = Qv_3DBorderColor(mb->activeBorder)->pixel;
    mb->activeTextGC = QvClassicReplaceGC(&mb->head, mb->activeTextGC, GCForeground | GCBackground | GCFont, &values);
    MakeDisabledGC(mb, &values);
    QvpComputeMenubuttonGeometry(mb);
    ScheduleMenubuttonRedraw(mb);
}

/* A write to -textvariable: the text and the requested size follow.  The
 * record is held while the variable is read (a tied one runs Perl). */
static char *MenubuttonTextVarProc(void *clientData, LangInterp *, Arg, const char *, int) {
    MenubuttonWidget *mb = (MenubuttonWidget *)clientData;
    if (mb->head.window == NULL || mb->textVariable == NULL) return NULL;
    Zel_Preserve(mb);
    CopyTextVariable(mb);
    if (mb->head.window != NULL) { /* reading a tied variable may destroy the menubutton */
        QvpComputeMenubuttonGeometry(mb);
        ScheduleMenubuttonRedraw(mb);
    }
    Zel_Release(mb);
    return NULL;
}

/* The -image changed: its size may have too.  The record is held across
 * the new request, which may reach a geometry manager in Perl. */
static void MenubuttonImageProc(void *clientData, int, int, int, int, int, int) {
    MenubuttonWidget *mb = (MenubuttonWidget *)clientData;
    if (mb->head.window == NULL) return;
    Zel_Preserve(mb);
    QvpComputeMenubuttonGeometry(mb);
    ScheduleMenubuttonRedraw(mb);
    Zel_Release(mb);
}

/* Frees what the record holds, its trace first, then the record. */
static void DestroyMenubutton(void *block) {
    MenubuttonWidget *mb = (MenubuttonWidget *)block;
    Display *display = mb->head.display;
    if (mb->textVariable != NULL)
        Zel_VarUntrace(mb->head.interp, mb->textVariable, TRACE_FLAGS, MenubuttonTextVarProc, mb);
    if (mb->image != NULL) Qv_FreeImage(mb->image);
    mb->image = NULL;
    GC *gcs[] = {&mb->normalTextGC, &mb->activeTextGC, &mb->disabledGC};
    for (GC *gc : gcs)
        if (*gc != NULL) Qv_FreeGC(display, *gc);
    if (mb->gray != None) Qv_FreeBitmap(display, mb->gray);
    if (mb->textLayout != NULL) Qv_FreeTextLayout(mb->textLayout);
    mb->textLayout = NULL;
    Qv_FreeOptions(MenubuttonConfigSpecs, (char *)mb, display, 0);
    Zel_MemFree(mb);
}

/* Redraws are asked for whenever the window exists; the display itself
 * skips an unmapped window. */
static void RequestRedraw(MenubuttonWidget *mb) {
    if (mb->head.window == NULL || (mb->flags & REDRAW_PENDING)) return;
    mb->flags |= REDRAW_PENDING;
    Zel_DoWhenIdle(QvpDisplayMenubutton, mb);
}

static void MenubuttonEventProc(void *clientData, XEvent *eventPtr) {
    MenubuttonWidget *mb = (MenubuttonWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) RequestRedraw(mb);
        break;
    case ConfigureNotify: RequestRedraw(mb); break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            mb->flags |= GOT_FOCUS;
        else
            mb->flags &= ~GOT_FOCUS;
        if (mb->highlightWidth > 0) RequestRedraw(mb);
        break;
    case DestroyNotify:
        QvpDestroyMenubutton(mb);
        QvClassicDestroyNotify(&mb->head, QvpDisplayMenubutton, DestroyMenubutton);
        break;
    default: break;
    }
}

static void MenubuttonCmdDeletedProc(void *clientData) { QvClassicCmdDeleted((QvWidgetHead *)clientData); }

/* ---- the drawing half ---- */

/* A new record with its starting values. */
static void *QvpCreateMenubutton(QvWindow *) {
    MenubuttonWidget *mb = (MenubuttonWidget *)Zel_MemAlloc(sizeof(MenubuttonWidget));
    mb->underline = -1;
    mb->state = normalUid;
    mb->relief = QV_RELIEF_FLAT;
    mb->anchor = QV_ANCHOR_CENTER;
    mb->justify = QV_JUSTIFY_CENTER;
    mb->direction = directionUids[4];
    return mb;
}

/* The indicator's size from the screen's resolution: 1.7 mm high and 4 mm
 * plus twice its height wide.  A screen that reports no millimetres is
 * taken at 72 dots per inch. */
static void ComputeIndicator(MenubuttonWidget *mb) {
    if (!mb->indicatorOn) {
        mb->indicatorHeight = mb->indicatorWidth = 0;
        return;
    }
    Screen *screen = ScreenOfDisplay(mb->head.display, mb->head.window->screenNum);
    long long pixels = WidthOfScreen(screen), tenthsOfMm = 10LL * WidthMMOfScreen(screen);
    if (tenthsOfMm <= 0) {
        pixels = 72;
        tenthsOfMm = 254;
    }
    mb->indicatorHeight = QvClassicClampInt(17 * pixels / tenthsOfMm);
    mb->indicatorWidth = QvClassicClampInt(40 * pixels / tenthsOfMm + 2LL * mb->indicatorHeight);
}

/* Measures the content, adds the indicator and asks for the size. */
static void QvpComputeMenubuttonGeometry(MenubuttonWidget *mb) {
    QvWindow *win = mb->head.window;
    long long width, height; /* as many characters, lines or pixels as an int holds: the request is made wide */
    mb->inset = mb->highlightWidth + mb->borderWidth;
    if (!ShowsText(mb)) {
        int w, h;
        if (mb->image != NULL)
            Qv_SizeOfImage(mb->image, &w, &h);
        else
            Qv_SizeOfBitmap(mb->head.display, mb->bitmap, &w, &h);
        width = mb->width > 0 ? mb->width : w;
        height = mb->height > 0 ? mb->height : h;
    } else {
        if (mb->textLayout != NULL) Qv_FreeTextLayout(mb->textLayout);
        mb->textLayout = Qv_ComputeTextLayout(mb->font, mb->text, -1, mb->wrapLength, mb->justify, 0,
                                              &mb->textWidth, &mb->textHeight);
        width = mb->textWidth;
        height = mb->textHeight;
        if (mb->width > 0) width = (long long)mb->width * Qv_TextWidth(mb->font, "0", 1);
        if (mb->height > 0) {
            Qv_FontMetrics fm;
            Qv_GetFontMetrics(mb->font, &fm);
            height = (long long)mb->height * fm.linespace;
        }
        width += 2LL * mb->padX;
        height += 2LL * mb->padY;
    }
    ComputeIndicator(mb);
    width += mb->indicatorWidth;
    Qv_GeometryRequest(win, QvClassicClampInt(width + 2LL * mb->inset), QvClassicClampInt(height + 2LL * mb->inset));
    if (mb->head.window == NULL) return; /* a geometry manager in Perl destroyed the menubutton */
    Qv_SetInternalBorder(win, mb->inset);
}

/* The idle display: content in the state's colours, the disabled stipple,
 * the indicator, the border and the focus ring. */
static void QvpDisplayMenubutton(void *clientData) {
    MenubuttonWidget *mb = (MenubuttonWidget *)clientData;
    QvWindow *win = mb->head.window;
    mb->flags &= ~REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    Display *display = mb->head.display;
    int W = win->changes.width, H = win->changes.height, inset = mb->inset, x, y;
    GC gc = mb->normalTextGC;
    Qv_3DBorder border = mb->normalBorder;
    if (mb->state == disabledUid && mb->disabledFg != NULL) {
        gc = mb->disabledGC;
    } else if (mb->state == activeUid && !Qv_StrictMotif(win)) {
        gc = mb->activeTextGC;
        border = mb->activeBorder;
    }
    Pixmap pixmap = QvClassicBeginDisplay(&mb->head, border);
    if (!ShowsText(mb)) {
        int w, h;
        if (mb->image != NULL)
            Qv_SizeOfImage(mb->image, &w, &h);
        else
            Qv_SizeOfBitmap(display, mb->bitmap, &w, &h);
        QvComputeAnchor(mb->anchor, win, 0, 0, w + mb->indicatorWidth, h, &x, &y);
        if (mb->image != NULL)
            Qv_RedrawImage(mb->image, 0, 0, w, h, pixmap, x, y);
        else
            XCopyPlane(display, mb->bitmap, pixmap, gc, 0, 0, (unsigned)w, (unsigned)h, x, y, 1);
    } else {
        QvComputeAnchor(mb->anchor, win, mb->padX, mb->padY, mb->textWidth + mb->indicatorWidth, mb->textHeight, &x,
                        &y);
        Qv_DrawTextLayout(display, pixmap, gc, mb->textLayout, x, y, 0, -1);
        Qv_UnderlineTextLayout(display, pixmap, gc, mb->textLayout, x, y, mb->underline);
    }
    if (mb->state == disabledUid && (mb->disabledFg == NULL || mb->image != NULL) && W > 2 * inset && H > 2 * inset)
        XFillRectangle(display, pixmap, mb->disabledGC, inset, inset, (unsigned)(W - 2 * inset),
                       (unsigned)(H - 2 * inset));
    if (mb->indicatorOn) {
        int ih = mb->indicatorHeight, b = (ih + 1) / 3;
        if (b < 1) b = 1;
        Qv_Fill3DRectangle(win, pixmap, border, W - inset - mb->indicatorWidth + ih, (H - ih) / 2,
                           mb->indicatorWidth - 2 * ih, ih, b, QV_RELIEF_RAISED);
    }
    int h = mb->highlightWidth;
    if (mb->relief != QV_RELIEF_FLAT)
        Qv_Draw3DRectangle(win, pixmap, border, h, h, W - 2 * h, H - 2 * h, mb->borderWidth, mb->relief);
    QvClassicFinishDisplay(&mb->head, pixmap, h, (mb->flags & GOT_FOCUS) ? mb->highlightColor : mb->highlightBgColor,
                           mb->normalTextGC);
}

/* Called first when the window is destroyed: nothing is held for it. */
static void QvpDestroyMenubutton(MenubuttonWidget *) {}

/* The module's one registration: the creation command "menubutton". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("menubutton", Qv_MenubuttonCmd);
}
