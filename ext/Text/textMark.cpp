/*
 * Marks: named zero-width segments that float with edits, one per name in
 * the widget's mark table.  Right gravity (the default) puts a mark after
 * text inserted at it, left gravity before.  "insert" and "current" live
 * as long as the widget; the insertion cursor is drawn at "insert".
 */
#include <limits.h>
#include <string.h>
#include "textInt.h"

/* A mark refuses deletion: it moves to the start of the deleted range. */
static int MarkDeleteProc(QvTextSegment *, QvTextLine *, int) { return 1; }

/* A mark records its line. */
static QvTextSegment *MarkCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    segPtr->body.mark.linePtr = linePtr;
    return segPtr;
}

/* Panics unless the mark is found in the line it records. */
static void MarkCheckProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (segPtr->body.mark.linePtr != linePtr) Zel_Panic("MarkCheckProc: markPtr->body.mark.linePtr bogus");
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&segPtr->body.mark.textPtr->markTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search))
        if (hPtr == segPtr->body.mark.hPtr) return;
    Zel_Panic("MarkCheckProc couldn't find hash table entry for mark");
}

const QvTextSegmentType qvTextRightMarkType = {"mark", 0, NULL, MarkDeleteProc, MarkCleanupProc,
                                               NULL, QvTextMarkLayoutProc, MarkCheckProc};
const QvTextSegmentType qvTextLeftMarkType = {"mark", 1, NULL, MarkDeleteProc, MarkCleanupProc,
                                              NULL, QvTextMarkLayoutProc, MarkCheckProc};

/* 1 for a mark segment of either gravity. */
static int IsMark(const QvTextSegment *segPtr) {
    return segPtr->typePtr == &qvTextRightMarkType || segPtr->typePtr == &qvTextLeftMarkType;
}

/* The position of a mark. */
void QvTextMarkIndex(QvTextSegment *markPtr, QvTextIndex *indexPtr) {
    indexPtr->tree = markPtr->body.mark.textPtr->tree;
    indexPtr->linePtr = markPtr->body.mark.linePtr;
    indexPtr->charIndex = QvTextSegmentOffset(markPtr, indexPtr->linePtr);
}

/* The insert mark's character changed, for the cursor's redraw. */
static void InsertChanged(TextWidget *textPtr, QvTextIndex *indexPtr) {
    QvTextIndex next;
    QvTextIndexForward(indexPtr, 1, &next);
    QvTextRangeChanged(textPtr, indexPtr, &next);
}

/* Sets a mark at the index (a new one has right gravity; the insert mark
 * never stands on the artificial last line); returns it. */
QvTextSegment *QvTextPlaceMark(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr) {
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&textPtr->markTable, name, &isNew);
    QvTextSegment *markPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
    QvTextIndex index = *indexPtr;
    if (!isNew) {
        if (markPtr == textPtr->insertMarkPtr) {
            QvTextIndex old;
            QvTextMarkIndex(markPtr, &old);
            InsertChanged(textPtr, &old);
            if (QvBTreeLineIndex(index.linePtr) == QvBTreeLineCount(textPtr->tree))
                QvTextIndexBackward(&index, 1, &index);
        }
        QvBTreeRemoveSegment(textPtr->tree, markPtr, markPtr->body.mark.linePtr);
    } else {
        markPtr = (QvTextSegment *)Zel_MemAlloc(MSEG_SIZE);
        markPtr->typePtr = &qvTextRightMarkType;
        markPtr->body.mark.textPtr = textPtr;
        markPtr->body.mark.linePtr = index.linePtr;
        markPtr->body.mark.hPtr = hPtr;
        Zel_SetHashValue(hPtr, markPtr);
    }
    QvBTreeAddSegment(markPtr, &index);
    if (markPtr == textPtr->insertMarkPtr) InsertChanged(textPtr, &index);
    return markPtr;
}

/* 1 with the position of the mark of a name, 0 when there is none. */
int QvTextMarkNameToIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->markTable, name);
    if (hPtr == NULL) return ZEL_ERROR;
    QvTextMarkIndex((QvTextSegment *)Zel_GetHashValue(hPtr), indexPtr);
    return ZEL_OK;
}

