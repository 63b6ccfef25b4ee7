/*
 * Interned strings (uids).  The window system names windows, classes,
 * options, binding tags, keysyms and virtual events by uid and compares them
 * by address.  The intern table is a string-keyed hash table of our own; a
 * uid is the address of the key copy inside its entry, which never moves
 * (growing the table relinks entries, it does not copy them).  Uids are never
 * freed.
 */
#include <assert.h>
#include "qvLang.h"

static Zel_HashTable uidTable; /* the interned texts; values unused */
static int uidTableReady = 0;

/* The uid of the text: the same address for every call with equal text, for
 * the life of the process.  The text is copied; the caller keeps its own. */
Qv_Uid Qv_InternString(const char *text) {
    assert(text != NULL);
    if (!uidTableReady) {
        Zel_InitHashTable(&uidTable, ZEL_STRING_KEYS);
        uidTableReady = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&uidTable, text, &isNew);
    return Zel_GetHashKey(&uidTable, entry);
}
