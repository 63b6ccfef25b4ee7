/*
 * The extension Qv::Canvas: the canvas widget.  A display list of
 * structured graphical items that scripts create, move, restack, search,
 * tag and bind, shown through a view that scrolls over canvas coordinates.
 *
 * This unit holds the widget record's options, creation, configuration
 * and the widget command with the subcommands that act on items through
 * their types.  The display list and search are canvasItems.cpp's,
 * redisplay and scrolling canvasDisplay.cpp's, bindings canvasBind.cpp's.
 */
#include <assert.h>
#include <math.h>
#include <stddef.h>
#include <string.h>
#include "canvasInt.h"

#define F(field) ((int)offsetof(CanvasWidget, field))
#define T(field) ((int)(offsetof(CanvasWidget, textInfo) + offsetof(QvCanvasTextInfo, field)))

static Qv_ConfigSpec CanvasConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bgBorder), QV_OPTF_COLOR_ONLY,
     NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(bgBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "0", F(borderWidth), 0, NULL},
    {QV_OPT_CUSTOM, "-closeenough", "closeEnough", "CloseEnough", "1", F(closeEnough), 0, &canvasFiniteOption},
    {QV_OPT_BOOLEAN, "-confine", "confine", "Confine", "1", F(confine), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-height", "height", "Height", "7c", F(height), 0, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColorPtr), 0, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColorPtr), 0, NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "2", F(highlightWidth), 0,
     NULL},
    {QV_OPT_BORDER, "-insertbackground", "insertBackground", "Foreground", "Black", T(insertBorder), 0, NULL},
    {QV_OPT_PIXELS, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", T(insertBorderWidth),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_PIXELS, "-insertborderwidth", "insertBorderWidth", "BorderWidth", "0", T(insertBorderWidth),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_INT, "-insertofftime", "insertOffTime", "OffTime", "300", F(insertOffTime), 0, NULL},
    {QV_OPT_INT, "-insertontime", "insertOnTime", "OnTime", "600", F(insertOnTime), 0, NULL},
    {QV_OPT_PIXELS, "-insertwidth", "insertWidth", "InsertWidth", "2", T(insertWidth), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", F(relief), 0, NULL},
    {QV_OPT_LANG_VALUE, "-scrollregion", "scrollRegion", "ScrollRegion", "", F(regionArg), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "SystemHighlight", T(selBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-selectbackground", "selectBackground", "Foreground", "Black", T(selBorder), QV_OPTF_MONO_ONLY,
     NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "1", T(selBorderWidth),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_PIXELS, "-selectborderwidth", "selectBorderWidth", "BorderWidth", "0", T(selBorderWidth),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "Black", T(selFgColorPtr),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-selectforeground", "selectForeground", "Background", "White", T(selFgColorPtr),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", NULL, F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "10c", F(width), 0, NULL},
    {QV_OPT_CALLBACK, "-xscrollcommand", "xScrollCommand", "ScrollCommand", "", F(xScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_PIXELS, "-xscrollincrement", "xScrollIncrement", "ScrollIncrement", "0", F(xScrollIncrement), 0, NULL},
    {QV_OPT_CALLBACK, "-yscrollcommand", "yScrollCommand", "ScrollCommand", "", F(yScrollCmd), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_PIXELS, "-yscrollincrement", "yScrollIncrement", "ScrollIncrement", "0", F(yScrollIncrement), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The subcommands in their matching order, each with its argument counts
 * (max -1: no limit) and usage after the widget's path. */
enum {
    CMD_ADDTAG, CMD_BBOX, CMD_BIND, CMD_CANVASX, CMD_CANVASY, CMD_CGET, CMD_CONFIGURE, CMD_COORDS, CMD_CREATE,
    CMD_DCHARS, CMD_DELETE, CMD_DTAG, CMD_FIND, CMD_FOCUS, CMD_GETTAGS, CMD_ICURSOR, CMD_INDEX, CMD_INSERT,
    CMD_ITEMCGET, CMD_ITEMCONFIGURE, CMD_LOWER, CMD_MOVE, CMD_POSTSCRIPT, CMD_RAISE, CMD_SCALE, CMD_SCAN,
    CMD_SELECT, CMD_TYPE, CMD_XVIEW, CMD_YVIEW
};
static const QvWord canvasSubCmds[] = {
    {"addtag", 1}, {"bbox", 2}, {"bind", 2}, {"canvasx", 7}, {"canvasy", 7}, {"cget", 2}, {"configure", 3},
    {"coords", 3}, {"create", 2}, {"dchars", 2}, {"delete", 2}, {"dtag", 2}, {"find", 2}, {"focus", 2},
    {"gettags", 1}, {"icursor", 2}, {"index", 3}, {"insert", 3}, {"itemcget", 6}, {"itemconfigure", 6},
    {"lower", 1}, {"move", 1}, {"postscript", 1}, {"raise", 1}, {"scale", 3}, {"scan", 3}, {"select", 2},
    {"type", 1}, {"xview", 1}, {"yview", 1}, {NULL, 0},
};
typedef struct ArgCount {
    int min, max;
    const char *usage;
} ArgCount;
static const ArgCount canvasArgCounts[] = {
    {4, -1, "addtags tag searchCommand ?arg arg ...?"}, {3, -1, "bbox tagOrId ?tagOrId ...?"},
    {3, 5, "bind tagOrId ?sequence? ?command?"}, {3, 4, "canvasx screenx ?gridspacing?"},
    {3, 4, "canvasy screeny ?gridspacing?"}, {3, 3, "cget option"}, {0, -1, NULL},
    {3, -1, "coords tagOrId ?x y x y ...?"}, {3, -1, "create type ?arg arg ...?"},
    {4, 5, "dchars tagOrId first ?last?"}, {0, -1, NULL}, {3, 4, "dtag tagOrId ?tagToDelete?"},
    {3, -1, "find searchCommand ?arg arg ...?"}, {2, 3, "focus ?tagOrId?"}, {3, 3, "gettags tagOrId"},
    {4, 4, "icursor tagOrId index"}, {4, 4, "index tagOrId string"}, {5, 5, "insert tagOrId beforeThis string"},
    {4, 4, "itemcget tagOrId option"}, {3, -1, "itemconfigure tagOrId ?option value ...?"},
    {3, 4, "lower tagOrId ?belowThis?"}, {5, 5, "move tagOrId xAmount yAmount"}, {0, -1, NULL},
    {3, 4, "raise tagOrId ?aboveThis?"}, {7, 7, "scale tagOrId xOrigin yOrigin xScale yScale"},
    {5, 5, "scan mark|dragto x y"}, {3, -1, "select option ?tagOrId? ?arg?"}, {3, 3, "type tag"},
    {2, -1, NULL}, {2, -1, NULL},
};

static int CanvasWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void CanvasCmdDeletedProc(void *clientData);
static int ConfigureCanvas(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static int CanvasSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv);
static void *NewCanvas(QvWindow *win);
static void InstallCanvasHandlers(void *record);

static const QvClassProcs CanvasClassProcs = {NULL, CanvasWorldChanged};

static const QvClassicClass canvasClass = {
    "Canvas", CanvasConfigSpecs, &CanvasClassProcs, canvasSubCmds,
    "addtag, bbox, bind, canvasx, canvasy, cget, configure, coords, create, dchars, delete, dtag, find, focus, "
    "gettags, icursor, index, insert, itemcget, itemconfigure, lower, move, postscript, raise, scale, scan, "
    "select, type, xview, or yview",
    0, NewCanvas, CanvasWidgetCmd, CanvasCmdDeletedProc, CanvasEventProc, InstallCanvasHandlers,
    ConfigureCanvas, CanvasSubCmd,
};

/* The creation command "canvas": [command, pathName, options...]. */
static int Qv_CanvasCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    InitCanvasItemTypes();
    return QvClassicCreate(&canvasClass, clientData, interp, argc, argv);
}

/* The widget command: the classic frame around the subcommands. */
static int CanvasWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvClassicWidgetCmd(&canvasClass, clientData, interp, argc, argv);
}

/* The widget command went first: its window follows. */
static void CanvasCmdDeletedProc(void *clientData) {
    QvClassicCmdDeleted(&((CanvasWidget *)clientData)->head);
}

/* A zeroed canvas record for win with the starting values the options do
 * not set (flat relief, no selection, a Leave as the pick event, the
 * screen's pixels per millimetre, ids from 1). */
static void *NewCanvas(QvWindow *win) {
    CanvasWidget *canvas = (CanvasWidget *)Zel_MemAlloc(sizeof(CanvasWidget));
    canvas->relief = QV_RELIEF_FLAT;
    canvas->textInfo.selectFirst = canvas->textInfo.selectLast = -1;
    canvas->pickEvent.type = LeaveNotify;
    Screen *screen = ScreenOfDisplay(win->display, win->screenNum);
    canvas->pixelsPerMM = WidthMMOfScreen(screen) > 0
                              ? (double)WidthOfScreen(screen) / (double)WidthMMOfScreen(screen) : 1.0;
    canvas->nextId = 1;
    Zel_InitHashTable(&canvas->idTable, ZEL_ONE_WORD_KEYS);
    return canvas;
}

/* The input handler of the bindings and the PRIMARY export of text items. */
static void InstallCanvasHandlers(void *record) {
    CanvasWidget *canvas = (CanvasWidget *)record;
    Qv_CreateEventHandler(canvas->head.window,
                          KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                              LeaveWindowMask | PointerMotionMask | VirtualEventMask,
                          CanvasBindProc, canvas);
    CanvasInstallSelHandler(canvas);
}

/* Reads -scrollregion into the four region fields; a bad value fails with
 * the region left 0 0 0 0. */
static int ParseScrollRegion(LangInterp *interp, CanvasWidget *canvas) {
    canvas->scrollX1 = canvas->scrollY1 = canvas->scrollX2 = canvas->scrollY2 = 0;
    if (canvas->regionArg == NULL || LangValueIsUndef(canvas->regionArg) ||
        *LangValueToString(canvas->regionArg) == '\0')
        return ZEL_OK;
    int count;
    Arg *elements;
    LangFreeProc *release = NULL;
    if (LangValueVector(interp, canvas->regionArg, &count, &elements, &release) != ZEL_OK) return ZEL_ERROR;
    int result = ZEL_OK, corners[4];
    if (count != 4) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad scrollRegion \"", (char *)NULL);
        CanvasAppendListText(interp, canvas->regionArg);
        Zel_AppendToResult(interp, "\"", (char *)NULL);
        result = ZEL_ERROR;
    }
    for (int i = 0; result == ZEL_OK && i < 4; i++)
        result = Qv_GetPixels(interp, canvas->head.window, LangValueToString(elements[i]), &corners[i]);
    if (release != NULL) release(count, elements);
    if (result != ZEL_OK) return ZEL_ERROR;
    /* held to the range of item boxes and of the view's origin: a region
     * reaching past it could not be scrolled to its ends (with ends at
     * +-2^31 the confined view stopped at three quarters) */
    canvas->scrollX1 = CanvasBoxCoord(corners[0]);
    canvas->scrollY1 = CanvasBoxCoord(corners[1]);
    canvas->scrollX2 = CanvasBoxCoord(corners[2]);
    canvas->scrollY2 = CanvasBoxCoord(corners[3]);
    return ZEL_OK;
}

/* Applies option/value pairs and everything that depends on them: the
 * background and copy GC, the inset, the requested size, the scroll
 * region and view; negative widths and blink times become 0.  A failed
 * option still leaves all of these matching the values the record holds
 * (those set before it); a bad -scrollregion is dropped. */
static int ConfigureCanvas(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    CanvasWidget *canvas = (CanvasWidget *)record;
    QvWindow *win = canvas->head.window;
    int result = Qv_ConfigureWidget(interp, win, CanvasConfigSpecs, argc, argv, (char *)canvas, flags);
    if (canvas->head.window == NULL) { /* a value's get-magic ran a script that destroyed the canvas */
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "canvas destroyed while it was configured", (char *)NULL);
        return ZEL_ERROR;
    }
    if (canvas->bgBorder == NULL) return ZEL_ERROR; /* a creation that failed before the defaults */
    Qv_SetBackgroundFromBorder(win, canvas->bgBorder);
    if (canvas->highlightWidth < 0) canvas->highlightWidth = 0;
    if (canvas->borderWidth < 0) canvas->borderWidth = 0;
    /* a blink phase shorter than nothing would be due again at once,
     * and an event loop waiting for the queue to empty would never end */
    if (canvas->insertOnTime < 0) canvas->insertOnTime = 0;
    if (canvas->insertOffTime < 0) canvas->insertOffTime = 0;
    canvas->inset = QvClassicClampInt((long long)canvas->borderWidth + canvas->highlightWidth);
    XGCValues gcValues;
    gcValues.function = GXcopy;
    gcValues.foreground = Qv_3DBorderColor(canvas->bgBorder)->pixel;
    gcValues.graphics_exposures = False;
    canvas->pixmapGC = QvClassicReplaceGC(&canvas->head, canvas->pixmapGC,
                                          GCFunction | GCForeground | GCGraphicsExposures, &gcValues);
    Qv_GeometryRequest(win, QvClassicClampInt((long long)canvas->width + 2LL * canvas->inset),
                       QvClassicClampInt((long long)canvas->height + 2LL * canvas->inset));
    if (canvas->head.window == NULL) return result; /* a geometry manager's script destroyed the canvas */
    if (canvas->textInfo.gotFocus) CanvasFocusProc(canvas, 1);
    /* after a failed option, that option's message stands */
    LangInterp *keep = interp;
    Arg saved = result == ZEL_OK ? NULL : LangSaveResult(&keep);
    if (ParseScrollRegion(interp, canvas) != ZEL_OK) {
        if (canvas->regionArg != NULL) Zel_ValueRefDecr(canvas->regionArg);
        canvas->regionArg = NULL;
        result = ZEL_ERROR;
    }
    if (saved != NULL) LangRestoreResult(&keep, saved);
    CanvasSetOrigin(canvas, canvas->xOrigin, canvas->yOrigin);
    canvas->flags |= CANVAS_UPDATE_SCROLLBARS | CANVAS_REDRAW_BORDERS;
    CanvasDamageWindow(canvas);
    return result;
}

