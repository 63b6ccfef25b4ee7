/*
 * Display items: the registry of item types, the generic item operations a
 * host widget calls (each forwards to the item's type), the option services
 * that split one argument list between a host's entry record and its item,
 * and the drawing services all item types share (state GCs, anchoring,
 * background fill, text measurement and drawing).
 */
#include <string.h>
#include "qvVtab.h"

static Jux_DItemType *diTypeList; /* newest first */

/* Puts a type at the head of the registry: it wins every later lookup of
 * its name. */
void Jux_RegisterItemType(Jux_DItemType *typePtr) {
    typePtr->next = diTypeList;
    diTypeList = typePtr;
}

/* The registered type of exactly that name; NULL (with a message in interp
 * when there is one) for none. */
Jux_DItemType *Jux_FindItemType(LangInterp *interp, const char *name) {
    for (Jux_DItemType *typePtr = diTypeList; typePtr; typePtr = typePtr->next)
        if (strcmp(name, typePtr->name) == 0) return typePtr;
    if (interp) Zel_AppendToResult(interp, "unknown display type \"", name, "\"", NULL);
    return NULL;
}

/* A new item of the named type for the host of ddPtr; NULL with the
 * message in the host's interpreter for an unknown type. */
Jux_DItem *Jux_CreateItem(Jux_DispData *ddPtr, const char *typeName) {
    Jux_DItemType *typePtr = Jux_FindItemType(ddPtr->interp, typeName);
    return typePtr ? typePtr->createProc(ddPtr, typePtr) : NULL;
}

int Jux_ConfigureItem(Jux_DItem *item, int argc, Arg *argv, int flags) {
    return item->base.diTypePtr->configureProc(item, argc, argv, flags);
}

void Jux_CalculateItemSize(Jux_DItem *item) { item->base.diTypePtr->calculateSizeProc(item); }

const char *Jux_ItemComponent(Jux_DItem *item, int x, int y) {
    return item->base.diTypePtr->componentProc(item, x, y);
}

/* Draws the item into the cavity x, y, width, height of drawable, with the
 * colours the state flags choose. */
void Jux_DisplayItem(Drawable drawable, GC gc, Jux_DItem *item, int x, int y, int width, int height, int flags) {
    item->base.diTypePtr->displayProc(drawable, gc, item, x, y, width, height, flags);
}

void Jux_FreeItem(Jux_DItem *item) { item->base.diTypePtr->freeProc(item); }

/* ---- option services ---- */

/* Does word name an option of specs by plain prefix over its own length? */
static int TableHasOption(Qv_ConfigSpec *specs, const char *word, size_t length) {
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++)
        if (specPtr->optionName && strncmp(word, specPtr->optionName, length) == 0) return 1;
    return 0;
}

/*
 * Distributes the option/value pairs of argv over numLists option tables:
 * each pair goes to the first table (in order) that has an option the
 * word is a prefix of.  An odd count or a word no table knows fails with
 * the message in interp; the split is then already freed.  Otherwise the
 * caller frees it with Jux_FreeArgSplit.
 */
int Jux_SplitArgs(LangInterp *interp, QvWindow *qvWin, Qv_ConfigSpec **specsList, int numLists, int argc,
                  Arg *argv, Jux_ArgumentSplit *split) {
    (void)qvWin;
    split->numLists = numLists;
    split->arg = numLists > JUX_FIXED_SPLITS
                     ? (Jux_ArgumentList *)Zel_MemAlloc((long)(numLists * sizeof(Jux_ArgumentList)))
                     : split->preAlloc;
    for (int i = 0; i < numLists; i++) {
        split->arg[i].argc = 0;
        split->arg[i].argv = (Arg *)Zel_MemAlloc((long)((argc + 1) * sizeof(Arg)));
    }
    if (argc % 2) {
        Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing", NULL);
        Jux_FreeArgSplit(split);
        return ZEL_ERROR;
    }
    for (int n = 0; n < argc; n += 2) {
        const char *word = LangValueToString(argv[n]);
        size_t length = strlen(word);
        int i = 0;
        while (i < numLists && !TableHasOption(specsList[i], word, length)) i++;
        if (i == numLists) {
            Zel_AppendToResult(interp, "unknown option \"", word, "\"", NULL);
            Jux_FreeArgSplit(split);
            return ZEL_ERROR;
        }
        Jux_ArgumentList *list = &split->arg[i];
        list->argv[list->argc++] = argv[n];
        list->argv[list->argc++] = argv[n + 1];
    }
    return ZEL_OK;
}

