/*
 * The extension Qv::Listbox: the listbox widget.  A list of text elements,
 * one a row, scrolled vertically by rows and horizontally by character
 * widths, with a selection it exports as PRIMARY and one active element.
 * Selection modes and all key and mouse behaviour are the class bindings'
 * (Qv/Listbox.pm), which drive the widget through its subcommands.
 *
 * The elements are a singly linked list.  A finger (the element last
 * looked up, with its index) makes lookups near the last one cheap: the
 * redraw of a view scrolled by a row, appends at the end and walks of the
 * selection do not start again from the first element.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <iterator>
#include "classicWidget.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define UPDATE_V_SCROLLBAR 2
#define UPDATE_H_SCROLLBAR 4
#define GOT_FOCUS 8
#define PICTURE_SHOWN 16 /* the window shows the rows from drawnTop, and nothing but the top row changed since */

typedef struct ListboxElement {
    int textLength;              /* bytes of text */
    int lBearing;                /* always 0 */
    int pixelWidth;              /* the text's width in the font */
    int selected;                /* 1 when selected */
    struct ListboxElement *nextPtr;
    struct ListboxElement *prevPtr; /* NULL for the first */
    char text[1];                /* NUL-terminated, allocated with the element */
} ListboxElement;

typedef struct ListboxWidget {
    QvWidgetHead head;
    int numElements;
    ListboxElement *firstPtr, *lastPtr; /* both NULL when empty */
    Qv_3DBorder normalBorder;    /* -background */
    int borderWidth;             /* -borderwidth */
    int relief;                  /* -relief */
    int highlightWidth;          /* -highlightthickness, kept at 0 or more */
    XColor *highlightBgColor;    /* -highlightbackground */
    XColor *highlightColor;      /* -highlightcolor */
    int inset;                   /* highlight thickness + border width */
    Qv_Font font;                /* -font */
    XColor *fgColor;             /* -foreground */
    GC textGC;                   /* foreground and font */
    Qv_3DBorder selBorder;       /* -selectbackground */
    int selBorderWidth;          /* -selectborderwidth */
    XColor *selFgColor;          /* -selectforeground */
    GC selTextGC;                /* selection foreground and font */
    int width;                   /* -width in scroll units; 0 or less: the widest element */
    int height;                  /* -height in rows; 0 or less: every element */
    int lineHeight;              /* pixels a row, at least 1 */
    int topIndex;                /* the first visible row */
    int fullLines;               /* rows that fit wholly */
    int partialLine;             /* 1 when a part row shows below them */
    int setGrid;                 /* -setgrid */
    int maxWidth;                /* pixel width of the widest element */
    int xScrollUnit;             /* width of "0" in the font, at least 1 */
    int xOffset;                 /* horizontal scroll, a multiple of the unit */
    Qv_Uid selectMode;           /* -selectmode, for the bindings */
    int numSelected;             /* selected elements */
    int selectAnchor;            /* selection anchor */
    int exportSelection;         /* -exportselection */
    int active;                  /* the active element */
    int scanMarkX, scanMarkY;    /* pointer at "scan mark" */
    int scanMarkXOffset;         /* x offset at "scan mark" */
    int scanMarkYIndex;          /* top index at "scan mark" */
    Cursor cursor;               /* -cursor */
    char *takeFocus;             /* -takefocus */
    LangCallback yScrollCmd;     /* -yscrollcommand */
    LangCallback xScrollCmd;     /* -xscrollcommand */
    QvScrollHeard yHeard, xHeard; /* what each scroll command was told last */
    ListboxElement *fingerPtr;   /* the element last looked up, or NULL */
    int fingerIndex;             /* its index */
    char *selText;               /* the exported selection of the retrieval under way, or NULL */
    int selTextLength;
    int flags;                   /* REDRAW_PENDING, UPDATE_*_SCROLLBAR, GOT_FOCUS, PICTURE_SHOWN */
    int drawnTop;                /* the top row of the picture last drawn */
    int drawnWidth, drawnHeight; /* the window's size it was drawn for */
    Pixmap strip;                /* a row cut by the bottom is drawn here after a scroll, or None */
    int stripWidth, stripHeight; /* its size */
} ListboxWidget;

#define F(field) ((int)offsetof(ListboxWidget, field))

