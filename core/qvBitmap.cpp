/*
 * The shared bitmap cache.  Widgets name depth-1 pixmaps by text: a
 * built-in name ("gray50", "question", ...), a name a program defined from
 * bits in memory, or "@" and the name of an X bitmap file.  Every request
 * for one name on one screen shares one reference-counted pixmap; the
 * table of defined bit patterns, which the built-in ones start, is
 * published for extensions.  Every cached bitmap knows its bits, those of
 * a file kept from the reading, since the window system gives no bits
 * back (the canvas prints stipples from them).
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qvBorder.h"

#include "qvBitmapData.inc"

/* The record behind every shared bitmap. */
typedef struct QvBitmap {
    Pixmap bitmap;
    int width, height;
    Display *display;
    int resourceRefCount;
    const char *bits;           /* X bitmap layout: a defined pattern's, or fileBits */
    char *fileBits;             /* the bits read from a file, owned; NULL for a defined name */
    Zel_HashEntry *nameHashPtr; /* its entry in the name table, whose key holds the name */
    Zel_HashEntry *idHashPtr;   /* its entry in the id table */
} QvBitmap;

/* Cache keys, compared word by word. */
namespace { // the cache keys are this file's own: other caches have keys of the same names
typedef struct NameKey {
    uintptr_t name;   /* the bitmap name's uid */
    uintptr_t screen; /* the Screen record */
} NameKey;
typedef struct IdKey {
    uintptr_t display;
    uintptr_t bitmap;
} IdKey;
typedef struct DataKey {
    uintptr_t source; /* the address of the bits */
    intptr_t width, height;
} DataKey;
} // namespace

#define KEY_INTS(T) ((int)(sizeof(T) / sizeof(int)))

Zel_HashTable Qv_PredefinedBitmapTable; /* name uid -> QvPredefBitmap */
static Zel_HashTable nameTable;          /* NameKey -> QvBitmap */
static Zel_HashTable idTable;            /* IdKey -> QvBitmap */
static Zel_HashTable dataTable;          /* DataKey -> generated name uid */
static int initialized = 0;

/* Makes the tables and defines the built-in bitmaps, once. */
static void BitmapInit(void) {
    if (initialized) return;
    initialized = 1;
    Zel_InitHashTable(&nameTable, KEY_INTS(NameKey));
    Zel_InitHashTable(&idTable, KEY_INTS(IdKey));
    Zel_InitHashTable(&dataTable, KEY_INTS(DataKey));
    Zel_InitHashTable(&Qv_PredefinedBitmapTable, ZEL_ONE_WORD_KEYS);
    for (const auto &b : builtinBitmaps)
        (void)Qv_DefineBitmap(NULL, Qv_InternString(b.name), (const char *)b.bits, b.width, b.height);
}

/* The pixmap an "@file" name stands for, read from the file, with the
 * bits read in *bitsPtr (allocated; the caller frees them with
 * Zel_MemFree); None with a message when it cannot be read. */
static Pixmap ReadBitmapFile(LangInterp *interp, QvWindow *win, const char *fileName, int *widthPtr,
                             int *heightPtr, char **bitsPtr) {
    if (interp != NULL && Zel_InterpIsSafe(interp)) {
        Zel_AppendToResult(interp, "can't specify bitmap with '@' in a", " safe interpreter", NULL);
        return None;
    }
    ZelDynString buffer;
    const char *path = LangTranslateFileName(interp, fileName, &buffer);
    int width = 0, height = 0, hotX, hotY;
    char *bits = path == NULL ? NULL : QvGetBitmapData(NULL, NULL, path, &width, &height, &hotX, &hotY);
    Pixmap bitmap = bits == NULL ? None
                                 : XCreateBitmapFromData(win->display, RootWindow(win->display, win->screenNum),
                                                         bits, (unsigned)width, (unsigned)height);
    if (bitmap == None) {
        if (interp != NULL) Zel_AppendToResult(interp, "error reading bitmap file \"", path, "\"", NULL);
        if (bits != NULL) Zel_MemFree(bits);
        bits = NULL;
    }
    Zel_DynStringFree(&buffer);
    *widthPtr = width;
    *heightPtr = height;
    *bitsPtr = bits;
    return bitmap;
}

/* The pixmap a defined name stands for, with the pattern's bits in
 * *bitsPtr; None with a message when the name is not defined. */
