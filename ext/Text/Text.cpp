/*
 * The extension Qv::Text: the multi-line text widget.  Its contents live
 * in the tree of textBTree.cpp, with marks, tags and the display in their
 * own units; this one is the widget on the classic skeleton: the record
 * and its options, creation, configuration, events, the PRIMARY
 * selection, the blinking insertion cursor, the widget command and the
 * editing subcommands (insert, delete, get, search, dump).
 */
#include <ctype.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

#define F(field) ((int)offsetof(TextWidget, field))

/* Numbers from scripts are held to the int range where they are parsed:
 * the engine's own integer and distance options would refuse a value past
 * it.  Further limits per option are ClampTextNumbers' below. */

/* A double into an int, cut to the int range and rounded half away from
 * zero (the caller has refused NaN). */
static int CutToInt(double value) {
    if (value >= (double)INT_MAX) return INT_MAX;
    if (value <= (double)INT_MIN) return INT_MIN;
    return value < 0 ? (int)(value - 0.5) : (int)(value + 0.5);
}

/* An integer option: a number, NaN refused, past the int range held to its
 * ends (Zel_ArgToInt; the engine's own integer rows refuse it). */
static int ParseTextInt(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    return Zel_ArgToInt(interp, value, (int *)(widgRec + offset));
}

/* A screen distance in pixels, cut to -QV_TEXT_MAX_DISTANCE ..
 * QV_TEXT_MAX_DISTANCE (every distance of the widget and its tags comes
 * here, so that sums of them never wrap).  ZEL_ERROR with the message
 * when interp is not NULL. */
int QvTextGetPixels(LangInterp *interp, QvWindow *win, const char *string, int *pixelsPtr) {
    double mm, mmPerPixel;
    if (Qv_GetScreenMM(interp, win, string, &mm) != ZEL_OK) return ZEL_ERROR;
    Qv_GetScreenMM(NULL, win, "1", &mmPerPixel);
    double pixels = mm / mmPerPixel;
    if (pixels > QV_TEXT_MAX_DISTANCE) pixels = QV_TEXT_MAX_DISTANCE;
    if (pixels < -QV_TEXT_MAX_DISTANCE) pixels = -QV_TEXT_MAX_DISTANCE;
    *pixelsPtr = CutToInt(pixels);
    return ZEL_OK;
}

/* A screen distance option, through QvTextGetPixels. */
static int ParseTextPixels(void *, LangInterp *interp, QvWindow *win, Arg value, char *widgRec, int offset) {
    return QvTextGetPixels(interp, win, LangValueToString(value), (int *)(widgRec + offset));
}

/* An int option's value as decimal text. */
static Arg PrintTextInt(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **freeProcPtr) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%d", *(int *)(widgRec + offset));
    *freeProcPtr = NULL;
    return Zel_ValueNewString(buffer, -1);
}

static const Qv_CustomOption textIntOption = {ParseTextInt, PrintTextInt, NULL};
static const Qv_CustomOption textPixelsOption = {ParseTextPixels, PrintTextInt, NULL};

