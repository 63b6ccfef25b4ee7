/*
 * The canvas's items as the canvas core sees them: the list of item types,
 * the services the canvas offers its types (coordinate conversion and
 * parsing, the stipple origin, the "-tags" option), and the display list
 * with its ids, tags, searches and restacking.  A search keeps the item
 * before the current one, so callers may delete or relink what it returned
 * before asking for the next.
 */
#include <assert.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "canvasInt.h"
#include "qvWords.h"

Qv_Uid canvasAllUid, canvasCurrentUid;
static QvCanvasItemType *typeList;

/* ---- item types ---- */

/* Links the built-in types once and interns the two reserved tags. */
void InitCanvasItemTypes(void) {
    if (typeList != NULL) return;
    QvCanvasItemType *builtIn[] = {&QvRectangleType, &QvTextType, &QvLineType, &QvPolygonType, &QvImageType,
                                   &QvOvalType, &QvBitmapType, &QvArcType, &QvWindowType};
    for (int i = (int)(sizeof builtIn / sizeof builtIn[0]) - 1; i >= 0; i--) {
        builtIn[i]->nextPtr = typeList;
        typeList = builtIn[i];
    }
    canvasAllUid = Qv_InternString("all");
    canvasCurrentUid = Qv_InternString("current");
}

/* The first type of the list. */
QvCanvasItemType *Qv_GetCanvasItemTypes(void) {
    InitCanvasItemTypes();
    return typeList;
}

/* Puts typePtr first, in place of a type of the same name. */
void Qv_CreateCanvasItemType(QvCanvasItemType *typePtr) {
    InitCanvasItemTypes();
    for (QvCanvasItemType **link = &typeList; *link != NULL; link = &(*link)->nextPtr)
        if (strcmp((*link)->name, typePtr->name) == 0) {
            *link = (*link)->nextPtr;
            break;
        }
    typePtr->nextPtr = typeList;
    typeList = typePtr;
}

/* ---- services for item types ---- */

QvWindow *CanvasGetWindow(CanvasWidget *canvas) { return canvas->head.window; }

QvCanvasTextInfo *CanvasGetTextInfo(CanvasWidget *canvas) { return &canvas->textInfo; }

/* A canvas distance from an origin as a 16-bit pixel: halves away from
 * zero, clamped (NaN goes to 0). */
static short PixelOf(double d) {
    d = d > 0 ? d + 0.5 : d - 0.5;
    if (d > 32767.0) return 32767;
    if (d < -32768.0) return -32768;
    if (d != d) return 0;
    return (short)d;
}

/* The drawable point of a canvas point, rounded and clamped to short. */
void CanvasDrawableCoords(CanvasWidget *canvas, double x, double y, short *drawX, short *drawY) {
    *drawX = PixelOf(x - canvas->drawableXOrigin);
    *drawY = PixelOf(y - canvas->drawableYOrigin);
}

/* The window point of a canvas point, rounded and clamped to short. */
void CanvasWindowCoords(CanvasWidget *canvas, double x, double y, short *winX, short *winY) {
    *winX = PixelOf(x - canvas->xOrigin);
    *winY = PixelOf(y - canvas->yOrigin);
}

/* A coordinate given as a screen distance, in pixels; a bad text, or one
 * that is not a finite number, leaves *doublePtr alone and fails. */
int CanvasGetCoord(LangInterp *interp, CanvasWidget *canvas, Arg value, double *doublePtr) {
    double mm;
    const char *text = LangValueToString(value);
    if (Qv_GetScreenMM(interp, canvas->head.window, text, &mm) != ZEL_OK) return ZEL_ERROR;
    double pixels = mm * canvas->pixelsPerMM;
    if (pixels != pixels || pixels > CANVAS_COORD_LIMIT || pixels < -CANVAS_COORD_LIMIT) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad distance \"", text, "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    *doublePtr = pixels;
    return ZEL_OK;
}

/* Aligns gc's stipple with the canvas origin for the drawable in use. */
void CanvasSetStippleOrigin(CanvasWidget *canvas, GC gc) {
    XSetTSOrigin(canvas->head.display, gc, -canvas->drawableXOrigin, -canvas->drawableYOrigin);
}

/* The row of an item's option table that a typed option name means (its
 * leading "-" optional, an equal name first, else the first it begins),
 * or NULL; what the configuration engine then does with the name,
 * ambiguity included, is its own. */
static const Qv_ConfigSpec *ItemOptionRow(const Qv_ConfigSpec *specs, const char *name) {
    const char *word = name[0] == '-' ? name + 1 : name;
    const Qv_ConfigSpec *prefixed = NULL;
    for (const Qv_ConfigSpec *row = specs; word[0] != '\0' && row->type != QV_OPT_END; row++) {
        if (row->optionName == NULL) continue;
        const char *rowName = row->optionName[0] == '-' ? row->optionName + 1 : row->optionName;
        if (strcmp(rowName, word) == 0) return row;
        if (prefixed == NULL && QvWordIsPrefix(word, rowName, 1)) prefixed = row;
    }
    return prefixed;
}

