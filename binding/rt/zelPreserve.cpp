/*
 * Preserve and release.  A record that callbacks may still be using (a widget
 * record, an interpreter during a callback) is registered here by everybody
 * who declares an interest in it; its owner asks for it to be freed
 * "eventually", and the last release frees it.  The module keeps one unordered
 * array of references, searched linearly, that lives from the first preserve
 * until the exit handlers run.
 */
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include "qvLang.h"

typedef struct ZelReference {
    void *clientData;      /* the preserved block */
    int refCount;          /* users that have not released it yet */
    int mustFree;          /* Zel_EventuallyFree was called */
    Zel_FreeProc *freeProc; /* how to free it then */
} ZelReference;

static ZelReference *refArray = NULL; /* NULL until the first Zel_Preserve */
static int inUse = 0;                 /* entries of refArray in use */
static int spaceAvl = 0;              /* entries allocated */

/* Exit handler: drops the array; a later Zel_Preserve starts a new one. */
static void ZelPreserveExitProc(void *) {
    if (refArray != NULL) {
        Zel_MemFree(refArray);
        refArray = NULL;
        inUse = 0;
        spaceAvl = 0;
    }
}

/* Index of the block's entry, or -1. */
static int FindReference(void *block) {
    for (int i = 0; i < inUse; i++)
        if (refArray[i].clientData == block) return i;
    return -1;
}

/* Frees a block as its free procedure says: the dynamic marker and the C
 * library's free (which is Perl's on this system) mean Zel_MemFree; the
 * static and volatile markers mean the block is not ours to free. */
static void FreeBlock(void *block, Zel_FreeProc *freeProc) {
    if (freeProc == ZEL_STATIC || freeProc == ZEL_VOLATILE) return;
    if (freeProc == ZEL_DYNAMIC || freeProc == (Zel_FreeProc *)free)
        Zel_MemFree(block);
    else
        freeProc(block);
}

/* Makes room for one more entry: two at first, then twice as many. */
static void GrowArray(void) {
    if (spaceAvl == 0) {
        Zel_CreateExitHandler(ZelPreserveExitProc, NULL);
        refArray = (ZelReference *)Zel_MemAlloc(2 * (long)sizeof(ZelReference));
        spaceAvl = 2;
        return;
    }
    ZelReference *bigger = (ZelReference *)Zel_MemAlloc(2L * spaceAvl * (long)sizeof(ZelReference));
    for (int i = 0; i < inUse; i++) bigger[i] = refArray[i];
    Zel_MemFree(refArray);
    refArray = bigger;
    spaceAvl *= 2;
}

/* Declares one more user of the block: it is not freed by Zel_EventuallyFree
 * before the matching Zel_Release. */
QV_HOT void Zel_Preserve(void *block) {
    int i = FindReference(block);
    if (i >= 0) {
        refArray[i].refCount++;
        return;
    }
    if (inUse == spaceAvl) GrowArray();
    assert(inUse < spaceAvl);
    ZelReference *ref = &refArray[inUse++];
    ref->clientData = block;
    ref->refCount = 1;
    ref->mustFree = 0;
    ref->freeProc = NULL;
}

/* One user of the block fewer.  The last one removes the entry and, when
 * Zel_EventuallyFree was called, frees the block.  Releasing a block that is
 * not preserved is a panic. */
QV_HOT void Zel_Release(void *block) {
    int i = FindReference(block);
    if (i < 0) Zel_Panic("Zel_Release couldn't find reference for 0x%lx", (unsigned long)(uintptr_t)block);
    ZelReference *ref = &refArray[i];
    if (--ref->refCount > 0) return;
    int mustFree = ref->mustFree;
    Zel_FreeProc *freeProc = ref->freeProc;
    /* Out of the array before anything runs: the free procedure may preserve
     * the same address again. */
    if (i != --inUse) *ref = refArray[inUse]; /* releases mostly come last-in first-out */
    if (mustFree) FreeBlock(block, freeProc);
}

/* Frees the block with freeProc (ZEL_DYNAMIC: Zel_MemFree) at once when
 * nobody preserves it, else at its last Zel_Release.  Asking twice for a
 * preserved block is a panic. */
void Zel_EventuallyFree(void *block, Zel_FreeProc *freeProc) {
    int i = FindReference(block);
    if (i < 0) {
        FreeBlock(block, freeProc);
        return;
    }
    if (refArray[i].mustFree)
        Zel_Panic("Zel_EventuallyFree called twice for 0x%lx\n", (unsigned long)(uintptr_t)block);
    refArray[i].mustFree = 1;
    refArray[i].freeProc = freeProc;
}

/* Does any preserved block wait for its last release to be freed? */
int Zel_FreesPending(void) {
    for (int i = 0; i < inUse; i++)
        if (refArray[i].mustFree) return 1;
    return 0;
}
