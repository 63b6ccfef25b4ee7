/*
 * Display styles: what the items of one type share (anchor, pads, colours
 * per state with their GCs, and for text-bearing types font, justification
 * and wrap length).  Styles are named objects made by the itemstyle
 * command and configured through their own object command; every host
 * window also has a default style per item type, made on first need,
 * which a template of the host can preset.  This unit keeps the style
 * registry, the default styles and templates, the attachment of items to
 * styles, the commands and the -style option; the per-type fields and
 * procedures are in the item type units.  A style keeps its items on a
 * list threaded through the items' own heads, so that attaching and
 * detaching one costs a few stores and no allocation.
 */
#include <stdio.h>
#include <string.h>
#include "qvWords.h"
#include "qvVtab.h"

/* A window's default styles: one link per item type, and the template its
 * host gave (tmplPtr is NULL or points at tmpl). */
typedef struct StyleLink {
    Jux_DItemType *diTypePtr;
    Jux_DItemStyle *stylePtr;
    struct StyleLink *next;
} StyleLink;

typedef struct StyleInfo {
    Jux_StyleTemplate *tmplPtr;
    Jux_StyleTemplate tmpl;
    StyleLink *linkHead;
} StyleInfo;

/* A walk over a style's items under way: the item it visits next.  The
 * style chains its walks, so that an item leaving the list moves each walk
 * past it and a procedure the walk calls may detach or free any item. */
struct Jux_StyleWalk {
    Jux_DItemStyle *style;
    Jux_DItem *next;
    Jux_StyleWalk *outer;
};

static Zel_HashTable styleTable;   /* name -> style */
static Zel_HashTable defaultTable; /* window -> StyleInfo */
static int tablesReady;
static int styleCounter; /* of the juxStyle%d names */

static void JuxStyleWindowProc(void *clientData, XEvent *eventPtr);
static void JuxDefaultStyleWindowProc(void *clientData, XEvent *eventPtr);
static int JuxStyleObjectCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void JuxStyleCmdDeletedProc(void *clientData);
static void JuxStyleDestroyProc(void *clientData);

static void JuxStyleModuleInit(void) {
    if (tablesReady) return;
    Zel_InitHashTable(&styleTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&defaultTable, ZEL_ONE_WORD_KEYS);
    tablesReady = 1;
}

/* The live style of that name, or NULL. */
static Jux_DItemStyle *FindStyle(const char *name) {
    JuxStyleModuleInit();
    Zel_HashEntry *entry = Zel_FindHashEntry(&styleTable, name);
    return entry ? (Jux_DItemStyle *)Zel_GetHashValue(entry) : NULL;
}

/*
 * The style of that name: the existing one (*isNew 0), or a new one of the
 * type for the host of ddPtr with its object command (*isNew 1).  NULL
 * with a message when the object cannot be made.
 */
static Jux_DItemStyle *JuxGetStyle(Jux_DispData *ddPtr, Jux_DItemType *diTypePtr, const char *name, int *isNew) {
    JuxStyleModuleInit();
    int created;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&styleTable, name, &created);
    if (!created) {
        *isNew = 0;
        return (Jux_DItemStyle *)Zel_GetHashValue(entry);
    }
    Jux_DItemStyle *style = diTypePtr->styleCreateProc(ddPtr->interp, ddPtr->qvWin, diTypePtr, (char *)name);
    Jux_StyleHead *head = &style->base;
    head->interp = ddPtr->interp;
    head->qvWin = ddPtr->qvWin;
    head->diTypePtr = diTypePtr;
    head->name = Jux_StrDup(name);
    head->pad[0] = head->pad[1] = 0;
    head->anchor = QV_ANCHOR_CENTER;
    head->refCount = 0;
    head->flags = 0;
    head->firstItem = head->lastItem = NULL;
    head->walks = NULL;
    head->styleCmd = Lang_CreateObject(ddPtr->interp, name, JuxStyleObjectCmd, style, JuxStyleCmdDeletedProc);
    if (head->styleCmd == NULL) {
        Zel_DeleteHashEntry(entry);
        JuxStyleDestroyProc(style);
        return NULL;
    }
    Zel_SetHashValue(entry, style);
    *isNew = 1;
    return style;
}

/* Attaches an item at the end of the style's list; an item already
 * attached (to any style: an item has one at a time) is an
 * inconsistency. */