/* 1 when the value given for the name is an empty text for a colour row
 * that allows none. */
static int EmptyColorValue(const Qv_ConfigSpec *specs, Arg name, Arg value) {
    if (value == NULL || LangValueIsUndef(value) || LangValueToString(value)[0] != '\0') return 0;
    const Qv_ConfigSpec *row = ItemOptionRow(specs, LangValueToString(name));
    return row != NULL && row->type == QV_OPT_COLOR && (row->flags & QV_OPTF_NULL_OK);
}

/* Frees a copy of the arguments, from the save stack. */
static void FreeArgCopy(pTHX_ void *copy) { Zel_MemFree(copy); }

/*
 * Qv_ConfigureWidget of an item's option/value pairs against its type's
 * table, for the canvas window: an empty colour for a row that allows
 * none (-fill, -outline, -background) is none, as an undefined value is
 * ("no fill", "no outline").  The engine's result and message.
 */
int CanvasConfigureItem(LangInterp *interp, CanvasWidget *canvas, Qv_ConfigSpec *specs, int argc, Arg *argv,
                        char *itemRecord, int flags) {
    int first = -1; /* the first value to replace */
    for (int i = 0; i + 1 < argc && first < 0; i += 2)
        if (EmptyColorValue(specs, argv[i], argv[i + 1])) first = i + 1;
    QvWindow *win = canvas->head.window;
    /* a value's get-magic may have destroyed the canvas: the caller's
     * CanvasItemGone reports it */
    if (win == NULL) return ZEL_OK;
    if (first < 0) return Qv_ConfigureWidget(interp, win, specs, argc, argv, itemRecord, flags);
    dTHX;
    ENTER;
    Arg *copy = (Arg *)Zel_MemAlloc((long)argc * (long)sizeof(Arg));
    SAVEDESTRUCTOR_X(FreeArgCopy, copy);
    memcpy(copy, argv, (size_t)argc * sizeof(Arg));
    for (int i = first; i < argc; i += 2)
        if (EmptyColorValue(specs, argv[i - 1], argv[i])) copy[i] = NULL;
    int result = Qv_ConfigureWidget(interp, win, specs, argc, copy, itemRecord, flags);
    LEAVE;
    return result;
}

/*
 * After an item's options were applied: 1 when the values' get-magic ran
 * a script that deleted the item or destroyed the canvas meanwhile, so
 * that its configure procedure must stop (ZEL_ERROR, with a message).  A
 * deleted item's type has released it already; it releases once more
 * what the options took since.
 */
int CanvasItemGone(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item) {
    if (!item->dead && canvas->head.window != NULL) return 0;
    if (item->dead) item->typePtr->deleteProc(canvas, item, canvas->head.display);
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, item->dead ? "item deleted while it was configured"
                                          : "canvas destroyed while configuring an item", (char *)NULL);
    return 1;
}

/* The usage error of a create procedure given too few arguments:
 * wrong # args: should be "<canvas> create <type> <usage>".  ZEL_ERROR. */
int CanvasCreateUsage(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, const char *usage) {
    ZelDynString words;
    Zel_DynStringInit(&words);
    Zel_DynStringAppend(&words, "create ", -1);
    Zel_DynStringAppend(&words, item->typePtr->name, -1);
    Zel_DynStringAppend(&words, " ", -1);
    Zel_DynStringAppend(&words, usage, -1);
    Arg path = LangNewStringValue(canvas->head.window->pathName);
    Zel_WrongArgsMessage(interp, 1, &path, Zel_DynStringValue(&words));
    Zel_ValueRefDecr(path);
    Zel_DynStringFree(&words);
    return ZEL_ERROR;
}

/* ---- tags ---- */

/* From this many tags on, an item indexes them: a table gives each tag
 * the index of its highest copy, and tagLower chains every copy to the
 * next lower one.  Asking whether the item has a tag, adding one and
 * taking one off then cost by the copies of the tags concerned, not by
 * all the tags (a script giving one item a tag at a time, or taking them
 * off one at a time, would pay with the square of the count). */
#define TAG_TABLE_MIN 16

/* Records that tagPtr[index], the item's new highest tag, is a copy of
 * its tag: the head of that tag's chain. */
static void IndexTag(QvCanvasItem *item, int index) {
    int isNew = 0;
    Zel_HashEntry *entry = Zel_CreateHashEntry(item->tagTable, (char *)item->tagPtr[index], &isNew);
    item->tagLower[index] = isNew ? -1 : (int)(intptr_t)Zel_GetHashValue(entry);
    Zel_SetHashValue(entry, (void *)(intptr_t)index);
}

/* Drops the item's tag index. */
static void DropTagTable(QvCanvasItem *item) {
    if (item->tagTable == NULL) return;
    Zel_DeleteHashTable(item->tagTable);
    Zel_MemFree(item->tagTable);
    Zel_MemFree(item->tagLower);
    item->tagTable = NULL;
    item->tagLower = NULL;
}

