/*
 * The hierarchical list's entry tree: entries below an unnamed root, found
 * by their full path in the widget's table (hlistPaths.cpp); creation with
 * positioning, deletion, hiding, the anchor, drag-site and drop-site
 * marks, the selection subcommand (the selection itself is kept on the
 * entries' nodes, hlistNodes.cpp), entry configuration, "info", "nearest"
 * and "see".  Every change of a parent, sibling or child link, or of the
 * hidden flag, is copied into the nodes (HListSyncNode).  Measuring and
 * drawing are hlistLayout.cpp's.
 */
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "HList.h"
#include "qvWords.h"

#define E(field) ((int)offsetof(HListEntry, field))
static Qv_ConfigSpec HListEntryConfigSpecs[] = {
    {QV_OPT_LANG_VALUE, "-data", NULL, NULL, NULL, E(data), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", E(state), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* ---- lookup ---- */

/* The entry named path (NULL: the root); a missing one leaves its message
 * in interp when there is one. */
HListEntry *HListFindEntry(LangInterp *interp, HListWidget *wPtr, const char *path) {
    if (path == NULL) return wPtr->root;
    HListEntry *chPtr = HListPathFind(wPtr, path, HListPathHash(path));
    if (chPtr != NULL) return chPtr;
    if (interp != NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "Entry \"", path, "\" not found", (char *)NULL);
    }
    return NULL;
}

/* Marks the entry and its ancestors for re-measuring, up to the first
 * that is marked already. */
void HListMarkEntryDirty(HListEntry *chPtr) {
    for (; chPtr != NULL && !(chPtr->flags & HLIST_DIRTY); chPtr = chPtr->parent) chPtr->flags |= HLIST_DIRTY;
}

/* ---- creation and deletion ---- */

/* A new, unlinked entry of path (NULL for the root), its last component
 * starting nameAt bytes in, entered in the table of paths under hash;
 * with typeName its column-0 item is made first (NULL on failure, nothing
 * made). */
static HListEntry *NewEntry(HListWidget *wPtr, HListEntry *parent, const char *path, int nameAt, uint32_t hash,
                            const char *typeName) {
    Jux_DItem *iPtr = NULL;
    if (typeName != NULL && (iPtr = Jux_CreateItem(&wPtr->head.dispData, typeName)) == NULL) return NULL;
    HListEntry *chPtr = HListAllocEntry(wPtr);
    chPtr->kind = HLIST_KIND_ENTRY;
    chPtr->self = chPtr;
    chPtr->wPtr = wPtr;
    chPtr->parent = parent;
    HListSyncNode(wPtr, chPtr);
    if (path != NULL) {
        chPtr->pathName = Jux_StrDup(path);
        chPtr->name = chPtr->pathName + nameAt;
        HListPathAdd(wPtr, chPtr, hash);
    }
    if (parent != NULL) parent->numCreatedChild++;
    chPtr->col = HListAllocColumns(wPtr, chPtr);
    chPtr->col[0].iPtr = iPtr;
    if (iPtr != NULL) iPtr->base.clientData = &chPtr->col[0];
    chPtr->state = Jux_NormalUid;
    return chPtr;
}

/* The root: an entry without a path, a parent or an item. */
HListEntry *HListNewRoot(HListWidget *wPtr) { return NewEntry(wPtr, NULL, NULL, 0, 0, NULL); }

/* Takes a window item off the mapped list and frees the item. */
void HListDropItem(HListWidget *wPtr, Jux_DItem *iPtr) {
    if (iPtr == NULL) return;
    if (iPtr->base.diTypePtr->type == JUX_TYPE_WINDOW) Jux_DropWindowItem(&wPtr->mappedWindows, iPtr);
    Jux_FreeItem(iPtr);
}

/* Takes an unlinked entry off the table of paths, the selection and the
 * marks: nothing a binding asks for finds it again.  Runs no Perl. */
static void HListUnlistEntry(HListWidget *wPtr, HListEntry *chPtr) {
    HListDeselectNode(wPtr, chPtr->index);
    if (wPtr->anchor == chPtr) wPtr->anchor = NULL;
    if (wPtr->dragSite == chPtr) wPtr->dragSite = NULL;
    if (wPtr->dropSite == chPtr) wPtr->dropSite = NULL;
    if (chPtr->pathName != NULL) HListPathRemove(wPtr, chPtr);
}

/* Frees one unlisted entry whose descendants are gone already.  Hiding
 * its window items runs their windows' unmap bindings. */
static void HListFreeEntry(HListWidget *wPtr, HListEntry *chPtr) {
    for (int i = 0; i < wPtr->numColumns; i++) HListDropItem(wPtr, chPtr->col[i].iPtr);
    HListDropItem(wPtr, chPtr->indicator);
    if (chPtr->col != chPtr->size) Zel_MemFree(chPtr->col);
    Zel_MemFree(chPtr->pathName);
    Qv_FreeOptions(HListEntryConfigSpecs, (char *)chPtr, wPtr->head.dispData.display, 0);
    HListReleaseEntry(wPtr, chPtr);
}

/* Unlists the entries of a chain (linked by next, left by the tree
 * already) and all their descendants. */
static void HListUnlistChain(HListWidget *wPtr, HListEntry *first) {
    for (HListEntry *c = first; c != NULL; c = c->next) {
        HListUnlistChain(wPtr, c->childHead);
        HListUnlistEntry(wPtr, c);
    }
}

/* Frees an unlisted chain with its descendants.  The unmap bindings that
 * run reach none of them: what they change is the rest of the tree. */
static void HListFreeChain(HListWidget *wPtr, HListEntry *first) {
    for (HListEntry *c = first, *next; c != NULL; c = next) {
        next = c->next;
        HListFreeChain(wPtr, c->childHead);
        HListFreeEntry(wPtr, c);
    }
}

/* Frees a chain of entries that left the tree, and their descendants: all
 * leave the table of paths and the selection before the first is freed.
 * The caller holds the widget record (a binding may destroy the list). */
static void HListDeleteChain(HListWidget *wPtr, HListEntry *first) {
    HListUnlistChain(wPtr, first);
    HListFreeChain(wPtr, first);
}

/* Frees every descendant of chPtr, leaves chPtr: the children leave it
 * first, so a binding that runs finds chPtr without children. */
void HListDeleteOffsprings(HListWidget *wPtr, HListEntry *chPtr) {
    HListEntry *first = chPtr->childHead;
    chPtr->childHead = chPtr->childTail = chPtr->childRoot = NULL;
    HListSyncNode(wPtr, chPtr);
    HListDeleteChain(wPtr, first);
}

/* Frees the root and every entry, with the widget. */
void HListFreeRoot(HListWidget *wPtr) {
    HListEntry *root = wPtr->root;
    HListDeleteOffsprings(wPtr, root);
    wPtr->root = NULL;
    root->next = NULL;
    HListDeleteChain(wPtr, root);
}

/* Unlinks chPtr from its siblings, its parent's index and the nodes. */
static void HListUnlinkEntry(HListWidget *wPtr, HListEntry *chPtr) {
    HListEntry *parent = chPtr->parent;
    if (chPtr->prev != NULL)
        chPtr->prev->next = chPtr->next;
    else
        parent->childHead = chPtr->next;
    if (chPtr->next != NULL)
        chPtr->next->prev = chPtr->prev;
    else
        parent->childTail = chPtr->prev;
    HListSyncNode(wPtr, chPtr->prev);
    HListSyncNode(wPtr, parent);
    HListIndexRemove(parent, chPtr);
}

/* Unlinks chPtr from its siblings and frees it with its descendants. */
static void HListDeleteEntry(HListWidget *wPtr, HListEntry *chPtr) {
    HListUnlinkEntry(wPtr, chPtr);
    chPtr->next = NULL;
    HListDeleteChain(wPtr, chPtr);
}

/* Frees every sibling of chPtr with their descendants; they all leave the
 * tree before the first is freed. */
static void HListDeleteSiblings(HListWidget *wPtr, HListEntry *chPtr) {
    HListEntry *gone = NULL;
    for (HListEntry *s = chPtr->parent->childHead, *next; s != NULL; s = next) {
        next = s->next;
        if (s == chPtr) continue;
        HListUnlinkEntry(wPtr, s);
        s->next = gone;
        gone = s;
    }
    HListDeleteChain(wPtr, gone);
}

/* Links chPtr among the children of parent, which has some: at position
 * (0 or more), after or before a sibling, else at the end. */
static void LinkAmongSiblings(HListEntry *parent, HListEntry *chPtr, int at, HListEntry *after, HListEntry *before) {
    if (at >= 0) before = HListIndexAt(parent, at);
    if (after != NULL) {
        chPtr->prev = after;
        chPtr->next = after->next;
        if (after->next != NULL) after->next->prev = chPtr; else parent->childTail = chPtr;
        after->next = chPtr;
    } else if (before != NULL) {
        chPtr->next = before;
        chPtr->prev = before->prev;
        if (before->prev != NULL) before->prev->next = chPtr; else parent->childHead = chPtr;
        before->prev = chPtr;
    } else {
        chPtr->prev = parent->childTail;
        parent->childTail->next = chPtr;
        parent->childTail = chPtr;
    }
}

/* Links chPtr among parent's children, into their index and into the
 * nodes: at position (0 or more), after or before a sibling, else at the
 * end. */
static void HListInsertEntry(HListWidget *wPtr, HListEntry *parent, HListEntry *chPtr, int at, HListEntry *after,
                             HListEntry *before) {
    if (parent->childHead == NULL)
        parent->childHead = parent->childTail = chPtr;
    else
        LinkAmongSiblings(parent, chPtr, at, after, before);
    HListIndexInsert(parent, chPtr);
    HListSyncNode(wPtr, chPtr);
    HListSyncNode(wPtr, chPtr->prev);
    HListSyncNode(wPtr, parent);
}

/* word is a prefix of name over its own length (and not empty). */
static int IsPrefix(const char *word, const char *name) { return QvWordIsPrefix(word, name, 1); }

/* Leaves value for "last" missing; returns ZEL_ERROR. */
static int ValueMissing(LangInterp *interp, Arg last) {
    Zel_AppendToResult(interp, "value for \"", LangValueToString(last), "\" missing", (char *)NULL);
    return ZEL_ERROR;
}

/* The item type an -itemtype pair in argv chooses, else the widget's. */
Jux_DItemType *HListOptionItemType(LangInterp *interp, HListWidget *wPtr, int argc, Arg *argv) {
    for (int i = 0; i + 1 < argc; i += 2)
        if (IsPrefix(LangValueToString(argv[i]), "-itemtype"))
            return Jux_FindItemType(interp, LangValueToString(argv[i + 1]));
    return wPtr->diTypePtr;
}

/* Leaves parent element "parentPath" does not exist; returns ZEL_ERROR. */
static int ParentMissing(LangInterp *interp, const char *parentPath) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "parent element \"", parentPath, "\" does not exist", (char *)NULL);
    return ZEL_ERROR;
}

