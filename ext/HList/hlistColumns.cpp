/*
 * The hierarchical list's columns: every entry has one cell per column,
 * column 0 holding its main item; every column has a header whose item
 * the header row shows; an entry may carry an indicator item.  The four
 * subcommands "item", "column", "header" and "indicator" each dispatch a
 * second word over their own table.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "HList.h"

#define H(field) ((int)offsetof(HListHeader, field))
static Qv_ConfigSpec HListHeaderConfigSpecs[] = {
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "headerBorderWidth", "BorderWidth", "2", H(borderWidth), 0, NULL},
    {QV_OPT_BORDER, "-headerbackground", "headerBackground", "Background", "SystemButtonFace", H(background),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-headerbackground", "headerBackground", "Background", "White", H(background),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_RELIEF, "-relief", "headerRelief", "Relief", "raised", H(relief), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* One cell per column, each {1, itself, chPtr, no item, -1}; a
 * one-column entry uses the cell it holds itself. */
HListColumn *HListAllocColumns(HListWidget *wPtr, HListEntry *chPtr) {
    HListColumn *col = chPtr != NULL && wPtr->numColumns == 1
                           ? chPtr->size
                           : (HListColumn *)Zel_MemAlloc((int)sizeof(HListColumn) * wPtr->numColumns);
    for (int i = 0; i < wPtr->numColumns; i++) {
        col[i].kind = HLIST_KIND_COLUMN;
        col[i].self = &col[i];
        col[i].entry = chPtr;
        col[i].iPtr = NULL;
        col[i].width = -1;
    }
    return col;
}

/* ---- argument parsing ---- */

/* Leaves Column "arg" does not exist; returns ZEL_ERROR. */
static int NoColumn(LangInterp *interp, Arg arg) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "Column \"", LangValueToString(arg), "\" does not exist", (char *)NULL);
    return ZEL_ERROR;
}

/* A column number in range, else the message. */
static int GetColumn(LangInterp *interp, HListWidget *wPtr, Arg arg, int *column) {
    if (Zel_ArgToInt(interp, arg, column) != ZEL_OK) return ZEL_ERROR;
    if (*column < 0 || *column >= wPtr->numColumns) return NoColumn(interp, arg);
    return ZEL_OK;
}

/* The entry argv[0] and its column argv[1]; needItem wants a cell item. */
static HListEntry *HListGetEntryColumn(LangInterp *interp, HListWidget *wPtr, Arg *argv, int *column,
                                       int needItem) {
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(argv[0]));
    if (chPtr == NULL || GetColumn(interp, wPtr, argv[1], column) != ZEL_OK) return NULL;
    if (needItem && chPtr->col[*column].iPtr == NULL) {
        Zel_AppendToResult(interp, "entry \"", LangValueToString(argv[0]), "\" does not have an item at column ",
                           LangValueToString(argv[1]), (char *)NULL);
        return NULL;
    }
    return chPtr;
}

/* The header of column arg; needItem wants one with an item. */
static HListHeader *HListGetHeader(LangInterp *interp, HListWidget *wPtr, Arg arg, int needItem) {
    int column;
    if (GetColumn(interp, wPtr, arg, &column) != ZEL_OK) return NULL;
    HListHeader *hPtr = wPtr->headers[column];
    if (needItem && hPtr->iPtr == NULL) {
        Zel_AppendToResult(interp, "Column \"", LangValueToString(arg), "\" does not have a header", (char *)NULL);
        return NULL;
    }
    return hPtr;
}

/* The entry arg; needItem wants one with an indicator. */
static HListEntry *GetIndicatorEntry(LangInterp *interp, HListWidget *wPtr, Arg arg, int needItem) {
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(arg));
    if (chPtr != NULL && needItem && chPtr->indicator == NULL) {
        Zel_AppendToResult(interp, "entry \"", LangValueToString(arg), "\" does not have an indicator",
                           (char *)NULL);
        return NULL;
    }
    return chPtr;
}