static void JuxStyleAddItem(Jux_DItemStyle *style, Jux_DItem *item) {
    Jux_DItemHead *h = &item->base;
    if (h->attachedTo != NULL) Zel_Panic("DItem is already associated with style");
    Jux_StyleHead *head = &style->base;
    h->attachedTo = style;
    h->prevInStyle = head->lastItem;
    h->nextInStyle = NULL;
    if (head->lastItem) head->lastItem->base.nextInStyle = item;
    else head->firstItem = item;
    head->lastItem = item;
    head->refCount++;
}

/* Takes an attached item off its style's list, moving any walk that was
 * to visit it next on to its successor.  The count is the caller's. */
static void JuxStyleUnlink(Jux_StyleHead *head, Jux_DItem *item) {
    Jux_DItemHead *h = &item->base;
    for (Jux_StyleWalk *walk = head->walks; walk; walk = walk->outer)
        if (walk->next == item) walk->next = h->nextInStyle;
    if (h->prevInStyle) h->prevInStyle->base.nextInStyle = h->nextInStyle;
    else head->firstItem = h->nextInStyle;
    if (h->nextInStyle) h->nextInStyle->base.prevInStyle = h->prevInStyle;
    else head->lastItem = h->prevInStyle;
    h->attachedTo = NULL;
    h->prevInStyle = h->nextInStyle = NULL;
}

/* Frees a style: its name and its type's fields. */
static void JuxStyleDestroyProc(void *clientData) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    Zel_MemFree(style->base.name);
    style->base.diTypePtr->styleFreeProc(style);
}

/* One item fewer: a deleted style goes with its last item (once, however
 * its items leave). */
static void JuxStyleDropCount(Jux_DItemStyle *style) {
    if (--style->base.refCount == 0 && (style->base.flags & JUX_STYLE_DELETED))
        Zel_EventuallyFree(style, JuxStyleDestroyProc);
}

/* Detaches an item; an item not attached is an inconsistency. */
static void JuxStyleRemoveItem(Jux_DItemStyle *style, Jux_DItem *item) {
    if (item->base.attachedTo != style) Zel_Panic("DItem is not associated with style");
    JuxStyleUnlink(&style->base, item);
    JuxStyleDropCount(style);
}

/*
 * Deletes a style (once): its object command, its name, the destroy
 * handler of an itemstyle style's reference window; every item attached
 * loses it (and moves to its host's default style).  The record goes when
 * no item holds it any more.
 */
static void JuxDeleteStyle(Jux_DItemStyle *style) {
    Jux_StyleHead *head = &style->base;
    if (head->flags & JUX_STYLE_DELETED) return;
    head->flags |= JUX_STYLE_DELETED;
    if (head->styleCmd) {
        LangCommandRecord *token = head->styleCmd;
        head->styleCmd = NULL;
        Lang_DeleteObject(head->interp, token);
    }
    Zel_HashEntry *entry = Zel_FindHashEntry(&styleTable, head->name);
    if (entry && Zel_GetHashValue(entry) == style) Zel_DeleteHashEntry(entry);
    if (!(head->flags & JUX_STYLE_DEFAULT))
        Qv_DeleteEventHandler(head->qvWin, StructureNotifyMask, JuxStyleWindowProc, style);
    Zel_Preserve(style);
    /* one pass, each item taken off the head of the list before its type
     * hears of the loss (which may detach or free other items: they just
     * leave the list); an item that loses the style moves to a default
     * style, never back onto this deleted one; the style goes with the
     * last to leave, or now when it has none */
    if (head->firstItem == NULL) Zel_EventuallyFree(style, JuxStyleDestroyProc);
    Jux_DItem *item;
    while ((item = head->firstItem) != NULL) {
        JuxStyleUnlink(head, item);
        JuxStyleDropCount(style);
        if (item->base.stylePtr == style) item->base.stylePtr = NULL;
        head->diTypePtr->lostStyleProc(item);
    }
    Zel_Release(style);
}

/* The reference window of an itemstyle style was destroyed (a generated
 * <Destroy> of a live window changes nothing). */
static void JuxStyleWindowProc(void *clientData, XEvent *eventPtr) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    if (eventPtr->type == DestroyNotify && (style->base.qvWin->flags & QV_ALREADY_DEAD)) JuxDeleteStyle(style);
}

/* A host window with default styles was destroyed: its record goes first,
 * so that no item moves to a default style of the dying window, then each
 * of its default styles is deleted. */