static Qv_ConfigSpec ListboxConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(normalBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(normalBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-exportselection", "exportSelection", "ExportSelection", "1", F(exportSelection), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(fgColor), 0, NULL},
    {QV_OPT_INT, "-height", "height", "Height", "10", F(height), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemHighlight", F(selBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selBorder), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBorderWidth), 0, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "SystemHighlightText", F(selFgColor),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selFgColor), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_UID, "-selectmode", "selectMode", "SelectMode", "browse", F(selectMode), 0, NULL},
    {QV_OPT_BOOLEAN, "-setgrid", "setGrid", "SetGrid", "0", F(setGrid), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-width", "width", "Width", "20", F(width), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(xScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", "", F(yScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

enum {
    CMD_ACTIVATE, CMD_BBOX, CMD_CGET, CMD_CONFIGURE, CMD_CURSELECTION, CMD_DELETE, CMD_GET, CMD_INDEX, CMD_INSERT,
    CMD_NEAREST, CMD_SCAN, CMD_SEE, CMD_SELECTION, CMD_SIZE, CMD_XVIEW, CMD_YVIEW
};
static const QvWord listboxSubCmds[] = {
    {"activate", 0}, {"bbox", 0}, {"cget", 2}, {"configure", 2}, {"curselection", 2}, {"delete", 0},
    {"get", 0}, {"index", 3}, {"insert", 3}, {"nearest", 0}, {"scan", 2}, {"see", 3},
    {"selection", 3}, {"size", 2}, {"xview", 0}, {"yview", 0}, {NULL, 0},
};

enum { SEL_ANCHOR, SEL_CLEAR, SEL_INCLUDES, SEL_SET };
static const QvWord selectionOptions[] = {{"anchor", 0}, {"clear", 0}, {"includes", 0}, {"set", 0}, {NULL, 0}};

static const char *const VSCROLL_CONTEXT = "\n    (vertical scrolling command executed by listbox)";
static const char *const HSCROLL_CONTEXT = "\n    (horizontal scrolling command executed by listbox)";

static int ListboxWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void ListboxCmdDeletedProc(void *clientData);
static void ListboxEventProc(void *clientData, XEvent *eventPtr);
static int ConfigureListbox(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int ListboxSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static void ListboxWorldChanged(void *instanceData);
static void DisplayListbox(void *clientData);
static void *NewListbox(QvWindow *win);
static void InstallListboxHandlers(void *record);
static void ListboxLostSelection(void *clientData);

static const QvClassProcs ListboxClassProcs = {NULL, ListboxWorldChanged};

static const QvClassicClass listboxClass = {
    "Listbox", ListboxConfigSpecs, &ListboxClassProcs, listboxSubCmds,
    "activate, bbox, cget, configure, curselection, delete, get, index, insert, nearest, "
    "scan, see, selection, size, xview, or yview",
    0, NewListbox, ListboxWidgetCmd, ListboxCmdDeletedProc, ListboxEventProc, InstallListboxHandlers,
    ConfigureListbox, ListboxSubCmd,
};

/* The creation command "listbox". */
static int Qv_ListboxCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicCreate(&listboxClass, clientData, interp, argc, argv);
}

static int ListboxWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&listboxClass, clientData, interp, argc, argv);
}

/* The whole widget is redrawn: first and last only name the rows that
 * asked for it. */
static void ScheduleListboxRedraw(ListboxWidget *lb, int first, int last) {
    (void)first;
    (void)last;
    lb->flags &= ~PICTURE_SHOWN;
    QvClassicScheduleRedraw(&lb->head, &lb->flags, REDRAW_PENDING, DisplayListbox);
}

/* A redraw after the top row changed and nothing else: the picture the
 * window shows stays the base of the next one while the window is mapped. */
static void ScheduleListboxScroll(ListboxWidget *lb) {
    if (lb->head.window == NULL || !(lb->head.window->flags & QV_MAPPED)) lb->flags &= ~PICTURE_SHOWN;
    QvClassicScheduleRedraw(&lb->head, &lb->flags, REDRAW_PENDING, DisplayListbox);
}

static void *NewListbox(QvWindow *) {
    ListboxWidget *lb = (ListboxWidget *)Zel_MemAlloc(sizeof(ListboxWidget));
    lb->fullLines = 1;
    lb->xScrollUnit = 1;
    lb->lineHeight = 1;
    lb->exportSelection = 1;
    lb->relief = QV_RELIEF_RAISED;
    return lb;
}

/* ---- elements ---- */

/* The element at index (0 <= index < numElements), walked to from the
 * nearest of the first, the last and the finger: showing the end of a long
 * list looks up a row near the last. */
static ListboxElement *ElementAt(ListboxWidget *lb, int index) {
    int last = lb->numElements - 1;
    if (index == last) return lb->lastPtr;
    ListboxElement *el = lb->firstPtr;
    int i = 0;
    if (last - index < index) {
        el = lb->lastPtr;
        i = last;
    }
    if (lb->fingerPtr != NULL && abs(lb->fingerIndex - index) < abs(i - index)) {
        el = lb->fingerPtr;
        i = lb->fingerIndex;
    }
    for (; i < index; i++) el = el->nextPtr;
    for (; i > index; i--) el = el->prevPtr;
    lb->fingerPtr = el;
    lb->fingerIndex = index;
    return el;
}

/* The exported text is made again for the next retrieval. */
static void ForgetSelectionText(ListboxWidget *lb) {
    Zel_MemFree(lb->selText);
    lb->selText = NULL;
}

/* Clamps index to 0 .. numElements - 1 (0 for an empty list). */
static int ClampIndex(ListboxWidget *lb, int index) {
    if (index >= lb->numElements) index = lb->numElements - 1;
    return index < 0 ? 0 : index;
}

/* Re-measures the elements and asks for the widget's size; fontChanged
 * measures every element again, maxIsStale finds the widest anew,
 * updateGrid tells the window manager of -setgrid.  The request may reach
 * a geometry manager written in Perl and the new border's ConfigureNotify
 * a binding, either of which may destroy the listbox: the caller preserves
 * the record, and the rest is then left to the destruction. */
static void ComputeListboxGeometry(ListboxWidget *lb, int fontChanged, int maxIsStale, int updateGrid) {
    QvWindow *win = lb->head.window;
    if (fontChanged || maxIsStale) {
        lb->xScrollUnit = Qv_TextWidth(lb->font, "0", 1);
        if (lb->xScrollUnit < 1) lb->xScrollUnit = 1;
        lb->maxWidth = 0;
        for (ListboxElement *el = lb->firstPtr; el != NULL; el = el->nextPtr) {
            if (fontChanged) {
                el->pixelWidth = Qv_TextWidth(lb->font, el->text, el->textLength);
                el->lBearing = 0;
            }
            if (el->pixelWidth > lb->maxWidth) lb->maxWidth = el->pixelWidth;
        }
    }
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(lb->font, &fm);
    lb->lineHeight = fm.linespace + 1 + 2 * lb->selBorderWidth;
    if (lb->lineHeight < 1) lb->lineHeight = 1; /* a negative -selectborderwidth */
    int units = lb->width > 0 ? lb->width : (lb->maxWidth + lb->xScrollUnit - 1) / lb->xScrollUnit;
    if (units < 1) units = 1;
    int rows = lb->height > 0 ? lb->height : lb->numElements;
    if (rows < 1) rows = 1;
    /* as many units and rows as an int holds: the request is made wide */
    long long width = (long long)units * lb->xScrollUnit + 2LL * lb->inset + 2LL * lb->selBorderWidth;
    long long height = (long long)rows * lb->lineHeight + 2LL * lb->inset;
    Qv_GeometryRequest(win, QvClassicClampInt(width), QvClassicClampInt(height));
    if (lb->head.window == NULL) return; /* a geometry manager in Perl destroyed the listbox */
    Qv_SetInternalBorder(win, lb->inset);
    if (!updateGrid || lb->head.window == NULL) return;
    if (lb->setGrid)
        Qv_SetGrid(win, units, rows, lb->xScrollUnit, lb->lineHeight);
    else
        Qv_UnsetGrid(win);
}

/* Inserts count strings before index (clamped to 0 .. numElements). */
static void InsertListboxElements(ListboxWidget *lb, int index, int count, Arg *strings) {
    if (index < 0) index = 0;
    if (index > lb->numElements) index = lb->numElements;
    ListboxElement *prev = index == 0 ? NULL : ElementAt(lb, index - 1);
    int oldMax = lb->maxWidth;
    for (int i = 0; i < count; i++) {
        const char *text = LangValueToString(strings[i]);
        int length = (int)strlen(text);
        ListboxElement *el = (ListboxElement *)Zel_MemAlloc((int)(offsetof(ListboxElement, text) + length + 1));
        el->textLength = length;
        memcpy(el->text, text, (size_t)length + 1);
        el->pixelWidth = Qv_TextWidth(lb->font, el->text, length);
        if (el->pixelWidth > lb->maxWidth) lb->maxWidth = el->pixelWidth;
        ListboxElement **link = prev == NULL ? &lb->firstPtr : &prev->nextPtr;
        el->nextPtr = *link;
        el->prevPtr = prev;
        *link = el;
        if (el->nextPtr == NULL)
            lb->lastPtr = el;
        else
            el->nextPtr->prevPtr = el;
        prev = el;
    }
    lb->numElements += count;
    if (lb->fingerPtr != NULL && lb->fingerIndex >= index) lb->fingerIndex += count;
    if (index <= lb->selectAnchor) lb->selectAnchor += count;
    if (index < lb->topIndex) lb->topIndex += count;
    if (index <= lb->active) {
        lb->active += count;
        if (lb->active >= lb->numElements && lb->numElements > 0) lb->active = lb->numElements - 1;
    }
    lb->flags |= UPDATE_V_SCROLLBAR | (lb->maxWidth != oldMax ? UPDATE_H_SCROLLBAR : 0);
    ComputeListboxGeometry(lb, 0, 0, 0);
    ScheduleListboxRedraw(lb, index, lb->numElements - 1);
}

/* Deletes the elements first .. last, clamped to the list. */
static void DeleteListboxElements(ListboxWidget *lb, int first, int last) {
    if (first < 0) first = 0;
    if (last >= lb->numElements) last = lb->numElements - 1;
    if (last < first) return;
    int count = last - first + 1, widestGone = 0;
    ListboxElement *prev = first == 0 ? NULL : ElementAt(lb, first - 1);
    ListboxElement **link = prev == NULL ? &lb->firstPtr : &prev->nextPtr;
    for (int i = 0; i < count; i++) {
        ListboxElement *el = *link;
        *link = el->nextPtr;
        if (el->pixelWidth == lb->maxWidth) widestGone = 1;
        if (el->selected) {
            lb->numSelected--;
            ForgetSelectionText(lb);
        }
        Zel_MemFree(el);
    }
    if (*link == NULL)
        lb->lastPtr = prev;
    else
        (*link)->prevPtr = prev;
    lb->numElements -= count;
    if (lb->fingerPtr != NULL && lb->fingerIndex >= first) lb->fingerPtr = NULL;
    if (first <= lb->selectAnchor) {
        lb->selectAnchor -= count;
        if (lb->selectAnchor < first) lb->selectAnchor = first;
    }
    if (first <= lb->topIndex) {
        lb->topIndex -= count;
        if (lb->topIndex < first) lb->topIndex = first;
    }
    if (lb->topIndex > lb->numElements - lb->fullLines) lb->topIndex = lb->numElements - lb->fullLines;
    if (lb->topIndex < 0) lb->topIndex = 0;
    if (last < lb->active) {
        lb->active -= count;
    } else if (lb->active >= first) {
        lb->active = first;
        if (lb->active >= lb->numElements && lb->numElements > 0) lb->active = lb->numElements - 1;
    }
    lb->flags |= UPDATE_V_SCROLLBAR;
    ComputeListboxGeometry(lb, 0, widestGone, 0);
    if (widestGone) lb->flags |= UPDATE_H_SCROLLBAR;
    ScheduleListboxRedraw(lb, first, lb->numElements - 1);
}

/* ---- views ---- */

/* The row under window y, counted from the top element; -1 when empty.
 * The row is found wide: a y far above the window is above it. */
static int ListboxRowAtY(ListboxWidget *lb, int y) {
    int row = QvClassicClampInt(((long long)y - lb->inset) / lb->lineHeight);
    if (row >= lb->fullLines + lb->partialLine) row = lb->fullLines + lb->partialLine - 1;
    if (row < 0) row = 0;
    row += lb->topIndex;
    if (row >= lb->numElements) row = lb->numElements - 1;
    return row;
}

/* Scrolls so that top is the first row, within what the list allows. */
static void SetListboxTopRow(ListboxWidget *lb, int top) {
    if (top > lb->numElements - lb->fullLines) top = lb->numElements - lb->fullLines;
    if (top < 0) top = 0;
    if (top == lb->topIndex) return;
    lb->topIndex = top;
    ScheduleListboxScroll(lb);
    lb->flags |= UPDATE_V_SCROLLBAR;
}

/* The pixels across that the text shows in. */
static int TextAreaWidth(ListboxWidget *lb) {
    return lb->head.window->changes.width - 2 * (lb->inset + lb->selBorderWidth);
}

/* Scrolls horizontally to offset, a whole number of units within range. */
static void SetListboxXOffset(ListboxWidget *lb, int offset) {
    int unit = lb->xScrollUnit;
    int maxOffset = lb->maxWidth - TextAreaWidth(lb) + unit - 1;
    if (offset > maxOffset) offset = maxOffset;
    if (offset < 0) offset = 0;
    offset -= offset % unit;
    if (offset == lb->xOffset) return;
    lb->xOffset = offset;
    lb->flags |= UPDATE_H_SCROLLBAR;
    ScheduleListboxRedraw(lb, 0, lb->numElements - 1);
}

/* Makes the element at index visible, centring it when it is far off. */
static void SeeListboxIndex(ListboxWidget *lb, int index) {
    index = ClampIndex(lb, index);
    int full = lb->fullLines, diff = lb->topIndex - index;
    if (diff > 0) {
        SetListboxTopRow(lb, diff <= full / 3 ? index : index - (full - 1) / 2);
        return;
    }
    diff = index + 1 - (lb->topIndex + full);
    if (diff > 0) SetListboxTopRow(lb, diff <= full / 3 ? lb->topIndex + diff : index - (full - 1) / 2);
}

/* scan dragto: ten times the pointer's travel since scan mark. */
static void ListboxScanDrag(ListboxWidget *lb, int x, int y) {
    int maxTop = lb->numElements - lb->fullLines;
    int unit = lb->xScrollUnit;
    int maxOffset = lb->maxWidth + (unit - 1) - (TextAreaWidth(lb) - unit);
    int top = QvClassicClampInt(lb->scanMarkYIndex - (10LL * ((long long)y - lb->scanMarkY)) / lb->lineHeight);
    if (top > maxTop) {
        top = lb->scanMarkYIndex = maxTop;
        lb->scanMarkY = y;
    }
    if (top < 0) {
        top = lb->scanMarkYIndex = 0;
        lb->scanMarkY = y;
    }
    SetListboxTopRow(lb, top);
    int offset = QvClassicClampInt(lb->scanMarkXOffset - 10LL * ((long long)x - lb->scanMarkX));
    if (offset > maxOffset) {
        offset = lb->scanMarkXOffset = maxOffset;
        lb->scanMarkX = x;
    }
    if (offset < 0) {
        offset = lb->scanMarkXOffset = 0;
        lb->scanMarkX = x;
    }
    SetListboxXOffset(lb, offset);
}

/* The visible fractions of the list (vertical) or of the widest element. */
static void ListboxFractions(ListboxWidget *lb, int vertical, double *first, double *last) {
    double total = vertical ? lb->numElements : lb->maxWidth;
    if (total <= 0) {
        *first = 0;
        *last = 1;
        return;
    }
    double start = vertical ? lb->topIndex : lb->xOffset;
    double shown = vertical ? lb->fullLines : TextAreaWidth(lb);
    if (shown < 0) shown = 0; /* borders wider than the window show nothing */
    *first = start / total;
    *last = (start + shown) / total;
    if (*last > 1) *last = 1;
}

/* ---- selection ---- */

/* Claims PRIMARY for the listbox. */
static void ClaimPrimary(ListboxWidget *lb) {
    Qv_OwnSelection(lb->head.window, QV_XA_PRIMARY, ListboxLostSelection, lb);
}

/* Selects (select 1) or deselects the elements first .. last. */
static void ListboxSelectRange(ListboxWidget *lb, int first, int last, int select) {
    if (last < first) {
        int t = first;
        first = last;
        last = t;
    }
    if (last < 0 || first >= lb->numElements || lb->numElements == 0) return;
    first = ClampIndex(lb, first);
    last = ClampIndex(lb, last);
    int before = lb->numSelected, changed = 0;
    ListboxElement *el = ElementAt(lb, first);
    for (int i = first; i <= last; i++, el = el->nextPtr) {
        if (el->selected == select) continue;
        el->selected = select;
        lb->numSelected += select ? 1 : -1;
        changed = 1;
    }
    if (!changed) return;
    ForgetSelectionText(lb);
    ScheduleListboxRedraw(lb, first, last);
    if (before == 0 && lb->numSelected > 0 && lb->exportSelection) ClaimPrimary(lb);
}

/* The selected texts joined by newlines, made once a retrieval (at its
 * first piece) and kept for the pieces after it. */
static void MakeSelectionText(ListboxWidget *lb) {
    ForgetSelectionText(lb);
    long long length = 0;
    int found = 0;
    for (ListboxElement *el = lb->firstPtr; el != NULL && found < lb->numSelected; el = el->nextPtr)
        if (el->selected) {
            length += el->textLength + (found > 0 ? 1 : 0);
            found++;
        }
    char *text = (char *)Zel_MemAlloc((int)length + 1), *end = text;
    found = 0;
    for (ListboxElement *el = lb->firstPtr; el != NULL && found < lb->numSelected; el = el->nextPtr)
        if (el->selected) {
            if (found++ > 0) *end++ = '\n';
            memcpy(end, el->text, (size_t)el->textLength);
            end += el->textLength;
        }
    *end = '\0';
    lb->selText = text;
    lb->selTextLength = (int)length;
}

/* PRIMARY's text from byte offset: at most maxBytes bytes into buffer
 * (which has room for maxBytes and a NUL), -1 when there is none. */
static int ListboxFetchSelection(void *clientData, int offset, char *buffer, int maxBytes) {
    ListboxWidget *lb = (ListboxWidget *)clientData;
    if (!lb->exportSelection) return -1;
    if (offset == 0 || lb->selText == NULL) MakeSelectionText(lb);
    if (lb->selTextLength == 0) return -1;
    int count = lb->selTextLength - offset;
    if (count <= 0) return 0;
    if (count > maxBytes) count = maxBytes;
    memcpy(buffer, lb->selText + offset, (size_t)count);
    buffer[count] = '\0';
    return count;
}

/* Another window took PRIMARY: the listbox lets its selection go. */
static void ListboxLostSelection(void *clientData) {
    ListboxWidget *lb = (ListboxWidget *)clientData;
    if (lb->exportSelection && lb->numElements > 0) ListboxSelectRange(lb, 0, lb->numElements - 1, 0);
}

static void InstallListboxHandlers(void *record) {
    ListboxWidget *lb = (ListboxWidget *)record;
    Qv_CreateSelHandler(lb->head.window, QV_XA_PRIMARY, QV_XA_STRING, ListboxFetchSelection, lb,
                              QV_XA_STRING);
}

/* ---- configuration ---- */

/* Applies options to the listbox and derives what follows from them.  A
 * configure of a live listbox that fails part-way keeps the values applied
 * before the failure (the option engine leaves them), so it derives from
 * them too and then reports the error; a failing creation derives nothing,
 * its record not filled and its window going with the error. */
static int ConfigureListbox(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    ListboxWidget *lb = (ListboxWidget *)record;
    int oldExport = lb->exportSelection;
    int failed = Qv_ConfigureWidget(interp, lb->head.window, ListboxConfigSpecs, argc, argv, (char *)lb, flags) != 0;
    if (lb->head.window == NULL) return ZEL_ERROR; /* a value's FETCH destroyed the listbox */
    if (failed && !(flags & QV_OPTF_ARGV_ONLY)) return ZEL_ERROR;
    int *const pixels[] = {&lb->borderWidth, &lb->highlightWidth, &lb->selBorderWidth};
    QvClassicClampPixels(QV_COORD_MIN, pixels, (int)std::size(pixels));
    Qv_SetBackgroundFromBorder(lb->head.window, lb->normalBorder);
    if (lb->highlightWidth < 0) lb->highlightWidth = 0;
    lb->inset = lb->highlightWidth + lb->borderWidth;
    if (lb->exportSelection && !oldExport && lb->numSelected > 0) ClaimPrimary(lb);
    ForgetSelectionText(lb);
    ListboxWorldChanged(lb);
    return failed ? ZEL_ERROR : ZEL_OK;
}

/* New GCs for the colours and font, everything measured again; the
 * record is held, since measuring may destroy the listbox. */
static void ListboxWorldChanged(void *instanceData) {
    ListboxWidget *lb = (ListboxWidget *)instanceData;
    if (lb->head.window == NULL) return;
    Zel_Preserve(lb);
    XGCValues values;
    values.foreground = lb->fgColor->pixel;
    values.font = Qv_FontId(lb->font);
    values.graphics_exposures = False;
    lb->textGC = QvClassicReplaceGC(&lb->head, lb->textGC, GCForeground | GCFont | GCGraphicsExposures, &values);
    values.foreground = lb->selFgColor->pixel;
    lb->selTextGC = QvClassicReplaceGC(&lb->head, lb->selTextGC, GCForeground | GCFont, &values);
    ComputeListboxGeometry(lb, 1, 1, 1);
    lb->flags |= UPDATE_V_SCROLLBAR | UPDATE_H_SCROLLBAR;
    ScheduleListboxRedraw(lb, 0, lb->numElements - 1);
    Zel_Release(lb);
}

/* ---- subcommands ---- */

/* Reads a signed integer in decimal, hex (0x) or octal (leading 0) at text;
 * *end is where it stopped; 0 when no digits were read. */
static int ReadInt(const char *text, const char **end, int *out) {
    char *stop;
    long long value = strtoll(text, &stop, 0);
    *end = stop;
    *out = QvClassicClampInt(value);
    return stop != text;
}

/* An index word: active, anchor (two characters at least), end (the count
 * with endIsSize, else the last element), @x,y (the row at y) or a number,
 * unclamped. */
static int ParseListboxIndex(LangInterp *interp, ListboxWidget *lb, Arg value, int endIsSize, int *indexPtr) {
    const char *s = LangValueToString(value);
    size_t n = strlen(s);
    if (s[0] == 'a' && n >= 2 && strncmp(s, "active", n) == 0) {
        *indexPtr = lb->active;
        return ZEL_OK;
    }
    if (s[0] == 'a' && n >= 2 && strncmp(s, "anchor", n) == 0) {
        *indexPtr = lb->selectAnchor;
        return ZEL_OK;
    }
    if (s[0] == 'e' && strncmp(s, "end", n) == 0) {
        *indexPtr = endIsSize ? lb->numElements : lb->numElements - 1;
        return ZEL_OK;
    }
    if (s[0] == '@') {
        const char *end;
        int x, y;
        if (ReadInt(s + 1, &end, &x) && *end == ',' && ReadInt(end + 1, &end, &y) && *end == '\0') {
            *indexPtr = ListboxRowAtY(lb, y);
            return ZEL_OK;
        }
    } else if (Zel_ArgToInt(interp, value, indexPtr) == ZEL_OK) {
        return ZEL_OK;
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad listbox index \"", s, "\": must be active, anchor, end, @x,y, or a number",
                       (char *)NULL);
    return ZEL_ERROR;
}

static int GetCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "get first ?last?");
    int first, last;
    if (ParseListboxIndex(interp, lb, argv[2], 0, &first) != ZEL_OK) return ZEL_ERROR;
    if (argc == 3) {
        if (first >= 0 && first < lb->numElements)
            Zel_SetResultString(interp, ElementAt(lb, first)->text, ZEL_VOLATILE);
        return ZEL_OK;
    }
    if (ParseListboxIndex(interp, lb, argv[3], 0, &last) != ZEL_OK) return ZEL_ERROR;
    if (first < 0) first = 0;
    if (last >= lb->numElements) last = lb->numElements - 1;
    if (first >= lb->numElements || last < first) return ZEL_OK;
    ListboxElement *el = ElementAt(lb, first);
    for (int i = first; i <= last; i++, el = el->nextPtr) Zel_AppendElement(interp, el->text);
    return ZEL_OK;
}

static int CurselectionCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 2) return QvClassicWrongArgs(interp, argv, "curselection");
    int found = 0, i = 0;
    for (ListboxElement *el = lb->firstPtr; el != NULL; el = el->nextPtr, i++)
        if (el->selected) {
            Zel_IntResults(interp, 1, 1, i);
            found++;
        }
    if (found != lb->numSelected) Zel_Panic("ListboxWidgetCmd: selection count incorrect");
    return ZEL_OK;
}

