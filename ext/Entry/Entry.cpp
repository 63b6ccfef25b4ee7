/*
 * The extension Qv::Entry: the one-line entry widget.  Editable text with
 * an insertion cursor that blinks while the entry has the focus, a
 * selection exported as PRIMARY, horizontal scrolling by characters, an
 * optional mask character (-show) and an optional Perl scalar (-textvariable)
 * kept equal to the text both ways.  Keys and the mouse are the class
 * bindings' (Qv/Entry.pm), which drive the widget through its subcommands.
 *
 * Every character is a byte.  The text is laid out once per change (a text
 * layout of the shown string); indices, the view and drawing all read that
 * layout.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <iterator>
#include "classicWidget.h"
#include "ownRequest.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define CURSOR_ON 4
#define GOT_FOCUS 8
#define UPDATE_SCROLLBAR 0x10
#define GOT_SELECTION 0x20

/* The variable trace's flags: global, writes and unsets. */
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

typedef struct EntryWidget {
    QvWidgetHead head;
    QvOwnRequest ownRequest;     /* asked again on a resize only when it changes */
    char *string;                /* the text, never NULL */
    int insertPos;               /* the insertion cursor's index */
    int selectFirst, selectLast; /* selected: first <= i < last; both -1 for none */
    int selectAnchor;            /* the selection's anchor */
    int scanMarkX;               /* pointer x at "scan mark" */
    int scanMarkIndex;           /* left index at "scan mark" */
    Qv_3DBorder normalBorder;    /* -background */
    int borderWidth;             /* -borderwidth */
    Cursor cursor;               /* -cursor */
    int exportSelection;         /* -exportselection */
    Qv_Font font;                /* -font */
    XColor *fgColor;             /* -foreground */
    XColor *highlightBgColor;    /* -highlightbackground */
    XColor *highlightColor;      /* -highlightcolor */
    int highlightWidth;          /* -highlightthickness, kept at 0 or more */
    Qv_3DBorder insertBorder;    /* -insertbackground */
    int insertBorderWidth;       /* at most half the insert width */
    int insertOffTime;           /* milliseconds; 0 or less: a steady cursor */
    int insertOnTime;            /* milliseconds */
    int insertWidth;             /* at least 1 */
    int justify;                 /* -justify */
    int relief;                  /* -relief */
    Qv_3DBorder selBorder;       /* -selectbackground */
    int selBorderWidth;          /* -selectborderwidth */
    XColor *selFgColor;          /* -selectforeground */
    char *showChar;              /* -show: its first character masks each one; NULL or "": none */
    Qv_Uid state;                /* "normal" or "disabled" */
    Arg textVarName;             /* -textvariable, the variable, or NULL */
    char *takeFocus;             /* -takefocus */
    int prefWidth;               /* -width in average characters; 0 or less: the text's */
    LangCallback scrollCmd;      /* -xscrollcommand */
    QvScrollHeard xHeard;        /* what it was told last */
    int numChars;                /* characters (bytes) of the text */
    char *displayString;         /* the masked text while -show is set, else NULL */
    int inset;                   /* highlight thickness + border width + 1 */
    Qv_TextLayout textLayout;    /* layout of the shown string */
    int layoutX, layoutY;        /* where the layout's corner is in the window */
    int leftIndex;               /* the first character at the left edge */
    int leftX;                   /* where the left index is drawn */
    Zel_TimerToken insertBlinkHandler; /* the pending blink, 0 for none */
    GC textGC, selTextGC;
    int avgWidth;                /* width of "0", at least 1 */
    int flags;                   /* REDRAW_PENDING, CURSOR_ON, GOT_FOCUS, UPDATE_SCROLLBAR, GOT_SELECTION */
} EntryWidget;

#define F(field) ((int)offsetof(EntryWidget, field))