/* The parent named by path's part before its last separator, with the
 * last component's offset in *nameAt; NULL with the message. */
static HListEntry *ParentOfPath(LangInterp *interp, HListWidget *wPtr, const char *path, int *nameAt) {
    const char *last = strrchr(path, wPtr->separator[0]);
    if (last == NULL || last == path) {
        *nameAt = last == NULL ? 0 : 1;
        if (last == NULL || path[1] == '\0') return wPtr->root;
    } else {
        *nameAt = (int)(last - path) + 1;
    }
    int len = last == path ? 1 : (int)(last - path);
    char *parentPath = (char *)Zel_MemAlloc(len + 1);
    memcpy(parentPath, path, (size_t)len);
    HListEntry *parent = HListFindEntry(NULL, wPtr, parentPath);
    if (parent == NULL) ParentMissing(interp, parentPath);
    Zel_MemFree(parentPath);
    return parent;
}

/* The common part of add (path) and addchild (parentPath): parses and
 * removes the placing options from argv, keeps the rest in *keptPtr, and
 * makes and links the entry; NULL with the message. */
static HListEntry *HListCreateEntry(LangInterp *interp, HListWidget *wPtr, int argc, Arg *argv, const char *path,
                                    const char *parentPath, int *keptPtr) {
    if (argc % 2) return ValueMissing(interp, argv[argc - 1]), (HListEntry *)NULL;
    HListEntry *after = NULL, *before = NULL;
    int at = -1, placing = 0, kept = 0;
    const char *typeName = NULL;
    for (int i = 0; i < argc; i += 2) {
        const char *opt = LangValueToString(argv[i]), *value = LangValueToString(argv[i + 1]);
        if (IsPrefix(opt, "-itemtype")) {
            typeName = value;
        } else if (IsPrefix(opt, "-after") || IsPrefix(opt, "-before")) {
            HListEntry *e = HListFindEntry(interp, wPtr, value);
            if (e == NULL) return NULL;
            *(opt[1] == 'a' ? &after : &before) = e;
            placing++;
            continue;
        } else if (IsPrefix(opt, "-at")) {
            if (Zel_ArgToInt(interp, argv[i + 1], &at) != ZEL_OK) return NULL;
            placing++;
            continue;
        }
        argv[kept++] = argv[i];
        argv[kept++] = argv[i + 1];
    }
    *keptPtr = kept;
    if (placing > 1) {
        Zel_AppendToResult(interp, "No more than one of the -after, -before ", "and -at options can be used",
                           (char *)NULL);
        return NULL;
    }
    Jux_DItemType *type = typeName != NULL ? Jux_FindItemType(interp, typeName) : wPtr->diTypePtr;
    if (type == NULL) return NULL;
    HListEntry *parent;
    char number[32];
    char *made = NULL;
    int nameAt = 0;
    if (parentPath != NULL) {
        parent = parentPath[0] == '\0' ? wPtr->root : HListFindEntry(NULL, wPtr, parentPath);
        if (parent == NULL) return ParentMissing(interp, parentPath), (HListEntry *)NULL;
        snprintf(number, sizeof number, "%d", parent->numCreatedChild);
        if (parent == wPtr->root) {
            path = number;
        } else {
            size_t n = strlen(parentPath);
            made = (char *)Zel_MemAlloc((int)(n + strlen(number) + 2));
            memcpy(made, parentPath, n);
            made[n] = wPtr->separator[0];
            strcpy(made + n + 1, number);
            path = made;
        }
        nameAt = (int)strlen(path) - (int)strlen(number);
    } else if ((parent = ParentOfPath(interp, wPtr, path, &nameAt)) == NULL) {
        return NULL;
    }
    HListEntry *chPtr = NULL;
    uint32_t hash = HListPathHash(path);
    if (HListPathFind(wPtr, path, hash) != NULL) {
        Zel_AppendToResult(interp, "element \"", path, "\" already exists", (char *)NULL);
    } else if (after != NULL && after->parent != parent) {
        Zel_AppendToResult(interp, "cannot add entry after \"", after->pathName, "\"", (char *)NULL);
    } else if (before != NULL && before->parent != parent) {
        Zel_AppendToResult(interp, "cannot add entry before \"", before->pathName, "\"", (char *)NULL);
    } else {
        Zel_ResetResult(interp);
        chPtr = NewEntry(wPtr, parent, path, nameAt, hash, type->name);
        if (chPtr != NULL) {
            HListInsertEntry(wPtr, parent, chPtr, at, after, before);
            HListMarkEntryDirty(chPtr);
            HListResizeWhenIdle(wPtr);
        }
    }
    Zel_MemFree(made);
    return chPtr;
}

