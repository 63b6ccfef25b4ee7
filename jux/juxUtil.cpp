/*
 * Small utilities of the Jux core that need no window and no drawing: text
 * copies in the core allocator and string-keyed hash tables kept per
 * interpreter under a name.
 */
#include <string.h>
#include "juxInt.h"

/* A copy of text in memory from Zel_MemAlloc; the caller frees it with
 * Zel_MemFree. */
char *Jux_StrDup(const char *text) {
    size_t size = strlen(text) + 1;
    char *copy = (char *)Zel_MemAlloc((long)size);
    memcpy(copy, text, size);
    return copy;
}

/* The default deletion of a named table: its entries, the table and its
 * memory.  What the entries' values point to belongs to whoever stored it. */
static void JuxInterpTableDelete(void *clientData, LangInterp *interp) {
    (void)interp;
    Zel_HashTable *table = (Zel_HashTable *)clientData;
    Zel_DeleteHashTable(table); /* frees every entry */
    Zel_MemFree(table);
}

/*
 * The string-keyed hash table kept in interp under name.  The first call
 * for a name makes the table and arranges for deleteProc (with the table as
 * client data) to run when the interpreter is deleted; a NULL deleteProc
 * deletes the entries and the table and frees it.  Later calls return the
 * same table and ignore deleteProc.
 */
Zel_HashTable *Jux_InterpNamedTable(LangInterp *interp, const char *name, Zel_InterpDeleteProc *deleteProc) {
    Zel_HashTable *table = (Zel_HashTable *)Zel_GetAssocData(interp, name, NULL);
    if (table) return table;
    table = (Zel_HashTable *)Zel_MemAlloc(sizeof(Zel_HashTable));
    Zel_InitHashTable(table, ZEL_STRING_KEYS);
    Zel_SetAssocData(interp, name, NULL, table);
    Zel_CallWhenDeleted(interp, deleteProc ? deleteProc : JuxInterpTableDelete, table);
    return table;
}