static Qv_ConfigSpec EntryConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(normalBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(normalBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "xterm", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-exportselection", "exportSelection", "ExportSelection", "1", F(exportSelection), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(fgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_BORDER, "-insertbackground", "insertBackground", "Foreground", "Black", F(insertBorder), 0, NULL},
    {QV_OPT_PIXELS, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", F(insertBorderWidth),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_PIXELS, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", F(insertBorderWidth),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_INT, "-insertofftime", "insertOffTime", "OffTime", "300", F(insertOffTime), 0, NULL},
    {QV_OPT_INT, "-insertontime", "insertOnTime", "OnTime", "600", F(insertOnTime), 0, NULL},
    {QV_OPT_PIXELS, "-insertwidth", "insertWidth", "InsertWidth", "2", F(insertWidth), 0, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justify", "left", F(justify), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemHighlight", F(selBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selBorder), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBorderWidth),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "0", F(selBorderWidth),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "SystemHighlightText", F(selFgColor),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selFgColor), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_STRING, "-show", "show", "Show", NULL, F(showChar), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-state", "state", "State", "normal", F(state), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SCALAR_REF, "-textvariable", "textVariable", "Variable", "", F(textVarName), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-width", "width", "Width", "20", F(prefWidth), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(scrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

enum {
    CMD_BBOX, CMD_CGET, CMD_CONFIGURE, CMD_DELETE, CMD_GET, CMD_ICURSOR, CMD_INDEX, CMD_INSERT, CMD_SCAN,
    CMD_SELECTION, CMD_XVIEW
};
static const QvWord entrySubCmds[] = {
    {"bbox", 0}, {"cget", 2}, {"configure", 2}, {"delete", 0}, {"get", 0}, {"icursor", 2},
    {"index", 3}, {"insert", 3}, {"scan", 2}, {"selection", 2}, {"xview", 0}, {NULL, 0},
};

/* Selection options: clear and present are tried before an index is read,
 * the others after. */
enum { SEL_CLEAR, SEL_PRESENT, SEL_ADJUST, SEL_FROM, SEL_RANGE, SEL_TO };
static const QvWord selectionOptions[] = {
    {"clear", 0}, {"present", 0}, {"adjust", 0}, {"from", 0}, {"range", 0}, {"to", 0}, {NULL, 0},
};

static int EntryWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void EntryCmdDeletedProc(void *clientData);
static void EntryEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureEntry(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int EntrySubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static void EntryWorldChanged(void *instanceData);
static void DisplayEntry(void *clientData);
static void *NewEntry(QvWindow *win);
static void InstallEntryHandlers(void *record);
static void EntryLostSelection(void *clientData);
static char *EntryTextVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);

static const QvClassProcs EntryClassProcs = {NULL, EntryWorldChanged};

static const QvClassicClass entryClass = {
    "Entry", EntryConfigSpecs, &EntryClassProcs, entrySubCmds,
    "bbox, cget, configure, delete, get, icursor, index, insert, scan, selection, or xview",
    0, NewEntry, EntryWidgetCmd, EntryCmdDeletedProc, EntryEventProc, InstallEntryHandlers, ConfigureEntry,
    EntrySubCmd,
};

/* The creation command "entry". */
static int Qv_EntryCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicCreate(&entryClass, clientData, interp, argc, argv);
}

static int EntryWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&entryClass, clientData, interp, argc, argv);
}

static void ScheduleEntryRedraw(EntryWidget *e) {
    QvClassicScheduleRedraw(&e->head, &e->flags, REDRAW_PENDING, DisplayEntry);
}

static void *NewEntry(QvWindow *) {
    EntryWidget *e = (EntryWidget *)Zel_MemAlloc(sizeof(EntryWidget));
    e->string = (char *)Zel_MemAlloc(1);
    e->selectFirst = e->selectLast = -1;
    e->relief = QV_RELIEF_FLAT;
    e->exportSelection = 1;
    e->state = Qv_InternString("normal");
    e->inset = 1;
    e->avgWidth = 1;
    return e;
}

/* ---- layout ---- */

/* The left edge of character index in the layout (its box's x). */
static int CharX(EntryWidget *e, int index) {
    int x = 0;
    Qv_CharBbox(e->textLayout, index, &x, NULL, NULL, NULL);
    return x;
}

/* The right edge of character index in the layout. */
static int CharRight(EntryWidget *e, int index) {
    int x = 0, width = 0;
    Qv_CharBbox(e->textLayout, index, &x, NULL, &width, NULL);
    return x + width;
}

/* Lays out the shown string, places it for -justify and the left index,
 * and asks for the widget's size. */
static void ComputeEntryGeometry(EntryWidget *e) {
    QvWindow *win = e->head.window;
    Zel_MemFree(e->displayString);
    e->displayString = NULL;
    const char *shown = e->string;
    if (e->showChar != NULL && e->showChar[0] != '\0') { /* an empty -show masks nothing */
        e->displayString = (char *)Zel_MemAlloc(e->numChars + 1);
        memset(e->displayString, e->showChar[0], (size_t)e->numChars);
        shown = e->displayString;
    }
    Qv_FreeTextLayout(e->textLayout);
    int totalWidth, height;
    e->textLayout = Qv_ComputeTextLayout(e->font, shown, e->numChars, 0, e->justify, QV_LAYOUT_IGNORE_NEWLINES,
                                         &totalWidth, &height);
    int W = win->changes.width;
    e->layoutY = (win->changes.height - height) / 2;
    int overflow = totalWidth - (W - 2 * e->inset);
    if (overflow <= 0) {
        e->leftIndex = 0;
        e->leftX = e->justify == QV_JUSTIFY_LEFT    ? e->inset
                   : e->justify == QV_JUSTIFY_RIGHT ? W - e->inset - totalWidth
                                                    : (W - totalWidth) / 2;
        e->layoutX = e->leftX;
    } else {
        int maxOffScreen = Qv_PointToChar(e->textLayout, overflow, 0);
        if (CharX(e, maxOffScreen) < overflow) maxOffScreen++;
        if (e->leftIndex > maxOffScreen) e->leftIndex = maxOffScreen;
        e->leftX = e->inset;
        e->layoutX = e->leftX - CharX(e, e->leftIndex);
    }
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(e->font, &fm);
    /* as many average characters as an int holds: the request is made wide */
    long long width = e->prefWidth > 0 ? (long long)e->prefWidth * e->avgWidth
                      : e->numChars == 0  ? e->avgWidth
                                          : totalWidth;
    QvRequestOwnSize(&e->ownRequest, win, QvClassicClampInt(width + 2LL * e->inset), fm.linespace + 2 * e->inset);
}

