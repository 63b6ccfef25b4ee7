/*
 * The tabular list widget (see tlist.h): its record and options, the
 * creation command "tlist" and its steps of configure over the hosts'
 * skeleton (juxHost.h), the rules its two idle procedures are queued by (a
 * resize lays the entries out again and is always followed by one redraw;
 * no redraw is queued while a resize is), the geometry request and what
 * the record frees; and
 * the entries, each a display item of the Jux core whose size changes come
 * back through the size-changed procedure of the record's display data.
 */
#include <limits.h>
#include <stddef.h>
#include <string.h>
#include "qvWords.h"
#include "tlist.h"
#include "langInt.h" /* Perl's headers: the module's registration is a Perl call */

#define F(field) ((int)offsetof(TListWidget, field))
#define E(field) ((int)offsetof(TListEntry, field))

const Jux_ListInfo tlistListInfo = {E(next), -1};

Qv_ConfigSpec TListConfigSpecs[] = {
    {QV_OPT_COLOR, "-background", "background", "Background", "SystemButtonFace", F(normalBg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_COLOR, "-background", "background", "Background", "White", F(normalBg), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(border), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-highlightbackground", "highlightBackground", "HighlightBackground", "White", F(border),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_CALLBACK, "-browsecmd", "browseCmd", "BrowseCmd", "", F(browseCmd), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CALLBACK, "-command", "command", "Command", "", F(command), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "-Adobe-Helvetica-Bold-R-Normal--*-120-*", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(normalFg), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_INT, "-height", "height", "Height", "10", F(height), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "text", F(diTypePtr), 0, &JuxHostItemTypeOption},
    {QV_OPT_UID, "-orient", "orient", "Orient", "vertical", F(orient), 0, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "2", F(padX), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "2", F(padY), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemButtonHighlight",
     F(selectBorder), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", F(selectBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", F(selBorderWidth), 0, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "Black", F(selectFg), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", F(selectFg), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_UID, "-selectmode", "selectMode", "SelectMode", "browse", F(selectMode), 0, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", F(state), 0, NULL},
    {QV_OPT_CALLBACK, "-sizecmd", "sizeCmd", "SizeCmd", "", F(sizeCmd), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "1", F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-width", "width", "Width", "20", F(width), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(scrollInfo[0].head.command),
     QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", "", F(scrollInfo[1].head.command),
     QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

Qv_ConfigSpec TListEntryConfigSpecs[] = {
    {QV_OPT_LANG_VALUE, "-data", NULL, NULL, NULL, E(data), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", E(state), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static void TListWindowGone(void *clientData);
static void ReleaseTList(void *clientData);
static void *NewTList(LangInterp *interp, QvWindow *win);
static int CheckTList(LangInterp *interp, void *record, int result, const int *before);
static void TListFontChanged(void *record);
static void ComputeTListGeometry(LangInterp *interp, void *record, const int *before);

/* The tabular list as the hosts' skeleton sees it: a bad -orient is
 * reported before a bad -state. */
static const JuxHostClass TListClass = {
    .className = "JuxTList",
    .wrongArgs = "wrong # args:  should be \"",
    .specs = TListConfigSpecs,
    .cmdInfo = &TListCmdInfo,
    .subCmds = TListSubCmds,
    .fields = {F(normalBg), F(normalFg), F(selectFg), F(highlightColor), F(border), F(selectBorder), F(font),
               F(padX), F(padY), F(state)},
    .gcs = {F(backgroundGC), F(selectGC), F(anchorGC), F(highlightGC)},
    .numGCs = 4,
    .newRecord = NewTList,
    .finishCreate = NULL,
    .keep = {},
    .numKeep = 0,
    .check = CheckTList,
    .stateRule = JUX_STATE_KEEPS_EARLIER,
    .fontChanged = TListFontChanged,
    .derive = ComputeTListGeometry,
    .onConfigure = JUX_HOST_RESIZE,
    .event = NULL,
    .idle = {ResizeTList, DisplayTList, JUX_IDLE_MAPPED_ONLY | JUX_IDLE_REDRAW_WAITS, NULL},
    .applyView = TListApplyView,
    .windowGone = TListWindowGone,
    .release = ReleaseTList,
};

/* An item of this list changed size: its entry takes the new size (the
 * layout reads the entries' sizes) and the entries are laid out again.
 * The item's display data is the head of the record. */
static void TListItemSizeChanged(Jux_DItem *item) {
    static_assert(offsetof(TListWidget, head.dispData) == 0, "the display data begins the record");
    TListWidget *wPtr = (TListWidget *)item->base.ddPtr;
    TListEntry *chPtr = (TListEntry *)item->base.clientData; /* NULL while the item is being made */
    if (chPtr != NULL) TListEntrySized(wPtr, chPtr);
    ScheduleTListResize(wPtr);
}

/* A new record for win with its starting values. */
static void *NewTList(LangInterp *, QvWindow *) {
    TListWidget *wPtr = (TListWidget *)Zel_MemAlloc(sizeof(TListWidget));
    wPtr->head.dispData.sizeChangedProc = TListItemSizeChanged;
    wPtr->relief = QV_RELIEF_FLAT;
    wPtr->maxSize[0] = wPtr->maxSize[1] = 1;
    wPtr->sizeBound[0] = wPtr->sizeBound[1] = 1;
    wPtr->boundValid = 1; /* no entries */
    wPtr->numRowAllocd = wPtr->numRow = 1;
    wPtr->rows = (TListRow *)Zel_MemAlloc(sizeof(TListRow));
    Jux_SimpleListInit(&wPtr->mappedWindows);
    Jux_ListInit(&wPtr->entList);
    Jux_ScrollInfoInit(&wPtr->scrollInfo[0], JUX_SCROLL_INT);
    Jux_ScrollInfoInit(&wPtr->scrollInfo[1], JUX_SCROLL_INT);
    return wPtr;
}

/* The creation command "tlist": [command, pathName, options...]. */
static int Jux_TListCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return JuxHostCreate(&TListClass, clientData, interp, argc, argv);
}

/* Sets *uid back to text, interned, after a bad value. */
static int PutBack(Qv_Uid *uid, const char *text) {
    *uid = Qv_InternString(text);
    return ZEL_ERROR;
}

/* -orient: a prefix of "vertical" or "horizontal" (over its own length)
 * sets the orientation flag; anything else is put back to vertical and,
 * when report is set, fails with its message (a configure that failed
 * before keeps its own). */
static int CheckOrient(LangInterp *interp, TListWidget *wPtr, int report) {
    const char *value = wPtr->orient;
    if (QvWordIsPrefix(value, "vertical", 1)) {
        wPtr->flags |= TLIST_VERTICAL;
    } else if (QvWordIsPrefix(value, "horizontal", 1)) {
        wPtr->flags &= ~TLIST_VERTICAL;
    } else {
        if (report) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "bad orientation \"", value, "\": must be vertical or horizontal",
                               (char *)NULL);
        }
        wPtr->flags |= TLIST_VERTICAL;
        return PutBack(&wPtr->orient, "vertical");
    }
    return ZEL_OK;
}

/* Clamps the sizes and reads -orient: the orientation flag follows it
 * even when an option after it failed. */
static int CheckTList(LangInterp *interp, void *record, int result, const int *) {
    TListWidget *wPtr = (TListWidget *)record;
    int *const pixels[] = {&wPtr->borderWidth, &wPtr->selBorderWidth, &wPtr->highlightWidth, &wPtr->padX,
                           &wPtr->padY, &wPtr->width, &wPtr->height};
    Jux_ClampPixelFields(pixels, 7); /* -width and -height in characters and lines */
    return CheckOrient(interp, wPtr, result == ZEL_OK) != ZEL_OK ? ZEL_ERROR : result;
}

/* A new font: the scroll units are the width and height of "0" in it. */
static void TListFontChanged(void *record) {
    TListWidget *wPtr = (TListWidget *)record;
    int w, h;
    Jux_MeasureText(wPtr->font, "0", 1, 0, &w, &h);
    wPtr->scrollInfo[0].i.unit = w;
    wPtr->scrollInfo[1].i.unit = h;
}

/* Asks for -width widths of "0" by -height heights of the font: nothing
 * is added for the border or the highlight ring. */
/* count lines of unit pixels, in pixels up to the int range. */
static int LinesPixels(int count, int unit) {
    long long pixels = (long long)count * unit;
    return pixels > INT_MAX ? INT_MAX : (int)pixels;
}

static void ComputeTListGeometry(LangInterp *, void *record, const int *) {
    TListWidget *wPtr = (TListWidget *)record;
    QvRequestOwnSize(&wPtr->ownRequest, wPtr->head.dispData.qvWin, LinesPixels(wPtr->width, wPtr->scrollInfo[0].i.unit),
                     LinesPixels(wPtr->height, wPtr->scrollInfo[1].i.unit));
}

/* ---- the window going and idle scheduling ---- */

/* The window is going: the entries go with it while their items can still
 * reach it (the window's default styles are deleted by a handler of the
 * same DestroyNotify, and their items look at the host window). */
static void TListWindowGone(void *clientData) {
    TListWidget *wPtr = (TListWidget *)clientData;
    TListDeleteRange(wPtr, 0, wPtr->entList.numItems - 1);
    TListFreeBackPixmap(wPtr);
    wPtr->numRow = 1;
    wPtr->rows[0].first = NULL;
    wPtr->rows[0].numEnt = 0;
}

/* Runs a queued layout at once, for positions read before idle time. */
void TListResizeNow(TListWidget *wPtr) {
    if (wPtr->head.idle & JUX_HOST_RESIZE) JuxHostResizeNow(&wPtr->head);
}

/* ---- destruction ---- */

/* Frees the entries, the lines and the index once nobody preserves the
 * record. */
static void ReleaseTList(void *clientData) {
    TListWidget *wPtr = (TListWidget *)clientData;
    TListDeleteRange(wPtr, 0, wPtr->entList.numItems - 1); /* none once the window went (TListWindowGone) */
    TListFreeBackPixmap(wPtr); /* none once the window went */
    Zel_MemFree(wPtr->rows);
    TListIndexFree(wPtr);
}

/* ---- entries ---- */

TListEntry *TListNewEntry(void) {
    return (TListEntry *)Zel_MemAlloc(sizeof(TListEntry));
}

/* An iterator of the entry list standing on the entry at index (past the
 * end for the number of entries), found through the index array. */
static void IteratorAt(TListWidget *wPtr, int index, Jux_ListIterator *li) {
    Jux_ListIterInit(li);
    li->curr = TListEntryAt(wPtr, index);
    li->last = index > 0 ? TListEntryAt(wPtr, index - 1) : li->curr;
    li->flags = JUX_LIST_STARTED;
}

/* Links the entry before the one at position at, or last, and files it in
 * the index array. */
void TListAddEntry(TListWidget *wPtr, TListEntry *chPtr, int at) {
    int numItems = wPtr->entList.numItems;
    if (at > numItems) at = numItems;
    Jux_ListIterator li;
    IteratorAt(wPtr, at, &li); /* before the array moves its entries */
    TListIndexInsert(wPtr, chPtr, at);
    if (at == numItems)
        Jux_ListAppend(&tlistListInfo, &wPtr->entList, chPtr, JUX_LIST_NEW);
    else
        Jux_ListInsertBefore(&tlistListInfo, &wPtr->entList, chPtr, &li);
}

/* Configures the entry and its item: a new item size lays the list out
 * again, anything else only redraws it. */
int TListConfigEntry(TListWidget *wPtr, TListEntry *chPtr, int argc, Arg *argv, int flags, int forced) {
    int sizeChanged = 0;
    int code = Jux_EntryItemConfigure(wPtr->head.dispData.interp, wPtr->head.dispData.qvWin, (char *)chPtr, TListEntryConfigSpecs, chPtr->item, argc, argv, flags,
                                     forced, &sizeChanged);
    if (sizeChanged) {
        TListEntrySized(wPtr, chPtr);
        ScheduleTListResize(wPtr);
    } else if (code == ZEL_OK) {
        ScheduleTListRedraw(wPtr);
    }
    return code;
}

/* The entry takes its item's size; the bound on the entries' sizes
 * follows it while it can (a new largest size), and is given up when the
 * entry had the largest size and shrank (the next layout finds it). */
void TListEntrySized(TListWidget *wPtr, TListEntry *chPtr) {
    for (int axis = 0; axis < 2; axis++) {
        int old = chPtr->size[axis], size = chPtr->item->base.size[axis];
        if (size > wPtr->sizeBound[axis]) wPtr->sizeBound[axis] = size;
        else if (size < old && old >= wPtr->sizeBound[axis]) wPtr->boundValid = 0;
        chPtr->size[axis] = size;
    }
}

/* An unlinked entry is forgotten: the marks that named it clear, and the
 * largest size is measured again when it was one of the largest. */
static void ForgetEntry(TListWidget *wPtr, TListEntry *chPtr) {
    wPtr->freed++;
    if (chPtr->size[0] >= wPtr->sizeBound[0] || chPtr->size[1] >= wPtr->sizeBound[1]) wPtr->boundValid = 0;
    TListEntry **marks[] = {&wPtr->seeElem, &wPtr->anchor, &wPtr->active, &wPtr->dropSite, &wPtr->dragSite};
    for (TListEntry **mark : marks)
        if (*mark == chPtr) *mark = NULL;
}

/* Frees a forgotten entry with its item; hiding a window item runs its
 * window's bindings, which find the list without it. */
static void ReleaseEntry(TListWidget *wPtr, TListEntry *chPtr) {
    if (chPtr->item != NULL) {
        if (chPtr->item->base.diTypePtr->type == JUX_TYPE_WINDOW) Jux_DropWindowItem(&wPtr->mappedWindows, chPtr->item);
        Jux_FreeItem(chPtr->item);
    }
    Qv_FreeOptions(TListEntryConfigSpecs, (char *)chPtr, wPtr->head.dispData.display, 0);
    Zel_MemFree(chPtr);
}

/* Frees an unlinked entry; the marks that named it clear (the entry to
 * bring into view has moved to a neighbour already, TListDeleteRange). */
void TListFreeEntry(TListWidget *wPtr, TListEntry *chPtr) {
    ForgetEntry(wPtr, chPtr);
    ReleaseEntry(wPtr, chPtr);
}

/* Unlinks and frees the entries at indices from .. to (within the list);
 * whether any went (none when to is below from).  The entry to bring into
 * view, when it goes, moves to the entry after the range, or when there
 * is none to the one before it.  The walk costs the entries deleted.  The
 * entries all leave the list before the first is freed: freeing a window
 * entry runs its window's bindings, which may change the list. */
int TListDeleteRange(TListWidget *wPtr, int from, int to) {
    int count = to - from + 1;
    if (count <= 0) return 0;
    int seeGoes = wPtr->seeElem != NULL && TListIndexOf(wPtr, wPtr->seeElem) >= from &&
                  TListIndexOf(wPtr, wPtr->seeElem) <= to;
    TListEntry *few[16], **gone = count <= 16 ? few : (TListEntry **)Zel_MemAlloc((long)sizeof(TListEntry *) * count);
    Jux_ListIterator li;
    IteratorAt(wPtr, from, &li);
    TListIndexRemove(wPtr, from, count);
    for (int i = 0; i < count; i++) {
        gone[i] = (TListEntry *)li.curr;
        Jux_ListDeleteCurrent(&tlistListInfo, &wPtr->entList, &li);
        ForgetEntry(wPtr, gone[i]);
        Jux_ListNext(&tlistListInfo, &wPtr->entList, &li);
    }
    if (seeGoes) /* the list is in step with the array again */
        wPtr->seeElem = TListMarkAt(wPtr, from < wPtr->entList.numItems ? from : from - 1);
    for (int i = 0; i < count; i++) ReleaseEntry(wPtr, gone[i]);
    if (gone != few) Zel_MemFree(gone);
    return 1;
}

extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("tlist", Jux_TListCmd);
}
