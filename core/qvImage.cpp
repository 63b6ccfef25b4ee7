/*
 * The image registry: the process-wide list of image types, the masters
 * (one per image name per application, in the application's image table)
 * with their instances (one per use by a widget), the calls through which
 * widgets get, draw, measure and free instances and types report changes,
 * and the `image` command.
 *
 * A widget's changed procedure may free instances, or delete images, while
 * the registry is telling it about a change: instances are freed with
 * Zel_EventuallyFree and the walks over them hold what they visit with
 * Zel_Preserve; a master counts the registry calls running on it and is
 * freed only when none is.
 */
#include <stdio.h>
#include <string.h>
#include "qvImage.h"

static Qv_ImageType *imageTypeList; /* most recently registered first */
static int imageId;                 /* the last number of a generated name */

/*
 * Registers an image type by putting its record in front of the list, so
 * that the latest type of a name is found first.  The record is the type's
 * and must outlive the process's use of it; no check for duplicates.
 */
void Qv_CreateImageType(Qv_ImageType *typePtr) {
    typePtr->nextPtr = imageTypeList;
    imageTypeList = typePtr;
}

/* The type of that exact name, or NULL. */
static Qv_ImageType *FindType(const char *name) {
    for (Qv_ImageType *t = imageTypeList; t != NULL; t = t->nextPtr)
        if (name[0] == t->name[0] && strcmp(name, t->name) == 0) return t;
    return NULL;
}

/* The application record behind a window, or NULL. */
static QvMainInfo *MainOf(QvWindow *win) { return win != NULL ? win->mainPtr : NULL; }

/* The master of a name in an application, or NULL. */
static QvImageMaster *FindMaster(QvMainInfo *mainPtr, const char *name) {
    if (mainPtr == NULL) return NULL;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&mainPtr->imageTable, name);
    return hPtr != NULL ? (QvImageMaster *)Zel_GetHashValue(hPtr) : NULL;
}

/* Frees a typeless master that no instance uses any more, unless a
 * registry call is still running on it (that call frees it at its end). */
static void FreeMasterIfUnused(QvImageMaster *masterPtr) {
    if (masterPtr->busy > 0 || masterPtr->typePtr != NULL || masterPtr->instancePtr != NULL) return;
    if (masterPtr->hPtr != NULL) Zel_DeleteHashEntry(masterPtr->hPtr);
    Zel_MemFree(masterPtr);
}

/* Calls the changed procedure of every instance attached now, skipping
 * those that an earlier call freed. */
static void NotifyInstances(QvImageMaster *masterPtr, int x, int y, int width, int height, int imageWidth,
                            int imageHeight) {
    int count = 0; /* instances attached now */
    for (QvImageInstance *i = masterPtr->instancePtr; i != NULL; i = i->nextPtr) count++;
    QvImageInstance **held = (QvImageInstance **)Zel_MemAlloc((long)(count + 1) * (long)sizeof *held);
    int n = 0;
    for (QvImageInstance *i = masterPtr->instancePtr; i != NULL; i = i->nextPtr) {
        Zel_Preserve(i);
        held[n++] = i;
    }
    for (int k = 0; k < n; k++)
        if (held[k]->masterPtr != NULL)
            (*held[k]->changeProc)(held[k]->clientData, x, y, width, height, imageWidth, imageHeight);
    for (int k = 0; k < n; k++) Zel_Release(held[k]);
    Zel_MemFree(held);
}

/*
 * Takes the type's data away from a master: the master becomes typeless,
 * every instance's data is freed by the type, then every instance still in
 * use is told (0, 0, width, height, width, height) so that its widget sees
 * the image gone, then the type deletes its master data.  The instances
 * stay attached.  All data is freed before any widget is called, so a
 * changed procedure that frees other instances finds nothing of the type's
 * left to release.
 */