/* The view moved or the text changed: new layout, scroll command, redraw. */
static void EntryRelayout(EntryWidget *e) {
    e->flags |= UPDATE_SCROLLBAR;
    ComputeEntryGeometry(e);
    ScheduleEntryRedraw(e);
}

/* The visible part as fractions of the text. */
static void EntryVisibleFractions(EntryWidget *e, double *first, double *last) {
    if (e->numChars == 0) {
        *first = 0;
        *last = 1;
        return;
    }
    int right = e->head.window->changes.width - e->inset - e->layoutX - 1;
    int chars = Qv_PointToChar(e->textLayout, right, 0) + 1;
    if (chars > e->numChars) chars = e->numChars;
    chars -= e->leftIndex;
    if (chars <= 0) chars = 1; /* a window narrower than its borders ends left of the view */
    *first = (double)e->leftIndex / e->numChars;
    *last = (double)(e->leftIndex + chars) / e->numChars;
}

/* ---- text ---- */

/* Replaces the text with value (copied), keeping indices within it. */
static void EntryReplaceText(EntryWidget *e, const char *value) {
    int length = (int)strlen(value);
    char *text = (char *)Zel_MemAlloc(length + 1);
    memcpy(text, value, (size_t)length + 1);
    Zel_MemFree(e->string);
    e->string = text;
    e->numChars = length;
    if (e->selectFirst >= length) e->selectFirst = e->selectLast = -1;
    if (e->selectLast > length) e->selectLast = length;
    if (e->leftIndex >= length) e->leftIndex = length > 0 ? length - 1 : 0;
    if (e->insertPos > length) e->insertPos = length;
    EntryRelayout(e);
}

/* The text changed by an edit: the text variable learns it first.  A
 * trace on the variable may change the value it keeps, or destroy the
 * widget; the caller preserves the record. */
static void EntryTextChanged(EntryWidget *e) {
    if (e->textVarName != NULL) {
        LangInterp *interp = e->head.interp;
        Zel_VarSetString(interp, e->textVarName, e->string, ZEL_VAR_GLOBAL_ONLY);
        if (e->head.window == NULL) return;
        const char *kept = LangValueToString(Zel_VarGet(interp, e->textVarName, ZEL_VAR_GLOBAL_ONLY));
        if (e->head.window == NULL) return;
        if (strcmp(kept, e->string) != 0) {
            EntryReplaceText(e, kept);
            return;
        }
    }
    EntryRelayout(e);
}

/* Moves an index for count characters inserted at index. */
static void InsertEntryChars(EntryWidget *e, int index, const char *value) {
    int length = (int)strlen(value);
    if (length == 0) return;
    char *text = (char *)Zel_MemAlloc(e->numChars + length + 1);
    memcpy(text, e->string, (size_t)index);
    memcpy(text + index, value, (size_t)length);
    memcpy(text + index + length, e->string + index, (size_t)(e->numChars - index) + 1);
    Zel_MemFree(e->string);
    e->string = text;
    e->numChars += length;
    if (e->selectFirst >= index) e->selectFirst += length;
    if (e->selectLast > index) e->selectLast += length;
    if (e->selectAnchor > index || e->selectFirst >= index) e->selectAnchor += length;
    if (e->leftIndex > index) e->leftIndex += length;
    if (e->insertPos >= index) e->insertPos += length;
    EntryTextChanged(e);
}

/* An index after count characters at index went. */
static int IndexAfterDelete(int value, int index, int count) {
    if (value >= index + count) return value - count;
    return value >= index ? index : value;
}

static void DeleteEntryChars(EntryWidget *e, int index, int count) {
    if (index + count > e->numChars) count = e->numChars - index;
    if (count <= 0) return;
    memmove(e->string + index, e->string + index + count, (size_t)(e->numChars - index - count) + 1);
    e->numChars -= count;
    e->selectFirst = IndexAfterDelete(e->selectFirst, index, count);
    e->selectLast = IndexAfterDelete(e->selectLast, index, count);
    e->selectAnchor = IndexAfterDelete(e->selectAnchor, index, count);
    e->insertPos = IndexAfterDelete(e->insertPos, index, count);
    if (e->leftIndex > index) e->leftIndex = IndexAfterDelete(e->leftIndex, index, count);
    if (e->selectLast <= e->selectFirst) e->selectFirst = e->selectLast = -1;
    EntryTextChanged(e);
}