/* Indexes the item's tags afresh: when it has many, else none. */
static void RebuildTagTable(QvCanvasItem *item) {
    DropTagTable(item);
    if (item->numTags < TAG_TABLE_MIN) return;
    item->tagTable = (Zel_HashTable *)Zel_MemAlloc(sizeof(Zel_HashTable));
    Zel_InitHashTable(item->tagTable, ZEL_ONE_WORD_KEYS);
    item->tagLower = (int *)Zel_MemAlloc((long)item->tagSpace * (long)sizeof(int));
    for (int i = 0; i < item->numTags; i++) IndexTag(item, i);
}

/* The tag at the item's last index moves down to index (a copy taken
 * off left the gap): its chain, whose head that last index is, gets
 * index in its place, kept in descending order. */
static void MoveLastTag(QvCanvasItem *item, int index) {
    int last = item->numTags - 1;
    Qv_Uid tag = item->tagPtr[last];
    item->tagPtr[index] = tag;
    Zel_HashEntry *entry = Zel_FindHashEntry(item->tagTable, (char *)tag);
    int next = item->tagLower[last];
    if (next < index) {
        item->tagLower[index] = next;
        Zel_SetHashValue(entry, (void *)(intptr_t)index);
        return;
    }
    int above = next;
    while (item->tagLower[above] > index) above = item->tagLower[above];
    item->tagLower[index] = item->tagLower[above];
    item->tagLower[above] = index;
    Zel_SetHashValue(entry, (void *)(intptr_t)next);
}

/* Takes tag off an indexed item: its copies from the highest down, each
 * gap filled with the last tag (the first copy only when all is 0). */
static void UnindexTag(QvCanvasItem *item, Qv_Uid tag, int all) {
    Zel_HashEntry *entry = Zel_FindHashEntry(item->tagTable, (char *)tag);
    if (entry == NULL) return;
    for (;;) {
        int index = (int)(intptr_t)Zel_GetHashValue(entry), next = item->tagLower[index];
        if (index != item->numTags - 1) MoveLastTag(item, index);
        item->numTags--;
        if (next < 0) {
            Zel_DeleteHashEntry(entry);
            return;
        }
        Zel_SetHashValue(entry, (void *)(intptr_t)next);
        if (!all) return;
    }
}

/* Releases the item's tag array (unless it is the head's own space) and
 * its tag table; the record itself is the caller's. */
void CanvasFreeTags(QvCanvasItem *item) {
    if (item->tagPtr != item->staticTagSpace) Zel_MemFree(item->tagPtr);
    item->tagPtr = item->staticTagSpace;
    item->numTags = 0;
    item->tagSpace = 3;
    DropTagTable(item);
}

/* Gives the item a tag array of newSpace entries, its tags (and their
 * index) kept. */
static void GrowTags(QvCanvasItem *item, int newSpace) {
    Qv_Uid *tags = (Qv_Uid *)Zel_MemAlloc((long)newSpace * (long)sizeof(Qv_Uid));
    memcpy(tags, item->tagPtr, (size_t)item->numTags * sizeof(Qv_Uid));
    if (item->tagPtr != item->staticTagSpace) Zel_MemFree(item->tagPtr);
    item->tagPtr = tags;
    item->tagSpace = newSpace;
    if (item->tagLower != NULL) {
        int *lower = (int *)Zel_MemAlloc((long)newSpace * (long)sizeof(int));
        memcpy(lower, item->tagLower, (size_t)item->numTags * sizeof(int));
        Zel_MemFree(item->tagLower);
        item->tagLower = lower;
    }
}

/* "-tags": the list replaces all the item's tags, order and repeats kept. */
static int CanvasTagsParseProc(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int) {
    QvCanvasItem *item = (QvCanvasItem *)widgRec;
    int count;
    Arg *elements;
    LangFreeProc *release = NULL;
    if (LangValueVector(interp, value, &count, &elements, &release) != ZEL_OK) return ZEL_ERROR;
    if (count > item->tagSpace) GrowTags(item, count);
    item->numTags = count;
    for (int i = 0; i < count; i++) item->tagPtr[i] = Qv_InternString(LangValueToString(elements[i]));
    if (release != NULL) release(count, elements);
    RebuildTagTable(item);
    return ZEL_OK;
}

/* The -tags option's value: the item's tags as a list. */
static Arg CanvasTagsPrintProc(void *, QvWindow *, char *widgRec, int, Zel_FreeProc **) {
    QvCanvasItem *item = (QvCanvasItem *)widgRec;
    if (item->numTags == 0) return NULL;
    if (item->numTags == 1) return LangNewStringValue(item->tagPtr[0]);
    Arg *vector = LangAllocVec(item->numTags);
    for (int i = 0; i < item->numTags; i++) vector[i] = LangNewStringValue(item->tagPtr[i]);
    Arg list = Zel_ListNew(item->numTags, vector);
    LangFreeVec(item->numTags, vector);
    return list;
}