static void EmptyMaster(QvImageMaster *masterPtr) {
    Qv_ImageType *typePtr = masterPtr->typePtr;
    masterPtr->typePtr = NULL;
    if (typePtr == NULL) return;
    for (QvImageInstance *i = masterPtr->instancePtr; i != NULL; i = i->nextPtr) {
        (*typePtr->freeProc)(i->instanceData, i->display);
        i->instanceData = NULL;
    }
    int width = masterPtr->width, height = masterPtr->height;
    NotifyInstances(masterPtr, 0, 0, width, height, width, height);
    (*typePtr->deleteProc)(masterPtr->masterData);
    masterPtr->masterData = NULL;
}

/* Deletes a master: its type's data goes at once, the record itself when
 * no instance is left (else with the last Qv_FreeImage). */
static void DeleteMaster(QvImageMaster *masterPtr) {
    masterPtr->busy++;
    EmptyMaster(masterPtr);
    masterPtr->busy--;
    FreeMasterIfUnused(masterPtr);
}

/*
 * A new instance of the named image of win's application for a widget,
 * whose changed procedure is called with clientData when the image
 * changes.  NULL with "image \"name\" doesn't exist" in the interpreter
 * when the application has no such image (or it is deleted).
 */
Qv_Image Qv_GetImage(LangInterp *interp, QvWindow *win, const char *name, Qv_ImageChangedProc *changeProc,
                     void *clientData) {
    QvImageMaster *masterPtr = FindMaster(MainOf(win), name);
    if (masterPtr == NULL || masterPtr->typePtr == NULL) {
        Zel_AppendToResult(interp, "image \"", name, "\" doesn't exist", NULL);
        return NULL;
    }
    QvImageInstance *i = (QvImageInstance *)Zel_MemAlloc(sizeof(QvImageInstance));
    i->winPtr = win;
    i->display = win->display;
    i->masterPtr = masterPtr;
    i->instanceData = (*masterPtr->typePtr->getProc)(win, masterPtr->masterData);
    i->changeProc = changeProc;
    i->clientData = clientData;
    i->nextPtr = masterPtr->instancePtr;
    masterPtr->instancePtr = i;
    return i;
}

/*
 * Releases an instance: the type frees its data (when the image still has
 * a type), the instance leaves its master and is freed; a deleted master
 * goes with its last instance.
 */
void Qv_FreeImage(Qv_Image image) {
    QvImageMaster *masterPtr = image->masterPtr;
    if (masterPtr->typePtr != NULL) (*masterPtr->typePtr->freeProc)(image->instanceData, image->display);
    for (QvImageInstance **link = &masterPtr->instancePtr; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == image) {
            *link = image->nextPtr;
            break;
        }
    }
    image->masterPtr = NULL; /* marks it freed for walks that hold it */
    Zel_EventuallyFree(image, ZEL_DYNAMIC);
    FreeMasterIfUnused(masterPtr);
}

/*
 * Draws the part (imageX, imageY, width, height) of an instance's image at
 * (drawableX, drawableY) of drawable.  The region is first cut to the
 * image: negative origins move the drawable position, sizes stop at the
 * image's edge; nothing is drawn when nothing is left or the image has no
 * type.
 */
void Qv_RedrawImage(Qv_Image image, int imageX, int imageY, int width, int height, Drawable drawable,
                    int drawableX, int drawableY) {
    QvImageMaster *masterPtr = image->masterPtr;
    if (masterPtr->typePtr == NULL) return;
    if (imageX < 0) {
        width += imageX;
        drawableX -= imageX;
        imageX = 0;
    }
    if (imageY < 0) {
        height += imageY;
        drawableY -= imageY;
        imageY = 0;
    }
    if (imageX + width > masterPtr->width) width = masterPtr->width - imageX;
    if (imageY + height > masterPtr->height) height = masterPtr->height - imageY;
    if (width <= 0 || height <= 0) return;
    (*masterPtr->typePtr->displayProc)(image->instanceData, image->display, drawable, imageX, imageY, width, height,
                                       drawableX, drawableY);
}

/* The size of an instance's image in *widthPtr and *heightPtr. */
void Qv_SizeOfImage(Qv_Image image, int *widthPtr, int *heightPtr) {
    *widthPtr = image->masterPtr->width;
    *heightPtr = image->masterPtr->height;
}

