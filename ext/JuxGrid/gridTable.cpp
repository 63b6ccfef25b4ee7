/*
 * The word-keyed tables of the grid's data set: the two index tables
 * (row or column number -> record) and each record's table of cells
 * (crossing record's address -> cell).  Open addressing with linear
 * probing over a power-of-two array of key/value slots, at most half full:
 * a lookup reads one or two neighbouring slots instead of a chain of
 * entries allocated one by one, and filing a cell allocates nothing.  A
 * table of up to two entries lives in the slots inside its record.  A
 * removal shifts the later slots of its run back, so no slot is ever
 * marked deleted.  Values are never NULL; an empty slot holds NULL.
 */
#include <string.h>
#include "juxGrid.h"

/* The slot where key's probe starts in a table of 1 << shift slots.  The
 * key (a number, or an address taken in units of the smallest record) is
 * split into runs of JG_TABLE_RUN_SHIFT low bits: the run number is spread
 * over the table by multiplying with 2^64 over the golden ratio, and the
 * keys of one run keep their order inside it.  So neighbouring rows, and
 * records allocated one after the other, share a few cache lines, and a
 * walk in row order reads the slots mostly in order, while keys far apart
 * scatter as with a plain multiplicative hash. */
static unsigned long SlotOf(const JuxGridTable *table, intptr_t key) {
    unsigned long long u = (unsigned long long)key >> table->keyShift;
    unsigned long mask = (1ul << table->shift) - 1;
    if (table->shift <= JG_TABLE_RUN_SHIFT) return (unsigned long)u & mask;
    unsigned long long run = ((u >> JG_TABLE_RUN_SHIFT) * 0x9E3779B97F4A7C15ull) >> (64 - table->shift + JG_TABLE_RUN_SHIFT);
    return (unsigned long)((run << JG_TABLE_RUN_SHIFT) | (u & ((1u << JG_TABLE_RUN_SHIFT) - 1)));
}

/* The number of slots. */
static unsigned long Capacity(const JuxGridTable *table) { return 1ul << table->shift; }

/* Makes *table empty, its slots the ones inside it; keyShift is 0 for a
 * table keyed by numbers, JG_TABLE_ADDRESS_SHIFT for one keyed by the
 * addresses of records. */
void JuxGridTableInit(JuxGridTable *table, int keyShift) {
    memset(table, 0, sizeof *table);
    table->slots = table->inlineSlots;
    table->shift = JG_TABLE_INLINE_SHIFT;
    table->keyShift = (unsigned char)keyShift;
}

/* Frees the slots a table grew (the values stay the caller's); the table
 * must be initialised again before further use. */
void JuxGridTableFree(JuxGridTable *table) {
    if (table->slots != table->inlineSlots) Zel_MemFree(table->slots);
    table->slots = NULL;
    table->count = 0;
}

/* The slot holding key, or the empty slot ending its probe. */
static JuxGridSlot *Probe(const JuxGridTable *table, intptr_t key) {
    unsigned long mask = Capacity(table) - 1;
    for (unsigned long i = SlotOf(table, key);; i = (i + 1) & mask) {
        JuxGridSlot *slot = &table->slots[i];
        if (slot->value == NULL || slot->key == key) return slot;
    }
}

/* The value filed under key, or NULL. */
void *JuxGridTableFind(const JuxGridTable *table, intptr_t key) {
    return Probe(table, key)->value;
}

/* Doubles the slots, refiling every entry: called when one more entry
 * would fill the table past half. */
static void Grow(JuxGridTable *table) {
    JuxGridSlot *old = table->slots;
    unsigned long oldCapacity = Capacity(table);
    table->shift++;
    table->slots = (JuxGridSlot *)Zel_MemAlloc((long)(sizeof(JuxGridSlot) * Capacity(table)));
    memset(table->slots, 0, sizeof(JuxGridSlot) * Capacity(table));
    for (unsigned long i = 0; i < oldCapacity; i++)
        if (old[i].value != NULL) *Probe(table, old[i].key) = old[i];
    if (old != table->inlineSlots) Zel_MemFree(old);
}

/* The value under key when there is one; else value is filed there and
 * returned, with *isNew set (when asked). */
void *JuxGridTableInsert(JuxGridTable *table, intptr_t key, void *value, int *isNew) {
    JuxGridSlot *slot = Probe(table, key);
    if (isNew) *isNew = slot->value == NULL;
    if (slot->value != NULL) return slot->value;
    if (2ul * (unsigned long)(table->count + 1) > Capacity(table)) {
        Grow(table);
        slot = Probe(table, key);
    }
    slot->key = key;
    slot->value = value;
    table->count++;
    return value;
}

/* Takes key out of the table: its value, or NULL when it was not there.
 * The later slots of the run move back over the gap when their probe
 * started at or before it. */
void *JuxGridTableRemove(JuxGridTable *table, intptr_t key) {
    JuxGridSlot *slot = Probe(table, key);
    void *value = slot->value;
    if (value == NULL) return NULL;
    unsigned long mask = Capacity(table) - 1, gap = (unsigned long)(slot - table->slots);
    for (unsigned long i = (gap + 1) & mask; table->slots[i].value != NULL; i = (i + 1) & mask) {
        unsigned long home = SlotOf(table, table->slots[i].key);
        if (((i - home) & mask) >= ((i - gap) & mask)) { /* its probe passes the gap */
            table->slots[gap] = table->slots[i];
            gap = i;
        }
    }
    table->slots[gap].value = NULL;
    table->count--;
    return value;
}

/* The first filled slot at or after position *pos, its position left in
 * *pos; NULL past the last.  Walks stay valid only while the table is not
 * changed. */
JuxGridSlot *JuxGridTableNext(const JuxGridTable *table, unsigned long *pos) {
    for (unsigned long capacity = Capacity(table); *pos < capacity; ++*pos)
        if (table->slots[*pos].value != NULL) return &table->slots[(*pos)++];
    return NULL;
}