static int SelectionCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 4 && argc != 5) return QvClassicWrongArgs(interp, argv, "selection option index ?index?");
    int first, last;
    if (ParseListboxIndex(interp, lb, argv[3], 0, &first) != ZEL_OK) return ZEL_ERROR;
    last = first;
    if (argc == 5 && ParseListboxIndex(interp, lb, argv[4], 0, &last) != ZEL_OK) return ZEL_ERROR;
    const char *word = LangValueToString(argv[2]);
    switch (QvLookupWord(word, selectionOptions, -1, 0)) {
    case SEL_ANCHOR:
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "selection anchor index");
        lb->selectAnchor = ClampIndex(lb, first);
        return ZEL_OK;
    case SEL_CLEAR: ListboxSelectRange(lb, first, last, 0); return ZEL_OK;
    case SEL_INCLUDES:
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "selection includes index");
        Zel_SetResultString(interp,
                            (char *)(first >= 0 && first < lb->numElements && ElementAt(lb, first)->selected ? "1"
                                                                                                              : "0"),
                            ZEL_STATIC);
        return ZEL_OK;
    case SEL_SET: ListboxSelectRange(lb, first, last, 1); return ZEL_OK;
    default:
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad selection option \"", word, "\": must be anchor, clear, includes, or set",
                           (char *)NULL);
        return ZEL_ERROR;
    }
}