static Qv_ConfigSpec TextConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(border), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(border), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_CUSTOM, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, &textPixelsOption},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "xterm", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-exportselection", "exportSelection", "ExportSelection", "1", F(exportSelection), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.Courier", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(fgColor), 0, NULL},
    {QV_OPT_CUSTOM, "-height", "height", "Height", "24", F(height), 0, &textPixelsOption},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_CUSTOM, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     &textPixelsOption},
    {QV_OPT_BORDER, "-insertbackground", "insertBackground", "Foreground", "Black", F(insertBorder), 0, NULL},
    {QV_OPT_CUSTOM, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", F(insertBorderWidth),
     QV_OPTF_COLOR_ONLY, &textPixelsOption},
    {QV_OPT_CUSTOM, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", F(insertBorderWidth),
     QV_OPTF_MONO_ONLY, &textPixelsOption},
    {QV_OPT_CUSTOM, "-insertofftime", "insertOffTime", "OffTime", "300", F(insertOffTime), 0, &textIntOption},
    {QV_OPT_CUSTOM, "-insertontime", "insertOnTime", "OnTime", "600", F(insertOnTime), 0, &textIntOption},
    {QV_OPT_CUSTOM, "-insertwidth", "insertWidth", "InsertWidth", "2", F(insertWidth), 0, &textPixelsOption},
    {QV_OPT_CUSTOM, "-padx", "padX", "Pad", "1", F(padX), 0, &textPixelsOption},
    {QV_OPT_CUSTOM, "-pady", "padY", "Pad", "1", F(padY), 0, &textPixelsOption},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemHighlight", F(selBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selBorder), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_STRING, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBdString),
     QV_OPTF_COLOR_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "0", F(selBdString),
     QV_OPTF_MONO_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "SystemHighlightText", F(selFgColorPtr),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selFgColorPtr),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_BOOLEAN, "-setgrid", "setGrid", "SetGrid", "0", F(setGrid), 0, NULL},
    {QV_OPT_CUSTOM, "-spacing1", "spacing1", "Spacing", "0", F(spacing1), QV_OPTF_NO_DEFAULT, &textPixelsOption},
    {QV_OPT_CUSTOM, "-spacing2", "spacing2", "Spacing", "0", F(spacing2), QV_OPTF_NO_DEFAULT, &textPixelsOption},
    {QV_OPT_CUSTOM, "-spacing3", "spacing3", "Spacing", "0", F(spacing3), QV_OPTF_NO_DEFAULT, &textPixelsOption},
    {QV_OPT_UID, "-state", "state", "State", "normal", F(state), 0, NULL},
    {QV_OPT_LANG_VALUE, "-tabs", "tabs", "Tabs", "", F(tabOptionString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-width", "width", "Width", "80", F(width), 0, &textIntOption},
    {QV_OPT_UID, "-wrap", "wrap", "Wrap", "char", F(wrapMode), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(xScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", "", F(yScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

enum {
    CMD_BBOX, CMD_CGET, CMD_COMPARE, CMD_CONFIGURE, CMD_DEBUG, CMD_DELETE, CMD_DLINEINFO, CMD_GET, CMD_INDEX,
    CMD_INSERT, CMD_DUMP, CMD_IMAGE, CMD_MARK, CMD_SCAN, CMD_SEARCH, CMD_SEE, CMD_TAG, CMD_WINDOW, CMD_XVIEW, CMD_YVIEW
};
/* In dispatch order; a minimum length of the whole name means the word
 * must be the name itself. */
static const QvWord textSubCmds[] = {
    {"bbox", 1},   {"cget", 2},   {"compare", 3}, {"configure", 3}, {"debug", 3}, {"delete", 3}, {"dlineinfo", 2},
    {"get", 1},    {"index", 3},  {"insert", 3},  {"dump", 1},      {"image", 1}, {"mark", 1},   {"scan", 4},
    {"search", 6}, {"see", 3},    {"tag", 3},     {"window", 1},    {"xview", 1}, {"yview", 2},  {NULL, 0},
};

static int TextWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void TextCmdDeletedProc(void *clientData);
static void TextEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureText(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int TextSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static void TextWorldChanged(void *instanceData);
static void *NewText(QvWindow *win);
static void InstallTextHandlers(void *record);

static const QvClassProcs TextClassProcs = {NULL, TextWorldChanged};

static const QvClassicClass textClass = {
    "Text", TextConfigSpecs, &TextClassProcs, textSubCmds,
    "bbox, cget, compare, configure, debug, delete, dlineinfo, get, image, index, insert, mark, scan, search, see, "
    "tag, window, xview, or yview",
    0, NewText, TextWidgetCmd, TextCmdDeletedProc, TextEventProc, InstallTextHandlers, ConfigureText, TextSubCmd,
};

/* The "text" command: a new text widget. */
static int Qv_TextCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicCreate(&textClass, clientData, interp, argc, argv);
}

/* A text widget's command, through the skeleton's frame. */
static int TextWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&textClass, clientData, interp, argc, argv);
}

/* A new record: an empty tree, the tables, the display, the "sel" tag
 * and the "insert" and "current" marks at 1.0. */
static void *NewText(QvWindow *win) {
    TextWidget *textPtr = (TextWidget *)Zel_MemAlloc(sizeof(TextWidget));
    textPtr->tree = QvBTreeNew(textPtr);
    Zel_InitHashTable(&textPtr->tagTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&textPtr->markTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&textPtr->windowTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&textPtr->imageTable, ZEL_STRING_KEYS);
    textPtr->state = Qv_InternString("normal");
    textPtr->relief = QV_RELIEF_FLAT;
    textPtr->charWidth = 1;
    textPtr->wrapMode = Qv_InternString("char");
    textPtr->prevWidth = win->changes.width;
    textPtr->prevHeight = win->changes.height;
    textPtr->exportSelection = 1;
    textPtr->pickEvent.type = LeaveNotify;
    QvTextNewDisplayInfo(textPtr);
    QvTextIndex index;
    QvTextMakeIndex(textPtr->tree, 0, 0, &index);
    QvTextSetTopIndex(textPtr, &index, 0);
    textPtr->selTagPtr = QvTextMakeTag(textPtr, "sel");
    textPtr->selTagPtr->reliefString = (char *)Zel_MemAlloc(5);
    strcpy(textPtr->selTagPtr->reliefString, "flat");
    textPtr->currentMarkPtr = QvTextPlaceMark(textPtr, "current", &index);
    textPtr->insertMarkPtr = QvTextPlaceMark(textPtr, "insert", &index);
    return textPtr;
}

/* ---- the selection ---- */

static void TextLostSelection(void *clientData) { ((TextWidget *)clientData)->flags &= ~GOT_SELECTION; }

/* Claims PRIMARY for an exported selection not yet owned. */
void TextClaimSelection(TextWidget *textPtr) {
    if (!textPtr->exportSelection || (textPtr->flags & GOT_SELECTION)) return;
    Qv_OwnSelection(textPtr->head.window, QV_XA_PRIMARY, TextLostSelection, textPtr);
    textPtr->flags |= GOT_SELECTION;
}

/* PRIMARY's text from offset: the characters of the "sel" ranges, at
 * most maxBytes into buffer.  A retrieval the text changed under stops.
 * A part that ends inside a range keeps its place there, and the next
 * part goes on from it while the tree is unchanged, so that the parts
 * of a long selection walk its line once and not from its start each. */
static int TextFetchSelection(void *clientData, int offset, char *buffer, int maxBytes) {
    TextWidget *textPtr = (TextWidget *)clientData;
    if (!textPtr->exportSelection) return -1;
    if (offset == 0) {
        QvTextMakeIndex(textPtr->tree, 0, 0, &textPtr->selIndex);
        textPtr->abortSelections = 0;
    } else if (textPtr->abortSelections) {
        return 0;
    }
    QvTextTagSearch *searchPtr = &textPtr->selSearch;
    int resume = offset > 0 && textPtr->selSegPtr != NULL && textPtr->selStamp == textPtr->tree->stamp;
    QvTextSegment *keptPtr = textPtr->selSegPtr;
    textPtr->selSegPtr = NULL;
    if (!resume) {
        QvTextIndex eof;
        QvTextLastLineStart(textPtr, &eof);
        QvBTreeTagSearchStart(&textPtr->selIndex, &eof, textPtr->selTagPtr, searchPtr);
        if (!QvBTreeCharHasTag(&textPtr->selIndex, textPtr->selTagPtr)) {
            if (!QvBTreeNextTag(searchPtr)) return offset == 0 ? -1 : 0;
            textPtr->selIndex = searchPtr->curIndex;
        }
    }
    int count = 0;
    for (;;) {
        /* the range's segments in turn, each line's walked once */
        int segOffset;
        QvTextSegment *segPtr;
        if (resume) {
            segPtr = keptPtr;
            segOffset = textPtr->selSegOffset;
            resume = 0;
        } else {
            if (!QvBTreeNextTag(searchPtr)) Zel_Panic("TextFetchSelection couldn't find end of range");
            segPtr = QvTextIndexSegment(&textPtr->selIndex, &segOffset);
        }
        while (QvTextCompareIndices(&textPtr->selIndex, &searchPtr->curIndex) < 0 && count < maxBytes) {
            int take = segPtr->size - segOffset;
            if (textPtr->selIndex.linePtr == searchPtr->curIndex.linePtr &&
                take > searchPtr->curIndex.charIndex - textPtr->selIndex.charIndex)
                take = searchPtr->curIndex.charIndex - textPtr->selIndex.charIndex;
            if (segPtr->typePtr == &qvTextCharType) {
                if (take > maxBytes - count) take = maxBytes - count;
                memcpy(buffer + count, segPtr->body.chars + segOffset, (size_t)take);
                count += take;
            }
            textPtr->selIndex.charIndex += take;
            if ((segOffset += take) < segPtr->size) continue;
            segOffset = 0;
            if ((segPtr = segPtr->nextPtr) != NULL) continue;
            /* past the line's newline: the next line's start */
            QvTextLine *nextPtr = QvBTreeLineAfter(textPtr->selIndex.linePtr);
            if (nextPtr == NULL) break;
            textPtr->selIndex.linePtr = nextPtr;
            textPtr->selIndex.charIndex = 0;
            segPtr = nextPtr->segPtr;
        }
        if (count >= maxBytes) {
            textPtr->selSegPtr = segPtr;
            textPtr->selSegOffset = segOffset;
            textPtr->selStamp = textPtr->tree->stamp;
            break;
        }
        if (!QvBTreeNextTag(searchPtr)) break;
        textPtr->selIndex = searchPtr->curIndex;
    }
    buffer[count] = '\0';
    return count;
}

/* The bindings' event handler and the PRIMARY handler. */
static void InstallTextHandlers(void *record) {
    TextWidget *textPtr = (TextWidget *)record;
    Qv_CreateEventHandler(textPtr->head.window, 0x4000007fUL, TextBindProc, textPtr);
    Qv_CreateSelHandler(textPtr->head.window, QV_XA_PRIMARY, QV_XA_STRING, TextFetchSelection, textPtr,
                        QV_XA_STRING);
}

/* ---- the insertion cursor ---- */

/* Redraws the character at the insert mark (the cursor's place). */
static void InsertChanged(TextWidget *textPtr) {
    QvTextIndex index, next;
    QvTextMarkIndex(textPtr->insertMarkPtr, &index);
    QvTextIndexForward(&index, 1, &next);
    QvTextRangeChanged(textPtr, &index, &next);
}

/* The cursor was shown or hidden: its place is drawn again (the rows
 * stay as they are laid out). */
static void RedrawCursor(TextWidget *textPtr) {
    QvTextIndex index;
    int x, y, width, height;
    QvTextMarkIndex(textPtr->insertMarkPtr, &index);
    if (QvTextCharBox(textPtr, &index, &x, &y, &width, &height) == 0)
        QvTextRedrawArea(textPtr, x - textPtr->insertWidth / 2, y, textPtr->insertWidth, height);
}

/* The cursor's blink: it shows for the on time and hides for the off
 * time while the widget has the focus.  An off time of 0 keeps it steady
 * (no timer), an on time of 0 never shows it. */
static void TextBlinkProc(void *clientData) {
    TextWidget *textPtr = (TextWidget *)clientData;
    textPtr->insertBlinkHandler = 0;
    if (!(textPtr->flags & GOT_FOCUS) || textPtr->insertOffTime == 0 || textPtr->insertOnTime == 0 ||
        textPtr->head.window == NULL)
        return;
    textPtr->flags ^= INSERT_ON;
    int delay = (textPtr->flags & INSERT_ON) ? textPtr->insertOnTime : textPtr->insertOffTime;
    textPtr->insertBlinkHandler = Zel_CreateTimerHandler(delay, TextBlinkProc, textPtr);
    RedrawCursor(textPtr);
}

/* Starts the blink afresh, the cursor shown (as when the focus arrives),
 * when the widget has the focus; without it, no timer and no cursor. */
static void RestartBlink(TextWidget *textPtr) {
    Zel_DeleteTimerHandler(textPtr->insertBlinkHandler);
    textPtr->insertBlinkHandler = 0;
    int shown = (textPtr->flags & GOT_FOCUS) && textPtr->insertOnTime > 0;
    int was = (textPtr->flags & INSERT_ON) != 0;
    textPtr->flags = shown ? textPtr->flags | INSERT_ON : textPtr->flags & ~INSERT_ON;
    if (shown && textPtr->insertOffTime > 0)
        textPtr->insertBlinkHandler = Zel_CreateTimerHandler(textPtr->insertOnTime, TextBlinkProc, textPtr);
    if (shown != was) RedrawCursor(textPtr);
}

/* The widget's numeric options and the range each is held to: frame and
 * spacing sizes stop where the window they ask for stays drawable (its
 * pixels are drawn through one pixmap), times below 0 are 0. */
#define MAX_TEXT_PIXELS 1000
#define MAX_REQUEST 32767 /* the largest window side a display has */
static const struct {
    int offset, low, high;
} textNumbers[] = {
    {F(borderWidth), 0, MAX_TEXT_PIXELS}, {F(highlightWidth), 0, MAX_TEXT_PIXELS},
    {F(padX), 0, MAX_TEXT_PIXELS},        {F(padY), 0, MAX_TEXT_PIXELS},
    {F(insertWidth), 0, MAX_TEXT_PIXELS}, {F(insertBorderWidth), 0, MAX_TEXT_PIXELS},
    {F(spacing1), 0, MAX_TEXT_PIXELS},    {F(spacing2), 0, MAX_TEXT_PIXELS},
    {F(spacing3), 0, MAX_TEXT_PIXELS},    {F(width), 1, MAX_REQUEST},
    {F(height), 1, MAX_REQUEST},          {F(insertOnTime), 0, INT_MAX},
    {F(insertOffTime), 0, INT_MAX},
};

/* Holds every numeric option to its range. */
static void ClampTextNumbers(TextWidget *textPtr) {
    for (size_t i = 0; i < sizeof textNumbers / sizeof textNumbers[0]; i++) {
        int *valuePtr = (int *)((char *)textPtr + textNumbers[i].offset);
        if (*valuePtr < textNumbers[i].low) *valuePtr = textNumbers[i].low;
        if (*valuePtr > textNumbers[i].high) *valuePtr = textNumbers[i].high;
    }
}

/* ---- configuration ---- */

/* Parses a -tabs list: positions, each optionally followed by an
 * alignment word (left, right, center, numeric; any prefix).  NULL on
 * failure, with the message when interp is not NULL. */
QvTextTabArray *TextParseTabs(LangInterp *interp, QvWindow *win, Arg value) {
    int argc;
    Arg *argv;
    LangFreeProc *release = NULL;
    if (LangValueVector(interp, value, &argc, &argv, &release) != ZEL_OK) return NULL;
    int count = 0;
    for (int i = 0; i < argc; i++)
        if (strchr("lrcn", LangValueToString(argv[i])[0]) == NULL) count++;
    QvTextTabArray *tabsPtr =
        (QvTextTabArray *)Zel_MemAlloc((int)sizeof(QvTextTabArray) + count * (int)sizeof(tabsPtr->tabs[0]));
    for (int i = 0; i < argc; i++) {
        int n = tabsPtr->numTabs;
        if (n >= count || QvTextGetPixels(interp, win, LangValueToString(argv[i]), &tabsPtr->tabs[n].location) != ZEL_OK) {
            if (n >= count && interp != NULL)
                Zel_AppendToResult(interp, "bad screen distance \"", LangValueToString(argv[i]), "\"", (char *)NULL);
            Zel_MemFree(tabsPtr);
            tabsPtr = NULL;
            break;
        }
        tabsPtr->numTabs++;
        if (i + 1 >= argc || !isalpha((unsigned char)LangValueToString(argv[i + 1])[0])) continue;
        const char *word = LangValueToString(argv[++i]);
        size_t length = strlen(word);
        static const char *const names[] = {"left", "right", "center", "numeric"};
        int alignment = -1;
        for (int a = 0; a < 4; a++)
            if (word[0] == names[a][0] && strncmp(word, names[a], length) == 0) alignment = a;
        if (alignment < 0) {
            if (interp != NULL)
                Zel_AppendToResult(interp, "bad tab alignment \"", word, "\": must be left, right, center, or numeric",
                                   (char *)NULL);
            Zel_MemFree(tabsPtr);
            tabsPtr = NULL;
            break;
        }
        tabsPtr->tabs[n].alignment = alignment;
    }
    if (release != NULL) release(argc, argv);
    return tabsPtr;
}

/* 1 when some character carries "sel". */
static int AnythingSelected(TextWidget *textPtr) {
    QvTextIndex first, last;
    QvTextMakeIndex(textPtr->tree, 0, 0, &first);
    if (QvBTreeCharHasTag(&first, textPtr->selTagPtr)) return 1;
    QvTextLastLineStart(textPtr, &last);
    QvTextTagSearch search;
    QvBTreeTagSearchStart(&first, &last, textPtr->selTagPtr, &search);
    return QvBTreeNextTag(&search);
}

/* Puts a word option that failed its check back to its default and
 * reports it; ZEL_ERROR. */
static int BadWord(LangInterp *interp, Qv_Uid *fieldPtr, const char *what, const char *choices, const char *def) {
    Zel_AppendToResult(interp, "bad ", what, " \"", *fieldPtr, "\": must be ", choices, (char *)NULL);
    *fieldPtr = Qv_InternString(def);
    return ZEL_ERROR;
}

/* Checks the state and wrap words; a bad one is reported and set back to
 * its default. */
static int CheckTextWords(LangInterp *interp, TextWidget *textPtr) {
    if (strcmp(textPtr->state, "normal") != 0 && strcmp(textPtr->state, "disabled") != 0)
        return BadWord(interp, &textPtr->state, "state value", "normal or disabled", "normal");
    const char *wrap = textPtr->wrapMode;
    if (strcmp(wrap, "char") != 0 && strcmp(wrap, "none") != 0 && strcmp(wrap, "word") != 0)
        return BadWord(interp, &textPtr->wrapMode, "wrap mode", "char, none, or word", "char");
    return ZEL_OK;
}

/* The tab array from the -tabs value.  A value that does not parse is
 * replaced by saved (the value before this configure, or NULL), whose
 * array is built again; ZEL_ERROR then, with the message when interp is
 * not NULL. */
static int DeriveTabs(LangInterp *interp, TextWidget *textPtr, Arg saved) {
    Zel_MemFree(textPtr->tabArrayPtr);
    textPtr->tabArrayPtr = NULL;
    if (!QV_GIVEN_ARG(textPtr->tabOptionString)) return ZEL_OK;
    textPtr->tabArrayPtr = TextParseTabs(interp, textPtr->head.window, textPtr->tabOptionString);
    if (textPtr->tabArrayPtr != NULL) return ZEL_OK;
    if (interp != NULL) Zel_AddErrorInfo(interp, "\n    (while processing -tabs option)");
    /* a value held before that never parsed either goes too */
    Arg previous = textPtr->tabOptionString != saved ? saved : NULL;
    LangArgFree(textPtr->tabOptionString);
    textPtr->tabOptionString = previous != NULL ? Zel_ValueRefIncr(previous) : NULL;
    if (QV_GIVEN_ARG(textPtr->tabOptionString))
        textPtr->tabArrayPtr = TextParseTabs(NULL, textPtr->head.window, textPtr->tabOptionString);
    return ZEL_ERROR;
}

/* A copy of a string option's text (NULL for none), the caller's to free. */
static char *CopyText(const char *text) {
    if (text == NULL) return NULL;
    char *copy = (char *)Zel_MemAlloc((int)strlen(text) + 1);
    strcpy(copy, text);
    return copy;
}

/* The "sel" tag takes the widget's selection options (the tag owns the
 * values; the widget's fields are copies of its pointers).  A border
 * width text that does not convert is replaced by savedBd (the text
 * before, or NULL); ZEL_ERROR then, with the message when interp is not
 * NULL. */
static int MirrorSelection(LangInterp *interp, TextWidget *textPtr, const char *savedBd) {
    QvTextTag *selPtr = textPtr->selTagPtr;
    selPtr->border = textPtr->selBorder;
    selPtr->fgColor = textPtr->selFgColorPtr;
    selPtr->affectsDisplay = 1;
    selPtr->bdString = textPtr->selBdString;
    if (selPtr->bdString == NULL) return ZEL_OK;
    int width;
    if (QvTextGetPixels(interp, textPtr->head.window, selPtr->bdString, &width) == ZEL_OK) {
        selPtr->borderWidth = width < 0 ? 0 : width;
        return ZEL_OK;
    }
    Zel_MemFree(textPtr->selBdString);
    textPtr->selBdString = NULL;
    selPtr->borderWidth = 0;
    if (savedBd != NULL && QvTextGetPixels(NULL, textPtr->head.window, savedBd, &width) == ZEL_OK) {
        textPtr->selBdString = CopyText(savedBd);
        selPtr->borderWidth = width < 0 ? 0 : width;
    }
    selPtr->bdString = textPtr->selBdString;
    return ZEL_ERROR;
}

/* Applies options.  Whatever fails, every value derived from the options
 * (the "sel" tag's copies, the tab array, the clamped numbers, the
 * character width, the requested size, the rows, the blink) is derived
 * again from what the record then holds; the first failure's message and
 * code are returned. */
static int ConfigureText(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    TextWidget *textPtr = (TextWidget *)record;
    QvWindow *win = textPtr->head.window;
    int oldExport = textPtr->exportSelection;
    Arg savedTabs = textPtr->tabOptionString != NULL ? Zel_ValueRefIncr(textPtr->tabOptionString) : NULL;
    char *savedBd = CopyText(textPtr->selBdString);
    int result = Qv_ConfigureWidget(interp, win, TextConfigSpecs, argc, argv, (char *)textPtr, flags);
    if (textPtr->head.window == NULL ||
        (result != ZEL_OK && (textPtr->border == NULL || textPtr->font == NULL))) {
        /* a value's FETCH destroyed the widget, or a creation failed
         * before the defaults were filled: there is nothing to derive, and
         * the widget goes with the error */
        if (savedTabs != NULL) LangArgFree(savedTabs);
        Zel_MemFree(savedBd);
        return result;
    }
    if (result == ZEL_OK) result = CheckTextWords(interp, textPtr);
    Qv_SetBackgroundFromBorder(win, textPtr->border);
    ClampTextNumbers(textPtr);
    if (DeriveTabs(result == ZEL_OK ? interp : NULL, textPtr, savedTabs) != ZEL_OK) result = ZEL_ERROR;
    if (MirrorSelection(result == ZEL_OK ? interp : NULL, textPtr, savedBd) != ZEL_OK) result = ZEL_ERROR;
    if (savedTabs != NULL) LangArgFree(savedTabs);
    Zel_MemFree(savedBd);
    QvTextRedrawTagRange(textPtr, NULL, NULL, textPtr->selTagPtr, 1);
    if (!oldExport && textPtr->exportSelection && AnythingSelected(textPtr)) {
        Qv_OwnSelection(win, QV_XA_PRIMARY, TextLostSelection, textPtr);
        textPtr->flags |= GOT_SELECTION;
    }
    TextWorldChanged(textPtr);
    if (textPtr->head.window != NULL) RestartBlink(textPtr);
    return result;
}

/* The character width, requested size (at most a window side a display
 * has), grid and internal border from the options; everything is laid
 * out again. */
static void TextWorldChanged(void *instanceData) {
    TextWidget *textPtr = (TextWidget *)instanceData;
    QvWindow *win = textPtr->head.window;
    if (win == NULL) return;
    textPtr->charWidth = Qv_TextWidth(textPtr->font, "0", 1);
    if (textPtr->charWidth < 1) textPtr->charWidth = 1;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(textPtr->font, &fm);
    int frame = 2 * textPtr->borderWidth + 2 * textPtr->highlightWidth;
    long long width = (long long)textPtr->width * textPtr->charWidth + frame + 2LL * textPtr->padX;
    long long height =
        (long long)textPtr->height * (fm.linespace + textPtr->spacing1 + textPtr->spacing3) + frame + 2LL * textPtr->padY;
    /* the request and the border send notices whose bindings may destroy
     * the widget, its toplevel and the whole application */
    Zel_Preserve(textPtr);
    Qv_GeometryRequest(win, width > MAX_REQUEST ? MAX_REQUEST : (int)width,
                       height > MAX_REQUEST ? MAX_REQUEST : (int)height);
    if ((win = textPtr->head.window) != NULL) Qv_SetInternalBorder(win, textPtr->borderWidth + textPtr->highlightWidth);
    if ((win = textPtr->head.window) != NULL) {
        if (textPtr->setGrid)
            Qv_SetGrid(win, textPtr->width, textPtr->height, textPtr->charWidth, fm.linespace);
        else
            Qv_UnsetGrid(win);
        QvTextRelayout(textPtr);
    }
    Zel_Release(textPtr);
}

/* ---- events and destruction ---- */

static void DestroyText(void *block) {
    TextWidget *textPtr = (TextWidget *)block;
    QvTextFreeDisplayInfo(textPtr);
    QvBTreeFree(textPtr->tree);
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->tagTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search))
        QvTextReleaseTag(textPtr, (QvTextTag *)Zel_GetHashValue(hPtr));
    Zel_DeleteHashTable(&textPtr->tagTable);
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->markTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search))
        Zel_MemFree(Zel_GetHashValue(hPtr));
    Zel_DeleteHashTable(&textPtr->markTable);
    Zel_DeleteHashTable(&textPtr->windowTable);
    Zel_DeleteHashTable(&textPtr->imageTable);
    Zel_MemFree(textPtr->imageBase);
    Zel_MemFree(textPtr->tabArrayPtr);
    Zel_MemFree(textPtr->curTagArrayPtr);
    Zel_DeleteTimerHandler(textPtr->insertBlinkHandler);
    if (textPtr->bindingTable != NULL) Qv_DeleteBindingTable(textPtr->bindingTable);
    /* released with the "sel" tag */
    textPtr->selBorder = NULL;
    textPtr->selBdString = NULL;
    textPtr->selFgColorPtr = NULL;
    Qv_FreeOptions(TextConfigSpecs, (char *)textPtr, textPtr->head.display, 0);
    Zel_MemFree(textPtr);
}