const Qv_CustomOption canvasTagsOption = {CanvasTagsParseProc, CanvasTagsPrintProc, NULL};

/* A number that must be finite (a scale factor, an angle, a distance that
 * is no screen distance): NaN and the infinities are refused with
 * "'text' isn't a finite number" and *out is left alone. */
int CanvasGetFinite(LangInterp *interp, Arg value, double *out) {
    double number;
    if (Zel_ArgToDouble(interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    if (!isfinite(number)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "'", LangValueToString(value), "' isn't a finite number", (char *)NULL);
        return ZEL_ERROR;
    }
    *out = number;
    return ZEL_OK;
}

/* A double option read with CanvasGetFinite: a refused value leaves the
 * option as it was. */
static int CanvasFiniteParseProc(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    return CanvasGetFinite(interp, value, (double *)(widgRec + offset));
}

/* The value of a finite double option. */
static Arg CanvasFinitePrintProc(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **) {
    Arg value = NULL;
    LangSetDouble(&value, *(double *)(widgRec + offset));
    return value;
}

const Qv_CustomOption canvasFiniteOption = {CanvasFiniteParseProc, CanvasFinitePrintProc, NULL};

/* Appends to the result the text of a list value: its elements joined
 * by spaces, as a script wrote it, rather than the name of its array. */
void CanvasAppendListText(LangInterp *interp, Arg value) {
    int count;
    Arg *elements;
    LangFreeProc *release = NULL;
    Arg saved = LangSaveResult(&interp);
    int split = LangValueVector(interp, value, &count, &elements, &release) == ZEL_OK;
    LangRestoreResult(&interp, saved);
    if (!split) {
        Zel_AppendToResult(interp, LangValueToString(value), (char *)NULL);
        return;
    }
    char *text = LangMergeValues(count, elements);
    if (release != NULL) release(count, elements);
    Zel_AppendToResult(interp, text, (char *)NULL);
    Zel_MemFree(text);
}

/* The coords procedure of an item placed at one point: with no values
 * the point goes into the result; with two it is parsed into *x and *y
 * and *setPtr becomes 1 so the caller recomputes its box. */
int CanvasPointCoords(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, double *x, double *y,
                      int *setPtr) {
    *setPtr = 0;
    if (argc == 0) {
        Zel_DoubleResults(interp, 2, 1, *x, *y);
        return ZEL_OK;
    }
    if (argc != 2) {
        Zel_FormatResult(interp, "wrong # coordinates: expected 0 or 2, got %d", argc);
        return ZEL_ERROR;
    }
    double newX, newY;
    if (CanvasGetCoord(interp, canvas, argv[0], &newX) != ZEL_OK || CanvasGetCoord(interp, canvas, argv[1], &newY) != ZEL_OK)
        return ZEL_ERROR;
    *x = newX;
    *y = newY;
    *setPtr = 1;
    return ZEL_OK;
}

/* Reads count coordinates into values, in order; stops at the first bad
 * one with its message, values then partly written. */
int CanvasParseCoords(LangInterp *interp, CanvasWidget *canvas, int count, Arg *argv, double *values) {
    for (int i = 0; i < count; i++)
        if (CanvasGetCoord(interp, canvas, argv[i], &values[i]) != ZEL_OK) return ZEL_ERROR;
    return ZEL_OK;
}

/* The coords procedure of an item given by a rectangle: as
 * CanvasPointCoords with the four values of bbox, which a bad value
 * leaves as it was. */
int CanvasRectCoords(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, double *bbox, int *setPtr) {
    *setPtr = 0;
    if (argc == 0) {
        Zel_DoubleResults(interp, 4, 1, bbox[0], bbox[1], bbox[2], bbox[3]);
        return ZEL_OK;
    }
    if (argc != 4) {
        Zel_FormatResult(interp, "wrong # coordinates: expected 0 or 4, got %d", argc);
        return ZEL_ERROR;
    }
    double values[4];
    if (CanvasParseCoords(interp, canvas, 4, argv, values) != ZEL_OK) return ZEL_ERROR;
    memcpy(bbox, values, sizeof values);
    *setPtr = 1;
    return ZEL_OK;
}

/* Sets the box of a w x h picture that the anchor places at (x, y),
 * the point rounded half away from zero. */
void CanvasAnchorBox(QvCanvasItem *item, double x, double y, int anchor, int w, int h) {
    long long ix = CanvasBoxCoord(x >= 0 ? x + 0.5 : x - 0.5), iy = CanvasBoxCoord(y >= 0 ? y + 0.5 : y - 0.5);
    switch (anchor) {
    case QV_ANCHOR_N: ix -= w / 2; break;
    case QV_ANCHOR_NE: ix -= w; break;
    case QV_ANCHOR_E: ix -= w; iy -= h / 2; break;
    case QV_ANCHOR_SE: ix -= w; iy -= h; break;
    case QV_ANCHOR_S: ix -= w / 2; iy -= h; break;
    case QV_ANCHOR_SW: iy -= h; break;
    case QV_ANCHOR_W: iy -= h / 2; break;
    case QV_ANCHOR_NW: break;
    default: ix -= w / 2; iy -= h / 2; break;
    }
    item->x1 = CanvasBoxCoord((double)ix);
    item->y1 = CanvasBoxCoord((double)iy);
    item->x2 = CanvasBoxCoord((double)(ix + w));
    item->y2 = CanvasBoxCoord((double)(iy + h));
}

/* The area procedure of items that fill their box. */
int CanvasBoxArea(struct CanvasWidget *, QvCanvasItem *item, double *a) {
    if (a[2] <= item->x1 || a[0] >= item->x2 || a[3] <= item->y1 || a[1] >= item->y2) return -1;
    if (a[0] <= item->x1 && a[1] <= item->y1 && a[2] >= item->x2 && a[3] >= item->y2) return 1;
    return 0;
}

/* Releases an item already out of the display list (its type's delete
 * procedure, then the record); the canvas's teardown only: a deletion
 * from a script goes through CanvasDeleteItem. */
void CanvasFreeItem(CanvasWidget *canvas, QvCanvasItem *item) {
    item->typePtr->deleteProc(canvas, item, canvas->head.display);
    CanvasFreeTags(item);
    Zel_MemFree(item);
}

/* ---- holding the display list ---- */

/*
 * Anything that walks the display list and calls what can run a script
 * (a window item places, maps and unmaps its window, whose bindings run at
 * once; a PostScript colour map may be a tied hash) holds the list first.
 * While it is held the canvas record is preserved and a deleted item is
 * taken out of the list and given up by its type at once, but its record
 * stays, marked dead, so that a walk standing on it can still step to its
 * successor (CanvasNextItem); the last release frees the dead records.
 * Holds nest.
 */
void CanvasHoldItems(CanvasWidget *canvas) {
    Zel_Preserve(canvas);
    canvas->itemHold++;
}

/* Ends one hold; the last frees the dead records.  The canvas record may
 * be gone after this call when the window went while it was held. */
void CanvasReleaseItems(CanvasWidget *canvas) {
    assert(canvas->itemHold > 0);
    if (--canvas->itemHold == 0) {
        while (canvas->deadItems != NULL) {
            QvCanvasItem *item = canvas->deadItems;
            canvas->deadItems = item->deadNextPtr;
            CanvasFreeTags(item);
            Zel_MemFree(item);
        }
    }
    Zel_Release(canvas);
}

/* The first live item after item, which may itself be dead (deleted while
 * the walk that stands on it ran a script); NULL at the end of the list. */
QvCanvasItem *CanvasNextItem(QvCanvasItem *item) {
    do item = item->nextPtr;
    while (item != NULL && item->dead);
    return item;
}

/* Puts a new item on top of the display list and into the id table. */
void CanvasAppendItem(CanvasWidget *canvas, QvCanvasItem *item) {
    item->nextPtr = NULL;
    item->prevPtr = canvas->lastItemPtr;
    if (canvas->lastItemPtr == NULL)
        canvas->firstItemPtr = item;
    else
        canvas->lastItemPtr->nextPtr = item;
    canvas->lastItemPtr = item;
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&canvas->idTable, (char *)(intptr_t)item->id, &isNew);
    Zel_SetHashValue(entry, item);
}