static int ScanCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 5) return QvClassicWrongArgs(interp, argv, "scan mark|dragto x y");
    int x, y;
    if (Zel_ArgToInt(interp, argv[3], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[4], &y) != ZEL_OK)
        return ZEL_ERROR;
    const char *word = LangValueToString(argv[2]);
    if (QvWordIsPrefix(word, "mark", 1)) {
        lb->scanMarkX = x;
        lb->scanMarkY = y;
        lb->scanMarkXOffset = lb->xOffset;
        lb->scanMarkYIndex = lb->topIndex;
    } else if (QvWordIsPrefix(word, "dragto", 1)) {
        ListboxScanDrag(lb, x, y);
    } else {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad scan option \"", word, "\": must be mark or dragto", (char *)NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

static int YviewCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc == 2) {
        double first, last;
        ListboxFractions(lb, 1, &first, &last);
        Zel_DoubleResults(interp, 2, 0, first, last);
        return ZEL_OK;
    }
    int top;
    if (argc == 3) {
        if (ParseListboxIndex(interp, lb, argv[2], 0, &top) != ZEL_OK) return ZEL_ERROR;
        SetListboxTopRow(lb, top);
        return ZEL_OK;
    }
    double fraction;
    int count;
    long long page = lb->fullLines > 2 ? lb->fullLines - 2 : 1;
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO: top = QvClassicToInt(fraction * lb->numElements + 0.5); break;
    case QV_SCROLL_PAGES: top = QvClassicClampInt(lb->topIndex + count * page); break;
    case QV_SCROLL_UNITS: top = QvClassicClampInt((long long)lb->topIndex + count); break;
    default: return ZEL_ERROR;
    }
    SetListboxTopRow(lb, top);
    return ZEL_OK;
}

