/*
 * What embedded images and windows share: the alignment option and the
 * "image" and "window" subcommands (cget, configure, create, names), which
 * differ only in their segment type, option table and configuration.
 */
#include <stdio.h>
#include <string.h>
#include "textInt.h"

static const char *const alignNames[] = {"bottom", "center", "top", "baseline"};

/* -align: one of the four names spelled out. */
static int AlignParse(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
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

/* -align's value as its name. */
static Arg AlignPrint(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **freeProcPtr) {
    *freeProcPtr = NULL;
    int align = *(int *)(widgRec + offset);
    return Zel_ValueNewString(align >= 0 && align < 4 ? alignNames[align] : "", -1);
}

const Qv_CustomOption qvTextAlignOption = {AlignParse, AlignPrint, NULL};

/* Cleanup of an image or window segment: it records its line (both
 * bodies begin with the widget and the line) and is never merged. */
QvTextSegment *QvTextEmbedCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    segPtr->body.ei.linePtr = linePtr;
    return segPtr;
}

/* The check of an image or window segment: one position, never last. */
void QvTextEmbedCheck(QvTextSegment *segPtr, const char *procName, const char *kind) {
    if (segPtr->nextPtr == NULL) Zel_Panic("%s: embedded %s is last segment in line", procName, kind);
    if (segPtr->size != 1) Zel_Panic("%s: embedded %s has size %d", procName, kind, segPtr->size);
}

/* The pads of an image or window, which count twice in its chunk's
 * size, held to the coordinate range as they are taken. */
void QvTextEmbedClampPads(int *padXPtr, int *padYPtr) {
    *padXPtr = Qv_ClampCoord(*padXPtr);
    *padYPtr = Qv_ClampCoord(*padYPtr);
}

/* The index of the segment registered under a name; 1 found. */
int QvTextEmbedIndex(Zel_HashTable *table, const char *name, QvTextIndex *indexPtr) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(table, name);
    if (hPtr == NULL) return 0;
    QvTextSegment *segPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
    /* both bodies begin with the widget and the line */
    indexPtr->tree = segPtr->body.ei.textPtr->tree;
    indexPtr->linePtr = segPtr->body.ei.linePtr;
    indexPtr->charIndex = QvTextSegmentOffset(segPtr, indexPtr->linePtr);
    return 1;
}

/* The segment of the kind at an index argument, or NULL with a message. */
static QvTextSegment *SegmentAt(const QvTextEmbedKind *kind, TextWidget *textPtr, LangInterp *interp, Arg arg,
                                QvTextIndex *indexPtr) {
    const char *string = LangValueToString(arg);
    if (QvTextParseIndex(interp, textPtr, string, indexPtr) != ZEL_OK) return NULL;
    QvTextSegment *segPtr = QvTextIndexSegment(indexPtr, NULL);
    if (segPtr->typePtr == kind->typePtr) return segPtr;
    Zel_AppendToResult(interp, "no embedded ", kind->name, " at index \"", string, "\"", (char *)NULL);
    return NULL;
}

/* create: a new segment at the index (off the last line), configured;
 * a failed configuration takes it out again, found where it is now:
 * bindings a window's configuration runs may edit the text, delete the
 * segment (its line is then none) or destroy the text. */
static int EmbedCreate(const QvTextEmbedKind *kind, TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    QvTextIndex index;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[3]), &index) != ZEL_OK) return ZEL_ERROR;
    int numLines = QvBTreeLineCount(textPtr->tree);
    if (QvBTreeLineIndex(index.linePtr) == numLines) QvTextMakeIndex(textPtr->tree, numLines - 1, 1000000, &index);
    QvTextSegment *segPtr = kind->newSegment(textPtr);
    QvTextRangeChanged(textPtr, &index, &index);
    QvBTreeAddSegment(segPtr, &index);
    textPtr->changeCount++;
    Zel_Preserve(segPtr);
    int result = kind->configure(textPtr, segPtr, interp, argc - 4, argv + 4);
    /* both bodies begin with the widget and the line */
    int inText = textPtr->head.window != NULL && segPtr->body.ei.linePtr != NULL;
    Zel_Release(segPtr); /* still in the text when inText: not freed */
    if (result == ZEL_OK || !inText) return result;
    index.linePtr = segPtr->body.ei.linePtr;
    index.charIndex = QvTextSegmentOffset(segPtr, index.linePtr);
    QvTextIndex after;
    QvTextIndexForward(&index, 1, &after);
    QvBTreeDeleteRange(&index, &after);
    return ZEL_ERROR;
}

enum { EMB_CGET, EMB_CONFIGURE, EMB_CREATE, EMB_NAMES };
static const QvWord embedOptions[] = {{"cget", 2}, {"configure", 2}, {"create", 2}, {"names", 0}, {NULL, 0}};

/* Wrong # args with the usage "<kind> <rest>". */
static int EmbedUsage(const QvTextEmbedKind *kind, LangInterp *interp, Arg *argv, const char *rest) {
    char usage[80];
    snprintf(usage, sizeof usage, "%s %s", kind->name, rest);
    return QvClassicWrongArgs(interp, argv, usage);
}

/* The "image" or "window" subcommand: cget, configure, create, names. */
int QvTextEmbedCmd(const QvTextEmbedKind *kind, TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 3) return EmbedUsage(kind, interp, argv, "option ?arg arg ...?");
    const char *word = LangValueToString(argv[2]);
    /* an empty word is a prefix of names too */
    int option = word[0] == '\0' ? EMB_NAMES : QvLookupWord(word, embedOptions, -1, 0);
    QvTextIndex index;
    QvTextSegment *segPtr;
    QvWindow *win = textPtr->head.window;
    Zel_HashTable *table = kind->table(textPtr);
    switch (option) {
    case EMB_CGET:
        if (argc != 5) return EmbedUsage(kind, interp, argv, "cget index option");
        if ((segPtr = SegmentAt(kind, textPtr, interp, argv[3], &index)) == NULL) return ZEL_ERROR;
        return Qv_ConfigureValue(interp, win, kind->specs, (char *)&segPtr->body, LangValueToString(argv[4]), 0);
    case EMB_CONFIGURE:
        if (argc < 4) return EmbedUsage(kind, interp, argv, "configure index ?option value ...?");
        if ((segPtr = SegmentAt(kind, textPtr, interp, argv[3], &index)) == NULL) return ZEL_ERROR;
        if (argc <= 5)
            return Qv_ConfigureInfo(interp, win, kind->specs, (char *)&segPtr->body,
                                    argc == 5 ? LangValueToString(argv[4]) : NULL, 0);
        QvTextRangeChanged(textPtr, &index, &index);
        return kind->configure(textPtr, segPtr, interp, argc - 4, argv + 4);
    case EMB_CREATE:
        if (argc < 4) return EmbedUsage(kind, interp, argv, "create index ?option value ...?");
        return EmbedCreate(kind, textPtr, interp, argc, argv);
    case EMB_NAMES: {
        if (argc != 3) return EmbedUsage(kind, interp, argv, "names");
        Zel_HashSearch search;
        for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(table, &search); hPtr != NULL; hPtr = Zel_NextHashEntry(&search))
            Zel_AppendElement(interp, Zel_GetHashKey(table, hPtr));
        return ZEL_OK;
    }
    default:
        Zel_AppendToResult(interp, "bad ", kind->name, " option \"", word,
                           "\": must be cget, configure, create, or names", (char *)NULL);
        return ZEL_ERROR;
    }
}
