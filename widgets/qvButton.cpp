/*
 * Labels, buttons, checkbuttons and radiobuttons: one record and one option
 * table for the four kinds, each kind seeing the rows flagged with its own
 * mask bit.  A label shows a text, bitmap or image; a button runs -command
 * when invoked; a checkbutton toggles its -variable between -onvalue and
 * -offvalue; radiobuttons sharing one -variable each set it to their own
 * -value.  The selected look follows the variable through a write trace,
 * and -textvariable keeps the text in step with a Perl scalar both ways.
 *
 * This unit is written as an extension would be: it reaches the core only
 * through the function tables.  The record's allocation, its geometry and
 * its drawing are the platform's (os2/os2Button.cpp); redraws happen only
 * at idle time, coalesced by the redraw-pending flag.
 */
#include <stddef.h>
#include <string.h>
#include "qvButton.h"
#include "qvVtabCalls.h"

#define KIND_MASK(type) (0x100 << (type))
#define LABEL_KIND KIND_MASK(QV_TYPE_LABEL)
#define BUTTON_KIND KIND_MASK(QV_TYPE_BUTTON)
#define CHECK_KIND KIND_MASK(QV_TYPE_CHECK_BUTTON)
#define RADIO_KIND KIND_MASK(QV_TYPE_RADIO_BUTTON)
#define ACTIVE_KINDS (BUTTON_KIND | CHECK_KIND | RADIO_KIND)
#define SELECT_KINDS (CHECK_KIND | RADIO_KIND)
#define ALL_KINDS (LABEL_KIND | ACTIVE_KINDS)

#define COLOR_ONLY QV_OPTF_COLOR_ONLY
#define MONO_ONLY QV_OPTF_MONO_ONLY
#define NULL_OK QV_OPTF_NULL_OK

#define BUTTON_EVENTS (ExposureMask | StructureNotifyMask | FocusChangeMask)
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

#define B(field) ((int)offsetof(ButtonWidget, field))