/* The focus came or went: the blink starts or stops, and the selection,
 * shown only with the focus, is drawn again. */
static void TextFocus(TextWidget *textPtr, int gotFocus) {
    textPtr->flags = gotFocus ? textPtr->flags | GOT_FOCUS : textPtr->flags & ~GOT_FOCUS;
    RestartBlink(textPtr);
    QvTextRedrawTagRange(textPtr, NULL, NULL, textPtr->selTagPtr, 1);
    InsertChanged(textPtr);
}

/* Exposures redraw, a new size lays out again, the focus starts and
 * stops the blink, destruction frees the record once it is let go. */
static void TextEventProc(void *clientData, XEvent *eventPtr) {
    TextWidget *textPtr = (TextWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        QvTextRedrawArea(textPtr, eventPtr->xexpose.x, eventPtr->xexpose.y, eventPtr->xexpose.width,
                         eventPtr->xexpose.height);
        break;
    case ConfigureNotify: {
        QvWindow *win = textPtr->head.window;
        if (win == NULL) break;
        if (win->changes.width != textPtr->prevWidth || win->changes.height != textPtr->prevHeight) {
            QvTextRelayout(textPtr);
            textPtr->prevWidth = win->changes.width;
            textPtr->prevHeight = win->changes.height;
        }
        QvTextRedrawArea(textPtr, 0, 0, win->changes.width, win->changes.height);
        break;
    }
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail != NotifyInferior) TextFocus(textPtr, eventPtr->type == FocusIn);
        break;
    case DestroyNotify:
        /* a generated <Destroy> of a live window is no end */
        if (textPtr->head.window != NULL && !(textPtr->head.window->flags & QV_ALREADY_DEAD)) break;
        if (textPtr->head.window != NULL && textPtr->setGrid) Qv_UnsetGrid(textPtr->head.window);
        Zel_DeleteTimerHandler(textPtr->insertBlinkHandler);
        textPtr->insertBlinkHandler = 0;
        QvTextFreeImages(textPtr);
        if (textPtr->head.window != NULL) {
            textPtr->head.window = NULL;
            Lang_DeleteWidget(textPtr->head.interp, textPtr->head.widgetCmd);
        }
        Zel_EventuallyFree(textPtr, DestroyText);
        break;
    default: break;
    }
}