/*
 * Called by a type when its image changed in (x, y, width, height): the
 * master takes the new image size and every instance's changed procedure
 * hears all six values.
 */
void Qv_ImageChanged(Qv_ImageMaster master, int x, int y, int width, int height, int imageWidth,
                     int imageHeight) {
    master->width = imageWidth;
    master->height = imageHeight;
    master->busy++;
    NotifyInstances(master, x, y, width, height, imageWidth, imageHeight);
    master->busy--;
    FreeMasterIfUnused(master);
}

/* The name of a master's image; NULL once the master has left its table. */
const char *Qv_NameOfImage(Qv_ImageMaster master) {
    return master->hPtr != NULL ? Zel_GetHashKey(master->tablePtr, master->hPtr) : NULL;
}

/* Deletes the named image of the interpreter's application; an unknown
 * name, or an interpreter without main window, does nothing. */
void Qv_DeleteImage(LangInterp *interp, const char *name) {
    QvImageMaster *masterPtr = FindMaster(MainOf(Lang_InterpMainWindow(interp)), name);
    if (masterPtr != NULL) DeleteMaster(masterPtr);
}

/* The type's data of the named image, with its type in *typePtrPtr; NULL
 * and NULL for an unknown name. */
void *Qv_GetImageMasterData(LangInterp *interp, const char *name, Qv_ImageType **typePtrPtr) {
    QvImageMaster *masterPtr = FindMaster(MainOf(Lang_InterpMainWindow(interp)), name);
    *typePtrPtr = masterPtr != NULL ? masterPtr->typePtr : NULL;
    return masterPtr != NULL ? masterPtr->masterData : NULL;
}

/*
 * Deletes every image of an application whose last window goes, then its
 * image table.  Masters still used by instances survive, detached, until
 * their last instance is freed.  The table is left empty and initialised
 * (holding no memory), so that deleting it once more is harmless.
 */
void QvDeleteAllImages(QvMainInfo *mainPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&mainPtr->imageTable, &search); h != NULL;
         h = Zel_NextHashEntry(&search)) {
        QvImageMaster *masterPtr = (QvImageMaster *)Zel_GetHashValue(h);
        masterPtr->hPtr = NULL;
        DeleteMaster(masterPtr);
    }
    Zel_DeleteHashTable(&mainPtr->imageTable);
    Zel_InitHashTable(&mainPtr->imageTable, ZEL_STRING_KEYS);
}

/* ---- the image command ---- */

/* The subcommands: matched by unique prefix through their first character,
 * except type and types, which are spelled out. */
typedef enum { IMG_CREATE, IMG_DELETE, IMG_HEIGHT, IMG_NAMES, IMG_TYPE, IMG_TYPES, IMG_WIDTH, IMG_BAD } ImageOption;

static const struct {
    const char *name;
    ImageOption option;
    int exact;
} imageOptions[] = {
    {"create", IMG_CREATE, 0}, {"delete", IMG_DELETE, 0}, {"height", IMG_HEIGHT, 0}, {"names", IMG_NAMES, 0},
    {"type", IMG_TYPE, 1},     {"types", IMG_TYPES, 1},   {"width", IMG_WIDTH, 0},
};

static ImageOption LookupOption(const char *word) {
    size_t length = strlen(word);
    for (size_t k = 0; k < sizeof imageOptions / sizeof imageOptions[0]; k++) {
        const char *name = imageOptions[k].name;
        if (word[0] != name[0]) continue;
        if (imageOptions[k].exact ? strcmp(word, name) == 0 : strncmp(word, name, length) == 0)
            return imageOptions[k].option;
        if (!imageOptions[k].exact) return IMG_BAD; /* the first character chose it */
    }
    return IMG_BAD;
}

/* "wrong # args: should be \"image<usage>\"". */
static int WrongArgs(LangInterp *interp, const char *command, const char *usage) {
    Zel_AppendToResult(interp, "wrong # args: should be \"", command, usage, "\"", NULL);
    return ZEL_ERROR;
}

