/*
 * The shared allocator of all deliverables.  Blocks come from the C library's
 * malloc family, which is Perl's allocator on this system (Perl is built
 * without its own malloc), so a block allocated by one module may be freed by
 * another or by Perl.  A negative size is a programming error that ends the
 * process at once.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvLang.h"

/* Blocks up to this size are cleared by hand (see Zel_MemAlloc). */
#define SMALL_BLOCK 512

/* Ends the process for an impossible size or an exhausted heap. */
[[noreturn]] static void AllocFailure(const char *who, const char *what, long size) {
    fprintf(stderr, "%s: %s (%ld bytes)\n", who, what, size);
    fflush(stderr);
    abort();
}

/* A new zero-filled block of size bytes, to be freed with Zel_MemFree.  A
 * negative size, or no memory left, aborts the process. */
QV_HOT void *Zel_MemAlloc(long size) {
    if (size < 0) AllocFailure("Zel_MemAlloc", "negative size", size);
    size_t bytes = size > 0 ? (size_t)size : 1;
    /* small records (most of them: every event, timer and after makes
     * some) are cleared here, which is cheaper than calloc's clearing;
     * large blocks come from calloc, which gets fresh pages already zero */
    void *block = bytes <= SMALL_BLOCK ? malloc(bytes) : calloc(1, bytes);
    if (block == NULL) AllocFailure("Zel_MemAlloc", "out of memory", size);
    /* explicit_bzero, so that the compiler does not fold malloc and the
     * clearing back into calloc */
    if (bytes <= SMALL_BLOCK) explicit_bzero(block, bytes);
    return block;
}

/* The block resized to size bytes, possibly moved; bytes beyond the old size
 * are not cleared.  NULL allocates afresh.  A negative size, or no memory
 * left, aborts the process. */
void *Zel_MemRealloc(void *block, long size) {
    if (size < 0) AllocFailure("Zel_MemRealloc", "negative size", size);
    void *bigger = realloc(block, size > 0 ? (size_t)size : 1);
    if (bigger == NULL) AllocFailure("Zel_MemRealloc", "out of memory", size);
    return bigger;
}

/* Frees a block of this allocator (or of Perl's); NULL does nothing. */
QV_HOT void Zel_MemFree(void *block) { free(block); }
