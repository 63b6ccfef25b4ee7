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

static const char *const alignNames[] = {"bottom", "center", "top", "baseline"};

static int EmbImageAlignParse(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    const char *string = LangValueToString(value);
    for (int i = 0; i < 4; i++)
        if (strcmp(string, alignNames[i]) == 0) {
            *(int *)(widgRec + offset) = i;
            return ZEL_OK;
        }
    Zel_AppendToResult(interp, "bad alignment \"", string, "\": must be baseline, bottom, center, or top",
                       (char *)NULL);
    return ZEL_ERROR;
}

static Arg EmbImageAlignPrint(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **freeProcPtr) {
    *freeProcPtr = NULL;
    int align = *(int *)(widgRec + offset);
    return Zel_ValueNewString(align >= 0 && align < 4 ? alignNames[align] : "", -1);
}

static const Qv_CustomOption alignOption = {EmbImageAlignParse, EmbImageAlignPrint, NULL};

#define E(field) ((int)offsetof(QvTextEmbImage, field))
static Qv_ConfigSpec EmbImageConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-align", NULL, NULL, "center", E(align), QV_OPTF_NO_DEFAULT, &alignOption},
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
        Zel_HashEntry *hPtr = Zel_FindHashEntry(&eiPtr->textPtr->imageTable, eiPtr->name);
        if (hPtr != NULL) Zel_DeleteHashEntry(hPtr);
    }
    if (eiPtr->image != NULL) Qv_FreeImage(eiPtr->image);
    Qv_FreeOptions(EmbImageConfigSpecs, (char *)eiPtr, eiPtr->textPtr->head.display, 0);
    Zel_MemFree(eiPtr->name);
    Zel_MemFree(segPtr);
    return 0;
}

static QvTextSegment *EmbImageCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    segPtr->body.ei.linePtr = linePtr;
    return segPtr;
}

static void EmbImageCheckProc(QvTextSegment *segPtr, QvTextLine *) {
    if (segPtr->nextPtr == NULL) Zel_Panic("EmbImageCheckProc: embedded image is last segment in line");
    if (segPtr->size != 1) Zel_Panic("EmbImageCheckProc: embedded image has size %d", segPtr->size);
}

const QvTextSegmentType qvTextEmbImageType = {"image", 0, NULL, EmbImageDeleteProc, EmbImageCleanupProc,
                                              NULL, NULL, EmbImageCheckProc};

/* The image's size with its pads; 0 by 0 without an image. */
void QvTextImageBox(QvTextSegment *segPtr, int *widthPtr, int *heightPtr) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    *widthPtr = *heightPtr = 0;
    if (eiPtr->image == NULL) return;
    Qv_SizeOfImage(eiPtr->image, widthPtr, heightPtr);
    *widthPtr += 2 * eiPtr->padX;
    *heightPtr += 2 * eiPtr->padY;
}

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

int QvTextImageIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->imageTable, name);
    if (hPtr == NULL) return 0;
    ImageIndex((QvTextSegment *)Zel_GetHashValue(hPtr), indexPtr);
    return 1;
}

/* Registers the segment under its base name made unique with "#n". */
static int NameImage(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    const char *base = eiPtr->imageName != NULL ? eiPtr->imageName : eiPtr->imageString;
    if (base == NULL) {
        Zel_AppendToResult(interp, "Either a \"-name\" ", "or a \"-image\" argument must be provided ",
                           "to the \"image create\" subcommand.", (char *)NULL);
        return ZEL_ERROR;
    }
    size_t length = strlen(base);
    int n = 0, clash = 0;
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->imageTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        const char *name = Zel_GetHashKey(&textPtr->imageTable, hPtr);
        if (strncmp(name, base, length) != 0) continue;
        int number = 0;
        if (sscanf(name + length, "#%d", &number) == 1 && number > n) n = number;
        if (name[length] == '\0') clash = 1;
    }
    char *unique = (char *)Zel_MemAlloc((int)length + 16);
    strcpy(unique, base);
    if (clash) sprintf(unique + length, "#%d", n == 2147483647 ? n : n + 1);
    int isNew;
    Zel_SetHashValue(Zel_CreateHashEntry(&textPtr->imageTable, unique, &isNew), segPtr);
    Zel_AppendToResult(interp, unique, (char *)NULL);
    eiPtr->name = unique;
    return ZEL_OK;
}

