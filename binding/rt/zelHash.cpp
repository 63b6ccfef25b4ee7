/*
 * Hash tables: the one associative container of the core and the extensions.
 * A table is a caller-owned record with four inline buckets; entries are
 * allocated here and chained per bucket, newest first.  Keys are strings
 * (copied into the entry), single words, or arrays of n 32-bit words.  The
 * hash functions and the chain order fix the order in which a search visits
 * the entries, and scripts see that order, so neither may change.
 */
#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include "qvLang.h"

/* The multiplier of the word hash; the high bits of the product vary most. */
#define ZEL_WORD_MULTIPLIER 1103515245u

/* Where a string or array key starts inside its entry.  The key is written
 * through this pointer rather than the union member, since the copy runs past
 * the member's declared size into the rest of the allocation. */
static char *EntryKeyAddress(Zel_HashEntry *entry) {
    return (char *)entry + offsetof(Zel_HashEntry, key);
}

/* Bucket of a 32-bit value for word and array keys: the product with the
 * multiplier taken as a signed 32-bit number, shifted right arithmetically. */
static int WordBucket(const Zel_HashTable *table, uint32_t value) {
    int32_t product = (int32_t)(value * ZEL_WORD_MULTIPLIER);
    return (int)((product >> table->downShift) & table->mask);
}

/* Bucket of a NUL-terminated string: h = h * 9 + c over its characters,
 * each taken as a signed 8-bit value, in wrapping 32-bit arithmetic. */
static int StringBucket(const Zel_HashTable *table, const char *key) {
    uint32_t h = 0;
    for (; *key; key++) h = h * 9u + (uint32_t)(int32_t)(signed char)*key;
    return (int)(h & (uint32_t)table->mask);
}

/* Wrapping sum of the table's n key words at key. */
static uint32_t ArraySum(const Zel_HashTable *table, const int *key) {
    uint32_t sum = 0;
    for (int i = 0; i < table->keyType; i++) sum += (uint32_t)key[i];
    return sum;
}

/* Bucket index of a key of any type. */
QV_HOT static int KeyBucket(const Zel_HashTable *table, const char *key) {
    if (table->keyType == ZEL_STRING_KEYS) return StringBucket(table, key);
    if (table->keyType == ZEL_ONE_WORD_KEYS) return WordBucket(table, (uint32_t)(uintptr_t)key);
    return WordBucket(table, ArraySum(table, (const int *)key));
}

/* Whether an entry's key equals the key given. */
QV_HOT static int KeyMatches(const Zel_HashTable *table, Zel_HashEntry *entry, const char *key) {
    if (table->keyType == ZEL_STRING_KEYS) return strcmp(EntryKeyAddress(entry), key) == 0;
    if (table->keyType == ZEL_ONE_WORD_KEYS) return entry->key.oneWordValue == key;
    return memcmp(EntryKeyAddress(entry), key, (size_t)table->keyType * sizeof(int)) == 0;
}

/* ZelFindEntry for array keys of n words, word by word without a call
 * per entry: binding dispatch looks several such keys up for every event. */
template <int N> static Zel_HashEntry *FindWords(Zel_HashTable *table, const int *key, int n) {
    if (N > 0) n = N; /* a count known here unrolls the loops */
    uint32_t sum = 0;
    for (int i = 0; i < n; i++) sum += (uint32_t)key[i];
    for (Zel_HashEntry *entry = table->buckets[WordBucket(table, sum)]; entry; entry = entry->nextPtr) {
        const char *stored = EntryKeyAddress(entry);
        int i = 0;
        for (; i < n; i++) {
            int word;
            memcpy(&word, stored + i * sizeof(int), sizeof word);
            if (word != key[i]) break;
        }
        if (i == n) return entry;
    }
    return NULL;
}

/* The binding tables' key: three pointer-sized words. */
#define PATTERN_KEY_WORDS ((int)(3 * sizeof(void *) / sizeof(int)))

static Zel_HashEntry *FindArrayEntry(Zel_HashTable *table, const int *key) {
    if (table->keyType == PATTERN_KEY_WORDS) return FindWords<PATTERN_KEY_WORDS>(table, key, 0);
    return FindWords<0>(table, key, table->keyType);
}

/* Find procedure of a live table: the first entry on the key's chain whose
 * key is equal, or NULL. */
QV_HOT static Zel_HashEntry *ZelFindEntry(Zel_HashTable *table, const char *key) {
    if (table->keyType > ZEL_ONE_WORD_KEYS) return FindArrayEntry(table, (const int *)key);
    for (Zel_HashEntry *entry = table->buckets[KeyBucket(table, key)]; entry; entry = entry->nextPtr)
        if (KeyMatches(table, entry, key)) return entry;
    return NULL;
}

/* A new, unlinked entry holding a copy of the key (the word itself for
 * one-word keys), value 0.  A string entry is just large enough for its key. */
static Zel_HashEntry *NewEntry(Zel_HashTable *table, const char *key) {
    size_t keySize = 0; /* bytes of key copied into the entry */
    size_t size = sizeof(Zel_HashEntry);
    if (table->keyType == ZEL_STRING_KEYS) {
        keySize = strlen(key) + 1;
        size = offsetof(Zel_HashEntry, key) + keySize;
    } else if (table->keyType != ZEL_ONE_WORD_KEYS) {
        keySize = (size_t)table->keyType * sizeof(int);
        if (offsetof(Zel_HashEntry, key) + keySize > size) size = offsetof(Zel_HashEntry, key) + keySize;
    }
    Zel_HashEntry *entry = (Zel_HashEntry *)Zel_MemAlloc((long)size);
    entry->tablePtr = table;
    entry->clientData = NULL;
    if (table->keyType == ZEL_ONE_WORD_KEYS)
        entry->key.oneWordValue = (char *)key;
    else
        memcpy(EntryKeyAddress(entry), key, keySize);
    return entry;
}