/* The entry shows the text variable's value when it differs from its text.
 * Reading a tied variable runs Perl, which may destroy the entry: the
 * caller preserves the record, and a dead entry takes nothing. */
static void EntryTakeVariable(EntryWidget *e) {
    const char *value = LangValueToString(Zel_VarGet(e->head.interp, e->textVarName, ZEL_VAR_GLOBAL_ONLY));
    if (e->head.window != NULL && strcmp(value, e->string) != 0) EntryReplaceText(e, value);
}

/* The variable was assigned: the entry shows its value.  A widget whose
 * window is gone no longer listens. */
static char *EntryTextVarProc(void *clientData, LangInterp *, Arg, const char *, int) {
    EntryWidget *e = (EntryWidget *)clientData;
    if (e->head.window == NULL || e->textVarName == NULL) return NULL;
    Zel_Preserve(e);
    EntryTakeVariable(e);
    Zel_Release(e);
    return NULL;
}

/* ---- selection ---- */

/* Claims PRIMARY unless the entry holds it or keeps its selection private. */
static void ClaimPrimary(EntryWidget *e) {
    if ((e->flags & GOT_SELECTION) || !e->exportSelection) return;
    Qv_OwnSelection(e->head.window, QV_XA_PRIMARY, EntryLostSelection, e);
    e->flags |= GOT_SELECTION;
}

/* Selects from the anchor to index. */
static void EntryExtendSelection(EntryWidget *e, int index) {
    ClaimPrimary(e);
    if (e->selectAnchor > e->numChars) e->selectAnchor = e->numChars;
    int first = e->selectAnchor <= index ? e->selectAnchor : index;
    int last = e->selectAnchor <= index ? index : e->selectAnchor;
    if (e->selectAnchor < 0) first = last = -1;
    if (first == e->selectFirst && last == e->selectLast) return;
    e->selectFirst = first;
    e->selectLast = last;
    ScheduleEntryRedraw(e);
}

/* PRIMARY's text from offset: at most maxBytes bytes into buffer (room
 * for maxBytes and a NUL); a masked entry gives its mask characters. */
static int EntryFetchSelection(void *clientData, int offset, char *buffer, int maxBytes) {
    EntryWidget *e = (EntryWidget *)clientData;
    if (e->selectFirst < 0 || !e->exportSelection) return -1;
    int count = e->selectLast - e->selectFirst - offset;
    if (count > maxBytes) count = maxBytes;
    if (count <= 0) return 0;
    const char *source = e->displayString != NULL ? e->displayString : e->string;
    memcpy(buffer, source + e->selectFirst + offset, (size_t)count);
    buffer[count] = '\0';
    return count;
}

/* Another window took PRIMARY; the selection stays and is still drawn. */
static void EntryLostSelection(void *clientData) { ((EntryWidget *)clientData)->flags &= ~GOT_SELECTION; }

static void InstallEntryHandlers(void *record) {
    EntryWidget *e = (EntryWidget *)record;
    Qv_CreateSelHandler(e->head.window, QV_XA_PRIMARY, QV_XA_STRING, EntryFetchSelection, e, QV_XA_STRING);
}

/* ---- the cursor ---- */

static void EntryBlinkProc(void *clientData);

/* Focus came (gotFocus 1) or went: the blinking starts anew or stops. */
static void EntryFocusProc(EntryWidget *e, int gotFocus) {
    Zel_DeleteTimerHandler(e->insertBlinkHandler);
    e->insertBlinkHandler = 0;
    if (gotFocus) {
        e->flags |= GOT_FOCUS | CURSOR_ON;
        if (e->insertOffTime > 0)
            e->insertBlinkHandler =
                Zel_CreateTimerHandler(e->insertOnTime > 0 ? e->insertOnTime : 0, EntryBlinkProc, e);
    } else {
        e->flags &= ~(GOT_FOCUS | CURSOR_ON);
    }
    ScheduleEntryRedraw(e);
}

/* Shows or hides the cursor and arms the next blink. */
static void EntryBlinkProc(void *clientData) {
    EntryWidget *e = (EntryWidget *)clientData;
    e->insertBlinkHandler = 0;
    if (e->head.window == NULL || !(e->flags & GOT_FOCUS) || e->insertOffTime <= 0) return;
    e->flags ^= CURSOR_ON;
    int delay = (e->flags & CURSOR_ON) ? e->insertOnTime : e->insertOffTime;
    e->insertBlinkHandler = Zel_CreateTimerHandler(delay > 0 ? delay : 0, EntryBlinkProc, e);
    ScheduleEntryRedraw(e);
}

/* ---- configuration ---- */

/* Applies option words and derives what follows from them.  A configure
 * of a live entry that fails part-way keeps the values the engine applied
 * before the failure, so it derives from them as well (the variable the
 * option now holds is watched and shown, a bad state goes back to
 * "normal", the GCs and layout follow the font and colours) and then
 * reports the first error; a failing creation derives nothing, its record
 * not filled and its window going with the error. */
