/*
 * The pools the grid's data set takes its row, column and cell records
 * from: records of one size carved from blocks of JG_POOL_BLOCK_RECORDS,
 * given back onto a free list and handed out again from there.  A grid
 * filled row by row then holds its records one after another, and
 * deleting rows costs no call of the allocator per record: tens of
 * thousands of small frees would otherwise pile up in the allocator's
 * lists, each visited again (one cache miss apiece) when it next tidies
 * them.  The blocks go back to the allocator when the pool's last record
 * does, or with the data set.  A sanitizer build sees a record given back
 * as freed memory.
 */
#include <string.h>
#include <sanitizer/asan_interface.h>
#include "juxGrid.h"

/* One block: the link to the block made before it, then the records. */
typedef struct JuxGridPoolBlock {
    struct JuxGridPoolBlock *older;
    alignas(16) char records[1];
} JuxGridPoolBlock;

/* Makes *pool empty, for records of size bytes each placed stride bytes
 * apart (at least a pointer, a multiple of 16). */
void JuxGridPoolInit(JuxGridPool *pool, int size, int stride) {
    memset(pool, 0, sizeof *pool);
    pool->size = size;
    pool->stride = stride;
    pool->carved = JG_POOL_BLOCK_RECORDS;
}

/* Gives every block back to the allocator; the pool is empty again. */
void JuxGridPoolRelease(JuxGridPool *pool) {
    for (JuxGridPoolBlock *block = pool->blocks, *older; block != NULL; block = older) {
        older = block->older;
        ASAN_UNPOISON_MEMORY_REGION(block->records, (size_t)pool->stride * JG_POOL_BLOCK_RECORDS);
        Zel_MemFree(block);
    }
    pool->blocks = NULL;
    pool->freeList = NULL;
    pool->carved = JG_POOL_BLOCK_RECORDS;
    pool->live = 0;
}

/* A zero-filled record: the one given back last, else the next uncarved
 * one of the newest block, else the first of a new block. */
void *JuxGridPoolAlloc(JuxGridPool *pool) {
    void *record = pool->freeList;
    if (record != NULL) {
        ASAN_UNPOISON_MEMORY_REGION(record, (size_t)pool->size);
        pool->freeList = *(void **)record;
    } else {
        if (pool->carved == JG_POOL_BLOCK_RECORDS) {
            size_t bytes = offsetof(JuxGridPoolBlock, records) + (size_t)pool->stride * JG_POOL_BLOCK_RECORDS;
            JuxGridPoolBlock *block = (JuxGridPoolBlock *)Zel_MemAlloc((long)bytes);
            block->older = pool->blocks;
            pool->blocks = block;
            pool->carved = 0;
            ASAN_POISON_MEMORY_REGION(block->records, (size_t)pool->stride * JG_POOL_BLOCK_RECORDS);
        }
        record = pool->blocks->records + (size_t)pool->stride * pool->carved++;
        ASAN_UNPOISON_MEMORY_REGION(record, (size_t)pool->size);
    }
    memset(record, 0, (size_t)pool->size);
    pool->live++;
    return record;
}

/* Gives record back; the pool's last record gives the blocks back too. */
void JuxGridPoolFree(JuxGridPool *pool, void *record) {
    if (--pool->live == 0) {
        JuxGridPoolRelease(pool);
        return;
    }
    *(void **)record = pool->freeList;
    pool->freeList = record;
    ASAN_POISON_MEMORY_REGION(record, (size_t)pool->size);
}