static int XviewCmd(ListboxWidget *lb, LangInterp *interp, int argc, Arg *argv) {
    if (argc == 2) {
        double first, last;
        ListboxFractions(lb, 0, &first, &last);
        Zel_DoubleResults(interp, 2, 0, first, last);
        return ZEL_OK;
    }
    long long unit = lb->xScrollUnit;
    int offset;
    if (argc == 3) {
        int n;
        if (Zel_ArgToInt(interp, argv[2], &n) != ZEL_OK) return ZEL_ERROR;
        SetListboxXOffset(lb, QvClassicClampInt(n * unit));
        return ZEL_OK;
    }
    double fraction;
    int count;
    int windowUnits = TextAreaWidth(lb) / (int)unit;
    long long page = unit * (windowUnits > 2 ? windowUnits - 2 : 1);
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO: offset = QvClassicToInt(fraction * lb->maxWidth + 0.5); break;
    case QV_SCROLL_PAGES: offset = QvClassicClampInt(lb->xOffset + count * page); break;
    case QV_SCROLL_UNITS: offset = QvClassicClampInt(lb->xOffset + count * unit); break;
    default: return ZEL_ERROR;
    }
    SetListboxXOffset(lb, offset);
    return ZEL_OK;
}

/* Subcommands whose only argument is one index. */
static int OneIndexCmd(ListboxWidget *lb, LangInterp *interp, int which, int argc, Arg *argv) {
    static const char *const usages[] = {"activate index", "bbox index", "index index", "see index"};
    int u = which == CMD_ACTIVATE ? 0 : which == CMD_BBOX ? 1 : which == CMD_INDEX ? 2 : 3;
    if (argc != 3) return QvClassicWrongArgs(interp, argv, usages[u]);
    int index;
    if (ParseListboxIndex(interp, lb, argv[2], which == CMD_INDEX, &index) != ZEL_OK) return ZEL_ERROR;
    switch (which) {
    case CMD_ACTIVATE:
        ScheduleListboxRedraw(lb, lb->active, lb->active);
        lb->active = ClampIndex(lb, index);
        ScheduleListboxRedraw(lb, lb->active, lb->active);
        break;
    case CMD_BBOX: {
        int visible = lb->topIndex + lb->fullLines + lb->partialLine;
        if (index < 0 || index >= lb->numElements || index < lb->topIndex || index >= visible) break;
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(lb->font, &fm);
        int sbw = lb->selBorderWidth;
        Zel_IntResults(interp, 4, 0, lb->inset + sbw - lb->xOffset,
                       (index - lb->topIndex) * lb->lineHeight + lb->inset + sbw, ElementAt(lb, index)->pixelWidth,
                       fm.linespace);
        break;
    }
    case CMD_INDEX: Zel_IntResults(interp, 1, 0, index); break;
    default: SeeListboxIndex(lb, index); break;
    }
    return ZEL_OK;
}

