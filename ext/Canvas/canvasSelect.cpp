/*
 * Focus, the insertion cursor and the selection of text-bearing items.
 * The canvas keeps the shared state in its QvCanvasTextInfo and runs the
 * subcommands "focus", "icursor", "index", "insert", "dchars" and
 * "select"; the item types that hold text supply the index, cursor,
 * selection, insert and delete procedures, and items of types without
 * them are passed over.  The canvas exports the selected text as PRIMARY.
 */
#include <stddef.h>
#include <string.h>
#include "canvasInt.h"

static void CanvasBlinkProc(void *clientData);
static void CanvasLostSelection(void *clientData);

/* The first item tagOrId names whose type has an index procedure and the
 * procedure at otherSlot of the type record too. */
static QvCanvasItem *FirstIndexable(CanvasWidget *canvas, Arg tagOrId, size_t otherSlot) {
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(tagOrId), &search); item != NULL;
         item = CanvasSearchNext(&search))
        if (item->typePtr->indexProc != NULL && *(void **)((char *)item->typePtr + otherSlot) != NULL) return item;
    return NULL;
}

#define SLOT(name) offsetof(QvCanvasItemType, name)

/* Damages the focus item, when there is one. */
static void DamageFocusItem(CanvasWidget *canvas) {
    if (canvas->textInfo.focusItemPtr != NULL) CanvasDamageItem(canvas, canvas->textInfo.focusItemPtr);
}

/* "focus ?tagOrId?". */
int CanvasFocusCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    QvCanvasTextInfo *info = &canvas->textInfo;
    if (argc == 2) {
        if (info->focusItemPtr != NULL) Zel_IntResults(interp, 1, 0, info->focusItemPtr->id);
        return ZEL_OK;
    }
    if (info->gotFocus) DamageFocusItem(canvas);
    if (*LangValueToString(argv[2]) == '\0') {
        info->focusItemPtr = NULL;
        return ZEL_OK;
    }
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search); item != NULL;
         item = CanvasSearchNext(&search))
        if (item->typePtr->icursorProc != NULL) {
            info->focusItemPtr = item;
            if (info->gotFocus) CanvasDamageItem(canvas, item);
            break;
        }
    return ZEL_OK;
}

/* "icursor", "insert" and "dchars": each item named with the procedures. */
int CanvasEditCmd(CanvasWidget *canvas, LangInterp *interp, int which, int argc, Arg *argv) {
    size_t slot = which == CANVAS_EDIT_ICURSOR ? SLOT(icursorProc)
                  : which == CANVAS_EDIT_INSERT ? SLOT(insertProc) : SLOT(dCharsProc);
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search); item != NULL;
         item = CanvasSearchNext(&search)) {
        QvCanvasItemType *type = item->typePtr;
        if (type->indexProc == NULL || *(void **)((char *)type + slot) == NULL) continue;
        int first, last;
        if (type->indexProc(interp, canvas, item, argv[3], &first) != ZEL_OK) return ZEL_ERROR;
        last = first;
        if (which == CANVAS_EDIT_DCHARS && argc == 5 &&
            type->indexProc(interp, canvas, item, argv[4], &last) != ZEL_OK)
            return ZEL_ERROR;
        if (which == CANVAS_EDIT_ICURSOR) {
            type->icursorProc(canvas, item, first);
            if (item == canvas->textInfo.focusItemPtr && canvas->textInfo.cursorOn) CanvasDamageItem(canvas, item);
            continue;
        }
        CanvasDamageItem(canvas, item);
        if (which == CANVAS_EDIT_INSERT)
            type->insertProc(canvas, item, first, (char *)LangValueToString(argv[4]));
        else
            type->dCharsProc(canvas, item, first, last);
        CanvasDamageItem(canvas, item);
    }
    return ZEL_OK;
}