/* Configures the entry and its column-0 item with argv. */
static int ConfigureHListEntry(HListWidget *wPtr, HListEntry *chPtr, int argc, Arg *argv, int flags, int forced) {
    int sizeChanged = 0;
    int code = Jux_EntryItemConfigure(wPtr->head.dispData.interp, wPtr->head.dispData.qvWin, (char *)chPtr, HListEntryConfigSpecs, chPtr->col[0].iPtr, argc, argv,
                                     flags, forced, &sizeChanged);
    if (sizeChanged) {
        HListMarkEntryDirty(chPtr);
        HListResizeWhenIdle(wPtr);
    } else if (code == ZEL_OK) {
        HListRedrawWhenIdle(wPtr);
    }
    return code;
}

/* add and addchild once the entry exists: its options, then its path as
 * the result. */
static int FinishAdd(LangInterp *interp, HListWidget *wPtr, HListEntry *chPtr, int kept, Arg *argv) {
    if (chPtr == NULL) return ZEL_ERROR;
    int code = kept > 0 ? ConfigureHListEntry(wPtr, chPtr, kept, argv, 0, 1)
                        : Jux_ConfigureItem(chPtr->col[0].iPtr, 0, NULL, 0);
    if (code != ZEL_OK) {
        HListDeleteEntry(wPtr, chPtr);
        return ZEL_ERROR;
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, chPtr->pathName, (char *)NULL);
    return ZEL_OK;
}