/* ---- subcommands on items ---- */

/* The first item tagOrId names, or NULL. */
static QvCanvasItem *FirstNamed(CanvasWidget *canvas, Arg tagOrId) {
    CanvasSearch search;
    return CanvasSearchFirst(canvas, LangValueToString(tagOrId), &search);
}

/* "bbox": the union of the non-empty boxes of all items named. */
static int BboxCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    int found = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 2; i < argc; i++) {
        CanvasSearch search;
        for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[i]), &search); item != NULL;
             item = CanvasSearchNext(&search)) {
            if (item->x1 >= item->x2 || item->y1 >= item->y2) continue;
            if (!found || item->x1 < x1) x1 = item->x1;
            if (!found || item->y1 < y1) y1 = item->y1;
            if (!found || item->x2 > x2) x2 = item->x2;
            if (!found || item->y2 > y2) y2 = item->y2;
            found = 1;
        }
    }
    if (found) Zel_IntResults(interp, 4, 0, x1, y1, x2, y2);
    return ZEL_OK;
}

/* "coords": reads or sets the coordinates of the first item named. */
static int CoordsCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    QvCanvasItem *item = FirstNamed(canvas, argv[2]);
    if (item == NULL) return ZEL_OK;
    if (argc > 3) CanvasDamageItem(canvas, item);
    int result = item->typePtr->coordProc(interp, canvas, item, argc - 3, argv + 3);
    if (argc > 3) CanvasDamageItem(canvas, item);
    return result;
}