/* The live item with id, or NULL. */
QvCanvasItem *CanvasItemOfId(CanvasWidget *canvas, int id) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&canvas->idTable, (char *)(intptr_t)id);
    return entry != NULL ? (QvCanvasItem *)Zel_GetHashValue(entry) : NULL;
}

/* Takes a live item out of the list, its neighbours joined. */
static void UnlinkItem(CanvasWidget *canvas, QvCanvasItem *item) {
    if (item->prevPtr == NULL)
        canvas->firstItemPtr = item->nextPtr;
    else
        item->prevPtr->nextPtr = item->nextPtr;
    if (item->nextPtr == NULL)
        canvas->lastItemPtr = item->prevPtr;
    else
        item->nextPtr->prevPtr = item->prevPtr;
}

/* Deletes a live item: out of the list and the id table, forgotten wherever the canvas remembers it, its bindings and its
 * type's resources released, its record freed when no walk holds the
 * list.  The type's delete procedure may run a script (a window item's
 * window is unmapped), which may delete more or destroy the canvas; the
 * caller looks again at what survived. */
void CanvasDeleteItem(CanvasWidget *canvas, QvCanvasItem *item) {
    if (item->dead) return;
    CanvasHoldItems(canvas);
    CanvasDamageItem(canvas, item);
    if (canvas->bindingTable != NULL) Qv_DeleteAllBindings(canvas->bindingTable, item);
    UnlinkItem(canvas, item);
    Zel_HashEntry *entry = Zel_FindHashEntry(&canvas->idTable, (char *)(intptr_t)item->id);
    if (entry != NULL) Zel_DeleteHashEntry(entry);
    if (canvas->currentItemPtr == item) {
        canvas->currentItemPtr = NULL;
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    if (canvas->newCurrentPtr == item) {
        canvas->newCurrentPtr = NULL;
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    QvCanvasTextInfo *info = &canvas->textInfo;
    if (info->focusItemPtr == item) info->focusItemPtr = NULL;
    if (info->selItemPtr == item) info->selItemPtr = NULL;
    if (info->anchorItemPtr == item) info->anchorItemPtr = NULL;
    if (canvas->hotPtr == item || canvas->hotPrevPtr == item) canvas->hotPtr = NULL;
    item->dead = 1;
    item->deadNextPtr = canvas->deadItems;
    canvas->deadItems = item;
    item->typePtr->deleteProc(canvas, item, canvas->head.display);
    CanvasReleaseItems(canvas);
}

/* Deletes every item, topmost last; their records go when no walk holds
 * the list. */
void CanvasDeleteAllItems(CanvasWidget *canvas) {
    CanvasHoldItems(canvas);
    while (canvas->firstItemPtr != NULL) CanvasDeleteItem(canvas, canvas->firstItemPtr);
    CanvasReleaseItems(canvas);
}

/* ---- search ---- */

/* 1 with *id when text starts with a digit and is wholly an unsigned
 * number (decimal, octal after 0, hexadecimal after 0x).  A number past
 * int's range is the id 0, which no item has: it names nothing rather
 * than the items tagged with its digits. */
int CanvasParseId(const char *text, int *id) {
    if (*text < '0' || *text > '9') return 0;
    char *end;
    errno = 0;
    unsigned long value = strtoul(text, &end, 0);
    if (*end != '\0') return 0;
    *id = errno != 0 || value > 0x7fffffffUL ? 0 : (int)value;
    return 1;
}

/* 1 when the item carries tag. */
static int HasTag(QvCanvasItem *item, Qv_Uid tag) {
    if (item->tagTable != NULL) return Zel_FindHashEntry(item->tagTable, (char *)tag) != NULL;
    for (int i = 0; i < item->numTags; i++)
        if (item->tagPtr[i] == tag) return 1;
    return 0;
}

/* The item with id, by way of the hot item cache, else the id table;
 * *prevPtr its predecessor. */
static QvCanvasItem *FindById(CanvasWidget *canvas, int id, QvCanvasItem **prevPtr) {
    QvCanvasItem *item = canvas->hotPtr, *prev = canvas->hotPrevPtr;
    if (item == NULL || item->id != id || (prev == NULL ? canvas->firstItemPtr : prev->nextPtr) != item) {
        item = CanvasItemOfId(canvas, id);
        prev = item != NULL ? item->prevPtr : NULL;
    }
    canvas->hotPtr = item;
    canvas->hotPrevPtr = prev;
    *prevPtr = prev;
    return item;
}

/* Starts a search for tagOrId (an id, "all" or a tag): the first item it
 * names, or NULL.  The search state lives in the caller's search. */
QvCanvasItem *CanvasSearchFirst(CanvasWidget *canvas, const char *tagOrId, CanvasSearch *search) {
    search->canvas = canvas;
    search->searchOver = 0;
    search->prevPtr = NULL;
    int id;
    if (CanvasParseId(tagOrId, &id)) {
        search->tag = NULL;
        search->currentPtr = FindById(canvas, id, &search->prevPtr);
        search->searchOver = 1;
        return search->currentPtr;
    }
    search->tag = Qv_InternString(tagOrId);
    if (search->tag == canvasAllUid) {
        search->tag = NULL;
        search->currentPtr = canvas->firstItemPtr;
        return search->currentPtr;
    }
    QvCanvasItem *prev = NULL;
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL; prev = item, item = item->nextPtr)
        if (HasTag(item, search->tag)) {
            search->prevPtr = prev;
            search->currentPtr = item;
            return item;
        }
    search->prevPtr = canvas->lastItemPtr;
    search->searchOver = 1;
    search->currentPtr = NULL;
    return NULL;
}

/* The next item of the search, or NULL at its end.  The caller may delete
 * the current item (through CanvasDeleteItem) between the calls, and a
 * script run meanwhile may delete others while the list is held. */
QvCanvasItem *CanvasSearchNext(CanvasSearch *search) {
    QvCanvasItem *prev = search->prevPtr;
    QvCanvasItem *item = prev == NULL ? search->canvas->firstItemPtr : prev->nextPtr;
    /* prev died while the caller ran a script: step on from it */
    while (item != NULL && item->dead) item = item->nextPtr;
    if (item == NULL || search->searchOver) {
        search->searchOver = 1;
        return NULL;
    }
    if (item == search->currentPtr) {
        prev = item;
        item = item->nextPtr;
    }
    if (search->tag == NULL) {
        search->prevPtr = prev;
        search->currentPtr = item;
        return item;
    }
    for (; item != NULL; prev = item, item = item->nextPtr)
        if (HasTag(item, search->tag)) {
            search->prevPtr = prev;
            search->currentPtr = item;
            return item;
        }
    search->prevPtr = prev;
    search->searchOver = 1;
    return NULL;
}

/* With no tag the item's id goes into the result, else the tag onto it. */
void CanvasAddTagOrId(LangInterp *interp, QvCanvasItem *item, Qv_Uid tag) {
    if (tag == NULL) {
        Zel_IntResults(interp, 1, 1, item->id);
        return;
    }
    if (HasTag(item, tag)) return;
    /* 5 more at first, then twice the room: growing by 5 always would
     * copy the array every fifth tag */
    if (item->numTags == item->tagSpace) GrowTags(item, item->tagSpace + (item->tagSpace < 5 ? 5 : item->tagSpace));
    item->tagPtr[item->numTags++] = tag;
    if (item->tagTable != NULL)
        IndexTag(item, item->numTags - 1);
    else if (item->numTags >= TAG_TABLE_MIN)
        RebuildTagTable(item);
}

/* Takes tag off item, scanning from the end: every copy, or the first
 * found when all is 0.  The last tag fills each gap. */
void CanvasRemoveTag(QvCanvasItem *item, Qv_Uid tag, int all) {
    if (item->tagTable != NULL) {
        UnindexTag(item, tag, all);
        return;
    }
    for (int i = item->numTags - 1; i >= 0; i--)
        if (item->tagPtr[i] == tag) {
            item->tagPtr[i] = item->tagPtr[--item->numTags];
            if (!all) return;
        }
}

/* "enclosed" and "overlapping": argv holds the four corners. */
static int FindArea(LangInterp *interp, CanvasWidget *canvas, Arg *argv, Qv_Uid tag, int enclosed) {
    double rect[4];
    for (int i = 0; i < 4; i++)
        if (CanvasGetCoord(interp, canvas, argv[i], &rect[i]) != ZEL_OK) return ZEL_ERROR;
    if (rect[0] > rect[2]) { double t = rect[0]; rect[0] = rect[2]; rect[2] = t; }
    if (rect[1] > rect[3]) { double t = rect[1]; rect[1] = rect[3]; rect[3] = t; }
    int x1 = QvClassicToInt(rect[0] - 1.0), y1 = QvClassicToInt(rect[1] - 1.0);
    int x2 = QvClassicToInt(rect[2] + 1.0), y2 = QvClassicToInt(rect[3] + 1.0);
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL; item = item->nextPtr) {
        if (item->x1 >= x2 || item->x2 <= x1 || item->y1 >= y2 || item->y2 <= y1) continue;
        int area = item->typePtr->areaProc(canvas, item, rect);
        if (area >= (enclosed ? 1 : 0)) CanvasAddTagOrId(interp, item, tag);
    }
    return ZEL_OK;
}