static int ConfigureEntry(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    EntryWidget *e = (EntryWidget *)record;
    QvWindow *win = e->head.window;
    int oldExport = e->exportSelection;
    if (e->textVarName != NULL) Zel_VarUntrace(interp, e->textVarName, TRACE_FLAGS, EntryTextVarProc, e);
    int status = Qv_ConfigureWidget(interp, win, EntryConfigSpecs, argc, argv, (char *)e, flags) != 0 ? ZEL_ERROR
                                                                                                      : ZEL_OK;
    if (e->head.window == NULL) return ZEL_ERROR; /* a value's FETCH destroyed the entry */
    if (status != ZEL_OK && !(flags & QV_OPTF_ARGV_ONLY)) {
        if (e->textVarName != NULL) Zel_VarTrace(interp, e->textVarName, TRACE_FLAGS, EntryTextVarProc, e);
        return ZEL_ERROR;
    }
    int *const pixels[] = {&e->borderWidth, &e->highlightWidth, &e->insertBorderWidth, &e->insertWidth,
                           &e->selBorderWidth};
    QvClassicClampPixels(QV_COORD_MIN, pixels, (int)std::size(pixels));
    if (e->textVarName != NULL) {
        EntryTakeVariable(e);
        if (e->head.window == NULL) return status; /* reading the variable destroyed the entry */
        Zel_VarTrace(interp, e->textVarName, TRACE_FLAGS, EntryTextVarProc, e);
    }
    if (strcmp(e->state, "normal") != 0 && strcmp(e->state, "disabled") != 0) {
        if (status == ZEL_OK)
            Zel_AppendToResult(interp, "bad state value \"", e->state, "\": must be normal or disabled", (char *)NULL);
        e->state = Qv_InternString("normal");
        status = ZEL_ERROR;
        if (!(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    }
    Qv_SetBackgroundFromBorder(win, e->normalBorder);
    if (e->insertWidth <= 0) e->insertWidth = 2;
    if (e->insertBorderWidth > e->insertWidth / 2) e->insertBorderWidth = e->insertWidth / 2;
    if (e->flags & GOT_FOCUS) EntryFocusProc(e, 1);
    if (e->exportSelection && !oldExport && e->selectFirst != -1) {
        ClaimPrimary(e);
        if (e->head.window == NULL) return status; /* the previous owner's -command destroyed the entry */
    }
    Qv_SetInternalBorder(win, e->borderWidth + e->highlightWidth);
    if (e->highlightWidth < 0) e->highlightWidth = 0;
    e->inset = e->highlightWidth + e->borderWidth + 1;
    EntryWorldChanged(e);
    return status;
}

static void EntryWorldChanged(void *instanceData) {
    EntryWidget *e = (EntryWidget *)instanceData;
    if (e->head.window == NULL) return;
    e->avgWidth = Qv_TextWidth(e->font, "0", 1);
    if (e->avgWidth < 1) e->avgWidth = 1;
    XGCValues values;
    values.foreground = e->fgColor->pixel;
    values.font = Qv_FontId(e->font);
    values.graphics_exposures = False;
    e->textGC = QvClassicReplaceGC(&e->head, e->textGC, GCForeground | GCFont | GCGraphicsExposures, &values);
    values.foreground = e->selFgColor->pixel;
    e->selTextGC = QvClassicReplaceGC(&e->head, e->selTextGC, GCForeground | GCFont, &values);
    EntryRelayout(e);
}

/* ---- subcommands ---- */

/* An index word: anchor, end, insert, sel.first, sel.last, @x or a number
 * (clamped to the text). */
static int ParseEntryIndex(LangInterp *interp, EntryWidget *e, Arg value, int *indexPtr) {
    const char *s = LangValueToString(value);
    size_t n = strlen(s);
    switch (s[0]) {
    case 'a':
        if (strncmp(s, "anchor", n) != 0) break;
        *indexPtr = e->selectAnchor;
        return ZEL_OK;
    case 'e':
        if (strncmp(s, "end", n) != 0) break;
        *indexPtr = e->numChars;
        return ZEL_OK;
    case 'i':
        if (strncmp(s, "insert", n) != 0) break;
        *indexPtr = e->insertPos;
        return ZEL_OK;
    case 's':
        if (e->selectFirst == -1) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "selection isn't in entry", (char *)NULL);
            return ZEL_ERROR;
        }
        if (n < 5) break;
        if (strncmp(s, "sel.first", n) == 0) {
            *indexPtr = e->selectFirst;
            return ZEL_OK;
        }
        if (strncmp(s, "sel.last", n) == 0) {
            *indexPtr = e->selectLast;
            return ZEL_OK;
        }
        break;
    case '@': {
        char *end;
        long x = strtol(s + 1, &end, 0);
        if (end == s + 1 || *end != '\0') break;
        int W = e->head.window->changes.width, roundUp = 0;
        if (x < e->inset) x = e->inset;
        if (x >= W - e->inset) {
            x = W - e->inset - 1;
            roundUp = 1;
        }
        int index = Qv_PointToChar(e->textLayout, (int)x - e->layoutX, 0);
        if (roundUp && index < e->numChars) index++;
        *indexPtr = index;
        return ZEL_OK;
    }
    default: {
        int index;
        if (Zel_ArgToInt(NULL, value, &index) != ZEL_OK) break;
        *indexPtr = index < 0 ? 0 : index > e->numChars ? e->numChars : index;
        return ZEL_OK;
    }
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad entry index \"", s, "\"", (char *)NULL);
    return ZEL_ERROR;
}