static int NoSuchImage(LangInterp *interp, const char *name) {
    Zel_AppendToResult(interp, "image \"", name, "\" doesn't exist", NULL);
    return ZEL_ERROR;
}

/* A name "image%d" that no image of the application has yet. */
static void GenerateName(QvMainInfo *mainPtr, char *buffer, size_t size) {
    do snprintf(buffer, size, "image%d", ++imageId);
    while (Zel_FindHashEntry(&mainPtr->imageTable, buffer) != NULL);
}

/* image create type ?name? ?option value ...?; words[] are the argument
 * texts, argv[] the values the options are passed on as. */
static int CreateImage(LangInterp *interp, QvMainInfo *mainPtr, int argc, Arg *argv, const char **words) {
    if (argc < 3) return WrongArgs(interp, words[0], " create type ?name? ?options?");
    Qv_ImageType *typePtr = FindType(words[2]);
    if (typePtr == NULL) {
        Zel_AppendToResult(interp, "image type \"", words[2], "\" doesn't exist", NULL);
        return ZEL_ERROR;
    }
    char generated[32];
    const char *name = generated;
    int first = 3; /* the first option word */
    if (argc == 3 || words[3][0] == '-')
        GenerateName(mainPtr, generated, sizeof generated);
    else
        name = words[first++];
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&mainPtr->imageTable, name, &isNew);
    QvImageMaster *masterPtr;
    if (isNew) {
        masterPtr = (QvImageMaster *)Zel_MemAlloc(sizeof(QvImageMaster));
        masterPtr->width = masterPtr->height = 1;
        masterPtr->tablePtr = &mainPtr->imageTable;
        masterPtr->hPtr = hPtr;
        Zel_SetHashValue(hPtr, masterPtr);
    } else {
        masterPtr = (QvImageMaster *)Zel_GetHashValue(hPtr);
    }
    name = Zel_GetHashKey(&mainPtr->imageTable, hPtr); /* lives as long as the entry */
    masterPtr->busy++;
    EmptyMaster(masterPtr);
    void *masterData = NULL;
    int status = (*typePtr->createProc)(interp, name, argc - first, argv + first, typePtr, masterPtr, &masterData);
    if (status == ZEL_OK) {
        masterPtr->typePtr = typePtr;
        masterPtr->masterData = masterData;
        for (QvImageInstance *i = masterPtr->instancePtr; i != NULL; i = i->nextPtr)
            i->instanceData = (*typePtr->getProc)(i->winPtr, masterData);
        Zel_ResetResult(interp);
        Zel_SetResultValue(interp, Lang_ObjectByName(interp, name));
    }
    masterPtr->busy--;
    FreeMasterIfUnused(masterPtr);
    return status == ZEL_OK ? ZEL_OK : ZEL_ERROR;
}

/* image delete ?name ...?: stops at the first unknown name. */
static int DeleteImages(LangInterp *interp, QvMainInfo *mainPtr, int argc, const char **words) {
    for (int k = 2; k < argc; k++) {
        QvImageMaster *masterPtr = FindMaster(mainPtr, words[k]);
        if (masterPtr == NULL) return NoSuchImage(interp, words[k]);
        DeleteMaster(masterPtr);
    }
    return ZEL_OK;
}

/* image height|width|type name. */
static int ImageInfo(LangInterp *interp, QvMainInfo *mainPtr, ImageOption option, const char **words) {
    QvImageMaster *masterPtr = FindMaster(mainPtr, words[2]);
    if (masterPtr == NULL) return NoSuchImage(interp, words[2]);
    if (option == IMG_TYPE) {
        if (masterPtr->typePtr != NULL) Zel_AppendToResult(interp, masterPtr->typePtr->name, NULL);
    } else {
        Zel_IntResults(interp, 1, 0, option == IMG_WIDTH ? masterPtr->width : masterPtr->height);
    }
    return ZEL_OK;
}