/* add entryPath ?option value ...?: the result is the path. */
int HListAddCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int kept = 0;
    HListEntry *chPtr =
        HListCreateEntry(interp, wPtr, argc - 1, argv + 1, LangValueToString(argv[0]), NULL, &kept);
    return FinishAdd(interp, wPtr, chPtr, kept, argv + 1);
}

/* addchild parentEntryPath ?option value ...?: the result is the generated path. */
int HListAddChildCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int kept = 0;
    HListEntry *chPtr =
        HListCreateEntry(interp, wPtr, argc - 1, argv + 1, NULL, LangValueToString(argv[0]), &kept);
    return FinishAdd(interp, wPtr, chPtr, kept, argv + 1);
}

static const char *const DELETE_WORDS[] = {"entry", "offsprings", "siblings"};


/*
 * A measured row leaves the layout with its subtree: its height leaves
 * every ancestor's total at once, so that deleting rows one by one does not
 * measure every sibling again each time.  Only a row as wide as its parent
 * in some column (it may have been the widest), or one not measured since
 * it changed, sends the parent to be measured again.  A hidden row counts
 * in nothing.  Each ancestor's new height goes into its parent's index.
 * Returns 1 when the heights left at once, 0 when the parent is measured
 * again or the row was hidden.
 */
static int HListRowLeaves(HListWidget *wPtr, HListEntry *chPtr) {
    HListEntry *parent = chPtr->parent;
    if (chPtr->flags & HLIST_HIDDEN) return 0;
    int remeasure = (chPtr->flags & HLIST_DIRTY) || (parent->flags & HLIST_DIRTY) ||
                    (wPtr->flags & HLIST_ALL_SUBWINDOWS);
    for (int i = 0; i < wPtr->numColumns && !remeasure; i++)
        if (chPtr->col[i].width >= parent->col[i].width) remeasure = 1;
    if (remeasure) {
        HListMarkEntryDirty(parent);
        return 0;
    }
    for (HListEntry *p = parent; p != NULL; p = p->parent) {
        p->allHeight -= chPtr->allHeight;
        HListIndexUpdate(p);
    }
    return 1;
}
/* delete all | entry | offsprings | siblings ?entryPath? */
int HListDeleteCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    const char *word = LangValueToString(argv[0]);
    int which = -1;
    if (strcmp(word, "all") == 0) {
        HListMarkEntryDirty(wPtr->root);
        HListDeleteOffsprings(wPtr, wPtr->root);
        HListResizeWhenIdle(wPtr);
        return ZEL_OK;
    }
    for (int i = 0; i < 3 && which < 0; i++)
        if (IsPrefix(word, DELETE_WORDS[i])) which = i;
    if (argc == 1 && which >= 0) {
        Zel_AppendToResult(interp, "wrong # of arguments, should be pathName delete ", word, " entryPath",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    HListEntry *chPtr = argc == 2 && which >= 0 ? HListFindEntry(interp, wPtr, LangValueToString(argv[1])) : NULL;
    if (which >= 0 && chPtr == NULL) return ZEL_ERROR;
    if (which < 0 && argc == 2 && HListFindEntry(interp, wPtr, LangValueToString(argv[1])) == NULL)
        return ZEL_ERROR;
    int moved = 0; /* the rows below a deleted top-level row only move up */
    switch (which) {
        case 0: {
            long long height = chPtr->allHeight;
            long long y = HListInset(wPtr) + HListHeaderTop(wPtr) + HListEntryTop(wPtr, chPtr) - wPtr->topPixel;
            /* the rows below move up in the kept buffer when the band fits in window coordinates */
            int topLevel = chPtr->parent == wPtr->root && height < INT_MAX / 2 && y > -INT_MAX / 2 && y < INT_MAX / 2;
            if (HListRowLeaves(wPtr, chPtr) && topLevel) {
                HListNoteRowsLeave(wPtr, (int)y, (int)height);
                moved = 1;
            }
            HListDeleteEntry(wPtr, chPtr);
            break;
        }
        case 1:
            HListMarkEntryDirty(chPtr);
            HListDeleteOffsprings(wPtr, chPtr);
            break;
        case 2:
            HListMarkEntryDirty(chPtr);
            HListDeleteSiblings(wPtr, chPtr);
            break;
        default:
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "unknown option \"", word, "\" must be all, entry, offsprings or siblings",
                               (char *)NULL);
            return ZEL_ERROR;
    }
    HListScheduleResize(wPtr, !moved);
    return ZEL_OK;
}