static int SelectionCmd(EntryWidget *e, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 3) return QvClassicWrongArgs(interp, argv, "select option ?index?");
    const char *word = LangValueToString(argv[2]);
    int option = QvLookupWord(word, selectionOptions, -1, 0), index = 0;
    static const char *const usages[] = {"selection clear", "selection present", "selection adjust index",
                                         "selection from index", "selection range start end", "selection to index"};
    static const int counts[] = {3, 3, 4, 4, 5, 4};
    if (option < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad selection option \"", word,
                           "\": must be adjust, clear, from, present, range, or to", (char *)NULL);
        return ZEL_ERROR;
    }
    if (option >= SEL_ADJUST && argc >= 4 && ParseEntryIndex(interp, e, argv[3], &index) != ZEL_OK)
        return ZEL_ERROR;
    if (argc != counts[option]) return QvClassicWrongArgs(interp, argv, usages[option]);
    switch (option) {
    case SEL_CLEAR:
        if (e->selectFirst != -1) {
            e->selectFirst = e->selectLast = -1;
            ScheduleEntryRedraw(e);
        }
        break;
    case SEL_PRESENT: Zel_SetResultString(interp, (char *)(e->selectFirst != -1 ? "1" : "0"), ZEL_STATIC); break;
    case SEL_ADJUST:
        if (e->selectFirst >= 0) {
            int half1 = (e->selectFirst + e->selectLast) / 2, half2 = (e->selectFirst + e->selectLast + 1) / 2;
            if (index < half1)
                e->selectAnchor = e->selectLast;
            else if (index > half2)
                e->selectAnchor = e->selectFirst;
            EntryExtendSelection(e, index);
        }
        break;
    case SEL_FROM: e->selectAnchor = index; break;
    case SEL_RANGE: {
        int end;
        if (ParseEntryIndex(interp, e, argv[4], &end) != ZEL_OK) return ZEL_ERROR;
        if (index >= end) {
            e->selectFirst = e->selectLast = -1;
        } else {
            e->selectFirst = index;
            e->selectLast = end;
        }
        ClaimPrimary(e);
        ScheduleEntryRedraw(e);
        break;
    }
    default: EntryExtendSelection(e, index); break;
    }
    return ZEL_OK;
}

/* Sets the left index (limited to the text) and lays out again.  The
 * scroll command hears of it only when the view moved, so that one that
 * sets the view it was told of does not run again and again. */
static void SetLeftIndex(EntryWidget *e, int left) {
    if (left >= e->numChars) left = e->numChars - 1;
    if (left < 0) left = 0;
    int old = e->leftIndex;
    e->leftIndex = left;
    ComputeEntryGeometry(e);
    if (e->leftIndex != old) e->flags |= UPDATE_SCROLLBAR;
    ScheduleEntryRedraw(e);
}

static int XviewCmd(EntryWidget *e, LangInterp *interp, int argc, Arg *argv) {
    if (argc == 2) {
        double first, last;
        EntryVisibleFractions(e, &first, &last);
        Zel_DoubleResults(interp, 2, 0, first, last);
        return ZEL_OK;
    }
    int left;
    if (argc == 3) {
        if (ParseEntryIndex(interp, e, argv[2], &left) != ZEL_OK) return ZEL_ERROR;
        SetLeftIndex(e, left);
        return ZEL_OK;
    }
    double fraction;
    int count;
    long long page = (e->head.window->changes.width - 2 * e->inset) / e->avgWidth - 2;
    if (page < 1) page = 1;
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO: left = QvClassicToInt(fraction * e->numChars + 0.5); break;
    case QV_SCROLL_PAGES: left = QvClassicClampInt(e->leftIndex + count * page); break;
    case QV_SCROLL_UNITS: left = QvClassicClampInt((long long)e->leftIndex + count); break;
    default: return ZEL_ERROR;
    }
    SetLeftIndex(e, left);
    return ZEL_OK;
}

/* scan dragto: ten times the pointer's travel since scan mark, in average
 * characters. */
static void EntryScanDrag(EntryWidget *e, int x) {
    int left = QvClassicClampInt(e->scanMarkIndex - (10LL * ((long long)x - e->scanMarkX)) / e->avgWidth);
    if (left >= e->numChars) {
        left = e->scanMarkIndex = e->numChars - 1;
        e->scanMarkX = x;
    }
    if (left < 0) {
        left = e->scanMarkIndex = 0;
        e->scanMarkX = x;
    }
    if (left == e->leftIndex) return;
    e->leftIndex = left;
    EntryRelayout(e);
}