/* The type whose name argument prefixes, when exactly one does. */
static QvCanvasItemType *FindItemType(const char *name) {
    size_t length = strlen(name);
    QvCanvasItemType *match = NULL;
    if (length == 0) return NULL;
    for (QvCanvasItemType *type = Qv_GetCanvasItemTypes(); type != NULL; type = type->nextPtr) {
        if (strncmp(name, type->name, length) != 0) continue;
        if (match != NULL) return NULL;
        match = type;
    }
    return match;
}

/* "create type ?arg ...?": a new item on top of the display list. */
static int CreateCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    const char *name = LangValueToString(argv[2]);
    QvCanvasItemType *type = FindItemType(name);
    if (type == NULL) {
        Zel_AppendToResult(interp, "unknown or ambiguous item type \"", name, "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    QvCanvasItem *item = (QvCanvasItem *)Zel_MemAlloc(type->itemSize);
    item->id = canvas->nextId++;
    item->tagPtr = item->staticTagSpace;
    item->tagSpace = 3;
    item->typePtr = type;
    if (type->createProc(interp, canvas, item, argc - 3, argv + 3) != ZEL_OK) {
        CanvasFreeTags(item); /* a -tags value applied before the option that failed */
        Zel_MemFree(item);
        return ZEL_ERROR;
    }
    if (canvas->head.window == NULL) {
        /* a script the creation ran (a window item's window taken from its
         * former manager) destroyed the canvas: the item goes too */
        type->deleteProc(canvas, item, canvas->head.display);
        CanvasFreeTags(item);
        Zel_MemFree(item);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "canvas destroyed while configuring an item", (char *)NULL);
        return ZEL_ERROR;
    }
    canvas->hotPtr = item;
    canvas->hotPrevPtr = canvas->lastItemPtr;
    CanvasAppendItem(canvas, item);
    CanvasDamageItem(canvas, item);
    canvas->flags |= CANVAS_REPICK_NEEDED;
    Zel_IntResults(interp, 1, 0, item->id);
    return ZEL_OK;
}