/* "index tagOrId string". */
int CanvasIndexCmd(CanvasWidget *canvas, LangInterp *interp, Arg *argv) {
    QvCanvasItem *item = FirstIndexable(canvas, argv[2], SLOT(indexProc));
    if (item == NULL) {
        Zel_AppendToResult(interp, "can't find an indexable item \"", LangValueToString(argv[2]), "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    int index;
    if (item->typePtr->indexProc(interp, canvas, item, argv[3], &index) != ZEL_OK) return ZEL_ERROR;
    Zel_IntResults(interp, 1, 0, index);
    return ZEL_OK;
}

/* Extends the selection from the anchor to index in item.  Claiming
 * PRIMARY tells its previous owner, whose script may delete the item or
 * destroy the canvas: then nothing more is done. */
static void CanvasSelectTo(CanvasWidget *canvas, QvCanvasItem *item, int index) {
    QvCanvasTextInfo *info = &canvas->textInfo;
    if (info->selItemPtr == NULL) {
        CanvasHoldItems(canvas);
        Qv_OwnSelection(canvas->head.window, QV_XA_PRIMARY, CanvasLostSelection, canvas);
        int gone = item->dead || canvas->head.window == NULL;
        CanvasReleaseItems(canvas);
        if (gone) return;
    }
    int oldFirst = info->selectFirst, oldLast = info->selectLast;
    QvCanvasItem *oldSel = info->selItemPtr;
    if (oldSel != NULL && oldSel != item) CanvasDamageItem(canvas, oldSel);
    info->selItemPtr = item;
    if (info->anchorItemPtr != item) {
        info->anchorItemPtr = item;
        info->selectAnchor = index;
    }
    if (index < info->selectAnchor) {
        info->selectFirst = index;
        info->selectLast = info->selectAnchor - 1;
    } else {
        info->selectFirst = info->selectAnchor;
        info->selectLast = index;
    }
    if (info->selectFirst != oldFirst || info->selectLast != oldLast || item != oldSel) CanvasDamageItem(canvas, item);
}

enum { SELECT_ADJUST, SELECT_CLEAR, SELECT_FROM, SELECT_ITEM, SELECT_TO };
static const QvWord selectOptions[] = {{"adjust", 0}, {"clear", 0}, {"from", 0}, {"item", 0}, {"to", 0}, {NULL, 0}};
static const struct {
    int count;
    const char *usage;
} selectUsages[] = {
    {5, "select adjust tagOrId index"}, {3, "select clear"}, {5, "select from tagOrId index"},
    {3, "select item"}, {5, "select to tagOrId index"},
};

/* "select option ?tagOrId? ?arg?". */
int CanvasSelectCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    QvCanvasTextInfo *info = &canvas->textInfo;
    QvCanvasItem *item = NULL;
    int index = 0;
    if (argc >= 4) {
        item = FirstIndexable(canvas, argv[3], SLOT(selectionProc));
        if (item == NULL) {
            Zel_AppendToResult(interp, "can't find an indexable and selectable item \"", LangValueToString(argv[3]),
                               "\"", (char *)NULL);
            return ZEL_ERROR;
        }
    }
    if (argc == 5 && item->typePtr->indexProc(interp, canvas, item, argv[4], &index) != ZEL_OK) return ZEL_ERROR;
    const char *option = LangValueToString(argv[2]);
    int which = QvLookupWord(option, selectOptions, -1, 0);
    if (which < 0) {
        Zel_AppendToResult(interp, "bad select option \"", option, "\": must be adjust, clear, from, item, or to",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    if (argc != selectUsages[which].count) return QvClassicWrongArgs(interp, argv, selectUsages[which].usage);
    switch (which) {
    case SELECT_ADJUST:
        if (item == info->selItemPtr)
            info->selectAnchor = index < (info->selectFirst + info->selectLast) / 2 ? info->selectLast + 1
                                                                                     : info->selectFirst;
        CanvasSelectTo(canvas, item, index);
        break;
    case SELECT_CLEAR:
        if (info->selItemPtr != NULL) {
            CanvasDamageItem(canvas, info->selItemPtr);
            info->selItemPtr = NULL;
        }
        break;
    case SELECT_FROM:
        info->anchorItemPtr = item;
        info->selectAnchor = index;
        break;
    case SELECT_ITEM:
        if (info->selItemPtr != NULL) Zel_IntResults(interp, 1, 0, info->selItemPtr->id);
        break;
    default: CanvasSelectTo(canvas, item, index); break;
    }
    return ZEL_OK;
}

/* PRIMARY for STRING: the selected item's text from offset, or -1. */
int CanvasFetchSelection(void *clientData, int offset, char *buffer, int maxBytes) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    QvCanvasItem *item = canvas->textInfo.selItemPtr;
    if (item == NULL || item->typePtr->selectionProc == NULL) return -1;
    return item->typePtr->selectionProc(canvas, item, offset, buffer, maxBytes);
}

/* Another owner took the selection: nothing is selected any more. */
static void CanvasLostSelection(void *clientData) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    if (canvas->textInfo.selItemPtr != NULL) CanvasDamageItem(canvas, canvas->textInfo.selItemPtr);
    canvas->textInfo.selItemPtr = NULL;
}

/* The canvas window gained or lost the keyboard focus: the cursor starts
 * or stops blinking and the ring changes colour. */
void CanvasFocusProc(CanvasWidget *canvas, int gotFocus) {
    QvCanvasTextInfo *info = &canvas->textInfo;
    Zel_DeleteTimerHandler(canvas->insertBlinkHandler);
    canvas->insertBlinkHandler = 0;
    info->gotFocus = info->cursorOn = gotFocus ? 1 : 0;
    if (gotFocus && canvas->insertOffTime != 0)
        canvas->insertBlinkHandler = Zel_CreateTimerHandler(canvas->insertOnTime, CanvasBlinkProc, canvas);
    DamageFocusItem(canvas);
    if (canvas->highlightWidth > 0) {
        canvas->flags |= CANVAS_REDRAW_BORDERS;
        CanvasScheduleRedraw(canvas);
    }
}

/* The cursor blink timer: turns the cursor over and damages the focus item. */
static void CanvasBlinkProc(void *clientData) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    QvCanvasTextInfo *info = &canvas->textInfo;
    canvas->insertBlinkHandler = 0;
    if (!info->gotFocus || canvas->insertOffTime == 0) return;
    info->cursorOn = !info->cursorOn;
    canvas->insertBlinkHandler = Zel_CreateTimerHandler(info->cursorOn ? canvas->insertOnTime : canvas->insertOffTime,
                                                        CanvasBlinkProc, canvas);
    DamageFocusItem(canvas);
}

/* The selection handler, installed at creation. */
void CanvasInstallSelHandler(CanvasWidget *canvas) {
    Qv_CreateSelHandler(canvas->head.window, QV_XA_PRIMARY, QV_XA_STRING, CanvasFetchSelection, canvas, QV_XA_STRING);
}