/* anchor, dragsite, dropsite: set entryPath | clear. */
int HListAnchorCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    const char *sub = LangValueToString(argv[-1]), *word = LangValueToString(argv[0]);
    /* the subcommand as typed: "an" is anchor, "dr" dragsite, as the table has them */
    HListEntry **mark = IsPrefix(sub, "anchor") ? &wPtr->anchor
                        : QvWordIsPrefix(sub, "dragsite", 2) ? &wPtr->dragSite : &wPtr->dropSite;
    HListEntry *chPtr = NULL;
    if (IsPrefix(word, "set")) {
        if (argc != 2) return JuxHostMarkUsage(interp, wPtr->head.dispData.qvWin->pathName, sub, " set entryPath");
        if ((chPtr = HListFindEntry(interp, wPtr, LangValueToString(argv[1]))) == NULL) return ZEL_ERROR;
    } else if (!IsPrefix(word, "clear")) {
        return JuxHostMarkWordError(interp, word, "clear or set");
    }
    if (*mark != chPtr) {
        *mark = chPtr;
        HListRedrawWhenIdle(wPtr);
    }
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/* entrycget entryPath option */
int HListEntryCgetCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(argv[0]));
    if (chPtr == NULL) return ZEL_ERROR;
    return Jux_EntryItemCget(interp, wPtr->head.dispData.qvWin, (char *)chPtr, HListEntryConfigSpecs,
                             chPtr->col[0].iPtr, LangValueToString(argv[1]), 0);
}

/* entryconfigure entryPath ?option? ?value option value ...? */
int HListEntryConfigureCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(argv[0]));
    if (chPtr == NULL) return ZEL_ERROR;
    if (argc <= 2)
        return Jux_EntryItemConfigureInfo(interp, wPtr->head.dispData.qvWin, (char *)chPtr, HListEntryConfigSpecs,
                                          chPtr->col[0].iPtr, argc == 2 ? LangValueToString(argv[1]) : NULL, 0);
    return ConfigureHListEntry(wPtr, chPtr, argc - 1, argv + 1, QV_OPTF_ARGV_ONLY, 0);
}

/* hide and show: the option word is not looked at. */
static int SetHidden(HListWidget *wPtr, LangInterp *interp, Arg path, int hidden) {
    HListEntry *chPtr = HListFindEntry(interp, wPtr, LangValueToString(path));
    if (chPtr == NULL) return ZEL_ERROR;
    HListMarkEntryDirty(chPtr->parent);
    chPtr->flags = hidden ? chPtr->flags | HLIST_HIDDEN : chPtr->flags & ~HLIST_HIDDEN;
    HListSyncNode(wPtr, chPtr);
    HListIndexUpdate(chPtr);
    HListResizeWhenIdle(wPtr);
    return ZEL_OK;
}

/* hide option entryPath */
int HListHideCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    return SetHidden((HListWidget *)cd, interp, argv[1], 1);
}

/* show option entryPath */
int HListShowCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    return SetHidden((HListWidget *)cd, interp, argv[1], 0);
}

/* ---- walks ---- */

/* The entry after chPtr in tree order, hidden ones included; NULL at the end. */
static HListEntry *HListNextEntry(HListEntry *chPtr) {
    if (chPtr->childHead != NULL) return chPtr->childHead;
    for (; chPtr->parent != NULL; chPtr = chPtr->parent)
        if (chPtr->next != NULL) return chPtr->next;
    return NULL;
}