/* "delete ?tagOrId ...?". */
/* A window item's delete procedure unmaps its window, whose bindings may
 * delete more items or destroy the canvas: the list is held throughout. */
static int DeleteCmd(CanvasWidget *canvas, int argc, Arg *argv) {
    CanvasHoldItems(canvas);
    for (int i = 2; i < argc && canvas->head.window != NULL; i++) {
        CanvasSearch search;
        for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[i]), &search); item != NULL;
             item = CanvasSearchNext(&search))
            CanvasDeleteItem(canvas, item);
    }
    CanvasReleaseItems(canvas);
    return ZEL_OK;
}

/* "gettags tagOrId". */
static int GettagsCmd(CanvasWidget *canvas, LangInterp *interp, Arg tagOrId) {
    QvCanvasItem *item = FirstNamed(canvas, tagOrId);
    if (item == NULL) return ZEL_OK;
    for (int i = 0; i < item->numTags; i++) Zel_AppendElement(interp, item->tagPtr[i]);
    return ZEL_OK;
}

/* "itemcget tagOrId option". */
static int ItemcgetCmd(CanvasWidget *canvas, LangInterp *interp, Arg *argv) {
    QvCanvasItem *item = FirstNamed(canvas, argv[2]);
    if (item == NULL) return ZEL_OK;
    return Qv_ConfigureValue(interp, canvas->head.window, item->typePtr->configSpecs, (char *)item,
                             LangValueToString(argv[3]), 0);
}