static Pixmap PredefinedBitmap(LangInterp *interp, QvWindow *win, Qv_Uid name, int *widthPtr, int *heightPtr,
                               const char **bitsPtr) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&Qv_PredefinedBitmapTable, name);
    if (entry == NULL) {
        if (interp != NULL) Zel_AppendToResult(interp, "bitmap \"", name, "\" not defined", NULL);
        return None;
    }
    const QvPredefBitmap *predef = (const QvPredefBitmap *)Zel_GetHashValue(entry);
    if (predef->native) Zel_Panic("native bitmap creation failed");
    *widthPtr = predef->width;
    *heightPtr = predef->height;
    *bitsPtr = predef->source;
    return XCreateBitmapFromData(win->display, RootWindow(win->display, win->screenNum), predef->source,
                                 (unsigned)predef->width, (unsigned)predef->height);
}

/*
 * The shared bitmap of a name for the window's screen: a defined or
 * built-in name, or "@" and an X bitmap file.  The caller holds one
 * reference and gives it back with Qv_FreeBitmap.  None when the name
 * stands for nothing, with a message when there is an interpreter; a
 * failure leaves nothing in the cache, so a later call tries again.
 */
Pixmap Qv_GetBitmap(LangInterp *interp, QvWindow *win, Qv_Uid name) {
    NameKey key;
    int isNew;
    BitmapInit();
    memset(&key, 0, sizeof key);
    key.name = (uintptr_t)name;
    key.screen = (uintptr_t)ScreenOfDisplay(win->display, win->screenNum);
    Zel_HashEntry *nameEntry = Zel_CreateHashEntry(&nameTable, (char *)&key, &isNew);
    if (!isNew) {
        QvBitmap *bitmapPtr = (QvBitmap *)Zel_GetHashValue(nameEntry);
        bitmapPtr->resourceRefCount++;
        return bitmapPtr->bitmap;
    }
    int width = 0, height = 0;
    char *fileBits = NULL;
    const char *bits = NULL;
    Pixmap bitmap = name[0] == '@' ? ReadBitmapFile(interp, win, name + 1, &width, &height, &fileBits)
                                   : PredefinedBitmap(interp, win, name, &width, &height, &bits);
    if (fileBits != NULL) bits = fileBits;
    if (bitmap == None) {
        Zel_DeleteHashEntry(nameEntry);
        return None;
    }
    QvBitmap *bitmapPtr = (QvBitmap *)Zel_MemAlloc(sizeof(QvBitmap));
    bitmapPtr->bitmap = bitmap;
    bitmapPtr->width = width;
    bitmapPtr->height = height;
    bitmapPtr->display = win->display;
    bitmapPtr->resourceRefCount = 1;
    bitmapPtr->bits = bits;
    bitmapPtr->fileBits = fileBits;
    bitmapPtr->nameHashPtr = nameEntry;
    Zel_SetHashValue(nameEntry, bitmapPtr);
    IdKey id = {(uintptr_t)win->display, (uintptr_t)bitmap};
    Zel_HashEntry *idEntry = Zel_CreateHashEntry(&idTable, (char *)&id, &isNew);
    if (!isNew) Zel_Panic("bitmap already registered in Qv_GetBitmap");
    Zel_SetHashValue(idEntry, bitmapPtr);
    bitmapPtr->idHashPtr = idEntry;
    return bitmap;
}

/*
 * Defines a name for a bit pattern (X bitmap layout) of width by height,
 * for Qv_GetBitmap.  The bits are not copied: the caller keeps them for
 * the life of the process.  0, or 1 with "bitmap "name" is already
 * defined" (when there is an interpreter) for a name that has a pattern.
 */
int Qv_DefineBitmap(LangInterp *interp, Qv_Uid name, const char *source, int width, int height) {
    int isNew;
    BitmapInit();
    Zel_HashEntry *entry = Zel_CreateHashEntry(&Qv_PredefinedBitmapTable, name, &isNew);
    if (!isNew) {
        if (interp != NULL) Zel_AppendToResult(interp, "bitmap \"", name, "\" is already defined", NULL);
        return ZEL_ERROR;
    }
    QvPredefBitmap *predef = (QvPredefBitmap *)Zel_MemAlloc(sizeof(QvPredefBitmap));
    predef->source = source;
    predef->width = width;
    predef->height = height;
    predef->native = 0;
    Zel_SetHashValue(entry, predef);
    return ZEL_OK;
}