static void JuxDefaultStyleWindowProc(void *clientData, XEvent *eventPtr) {
    QvWindow *qvWin = (QvWindow *)clientData;
    if (eventPtr->type != DestroyNotify || !(qvWin->flags & QV_ALREADY_DEAD)) return;
    Zel_HashEntry *entry = Zel_FindHashEntry(&defaultTable, qvWin);
    if (entry == NULL) return;
    StyleInfo *info = (StyleInfo *)Zel_GetHashValue(entry);
    Zel_DeleteHashEntry(entry);
    Qv_DeleteEventHandler(qvWin, StructureNotifyMask, JuxDefaultStyleWindowProc, qvWin);
    StyleLink *next;
    for (StyleLink *link = info->linkHead; link; link = next) {
        next = link->next;
        JuxDeleteStyle(link->stylePtr);
        Zel_MemFree(link);
    }
    Zel_MemFree(info);
}

/* The default-style record of a window, made (with its destroy handler)
 * when missing. */
static StyleInfo *GetStyleInfo(QvWindow *qvWin) {
    JuxStyleModuleInit();
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&defaultTable, qvWin, &isNew);
    if (!isNew) return (StyleInfo *)Zel_GetHashValue(entry);
    StyleInfo *info = (StyleInfo *)Zel_MemAlloc(sizeof(StyleInfo));
    Zel_SetHashValue(entry, info);
    Qv_CreateEventHandler(qvWin, StructureNotifyMask, JuxDefaultStyleWindowProc, qvWin);
    return info;
}

/* Links a new default style of a type to its window, giving it the
 * window's template. */
static void JuxLinkDefaultStyle(Jux_DItemType *diTypePtr, QvWindow *qvWin, Jux_DItemStyle *style) {
    StyleInfo *info = GetStyleInfo(qvWin);
    if (info->tmplPtr && diTypePtr->styleSetTemplateProc) diTypePtr->styleSetTemplateProc(style, info->tmplPtr);
    StyleLink *link = (StyleLink *)Zel_MemAlloc(sizeof(StyleLink));
    link->diTypePtr = diTypePtr;
    link->stylePtr = style;
    link->next = info->linkHead;
    info->linkHead = link;
}

/* The window's default style of a type, or NULL. */
static Jux_DItemStyle *FindDefaultStyle(Jux_DItemType *diTypePtr, QvWindow *qvWin) {
    JuxStyleModuleInit();
    Zel_HashEntry *entry = Zel_FindHashEntry(&defaultTable, qvWin);
    if (entry == NULL) return NULL;
    for (StyleLink *link = ((StyleInfo *)Zel_GetHashValue(entry))->linkHead; link; link = link->next)
        if (link->diTypePtr == diTypePtr) return link->stylePtr;
    return NULL;
}

/*
 * Moves an item from oldStylePtr (when given) to the host window's default
 * style of the type, made "style<path>:<type>" on first need, and returns
 * that style.  A host window being destroyed (or already forgotten by its
 * host, qvWin NULL: a host destroyed from one of its callbacks keeps its
 * record and items until the callback returns) gets no new default style:
 * the item is then left without one (NULL).
 */
Jux_DItemStyle *Jux_GetDefaultItemStyle(Jux_DispData *ddPtr, Jux_DItemType *diTypePtr, Jux_DItem *iPtr,
                                        Jux_DItemStyle *oldStylePtr) {
    QvWindow *host = ddPtr->qvWin;
    Jux_DItemStyle *style = host ? FindDefaultStyle(diTypePtr, host) : NULL;
    if (style == NULL && host && !(host->flags & QV_ALREADY_DEAD)) {
        /* a script may hold the name with a style of its own (of any type):
         * the default style then takes the next free "#n" form of it */
        size_t size = strlen(ddPtr->qvWin->pathName) + strlen(diTypePtr->name) + 20;
        char *name = (char *)Zel_MemAlloc((long)size);
        snprintf(name, size, "style%s:%s", ddPtr->qvWin->pathName, diTypePtr->name);
        for (int n = 2; FindStyle(name); n++)
            snprintf(name, size, "style%s:%s#%d", ddPtr->qvWin->pathName, diTypePtr->name, n);
        int isNew;
        style = JuxGetStyle(ddPtr, diTypePtr, name, &isNew);
        Zel_MemFree(name);
        if (style && isNew) {
            diTypePtr->styleConfigureProc(style, 0, NULL, 0);
            style->base.flags |= JUX_STYLE_DEFAULT;
            JuxLinkDefaultStyle(diTypePtr, ddPtr->qvWin, style);
        }
    }
    if (oldStylePtr) JuxStyleRemoveItem(oldStylePtr, iPtr);
    if (style) JuxStyleAddItem(style, iPtr);
    iPtr->base.stylePtr = style;
    return style;
}

/* Keeps a copy of the template for the window's default styles, existing
 * and to come, and applies it to those that exist. */