/* "itemconfigure tagOrId ?option value ...?". */
/* A window item's configure may unmap its old window and so run
 * bindings: the list is held across the walk. */
static int ItemconfigureCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    CanvasSearch search;
    int result = ZEL_OK;
    CanvasHoldItems(canvas);
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search);
         item != NULL && result == ZEL_OK && canvas->head.window != NULL; item = CanvasSearchNext(&search)) {
        if (argc <= 4) {
            result = Qv_ConfigureInfo(interp, canvas->head.window, item->typePtr->configSpecs, (char *)item,
                                      argc == 4 ? LangValueToString(argv[3]) : NULL, 0);
            break;
        }
        CanvasDamageItem(canvas, item);
        result = item->typePtr->configProc(interp, canvas, item, argc - 3, argv + 3, QV_OPTF_ARGV_ONLY);
        if (!item->dead) CanvasDamageItem(canvas, item);
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    CanvasReleaseItems(canvas);
    return result;
}

/* "move tagOrId xAmount yAmount". */
static int MoveCmd(CanvasWidget *canvas, LangInterp *interp, Arg *argv) {
    double dx, dy;
    if (CanvasGetCoord(interp, canvas, argv[3], &dx) != ZEL_OK || CanvasGetCoord(interp, canvas, argv[4], &dy) != ZEL_OK)
        return ZEL_ERROR;
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search); item != NULL;
         item = CanvasSearchNext(&search)) {
        CanvasDamageItem(canvas, item);
        item->typePtr->translateProc(canvas, item, dx, dy);
        CanvasDamageItem(canvas, item);
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    return ZEL_OK;
}