/* The point procedure's distance less halo, never below 0. */
static double HaloDistance(CanvasWidget *canvas, QvCanvasItem *item, double *point, double halo) {
    double d = item->typePtr->pointProc(canvas, item, point) - halo;
    return d < 0.0 ? 0.0 : d;
}

/* "closest x y ?halo? ?start?": argc counts from x. */
static int FindClosest(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, Qv_Uid tag) {
    double point[2], halo = 0.0;
    if (CanvasGetCoord(interp, canvas, argv[0], &point[0]) != ZEL_OK ||
        CanvasGetCoord(interp, canvas, argv[1], &point[1]) != ZEL_OK)
        return ZEL_ERROR;
    if (argc > 2) {
        if (CanvasGetCoord(interp, canvas, argv[2], &halo) != ZEL_OK) return ZEL_ERROR;
        if (halo < 0.0) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "can't have negative halo value \"", LangValueToString(argv[2]), "\"",
                               (char *)NULL);
            return ZEL_ERROR;
        }
    }
    QvCanvasItem *start = canvas->firstItemPtr;
    if (argc > 3) {
        CanvasSearch search;
        QvCanvasItem *named = CanvasSearchFirst(canvas, LangValueToString(argv[3]), &search);
        if (named != NULL) start = named;
    }
    if (start == NULL) return ZEL_OK;
    QvCanvasItem *best = start;
    double bestDist = HaloDistance(canvas, start, point, halo);
    for (QvCanvasItem *item = start;;) {
        int x1 = QvClassicToInt(point[0] - bestDist - halo - 1), y1 = QvClassicToInt(point[1] - bestDist - halo - 1);
        int x2 = QvClassicToInt(point[0] + bestDist + halo + 1), y2 = QvClassicToInt(point[1] + bestDist + halo + 1);
        item = item->nextPtr != NULL ? item->nextPtr : canvas->firstItemPtr;
        if (item == start) break;
        if (item->x1 >= x2 || item->x2 <= x1 || item->y1 >= y2 || item->y2 <= y1) continue;
        double d = HaloDistance(canvas, item, point, halo);
        if (d <= bestDist) {
            best = item;
            bestDist = d;
        }
    }
    CanvasAddTagOrId(interp, best, tag);
    return ZEL_OK;
}