/* The command went first: the window follows. */
static void TextCmdDeletedProc(void *clientData) {
    TextWidget *textPtr = (TextWidget *)clientData;
    if (textPtr->head.window != NULL && textPtr->setGrid) Qv_UnsetGrid(textPtr->head.window);
    QvClassicCmdDeleted(&textPtr->head);
}

/* ---- editing ---- */

/* Inserts pieces of text one after the other; the index moves off the
 * artificial last line and the character at the top stays at the top. */
static void TextInsertPieces(TextWidget *textPtr, QvTextIndex *indexPtr, const QvTextPiece *pieces, int numPieces) {
    int lineIndex = QvBTreeLineIndex(indexPtr->linePtr);
    if (lineIndex == QvBTreeLineCount(textPtr->tree)) {
        lineIndex--;
        QvTextMakeIndex(textPtr->tree, lineIndex, 1000000, indexPtr);
    }
    int resetView = 0, offset = 0;
    if (indexPtr->linePtr == textPtr->topIndex.linePtr) {
        resetView = 1;
        offset = textPtr->topIndex.charIndex;
        if (offset > indexPtr->charIndex)
            for (int i = 0; i < numPieces; i++) offset += pieces[i].length;
    }
    QvTextRangeChanged(textPtr, indexPtr, indexPtr);
    QvBTreeInsertPieces(indexPtr, pieces, numPieces);
    if (resetView) {
        QvTextIndex top;
        QvTextMakeIndex(textPtr->tree, lineIndex, 0, &top);
        QvTextIndexForward(&top, offset, &top);
        QvTextSetTopIndex(textPtr, &top, 0);
    }
    textPtr->abortSelections = 1;
}