/* image names: the objects of the application's images. */
static void ImageNames(LangInterp *interp, QvMainInfo *mainPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&mainPtr->imageTable, &search); h != NULL;
         h = Zel_NextHashEntry(&search)) {
        QvImageMaster *masterPtr = (QvImageMaster *)Zel_GetHashValue(h);
        if (masterPtr->typePtr == NULL) continue; /* deleted, kept for its instances */
        Zel_AppendResultValue(interp, Lang_ObjectByName(interp, Zel_GetHashKey(&mainPtr->imageTable, h)));
    }
}

/* The subcommands that take exactly one more word, with their usage. */
static const char *OneNameUsage(ImageOption option) {
    switch (option) {
    case IMG_HEIGHT: return " height name";
    case IMG_WIDTH: return " width name";
    case IMG_TYPE: return " type name";
    default: return NULL;
    }
}

/* Runs a subcommand once the argument texts are known. */
static int ImageSubcommand(LangInterp *interp, QvMainInfo *mainPtr, int argc, Arg *argv, const char **words) {
    ImageOption option = LookupOption(words[1]);
    switch (option) {
    case IMG_CREATE: return CreateImage(interp, mainPtr, argc, argv, words);
    case IMG_DELETE: return DeleteImages(interp, mainPtr, argc, words);
    case IMG_HEIGHT:
    case IMG_WIDTH:
    case IMG_TYPE:
        if (argc != 3) return WrongArgs(interp, words[0], OneNameUsage(option));
        return ImageInfo(interp, mainPtr, option, words);
    case IMG_NAMES:
        if (argc != 2) return WrongArgs(interp, words[0], " names");
        ImageNames(interp, mainPtr);
        return ZEL_OK;
    case IMG_TYPES:
        if (argc != 2) return WrongArgs(interp, words[0], " types");
        for (Qv_ImageType *t = imageTypeList; t != NULL; t = t->nextPtr) Zel_AppendElement(interp, t->name);
        return ZEL_OK;
    case IMG_BAD: break;
    }
    Zel_AppendToResult(interp, "bad option \"", words[1],
                       "\": must be create, delete, height, names, type, types,", " or width", NULL);
    return ZEL_ERROR;
}

static int NoMainWindow(LangInterp *interp) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "image command used without a main window", NULL);
    return ZEL_ERROR;
}

/* What a call of the image command holds: its main window and the texts
 * of its words, let go however the call ends (a tied word's FETCH may die
 * or destroy the application). */
typedef struct ImageCall {
    QvWindow *mainWin;
    const char **words;
} ImageCall;

static void EndImageCall(void *data) {
    ImageCall *call = (ImageCall *)data;
    Zel_MemFree(call->words);
    Zel_Release(call->mainWin);
}

/*
 * The `image` command: create, delete, height, names, type, types and
 * width over the images of the application of clientData (its main
 * window, or the interpreter's main window when none is given).
 */
int Qv_ImageCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    const char *command = argc > 0 ? LangValueToString(argv[0]) : "image";
    if (argc < 2) return WrongArgs(interp, command, " option ?args?");
    QvWindow *mainWin = clientData != NULL ? (QvWindow *)clientData : Lang_InterpMainWindow(interp);
    if (mainWin == NULL || mainWin->mainPtr == NULL) return NoMainWindow(interp);
    ImageCall call = {mainWin, (const char **)Zel_MemAlloc((long)argc * (long)sizeof(const char *))};
    LangGuard guard = {EndImageCall, &call, 0, 0, NULL};
    Zel_Preserve(mainWin);
    LangOpenGuard(&guard);
    call.words[0] = command;
    for (int k = 1; k < argc; k++) call.words[k] = LangValueToString(argv[k]); /* a tied word runs Perl */
    int status = (mainWin->flags & QV_ALREADY_DEAD) || mainWin->mainPtr == NULL
                     ? NoMainWindow(interp)
                     : ImageSubcommand(interp, mainWin->mainPtr, argc, argv, call.words);
    LangCloseGuard(&guard);
    return status;
}