/* Makes an item of the type the options choose; NULL with the message.
 * argc counts option words only. */
static Jux_DItem *NewItem(LangInterp *interp, HListWidget *wPtr, int argc, Arg *argv, void *owner) {
    if (argc % 2) {
        Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing", (char *)NULL);
        return NULL;
    }
    Jux_DItemType *type = HListOptionItemType(interp, wPtr, argc, argv);
    if (type == NULL) return NULL;
    Jux_DItem *iPtr = Jux_CreateItem(&wPtr->head.dispData, type->name);
    if (iPtr == NULL) return NULL;
    iPtr->base.clientData = owner;
    if (type->type == JUX_TYPE_WINDOW && owner != NULL && *(int *)owner != HLIST_KIND_COLUMN)
        wPtr->flags |= HLIST_REDRAW_HEADER_WINDOWS;
    return iPtr;
}

/* The entry's row changed size: measure it again. */
static void EntryChanged(HListWidget *wPtr, HListEntry *chPtr) {
    HListMarkEntryDirty(chPtr);
    HListResizeWhenIdle(wPtr);
}

/* Puts iPtr (or none) into *slot and frees the item it held.  The old item
 * leaves the slot before its window hides: the window's unmap binding may
 * delete the slot's entry, so the caller touches nothing of it after. */
static void ReplaceItem(HListWidget *wPtr, Jux_DItem **slot, Jux_DItem *iPtr) {
    Jux_DItem *old = *slot;
    *slot = iPtr;
    HListDropItem(wPtr, old);
}

/* item create and indicator create: a new item for *slot, configured
 * with all the options; only a configured item replaces the old one. */
static int InstallItem(LangInterp *interp, HListWidget *wPtr, HListEntry *chPtr, Jux_DItem **slot, void *owner,
                       int argc, Arg *argv) {
    Jux_DItem *iPtr = NewItem(interp, wPtr, argc, argv, owner);
    if (iPtr == NULL) return ZEL_ERROR;
    if (Jux_ConfigureItem(iPtr, argc, argv, 0) != ZEL_OK) {
        Jux_FreeItem(iPtr);
        return ZEL_ERROR;
    }
    EntryChanged(wPtr, chPtr);
    ReplaceItem(wPtr, slot, iPtr);
    return ZEL_OK;
}

/* Shared by item and indicator configure: list, describe or apply. */
static int ConfigureOneItem(LangInterp *interp, HListWidget *wPtr, HListEntry *chPtr, Jux_DItem *iPtr, int argc,
                            Arg *argv) {
    Qv_ConfigSpec *specs = iPtr->base.diTypePtr->itemConfigSpecs;
    if (argc <= 1)
        return Qv_ConfigureInfo(interp, wPtr->head.dispData.qvWin, specs, (char *)iPtr,
                                argc == 1 ? LangValueToString(argv[0]) : NULL, 0);
    EntryChanged(wPtr, chPtr);
    return Jux_ConfigureItem(iPtr, argc, argv, QV_OPTF_ARGV_ONLY);
}

/* ---- item ---- */

/* item cget entryPath column option */
static int HListItemCgetCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column;
    HListEntry *chPtr = HListGetEntryColumn(interp, wPtr, argv, &column, 1);
    if (chPtr == NULL) return ZEL_ERROR;
    Jux_DItem *iPtr = chPtr->col[column].iPtr;
    return Qv_ConfigureValue(interp, wPtr->head.dispData.qvWin, iPtr->base.diTypePtr->itemConfigSpecs, (char *)iPtr,
                             LangValueToString(argv[2]), 0);
}

/* item configure entryPath column ?option? ?value ...? */
static int HListItemConfigureCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column;
    HListEntry *chPtr = HListGetEntryColumn(interp, wPtr, argv, &column, 1);
    if (chPtr == NULL) return ZEL_ERROR;
    return ConfigureOneItem(interp, wPtr, chPtr, chPtr->col[column].iPtr, argc - 2, argv + 2);
}