/* Frees the vectors of a split (the values belong to the caller). */
void Jux_FreeArgSplit(Jux_ArgumentSplit *split) {
    for (int i = 0; i < split->numLists; i++) Zel_MemFree(split->arg[i].argv);
    if (split->arg != split->preAlloc) Zel_MemFree(split->arg);
    split->numLists = 0;
    split->arg = split->preAlloc;
}

/*
 * Option information over several tables and their records.  Without a
 * name: the information on every option of every table whose record is
 * present.  With one: the first table that has an option beginning with
 * it answers, with the information (JUX_QUERY_INFO) or the value
 * (JUX_QUERY_VALUE); an absent record answers an empty result.
 */
int Jux_MultiConfigQuery(LangInterp *interp, QvWindow *qvWin, Qv_ConfigSpec **specsList, int numLists,
                         char **widgRecList, const char *argvName, int flags, int request) {
    if (argvName == NULL) {
        Arg *parts = (Arg *)Zel_MemAlloc((long)(numLists * sizeof(Arg)));
        for (int i = 0; i < numLists; i++) {
            if (widgRecList[i] == NULL) continue;
            if (Qv_ConfigureInfo(interp, qvWin, specsList[i], widgRecList[i], NULL, flags) != ZEL_OK) {
                for (int j = 0; j < i; j++)
                    if (parts[j]) Zel_ValueRefDecr(parts[j]);
                Zel_MemFree(parts);
                return ZEL_ERROR;
            }
            parts[i] = Zel_ResultArg(interp);
        }
        Zel_ResetResult(interp);
        for (int i = 0; i < numLists; i++) {
            if (parts[i] == NULL) continue;
            int count;
            Arg *elements;
            Zel_ListElements(interp, parts[i], &count, &elements);
            for (int j = 0; j < count; j++) Zel_AppendResultValue(interp, elements[j]);
            Zel_ValueRefDecr(parts[i]);
        }
        Zel_MemFree(parts);
        return ZEL_OK;
    }
    size_t length = strlen(argvName);
    for (int i = 0; i < numLists; i++) {
        if (!TableHasOption(specsList[i], argvName, length)) continue;
        if (widgRecList[i] == NULL) {
            Zel_ResetResult(interp);
            return ZEL_OK;
        }
        return request == JUX_QUERY_VALUE
                   ? Qv_ConfigureValue(interp, qvWin, specsList[i], widgRecList[i], argvName, flags)
                   : Qv_ConfigureInfo(interp, qvWin, specsList[i], widgRecList[i], argvName, flags);
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "unknown option \"", argvName, "\"", NULL);
    return ZEL_ERROR;
}

/* The two tables and records of an entry and its item (NULL for none). */
static void EntryAndItem(char *entRec, Qv_ConfigSpec *entConfigSpecs, Jux_DItem *item, Qv_ConfigSpec **specs,
                         char **recs) {
    specs[0] = entConfigSpecs;
    recs[0] = entRec;
    specs[1] = item ? item->base.diTypePtr->itemConfigSpecs : NULL;
    recs[1] = (char *)item;
}

int Jux_EntryItemConfigureInfo(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                               Jux_DItem *item, const char *argvName, int flags) {
    Qv_ConfigSpec *specs[2];
    char *recs[2];
    EntryAndItem(entRec, entConfigSpecs, item, specs, recs);
    return Jux_MultiConfigQuery(interp, qvWin, specs, item ? 2 : 1, recs, argvName, flags, JUX_QUERY_INFO);
}

