/*
 * Embedded images: segments of size 1 that show an image of the core's
 * registry among the characters.  Each has a name unique in its widget
 * (the image's name, with "#n" added when it is taken), under which the
 * "image" subcommand and index strings find it.
 */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

#define E(field) ((int)offsetof(QvTextEmbImage, field))
static Qv_ConfigSpec EmbImageConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-align", NULL, NULL, "center", E(align), QV_OPTF_NO_DEFAULT, &qvTextAlignOption},
    {QV_OPT_PIXELS, "-padx", NULL, NULL, "0", E(padX), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_PIXELS, "-pady", NULL, NULL, "0", E(padY), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_STRING, "-image", NULL, NULL, NULL, E(imageString), QV_OPTF_NO_DEFAULT | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-name", NULL, NULL, NULL, E(imageName), QV_OPTF_NO_DEFAULT | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Images are always deleted with their character. */
static int EmbImageDeleteProc(QvTextSegment *segPtr, QvTextLine *, int) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    if (eiPtr->name != NULL) {
        TextWidget *textPtr = eiPtr->textPtr;
        Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->imageTable, eiPtr->name);
        if (hPtr != NULL) Zel_DeleteHashEntry(hPtr);
        Zel_MemFree(textPtr->imageBase); /* the largest number may have gone */
        textPtr->imageBase = NULL;
    }
    if (eiPtr->image != NULL) Qv_FreeImage(eiPtr->image);
    Qv_FreeOptions(EmbImageConfigSpecs, (char *)eiPtr, eiPtr->textPtr->head.display, 0);
    Zel_MemFree(eiPtr->name);
    Zel_MemFree(segPtr);
    return 0;
}

/* The text's window is going: its images' instances for that window are
 * given back while it lives (the segments go with the tree later). */
void QvTextFreeImages(TextWidget *textPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->imageTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        QvTextEmbImage *eiPtr = &((QvTextSegment *)Zel_GetHashValue(hPtr))->body.ei;
        if (eiPtr->image != NULL) Qv_FreeImage(eiPtr->image);
        eiPtr->image = NULL;
    }
}

static void EmbImageCheckProc(QvTextSegment *segPtr, QvTextLine *) { QvTextEmbedCheck(segPtr, "EmbImageCheckProc", "image"); }

const QvTextSegmentType qvTextEmbImageType = {"image", 0, NULL, EmbImageDeleteProc, QvTextEmbedCleanupProc,
                                              NULL, QvTextEmbedLayoutProc, EmbImageCheckProc};

/* The image's size with its pads; 0 by 0 without an image. */
void QvTextImageBox(QvTextSegment *segPtr, int *widthPtr, int *heightPtr) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    *widthPtr = *heightPtr = 0;
    if (eiPtr->image == NULL) return;
    Qv_SizeOfImage(eiPtr->image, widthPtr, heightPtr);
    *widthPtr += 2 * eiPtr->padX;
    *heightPtr += 2 * eiPtr->padY;
}

/* The position of an image segment. */
static void ImageIndex(QvTextSegment *segPtr, QvTextIndex *indexPtr) {
    indexPtr->tree = segPtr->body.ei.textPtr->tree;
    indexPtr->linePtr = segPtr->body.ei.linePtr;
    indexPtr->charIndex = QvTextSegmentOffset(segPtr, indexPtr->linePtr);
}

/* The image changed size or pixels: its line is laid out again. */
static void EmbImageChanged(void *clientData, int, int, int, int, int, int) {
    QvTextSegment *segPtr = (QvTextSegment *)clientData;
    if (segPtr->body.ei.linePtr == NULL) return;
    QvTextIndex index;
    ImageIndex(segPtr, &index);
    QvTextRangeChanged(segPtr->body.ei.textPtr, &index, &index);
}

/* 1 with the position of the image of a name, 0 when there is none. */
int QvTextImageIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr) {
    return QvTextEmbedIndex(&textPtr->imageTable, name, indexPtr);
}

/* Raises *maxPtr to the number that follows base ("#n") in name, when
 * name begins with base. */
static void NoteNumberAfter(const char *name, const char *base, size_t length, int *maxPtr) {
    int number = 0;
    if (strncmp(name, base, length) == 0 && sscanf(name + length, "#%d", &number) == 1 && number > *maxPtr)
        *maxPtr = number;
}

/* The largest number after base among the image names, 0 for none: read
 * from every name, or kept from the last time for the same base. */