/* "scale tagOrId xOrigin yOrigin xScale yScale": origins through
 * CanvasGetCoord, which refuses what is not finite. */
static int ScaleCmd(CanvasWidget *canvas, LangInterp *interp, Arg *argv) {
    double xOrigin, yOrigin, xScale, yScale;
    if (CanvasGetCoord(interp, canvas, argv[3], &xOrigin) != ZEL_OK ||
        CanvasGetCoord(interp, canvas, argv[4], &yOrigin) != ZEL_OK ||
        CanvasGetFinite(interp, argv[5], &xScale) != ZEL_OK || CanvasGetFinite(interp, argv[6], &yScale) != ZEL_OK)
        return ZEL_ERROR;
    if (xScale == 0.0 || yScale == 0.0) {
        Zel_AppendToResult(interp, "scale factor cannot be zero", (char *)NULL);
        return ZEL_ERROR;
    }
    CanvasSearch search;
    for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search); item != NULL;
         item = CanvasSearchNext(&search)) {
        CanvasDamageItem(canvas, item);
        item->typePtr->scaleProc(canvas, item, xOrigin, yOrigin, xScale, yScale);
        CanvasDamageItem(canvas, item);
        canvas->flags |= CANVAS_REPICK_NEEDED;
    }
    return ZEL_OK;
}

/* "lower tagOrId ?belowThis?" and "raise tagOrId ?aboveThis?". */
static int RestackCmd(CanvasWidget *canvas, LangInterp *interp, int raise, int argc, Arg *argv) {
    QvCanvasItem *prevPtr;
    if (argc == 3) {
        prevPtr = raise ? canvas->lastItemPtr : NULL;
    } else {
        const char *other = LangValueToString(argv[3]);
        CanvasSearch search;
        QvCanvasItem *item = CanvasSearchFirst(canvas, other, &search);
        if (item == NULL) {
            Zel_AppendToResult(interp, raise ? "tagOrId \"" : "tag \"", other, "\" doesn't match any items",
                               (char *)NULL);
            return ZEL_ERROR;
        }
        prevPtr = search.prevPtr;
        if (raise)
            for (; item != NULL; item = CanvasSearchNext(&search)) prevPtr = item;
    }
    CanvasRelinkItems(canvas, LangValueToString(argv[2]), prevPtr);
    return ZEL_OK;
}

/* "type tag". */
static int TypeCmd(CanvasWidget *canvas, LangInterp *interp, Arg tagOrId) {
    QvCanvasItem *item = FirstNamed(canvas, tagOrId);
    if (item != NULL) Zel_AppendToResult(interp, item->typePtr->name, (char *)NULL);
    return ZEL_OK;
}