/* The name of a mark segment. */
static const char *MarkName(TextWidget *textPtr, QvTextSegment *markPtr) {
    return Zel_GetHashKey(&textPtr->markTable, markPtr->body.mark.hPtr);
}

/* The first segment of the index's line that begins at or after it. */
static QvTextSegment *FirstSegAt(QvTextIndex *indexPtr) {
    int offset = 0;
    QvTextSegment *segPtr = indexPtr->linePtr->segPtr;
    while (segPtr != NULL && offset < indexPtr->charIndex) {
        offset += segPtr->size;
        segPtr = segPtr->nextPtr;
    }
    return segPtr;
}

/* mark next: a mark name starts after that mark, an index at it. */
static int FindNextMark(TextWidget *textPtr, LangInterp *interp, const char *string) {
    QvTextSegment *segPtr;
    QvTextLine *linePtr;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->markTable, string);
    if (hPtr != NULL) {
        QvTextSegment *markPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
        segPtr = markPtr->nextPtr;
        linePtr = markPtr->body.mark.linePtr;
    } else {
        QvTextIndex index;
        if (QvTextParseIndex(interp, textPtr, string, &index) != ZEL_OK) return ZEL_ERROR;
        segPtr = FirstSegAt(&index);
        linePtr = index.linePtr;
    }
    for (;;) {
        for (; segPtr != NULL; segPtr = segPtr->nextPtr)
            if (IsMark(segPtr)) {
                Zel_SetResultString(interp, (char *)MarkName(textPtr, segPtr), ZEL_VOLATILE);
                return ZEL_OK;
            }
        linePtr = QvBTreeLineAfter(linePtr);
        if (linePtr == NULL) return ZEL_OK;
        segPtr = linePtr->segPtr;
    }
}

/* mark previous: a mark name stops before that mark, an index before the
 * first segment at it. */
static int FindPreviousMark(TextWidget *textPtr, LangInterp *interp, const char *string) {
    QvTextSegment *stopPtr;
    QvTextLine *linePtr;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->markTable, string);
    if (hPtr != NULL) {
        stopPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
        linePtr = stopPtr->body.mark.linePtr;
    } else {
        QvTextIndex index;
        if (QvTextParseIndex(interp, textPtr, string, &index) != ZEL_OK) return ZEL_ERROR;
        stopPtr = FirstSegAt(&index);
        linePtr = index.linePtr;
    }
    while (linePtr != NULL) {
        QvTextSegment *foundPtr = NULL;
        for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != stopPtr; segPtr = segPtr->nextPtr)
            if (IsMark(segPtr)) foundPtr = segPtr;
        if (foundPtr != NULL) {
            Zel_SetResultString(interp, (char *)MarkName(textPtr, foundPtr), ZEL_VOLATILE);
            return ZEL_OK;
        }
        linePtr = QvBTreePreviousLine(linePtr);
        stopPtr = NULL;
    }
    return ZEL_OK;
}