static int ScanCmd(EntryWidget *e, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 4) return QvClassicWrongArgs(interp, argv, "scan mark|dragto x");
    int x;
    if (Zel_ArgToInt(interp, argv[3], &x) != ZEL_OK) return ZEL_ERROR;
    const char *word = LangValueToString(argv[2]);
    if (QvWordIsPrefix(word, "mark", 1)) {
        e->scanMarkX = x;
        e->scanMarkIndex = e->leftIndex;
    } else if (QvWordIsPrefix(word, "dragto", 1)) {
        EntryScanDrag(e, x);
    } else {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad scan option \"", word, "\": must be mark or dragto", (char *)NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

static int EntrySubCmd(void *record, LangInterp *interp, int which, int argc, Arg *argv) {
    EntryWidget *e = (EntryWidget *)record;
    if ((argv = QvClassicReadArguments(&e->head, interp, argc, argv)) == NULL) return ZEL_ERROR;
    int normal = strcmp(e->state, "normal") == 0, index, last;
    switch (which) {
    case CMD_BBOX: {
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "bbox index");
        if (ParseEntryIndex(interp, e, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
        if (index == e->numChars && index > 0) index--;
        int x = 0, y = 0, w = 0, h = 0;
        Qv_CharBbox(e->textLayout, index, &x, &y, &w, &h);
        Zel_IntResults(interp, 4, 0, x + e->layoutX, y + e->layoutY, w, h);
        return ZEL_OK;
    }
    case CMD_DELETE:
        if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "delete firstIndex ?lastIndex?");
        if (ParseEntryIndex(interp, e, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
        last = index + 1;
        if (argc == 4 && ParseEntryIndex(interp, e, argv[3], &last) != ZEL_OK) return ZEL_ERROR;
        if (last >= index && normal) DeleteEntryChars(e, index, last - index);
        return ZEL_OK;
    case CMD_GET:
        if (argc != 2) return QvClassicWrongArgs(interp, argv, "get");
        Zel_SetResultString(interp, e->string, ZEL_VOLATILE);
        return ZEL_OK;
    case CMD_ICURSOR:
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "icursor pos");
        if (ParseEntryIndex(interp, e, argv[2], &e->insertPos) != ZEL_OK) return ZEL_ERROR;
        ScheduleEntryRedraw(e);
        return ZEL_OK;
    case CMD_INDEX:
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "index string");
        if (ParseEntryIndex(interp, e, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
        Zel_IntResults(interp, 1, 0, index);
        return ZEL_OK;
    case CMD_INSERT:
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "insert index text");
        if (ParseEntryIndex(interp, e, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
        if (normal) InsertEntryChars(e, index, LangValueToString(argv[3]));
        return ZEL_OK;
    case CMD_SCAN: return ScanCmd(e, interp, argc, argv);
    case CMD_SELECTION: return SelectionCmd(e, interp, argc, argv);
    case CMD_XVIEW: return XviewCmd(e, interp, argc, argv);
    default: return ZEL_ERROR; /* cget and configure are the skeleton's */
    }
}

/* ---- display ---- */

/* The selection's raised band (only while the entry has the focus). */
static void DrawEntrySelection(EntryWidget *e, Pixmap pixmap, int xBound, int baseY, const Qv_FontMetrics *fm) {
    if (e->selectLast <= e->leftIndex || e->selectFirst >= e->selectLast) return;
    int sbw = e->selBorderWidth;
    int startX = e->selectFirst <= e->leftIndex ? e->leftX : CharX(e, e->selectFirst) + e->layoutX;
    if (startX - sbw >= xBound) return;
    int endX = CharRight(e, e->selectLast - 1) + e->layoutX;
    int width = endX - startX + 2 * sbw, height = fm->ascent + fm->descent + 2 * sbw;
    if (width > 0 && height > 0)
        Qv_Fill3DRectangle(e->head.window, pixmap, e->selBorder, startX - sbw, baseY - fm->ascent - sbw, width,
                           height, sbw, QV_RELIEF_RAISED);
}

/* The insertion cursor, shown or (in a selection's colour) painted over. */
static void DrawEntryCursor(EntryWidget *e, Pixmap pixmap, int xBound, int baseY, const Qv_FontMetrics *fm) {
    int pos = e->insertPos;
    int x = pos == 0 ? 0 : pos >= e->numChars ? CharRight(e, e->numChars - 1) : CharX(e, pos);
    x += e->layoutX - e->insertWidth / 2;
    if (x >= xBound) return;
    int height = fm->ascent + fm->descent;
    if (e->flags & CURSOR_ON)
        Qv_Fill3DRectangle(e->head.window, pixmap, e->insertBorder, x, baseY - fm->ascent, e->insertWidth, height,
                           e->insertBorderWidth, QV_RELIEF_RAISED);
    else if (e->insertBorder == e->selBorder)
        Qv_Fill3DRectangle(e->head.window, pixmap, e->normalBorder, x, baseY - fm->ascent, e->insertWidth, height, 0,
                           QV_RELIEF_FLAT);
}

static void DrawEntry(EntryWidget *e) {
    QvWindow *win = e->head.window;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(e->font, &fm);
    int xBound = win->changes.width - e->inset, baseY = (win->changes.height + fm.ascent - fm.descent) / 2;
    int focused = (e->flags & GOT_FOCUS) != 0;
    Pixmap pixmap = QvClassicBeginDisplay(&e->head, e->normalBorder);
    if (focused) DrawEntrySelection(e, pixmap, xBound, baseY, &fm);
    if (focused && e->insertPos >= e->leftIndex && strcmp(e->state, "normal") == 0)
        DrawEntryCursor(e, pixmap, xBound, baseY, &fm);
    Qv_DrawTextLayout(e->head.display, pixmap, e->textGC, e->textLayout, e->layoutX, e->layoutY, e->leftIndex,
                      e->numChars);
    if (focused && e->selTextGC != e->textGC && e->selectFirst < e->selectLast) {
        int first = e->selectFirst > e->leftIndex ? e->selectFirst : e->leftIndex;
        Qv_DrawTextLayout(e->head.display, pixmap, e->selTextGC, e->textLayout, e->layoutX, e->layoutY, first,
                          e->selectLast);
    }
    int h = e->highlightWidth;
    if (e->relief != QV_RELIEF_FLAT)
        Qv_Draw3DRectangle(win, pixmap, e->normalBorder, h, h, win->changes.width - 2 * h,
                           win->changes.height - 2 * h, e->borderWidth, e->relief);
    QvClassicFinishDisplay(&e->head, pixmap, h, focused ? e->highlightColor : e->highlightBgColor, e->textGC);
}

/* The idle redraw.  The scroll command runs first; it may destroy the
 * widget, so the record is kept until the end.  The flag is cleared before
 * the command runs: a view it changes is told at the next redraw. */
static void DisplayEntry(void *clientData) {
    EntryWidget *e = (EntryWidget *)clientData;
    e->flags &= ~REDRAW_PENDING;
    if (e->head.window == NULL || !(e->head.window->flags & QV_MAPPED)) return;
    Zel_Preserve(e);
    if (e->flags & UPDATE_SCROLLBAR) {
        e->flags &= ~UPDATE_SCROLLBAR;
        if (e->scrollCmd != NULL) {
            double first, last;
            EntryVisibleFractions(e, &first, &last);
            /* a command that reconfigures the entry asks for this redraw
             * again: told the same view, it would do so for ever */
            if (QvClassicScrollNews(&e->xHeard, e->scrollCmd, first, last))
                QvClassicScrollNotify(&e->head, e->scrollCmd, first, last,
                                      "\n    (horizontal scrolling command executed by entry)");
        }
    }
    if (e->head.window != NULL && (e->head.window->flags & QV_MAPPED)) DrawEntry(e);
    Zel_Release(e);
}

/* ---- events and destruction ---- */

static void DestroyEntry(void *block) {
    EntryWidget *e = (EntryWidget *)block;
    QvClassicScrollForget(&e->xHeard);
    Zel_MemFree(e->string);
    if (e->textVarName != NULL)
        Zel_VarUntrace(e->head.interp, e->textVarName, TRACE_FLAGS, EntryTextVarProc, e);
    if (e->textGC != NULL) Qv_FreeGC(e->head.display, e->textGC);
    if (e->selTextGC != NULL) Qv_FreeGC(e->head.display, e->selTextGC);
    Zel_DeleteTimerHandler(e->insertBlinkHandler);
    Zel_MemFree(e->displayString);
    Qv_FreeTextLayout(e->textLayout);
    Qv_FreeOptions(EntryConfigSpecs, (char *)e, e->head.display, 0);
    Zel_MemFree(e);
}

static void EntryEventProc(void *clientData, XEvent *eventPtr) {
    EntryWidget *e = (EntryWidget *)clientData;
    switch (eventPtr->type) {
    case Expose: ScheduleEntryRedraw(e); break;
    case ConfigureNotify:
        if (e->head.window == NULL) break;
        Zel_Preserve(e);
        EntryRelayout(e);
        Zel_Release(e);
        break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail != NotifyInferior) EntryFocusProc(e, eventPtr->type == FocusIn);
        break;
    case DestroyNotify:
        Zel_DeleteTimerHandler(e->insertBlinkHandler);
        e->insertBlinkHandler = 0;
        QvClassicDestroyNotify(&e->head, DisplayEntry, DestroyEntry);
        break;
    default: break;
    }
}

static void EntryCmdDeletedProc(void *clientData) { QvClassicCmdDeleted((QvWidgetHead *)clientData); }

/* The module's one registration: the creation command "entry". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("entry", Qv_EntryCmd);
}