void Jux_SetDefaultStyleTemplate(QvWindow *qvWin, Jux_StyleTemplate *tmplPtr) {
    StyleInfo *info = GetStyleInfo(qvWin);
    info->tmpl = *tmplPtr;
    info->tmplPtr = &info->tmpl;
    for (StyleLink *link = info->linkHead; link; link = link->next)
        if (link->diTypePtr->styleSetTemplateProc) link->diTypePtr->styleSetTemplateProc(link->stylePtr, &info->tmpl);
}

/* The end of a walk, however the frame that made it is left: off its
 * style's chain, and the style let go. */
static void EndStyleWalk(void *data) {
    Jux_StyleWalk *walk = (Jux_StyleWalk *)data;
    Jux_StyleWalk **link = &walk->style->base.walks;
    while (*link && *link != walk) link = &(*link)->outer;
    if (*link) *link = walk->outer;
    Zel_Release(walk->style);
}

/* Tells every item of the style that the style changed.  The walk holds
 * the style and survives a style-changed procedure that detaches or frees
 * items, the next one to visit included; a guard takes it off the style's
 * chain even when a script run below dies through this frame. */
void Jux_NotifyStyleItems(Jux_DItemType *diTypePtr, Jux_DItemStyle *stylePtr) {
    Jux_StyleHead *head = &stylePtr->base;
    Zel_Preserve(stylePtr);
    Jux_StyleWalk walk = {stylePtr, head->firstItem, head->walks};
    head->walks = &walk;
    LangGuard guard = {EndStyleWalk, &walk, 0, 0, NULL};
    LangOpenGuard(&guard);
    while (walk.next) {
        Jux_DItem *item = walk.next;
        walk.next = item->base.nextInStyle;
        diTypePtr->styleChangedProc(item);
    }
    LangCloseGuard(&guard);
}

/* Detaches an item from its style (nothing without one). */
void Jux_DetachItemStyle(Jux_DItem *iPtr, Jux_DItemStyle *stylePtr) {
    if (stylePtr) JuxStyleRemoveItem(stylePtr, iPtr);
    if (iPtr->base.stylePtr == stylePtr) iPtr->base.stylePtr = NULL;
}

/*
 * The parse procedure of -style: a name moves the item to that live style
 * of its own type; an empty value keeps a default style and otherwise
 * leaves the item without style (its configure then attaches the default).
 */
int Jux_StyleOptionParse(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    Jux_DItem *item = (Jux_DItem *)widgRec;
    Jux_DItemStyle **field = (Jux_DItemStyle **)(widgRec + offset);
    Jux_DItemStyle *old = item->base.stylePtr;
    const char *name = value ? LangValueToString(value) : "";
    if (name[0] == '\0') {
        if (old && !(old->base.flags & JUX_STYLE_DEFAULT)) {
            JuxStyleRemoveItem(old, item);
            old = NULL;
        }
        *field = old;
        return ZEL_OK;
    }
    Jux_DItemStyle *style = FindStyle(name);
    if (style == NULL || (style->base.flags & JUX_STYLE_DELETED)) {
        Zel_AppendToResult(interp, "Display style \"", name, "\" not found", NULL);
        return ZEL_ERROR;
    }
    if (style->base.diTypePtr != item->base.diTypePtr) {
        Zel_AppendToResult(interp, "Style type mismatch ", "Needed ", item->base.diTypePtr->name, " style but got ",
                           style->base.diTypePtr->name, " style", NULL);
        return ZEL_ERROR;
    }
    if (style != old) {
        if (old) JuxStyleRemoveItem(old, item);
        JuxStyleAddItem(style, item);
    }
    *field = style;
    return ZEL_OK;
}

Arg Jux_StyleOptionPrint(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **) {
    Jux_DItemStyle *style = *(Jux_DItemStyle **)(widgRec + offset);
    if (style == NULL) return NULL;
    return Zel_ValueRefIncr(Lang_ObjectByName(style->base.interp, style->base.name));
}

const Qv_CustomOption JuxStyleOptionRecord = {Jux_StyleOptionParse, Jux_StyleOptionPrint, NULL};

/* ---- the style object command ---- */

static int StyleCgetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    return Qv_ConfigureValue(interp, style->base.qvWin, style->base.diTypePtr->styleConfigSpecs, (char *)style,
                             LangValueToString(argv[0]), 0);
}

static int StyleConfigCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    if (argc < 2)
        return Qv_ConfigureInfo(interp, style->base.qvWin, style->base.diTypePtr->styleConfigSpecs, (char *)style,
                                argc ? LangValueToString(argv[0]) : NULL, 0);
    return style->base.diTypePtr->styleConfigureProc(style, argc, argv, QV_OPTF_ARGV_ONLY);
}