/* item create entryPath column ?option value ...?: column 0 may be replaced too. */
static int HListItemCreateCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column;
    HListEntry *chPtr = HListGetEntryColumn(interp, wPtr, argv, &column, 0);
    if (chPtr == NULL) return ZEL_ERROR;
    HListColumn *cell = &chPtr->col[column];
    return InstallItem(interp, wPtr, chPtr, &cell->iPtr, cell, argc - 2, argv + 2);
}

/* item delete entryPath column: column 0 keeps its item. */
static int HListItemDeleteCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column;
    HListEntry *chPtr = HListGetEntryColumn(interp, wPtr, argv, &column, 1);
    if (chPtr == NULL) return ZEL_ERROR;
    if (column == 0) {
        Zel_AppendToResult(interp, "Cannot delete item at column 0", (char *)NULL);
        return ZEL_ERROR;
    }
    EntryChanged(wPtr, chPtr);
    ReplaceItem(wPtr, &chPtr->col[column].iPtr, NULL);
    return ZEL_OK;
}

/* item exists entryPath column: 1 when the cell holds an item. */
static int HListItemExistsCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column;
    HListEntry *chPtr = HListGetEntryColumn(interp, wPtr, argv, &column, 0);
    if (chPtr == NULL) return ZEL_ERROR;
    Zel_IntResults(interp, 1, 0, chPtr->col[column].iPtr != NULL);
    return ZEL_OK;
}

static Jux_SubCmdRow HListItemSubCmds[] = {
    {JUX_DEFAULT_LEN, "cget", 3, 3, HListItemCgetCmd, "entryPath column option", NULL},
    {JUX_DEFAULT_LEN, "configure", 2, JUX_VAR_ARGS, HListItemConfigureCmd, "entryPath column ?option? ?value ...?",
     NULL},
    {JUX_DEFAULT_LEN, "create", 2, JUX_VAR_ARGS, HListItemCreateCmd, "entryPath column ?option value ...?", NULL},
    {JUX_DEFAULT_LEN, "delete", 2, 2, HListItemDeleteCmd, "entryPath column", NULL},
    {JUX_DEFAULT_LEN, "exists", 2, 2, HListItemExistsCmd, "entryPath column", NULL},
};
static const Jux_CmdInfo HListItemCmdInfo = {5, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* The second word dispatches with the first as the command word. */
static int Dispatch2(const Jux_CmdInfo *info, Jux_SubCmdRow *rows, void *cd, LangInterp *interp, int argc,
                     Arg *argv) {
    return Jux_DispatchSubCmd(info, rows, cd, interp, argc + 1, argv - 1);
}

/* item cget|configure|create|delete|exists ... */
int HListItemCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return Dispatch2(&HListItemCmdInfo, HListItemSubCmds, cd, interp, argc, argv);
}

/* ---- column ---- */

/* column width column ?-char? ?size?: a width asked for, in pixels or in x
 * scroll units, is held to 0 .. JUX_MAX_PIXELS, so that the columns' sum
 * never wraps. */
static int HListColumnWidthCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int column, width;
    if (GetColumn(interp, wPtr, argv[0], &column) != ZEL_OK) return ZEL_ERROR;
    if (argc == 1) {
        HListMeasureNow(wPtr);
        Zel_IntResults(interp, 1, 0, wPtr->actualSize[column].width);
        return ZEL_OK;
    }
    const char *value = LangValueToString(argv[argc - 1]);
    if (argc == 3 && strcmp(LangValueToString(argv[1]), "-char") != 0)
        return JuxHostWrongArgs(interp, argc + 3, argv - 3, 3, "column ?-char? ?size?");
    if (value[0] == '\0') {
        width = -1;
    } else if (argc == 2) {
        if (Qv_GetPixels(interp, wPtr->head.dispData.qvWin, value, &width) != ZEL_OK) return ZEL_ERROR;
        width = Jux_ClampPixels(width);
    } else {
        int count;
        if (Zel_ArgToInt(interp, argv[2], &count) != ZEL_OK) return ZEL_ERROR;
        width = Jux_ClampPixels((long long)count * wPtr->scrollUnit[0]);
    }
    if (wPtr->reqSize[column].width == width) return ZEL_OK;
    wPtr->reqSize[column].width = width;
    if (width != wPtr->actualSize[column].width) {
        wPtr->flags |= HLIST_ALL_SUBWINDOWS;
        HListResizeWhenIdle(wPtr);
    }
    return ZEL_OK;
}