enum { SEARCH_ABOVE, SEARCH_ALL, SEARCH_BELOW, SEARCH_CLOSEST, SEARCH_ENCLOSED, SEARCH_OVERLAPPING, SEARCH_WITHTAG };
static const QvWord searchCommands[] = {
    {"above", 2}, {"all", 2}, {"below", 1}, {"closest", 1}, {"enclosed", 1}, {"overlapping", 1}, {"withtag", 1},
    {NULL, 0},
};
typedef struct SearchUsage {
    int min, max;                    /* argument counts, the command's name included */
    const char *usage;
} SearchUsage;
static const SearchUsage searchUsages[] = {
    {2, 2, " above tagOrId"}, {1, 1, " all"}, {2, 2, " below tagOrId"}, {3, 5, " closest x y ?halo? ?start?"},
    {5, 5, " enclosed x1 y1 x2 y2"}, {5, 5, " overlapping x1 y1 x2 y2"}, {2, 2, " withtag tagOrId"},
};

/* Applies CanvasAddTagOrId to each item the tagOrId names. */
static void AddToNamed(LangInterp *interp, CanvasWidget *canvas, const char *tagOrId, Qv_Uid tag) {
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, tagOrId, &search); item != NULL;
         item = CanvasSearchNext(&search))
        CanvasAddTagOrId(interp, item, tag);
}