static Qv_ConfigSpec ButtonConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "SystemButtonHighlight",
     B(activeBorder), ACTIVE_KINDS | COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "Black", B(activeBorder),
     ACTIVE_KINDS | MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "Black", B(activeFg),
     BUTTON_KIND | COLOR_ONLY | NULL_OK, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "Black", B(activeFg),
     SELECT_KINDS | COLOR_ONLY | NULL_OK, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "White", B(activeFg),
     ACTIVE_KINDS | MONO_ONLY | NULL_OK, NULL},
    {QV_OPT_WIDGET_OBJECT, "-activeimage", "activeImage", "ActiveImage", NULL, B(selectImageName),
     BUTTON_KIND | NULL_OK, NULL},
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "center", B(anchor), ALL_KINDS, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", B(normalBorder),
     ALL_KINDS | COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", B(normalBorder), ALL_KINDS | MONO_ONLY,
     NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, ALL_KINDS, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, ALL_KINDS, NULL},
    {QV_OPT_BITMAP, "-bitmap", "bitmap", "Bitmap", NULL, B(bitmap), ALL_KINDS | NULL_OK, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", B(borderWidth), ALL_KINDS, NULL},
    {QV_OPT_CALLBACK, "-command", "command", "Command", NULL, B(command), ACTIVE_KINDS | NULL_OK, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", NULL, B(cursor), ALL_KINDS | NULL_OK, NULL},
    {QV_OPT_UID, "-default", "default", "Default", "disabled", B(defaultState), BUTTON_KIND, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", "SystemDisabledText",
     B(disabledFg), ACTIVE_KINDS | COLOR_ONLY | NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", NULL, B(disabledFg),
     ACTIVE_KINDS | MONO_ONLY | NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, ALL_KINDS, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", B(font), ALL_KINDS, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", B(normalFg), LABEL_KIND | BUTTON_KIND,
     NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", B(normalFg), SELECT_KINDS, NULL},
    {QV_OPT_LANG_VALUE, "-height", "height", "Height", "0", B(heightValue), ALL_KINDS, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     B(highlightBorder), ALL_KINDS, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", B(highlightColor), ALL_KINDS,
     NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "0", B(highlightWidth),
     LABEL_KIND, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", B(highlightWidth),
     ACTIVE_KINDS, NULL},
    {QV_OPT_WIDGET_OBJECT, "-image", "image", "Image", NULL, B(imageName), ALL_KINDS | NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-indicatoron", "indicatorOn", "IndicatorOn", "1", B(indicatorOn), SELECT_KINDS, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justify", "center", B(justify), ALL_KINDS, NULL},
    {QV_OPT_LANG_VALUE, "-offvalue", "offValue", "Value", "0", B(offValue), CHECK_KIND, NULL},
    {QV_OPT_LANG_VALUE, "-onvalue", "onValue", "Value", "1", B(onValue), CHECK_KIND, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "3m", B(padX), BUTTON_KIND, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "1", B(padX), LABEL_KIND | SELECT_KINDS, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "1m", B(padY), BUTTON_KIND, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "1", B(padY), LABEL_KIND | SELECT_KINDS, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "raised", B(relief), BUTTON_KIND, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", B(relief), LABEL_KIND | SELECT_KINDS, NULL},
    {QV_OPT_BORDER, "-selectcolor", "selectColor", "Background", "#b03060", B(selectBorder),
     SELECT_KINDS | COLOR_ONLY | NULL_OK, NULL},
    {QV_OPT_BORDER, "-selectcolor", "selectColor", "Background", "Black", B(selectBorder),
     SELECT_KINDS | MONO_ONLY | NULL_OK, NULL},
    {QV_OPT_WIDGET_OBJECT, "-selectimage", "selectImage", "SelectImage", NULL, B(selectImageName),
     SELECT_KINDS | NULL_OK, NULL},
    {QV_OPT_UID, "-state", "state", "State", "normal", B(state), ACTIVE_KINDS, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "0", B(takeFocus), LABEL_KIND | NULL_OK, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, B(takeFocus), ACTIVE_KINDS | NULL_OK, NULL},
    {QV_OPT_STRING, "-text", "text", "Text", "", B(text), ALL_KINDS, NULL},
    {QV_OPT_SCALAR_REF, "-textvariable", "textVariable", "Variable", NULL, B(textVariable), ALL_KINDS | NULL_OK,
     NULL},
    {QV_OPT_INT, "-underline", "underline", "Underline", "-1", B(underline), ALL_KINDS, NULL},
    {QV_OPT_LANG_VALUE, "-value", "value", "Value", "", B(onValue), RADIO_KIND, NULL},
    {QV_OPT_SCALAR_REF, "-variable", "variable", "Variable", "selectedButton", B(variable), RADIO_KIND | NULL_OK,
     NULL},
    {QV_OPT_SCALAR_REF, "-variable", "variable", "Variable", NULL, B(variable), CHECK_KIND | NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-width", "width", "Width", "0", B(widthValue), ALL_KINDS, NULL},
    {QV_OPT_PIXELS, "-wraplength", "wrapLength", "WrapLength", "0", B(wrapLength), ALL_KINDS, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Class names by type. */
static const char *const ClassNames[] = {"Label", "Button", "Checkbutton", "Radiobutton"};

/* The subcommands; each type has a subset of them, listed in its message. */
enum { CMD_CGET, CMD_CONFIGURE, CMD_DESELECT, CMD_FLASH, CMD_INVOKE, CMD_SELECT, CMD_TOGGLE };
static const char *const SubcommandNames[] = {"cget",   "configure", "deselect", "flash",
                                              "invoke", "select",    "toggle",   NULL};
#define CMD_BIT(cmd) (1 << (cmd))
#define TWO_LETTER_CMDS (CMD_BIT(CMD_CGET) | CMD_BIT(CMD_CONFIGURE) | CMD_BIT(CMD_TOGGLE))
static const int SubcommandsOfType[] = {
    CMD_BIT(CMD_CGET) | CMD_BIT(CMD_CONFIGURE),
    CMD_BIT(CMD_CGET) | CMD_BIT(CMD_CONFIGURE) | CMD_BIT(CMD_FLASH) | CMD_BIT(CMD_INVOKE),
    0x7f,
    0x7f & ~CMD_BIT(CMD_TOGGLE),
};
static const char *const SubcommandLists[] = {
    "cget or configure",
    "cget, configure, flash, or invoke",
    "cget, configure, deselect, flash, invoke, select, or toggle",
    "cget, configure, deselect, flash, invoke, or select",
};

static Qv_Uid normalUid, activeUid, disabledUid;

static int ButtonWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void ButtonCmdDeletedProc(void *clientData);
static void ButtonEventProc(void *clientData, XEvent *eventPtr);
static void ButtonWorldChanged(void *instanceData);
static char *ButtonVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);
static char *ButtonTextVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);
static void ButtonImageProc(void *clientData, int x, int y, int width, int height, int imageWidth,
                            int imageHeight);
static void ButtonSelectImageProc(void *clientData, int x, int y, int width, int height, int imageWidth,
                                  int imageHeight);

static const QvClassProcs ButtonClassProcs = {NULL, ButtonWorldChanged};

static int IsSelectKind(const ButtonWidget *butPtr) { return butPtr->type >= QV_TYPE_CHECK_BUTTON; }

/* Asks for one idle redraw, unless one is pending or nothing is shown. */
static void ScheduleRedraw(ButtonWidget *butPtr) {
    QvWindow *win = butPtr->head.window;
    if (win == NULL || !(win->flags & QV_MAPPED) || (butPtr->flags & QV_BUTTON_REDRAW_PENDING)) return;
    butPtr->flags |= QV_BUTTON_REDRAW_PENDING;
    Zel_DoWhenIdle(QvpDisplayButton, butPtr);
}

/* ---- creation ---- */

/*
 * The creator of all four kinds: [command, pathName, options...].  Returns
 * 0 with the new widget as result, or 1 with a message and no window left.
 */
static int CreateButton(void *clientData, LangInterp *interp, int argc, Arg *argv, int type);

int Qv_LabelCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return CreateButton(clientData, interp, argc, argv, QV_TYPE_LABEL);
}

int Qv_ButtonCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return CreateButton(clientData, interp, argc, argv, QV_TYPE_BUTTON);
}

int Qv_CheckbuttonCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return CreateButton(clientData, interp, argc, argv, QV_TYPE_CHECK_BUTTON);
}

int Qv_RadiobuttonCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return CreateButton(clientData, interp, argc, argv, QV_TYPE_RADIO_BUTTON);
}