static Jux_SubCmdRow HListColumnSubCmds[] = {
    {JUX_DEFAULT_LEN, "width", 1, 3, HListColumnWidthCmd, "column ?-char? ?size?", NULL},
};
static const Jux_CmdInfo HListColumnCmdInfo = {1, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* column width ... */
int HListColumnCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return Dispatch2(&HListColumnCmdInfo, HListColumnSubCmds, cd, interp, argc, argv);
}

/* ---- header ---- */

/* One header a column with its defaults, made with the widget; ZEL_ERROR with
 * the message when the defaults fail. */
int HListCreateHeaders(LangInterp *interp, HListWidget *wPtr) {
    wPtr->headers = (HListHeader **)Zel_MemAlloc((int)sizeof(HListHeader *) * wPtr->numColumns);
    for (int i = 0; i < wPtr->numColumns; i++) {
        HListHeader *hPtr = (HListHeader *)Zel_MemAlloc(sizeof(HListHeader));
        hPtr->kind = HLIST_KIND_HEADER;
        hPtr->self = hPtr;
        hPtr->wPtr = wPtr;
        hPtr->borderWidth = 2;
        wPtr->headers[i] = hPtr;
        if (Qv_ConfigureWidget(interp, wPtr->headerWin, HListHeaderConfigSpecs, 0, NULL, (char *)hPtr, 0) != ZEL_OK)
            return ZEL_ERROR;
        Qv_SetBackgroundFromBorder(wPtr->headerWin, hPtr->background);
    }
    wPtr->flags |= HLIST_HEADER_DIRTY;
    return ZEL_OK;
}

/* Frees the headers with their items and options. */
void HListFreeHeaders(HListWidget *wPtr) {
    if (wPtr->headers == NULL) return;
    for (int i = 0; i < wPtr->numColumns; i++) {
        HListHeader *hPtr = wPtr->headers[i];
        if (hPtr == NULL) continue;
        HListDropItem(wPtr, hPtr->iPtr);
        Qv_FreeOptions(HListHeaderConfigSpecs, (char *)hPtr, wPtr->head.dispData.display, 0);
        Zel_MemFree(hPtr);
    }
    Zel_MemFree(wPtr->headers);
    wPtr->headers = NULL;
}

/* Holds the header's border width to 0 .. JUX_MAX_PIXELS after a configure
 * (also one that failed part-way), so that the row's height never wraps. */
static void ClampHeader(HListHeader *hPtr) { hPtr->borderWidth = Jux_ClampPixels(hPtr->borderWidth); }

/* The header row is measured again. */
static void HeadersChanged(HListWidget *wPtr) {
    wPtr->flags |= HLIST_HEADER_DIRTY;
    HListResizeWhenIdle(wPtr);
}

/* header cget column option: the header's or its item's option. */
static int HListHeaderCgetCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListHeader *hPtr = HListGetHeader(interp, wPtr, argv[0], 1);
    if (hPtr == NULL) return ZEL_ERROR;
    return Jux_EntryItemCget(interp, wPtr->head.dispData.qvWin, (char *)hPtr, HListHeaderConfigSpecs, hPtr->iPtr,
                             LangValueToString(argv[1]), 0);
}