/* delete index1 ?index2?: the characters go, the view and the marks
 * kept where they were. */
static int TextDeleteChars(TextWidget *textPtr, LangInterp *interp, const char *string1, const char *string2) {
    QvTextIndex index1, index2;
    if (QvTextParseIndex(interp, textPtr, string1, &index1) != ZEL_OK) return ZEL_ERROR;
    if (string2 != NULL) {
        if (QvTextParseIndex(interp, textPtr, string2, &index2) != ZEL_OK) return ZEL_ERROR;
    } else {
        QvTextIndexForward(&index1, 1, &index2);
    }
    if (QvTextCompareIndices(&index1, &index2) >= 0) return ZEL_OK;
    int line1 = QvBTreeLineIndex(index1.linePtr), line2 = QvBTreeLineIndex(index2.linePtr);
    if (line2 == QvBTreeLineCount(textPtr->tree)) {
        /* the final newline stays, without tags */
        QvTextIndex oldIndex2 = index2;
        QvTextIndexBackward(&index2, 1, &index2);
        line2--;
        if (index1.charIndex == 0 && line1 != 0) {
            QvTextIndexBackward(&index1, 1, &index1);
            line1--;
        }
        int numTags;
        QvTextTag **tags = QvBTreeTagsAt(&index2, &numTags);
        for (int i = 0; i < numTags; i++) QvBTreeSetTag(&index2, &oldIndex2, tags[i], 0);
        Zel_MemFree(tags);
    }
    QvTextRangeChanged(textPtr, &index1, &index2);
    /* keep the view: the top moves with the deletion when it is inside
     * or on a line the deletion shortens */
    int resetView = 0, topLine = 0, topOffset = 0;
    QvTextIndex *topPtr = &textPtr->topIndex;
    int cmp2 = QvTextCompareIndices(&index2, topPtr), cmp1 = QvTextCompareIndices(&index1, topPtr);
    if (cmp2 < 0) {
        /* the top's line loses what comes before index2 and, when
         * index1 is on an earlier line, joins index1's line after its
         * first index1 characters: the top's character keeps its place */
        if (index2.linePtr == topPtr->linePtr) {
            resetView = 1;
            topLine = line1;
            topOffset = topPtr->charIndex - index2.charIndex + index1.charIndex;
        }
    } else if (cmp1 <= 0) {
        resetView = 1;
        topLine = line1;
        topOffset = index1.charIndex;
    } else if (index1.linePtr == topPtr->linePtr) {
        resetView = 1;
        topLine = line1;
        topOffset = topPtr->charIndex;
    }
    QvBTreeDeleteRange(&index1, &index2);
    if (resetView) {
        QvTextIndex top;
        QvTextMakeIndex(textPtr->tree, topLine, topOffset, &top);
        QvTextSetTopIndex(textPtr, &top, 0);
    }
    textPtr->abortSelections = 1;
    return ZEL_OK;
}

/*
 * insert index chars ?tagList chars tagList ...?; nothing while disabled.
 * Each chars with a tag list after it carries exactly the tags listed;
 * the last chars without one carries the tags of the text about it.  The
 * arguments are read before anything changes; when reading them changed
 * the text, the index is read again.  All the pieces go in at once.
 */
static int InsertCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 4) return QvClassicWrongArgs(interp, argv, "insert index chars ?tagList chars tagList ...?");
    QvTextIndex index;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), &index) != ZEL_OK) return ZEL_ERROR;
    if (strcmp(textPtr->state, "normal") != 0) return ZEL_OK;
    unsigned stamp = textPtr->tree->stamp;
    const size_t *starts;
    const int *counts;
    const char *texts = QvTextInsertArgTexts(argc, argv, &starts, &counts);
    if (textPtr->head.window == NULL) return ZEL_OK;
    if (textPtr->tree->stamp != stamp &&
        QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), &index) != ZEL_OK)
        return ZEL_ERROR;
    if (strcmp(textPtr->state, "normal") != 0) return ZEL_OK;
    int numPieces = (argc - 2) / 2, numNames = 0;
    for (int j = 4; j < argc; j += 2) numNames += counts[j - 3];
    QvTextPiece *pieces = (QvTextPiece *)Zel_MemAlloc(numPieces * (long)sizeof(QvTextPiece));
    memset(pieces, 0, (size_t)numPieces * sizeof(QvTextPiece));
    QvTextTag **tags = (QvTextTag **)Zel_MemAlloc((numNames + 1) * (long)sizeof(QvTextTag *));
    int string = 0, named = 0;
    for (int j = 3, k = 0; j < argc; j += 2, k++) {
        QvTextPiece *piecePtr = &pieces[k];
        piecePtr->chars = texts + starts[string++];
        piecePtr->length = (int)strlen(piecePtr->chars);
        if (j + 1 >= argc) break;
        piecePtr->hasTags = 1;
        piecePtr->tags = tags + named;
        piecePtr->numTags = counts[j + 1 - 3];
        for (int i = 0; i < piecePtr->numTags; i++) tags[named++] = QvTextMakeTag(textPtr, texts + starts[string++]);
    }
    TextInsertPieces(textPtr, &index, pieces, numPieces);
    Zel_MemFree(pieces);
    Zel_MemFree(tags);
    return ZEL_OK;
}

/* get index1 ?index2?: the characters between, images and windows
 * leaving nothing. */