static int ConfigureButton(LangInterp *interp, ButtonWidget *butPtr, int argc, Arg *argv, int flags);

static int CreateButton(void *clientData, LangInterp *interp, int argc, Arg *argv, int type) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 1, argv, "pathName ?options?");
        return ZEL_ERROR;
    }
    if (normalUid == NULL) {
        normalUid = Qv_InternString("normal");
        activeUid = Qv_InternString("active");
        disabledUid = Qv_InternString("disabled");
    }
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    Qv_SetClass(win, ClassNames[type]);
    ButtonWidget *butPtr = QvpCreateButton(win);
    QvSetClassProcs(win, &ButtonClassProcs, butPtr);
    butPtr->head.window = win;
    butPtr->head.display = win->display;
    butPtr->head.widgetCmd = Lang_CreateWidget(interp, win, ButtonWidgetCmd, butPtr, ButtonCmdDeletedProc);
    butPtr->head.interp = interp;
    butPtr->type = type;
    LangSetOptionGetter(butPtr->head.widgetCmd, ButtonConfigSpecs, KIND_MASK(type), 0);
    butPtr->underline = -1;
    butPtr->state = normalUid;
    butPtr->relief = QV_RELIEF_FLAT;
    butPtr->anchor = QV_ANCHOR_CENTER;
    butPtr->justify = QV_JUSTIFY_CENTER;
    butPtr->defaultState = disabledUid;
    Qv_CreateEventHandler(win, BUTTON_EVENTS, ButtonEventProc, butPtr);
    QvHoldForCreation(win, butPtr);
    if (QvEndCreation(interp, win, butPtr, ConfigureButton(interp, butPtr, argc - 2, argv + 2, 0)) != ZEL_OK) return ZEL_ERROR;
    Zel_SetResultValue(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* ---- configuring ---- */

/* Drops the traces of -variable and -textvariable (none is accepted). */
static void UntraceVariables(ButtonWidget *butPtr) {
    LangInterp *interp = butPtr->head.interp;
    if (butPtr->variable != NULL) Zel_VarUntrace(interp, butPtr->variable, TRACE_FLAGS, ButtonVarProc, butPtr);
    if (butPtr->textVariable != NULL)
        Zel_VarUntrace(interp, butPtr->textVariable, TRACE_FLAGS, ButtonTextVarProc, butPtr);
}

/* Does the widget show its text (and so follow its text variable)? */
static int ShowsText(const ButtonWidget *butPtr) { return butPtr->image == NULL && butPtr->bitmap == None; }

/* Traces -variable (check and radio buttons) and -textvariable (when the
 * text is shown).  Returns 0, or 1 with the variable layer's message. */
static int TraceVariables(ButtonWidget *butPtr) {
    LangInterp *interp = butPtr->head.interp;
    int status = ZEL_OK;
    if (IsSelectKind(butPtr) && butPtr->variable != NULL)
        status = Zel_VarTrace(interp, butPtr->variable, TRACE_FLAGS, ButtonVarProc, butPtr);
    if (butPtr->textVariable != NULL && ShowsText(butPtr) &&
        Zel_VarTrace(interp, butPtr->textVariable, TRACE_FLAGS, ButtonTextVarProc, butPtr) != ZEL_OK)
        status = ZEL_ERROR;
    return status;
}

/* Is uid one of the three state words? */
static int IsStateUid(Qv_Uid uid) { return uid == normalUid || uid == activeUid || uid == disabledUid; }

/* Keeps the distances the engine stored inside the coordinate range, so
 * that none of them (nor the sums the geometry makes of them) can wrap; the
 * highlight ring and the pads are at least 0. */
static void ClampDistances(ButtonWidget *butPtr) {
    butPtr->borderWidth = Qv_ClampCoord(butPtr->borderWidth);
    butPtr->highlightWidth = butPtr->highlightWidth < 0 ? 0 : Qv_ClampCoord(butPtr->highlightWidth);
    butPtr->padX = butPtr->padX < 0 ? 0 : Qv_ClampCoord(butPtr->padX);
    butPtr->padY = butPtr->padY < 0 ? 0 : Qv_ClampCoord(butPtr->padY);
    butPtr->wrapLength = Qv_ClampCoord(butPtr->wrapLength);
}

/* The window background follows the state; -state and -default must be
 * state words (a bad one is reset so that the widget stays drawable).
 * Returns 0, or 1 with a message. */
static int CheckValues(LangInterp *interp, ButtonWidget *butPtr) {
    QvWindow *win = butPtr->head.window;
    if (butPtr->state == activeUid && !Qv_StrictMotif(win))
        Qv_SetBackgroundFromBorder(win, butPtr->activeBorder);
    else
        Qv_SetBackgroundFromBorder(win, butPtr->normalBorder);
    if (!IsStateUid(butPtr->state)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad state value \"", butPtr->state, "\": must be normal, active, or disabled",
                           (char *)NULL);
        butPtr->state = normalUid;
        return ZEL_ERROR;
    }
    if (!IsStateUid(butPtr->defaultState)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad -default value \"", butPtr->defaultState,
                           "\": must be normal, active, or disabled", (char *)NULL);
        butPtr->defaultState = disabledUid;
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* A check or radio button without -variable uses its widget's own one. */
static void EnsureVariable(ButtonWidget *butPtr) {
    QvWindow *win = butPtr->head.window;
    if (butPtr->variable == NULL) butPtr->variable = Lang_WidgetVariable(butPtr->head.interp, win, win->pathName);
}

/* The selected flag from the variable: set exactly when it equals onValue. */
static void SyncSelected(ButtonWidget *butPtr) {
    Arg value = Zel_VarGet(butPtr->head.interp, butPtr->variable, ZEL_VAR_GLOBAL_ONLY);
    if (LangCompareValues(value, butPtr->onValue) == 0)
        butPtr->flags |= QV_BUTTON_SELECTED;
    else
        butPtr->flags &= ~QV_BUTTON_SELECTED;
}

/* Reads the variable of a check or radio button into the selected flag; a
 * variable without value takes -offvalue (radio: undef).  Returns 0, or 1
 * when the assignment fails. */
static int ReadVariable(LangInterp *interp, ButtonWidget *butPtr) {
    EnsureVariable(butPtr);
    SyncSelected(butPtr);
    if (butPtr->head.window == NULL) return ZEL_OK; /* the FETCH destroyed it: the caller looks */
    if (!LangValueIsUndef(Zel_VarGet(interp, butPtr->variable, ZEL_VAR_GLOBAL_ONLY))) return ZEL_OK;
    Arg initial = butPtr->type == QV_TYPE_CHECK_BUTTON ? butPtr->offValue : NULL;
    return Zel_VarSetValue(interp, butPtr->variable, initial, ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK : ZEL_ERROR;
}

/* A heap copy of a name, or NULL for none. */
static char *CopyName(const char *name) {
    if (name == NULL) return NULL;
    char *copy = (char *)Zel_MemAlloc((long)strlen(name) + 1);
    strcpy(copy, name);
    return copy;
}

/* The values a configure converts after the engine, copied before it: the
 * image names the widget holds instances of and -width and -height.  A
 * value that cannot be converted goes back to the one held. */
typedef struct HeldValues {
    char *image;
    char *selectImage;
    Arg width;
    Arg height;
} HeldValues;

/* Puts the held name back into *namePtr (the held copy moves there). */
static void RestoreName(char **namePtr, char **heldPtr) {
    Zel_MemFree(*namePtr);
    *namePtr = *heldPtr;
    *heldPtr = NULL;
}

/* Puts the held value back into *valuePtr (the held copy moves there). */
static void RestoreValue(Arg *valuePtr, Arg *heldPtr) {
    if (*valuePtr != NULL) LangArgFree(*valuePtr);
    *valuePtr = *heldPtr;
    *heldPtr = NULL;
}

/* Lets go of what a configure held. */
static void FreeHeld(HeldValues *held) {
    Zel_MemFree(held->image);
    Zel_MemFree(held->selectImage);
    if (held->width != NULL) LangArgFree(held->width);
    if (held->height != NULL) LangArgFree(held->height);
}

/* Gets a new instance of the image named at *namePtr (NULL or empty: none)
 * into *imagePtr, freeing the old one.  Returns 0, or 1 with the registry's
 * message, the old instance kept and its name (*heldPtr) back in *namePtr. */
static int GetImageInstance(LangInterp *interp, ButtonWidget *butPtr, char **namePtr, char **heldPtr,
                            Qv_Image *imagePtr, Qv_ImageChangedProc *proc) {
    Qv_Image image = NULL;
    const char *name = *namePtr;
    if (name != NULL && name[0] != '\0') {
        image = Qv_GetImage(interp, butPtr->head.window, name, proc, butPtr);
        if (image == NULL) {
            RestoreName(namePtr, heldPtr);
            return ZEL_ERROR;
        }
    }
    if (*imagePtr != NULL) Qv_FreeImage(*imagePtr);
    *imagePtr = image;
    return ZEL_OK;
}

/* Replaces the text by a heap copy of text. */
static void ReplaceText(ButtonWidget *butPtr, const char *text) {
    char *copy = (char *)Zel_MemAlloc((long)strlen(text) + 1);
    strcpy(copy, text);
    Zel_MemFree(butPtr->text);
    butPtr->text = copy;
}

/* A shown text follows the text variable; a variable without value takes
 * the current text.  Returns 0, or 1 when the assignment fails. */
static int ReadTextVariable(LangInterp *interp, ButtonWidget *butPtr) {
    if (butPtr->textVariable == NULL || !ShowsText(butPtr)) return ZEL_OK;
    Arg value = Zel_VarGet(interp, butPtr->textVariable, ZEL_VAR_GLOBAL_ONLY);
    if (butPtr->head.window == NULL) return ZEL_OK; /* the FETCH destroyed it: the caller looks */
    if (!LangValueIsUndef(value)) {
        ReplaceText(butPtr, LangValueToString(value));
        return ZEL_OK;
    }
    const char *text = butPtr->text != NULL ? butPtr->text : "";
    return Zel_VarSetString(interp, butPtr->textVariable, text, ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK : ZEL_ERROR;
}

/* Converts -width or -height: pixels with a bitmap or image, else a count
 * of characters or lines, either clamped to the coordinate range.  Returns
 * 0, or 1 with the message and context. */
static int ConvertSize(LangInterp *interp, ButtonWidget *butPtr, Arg value, int *sizePtr, const char *context) {
    int status;
    if (value == NULL) {
        *sizePtr = 0;
        return ZEL_OK;
    }
    long long count = 0;
    if (ShowsText(butPtr)) {
        /* the integer getter holds a count past the int range to its end
         * and refuses nan */
        int number = 0;
        status = Zel_ArgToInt(interp, value, &number);
        count = number;
    } else {
        int pixels = 0;
        status = Qv_GetPixels(interp, butPtr->head.window, LangValueToString(value), &pixels);
        count = pixels;
    }
    if (status != ZEL_OK && interp != NULL) Zel_AddErrorInfo(interp, context);
    *sizePtr = Qv_ClampCoord(count);
    return status;
}

/* -width and -height back to the held values, their sizes converted again
 * for what the widget now shows (0 for one that does not convert). */
static void RestoreSizes(ButtonWidget *butPtr, HeldValues *held) {
    RestoreValue(&butPtr->widthValue, &held->width);
    RestoreValue(&butPtr->heightValue, &held->height);
    if (ConvertSize(NULL, butPtr, butPtr->widthValue, &butPtr->width, NULL) != ZEL_OK) butPtr->width = 0;
    if (ConvertSize(NULL, butPtr, butPtr->heightValue, &butPtr->height, NULL) != ZEL_OK) butPtr->height = 0;
}

/* What follows the engine: checks, variables, images, sizes. */
static int ApplyConfiguration(LangInterp *interp, ButtonWidget *butPtr, HeldValues *held) {
    if (CheckValues(interp, butPtr) != ZEL_OK) return ZEL_ERROR;
    /* reading and setting the variables runs their FETCH and STORE, which
     * may destroy the widget */
    if (IsSelectKind(butPtr) && ReadVariable(interp, butPtr) != ZEL_OK) return ZEL_ERROR;
    if (QvConfigureLostWindow(interp, butPtr->head.window)) return ZEL_ERROR;
    if (GetImageInstance(interp, butPtr, &butPtr->imageName, &held->image, &butPtr->image, ButtonImageProc) !=
            ZEL_OK ||
        GetImageInstance(interp, butPtr, &butPtr->selectImageName, &held->selectImage, &butPtr->selectImage,
                         ButtonSelectImageProc) != ZEL_OK)
        return ZEL_ERROR;
    if (ReadTextVariable(interp, butPtr) != ZEL_OK) return ZEL_ERROR;
    if (QvConfigureLostWindow(interp, butPtr->head.window)) return ZEL_ERROR;
    if (ConvertSize(interp, butPtr, butPtr->widthValue, &butPtr->width, "\n    (processing -width option)") !=
            ZEL_OK ||
        ConvertSize(interp, butPtr, butPtr->heightValue, &butPtr->height, "\n    (processing -height option)") !=
            ZEL_OK) {
        RestoreSizes(butPtr, held);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/*
 * Applies option words to the widget; flags are or-ed with the type's mask.
 * Returns 0, or 1 with the message in interp.  Whatever fails, the widget
 * stays usable: its variables are traced again (a check or radio button
 * keeps a variable) and, once it has been drawable, its text layout is
 * rebuilt from the text it now holds, since the engine may have freed the
 * text the old layout points into.  The image names keep naming the images
 * shown, and -width and -height the sizes used, when the engine fails or
 * one of them cannot be converted.
 */
static int ConfigureButton(LangInterp *interp, ButtonWidget *butPtr, int argc, Arg *argv, int flags) {
    UntraceVariables(butPtr);
    HeldValues held = {CopyName(butPtr->imageName), CopyName(butPtr->selectImageName),
                       butPtr->widthValue != NULL ? LangArgCopy(butPtr->widthValue) : NULL,
                       butPtr->heightValue != NULL ? LangArgCopy(butPtr->heightValue) : NULL};
    int status = Qv_ConfigureWidget(interp, butPtr->head.window, ButtonConfigSpecs, argc, argv, (char *)butPtr,
                                    flags | KIND_MASK(butPtr->type));
    if (butPtr->head.window == NULL) { /* a value's FETCH destroyed the widget: its options are freed */
        FreeHeld(&held);
        return ZEL_ERROR;
    }
    ClampDistances(butPtr);
    if (status == ZEL_OK) {
        status = ApplyConfiguration(interp, butPtr, &held);
    } else {
        RestoreName(&butPtr->imageName, &held.image);
        RestoreName(&butPtr->selectImageName, &held.selectImage);
        RestoreSizes(butPtr, &held);
    }
    FreeHeld(&held);
    if (QvConfigureLostWindow(interp, butPtr->head.window)) return ZEL_ERROR;
    if (status != ZEL_OK && IsSelectKind(butPtr)) {
        EnsureVariable(butPtr);
        SyncSelected(butPtr);
        if (QvConfigureLostWindow(interp, butPtr->head.window)) return ZEL_ERROR;
    }
    if (TraceVariables(butPtr) != ZEL_OK) status = ZEL_ERROR;
    if (status == ZEL_OK || butPtr->normalTextGC != NULL) ButtonWorldChanged(butPtr);
    return status;
}

/* ---- GCs and geometry ---- */

/* Replaces *gcPtr by a GC of the values, the new one got before the old is
 * freed so that an unchanged GC stays cached. */
static void ReplaceGC(ButtonWidget *butPtr, GC *gcPtr, unsigned long mask, XGCValues *values) {
    GC gc = Qv_GetGC(butPtr->head.window, mask, values);
    if (*gcPtr != NULL) Qv_FreeGC(butPtr->head.display, *gcPtr);
    *gcPtr = gc;
}

/* The disabled look: a foreground of its own, or the background colour
 * through the gray50 stipple. */
static void MakeDisabledGC(ButtonWidget *butPtr, XGCValues *values) {
    unsigned long mask = GCForeground | GCBackground | GCFont;
    values->background = Qv_3DBorderColor(butPtr->normalBorder)->pixel;
    if (butPtr->disabledFg != NULL && butPtr->image == NULL) {
        values->foreground = butPtr->disabledFg->pixel;
    } else {
        values->foreground = values->background;
        mask = GCForeground;
        if (butPtr->grayStipple == None)
            butPtr->grayStipple = Qv_GetBitmap(butPtr->head.interp, butPtr->head.window, Qv_InternString("gray50"));
        if (butPtr->grayStipple != None) {
            values->fill_style = FillStippled;
            values->stipple = butPtr->grayStipple;
            mask |= GCFillStyle | GCStipple;
        }
    }
    ReplaceGC(butPtr, &butPtr->disabledGC, mask, values);
}

/* Shared resources or options changed: new GCs, new geometry, a redraw. */
static void ButtonWorldChanged(void *instanceData) {
    ButtonWidget *butPtr = (ButtonWidget *)instanceData;
    if (butPtr->head.window == NULL) return;
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.font = Qv_FontId(butPtr->font);
    values.foreground = butPtr->normalFg->pixel;
    values.background = Qv_3DBorderColor(butPtr->normalBorder)->pixel;
    values.graphics_exposures = False;
    ReplaceGC(butPtr, &butPtr->normalTextGC, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &values);
    if (butPtr->activeFg != NULL) {
        values.foreground = butPtr->activeFg->pixel;
        values.background = Qv_3DBorderColor(butPtr->activeBorder)->pixel;
        ReplaceGC(butPtr, &butPtr->activeTextGC, GCForeground | GCBackground | GCFont, &values);
    }
    if (butPtr->type != QV_TYPE_LABEL) MakeDisabledGC(butPtr, &values);
    if (butPtr->copyGC == NULL) butPtr->copyGC = Qv_GetGC(butPtr->head.window, 0, &values);
    QvpComputeButtonGeometry(butPtr);
    ScheduleRedraw(butPtr);
}

/* ---- the widget command ---- */

/* The name under which the widget command reports its usage errors. */
static const char *WidgetName(ButtonWidget *butPtr, Arg word) {
    QvWindow *win = butPtr->head.window;
    return win != NULL && win->pathName != NULL ? win->pathName : LangValueToString(word);
}

/* The subcommand a word names for the type, or -1: the first letter and a
 * prefix of the full name, two letters for cget, configure and toggle. */
static int LookupSubcommand(int type, Arg word) {
    int index;
    if (Zel_LookupTableIndex(NULL, word, SubcommandNames, "option", 0, &index) != ZEL_OK) return -1;
    if (!(SubcommandsOfType[type] & CMD_BIT(index))) return -1;
    if ((TWO_LETTER_CMDS & CMD_BIT(index)) && strlen(LangValueToString(word)) < 2) return -1;
    return index;
}

/* Assigns a value (NULL: undef) to the variable; 1 when that fails. */
static int SetVariable(ButtonWidget *butPtr, Arg value) {
    return Zel_VarSetValue(butPtr->head.interp, butPtr->variable, value, ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK
                                                                                                      : ZEL_ERROR;
}

/* Sets the variable as a click would, then runs -command.  Returns the
 * callback's code, or 1 when the assignment fails. */
static int InvokeButton(ButtonWidget *butPtr) {
    int selected = butPtr->flags & QV_BUTTON_SELECTED;
    if (butPtr->type == QV_TYPE_CHECK_BUTTON &&
        SetVariable(butPtr, selected ? butPtr->offValue : butPtr->onValue) != ZEL_OK)
        return ZEL_ERROR;
    if (butPtr->type == QV_TYPE_RADIO_BUTTON && SetVariable(butPtr, butPtr->onValue) != ZEL_OK) return ZEL_ERROR;
    if (butPtr->type != QV_TYPE_LABEL && butPtr->command != NULL)
        return LangInvokeCallback(butPtr->head.interp, butPtr->command, LANG_DISCARD, 0, "");
    return ZEL_OK;
}

/* Four alternations between normal and active, each drawn at once and
 * shown for 50 ms; the widget ends in the state it started from. */
static void FlashButton(ButtonWidget *butPtr) {
    for (int i = 0; i < 4; i++) {
        QvWindow *win = butPtr->head.window;
        if (win == NULL) return;
        int toActive = butPtr->state == normalUid;
        butPtr->state = toActive ? activeUid : normalUid;
        Qv_SetBackgroundFromBorder(win, toActive ? butPtr->activeBorder : butPtr->normalBorder);
        QvpDisplayButton(butPtr);
        Zel_CancelIdleCall(QvpDisplayButton, butPtr);
        Zel_Sleep(50);
    }
}

/* Runs one subcommand known to belong to the widget's type. */
static int RunSubcommand(ButtonWidget *butPtr, LangInterp *interp, int index, int argc, Arg *argv) {
    QvWindow *win = butPtr->head.window;
    int mask = KIND_MASK(butPtr->type);
    if (index == CMD_CGET) {
        if (argc == 3) return Qv_ConfigureValue(interp, win, ButtonConfigSpecs, (char *)butPtr,
                                                LangValueToString(argv[2]), mask);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "wrong # args: should be \"", WidgetName(butPtr, argv[0]), " cget option\"",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    if (index == CMD_CONFIGURE) {
        if (argc <= 3)
            return Qv_ConfigureInfo(interp, win, ButtonConfigSpecs, (char *)butPtr,
                                    argc == 3 ? LangValueToString(argv[2]) : NULL, mask);
        return ConfigureButton(interp, butPtr, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    }
    if (argc > 2) {
        Zel_FormatResult(interp, "wrong # args: should be \"%.50s %s\"", WidgetName(butPtr, argv[0]),
                         SubcommandNames[index]);
        return ZEL_ERROR;
    }
    int selected = butPtr->flags & QV_BUTTON_SELECTED;
    switch (index) {
    case CMD_DESELECT:
        if (butPtr->type == QV_TYPE_CHECK_BUTTON) return SetVariable(butPtr, butPtr->offValue);
        if (!selected) return ZEL_OK;
        return Zel_VarSetString(interp, butPtr->variable, "", ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK : ZEL_ERROR;
    case CMD_FLASH:
        if (butPtr->state != disabledUid) FlashButton(butPtr);
        return ZEL_OK;
    case CMD_INVOKE: return butPtr->state != disabledUid ? InvokeButton(butPtr) : ZEL_OK;
    case CMD_SELECT: return SetVariable(butPtr, butPtr->onValue);
    default: return SetVariable(butPtr, selected ? butPtr->offValue : butPtr->onValue); /* toggle */
    }
}

/* The widget command, [widget, subcommand, ...]. */
static int ButtonWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    if (argc < 2) {
        Zel_FormatResult(interp, "wrong # args: should be \"%.50s option ?arg arg ...?\"",
                         WidgetName(butPtr, argv[0]));
        return ZEL_ERROR;
    }
    int index = LookupSubcommand(butPtr->type, argv[1]);
    if (index < 0) {
        Zel_FormatResult(interp, "bad option \"%.50s\": must be %s", LangValueToString(argv[1]),
                         SubcommandLists[butPtr->type]);
        return ZEL_ERROR;
    }
    Zel_Preserve(butPtr);
    int result = RunSubcommand(butPtr, interp, index, argc, argv);
    Zel_Release(butPtr);
    return result;
}

/* ---- traces and image changes ---- */

/* A write to -variable: the selected look follows when it changes. */
static char *ButtonVarProc(void *clientData, LangInterp *, Arg, const char *, int) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    int wasSelected = (butPtr->flags & QV_BUTTON_SELECTED) != 0;
    SyncSelected(butPtr);
    if (wasSelected != ((butPtr->flags & QV_BUTTON_SELECTED) != 0)) ScheduleRedraw(butPtr);
    return NULL;
}

/* A write to -textvariable: the text, its layout and the requested size
 * follow.  The old text goes only once the new layout no longer needs it. */
static char *ButtonTextVarProc(void *clientData, LangInterp *interp, Arg, const char *, int) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    Arg value = Zel_VarGet(interp, butPtr->textVariable, ZEL_VAR_GLOBAL_ONLY);
    const char *text = LangValueIsUndef(value) ? "" : LangValueToString(value);
    char *old = butPtr->text;
    butPtr->text = NULL;
    ReplaceText(butPtr, text);
    if (butPtr->head.window != NULL) QvpComputeButtonGeometry(butPtr);
    Zel_MemFree(old);
    ScheduleRedraw(butPtr);
    return NULL;
}

/* The -image changed: its size may have too. */
static void ButtonImageProc(void *clientData, int, int, int, int, int, int) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    if (butPtr->head.window == NULL) return;
    QvpComputeButtonGeometry(butPtr);
    ScheduleRedraw(butPtr);
}

/* The -selectimage changed: shown only while selected. */
static void ButtonSelectImageProc(void *clientData, int, int, int, int, int, int) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    if (butPtr->flags & QV_BUTTON_SELECTED) ScheduleRedraw(butPtr);
}

/* ---- the end of a widget ---- */

/* Frees what the record holds, its traces first so that no later write to
 * a variable reaches it, then the record once no caller preserves it. */
static void DestroyButton(ButtonWidget *butPtr) {
    Display *display = butPtr->head.display;
    UntraceVariables(butPtr);
    if (butPtr->image != NULL) Qv_FreeImage(butPtr->image);
    if (butPtr->selectImage != NULL) Qv_FreeImage(butPtr->selectImage);
    butPtr->image = butPtr->selectImage = NULL;
    GC *gcs[] = {&butPtr->normalTextGC, &butPtr->activeTextGC, &butPtr->disabledGC, &butPtr->copyGC};
    for (GC *gcPtr : gcs)
        if (*gcPtr != NULL) Qv_FreeGC(display, *gcPtr);
    if (butPtr->grayStipple != None) Qv_FreeBitmap(display, butPtr->grayStipple);
    if (butPtr->textLayout != NULL) Qv_FreeTextLayout(butPtr->textLayout);
    butPtr->textLayout = NULL;
    Qv_FreeOptions(ButtonConfigSpecs, (char *)butPtr, display, KIND_MASK(butPtr->type));
    Zel_EventuallyFree(butPtr, Zel_MemFree);
}

/* The window's events: redraws, focus, and the end of the window. */
static void ButtonEventProc(void *clientData, XEvent *eventPtr) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) ScheduleRedraw(butPtr);
        break;
    case ConfigureNotify: ScheduleRedraw(butPtr); break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            butPtr->flags |= QV_BUTTON_GOT_FOCUS;
        else
            butPtr->flags &= ~QV_BUTTON_GOT_FOCUS;
        if (butPtr->highlightWidth > 0) ScheduleRedraw(butPtr);
        break;
    case DestroyNotify:
        /* a generated <Destroy> of a live window is no end */
        if (butPtr->head.window != NULL && !(butPtr->head.window->flags & QV_ALREADY_DEAD)) break;
        if (butPtr->head.window != NULL) {
            Qv_DeleteEventHandler(butPtr->head.window, BUTTON_EVENTS, ButtonEventProc, butPtr);
            butPtr->head.window = NULL;
            Lang_DeleteWidget(butPtr->head.interp, butPtr->head.widgetCmd);
        }
        if (butPtr->flags & QV_BUTTON_REDRAW_PENDING) Zel_CancelIdleCall(QvpDisplayButton, butPtr);
        DestroyButton(butPtr);
        break;
    default: break;
    }
}

/* The widget's command was deleted: the window goes with it. */
static void ButtonCmdDeletedProc(void *clientData) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    QvWindow *win = butPtr->head.window;
    if (win == NULL) return;
    butPtr->head.window = NULL;
    Qv_DestroyWindow(win);
}