/* header configure column ?option? ?value ...? */
static int HListHeaderConfigureCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListHeader *hPtr = HListGetHeader(interp, wPtr, argv[0], 1);
    if (hPtr == NULL) return ZEL_ERROR;
    if (argc <= 2)
        return Jux_EntryItemConfigureInfo(interp, wPtr->head.dispData.qvWin, (char *)hPtr, HListHeaderConfigSpecs,
                                          hPtr->iPtr, argc == 2 ? LangValueToString(argv[1]) : NULL, 0);
    int sizeChanged = 0, borderWidth = hPtr->borderWidth;
    int code = Jux_EntryItemConfigure(wPtr->head.dispData.interp, wPtr->head.dispData.qvWin, (char *)hPtr, HListHeaderConfigSpecs, hPtr->iPtr, argc - 1, argv + 1,
                                     QV_OPTF_ARGV_ONLY, 0, &sizeChanged);
    ClampHeader(hPtr);
    if (sizeChanged || hPtr->borderWidth != borderWidth) HeadersChanged(wPtr);
    return code;
}

/* header create column ?option value ...?: the new item stays even when its
 * options fail, measured by those it holds. */
static int HListHeaderCreateCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListHeader *hPtr = HListGetHeader(interp, wPtr, argv[0], 0);
    if (hPtr == NULL) return ZEL_ERROR;
    Jux_DItem *iPtr = NewItem(interp, wPtr, argc - 1, argv + 1, hPtr);
    if (iPtr == NULL) return ZEL_ERROR;
    while (hPtr->iPtr != NULL) ReplaceItem(wPtr, &hPtr->iPtr, NULL); /* what a binding put there goes too */
    if (wPtr->head.dispData.qvWin == NULL) { /* the old window's binding destroyed the list */
        Jux_FreeItem(iPtr);
        return ZEL_OK;
    }
    hPtr->iPtr = iPtr;
    int sizeChanged = 0;
    int code = Jux_EntryItemConfigure(wPtr->head.dispData.interp, wPtr->head.dispData.qvWin, (char *)hPtr, HListHeaderConfigSpecs, iPtr, argc - 1, argv + 1, 0, 1,
                                     &sizeChanged);
    ClampHeader(hPtr);
    HeadersChanged(wPtr);
    return code;
}

/* header delete column */
static int HListHeaderDeleteCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListHeader *hPtr = HListGetHeader(interp, wPtr, argv[0], 1);
    if (hPtr == NULL) return ZEL_ERROR;
    ReplaceItem(wPtr, &hPtr->iPtr, NULL);
    HeadersChanged(wPtr);
    return ZEL_OK;
}

/* header exist column: 1 when the header has an item. */
static int HListHeaderExistCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListHeader *hPtr = HListGetHeader(interp, (HListWidget *)cd, argv[0], 0);
    if (hPtr == NULL) return ZEL_ERROR;
    Zel_IntResults(interp, 1, 0, hPtr->iPtr != NULL);
    return ZEL_OK;
}

/* header size column: the item's width and height. */
static int HListHeaderSizeCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListHeader *hPtr = HListGetHeader(interp, (HListWidget *)cd, argv[0], 1);
    if (hPtr == NULL) return ZEL_ERROR;
    Zel_IntResults(interp, 2, 0, hPtr->iPtr->base.size[0], hPtr->iPtr->base.size[1]);
    return ZEL_OK;
}

static Jux_SubCmdRow HListHeaderSubCmds[] = {
    {JUX_DEFAULT_LEN, "cget", 2, 2, HListHeaderCgetCmd, "column option", NULL},
    {JUX_DEFAULT_LEN, "configure", 1, JUX_VAR_ARGS, HListHeaderConfigureCmd, "column ?option? ?value ...?", NULL},
    {JUX_DEFAULT_LEN, "create", 1, JUX_VAR_ARGS, HListHeaderCreateCmd, "column ?option value ...?", NULL},
    {JUX_DEFAULT_LEN, "delete", 1, 1, HListHeaderDeleteCmd, "column", NULL},
    {JUX_DEFAULT_LEN, "exist", 1, 1, HListHeaderExistCmd, "column", NULL},
    {JUX_DEFAULT_LEN, "size", 1, 1, HListHeaderSizeCmd, "column", NULL},
};
static const Jux_CmdInfo HListHeaderCmdInfo = {6, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* header cget|configure|create|delete|exist|size ... */
int HListHeaderCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return Dispatch2(&HListHeaderCmdInfo, HListHeaderSubCmds, cd, interp, argc, argv);
}