/* Quadruples the bucket array and rehashes every entry: old buckets in index
 * order, each chain from its head, each entry pushed at its new chain's head. */
static void ZelGrowHashTable(Zel_HashTable *table) {
    Zel_HashEntry **oldBuckets = table->buckets;
    int oldCount = table->numBuckets;
    table->numBuckets *= 4;
    table->buckets = (Zel_HashEntry **)Zel_MemAlloc((long)table->numBuckets * (long)sizeof(Zel_HashEntry *));
    table->rebuildSize *= 4;
    table->downShift -= 2;
    table->mask = table->mask * 4 + 3;
    for (int i = 0; i < oldCount; i++) {
        Zel_HashEntry *entry = oldBuckets[i];
        while (entry) {
            Zel_HashEntry *next = entry->nextPtr;
            Zel_HashEntry **head = &table->buckets[KeyBucket(table, Zel_GetHashKey(table, entry))];
            entry->nextPtr = *head;
            entry->bucketPtr = head;
            *head = entry;
            entry = next;
        }
    }
    if (oldBuckets != table->staticBuckets) Zel_MemFree(oldBuckets);
}

/* Create procedure of a live table: the existing entry with *newPtr = 0, or a
 * new entry of value 0 at the head of its chain with *newPtr = 1.  The table
 * grows when its entries reach the rebuild threshold. */
static Zel_HashEntry *ZelCreateEntry(Zel_HashTable *table, const char *key, int *newPtr) {
    Zel_HashEntry **head = &table->buckets[KeyBucket(table, key)];
    for (Zel_HashEntry *entry = *head; entry; entry = entry->nextPtr) {
        if (KeyMatches(table, entry, key)) {
            *newPtr = 0;
            return entry;
        }
    }
    *newPtr = 1;
    Zel_HashEntry *entry = NewEntry(table, key);
    entry->bucketPtr = head;
    entry->nextPtr = *head;
    *head = entry;
    table->numEntries++;
    if (table->numEntries >= table->rebuildSize) ZelGrowHashTable(table);
    return entry;
}

/* Find and create procedures of a deleted table: misuse stops here. */
static Zel_HashEntry *ZelDeadFind(Zel_HashTable *, const char *) {
    Zel_Panic("called Zel_FindHashEntry on deleted table");
}

static Zel_HashEntry *ZelDeadCreate(Zel_HashTable *, const char *, int *) {
    Zel_Panic("called Zel_CreateHashEntry on deleted table");
}

/* Makes *table an empty table of the key type: 0 strings, 1 single words,
 * n >= 2 arrays of n ints.  Needs no allocation; any previous content of the
 * record is overwritten, so a deleted table may be initialised again. */
void Zel_InitHashTable(Zel_HashTable *table, int keyType) {
    assert(keyType >= 0);
    table->buckets = table->staticBuckets;
    for (int i = 0; i < ZEL_SMALL_HASH_TABLE; i++) table->staticBuckets[i] = NULL;
    table->numBuckets = ZEL_SMALL_HASH_TABLE;
    table->numEntries = 0;
    table->rebuildSize = 3 * ZEL_SMALL_HASH_TABLE;
    table->downShift = 28;
    table->mask = 3;
    table->keyType = keyType;
    table->findProc = ZelFindEntry;
    table->createProc = ZelCreateEntry;
}

/* Unlinks the entry from its table and frees it; the value it holds stays the
 * caller's.  A chain that does not hold the entry is a panic. */
void Zel_DeleteHashEntry(Zel_HashEntry *entry) {
    Zel_HashEntry **link = entry->bucketPtr; /* the link that points at entry */
    while (*link != entry) {
        if (*link == NULL) Zel_Panic("malformed bucket chain in Zel_DeleteHashEntry");
        link = &(*link)->nextPtr;
    }
    *link = entry->nextPtr;
    entry->tablePtr->numEntries--;
    Zel_MemFree(entry);
}

/* Frees every entry (not the values) and a grown bucket array.  Afterwards any
 * find or create on the table panics until Zel_InitHashTable is called again. */
void Zel_DeleteHashTable(Zel_HashTable *table) {
    for (int i = 0; i < table->numBuckets; i++) {
        Zel_HashEntry *entry = table->buckets[i];
        while (entry) {
            Zel_HashEntry *next = entry->nextPtr;
            Zel_MemFree(entry);
            entry = next;
        }
    }
    if (table->buckets != table->staticBuckets) Zel_MemFree(table->buckets);
    table->findProc = ZelDeadFind;
    table->createProc = ZelDeadCreate;
}

/* Starts a search of the table in *search and returns its first entry, or
 * NULL for an empty table. */
Zel_HashEntry *Zel_FirstHashEntry(Zel_HashTable *table, Zel_HashSearch *search) {
    search->tablePtr = table;
    search->nextIndex = 0;
    search->nextEntryPtr = NULL;
    return Zel_NextHashEntry(search);
}

/* The next entry of the search, or NULL when all are visited: buckets in
 * index order, each chain newest first.  The successor is fetched before the
 * entry is returned, so the caller may delete the entry it has just received;
 * any other change to the table leaves the rest of the search undefined. */
Zel_HashEntry *Zel_NextHashEntry(Zel_HashSearch *search) {
    Zel_HashTable *table = search->tablePtr;
    while (search->nextEntryPtr == NULL) {
        if (search->nextIndex >= table->numBuckets) return NULL;
        search->nextEntryPtr = table->buckets[search->nextIndex];
        search->nextIndex++;
    }
    Zel_HashEntry *entry = search->nextEntryPtr;
    search->nextEntryPtr = entry->nextPtr;
    return entry;
}