/* Runs subcommand canvasSubCmds[index] after its argument count passed. */
static int CanvasSubCmd(void *record, LangInterp *interp, int index, int argc, Arg *argv) {
    CanvasWidget *canvas = (CanvasWidget *)record;
    const ArgCount *count = &canvasArgCounts[index];
    if (argc < count->min || (count->max >= 0 && argc > count->max))
        return QvClassicWrongArgs(interp, argv, count->usage);
    /* a tied word's FETCH may destroy a window an item is about to take:
     * the words of an item's options are read first */
    if ((index == CMD_CREATE || index == CMD_ITEMCONFIGURE) &&
        (argv = QvClassicReadArguments(&canvas->head, interp, argc, argv)) == NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, index == CMD_CREATE ? "canvas destroyed while configuring an item"
                                                       : "item deleted while it was configured", (char *)NULL);
        return ZEL_ERROR;
    }
    switch (index) {
    case CMD_ADDTAG:
        return CanvasSearchCommand(interp, canvas, argc - 3, argv + 3, LangValueToString(argv[2]),
                                   LangValueToString(argv[0]), " addtag tag");
    case CMD_BBOX: return BboxCmd(canvas, interp, argc, argv);
    case CMD_BIND: return CanvasBindCmd(canvas, interp, argc, argv);
    case CMD_CANVASX: return CanvasCoordCmd(canvas, interp, 0, argc, argv);
    case CMD_CANVASY: return CanvasCoordCmd(canvas, interp, 1, argc, argv);
    case CMD_COORDS: return CoordsCmd(canvas, interp, argc, argv);
    case CMD_CREATE: return CreateCmd(canvas, interp, argc, argv);
    case CMD_DCHARS: return CanvasEditCmd(canvas, interp, CANVAS_EDIT_DCHARS, argc, argv);
    case CMD_DELETE: return DeleteCmd(canvas, argc, argv);
    case CMD_DTAG: {
        Qv_Uid tag = Qv_InternString(LangValueToString(argv[argc == 4 ? 3 : 2]));
        CanvasSearch search;
        for (QvCanvasItem *item = CanvasSearchFirst(canvas, LangValueToString(argv[2]), &search); item != NULL;
             item = CanvasSearchNext(&search))
            CanvasRemoveTag(item, tag, 1);
        return ZEL_OK;
    }
    case CMD_FIND:
        return CanvasSearchCommand(interp, canvas, argc - 2, argv + 2, NULL, LangValueToString(argv[0]), " find");
    case CMD_FOCUS: return CanvasFocusCmd(canvas, interp, argc, argv);
    case CMD_ICURSOR: return CanvasEditCmd(canvas, interp, CANVAS_EDIT_ICURSOR, argc, argv);
    case CMD_INDEX: return CanvasIndexCmd(canvas, interp, argv);
    case CMD_INSERT: return CanvasEditCmd(canvas, interp, CANVAS_EDIT_INSERT, argc, argv);
    case CMD_SELECT: return CanvasSelectCmd(canvas, interp, argc, argv);
    case CMD_GETTAGS: return GettagsCmd(canvas, interp, argv[2]);
    case CMD_ITEMCGET: return ItemcgetCmd(canvas, interp, argv);
    case CMD_ITEMCONFIGURE: return ItemconfigureCmd(canvas, interp, argc, argv);
    case CMD_LOWER: return RestackCmd(canvas, interp, 0, argc, argv);
    case CMD_MOVE: return MoveCmd(canvas, interp, argv);
    case CMD_POSTSCRIPT: return CanvasPostscriptCmd(canvas, interp, argc, argv);
    case CMD_RAISE: return RestackCmd(canvas, interp, 1, argc, argv);
    case CMD_SCALE: return ScaleCmd(canvas, interp, argv);
    case CMD_SCAN: return CanvasScanCmd(canvas, interp, argc, argv);
    case CMD_TYPE: return TypeCmd(canvas, interp, argv[2]);
    case CMD_XVIEW: return CanvasViewCmd(canvas, interp, 0, argc, argv);
    case CMD_YVIEW: return CanvasViewCmd(canvas, interp, 1, argc, argv);
    default: return ZEL_OK;
    }
}

/* The canvas's free procedure, once nobody preserves the record: every
 * item through its type, then what the record holds. */
void DestroyCanvas(void *clientData) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    assert(canvas->itemHold == 0 && canvas->deadItems == NULL);
    while (canvas->firstItemPtr != NULL) {
        QvCanvasItem *item = canvas->firstItemPtr;
        canvas->firstItemPtr = item->nextPtr;
        CanvasFreeItem(canvas, item);
    }
    if (canvas->pixmapGC != NULL) Qv_FreeGC(canvas->head.display, canvas->pixmapGC);
    Zel_DeleteTimerHandler(canvas->insertBlinkHandler);
    if (canvas->bindingTable != NULL) Qv_DeleteBindingTable(canvas->bindingTable);
    Zel_DeleteHashTable(&canvas->idTable);
    QvClassicScrollForget(&canvas->xHeard);
    QvClassicScrollForget(&canvas->yHeard);
    Qv_FreeOptions(CanvasConfigSpecs, (char *)canvas, canvas->head.display, 0);
    Zel_MemFree(canvas);
}

/* The module's one registration: the creation command "canvas". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("canvas", Qv_CanvasCmd);
}