int Jux_EntryItemCget(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                      Jux_DItem *item, const char *argvName, int flags) {
    Qv_ConfigSpec *specs[2];
    char *recs[2];
    EntryAndItem(entRec, entConfigSpecs, item, specs, recs);
    return Jux_MultiConfigQuery(interp, qvWin, specs, item ? 2 : 1, recs, argvName, flags, JUX_QUERY_VALUE);
}

/* Whether a configure of the item freed it (only a window item's can: its
 * old window's bindings run); the item must be preserved. */
static int ItemFreed(Jux_DItem *item) {
    return item->base.diTypePtr->type == JUX_TYPE_WINDOW && ((Jux_WindowItem *)item)->freed;
}

/* After a configure whose own part failed before the item's: the item (a
 * new one too, which is measured by its first configure) is measured by the
 * options it holds.  Whether its size changed; 0 for none. */
static int RemeasureItem(Jux_DItem *item) {
    if (item == NULL) return 0;
    int w = item->base.size[0], h = item->base.size[1];
    Jux_CalculateItemSize(item);
    return w != item->base.size[0] || h != item->base.size[1];
}

/*
 * Applies argv to an entry record and its item: the entry's part with the
 * configuration engine, the item's part (also when empty if forced)
 * through the item's type.  *sizeChanged (when given) tells whether the
 * item's size changed.
 */
int Jux_EntryItemConfigure(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                           Jux_DItem *item, int argc, Arg *argv, int flags, int forced, int *sizeChanged) {
    Qv_ConfigSpec *specs[2];
    char *recs[2];
    EntryAndItem(entRec, entConfigSpecs, item, specs, recs);
    Jux_ArgumentSplit split;
    if (Jux_SplitArgs(interp, qvWin, specs, item ? 2 : 1, argc, argv, &split) != ZEL_OK) {
        int changed = RemeasureItem(item);
        if (sizeChanged) *sizeChanged = changed;
        return ZEL_ERROR;
    }
    int result = ZEL_OK;
    if (split.arg[0].argc > 0 &&
        Qv_ConfigureWidget(interp, qvWin, entConfigSpecs, split.arg[0].argc, split.arg[0].argv, entRec, flags) !=
            ZEL_OK)
        result = ZEL_ERROR;
    if (result == ZEL_OK && item && (split.arg[1].argc > 0 || forced)) {
        int w = item->base.size[0], h = item->base.size[1];
        Zel_Preserve(item); /* a window item's old window runs its bindings, which may free the item */
        if (Jux_ConfigureItem(item, split.arg[1].argc, split.arg[1].argv, flags) != ZEL_OK) result = ZEL_ERROR;
        int gone = ItemFreed(item);
        if (sizeChanged) *sizeChanged = !gone && (w != item->base.size[0] || h != item->base.size[1]);
        Zel_Release(item);
    } else {
        int changed = result != ZEL_OK ? RemeasureItem(item) : 0;
        if (sizeChanged) *sizeChanged = changed;
    }
    Jux_FreeArgSplit(&split);
    return result;
}

/* The parse procedure of -itemtype: the type of the value's name, or NULL
 * for no value. */
int Jux_ItemTypeOptionParse(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    Jux_DItemType *typePtr = NULL;
    if (value && *LangValueToString(value)) {
        typePtr = Jux_FindItemType(interp, LangValueToString(value));
        if (typePtr == NULL) return ZEL_ERROR;
    }
    *(Jux_DItemType **)(widgRec + offset) = typePtr;
    return ZEL_OK;
}

Arg Jux_ItemTypeOptionPrint(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **) {
    Jux_DItemType *typePtr = *(Jux_DItemType **)(widgRec + offset);
    return typePtr ? LangNewStringValue(typePtr->name) : NULL;
}

const Qv_CustomOption JuxItemTypeOptionRecord = {Jux_ItemTypeOptionParse, Jux_ItemTypeOptionPrint, NULL};

/* ---- drawing services ---- */

/* The first state whose bit is set, in the order selected, disabled,
 * active, normal; -1 for none.  bits are the four bits of one kind
 * (background or foreground) shifted down to 1, 2, 4, 8. */