/* One search command of "find" (newTag NULL: ids into the result) or
 * "addtag" (newTag onto the items); argv[0] is the command's name. */
int CanvasSearchCommand(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, const char *newTag,
                        const char *usageHead, const char *usageWords) {
    const char *word = LangValueToString(argv[0]);
    int index = QvLookupWord(word, searchCommands, -1, 0);
    if (index < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad search command \"", word,
                           "\": must be above, all, below, closest, enclosed, overlapping, or withtag", (char *)NULL);
        return ZEL_ERROR;
    }
    const SearchUsage *usage = &searchUsages[index];
    if (argc < usage->min || argc > usage->max) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "wrong # args: should be \"", usageHead, usageWords, usage->usage, (char *)NULL);
        return ZEL_ERROR;
    }
    Qv_Uid tag = newTag != NULL ? Qv_InternString(newTag) : NULL;
    CanvasSearch search;
    QvCanvasItem *item, *found = NULL;
    switch (index) {
    case SEARCH_ABOVE:
        for (item = CanvasSearchFirst(canvas, LangValueToString(argv[1]), &search); item != NULL;
             item = CanvasSearchNext(&search))
            found = item;
        if (found != NULL && found->nextPtr != NULL) CanvasAddTagOrId(interp, found->nextPtr, tag);
        return ZEL_OK;
    case SEARCH_ALL: AddToNamed(interp, canvas, "all", tag); return ZEL_OK;
    case SEARCH_BELOW:
        item = CanvasSearchFirst(canvas, LangValueToString(argv[1]), &search);
        if (item != NULL && search.prevPtr != NULL) CanvasAddTagOrId(interp, search.prevPtr, tag);
        return ZEL_OK;
    case SEARCH_CLOSEST: return FindClosest(interp, canvas, argc - 1, argv + 1, tag);
    case SEARCH_ENCLOSED: return FindArea(interp, canvas, argv + 1, tag, 1);
    case SEARCH_OVERLAPPING: return FindArea(interp, canvas, argv + 1, tag, 0);
    default: AddToNamed(interp, canvas, LangValueToString(argv[1]), tag); return ZEL_OK;
    }
}

/* Moves the items tagOrId names, in their order, to just after prevPtr
 * (NULL: to the start of the list). */
void CanvasRelinkItems(CanvasWidget *canvas, const char *tagOrId, QvCanvasItem *prevPtr) {
    QvCanvasItem *chainFirst = NULL, *chainLast = NULL;
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, tagOrId, &search); item != NULL;
         item = CanvasSearchNext(&search)) {
        if (item == prevPtr) prevPtr = item->prevPtr;
        UnlinkItem(canvas, item);
        item->nextPtr = NULL;
        item->prevPtr = chainLast;
        if (chainLast == NULL)
            chainFirst = item;
        else
            chainLast->nextPtr = item;
        chainLast = item;
        CanvasDamageItem(canvas, item);
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    if (chainFirst == NULL) return;
    QvCanvasItem *after = prevPtr == NULL ? canvas->firstItemPtr : prevPtr->nextPtr;
    chainFirst->prevPtr = prevPtr;
    chainLast->nextPtr = after;
    if (prevPtr == NULL)
        canvas->firstItemPtr = chainFirst;
    else
        prevPtr->nextPtr = chainFirst;
    if (after == NULL)
        canvas->lastItemPtr = chainLast;
    else
        after->prevPtr = chainLast;
    canvas->hotPtr = NULL;
}