static int StyleDeleteCmd(void *clientData, LangInterp *interp, int, Arg *) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    if (style->base.flags & JUX_STYLE_DEFAULT) {
        Zel_AppendToResult(interp, "Cannot delete default item style", NULL);
        return ZEL_ERROR;
    }
    JuxDeleteStyle(style);
    return ZEL_OK;
}

static Jux_SubCmdRow styleRows[] = {
    {JUX_DEFAULT_LEN, "cget", 1, 1, StyleCgetCmd, "option", NULL},
    {JUX_DEFAULT_LEN, "configure", 0, JUX_VAR_ARGS, StyleConfigCmd, "?option? ?value? ?option value ... ?", NULL},
    {JUX_DEFAULT_LEN, "delete", 0, 0, StyleDeleteCmd, "", NULL},
};
static const Jux_CmdInfo styleCmdInfo = {3, 1, JUX_VAR_ARGS, "?option? arg ?arg ...?"};

/* The object command of a style, holding the style while it runs. */
static int JuxStyleObjectCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    Zel_Preserve(clientData);
    int result = Jux_DispatchSubCmd(&styleCmdInfo, styleRows, clientData, interp, argc, argv);
    Zel_Release(clientData);
    return result;
}

/* The object command went from outside: a non-default style goes too. */
static void JuxStyleCmdDeletedProc(void *clientData) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)clientData;
    if (style->base.styleCmd == NULL) return; /* deleted by the style itself */
    style->base.styleCmd = NULL;
    if (!(style->base.flags & JUX_STYLE_DEFAULT)) JuxDeleteStyle(style);
}

/* ---- the itemstyle command ---- */

/* The next "juxStyle%d" name that no style holds. */
static void NextStyleName(char *buffer, size_t size) {
    do snprintf(buffer, size, "juxStyle%d", styleCounter++);
    while (FindStyle(buffer));
}

/*
 * itemstyle itemtype ?-refwindow window? ?-stylename name? ?option value
 * ...?: makes a style of the type, configured with the other options, and
 * returns its object.  The style goes when its reference window does.
 */
int Jux_ItemStyleCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *refWin = (QvWindow *)clientData;
    if (argc < 2) return Jux_WrongArgsError(interp, argc, argv, 1, "itemtype ?option value ...");
    Jux_DItemType *diTypePtr = Jux_FindItemType(interp, LangValueToString(argv[1]));
    if (diTypePtr == NULL) return ZEL_ERROR;
    if ((argc - 2) % 2) {
        Zel_AppendToResult(interp, "value for \"", LangValueToString(argv[argc - 1]), "\" missing", NULL);
        return ZEL_ERROR;
    }
    const char *styleName = NULL;
    Arg *kept = (Arg *)Zel_MemAlloc((long)((argc + 1) * sizeof(Arg)));
    int numKept = 0;
    for (int i = 2; i < argc; i += 2) {
        const char *word = LangValueToString(argv[i]);
        if (QvWordIsPrefix(word, "-refwindow", 1)) {
            refWin = Qv_NameToWindow(interp, LangValueToString(argv[i + 1]), refWin);
            if (refWin == NULL) goto error;
        } else if (QvWordIsPrefix(word, "-stylename", 1)) {
            styleName = LangValueToString(argv[i + 1]);
            if (FindStyle(styleName)) {
                Zel_AppendToResult(interp, "style \"", styleName, "\" already exist", NULL);
                goto error;
            }
        } else {
            kept[numKept++] = argv[i];
            kept[numKept++] = argv[i + 1];
        }
    }
    {
        char buffer[40];
        if (styleName == NULL) {
            NextStyleName(buffer, sizeof buffer);
            styleName = buffer;
        }
        Jux_DispData dispData = {refWin->display, interp, refWin, NULL};
        int isNew;
        Jux_DItemStyle *style = JuxGetStyle(&dispData, diTypePtr, styleName, &isNew);
        if (style == NULL) goto error;
        Qv_CreateEventHandler(refWin, StructureNotifyMask, JuxStyleWindowProc, style);
        if (diTypePtr->styleConfigureProc(style, numKept, kept, 0) != ZEL_OK) {
            JuxDeleteStyle(style);
            goto error;
        }
        Zel_MemFree(kept);
        Zel_SetResultValue(interp, Lang_ObjectByName(interp, style->base.name));
        return ZEL_OK;
    }
error:
    Zel_MemFree(kept);
    return ZEL_ERROR;
}