static int LargestNumberAfter(TextWidget *textPtr, const char *base, size_t length) {
    if (textPtr->imageBase != NULL && strcmp(textPtr->imageBase, base) == 0) return textPtr->imageBaseMax;
    int n = 0;
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->imageTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search))
        NoteNumberAfter(Zel_GetHashKey(&textPtr->imageTable, hPtr), base, length, &n);
    Zel_MemFree(textPtr->imageBase);
    textPtr->imageBase = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(textPtr->imageBase, base, length + 1);
    textPtr->imageBaseMax = n;
    return n;
}

/* Registers the segment under its base name made unique with "#n": n is
 * one more than the largest number after the base among the names, when
 * the base itself is taken. */
static int NameImage(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    const char *base = eiPtr->imageName != NULL ? eiPtr->imageName : eiPtr->imageString;
    if (base == NULL) {
        Zel_AppendToResult(interp, "Either a \"-name\" ", "or a \"-image\" argument must be provided ",
                           "to the \"image create\" subcommand.", (char *)NULL);
        return ZEL_ERROR;
    }
    size_t length = strlen(base);
    int clash = Zel_FindHashEntry(&textPtr->imageTable, base) != NULL;
    int n = LargestNumberAfter(textPtr, base, length);
    char *unique = (char *)Zel_MemAlloc((int)length + 16);
    strcpy(unique, base);
    if (clash) sprintf(unique + length, "#%d", n == 2147483647 ? n : n + 1);
    int isNew;
    Zel_SetHashValue(Zel_CreateHashEntry(&textPtr->imageTable, unique, &isNew), segPtr);
    if (textPtr->imageBase != NULL)
        NoteNumberAfter(unique, textPtr->imageBase, strlen(textPtr->imageBase), &textPtr->imageBaseMax);
    Zel_AppendToResult(interp, unique, (char *)NULL);
    eiPtr->name = unique;
    return ZEL_OK;
}

/* 1 when two option strings (NULL for none) differ. */
static int StringsDiffer(const char *a, const char *b) {
    return (a == NULL) != (b == NULL) || (a != NULL && strcmp(a, b) != 0);
}

/* Applies image options; a new -image takes the image and a unique name.
 * The image shown is always the one -image names: a -image stored before
 * a later option failed is taken, and one that names no image is put
 * back to the value before. */
static int ConfigureEmbImage(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp, int argc, Arg *argv) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    char *saved = NULL;
    if (eiPtr->imageString != NULL) {
        saved = (char *)Zel_MemAlloc((int)strlen(eiPtr->imageString) + 1);
        strcpy(saved, eiPtr->imageString);
    }
    int result = Qv_ConfigureWidget(interp, textPtr->head.window, EmbImageConfigSpecs, argc, argv, (char *)eiPtr,
                                    QV_OPTF_ARGV_ONLY);
    QvTextEmbedClampPads(&eiPtr->padX, &eiPtr->padY);
    if (StringsDiffer(saved, eiPtr->imageString)) {
        Qv_Image image = NULL;
        if (QV_GIVEN(eiPtr->imageString)) {
            /* after a failed option, that option's message stands */
            LangInterp *keep = interp;
            Arg savedResult = result == ZEL_OK ? NULL : LangSaveResult(&keep);
            image = Qv_GetImage(interp, textPtr->head.window, eiPtr->imageString, EmbImageChanged, segPtr);
            if (savedResult != NULL) LangRestoreResult(&keep, savedResult);
        }
        if (image != NULL || !QV_GIVEN(eiPtr->imageString)) {
            if (eiPtr->image != NULL) Qv_FreeImage(eiPtr->image);
            eiPtr->image = image;
        } else {
            Zel_MemFree(eiPtr->imageString);
            eiPtr->imageString = saved;
            saved = NULL;
            result = ZEL_ERROR;
        }
    }
    Zel_MemFree(saved);
    if (result != ZEL_OK || eiPtr->name != NULL) return result;
    return NameImage(textPtr, segPtr, interp);
}

/* A new image segment, centered, without an image. */
static QvTextSegment *NewEmbImage(TextWidget *textPtr) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(EISEG_SIZE);
    segPtr->typePtr = &qvTextEmbImageType;
    segPtr->size = 1;
    segPtr->body.ei.textPtr = textPtr;
    segPtr->body.ei.align = 1;
    return segPtr;
}

static Zel_HashTable *ImageTable(TextWidget *textPtr) { return &textPtr->imageTable; }

static const QvTextEmbedKind imageKind = {"image", &qvTextEmbImageType, EmbImageConfigSpecs, ImageTable, NewEmbImage,
                                          ConfigureEmbImage};

/* The "image" subcommand. */
int TextImageCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    return QvTextEmbedCmd(&imageKind, textPtr, interp, argc, argv);
}