static int GetCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "get index1 ?index2?");
    QvTextIndex index1, index2;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), &index1) != ZEL_OK) return ZEL_ERROR;
    if (argc == 4) {
        if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[3]), &index2) != ZEL_OK) return ZEL_ERROR;
    } else {
        QvTextIndexForward(&index1, 1, &index2);
    }
    /* the segments from the one holding index1 on, each line's walked
     * once, up to index2 on its line */
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    QvTextLine *linePtr = index1.linePtr;
    int offset;
    QvTextSegment *segPtr = QvTextIndexSegment(&index1, &offset);
    int pos = index1.charIndex - offset;
    for (int more = QvTextCompareIndices(&index1, &index2) < 0; more;) {
        int end = linePtr == index2.linePtr ? index2.charIndex : INT_MAX;
        for (; segPtr != NULL && pos < end; pos += segPtr->size, segPtr = segPtr->nextPtr, offset = 0) {
            int last = end - pos < segPtr->size ? end - pos : segPtr->size;
            if (segPtr->typePtr == &qvTextCharType && last > offset)
                Zel_DynStringAppend(&ds, segPtr->body.chars + offset, last - offset);
        }
        if (linePtr == index2.linePtr || (linePtr = QvBTreeLineAfter(linePtr)) == NULL) break;
        segPtr = linePtr->segPtr;
        pos = 0;
    }
    Zel_DynStringToResult(interp, &ds);
    return ZEL_OK;
}

/* ---- search ---- */

/* A line's characters (other segments leave nothing) in ds. */
static void LineText(QvTextLine *linePtr, ZelDynString *ds) {
    Zel_DynStringSetLength(ds, 0);
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr)
        if (segPtr->typePtr == &qvTextCharType) Zel_DynStringAppend(ds, segPtr->body.chars, segPtr->size);
}

/* A byte offset in a line's characters as a character position, and the
 * other way round (toChars 0): non-character segments count there. */
static int MapOffset(QvTextLine *linePtr, int offset, int toPositions) {
    int chars = 0, pos = 0;
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr) {
        int isChar = segPtr->typePtr == &qvTextCharType;
        int limit = toPositions ? offset - chars : offset - pos;
        if (isChar && segPtr->size > limit) return toPositions ? pos + limit : chars + limit;
        if (!isChar && !toPositions && segPtr->size > limit) return chars;
        pos += segPtr->size;
        if (isChar) chars += segPtr->size;
    }
    return toPositions ? pos + (offset - chars) : chars;
}

/* Turns a string into lower case in place. */
static void LowerCase(char *s) {
    for (; *s != '\0'; s++)
        if (isupper((unsigned char)*s)) *s = (char)(*s + 32);
}

typedef struct SearchOptions {
    int backwards, exact, noCase;
    Arg varName;
    const char *pattern;
    Lang_RegExp regexp;
} SearchOptions;

/* The first place in the length bytes at text where the pattern's
 * patternLength bytes stand, NULL for none; reads only up to the match. */
static const char *FindExact(const char *text, size_t length, const char *pattern, size_t patternLength) {
    if (patternLength == 0) return text;
    const char *end = text + length;
    for (const char *p = text; (size_t)(end - p) >= patternLength;) {
        p = (const char *)memchr(p, pattern[0], (size_t)(end - p) - patternLength + 1);
        if (p == NULL) return NULL;
        if (memcmp(p, pattern, patternLength) == 0) return p;
        p++;
    }
    return NULL;
}

/* The match in the textLength bytes of text starting at or after first
 * and before limit: the first (forwards) or the last (backwards); 1 found.
 * Each try of a backward search reads only up to its match. */
static int MatchIn(LangInterp *interp, SearchOptions *opt, const char *text, int textLength, int first, int limit,
                   int *startPtr, int *lengthPtr) {
    int found = 0;
    for (int from = first; from <= textLength;) {
        int start, end;
        if (opt->exact) {
            size_t patternLength = strlen(opt->pattern);
            const char *p = FindExact(text + from, (size_t)(textLength - from), opt->pattern, patternLength);
            if (p == NULL) break;
            start = (int)(p - text);
            end = start + (int)patternLength;
        } else {
            if (!LangPatternExecLength(interp, opt->regexp, text + from, (size_t)(textLength - from), text)) break;
            const char *s, *e;
            LangPatternGroup(opt->regexp, 0, &s, &e);
            start = (int)(s - text);
            end = (int)(e - text);
        }
        if (start >= limit) break;
        *startPtr = start;
        *lengthPtr = end - start;
        found = 1;
        if (!opt->backwards) break;
        from = start + 1;
    }
    return found;
}

static const char searchUsage[] = "search ?switches? pattern index ?stopIndex?";

/* The switches of search into opt; *iPtr at the pattern. */
static int ParseSearchSwitches(LangInterp *interp, int argc, Arg *argv, SearchOptions *opt, int *iPtr) {
    int i;
    for (i = 2; i < argc; i++) {
        const char *arg = LangValueToString(argv[i]);
        if (arg[0] != '-') break;
        size_t length = strlen(arg);
        int c = length >= 2 ? arg[1] : 0;
        if (length >= 2 && c == 'b' && strncmp(arg, "-backwards", length) == 0) {
            opt->backwards = 1;
        } else if (length >= 2 && c == 'c' && strncmp(arg, "-count", length) == 0) {
            if (i + 1 >= argc) {
                Zel_AppendToResult(interp, "no value given for \"-count\" option", (char *)NULL);
                return ZEL_ERROR;
            }
            opt->varName = argv[++i];
        } else if (length >= 2 && c == 'e' && strncmp(arg, "-exact", length) == 0) {
            opt->exact = 1;
        } else if (length >= 2 && c == 'f' && strncmp(arg, "-forwards", length) == 0) {
            opt->backwards = 0;
        } else if (length >= 2 && c == 'n' && strncmp(arg, "-nocase", length) == 0) {
            opt->noCase = 1;
        } else if (length >= 2 && c == 'r' && strncmp(arg, "-regexp", length) == 0) {
            opt->exact = 0;
        } else if (strcmp(arg, "--") == 0) {
            i++;
            break;
        } else {
            Zel_AppendToResult(interp, "bad switch \"", arg, "\": must be -forward, -backward, -exact, -regexp, ",
                               "-nocase, -count, or --", (char *)NULL);
            return ZEL_ERROR;
        }
    }
    *iPtr = i;
    return ZEL_OK;
}

/* Sets the -count variable to the match's length. */
static int SetCountVar(LangInterp *interp, Arg varName, int length) {
    Arg variable;
    if (LangResolveVarRef(interp, varName, &variable, LANG_VAR_SCALAR) != ZEL_OK) return ZEL_ERROR;
    char buffer[32];
    sprintf(buffer, "%d", length);
    int result = Zel_VarSetString(interp, variable, buffer, 0) == NULL ? ZEL_ERROR : ZEL_OK;
    LangVarRelease(variable);
    return result;
}

/* Scans the lines for the pattern; ds holds each line's text. */
static int SearchLines(TextWidget *textPtr, LangInterp *interp, SearchOptions *opt, QvTextIndex *startPtr,
                       int stopLine, QvTextIndex *stopPtr, ZelDynString *ds) {
    int numLines = QvBTreeLineCount(textPtr->tree);
    int line = QvBTreeLineIndex(startPtr->linePtr), startLine = line, visits = 0;
    int startChars = MapOffset(startPtr->linePtr, startPtr->charIndex, 0);
    for (;;) {
        if (line == startLine && ++visits > 2) return ZEL_OK;
        if (line < numLines) {
            QvTextLine *linePtr = QvBTreeFindLine(textPtr->tree, line);
            LineText(linePtr, ds);
            char *text = Zel_DynStringValue(ds);
            int length = Zel_DynStringLength(ds);
            if (!opt->exact && length > 0 && text[length - 1] == '\n') text[--length] = '\0';
            if (opt->exact && opt->noCase) LowerCase(text);
            int first = 0, limit = INT_MAX, skip = 0;
            if (line == startLine) {
                int after = (visits == 1) != opt->backwards;
                if (after) {
                    first = startChars;
                    if (first >= length) skip = 1;
                } else {
                    limit = startChars;
                }
            }
            int start, matchLength;
            if (!skip && MatchIn(interp, opt, text, length, first, limit, &start, &matchLength)) {
                QvTextIndex found;
                QvTextMakeIndex(textPtr->tree, line, MapOffset(linePtr, start, 1), &found);
                int endPos = MapOffset(linePtr, start + matchLength, 1);
                if (stopPtr != NULL && (opt->backwards ? QvTextCompareIndices(&found, stopPtr) < 0
                                                        : QvTextCompareIndices(&found, stopPtr) >= 0))
                    return ZEL_OK;
                if (opt->varName != NULL &&
                    SetCountVar(interp, opt->varName, endPos - MapOffset(linePtr, start, 1)) != ZEL_OK)
                    return ZEL_ERROR;
                char buffer[64];
                QvTextFormatIndex(&found, buffer);
                Zel_SetResultString(interp, buffer, ZEL_VOLATILE);
                return ZEL_OK;
            }
        }
        if (opt->backwards) {
            line--;
            if (stopPtr != NULL && line < stopLine) return ZEL_OK;
            if (line < 0) line = numLines - 1;
        } else {
            line++;
            if (stopPtr != NULL && line > stopLine) return ZEL_OK;
            if (line >= numLines) line = 0;
        }
    }
}