static int StateOf(int bits) {
    if (bits & 4) return JUX_STATE_SELECTED;
    if (bits & 8) return JUX_STATE_DISABLED;
    if (bits & 2) return JUX_STATE_ACTIVE;
    if (bits & 1) return JUX_STATE_NORMAL;
    return -1;
}

/* The style's colours of an item (every type but window keeps them first
 * after the head). */
static Jux_StyleColors *StyleColors(Jux_DItem *item) {
    Jux_DItemStyle *style = item->base.stylePtr;
    if (style == NULL || item->base.diTypePtr->type == JUX_TYPE_WINDOW) return NULL;
    return ((Jux_ImageStyle *)style)->colors;
}

/* The background and foreground GCs the state flags choose, NULL where no
 * bit of that kind is set. */
void Jux_ItemStateGCs(Jux_DItem *item, GC *backGC, GC *foreGC, int flags) {
    Jux_StyleColors *colors = StyleColors(item);
    int bg = StateOf(flags & 0xf), fg = StateOf((flags >> 4) & 0xf);
    if (backGC) *backGC = colors && bg >= 0 ? colors[bg].backGC : NULL;
    if (foreGC) *foreGC = colors && fg >= 0 ? colors[fg].foreGC : NULL;
}

/* Where a width x height box lies in the cavity at x, y under anchor; a
 * box larger than its cavity keeps the cavity's origin on that axis. */
void Jux_AnchorPosition(int anchor, int x, int y, int cav_w, int cav_h, int width, int height, int *x_ret,
                        int *y_ret) {
    if (width <= cav_w) {
        int d = cav_w - width;
        switch (anchor) {
        case QV_ANCHOR_N: case QV_ANCHOR_S: case QV_ANCHOR_CENTER: x += d / 2; break;
        case QV_ANCHOR_NE: case QV_ANCHOR_E: case QV_ANCHOR_SE: x += d; break;
        default: break;
        }
    }
    if (height <= cav_h) {
        int d = cav_h - height;
        switch (anchor) {
        case QV_ANCHOR_E: case QV_ANCHOR_W: case QV_ANCHOR_CENTER: y += d / 2 + d % 2; break;
        case QV_ANCHOR_SE: case QV_ANCHOR_S: case QV_ANCHOR_SW: y += d; break;
        default: break;
        }
    }
    *x_ret = x;
    *y_ret = y;
}

/* Fills the cavity with the background GC of the state; nothing for
 * window items or a state without one. */
void Jux_FillItemBackground(Drawable drawable, GC, Jux_DItem *item, int x, int y, int width, int height,
                            int flags) {
    if (item->base.diTypePtr->type == JUX_TYPE_WINDOW) return;
    GC backGC;
    Jux_ItemStateGCs(item, &backGC, NULL, flags);
    if (backGC && width > 0 && height > 0)
        XFillRectangle(item->base.ddPtr->display, drawable, backGC, x, y, (unsigned)width, (unsigned)height);
}

/* The size of a text laid out left-justified in font with wrapLength. */
void Jux_MeasureText(Qv_Font font, const char *text, int numChars, int wrapLength, int *width, int *height) {
    Qv_TextLayout layout = Qv_ComputeTextLayout(font, text, numChars, wrapLength, QV_JUSTIFY_LEFT, 0, width, height);
    Qv_FreeTextLayout(layout);
}

/* Draws a text laid out with wrapLength and justify at x, y, underlining
 * the character at index underline (none when negative). */
void Jux_DrawText(Display *display, Drawable drawable, Qv_Font font, const char *text, int numChars, int x, int y,
                  int length, int justify, int underline, GC gc) {
    Qv_TextLayout layout = Qv_ComputeTextLayout(font, text, numChars, length, justify, 0, NULL, NULL);
    Qv_DrawTextLayout(display, drawable, gc, layout, x, y, 0, -1);
    Qv_UnderlineTextLayout(display, drawable, gc, layout, x, y, underline);
    Qv_FreeTextLayout(layout);
}