/* The entry before chPtr in tree order, hidden ones included; NULL at the start. */
static HListEntry *HListPrevEntry(HListWidget *wPtr, HListEntry *chPtr) {
    if (chPtr->prev != NULL) {
        for (chPtr = chPtr->prev; chPtr->childTail != NULL;) chPtr = chPtr->childTail;
        return chPtr;
    }
    return chPtr->parent == wPtr->root ? NULL : chPtr->parent;
}

/* The list y of chPtr's row. */
long long HListEntryTop(HListWidget *wPtr, HListEntry *chPtr) {
    if (chPtr == wPtr->root) return 0;
    HListEntry *parent = chPtr->parent;
    return HListEntryTop(wPtr, parent) + parent->height + HListIndexOffset(chPtr);
}

/* The indentation of chPtr's row: one -indent a level below the top. */
int HListEntryIndent(HListWidget *wPtr, HListEntry *chPtr) {
    if (chPtr == wPtr->root || chPtr->parent == wPtr->root) return 0;
    return Jux_ClampPixels((long long)HListEntryIndent(wPtr, chPtr->parent) + wPtr->indent); /* as measured */
}

/* The first unhidden entry from chPtr on along next links. */
static HListEntry *FirstUnhidden(HListEntry *chPtr) {
    for (; chPtr != NULL; chPtr = chPtr->next)
        if (!(chPtr->flags & HLIST_HIDDEN)) return chPtr;
    return NULL;
}

/* The last unhidden entry from chPtr back along prev links. */
static HListEntry *LastUnhidden(HListEntry *chPtr) {
    for (; chPtr != NULL; chPtr = chPtr->prev)
        if (!(chPtr->flags & HLIST_HIDDEN)) return chPtr;
    return NULL;
}

/* The entry whose row lies under window y. */
HListEntry *HListEntryAtY(HListWidget *wPtr, int windowY) {
    long long y = (long long)windowY - HListInset(wPtr) + wPtr->topPixel - HListHeaderTop(wPtr);
    HListEntry *root = wPtr->root;
    if (y < 0) return FirstUnhidden(root->childHead);
    if (y >= root->allHeight) {
        HListEntry *last = NULL;
        for (HListEntry *c = LastUnhidden(root->childTail); c != NULL; c = LastUnhidden(c->childTail)) last = c;
        return last;
    }
    for (HListEntry *parent = root;;) { /* the child whose subtree spans y, through the index */
        long long offset = 0;
        HListEntry *c = HListIndexFind(parent, y + 1, &offset);
        if (c == NULL) return NULL;
        y -= offset;
        if (y < c->height) return c;
        y -= c->height;
        parent = c;
    }
}

/* ---- selection ---- */

/* Selects or deselects the unhidden entries from one to the other, the
 * upper one first, walking their nodes (hlistNodes.cpp). */
static int HListSelectRange(HListWidget *wPtr, HListEntry *from, HListEntry *to, int select) {
    HListMeasureNow(wPtr); /* rows added since the last idle pass have no height yet */
    if (HListEntryTop(wPtr, from) > HListEntryTop(wPtr, to)) {
        HListEntry *t = from;
        from = to;
        to = t;
    }
    return HListSelectNodes(wPtr, from->index, to->index, select);
}

/* Looks up one or two entry paths of argv. */
static int FindTwo(LangInterp *interp, HListWidget *wPtr, int argc, Arg *argv, HListEntry **a, HListEntry **b) {
    *a = *b = NULL;
    if (argc >= 1 && (*a = HListFindEntry(interp, wPtr, LangValueToString(argv[0]))) == NULL) return ZEL_ERROR;
    if (argc >= 2 && (*b = HListFindEntry(interp, wPtr, LangValueToString(argv[1]))) == NULL) return ZEL_ERROR;
    return ZEL_OK;
}

/* selection clear|includes|get|set ?arg arg?  (argv[0] is the option).
 * The option word is read first: its message comes before any lookup of
 * the paths after it. */
int HListSelectionCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    enum { SEL_CLEAR, SEL_INCLUDES, SEL_GET, SEL_SET, SEL_WORDS };
    static const char *const words[SEL_WORDS] = {"clear", "includes", "get", "set"};
    HListWidget *wPtr = (HListWidget *)cd;
    const char *word = LangValueToString(argv[0]);
    int which = 0;
    while (which < SEL_WORDS && !IsPrefix(word, words[which])) which++;
    if (which == SEL_WORDS) {
        Zel_AppendToResult(interp, "unknown option \"", word, "\": must be clear, includes, get or set",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    if (which == SEL_GET) {
        if (argc != 1) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "");
        Zel_ResetResult(interp);
        HListAppendSelection(interp, wPtr);
        return ZEL_OK;
    }
    int had = HListHasSelection(wPtr), changed = 0;
    HListEntry *a, *b;
    if (FindTwo(interp, wPtr, argc - 1, argv + 1, &a, &b) != ZEL_OK) return ZEL_ERROR;
    if (which == SEL_CLEAR) {
        if (a == NULL)
            changed = HListUnselectAll(wPtr);
        else if (b == NULL)
            changed = HListIsSelected(wPtr, a) ? (HListDeselectNode(wPtr, a->index), 1) : 0;
        else
            changed = HListSelectRange(wPtr, a, b, 0);
    } else if (which == SEL_INCLUDES) {
        if (a == NULL) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "entryPath");
        Zel_IntResults(interp, 1, 0, HListIsSelected(wPtr, a));
        return ZEL_OK;
    } else {
        if (a == NULL) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "from ?to?");
        if (b == NULL)
            changed = (HListIsSelected(wPtr, a) || (a->flags & HLIST_HIDDEN)) ? 0 : (HListSelectNode(wPtr, a->index), 1);
        else
            changed = HListSelectRange(wPtr, a, b, 1);
    }
    if (changed) {
        if (wPtr->exportSelection && !had && HListHasSelection(wPtr))
            Qv_OwnSelection(wPtr->head.dispData.qvWin, HLIST_XA_PRIMARY, HListLostSelection, wPtr);
        HListRedrawWhenIdle(wPtr);
    }
    return ZEL_OK;
}