static int ListboxSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv) {
    ListboxWidget *lb = (ListboxWidget *)record;
    if ((argv = QvClassicReadArguments(&lb->head, interp, argc, argv)) == NULL) return ZEL_ERROR;
    switch (index) {
    case CMD_ACTIVATE:
    case CMD_BBOX:
    case CMD_INDEX:
    case CMD_SEE: return OneIndexCmd(lb, interp, index, argc, argv);
    case CMD_CURSELECTION: return CurselectionCmd(lb, interp, argc, argv);
    case CMD_DELETE: {
        if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "delete firstIndex ?lastIndex?");
        int first, last;
        if (ParseListboxIndex(interp, lb, argv[2], 0, &first) != ZEL_OK) return ZEL_ERROR;
        last = first;
        if (argc == 4 && ParseListboxIndex(interp, lb, argv[3], 0, &last) != ZEL_OK) return ZEL_ERROR;
        if (first < lb->numElements) DeleteListboxElements(lb, first, last);
        return ZEL_OK;
    }
    case CMD_GET: return GetCmd(lb, interp, argc, argv);
    case CMD_INSERT: {
        if (argc < 3) return QvClassicWrongArgs(interp, argv, "insert index ?element element ...?");
        int at;
        if (ParseListboxIndex(interp, lb, argv[2], 1, &at) != ZEL_OK) return ZEL_ERROR;
        InsertListboxElements(lb, at, argc - 3, argv + 3);
        return ZEL_OK;
    }
    case CMD_NEAREST: {
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "nearest y");
        int y;
        if (Zel_ArgToInt(interp, argv[2], &y) != ZEL_OK) return ZEL_ERROR;
        Zel_IntResults(interp, 1, 0, ListboxRowAtY(lb, y));
        return ZEL_OK;
    }
    case CMD_SCAN: return ScanCmd(lb, interp, argc, argv);
    case CMD_SELECTION: return SelectionCmd(lb, interp, argc, argv);
    case CMD_SIZE:
        if (argc != 2) return QvClassicWrongArgs(interp, argv, "size");
        Zel_IntResults(interp, 1, 0, lb->numElements);
        return ZEL_OK;
    case CMD_XVIEW: return XviewCmd(lb, interp, argc, argv);
    case CMD_YVIEW: return YviewCmd(lb, interp, argc, argv);
    default: return ZEL_ERROR; /* cget and configure are the skeleton's */
    }
}

/* ---- display ---- */

/* The raised band behind a selected row, its bevels left out where the
 * band runs on into a selected neighbour or off the side of the view. */
static void DrawSelectionBand(ListboxWidget *lb, Pixmap pixmap, int y, int extLeft, int extRight, int prevSelected,
                              int nextSelected) {
    QvWindow *win = lb->head.window;
    int x = lb->inset, width = win->changes.width - 2 * lb->inset, sbw = lb->selBorderWidth, h = lb->lineHeight;
    if (width < 0) width = 0;
    Qv_Fill3DRectangle(win, pixmap, lb->selBorder, x, y, width, h, 0, QV_RELIEF_FLAT);
    if (sbw <= 0) return;
    if (!extLeft) Qv_3DVerticalBevel(win, pixmap, lb->selBorder, x, y, sbw, h, 1, QV_RELIEF_RAISED);
    if (!extRight)
        Qv_3DVerticalBevel(win, pixmap, lb->selBorder, x + width - sbw, y, sbw, h, 0, QV_RELIEF_RAISED);
    int span = width + extLeft + extRight;
    if (!prevSelected)
        Qv_3DHorizontalBevel(win, pixmap, lb->selBorder, x - extLeft, y, span, sbw, 1, 1, 1, QV_RELIEF_RAISED);
    if (!nextSelected)
        Qv_3DHorizontalBevel(win, pixmap, lb->selBorder, x - extLeft, y + h - sbw, span, sbw, 0, 0, 0,
                             QV_RELIEF_RAISED);
}

