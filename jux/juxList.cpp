/*
 * Intrusive singly linked lists of the Jux core.  The listed records carry
 * their own next pointer, at the offset a Jux_ListInfo gives, so a list never
 * allocates.  Iterators survive deleting their current item: the deletion
 * moves them onto the successor and marks them, and the next Jux_ListNext
 * then only clears the mark, so a loop that deletes and advances visits
 * every item once.  The SimpleList forms are the same operations for records
 * whose next pointer is their first word.
 */
#include <assert.h>
#include "juxInt.h"

/* The list description of simple lists. */
static const Jux_ListInfo simpleListInfo = {0, -1};

/* The address of item's next pointer. */
static void **NextSlot(const Jux_ListInfo *info, void *item) {
    return (void **)((char *)item + info->nextOffset);
}

static void *NextOf(const Jux_ListInfo *info, void *item) { return *NextSlot(info, item); }

/* Empties the header; the items formerly listed are not touched. */
void Jux_ListInit(Jux_List *list) {
    list->numItems = 0;
    list->head = NULL;
    list->tail = NULL;
}

/* Makes item the tail of list, unless it is listed already.  With
 * JUX_LIST_NEW in flags the caller vouches that it is not, and the list is
 * not searched. */
void Jux_ListAppend(const Jux_ListInfo *info, Jux_List *list, void *item, int flags) {
    if (!(flags & JUX_LIST_NEW))
        for (void *p = list->head; p; p = NextOf(info, p))
            if (p == item) return;
    *NextSlot(info, item) = NULL;
    if (list->tail)
        *NextSlot(info, list->tail) = item;
    else
        list->head = item;
    list->tail = item;
    list->numItems++;
}

/* Prepares an iterator: nothing started, no current item. */
void Jux_ListIterInit(Jux_ListIterator *li) {
    li->last = NULL;
    li->curr = NULL;
    li->flags = 0;
}

/* Places the iterator on the head (NULL for an empty list). */
void Jux_ListStart(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li) {
    (void)info;
    li->last = li->curr = list->head;
    li->flags = JUX_LIST_STARTED;
}

/* Advances the iterator; nothing past the end.  Right after a deletion the
 * iterator already stands on the successor and only loses its mark. */
void Jux_ListNext(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li) {
    (void)list;
    if (li->curr == NULL) return;
    if (li->flags & JUX_LIST_DELETED) {
        li->flags &= ~JUX_LIST_DELETED;
        return;
    }
    li->last = li->curr;
    li->curr = NextOf(info, li->curr);
}

/* Unlinks the iterator's current item and moves the iterator onto its
 * successor (ending it after the tail).  Nothing past the end or when the
 * current item has been deleted already.  The item itself is the caller's. */
void Jux_ListDeleteCurrent(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li) {
    void *item = li->curr; /* the item being unlinked */
    if (item == NULL || (li->flags & JUX_LIST_DELETED)) return;
    assert(list->numItems > 0);
    void *next = NextOf(info, item);
    if (list->head == list->tail) {
        list->head = list->tail = NULL;
        li->last = li->curr = NULL;
    } else if (item == list->head) {
        list->head = next;
        li->last = li->curr = next;
    } else if (item == list->tail) {
        list->tail = li->last;
        *NextSlot(info, li->last) = NULL;
        li->curr = NULL;
    } else {
        *NextSlot(info, li->last) = next;
        li->curr = next;
    }
    *NextSlot(info, item) = NULL;
    list->numItems--;
    li->flags |= JUX_LIST_DELETED;
}

/* Links item in before the iterator's current item.  Into an empty list the
 * item is appended and the iterator placed on it; past the end nothing
 * happens.  Before the head the iterator moves onto the new item; elsewhere
 * the new item becomes the iterator's last and the current item stays. */
void Jux_ListInsertBefore(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li) {
    if (list->head == NULL) {
        Jux_ListAppend(info, list, item, 0);
        li->last = li->curr = item;
        return;
    }
    if (li->curr == NULL) return;
    if (list->head == list->tail || li->curr == list->head) {
        *NextSlot(info, item) = list->head;
        list->head = item;
        li->last = li->curr = item;
    } else {
        *NextSlot(info, li->last) = item;
        *NextSlot(info, item) = li->curr;
        li->last = item;
    }
    list->numItems++;
}

/* Restarts the iterator and walks until item is current: 1, or 0 with the
 * iterator past the end. */
int Jux_ListFind(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li) {
    for (Jux_ListStart(info, list, li); li->curr; Jux_ListNext(info, list, li))
        if (li->curr == item) return 1;
    return 0;
}

/* Finds item and unlinks it: 1, or 0 when it is not listed.  li may be NULL;
 * a given iterator is left where the deletion put it. */
int Jux_ListRemove(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li) {
    Jux_ListIterator local; /* used when the caller gives no iterator */
    if (li == NULL) {
        Jux_ListIterInit(&local);
        li = &local;
    }
    if (!Jux_ListFind(info, list, item, li)) return 0;
    Jux_ListDeleteCurrent(info, list, li);
    return 1;
}

/* Unlinks the run of items that begins at fromItem and ends before toItem
 * (to the end of the list when toItem does not follow, or is fromItem
 * itself); returns the number unlinked, 0 when fromItem is not listed.  li
 * may be NULL. */
int Jux_ListDeleteRange(const Jux_ListInfo *info, Jux_List *list, void *fromItem, void *toItem,
                        Jux_ListIterator *li) {
    Jux_ListIterator local; /* used when the caller gives no iterator */
    int deleted = 0;
    if (li == NULL) {
        Jux_ListIterInit(&local);
        li = &local;
    }
    if (!Jux_ListFind(info, list, fromItem, li)) return 0;
    while (li->curr) {
        Jux_ListDeleteCurrent(info, list, li);
        deleted++;
        if (li->curr == toItem) break;
        Jux_ListNext(info, list, li);
    }
    return deleted;
}

/* ---- the simple-list forms ---- */

void Jux_SimpleListInit(Jux_List *list) { Jux_ListInit(list); }

void Jux_SimpleListAppend(Jux_List *list, void *item, int flags) {
    Jux_ListAppend(&simpleListInfo, list, item, flags);
}

void Jux_SimpleListIterInit(Jux_ListIterator *li) { Jux_ListIterInit(li); }

void Jux_SimpleListStart(Jux_List *list, Jux_ListIterator *li) { Jux_ListStart(&simpleListInfo, list, li); }

void Jux_SimpleListNext(Jux_List *list, Jux_ListIterator *li) { Jux_ListNext(&simpleListInfo, list, li); }

void Jux_SimpleListDeleteCurrent(Jux_List *list, Jux_ListIterator *li) {
    Jux_ListDeleteCurrent(&simpleListInfo, list, li);
}

void Jux_SimpleListInsertBefore(Jux_List *list, void *item, Jux_ListIterator *li) {
    Jux_ListInsertBefore(&simpleListInfo, list, item, li);
}

int Jux_SimpleListFind(Jux_List *list, void *item, Jux_ListIterator *li) {
    return Jux_ListFind(&simpleListInfo, list, item, li);
}

int Jux_SimpleListRemove(Jux_List *list, void *item, Jux_ListIterator *li) {
    return Jux_ListRemove(&simpleListInfo, list, item, li);
}

int Jux_SimpleListDeleteRange(Jux_List *list, void *fromItem, void *toItem, Jux_ListIterator *li) {
    return Jux_ListDeleteRange(&simpleListInfo, list, fromItem, toItem, li);
}