/* ---- info, nearest, see ---- */

/* The result becomes chPtr's path, or empty. */
static void ResultPath(LangInterp *interp, HListEntry *chPtr) {
    Zel_ResetResult(interp);
    if (chPtr != NULL && chPtr->pathName != NULL) Zel_AppendToResult(interp, chPtr->pathName, (char *)NULL);
}

enum {
    INFO_ANCHOR, INFO_BBOX, INFO_CHILDREN, INFO_DATA, INFO_DRAGSITE, INFO_DROPSITE, INFO_EXISTS, INFO_HIDDEN,
    INFO_ITEM, INFO_NEXT, INFO_PARENT, INFO_PREV, INFO_SELECTION, INFO_COUNT
};
static const char *const INFO_WORDS[INFO_COUNT] = {"anchor", "bbox", "children", "data", "dragsite", "dropsite",
                                                   "exists", "hidden", "item", "next", "parent", "prev",
                                                   "selection"};

/* info option ?args?  (argv[0] is the option). */
int HListInfoCmd(void *cd, LangInterp *interp, int argc, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    const char *word = LangValueToString(argv[0]);
    int which = 0;
    while (which < INFO_COUNT && !IsPrefix(word, INFO_WORDS[which])) which++;
    switch (which) {
        case INFO_ANCHOR: ResultPath(interp, wPtr->anchor); return ZEL_OK;
        case INFO_DRAGSITE: ResultPath(interp, wPtr->dragSite); return ZEL_OK;
        case INFO_DROPSITE: ResultPath(interp, wPtr->dropSite); return ZEL_OK;
        case INFO_SELECTION:
            Zel_ResetResult(interp);
            HListAppendSelection(interp, wPtr);
            return ZEL_OK;
        case INFO_BBOX:
            if (argc != 2) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "entryPath");
            return HListEntryBbox(wPtr, interp, argc - 1, argv + 1);
        case INFO_ITEM: return HListInfoItem(wPtr, interp, argc - 1, argv + 1);
        case INFO_CHILDREN: {
            if (argc > 2) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "?entryPath?");
            const char *path = argc == 2 ? LangValueToString(argv[1]) : "";
            HListEntry *chPtr = path[0] == '\0' ? wPtr->root : HListFindEntry(interp, wPtr, path);
            if (chPtr == NULL) return ZEL_ERROR;
            Zel_ResetResult(interp);
            for (HListEntry *c = chPtr->childHead; c != NULL; c = c->next) Zel_AppendElement(interp, c->pathName);
            return ZEL_OK;
        }
        case INFO_COUNT:
            Zel_AppendToResult(interp, "unknown option \"", word,
                               "\": must be anchor, bbox, children, data, dragsite, dropsite, ",
                               "exists, hidden, item, next, parent, prev or selection", (char *)NULL);
            return ZEL_ERROR;
        default: break;
    }
    if (argc != 2) return JuxHostWrongArgs(interp, argc + 2, argv - 2, 3, "entryPath");
    const char *path = LangValueToString(argv[1]);
    HListEntry *chPtr = HListFindEntry(which == INFO_EXISTS ? NULL : interp, wPtr, path);
    if (which == INFO_EXISTS) {
        Zel_ResetResult(interp);
        Zel_IntResults(interp, 1, 0, chPtr != NULL);
        return ZEL_OK;
    }
    if (chPtr == NULL) return ZEL_ERROR;
    switch (which) {
        case INFO_DATA:
            Zel_ResetResult(interp);
            if (chPtr->data != NULL) Zel_SetResultArg(interp, chPtr->data);
            return ZEL_OK;
        case INFO_HIDDEN: Zel_IntResults(interp, 1, 0, (chPtr->flags & HLIST_HIDDEN) ? 1 : 0); return ZEL_OK;
        case INFO_NEXT: ResultPath(interp, HListNextEntry(chPtr)); return ZEL_OK;
        case INFO_PREV: ResultPath(interp, HListPrevEntry(wPtr, chPtr)); return ZEL_OK;
        default: ResultPath(interp, chPtr->parent); return ZEL_OK;
    }
}