static int ConfigureEmbImage(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp, int argc, Arg *argv) {
    QvTextEmbImage *eiPtr = &segPtr->body.ei;
    if (Qv_ConfigureWidget(interp, textPtr->head.window, EmbImageConfigSpecs, argc, argv, (char *)eiPtr,
                           QV_OPTF_ARGV_ONLY) != ZEL_OK)
        return ZEL_ERROR;
    Qv_Image image = NULL;
    if (QV_GIVEN(eiPtr->imageString)) {
        image = Qv_GetImage(interp, textPtr->head.window, eiPtr->imageString, EmbImageChanged, segPtr);
        if (image == NULL) return ZEL_ERROR;
    }
    if (eiPtr->image != NULL) Qv_FreeImage(eiPtr->image);
    eiPtr->image = image;
    if (eiPtr->name != NULL) return ZEL_OK;
    return NameImage(textPtr, segPtr, interp);
}

/* The image segment at an index argument, or NULL with a message. */
static QvTextSegment *ImageAt(TextWidget *textPtr, LangInterp *interp, Arg arg, QvTextIndex *indexPtr) {
    const char *string = LangValueToString(arg);
    if (QvTextParseIndex(interp, textPtr, string, indexPtr) != ZEL_OK) return NULL;
    QvTextSegment *segPtr = QvTextIndexSegment(indexPtr, NULL);
    if (segPtr->typePtr == &qvTextEmbImageType) return segPtr;
    Zel_AppendToResult(interp, "no embedded image at index \"", string, "\"", (char *)NULL);
    return NULL;
}

static int ImageCreate(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    QvTextIndex index;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[3]), &index) != ZEL_OK) return ZEL_ERROR;
    int numLines = QvBTreeLineCount(textPtr->tree);
    if (QvBTreeLineIndex(index.linePtr) == numLines) QvTextMakeIndex(textPtr->tree, numLines - 1, 1000000, &index);
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(EISEG_SIZE);
    segPtr->typePtr = &qvTextEmbImageType;
    segPtr->size = 1;
    segPtr->body.ei.textPtr = textPtr;
    segPtr->body.ei.align = 1;
    QvTextRangeChanged(textPtr, &index, &index);
    QvBTreeAddSegment(segPtr, &index);
    if (ConfigureEmbImage(textPtr, segPtr, interp, argc - 4, argv + 4) == ZEL_OK) return ZEL_OK;
    QvTextIndex after;
    QvTextIndexForward(&index, 1, &after);
    QvBTreeDeleteRange(&index, &after);
    return ZEL_ERROR;
}

enum { IMG_CGET, IMG_CONFIGURE, IMG_CREATE, IMG_NAMES };
static const QvSubCmd imageOptions[] = {{"cget", 2}, {"configure", 2}, {"create", 2}, {"names", 0}, {NULL, 0}};

int TextImageCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 3) return QvClassicWrongArgs(interp, argv, "image option ?arg arg ...?");
    const char *word = LangValueToString(argv[2]);
    /* an empty word is a prefix of names too */
    int option = word[0] == '\0' ? IMG_NAMES : QvClassicFindSubCmd(imageOptions, word);
    QvTextIndex index;
    QvTextSegment *segPtr;
    QvWindow *win = textPtr->head.window;
    switch (option) {
    case IMG_CGET:
        if (argc != 5) return QvClassicWrongArgs(interp, argv, "image cget index option");
        if ((segPtr = ImageAt(textPtr, interp, argv[3], &index)) == NULL) return ZEL_ERROR;
        return Qv_ConfigureValue(interp, win, EmbImageConfigSpecs, (char *)&segPtr->body.ei,
                                 LangValueToString(argv[4]), 0);
    case IMG_CONFIGURE:
        if (argc < 4) return QvClassicWrongArgs(interp, argv, "image configure index ?option value ...?");
        if ((segPtr = ImageAt(textPtr, interp, argv[3], &index)) == NULL) return ZEL_ERROR;
        if (argc <= 5)
            return Qv_ConfigureInfo(interp, win, EmbImageConfigSpecs, (char *)&segPtr->body.ei,
                                    argc == 5 ? LangValueToString(argv[4]) : NULL, 0);
        QvTextRangeChanged(textPtr, &index, &index);
        return ConfigureEmbImage(textPtr, segPtr, interp, argc - 4, argv + 4);
    case IMG_CREATE:
        if (argc < 4) return QvClassicWrongArgs(interp, argv, "image create index ?option value ...?");
        return ImageCreate(textPtr, interp, argc, argv);
    case IMG_NAMES: {
        if (argc != 3) return QvClassicWrongArgs(interp, argv, "image names");
        Zel_HashSearch search;
        for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->imageTable, &search); hPtr != NULL;
             hPtr = Zel_NextHashEntry(&search))
            Zel_AppendElement(interp, Zel_GetHashKey(&textPtr->imageTable, hPtr));
        return ZEL_OK;
    }
    default:
        Zel_AppendToResult(interp, "bad image option \"", word, "\": must be cget, configure, create, or names",
                           (char *)NULL);
        return ZEL_ERROR;
    }
}