/* mark gravity markName ?left|right?. */
static int MarkGravity(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    const char *name = LangValueToString(argv[3]);
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->markTable, name);
    if (hPtr == NULL) {
        Zel_AppendToResult(interp, "there is no mark named \"", name, "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    QvTextSegment *markPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
    if (argc == 4) {
        Zel_SetResultString(interp, (char *)(markPtr->typePtr == &qvTextLeftMarkType ? "left" : "right"), ZEL_STATIC);
        return ZEL_OK;
    }
    const char *word = LangValueToString(argv[4]);
    size_t length = strlen(word);
    const QvTextSegmentType *typePtr;
    if (length > 0 && strncmp(word, "left", length) == 0)
        typePtr = &qvTextLeftMarkType;
    else if (length > 0 && strncmp(word, "right", length) == 0)
        typePtr = &qvTextRightMarkType;
    else {
        Zel_AppendToResult(interp, "bad mark gravity \"", word, "\": must be left or right", (char *)NULL);
        return ZEL_ERROR;
    }
    QvTextIndex index;
    QvTextMarkIndex(markPtr, &index);
    QvBTreeRemoveSegment(textPtr->tree, markPtr, markPtr->body.mark.linePtr);
    markPtr->typePtr = typePtr;
    QvBTreeAddSegment(markPtr, &index);
    return ZEL_OK;
}

enum { MARK_GRAVITY, MARK_NAMES, MARK_NEXT, MARK_PREVIOUS, MARK_SET, MARK_UNSET };
static const QvWord markOptions[] = {{"gravity", 0}, {"names", 0}, {"next", 0}, {"previous", 0},
                                       {"set", 0},     {"unset", 0}, {NULL, 0}};
static const char *const markUsages[] = {"mark gravity markName ?gravity?", "mark names", "mark next index",
                                         "mark previous index", "mark set markName index", ""};
static const int markMinArgs[] = {4, 3, 4, 4, 5, 3}, markMaxArgs[] = {5, 3, 4, 4, 5, INT_MAX};

/* mark unset markName ...: the marks named go, insert and current
 * excepted.  The names are read first (a FETCH may run a script); then
 * each line that loses marks is walked once, however many it loses. */
static int UnsetMarks(TextWidget *textPtr, int argc, Arg *argv) {
    const size_t *starts;
    const char *texts = QvTextArgTexts(argc, argv, 3, &starts);
    if (textPtr->head.window == NULL) return ZEL_OK;
    Zel_HashTable doomed, lines;
    Zel_InitHashTable(&doomed, ZEL_ONE_WORD_KEYS);
    Zel_InitHashTable(&lines, ZEL_ONE_WORD_KEYS);
    int isNew;
    for (int i = 3; i < argc; i++) {
        Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->markTable, texts + starts[i - 3]);
        if (hPtr == NULL) continue;
        QvTextSegment *markPtr = (QvTextSegment *)Zel_GetHashValue(hPtr);
        if (markPtr == textPtr->insertMarkPtr || markPtr == textPtr->currentMarkPtr) continue;
        Zel_DeleteHashEntry(hPtr);
        Zel_CreateHashEntry(&doomed, markPtr, &isNew);
        Zel_CreateHashEntry(&lines, markPtr->body.mark.linePtr, &isNew);
    }
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&lines, &search); hPtr != NULL; hPtr = Zel_NextHashEntry(&search))
        QvBTreeRemoveSegments(textPtr->tree, (QvTextLine *)Zel_GetHashKey(&lines, hPtr), &doomed);
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&doomed, &search); hPtr != NULL; hPtr = Zel_NextHashEntry(&search))
        Zel_MemFree(Zel_GetHashKey(&doomed, hPtr));
    Zel_DeleteHashTable(&lines);
    Zel_DeleteHashTable(&doomed);
    return ZEL_OK;
}

/* The "mark" subcommand. */
int TextMarkCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 3) return QvClassicWrongArgs(interp, argv, "mark option ?arg arg ...?");
    const char *word = LangValueToString(argv[2]);
    int option = QvLookupWord(word, markOptions, -1, 0);
    if (option < 0) {
        Zel_AppendToResult(interp, "bad mark option \"", word,
                           "\": must be gravity, names, next, previous, set, or unset", (char *)NULL);
        return ZEL_ERROR;
    }
    if (argc < markMinArgs[option] || argc > markMaxArgs[option])
        return QvClassicWrongArgs(interp, argv, markUsages[option]);
    switch (option) {
    case MARK_GRAVITY: return MarkGravity(textPtr, interp, argc, argv);
    case MARK_NAMES: {
        Zel_HashSearch search;
        for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->markTable, &search); hPtr != NULL;
             hPtr = Zel_NextHashEntry(&search))
            Zel_AppendElement(interp, Zel_GetHashKey(&textPtr->markTable, hPtr));
        return ZEL_OK;
    }
    case MARK_NEXT: return FindNextMark(textPtr, interp, LangValueToString(argv[3]));
    case MARK_PREVIOUS: return FindPreviousMark(textPtr, interp, LangValueToString(argv[3]));
    case MARK_SET: {
        QvTextIndex index;
        if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[4]), &index) != ZEL_OK) return ZEL_ERROR;
        QvTextPlaceMark(textPtr, LangValueToString(argv[3]), &index);
        return ZEL_OK;
    }
    default: return UnsetMarks(textPtr, argc, argv);
    }
}