/* nearest y: the entry whose row lies under window y, or empty. */
int HListNearestCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    int y;
    if (Zel_ArgToInt(interp, argv[0], &y) != ZEL_OK) return ZEL_ERROR;
    HListMeasureNow(wPtr);
    ResultPath(interp, HListEntryAtY(wPtr, y));
    return ZEL_OK;
}

/* The first of: centre when far off, else scroll just enough. */
static long long NewTop(long long top, long long rowTop, int rowH, int areaH) {
    if (rowTop + rowH < top - areaH || rowTop > top + 2 * areaH) return rowTop - (areaH - rowH) / 2;
    if (rowTop < top) return rowTop;
    if (rowTop + rowH > top + areaH) return rowTop + rowH - areaH;
    return top;
}

/* Scrolls so that chPtr's row shows, on the axes (1 x, 2 y) asked; 1 when
 * the view moved. */
static int HListShowEntry(HListWidget *wPtr, HListEntry *chPtr, int redraw, int axes) {
    QvWindow *win = wPtr->head.dispData.qvWin;
    int areaW = win->changes.width - 2 * HListInset(wPtr);
    int areaH = win->changes.height - 2 * HListInset(wPtr) - HListHeaderTop(wPtr);
    if (areaW < 0 || areaH < 0) return 0;
    int left = wPtr->leftPixel;
    long long top = wPtr->topPixel;
    if ((axes & 1) && wPtr->numColumns == 1) {
        int w = chPtr->col[0].iPtr != NULL ? chPtr->col[0].iPtr->base.size[0] : chPtr->col[0].width;
        int x = HListEntryIndent(wPtr, chPtr);
        if (w < areaW && (x < left || x + w > left + areaW)) left = x - (areaW - w) / 2;
    }
    if ((axes & 2) && chPtr->height < areaH) top = NewTop(top, HListEntryTop(wPtr, chPtr), chPtr->height, areaH);
    if (left < 0) left = 0;
    top = top < 0 ? 0 : top > INT_MAX ? INT_MAX : top; /* the scroll commands clamp it to the extent */
    if (left == wPtr->leftPixel && top == wPtr->topPixel) return 0;
    wPtr->leftPixel = left;
    wPtr->topPixel = (int)top;
    HListUpdateScrollbars(wPtr, 0);
    if (redraw) HListScheduleRedraw(wPtr, 0);
    return 1;
}

/* The "see" remembered while drawing was pending, at the start of a redraw. */
void HListShowPendingEntry(HListWidget *wPtr) {
    if (wPtr->elmToSee == NULL) return;
    HListEntry *chPtr = HListFindEntry(NULL, wPtr, wPtr->elmToSee);
    if (chPtr != NULL) HListShowEntry(wPtr, chPtr, 0, wPtr->seeAxes);
    Zel_MemFree(wPtr->elmToSee);
    wPtr->elmToSee = NULL;
}

/* Scrolls axis (0 x, 1 y) just far enough to show the entry at path, if
 * it is still there. */
void HListShowOnAxis(HListWidget *wPtr, const char *path, int axis) {
    HListEntry *chPtr = HListFindEntry(NULL, wPtr, path);
    if (chPtr != NULL) HListShowEntry(wPtr, chPtr, 1, 1 << axis);
}

/* A view request on axis (0 x, 1 y) made after a remembered "see": the see
 * moves that axis first, at once or, while a layout is pending, as the
 * request before it; the redraw then moves only the other axis.  0 when a
 * scroll command this ran destroyed the list. */
int HListViewTakesSee(HListWidget *wPtr, int axis) {
    if (wPtr->elmToSee == NULL || !(wPtr->seeAxes & (1 << axis))) return 1;
    char *path = Jux_StrDup(wPtr->elmToSee);
    wPtr->seeAxes &= ~(1 << axis);
    if (wPtr->seeAxes == 0) {
        Zel_MemFree(wPtr->elmToSee);
        wPtr->elmToSee = NULL;
    }
    JuxHostViewStep step = {JUX_VIEW_SEE, 0, 0.0, path};
    if (!JuxHostViewLater(&wPtr->head, axis, &step)) HListShowOnAxis(wPtr, path, axis);
    Zel_MemFree(path);
    return wPtr->head.dispData.qvWin != NULL;
}

/* see entryPath: now, or at the next redraw when one is pending. */
int HListSeeCmd(void *cd, LangInterp *interp, int, Arg *argv) {
    HListWidget *wPtr = (HListWidget *)cd;
    const char *path = LangValueToString(argv[0]);
    HListEntry *chPtr = HListFindEntry(interp, wPtr, path);
    if (chPtr == NULL) return ZEL_ERROR;
    if (wPtr->head.idle & (JUX_HOST_RESIZE | JUX_HOST_REDRAW)) {
        Zel_MemFree(wPtr->elmToSee);
        wPtr->elmToSee = Jux_StrDup(path);
        wPtr->seeAxes = 3;
    } else {
        HListShowEntry(wPtr, chPtr, 1, 3);
    }
    return ZEL_OK;
}