/*
 * The shared bitmap of bits in memory: the same bits at the same address
 * and size always get the same generated name ("_qv1", "_qv2", ...) and so
 * the same pixmap.  The caller keeps the bits for the life of the process.
 * None when the bitmap cannot be made.
 */
Pixmap Qv_GetBitmapFromData(LangInterp *interp, QvWindow *win, const char *source, int width, int height) {
    static int autoNumber = 0;
    DataKey key;
    int isNew;
    BitmapInit();
    memset(&key, 0, sizeof key);
    key.source = (uintptr_t)source;
    key.width = width;
    key.height = height;
    Zel_HashEntry *dataEntry = Zel_CreateHashEntry(&dataTable, (char *)&key, &isNew);
    Qv_Uid name;
    if (!isNew) {
        name = (Qv_Uid)Zel_GetHashValue(dataEntry);
    } else {
        char text[32];
        snprintf(text, sizeof text, "_qv%d", ++autoNumber);
        name = Qv_InternString(text);
        Zel_SetHashValue(dataEntry, name);
        if (Qv_DefineBitmap(interp, name, source, width, height) != ZEL_OK) {
            Zel_DeleteHashEntry(dataEntry);
            return None;
        }
    }
    return Qv_GetBitmap(interp, win, name);
}

/* The record of a bitmap the cache handed out, or a panic with the
 * message for a bitmap it does not know. */
static QvBitmap *KnownBitmap(Display *display, Pixmap bitmap, const char *unknownMessage) {
    IdKey id = {(uintptr_t)display, (uintptr_t)bitmap};
    Zel_HashEntry *idEntry = initialized ? Zel_FindHashEntry(&idTable, (char *)&id) : NULL;
    if (idEntry == NULL) Zel_Panic("%s", unknownMessage);
    return (QvBitmap *)Zel_GetHashValue(idEntry);
}

/* The name a bitmap from Qv_GetBitmap was got under. */
const char *Qv_NameOfBitmap(Display *display, Pixmap bitmap) {
    QvBitmap *bitmapPtr = KnownBitmap(display, bitmap, "Qv_NameOfBitmap received unknown bitmap argument");
    const NameKey *key = (const NameKey *)Zel_GetHashKey(&nameTable, bitmapPtr->nameHashPtr);
    return (const char *)key->name;
}

/* The width and height of a bitmap from Qv_GetBitmap. */
void Qv_SizeOfBitmap(Display *display, Pixmap bitmap, int *widthPtr, int *heightPtr) {
    QvBitmap *bitmapPtr = KnownBitmap(display, bitmap, "Qv_SizeOfBitmap received unknown bitmap argument");
    *widthPtr = bitmapPtr->width;
    *heightPtr = bitmapPtr->height;
}

/* The bits (X bitmap layout, rows of (width + 7) / 8 bytes) of a bitmap
 * from Qv_GetBitmap, with its size: a defined pattern's, or those read
 * from its file.  They stay valid while the caller holds its reference. */
const char *Qv_BitmapBits(Display *display, Pixmap bitmap, int *widthPtr, int *heightPtr) {
    QvBitmap *bitmapPtr = KnownBitmap(display, bitmap, "Qv_BitmapBits received unknown bitmap argument");
    *widthPtr = bitmapPtr->width;
    *heightPtr = bitmapPtr->height;
    return bitmapPtr->bits;
}

/* Gives back one reference to a bitmap from Qv_GetBitmap; the last frees
 * the pixmap and the bits read from its file.  A call before any bitmap
 * was got, or with a bitmap the cache does not know, is fatal. */
void Qv_FreeBitmap(Display *display, Pixmap bitmap) {
    if (!initialized) Zel_Panic("Qv_FreeBitmap called before Qv_GetBitmap");
    QvBitmap *bitmapPtr = KnownBitmap(display, bitmap, "Qv_FreeBitmap received unknown bitmap argument");
    if (--bitmapPtr->resourceRefCount > 0) return;
    Qv_FreePixmap(bitmapPtr->display, bitmapPtr->bitmap);
    Zel_DeleteHashEntry(bitmapPtr->nameHashPtr);
    Zel_DeleteHashEntry(bitmapPtr->idHashPtr);
    if (bitmapPtr->fileBits != NULL) Zel_MemFree(bitmapPtr->fileBits);
    Zel_MemFree(bitmapPtr);
}