/* The last row that shows, whole or in part (below topIndex when none does). */
static int LastShownRow(ListboxWidget *lb) {
    int last = lb->topIndex + lb->fullLines + lb->partialLine - 1;
    return last >= lb->numElements ? lb->numElements - 1 : last;
}

/* The rows first .. last (all shown) into drawable, each yShift pixels
 * higher than its place in the window. */
static void DrawListboxRows(ListboxWidget *lb, Drawable drawable, int first, int last, int yShift) {
    if (first > last) return;
    Display *display = lb->head.display;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(lb->font, &fm);
    int sbw = lb->selBorderWidth;
    int extLeft = lb->xOffset > 0 ? sbw + 1 : 0;
    int extRight = lb->maxWidth - lb->xOffset > TextAreaWidth(lb) ? sbw + 1 : 0;
    if (sbw < 0) extLeft = extRight = 0;
    int prevSelected = 0;
    ListboxElement *el;
    if (first > 0) {
        ListboxElement *above = ElementAt(lb, first - 1);
        prevSelected = above->selected;
        el = above->nextPtr;
    } else {
        el = lb->firstPtr;
    }
    for (int i = first; i <= last; i++, el = el->nextPtr) {
        int y = (i - lb->topIndex) * lb->lineHeight + lb->inset - yShift;
        GC gc = lb->textGC;
        if (el->selected) {
            gc = lb->selTextGC;
            DrawSelectionBand(lb, drawable, y, extLeft, extRight, prevSelected,
                              el->nextPtr != NULL && el->nextPtr->selected);
        }
        int x = lb->inset + sbw - el->lBearing - lb->xOffset, baseline = y + fm.ascent + sbw;
        Qv_DrawChars(display, drawable, gc, lb->font, el->text, el->textLength, x, baseline);
        if (i == lb->active && (lb->flags & GOT_FOCUS))
            Qv_UnderlineChars(display, drawable, gc, lb->font, el->text, x, baseline, 0, el->textLength);
        prevSelected = el->selected;
    }
}

/* The column past the rightmost pixel that the rows from top may paint:
 * the band's end for a selected row, else the text's end with room for ink
 * that overhangs it (a line height, as much as a slant of one in one adds);
 * at least the inset, at most the window's width. */
static int RowsInkRight(ListboxWidget *lb, int top) {
    int width = lb->head.window->changes.width, right = lb->inset;
    int rows = lb->fullLines + lb->partialLine;
    if (top + rows > lb->numElements) rows = lb->numElements - top;
    if (rows <= 0) return right;
    int x = lb->inset + lb->selBorderWidth - lb->xOffset;
    ListboxElement *el = ElementAt(lb, top);
    for (int k = 0; k < rows && right < width; k++, el = el->nextPtr) {
        long long end = el->selected ? width - lb->inset : (long long)x - el->lBearing + el->pixelWidth + lb->lineHeight;
        if (end > right) right = end > width ? width : (int)end;
    }
    return right;
}

/* The buffer for a row cut by the bottom, one row of the window's width,
 * kept from one scroll to the next while that size holds. */
static Pixmap ListboxStrip(ListboxWidget *lb) {
    QvWindow *win = lb->head.window;
    if (lb->strip != None && lb->stripWidth == win->changes.width && lb->stripHeight == lb->lineHeight)
        return lb->strip;
    if (lb->strip != None) Qv_FreePixmap(lb->head.display, lb->strip);
    lb->stripWidth = win->changes.width;
    lb->stripHeight = lb->lineHeight;
    lb->strip = Qv_GetPixmap(lb->head.display, win->window, lb->stripWidth, lb->stripHeight, win->depth);
    return lb->strip;
}

/* The left side of the border and the ring between the top and bottom
 * sides, drawn again as the whole picture draws them: ink left of a row's
 * text (a descender's hook, a slant) may reach into it. */
static void DrawListboxLeftFrame(ListboxWidget *lb) {
    QvWindow *win = lb->head.window;
    int h = lb->highlightWidth, inside = win->changes.height - 2 * lb->inset;
    if (lb->borderWidth > 0)
        Qv_3DVerticalBevel(win, win->window, lb->normalBorder, h, lb->inset, lb->borderWidth, inside, 1, lb->relief);
    if (h <= 0) return;
    XColor *ring = (lb->flags & GOT_FOCUS) ? lb->highlightColor : lb->highlightBgColor;
    XFillRectangle(lb->head.display, win->window, Qv_GCForColor(ring, win->window), 0, lb->inset, (unsigned)h,
                   (unsigned)inside);
}

/*
 * After a scroll: paints the part of the rows left of what the rows shown
 * before and now may have inked, straight into the window, and the left
 * side of the border and ring again; the rest of the window keeps the
 * background, border and ring it shows.  The screen shows windows only
 * once the program waits for input, so a picture painted in place is never
 * seen half done, while a buffer the window's size would cost the part
 * twice more (filled there, then read and copied).  A row cut by the
 * bottom is drawn in a buffer of its own, whose part inside the border is
 * copied.  Returns 0, painting nothing, when a row may reach into the
 * border on the right or from above (scrolled sideways, running past the
 * right, a negative -selectborderwidth) or the border is narrowed to fit
 * the window: the whole widget is drawn then.
 */
static int DrawListboxScrolled(ListboxWidget *lb) {
    QvWindow *win = lb->head.window;
    int width = win->changes.width, height = win->changes.height, inset = lb->inset;
    int h = lb->highlightWidth, bw = lb->borderWidth;
    if (lb->xOffset > 0 || lb->selBorderWidth < 0 || bw < 0 || width - 2LL * h < 2LL * bw || height - 2LL * h < 2LL * bw)
        return 0;
    int right = RowsInkRight(lb, lb->drawnTop), now = RowsInkRight(lb, lb->topIndex);
    if (now > right) right = now;
    if (right > width - inset) return 0;
    lb->drawnTop = lb->topIndex;
    int paint = right - inset, inside = height - 2 * inset;
    if (paint <= 0 || inside <= 0) return 1;
    Qv_Fill3DRectangle(win, win->window, lb->normalBorder, inset, inset, paint, inside, 0, QV_RELIEF_FLAT);
    int last = LastShownRow(lb), whole = last;
    if (whole >= lb->topIndex && (whole - lb->topIndex + 1) * lb->lineHeight > inside) whole--;
    DrawListboxRows(lb, win->window, lb->topIndex, whole, 0);
    if (inset > 0) DrawListboxLeftFrame(lb);
    if (whole == last) return 1;
    int y = inset + (last - lb->topIndex) * lb->lineHeight, shows = height - inset - y;
    Pixmap strip = ListboxStrip(lb);
    Qv_Fill3DRectangle(win, strip, lb->normalBorder, inset, 0, paint, shows, 0, QV_RELIEF_FLAT);
    DrawListboxRows(lb, strip, last, last, y);
    XCopyArea(lb->head.display, strip, win->window, lb->textGC, inset, 0, (unsigned)paint, (unsigned)shows, inset, y);
    return 1;
}