/* search ?switches? pattern index ?stopIndex?: the index of the match,
 * or an empty result. */
static int TextSearchCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    SearchOptions opt;
    memset(&opt, 0, sizeof(opt));
    opt.exact = 1;
    int i;
    if (ParseSearchSwitches(interp, argc, argv, &opt, &i) != ZEL_OK) return ZEL_ERROR;
    if (argc - i != 2 && argc - i != 3) {
        Zel_AppendToResult(interp, "wrong # args: should be \"", LangValueToString(argv[0]), " ", searchUsage,
                           (char *)NULL);
        return ZEL_ERROR;
    }
    QvTextIndex start, stop;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[i + 1]), &start) != ZEL_OK) return ZEL_ERROR;
    int numLines = QvBTreeLineCount(textPtr->tree);
    if (QvBTreeLineIndex(start.linePtr) >= numLines) {
        if (opt.backwards)
            QvTextMakeIndex(textPtr->tree, numLines - 1, INT_MAX, &start), start.charIndex++;
        else
            QvTextMakeIndex(textPtr->tree, 0, 0, &start);
    }
    int stopLine = 0;
    if (argc - i == 3) {
        if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[i + 2]), &stop) != ZEL_OK) return ZEL_ERROR;
        stopLine = QvBTreeLineIndex(stop.linePtr);
        if (!opt.backwards && stopLine == numLines) stopLine = numLines - 1;
    }
    const char *pattern = LangValueToString(argv[i]);
    char *copy = (char *)Zel_MemAlloc((int)strlen(pattern) + 1);
    strcpy(copy, pattern);
    if (opt.exact && opt.noCase) LowerCase(copy);
    opt.pattern = copy;
    if (!opt.exact) {
        opt.regexp = LangPatternCompile(interp, pattern, opt.noCase);
        if (opt.regexp == NULL) {
            Zel_MemFree(copy);
            return ZEL_ERROR;
        }
    }
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    int result = SearchLines(textPtr, interp, &opt, &start, stopLine, argc - i == 3 ? &stop : NULL, &ds);
    Zel_DynStringFree(&ds);
    Zel_MemFree(copy);
    if (opt.regexp != NULL) LangPatternFree(opt.regexp);
    return result;
}

/* ---- dump ---- */

#define DUMP_TEXT 1
#define DUMP_MARK 2
#define DUMP_TAG 4
#define DUMP_WIN 8
#define DUMP_IMG 0x10
#define DUMP_ALL 0x1f

static void DumpItem(LangInterp *interp, LangCallback command, const char *key, const char *value, int line,
                     int offset) {
    char index[64];
    sprintf(index, "%d.%d", line, offset);
    if (command == NULL) {
        Zel_AppendElement(interp, key);
        Zel_AppendElement(interp, value);
        Zel_AppendElement(interp, index);
    } else {
        LangInvokeCallback(interp, command, 1, 3, "%s %s %s", key, value, index);
    }
}

/* An image or window item: its value is the image's object or the
 * window's widget, or empty. */
static void DumpObject(LangInterp *interp, LangCallback command, const char *key, Arg object, int line, int offset) {
    char index[64];
    sprintf(index, "%d.%d", line, offset);
    if (command == NULL) {
        Zel_AppendElement(interp, key);
        if (object != NULL) /* the list takes a reference of its own */
            Zel_ListAppend(interp, Zel_GetObjResult(interp), Zel_ValueRefIncr(object));
        else
            Zel_AppendElement(interp, "");
        Zel_AppendElement(interp, index);
    } else if (object != NULL) {
        LangInvokeCallback(interp, command, 1, 3, "%s %_ %s", key, object, index);
    } else {
        LangInvokeCallback(interp, command, 1, 3, "%s %s %s", key, "", index);
    }
}

/* The segment at ordinal k of a line and its offset; NULL past the end. */
static QvTextSegment *NthSegment(QvTextLine *linePtr, int k, int *offsetPtr) {
    int offset = 0;
    QvTextSegment *segPtr = linePtr->segPtr;
    for (; segPtr != NULL && k > 0; k--) {
        offset += segPtr->size;
        segPtr = segPtr->nextPtr;
    }
    *offsetPtr = offset;
    return segPtr;
}

/* Reports one segment of line lineno at offset in it, when it is of a kind
 * wanted and lies in start .. end. */
static void DumpSegment(TextWidget *textPtr, LangInterp *interp, LangCallback command, int what, int lineno,
                        QvTextSegment *segPtr, int offset, int start, int end) {
    if (segPtr->typePtr == &qvTextCharType) {
        if (!(what & DUMP_TEXT) || offset + segPtr->size <= start) return;
        int first = start - offset > 0 ? start - offset : 0;
        int last = end - offset < segPtr->size ? end - offset : segPtr->size;
        char *text = (char *)Zel_MemAlloc(last - first + 1);
        memcpy(text, segPtr->body.chars + first, (size_t)(last - first));
        DumpItem(interp, command, "text", text, lineno, offset + first);
        Zel_MemFree(text);
        return;
    }
    if (offset < start) return;
    if ((what & DUMP_MARK) && segPtr->typePtr->name[0] == 'm') {
        DumpItem(interp, command, "mark", Zel_GetHashKey(&textPtr->markTable, segPtr->body.mark.hPtr), lineno, offset);
    } else if ((what & DUMP_TAG) && segPtr->typePtr == &qvTextToggleOnType) {
        DumpItem(interp, command, "tagon", segPtr->body.toggle.tagPtr->name, lineno, offset);
    } else if ((what & DUMP_TAG) && segPtr->typePtr == &qvTextToggleOffType) {
        DumpItem(interp, command, "tagoff", segPtr->body.toggle.tagPtr->name, lineno, offset);
    } else if ((what & DUMP_IMG) && segPtr->typePtr->name[0] == 'i') {
        const char *name = segPtr->body.ei.imageString;
        DumpObject(interp, command, "image", name != NULL ? Lang_ObjectByName(interp, name) : NULL, lineno, offset);
    } else if ((what & DUMP_WIN) && segPtr->typePtr->name[0] == 'w') {
        QvWindow *win = segPtr->body.ew.qvWin;
        DumpObject(interp, command, "window", win != NULL ? Lang_WidgetOfWindow(interp, win) : NULL, lineno, offset);
    }
}

/* Dumps the segments of line lineno (from 1) between two offsets.  A
 * -command callback may edit the text: when the segments changed under
 * it, the line and the next segment are found again by number.  0 when
 * a callback destroyed the widget (the dump ends there), else 1. */
static int DumpLineSegments(TextWidget *textPtr, LangInterp *interp, LangCallback command, int what, int lineno,
                            int start, int end) {
    QvTextLine *linePtr = QvBTreeFindLine(textPtr->tree, lineno - 1);
    if (linePtr == NULL) return 1;
    QvTextSegment *segPtr = linePtr->segPtr;
    int offset = 0;
    for (int k = 0; segPtr != NULL && offset < end; k++) {
        unsigned stamp = textPtr->tree->stamp;
        DumpSegment(textPtr, interp, command, what, lineno, segPtr, offset, start, end);
        if (textPtr->head.window == NULL) return 0;
        if (textPtr->tree->stamp == stamp) {
            offset += segPtr->size;
            segPtr = segPtr->nextPtr;
            continue;
        }
        linePtr = QvBTreeFindLine(textPtr->tree, lineno - 1);
        if (linePtr == NULL) return 1;
        segPtr = NthSegment(linePtr, k + 1, &offset);
    }
    return 1;
}