/* ---- indicator ---- */

/* indicator cget entryPath option */
static int HListIndicatorCgetCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = GetIndicatorEntry(interp, wPtr, argv[0], 1);
    if (chPtr == NULL) return ZEL_ERROR;
    Jux_DItem *iPtr = chPtr->indicator;
    return Qv_ConfigureValue(interp, wPtr->head.dispData.qvWin, iPtr->base.diTypePtr->itemConfigSpecs, (char *)iPtr,
                             LangValueToString(argv[1]), 0);
}

/* indicator configure entryPath ?option? ?value ...? */
static int HListIndicatorConfigureCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = GetIndicatorEntry(interp, wPtr, argv[0], 1);
    if (chPtr == NULL) return ZEL_ERROR;
    return ConfigureOneItem(interp, wPtr, chPtr, chPtr->indicator, argc - 1, argv + 1);
}

/* indicator create entryPath ?option value ...? */
static int HListIndicatorCreateCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = GetIndicatorEntry(interp, wPtr, argv[0], 0);
    if (chPtr == NULL) return ZEL_ERROR;
    return InstallItem(interp, wPtr, chPtr, &chPtr->indicator, chPtr, argc - 1, argv + 1);
}

/* indicator delete entryPath */
static int HListIndicatorDeleteCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = GetIndicatorEntry(interp, wPtr, argv[0], 1);
    if (chPtr == NULL) return ZEL_ERROR;
    EntryChanged(wPtr, chPtr);
    ReplaceItem(wPtr, &chPtr->indicator, NULL);
    return ZEL_OK;
}

/* indicator exists entryPath: 1 when the entry has an indicator. */
static int HListIndicatorExistsCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListEntry *chPtr = GetIndicatorEntry(interp, (HListWidget *)cd, argv[0], 0);
    if (chPtr == NULL) return ZEL_ERROR;
    Zel_IntResults(interp, 1, 0, chPtr->indicator != NULL);
    return ZEL_OK;
}

/* indicator size entryPath: the indicator's width and height. */
static int HListIndicatorSizeCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListEntry *chPtr = GetIndicatorEntry(interp, (HListWidget *)cd, argv[0], 1);
    if (chPtr == NULL) return ZEL_ERROR;
    Zel_FormatResult(interp, "%d %d", chPtr->indicator->base.size[0], chPtr->indicator->base.size[1]);
    return ZEL_OK;
}

static Jux_SubCmdRow HListIndicatorSubCmds[] = {
    {JUX_DEFAULT_LEN, "cget", 2, 2, HListIndicatorCgetCmd, "entryPath option", NULL},
    {JUX_DEFAULT_LEN, "configure", 1, JUX_VAR_ARGS, HListIndicatorConfigureCmd, "entryPath ?option? ?value ...?",
     NULL},
    {JUX_DEFAULT_LEN, "create", 1, JUX_VAR_ARGS, HListIndicatorCreateCmd, "entryPath ?option value ...?", NULL},
    {JUX_DEFAULT_LEN, "delete", 1, 1, HListIndicatorDeleteCmd, "entryPath", NULL},
    {JUX_DEFAULT_LEN, "exists", 1, 1, HListIndicatorExistsCmd, "entryPath", NULL},
    {JUX_DEFAULT_LEN, "size", 1, 1, HListIndicatorSizeCmd, "entryPath", NULL},
};
static const Jux_CmdInfo HListIndicatorCmdInfo = {6, 1, JUX_VAR_ARGS, "?option? ?arg ...?"};

/* indicator cget|configure|create|delete|exists|size ... */
int HListIndicatorCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    return Dispatch2(&HListIndicatorCmdInfo, HListIndicatorSubCmds, cd, interp, argc, argv);
}