/* The border into drawable. */
static void DrawListboxFrame(ListboxWidget *lb, Drawable drawable) {
    QvWindow *win = lb->head.window;
    int h = lb->highlightWidth;
    Qv_Draw3DRectangle(win, drawable, lb->normalBorder, h, h, win->changes.width - 2 * h,
                       win->changes.height - 2 * h, lb->borderWidth, lb->relief);
}

/* Draws the visible rows, the border and the ring: after a scroll with
 * nothing else changed since the last time, only what the scroll changed. */
static void DrawListbox(ListboxWidget *lb) {
    QvWindow *win = lb->head.window;
    int width = win->changes.width, height = win->changes.height;
    if ((lb->flags & PICTURE_SHOWN) && lb->drawnWidth == width && lb->drawnHeight == height &&
        DrawListboxScrolled(lb))
        return;
    Pixmap pixmap = QvClassicBeginDisplay(&lb->head, lb->normalBorder);
    DrawListboxRows(lb, pixmap, lb->topIndex, LastShownRow(lb), 0);
    DrawListboxFrame(lb, pixmap);
    QvClassicFinishDisplay(&lb->head, pixmap, lb->highlightWidth,
                           (lb->flags & GOT_FOCUS) ? lb->highlightColor : lb->highlightBgColor, lb->textGC);
    lb->flags |= PICTURE_SHOWN;
    lb->drawnTop = lb->topIndex;
    lb->drawnWidth = width;
    lb->drawnHeight = height;
}

/* Tells a scroll command its view, one direction, unless it heard just
 * that view last: one that reconfigures the listbox would otherwise run
 * on every pass of the event loop. */
static void ListboxUpdateScrollbar(ListboxWidget *lb, int vertical) {
    LangCallback command = vertical ? lb->yScrollCmd : lb->xScrollCmd;
    if (command == NULL) return;
    double first, last;
    ListboxFractions(lb, vertical, &first, &last);
    if (!QvClassicScrollNews(vertical ? &lb->yHeard : &lb->xHeard, command, first, last)) return;
    QvClassicScrollNotify(&lb->head, command, first, last, vertical ? VSCROLL_CONTEXT : HSCROLL_CONTEXT);
}

/* The idle redraw: scroll commands first (they may destroy the widget, so
 * the record is kept until the end), then the picture. */
static void DisplayListbox(void *clientData) {
    ListboxWidget *lb = (ListboxWidget *)clientData;
    lb->flags &= ~REDRAW_PENDING;
    Zel_Preserve(lb);
    if (lb->flags & UPDATE_V_SCROLLBAR) {
        lb->flags &= ~UPDATE_V_SCROLLBAR;
        ListboxUpdateScrollbar(lb, 1);
    }
    if (lb->head.window != NULL && (lb->flags & UPDATE_H_SCROLLBAR)) {
        lb->flags &= ~UPDATE_H_SCROLLBAR;
        ListboxUpdateScrollbar(lb, 0);
    }
    if (lb->head.window != NULL && (lb->head.window->flags & QV_MAPPED))
        DrawListbox(lb);
    else
        lb->flags &= ~PICTURE_SHOWN;
    Zel_Release(lb);
}

/* ---- events and destruction ---- */

/* Rows that fit the window's new height. */
static void ListboxResized(ListboxWidget *lb) {
    int inside = lb->head.window->changes.height - 2 * lb->inset;
    if (inside < 0) inside = 0;
    lb->fullLines = inside / lb->lineHeight;
    lb->partialLine = lb->fullLines * lb->lineHeight < inside;
    lb->flags |= UPDATE_V_SCROLLBAR | UPDATE_H_SCROLLBAR;
    SetListboxTopRow(lb, lb->topIndex);
    SetListboxXOffset(lb, lb->xOffset);
    ScheduleListboxRedraw(lb, 0, lb->numElements - 1);
}

static void DestroyListbox(void *block) {
    ListboxWidget *lb = (ListboxWidget *)block;
    for (ListboxElement *el = lb->firstPtr, *next; el != NULL; el = next) {
        next = el->nextPtr;
        Zel_MemFree(el);
    }
    ForgetSelectionText(lb);
    if (lb->textGC != NULL) Qv_FreeGC(lb->head.display, lb->textGC);
    if (lb->selTextGC != NULL) Qv_FreeGC(lb->head.display, lb->selTextGC);
    if (lb->strip != None) Qv_FreePixmap(lb->head.display, lb->strip);
    QvClassicScrollForget(&lb->yHeard);
    QvClassicScrollForget(&lb->xHeard);
    Qv_FreeOptions(ListboxConfigSpecs, (char *)lb, lb->head.display, 0);
    Zel_MemFree(lb);
}

static void ListboxEventProc(void *clientData, XEvent *eventPtr) {
    ListboxWidget *lb = (ListboxWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        ScheduleListboxRedraw(lb, ListboxRowAtY(lb, eventPtr->xexpose.y),
                              ListboxRowAtY(lb, eventPtr->xexpose.y + eventPtr->xexpose.height));
        break;
    case ConfigureNotify:
        if (lb->head.window != NULL) ListboxResized(lb);
        break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            lb->flags |= GOT_FOCUS;
        else
            lb->flags &= ~GOT_FOCUS;
        ScheduleListboxRedraw(lb, lb->active, lb->active);
        break;
    case DestroyNotify:
        /* a generated <Destroy> of a live window leaves the grid too */
        if (lb->head.window != NULL && (lb->head.window->flags & QV_ALREADY_DEAD) && lb->setGrid)
            Qv_UnsetGrid(lb->head.window);
        QvClassicDestroyNotify(&lb->head, DisplayListbox, DestroyListbox);
        break;
    default: break;
    }
}

static void ListboxCmdDeletedProc(void *clientData) {
    ListboxWidget *lb = (ListboxWidget *)clientData;
    if (lb->head.window != NULL && lb->setGrid) Qv_UnsetGrid(lb->head.window);
    QvClassicCmdDeleted(&lb->head);
}

/* The module's one registration: the creation command "listbox". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("listbox", Qv_ListboxCmd);
}