/* dump ?switches? index ?index2?: the items between, as a list or
 * through -command. */
static int TextDumpCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    static const char *const names[] = {"-all", "-text", "-tag", "-mark", "-image", "-window", "-command"};
    static const int kinds[] = {DUMP_ALL, DUMP_TEXT, DUMP_TAG, DUMP_MARK, DUMP_IMG, DUMP_WIN, 0};
    int what = 0, i;
    LangCallback command = NULL;
    int usage = 0;
    for (i = 2; i < argc && LangValueToString(argv[i])[0] == '-'; i++) {
        const char *arg = LangValueToString(argv[i]);
        size_t length = strlen(arg);
        int k;
        for (k = 0; k < 7; k++)
            if (strncmp(names[k], arg, length) == 0) break;
        if (k == 7) {
            usage = 1;
            break;
        }
        if (k == 6) {
            if (i + 1 >= argc) {
                usage = 1;
                break;
            }
            if (command != NULL) LangCallbackFree(command);
            command = LangMakeCallback(argv[++i]);
        } else {
            what |= kinds[k];
        }
    }
    if (usage || i >= argc || argc - i > 2) {
        if (command != NULL) LangCallbackFree(command);
        Zel_AppendToResult(interp, "Usage: ", LangValueToString(argv[0]),
                           " dump ?-all -image -text -mark -tag -window? ?-command script? index ?index2?",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    if (what == 0) what = DUMP_ALL;
    QvTextIndex index1, index2;
    int atEnd = 0;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[i]), &index1) != ZEL_OK) {
        if (command != NULL) LangCallbackFree(command);
        return ZEL_ERROR;
    }
    if (i + 1 < argc) {
        const char *string = LangValueToString(argv[i + 1]);
        if (QvTextParseIndex(interp, textPtr, string, &index2) != ZEL_OK) {
            if (command != NULL) LangCallbackFree(command);
            return ZEL_ERROR;
        }
        size_t length = strlen(string);
        atEnd = length > 0 && length <= 3 && strncmp(string, "end", length) == 0;
    } else {
        QvTextIndexForward(&index1, 1, &index2);
    }
    Zel_Preserve(textPtr);
    if (QvTextCompareIndices(&index1, &index2) < 0) {
        int line1 = QvBTreeLineIndex(index1.linePtr) + 1, line2 = QvBTreeLineIndex(index2.linePtr) + 1;
        int offset1 = index1.charIndex, offset2 = index2.charIndex;
        int goesOn;
        if (line1 == line2) {
            goesOn = DumpLineSegments(textPtr, interp, command, what, line1, offset1, offset2);
        } else {
            goesOn = DumpLineSegments(textPtr, interp, command, what, line1, offset1, 32000000);
            for (int l = line1 + 1; goesOn && l < line2; l++)
                goesOn = DumpLineSegments(textPtr, interp, command, what, l, 0, 32000000);
            if (goesOn) goesOn = DumpLineSegments(textPtr, interp, command, what, line2, 0, offset2);
        }
        if (goesOn && atEnd) DumpLineSegments(textPtr, interp, command, what & ~DUMP_TEXT, line2, 0, 1);
    }
    Zel_Release(textPtr);
    if (command != NULL) LangCallbackFree(command);
    return ZEL_OK;
}

/* ---- the widget command ---- */

static int CompareCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 5) return QvClassicWrongArgs(interp, argv, "compare index1 op index2");
    QvTextIndex index1, index2;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), &index1) != ZEL_OK ||
        QvTextParseIndex(interp, textPtr, LangValueToString(argv[4]), &index2) != ZEL_OK)
        return ZEL_ERROR;
    int relation = QvTextCompareIndices(&index1, &index2), value;
    const char *op = LangValueToString(argv[3]);
    if (strcmp(op, "<") == 0)
        value = relation < 0;
    else if (strcmp(op, "<=") == 0)
        value = relation <= 0;
    else if (strcmp(op, "==") == 0)
        value = relation == 0;
    else if (strcmp(op, ">=") == 0)
        value = relation >= 0;
    else if (strcmp(op, ">") == 0)
        value = relation > 0;
    else if (strcmp(op, "!=") == 0)
        value = relation != 0;
    else {
        Zel_AppendToResult(interp, "bad comparison operator \"", op, "\": must be <, <=, ==, >=, >, or !=",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    Zel_SetResultString(interp, (char *)(value ? "1" : "0"), ZEL_STATIC);
    return ZEL_OK;
}

/* Parses the one index argument of bbox, dlineinfo and index. */
static int OneIndex(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv, const char *usage,
                    QvTextIndex *indexPtr) {
    if (argc != 3) return QvClassicWrongArgs(interp, argv, usage);
    return QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), indexPtr);
}

/* Runs the subcommand of row which (cget and configure are the
 * skeleton's). */
static int TextSubCmd(void *record, LangInterp *interp, int which, int argc, Arg *argv) {
    TextWidget *textPtr = (TextWidget *)record;
    QvTextIndex index;
    int x, y, width, height, base;
    switch (which) {
    case CMD_BBOX:
        if (OneIndex(textPtr, interp, argc, argv, "bbox index", &index) != ZEL_OK) return ZEL_ERROR;
        if (QvTextCharBox(textPtr, &index, &x, &y, &width, &height) == 0)
            Zel_IntResults(interp, 4, 0, x, y, width, height);
        return ZEL_OK;
    case CMD_COMPARE: return CompareCmd(textPtr, interp, argc, argv);
    case CMD_DEBUG:
        if (argc > 3) return QvClassicWrongArgs(interp, argv, "debug boolean");
        if (argc == 2) {
            Zel_SetResultString(interp, (char *)(qvTextCheckFlag ? "1" : "0"), ZEL_STATIC);
            return ZEL_OK;
        }
        return Zel_ArgToBoolean(interp, argv[2], &qvTextCheckFlag);
    case CMD_DELETE:
        if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "delete index1 ?index2?");
        if (strcmp(textPtr->state, "normal") != 0) return ZEL_OK;
        return TextDeleteChars(textPtr, interp, LangValueToString(argv[2]),
                               argc == 4 ? LangValueToString(argv[3]) : NULL);
    case CMD_DLINEINFO:
        if (OneIndex(textPtr, interp, argc, argv, "dlineinfo index", &index) != ZEL_OK) return ZEL_ERROR;
        if (QvTextLineInfo(textPtr, &index, &x, &y, &width, &height, &base) == 0)
            Zel_IntResults(interp, 5, 0, x, y, width, height, base);
        return ZEL_OK;
    case CMD_GET: return GetCmd(textPtr, interp, argc, argv);
    case CMD_INDEX: {
        if (OneIndex(textPtr, interp, argc, argv, "index index", &index) != ZEL_OK) return ZEL_ERROR;
        char buffer[64];
        QvTextFormatIndex(&index, buffer);
        Zel_SetResultString(interp, buffer, ZEL_VOLATILE);
        return ZEL_OK;
    }
    case CMD_INSERT: return InsertCmd(textPtr, interp, argc, argv);
    case CMD_DUMP: return TextDumpCmd(textPtr, interp, argc, argv);
    case CMD_IMAGE: return TextImageCmd(textPtr, interp, argc, argv);
    case CMD_MARK: return TextMarkCmd(textPtr, interp, argc, argv);
    case CMD_SCAN: return TextScanCmd(textPtr, interp, argc, argv);
    case CMD_SEARCH: return TextSearchCmd(textPtr, interp, argc, argv);
    case CMD_SEE: return TextSeeCmd(textPtr, interp, argc, argv);
    case CMD_TAG: return TextTagCmd(textPtr, interp, argc, argv);
    case CMD_WINDOW: return TextWindowCmd(textPtr, interp, argc, argv);
    case CMD_XVIEW: return TextXviewCmd(textPtr, interp, argc, argv);
    case CMD_YVIEW: return TextYviewCmd(textPtr, interp, argc, argv);
    default: return ZEL_ERROR; /* cget and configure are the skeleton's */
    }
}

/* The module's one registration: the creation command "text". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("text", Qv_TextCmd);
}
