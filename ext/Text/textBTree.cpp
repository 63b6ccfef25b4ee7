/*
 * The text widget's contents: a balanced tree whose level-0 nodes hold
 * lines and whose upper nodes hold nodes, each knowing how many lines lie
 * below it, so that finding line n and numbering a line take a logarithmic
 * number of steps.  A line is a chain of segments ending with a character
 * run whose last byte is a newline; the tree always ends with an empty
 * artificial line.  Tag ranges are toggle segments in the lines: a
 * toggle-on where a range begins, a toggle-off where it ends.
 *
 * Each tag has a root node, the lowest node whose subtree holds all its
 * toggles.  Every node strictly inside that subtree whose own subtree
 * holds toggles of the tag counts them in a summary; the root and the
 * nodes above it keep none.  So the tag test of one character adds up
 * whole subtrees, the toggle searches skip every subtree without a toggle
 * of their tag and never leave the root's subtree, and the first and last
 * toggle are found by descending from the root.
 */
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

#define MAX_CHILDREN 12
#define MIN_CHILDREN 6

int qvTextCheckFlag = 0;

/* ---- toggle summaries ---- */

static QvTextSummary *FindSummary(QvTextNode *nodePtr, QvTextTag *tagPtr) {
    QvTextSummary *summaryPtr = nodePtr->summaryPtr;
    while (summaryPtr != NULL && summaryPtr->tagPtr != tagPtr) summaryPtr = summaryPtr->nextPtr;
    return summaryPtr;
}

/* Puts a new summary for a tag with count at the head of a node's list. */
static void NewSummary(QvTextNode *nodePtr, QvTextTag *tagPtr, int count) {
    QvTextSummary *summaryPtr = (QvTextSummary *)Zel_MemAlloc(sizeof(QvTextSummary));
    summaryPtr->tagPtr = tagPtr;
    summaryPtr->toggleCount = count;
    summaryPtr->nextPtr = nodePtr->summaryPtr;
    nodePtr->summaryPtr = summaryPtr;
}

/* Takes a node's summary for a tag out and frees it; nothing without one. */
static void DropSummary(QvTextNode *nodePtr, QvTextTag *tagPtr) {
    QvTextSummary **linkPtr = &nodePtr->summaryPtr;
    while (*linkPtr != NULL && (*linkPtr)->tagPtr != tagPtr) linkPtr = &(*linkPtr)->nextPtr;
    if (*linkPtr == NULL) return;
    QvTextSummary *summaryPtr = *linkPtr;
    *linkPtr = summaryPtr->nextPtr;
    Zel_MemFree(summaryPtr);
}

/* Adds count to a node's summary for a tag, making one when missing (a
 * count kept while the node is being recounted). */
static void AddToSummary(QvTextNode *nodePtr, QvTextTag *tagPtr, int count) {
    QvTextSummary *summaryPtr = FindSummary(nodePtr, tagPtr);
    if (summaryPtr == NULL)
        NewSummary(nodePtr, tagPtr, count);
    else
        summaryPtr->toggleCount += count;
}

/* Frees every summary of a node. */
static void FreeSummaries(QvTextNode *nodePtr) {
    while (nodePtr->summaryPtr != NULL) {
        QvTextSummary *summaryPtr = nodePtr->summaryPtr;
        nodePtr->summaryPtr = summaryPtr->nextPtr;
        Zel_MemFree(summaryPtr);
    }
}

/* While the tag's root node holds all its toggles in one child, that
 * child becomes the root (after toggles left). */
static void LowerTagRoot(QvTextTag *tagPtr) {
    QvTextNode *rootPtr = tagPtr->tagRootPtr;
    while (rootPtr->level > 0) {
        QvTextNode *childPtr = rootPtr->children.nodePtr;
        QvTextSummary *summaryPtr = NULL;
        for (; childPtr != NULL; childPtr = childPtr->nextPtr)
            if ((summaryPtr = FindSummary(childPtr, tagPtr)) != NULL) break;
        if (childPtr == NULL || summaryPtr->toggleCount != tagPtr->toggleCount) break;
        DropSummary(childPtr, tagPtr);
        rootPtr = childPtr;
    }
    tagPtr->tagRootPtr = rootPtr;
}

/* The one way a toggle enters (+1) or leaves (-1) the counts: the
 * summaries from its line's node up to the tag's root change, the root
 * moving up when the toggle lies outside its subtree and down when the
 * toggles left fit in one child. */
static void ChangeNodeToggleCount(QvTextNode *nodePtr, QvTextTag *tagPtr, int delta) {
    tagPtr->toggleCount += delta;
    if (tagPtr->tagRootPtr == NULL) {
        tagPtr->tagRootPtr = nodePtr;
        return;
    }
    for (; nodePtr != tagPtr->tagRootPtr; nodePtr = nodePtr->parentPtr) {
        QvTextSummary *summaryPtr = FindSummary(nodePtr, tagPtr);
        if (summaryPtr != NULL) {
            summaryPtr->toggleCount += delta;
            if (summaryPtr->toggleCount > 0 && summaryPtr->toggleCount < tagPtr->toggleCount) continue;
            if (summaryPtr->toggleCount != 0)
                Zel_Panic("ChangeNodeToggleCount: bad toggle count (%d) max (%d)", summaryPtr->toggleCount,
                          tagPtr->toggleCount);
            DropSummary(nodePtr, tagPtr);
            continue;
        }
        if (nodePtr->level == tagPtr->tagRootPtr->level) {
            /* a branch beside the root: the root moves up a level */
            QvTextNode *oldRootPtr = tagPtr->tagRootPtr;
            NewSummary(oldRootPtr, tagPtr, tagPtr->toggleCount - delta);
            tagPtr->tagRootPtr = oldRootPtr->parentPtr;
        }
        NewSummary(nodePtr, tagPtr, delta);
    }
    if (delta >= 0) return;
    if (tagPtr->toggleCount == 0)
        tagPtr->tagRootPtr = NULL;
    else
        LowerTagRoot(tagPtr);
}

/* Takes a counted toggle out of the counts. */
static void UncountToggle(QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (!segPtr->body.toggle.inNodeCounts) return;
    ChangeNodeToggleCount(linePtr->parentPtr, segPtr->body.toggle.tagPtr, -1);
    segPtr->body.toggle.inNodeCounts = 0;
}

/* ---- character and toggle segments ---- */

static QvTextSegment *NewCharSeg(const char *chars, int size) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(CSEG_SIZE(size));
    segPtr->typePtr = &qvTextCharType;
    segPtr->size = size;
    memcpy(segPtr->body.chars, chars, (size_t)size);
    segPtr->body.chars[size] = '\0';
    return segPtr;
}

/* A new toggle of the tag, linked nowhere and not counted yet. */
static QvTextSegment *NewToggle(QvTextTag *tagPtr, const QvTextSegmentType *typePtr) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(TSEG_SIZE);
    segPtr->typePtr = typePtr;
    segPtr->body.toggle.tagPtr = tagPtr;
    return segPtr;
}

/* Two runs for one: the first holds index characters and is returned. */
static QvTextSegment *CharSplitProc(QvTextSegment *segPtr, int index) {
    QvTextSegment *newPtr1 = NewCharSeg(segPtr->body.chars, index);
    QvTextSegment *newPtr2 = NewCharSeg(segPtr->body.chars + index, segPtr->size - index);
    newPtr1->nextPtr = newPtr2;
    newPtr2->nextPtr = segPtr->nextPtr;
    Zel_MemFree(segPtr);
    return newPtr1;
}

/* A deleted run goes: 0. */
static int CharDeleteProc(QvTextSegment *segPtr, QvTextLine *, int) {
    Zel_MemFree(segPtr);
    return 0;
}

/* Merges a run with a run that follows it directly. */
static QvTextSegment *CharCleanupProc(QvTextSegment *segPtr, QvTextLine *) {
    QvTextSegment *segPtr2 = segPtr->nextPtr;
    if (segPtr2 == NULL || segPtr2->typePtr != &qvTextCharType) return segPtr;
    QvTextSegment *newPtr = (QvTextSegment *)Zel_MemAlloc(CSEG_SIZE(segPtr->size + segPtr2->size));
    newPtr->typePtr = &qvTextCharType;
    newPtr->nextPtr = segPtr2->nextPtr;
    newPtr->size = segPtr->size + segPtr2->size;
    memcpy(newPtr->body.chars, segPtr->body.chars, (size_t)segPtr->size);
    memcpy(newPtr->body.chars + segPtr->size, segPtr2->body.chars, (size_t)segPtr2->size + 1);
    Zel_MemFree(segPtr);
    Zel_MemFree(segPtr2);
    return newPtr;
}

/* Panics unless the run has its size, is merged and ends its line with a
 * newline when last. */
static void CharCheckProc(QvTextSegment *segPtr, QvTextLine *) {
    if (segPtr->size <= 0) Zel_Panic("CharCheckProc: segment has size <= 0");
    if ((int)strlen(segPtr->body.chars) != segPtr->size) Zel_Panic("CharCheckProc: segment has wrong size");
    if (segPtr->nextPtr == NULL) {
        if (segPtr->body.chars[segPtr->size - 1] != '\n') Zel_Panic("CharCheckProc: line doesn't end with newline");
    } else if (segPtr->nextPtr->typePtr == &qvTextCharType) {
        Zel_Panic("CharCheckProc: adjacent character segments weren't merged");
    }
}

/* A toggle in a deleted range survives at the range's start; with the
 * whole tree going it is simply freed. */
static int ToggleDeleteProc(QvTextSegment *segPtr, QvTextLine *linePtr, int treeGone) {
    if (treeGone) {
        Zel_MemFree(segPtr);
        return 0;
    }
    UncountToggle(segPtr, linePtr);
    return 1;
}

static void ToggleLineChangeProc(QvTextSegment *segPtr, QvTextLine *linePtr) { UncountToggle(segPtr, linePtr); }

/* Counts a toggle not counted yet in its line's node. */
static void CountToggle(QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (segPtr->body.toggle.inNodeCounts) return;
    ChangeNodeToggleCount(linePtr->parentPtr, segPtr->body.toggle.tagPtr, 1);
    segPtr->body.toggle.inNodeCounts = 1;
}

/* A toggle-off directly followed (through zero-width segments) by a
 * toggle-on of its tag cancels with it; any other toggle is counted. */
static QvTextSegment *ToggleCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (segPtr->typePtr == &qvTextToggleOffType) {
        QvTextSegment *prevPtr = segPtr;
        for (QvTextSegment *segPtr2 = segPtr->nextPtr; segPtr2 != NULL && segPtr2->size == 0;
             prevPtr = segPtr2, segPtr2 = segPtr2->nextPtr) {
            if (segPtr2->typePtr != &qvTextToggleOnType || segPtr2->body.toggle.tagPtr != segPtr->body.toggle.tagPtr)
                continue;
            int counted = segPtr->body.toggle.inNodeCounts + segPtr2->body.toggle.inNodeCounts;
            if (counted != 0) ChangeNodeToggleCount(linePtr->parentPtr, segPtr->body.toggle.tagPtr, -counted);
            prevPtr->nextPtr = segPtr2->nextPtr;
            Zel_MemFree(segPtr2);
            QvTextSegment *nextPtr = segPtr->nextPtr;
            Zel_MemFree(segPtr);
            return nextPtr;
        }
    }
    CountToggle(segPtr, linePtr);
    return segPtr;
}

/* Panics unless the toggle is counted in its line's node, by a summary
 * below its tag's root and by none in the root. */
static void ToggleCheckProc(QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (segPtr->size != 0) Zel_Panic("ToggleCheckProc: segment had non-zero size");
    if (!segPtr->body.toggle.inNodeCounts) Zel_Panic("ToggleCheckProc: toggle counts not updated in nodes");
    QvTextTag *tagPtr = segPtr->body.toggle.tagPtr;
    int isRoot = tagPtr->tagRootPtr == linePtr->parentPtr, summary = FindSummary(linePtr->parentPtr, tagPtr) != NULL;
    if (!isRoot && !summary) Zel_Panic("ToggleCheckProc: tag not present in node");
    if (isRoot && summary) Zel_Panic("ToggleCheckProc: tag present in root node summary");
}

const QvTextSegmentType qvTextCharType = {"character", 0, CharSplitProc, CharDeleteProc, CharCleanupProc,
                                          NULL, QvTextCharLayoutProc, CharCheckProc};
const QvTextSegmentType qvTextToggleOnType = {"toggleOn", 0, NULL, ToggleDeleteProc, ToggleCleanupProc,
                                              ToggleLineChangeProc, NULL, ToggleCheckProc};
const QvTextSegmentType qvTextToggleOffType = {"toggleOff", 1, NULL, ToggleDeleteProc, ToggleCleanupProc,
                                               ToggleLineChangeProc, NULL, ToggleCheckProc};

/* ---- the tree ---- */

static QvTextLine *NewLine(const char *chars, int size) {
    QvTextLine *linePtr = (QvTextLine *)Zel_MemAlloc(sizeof(QvTextLine));
    if (size > 0) linePtr->segPtr = NewCharSeg(chars, size);
    return linePtr;
}

/* A tree of one empty line and the artificial last line. */
QvTextBTree *QvBTreeNew(TextWidget *textPtr) {
    QvTextNode *rootPtr = (QvTextNode *)Zel_MemAlloc(sizeof(QvTextNode));
    QvTextLine *linePtr = NewLine("\n", 1), *linePtr2 = NewLine("\n", 1);
    linePtr->parentPtr = linePtr2->parentPtr = rootPtr;
    linePtr->nextPtr = linePtr2;
    rootPtr->children.linePtr = linePtr;
    rootPtr->numChildren = 2;
    rootPtr->numLines = 2;
    QvTextBTree *tree = (QvTextBTree *)Zel_MemAlloc(sizeof(QvTextBTree));
    tree->rootPtr = rootPtr;
    tree->textPtr = textPtr;
    return tree;
}

/* Frees a subtree: lines, their segments (told the tree is going),
 * summaries and nodes. */
static void DestroyNode(QvTextNode *nodePtr) {
    if (nodePtr->level == 0) {
        while (nodePtr->children.linePtr != NULL) {
            QvTextLine *linePtr = nodePtr->children.linePtr;
            nodePtr->children.linePtr = linePtr->nextPtr;
            while (linePtr->segPtr != NULL) {
                QvTextSegment *segPtr = linePtr->segPtr;
                linePtr->segPtr = segPtr->nextPtr;
                segPtr->typePtr->deleteProc(segPtr, linePtr, 1);
            }
            Zel_MemFree(linePtr);
        }
    } else {
        while (nodePtr->children.nodePtr != NULL) {
            QvTextNode *childPtr = nodePtr->children.nodePtr;
            nodePtr->children.nodePtr = childPtr->nextPtr;
            DestroyNode(childPtr);
        }
    }
    FreeSummaries(nodePtr);
    Zel_MemFree(nodePtr);
}

/* Frees the tree and everything in it. */
void QvBTreeFree(QvTextBTree *tree) {
    DestroyNode(tree->rootPtr);
    Zel_MemFree(tree);
}

/* Lines in the text, the artificial last line not counted. */
int QvBTreeLineCount(QvTextBTree *tree) { return tree->rootPtr->numLines - 1; }

/* Line number line (from 0), NULL when there is none. */
QvTextLine *QvBTreeFindLine(QvTextBTree *tree, int line) {
    QvTextNode *nodePtr = tree->rootPtr;
    if (line < 0 || line >= nodePtr->numLines) return NULL;
    while (nodePtr->level != 0) {
        for (nodePtr = nodePtr->children.nodePtr; nodePtr->numLines <= line; nodePtr = nodePtr->nextPtr)
            line -= nodePtr->numLines;
    }
    QvTextLine *linePtr = nodePtr->children.linePtr;
    for (; line > 0; line--) linePtr = linePtr->nextPtr;
    return linePtr;
}

/* The number (from 0) of a line. */
int QvBTreeLineIndex(QvTextLine *linePtr) {
    QvTextNode *nodePtr = linePtr->parentPtr;
    int index = 0;
    for (QvTextLine *linePtr2 = nodePtr->children.linePtr; linePtr2 != linePtr; linePtr2 = linePtr2->nextPtr)
        index++;
    for (QvTextNode *parentPtr = nodePtr->parentPtr; parentPtr != NULL;
         nodePtr = parentPtr, parentPtr = parentPtr->parentPtr)
        for (QvTextNode *nodePtr2 = parentPtr->children.nodePtr; nodePtr2 != nodePtr; nodePtr2 = nodePtr2->nextPtr)
            index += nodePtr2->numLines;
    return index;
}

/* The line after linePtr, NULL after the last. */
QvTextLine *QvBTreeLineAfter(QvTextLine *linePtr) {
    if (linePtr->nextPtr != NULL) return linePtr->nextPtr;
    QvTextNode *nodePtr = linePtr->parentPtr;
    while (nodePtr->nextPtr == NULL) {
        nodePtr = nodePtr->parentPtr;
        if (nodePtr == NULL) return NULL;
    }
    for (nodePtr = nodePtr->nextPtr; nodePtr->level > 0; nodePtr = nodePtr->children.nodePtr) {
    }
    return nodePtr->children.linePtr;
}

/* The line before linePtr, NULL before the first. */
QvTextLine *QvBTreePreviousLine(QvTextLine *linePtr) {
    int index = QvBTreeLineIndex(linePtr);
    QvTextNode *rootPtr = linePtr->parentPtr;
    while (rootPtr->parentPtr != NULL) rootPtr = rootPtr->parentPtr;
    QvTextBTree tree;
    memset(&tree, 0, sizeof(tree));
    tree.rootPtr = rootPtr;
    return index == 0 ? NULL : QvBTreeFindLine(&tree, index - 1);
}

/* Character positions in a line, its newline included. */
int QvBTreeLineLength(QvTextLine *linePtr) {
    int length = 0;
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr) length += segPtr->size;
    return length;
}

/* QvBTreeLineLength of a line of the tree, measured once while the
 * tree's lines keep their sizes: the indices of one line read in turn
 * ("1.5", "1.9" ...) do not walk the line each. */
int QvBTreeLineLengthIn(QvTextBTree *tree, QvTextLine *linePtr) {
    if (tree->lengthLinePtr != linePtr || tree->lengthStamp != tree->sizeStamp) {
        tree->lengthLinePtr = linePtr;
        tree->lengthStamp = tree->sizeStamp;
        tree->length = QvBTreeLineLength(linePtr);
    }
    return tree->length;
}

/* Splits the segment at the index's position if it lies inside one and
 * returns the link at which something at the index goes (the line's
 * first-segment field or the next field of the segment before): after
 * every character before it and every left-gravity zero-width segment
 * there, before every right-gravity one.  The walk starts where the last
 * segment QvBTreeAddSegment linked went, when that was on the same line
 * at or before the index and no segment changed since: everything before
 * that place ends there or earlier and was passed by the walk that found
 * it, so the walk from the line's start would pass it as well.  With
 * sizedPtr, *sizedPtr is the link to the last segment of non-zero size
 * before the place, or the line's first-segment field when the walk
 * passed none (so a cleanup from there meets everything the new place can
 * join). */
static QvTextSegment **SplitSeg(const QvTextIndex *indexPtr, QvTextSegment ***sizedPtr = NULL) {
    QvTextBTree *tree = indexPtr->tree;
    QvTextSegment **linkPtr = &indexPtr->linePtr->segPtr, **sizedLink = linkPtr;
    int count = indexPtr->charIndex;
    if (tree->placeStamp == tree->stamp && tree->placeLinePtr == indexPtr->linePtr && tree->placeOffset <= count) {
        linkPtr = tree->placeLinkPtr;
        count -= tree->placeOffset;
    }
    for (QvTextSegment *segPtr; (segPtr = *linkPtr) != NULL; linkPtr = &segPtr->nextPtr) {
        if (segPtr->size > count) {
            if (count == 0) break;
            *linkPtr = segPtr->typePtr->splitProc(segPtr, count);
            sizedLink = linkPtr;
            linkPtr = &(*linkPtr)->nextPtr;
            break;
        }
        if (segPtr->size == 0 && count == 0 && !segPtr->typePtr->leftGravity) break;
        if (segPtr->size != 0) sizedLink = linkPtr;
        count -= segPtr->size;
    }
    if (*linkPtr == NULL) Zel_Panic("SplitSeg reached end of line!");
    if (sizedPtr != NULL) *sizedPtr = sizedLink;
    return linkPtr;
}

/* The tags with a toggle-on among the zero-width segments from segPtr
 * on, gathered into onTags when those segments hold both a toggle-off
 * and a toggle-on (1), else 0 and nothing gathered. */
static int GatherOnTags(QvTextSegment *segPtr, Zel_HashTable *onTags) {
    int offs = 0, ons = 0;
    for (QvTextSegment *s = segPtr; s != NULL && s->size == 0; s = s->nextPtr) {
        offs += s->typePtr == &qvTextToggleOffType;
        ons += s->typePtr == &qvTextToggleOnType;
    }
    if (offs == 0 || ons == 0) return 0;
    Zel_InitHashTable(onTags, ZEL_ONE_WORD_KEYS);
    int isNew;
    for (QvTextSegment *s = segPtr; s != NULL && s->size == 0; s = s->nextPtr)
        if (s->typePtr == &qvTextToggleOnType) Zel_CreateHashEntry(onTags, s->body.toggle.tagPtr, &isNew);
    return 1;
}

/*
 * Lets every segment's cleanup run, from the segment at startLink up to
 * stopPtr (NULL: the line's end), until that span stops changing.  The
 * span starts at the line's start or at a segment of non-zero size, and
 * stopPtr follows one, so that no zero-width run is cut.  A toggle-off's
 * cleanup looks through the zero-width segments after it for a toggle-on
 * of its tag to cancel with; it runs only when the run of zero-width
 * segments holds a toggle-on of that tag, and the other toggle-offs are
 * just counted, so that many tags ending at one place (a toggle-off
 * each) cost their number and not its square.
 */
static void CleanupSpan(QvTextLine *linePtr, QvTextSegment **startLink, const QvTextSegment *stopPtr) {
    int changed;
    do {
        changed = 0;
        Zel_HashTable onTags;
        int gathered = 0, afterSized = 1;
        for (QvTextSegment **segPtrPtr = startLink; *segPtrPtr != stopPtr;) {
            QvTextSegment *segPtr = *segPtrPtr;
            if (segPtr->size == 0 && afterSized) {
                if (gathered) Zel_DeleteHashTable(&onTags);
                gathered = GatherOnTags(segPtr, &onTags);
            }
            afterSized = segPtr->size != 0;
            if (segPtr->typePtr == &qvTextToggleOffType &&
                (!gathered || Zel_FindHashEntry(&onTags, segPtr->body.toggle.tagPtr) == NULL)) {
                CountToggle(segPtr, linePtr);
            } else if (segPtr->typePtr->cleanupProc != NULL) {
                *segPtrPtr = segPtr->typePtr->cleanupProc(segPtr, linePtr);
                if (*segPtrPtr != segPtr) changed = 1;
            }
            if (*segPtrPtr != stopPtr) segPtrPtr = &(*segPtrPtr)->nextPtr;
        }
        if (gathered) Zel_DeleteHashTable(&onTags);
    } while (changed);
}

/* Lets every segment's cleanup run until the line stops changing. */
static void CleanupLine(QvTextLine *linePtr) { CleanupSpan(linePtr, &linePtr->segPtr, NULL); }

/* After a recount: a summary holding all of its tag's toggles makes the
 * node the tag's root and goes; one holding part of them, where the root
 * was at the node's level (the node has just taken children from it or
 * given some away), moves the root to the node's parent. */
static void PruneSummaries(QvTextNode *nodePtr) {
    for (QvTextSummary **linkPtr = &nodePtr->summaryPtr; *linkPtr != NULL;) {
        QvTextSummary *summaryPtr = *linkPtr;
        QvTextTag *tagPtr = summaryPtr->tagPtr;
        if (summaryPtr->toggleCount > 0 && summaryPtr->toggleCount < tagPtr->toggleCount) {
            if (tagPtr->tagRootPtr != NULL && tagPtr->tagRootPtr->level == nodePtr->level)
                tagPtr->tagRootPtr = nodePtr->parentPtr;
            linkPtr = &summaryPtr->nextPtr;
            continue;
        }
        if (summaryPtr->toggleCount == tagPtr->toggleCount && summaryPtr->toggleCount > 0) tagPtr->tagRootPtr = nodePtr;
        *linkPtr = summaryPtr->nextPtr;
        Zel_MemFree(summaryPtr);
    }
}

/* Child and line counts of a node from its children, and its summaries
 * (see PruneSummaries). */
static void RecountNode(QvTextNode *nodePtr) {
    nodePtr->numChildren = 0;
    nodePtr->numLines = 0;
    FreeSummaries(nodePtr);
    if (nodePtr->level == 0) {
        for (QvTextLine *linePtr = nodePtr->children.linePtr; linePtr != NULL; linePtr = linePtr->nextPtr) {
            nodePtr->numChildren++;
            nodePtr->numLines++;
            linePtr->parentPtr = nodePtr;
            for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr)
                if ((segPtr->typePtr == &qvTextToggleOnType || segPtr->typePtr == &qvTextToggleOffType) &&
                    segPtr->body.toggle.inNodeCounts)
                    AddToSummary(nodePtr, segPtr->body.toggle.tagPtr, 1);
        }
    } else {
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr) {
            nodePtr->numChildren++;
            nodePtr->numLines += childPtr->numLines;
            childPtr->parentPtr = nodePtr;
            for (QvTextSummary *summaryPtr = childPtr->summaryPtr; summaryPtr != NULL; summaryPtr = summaryPtr->nextPtr)
                AddToSummary(nodePtr, summaryPtr->tagPtr, summaryPtr->toggleCount);
        }
    }
    PruneSummaries(nodePtr);
}

/* The first child of a node, line or node alike. */
static void **FirstChild(QvTextNode *nodePtr) { return (void **)&nodePtr->children; }
/* The next field of a child (lines and nodes both have it second). */
static void **NextOf(QvTextNode *nodePtr, void *child) {
    return nodePtr->level == 0 ? (void **)&((QvTextLine *)child)->nextPtr : (void **)&((QvTextNode *)child)->nextPtr;
}

/* Splits a node with too many children in pieces of MIN_CHILDREN. */
static void SplitNode(QvTextBTree *tree, QvTextNode *nodePtr) {
    if (nodePtr->parentPtr == NULL) {
        QvTextNode *rootPtr = (QvTextNode *)Zel_MemAlloc(sizeof(QvTextNode));
        rootPtr->level = nodePtr->level + 1;
        rootPtr->children.nodePtr = nodePtr;
        rootPtr->numChildren = 1;
        nodePtr->parentPtr = rootPtr;
        tree->rootPtr = rootPtr;
        RecountNode(rootPtr);
    }
    while (nodePtr->numChildren > MAX_CHILDREN) {
        QvTextNode *newPtr = (QvTextNode *)Zel_MemAlloc(sizeof(QvTextNode));
        newPtr->parentPtr = nodePtr->parentPtr;
        newPtr->nextPtr = nodePtr->nextPtr;
        newPtr->level = nodePtr->level;
        nodePtr->nextPtr = newPtr;
        void *child = *FirstChild(nodePtr);
        for (int i = 1; i < MIN_CHILDREN; i++) child = *NextOf(nodePtr, child);
        void **link = NextOf(nodePtr, child);
        *FirstChild(newPtr) = *link;
        *link = NULL;
        /* the new node is counted once it is the last: counting it at
         * every step would make a large insertion quadratic */
        newPtr->numChildren = nodePtr->numChildren - MIN_CHILDREN;
        RecountNode(nodePtr);
        nodePtr->parentPtr->numChildren++;
        nodePtr = newPtr;
    }
    RecountNode(nodePtr);
}

/* Restores 6..12 children a node from nodePtr up to the root. */
static void Rebalance(QvTextBTree *tree, QvTextNode *nodePtr) {
    for (; nodePtr != NULL; nodePtr = nodePtr->parentPtr) {
        if (nodePtr->numChildren > MAX_CHILDREN) SplitNode(tree, nodePtr);
        while (nodePtr->numChildren < MIN_CHILDREN) {
            QvTextNode *parentPtr = nodePtr->parentPtr;
            if (parentPtr == NULL) {
                if (nodePtr->numChildren == 1 && nodePtr->level > 0) {
                    QvTextNode *childPtr = nodePtr->children.nodePtr;
                    tree->rootPtr = childPtr;
                    childPtr->parentPtr = NULL;
                    FreeSummaries(nodePtr);
                    Zel_MemFree(nodePtr);
                    /* tags rooted at the old root are rooted at its child */
                    for (QvTextSummary *summaryPtr = childPtr->summaryPtr; summaryPtr != NULL;
                         summaryPtr = summaryPtr->nextPtr)
                        summaryPtr->tagPtr->tagRootPtr = childPtr;
                    FreeSummaries(childPtr);
                }
                return;
            }
            if (parentPtr->numChildren < 2) {
                Rebalance(tree, parentPtr);
                continue;
            }
            QvTextNode *otherPtr = nodePtr->nextPtr;
            if (otherPtr == NULL) {
                for (otherPtr = parentPtr->children.nodePtr; otherPtr->nextPtr != nodePtr; otherPtr = otherPtr->nextPtr) {
                }
                QvTextNode *swap = nodePtr;
                nodePtr = otherPtr;
                otherPtr = swap;
            }
            /* chain the second's children after the first's */
            void **link = FirstChild(nodePtr);
            while (*link != NULL) link = NextOf(nodePtr, *link);
            *link = *FirstChild(otherPtr);
            int total = nodePtr->numChildren + otherPtr->numChildren;
            if (total <= MAX_CHILDREN) {
                nodePtr->nextPtr = otherPtr->nextPtr;
                parentPtr->numChildren--;
                FreeSummaries(otherPtr);
                Zel_MemFree(otherPtr);
                RecountNode(nodePtr);
            } else {
                void *child = *FirstChild(nodePtr);
                for (int i = 1; i < total / 2; i++) child = *NextOf(nodePtr, child);
                link = NextOf(nodePtr, child);
                *FirstChild(otherPtr) = *link;
                *link = NULL;
                RecountNode(nodePtr);
                RecountNode(otherPtr);
            }
        }
    }
}

/* Adds delta lines to a node and its ancestors. */
static void AddLines(QvTextNode *nodePtr, int delta) {
    for (; nodePtr != NULL; nodePtr = nodePtr->parentPtr) nodePtr->numLines += delta;
}

/* The tree that holds a line. */
static QvTextBTree *TreeOf(const QvTextIndex *indexPtr) { return indexPtr->tree; }

/* Counts a change of the contents in the widget that owns the tree. */
static void ContentsChanged(QvTextBTree *tree) {
    tree->stamp++;
    tree->sizeStamp++;
    if (tree->textPtr != NULL) tree->textPtr->changeCount++;
}

/* ---- inserting ---- */

/* What a tag is to the pieces of an insertion being laid down: carried by
 * the characters before the place reached (IN_NOW), by the next piece
 * (IN_NEXT), by the character after the insertion (IN_AFTER). */
enum { IN_NOW = 1, IN_NEXT = 2, IN_AFTER = 4 };

/* A list of tags in the order they are to be toggled. */
typedef struct TagList {
    QvTextTag **tags;
    int num, size;
} TagList;

/* Appends a tag to a list. */
static void TagListAdd(TagList *listPtr, QvTextTag *tagPtr) {
    if (listPtr->num == listPtr->size) {
        listPtr->size = listPtr->size == 0 ? 8 : 2 * listPtr->size;
        listPtr->tags = (QvTextTag **)Zel_MemRealloc(listPtr->tags, listPtr->size * (long)sizeof(QvTextTag *));
    }
    listPtr->tags[listPtr->num++] = tagPtr;
}

/*
 * An insertion being laid down.  Its segments are linked where linkPtr
 * points; characters wait in chars until a toggle or a newline needs the
 * run to end.  The index's line record keeps the segments after the
 * insertion; each line the insertion ends (with what stood before it on
 * the index's line, for the first) goes into a new record before it, so
 * that a newline put before a long line moves what comes before it and
 * not the long line's segments.
 */
typedef struct Insertion {
    QvTextLine *linePtr;      /* the index's line: takes the last line of the insertion */
    QvTextSegment **linkPtr;  /* where the next segment goes */
    QvTextLine **beforeLink;  /* the link to linePtr in its node, NULL until found */
    QvTextLine *firstPtr;     /* the record of the insertion's first line, NULL while no newline was laid */
    int newLines;
    char *chars;              /* characters not linked yet */
    int numChars, charsSize;
    int tracking;             /* tags are toggled between the pieces */
    Zel_HashTable states;     /* tracking: tag -> IN_ bits */
    TagList now, next;        /* the tags IN_NOW and the next piece's, in toggling order */
} Insertion;

/* The IN_ bits of a tag, made 0 when it has none yet. */
static Zel_HashEntry *TagState(Insertion *insPtr, QvTextTag *tagPtr) {
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&insPtr->states, tagPtr, &isNew);
    if (isNew) Zel_SetHashValue(hPtr, (void *)0);
    return hPtr;
}
static int StateOf(Zel_HashEntry *hPtr) { return (int)(intptr_t)Zel_GetHashValue(hPtr); }
static void SetState(Zel_HashEntry *hPtr, int bits) { Zel_SetHashValue(hPtr, (void *)(intptr_t)bits); }

/* Links a segment where the insertion stands. */
static void LinkNew(Insertion *insPtr, QvTextSegment *segPtr) {
    *insPtr->linkPtr = segPtr;
    segPtr->nextPtr = NULL;
    insPtr->linkPtr = &segPtr->nextPtr;
}

/* Links the characters waiting as one run. */
static void FlushChars(Insertion *insPtr) {
    if (insPtr->numChars == 0) return;
    LinkNew(insPtr, NewCharSeg(insPtr->chars, insPtr->numChars));
    insPtr->numChars = 0;
}

/* Ends the line the insertion stands in (its last run ends with a
 * newline): its segments go into a new record before the index's line,
 * which goes on with nothing. */
static void EndLine(Insertion *insPtr) {
    QvTextLine *linePtr = insPtr->linePtr;
    if (insPtr->beforeLink == NULL) {
        insPtr->beforeLink = &linePtr->parentPtr->children.linePtr;
        while (*insPtr->beforeLink != linePtr) insPtr->beforeLink = &(*insPtr->beforeLink)->nextPtr;
    }
    QvTextLine *newPtr = (QvTextLine *)Zel_MemAlloc(sizeof(QvTextLine));
    newPtr->parentPtr = linePtr->parentPtr;
    newPtr->segPtr = linePtr->segPtr;
    newPtr->nextPtr = linePtr;
    *insPtr->beforeLink = newPtr;
    insPtr->beforeLink = &newPtr->nextPtr;
    if (insPtr->firstPtr == NULL) insPtr->firstPtr = newPtr;
    linePtr->segPtr = NULL;
    insPtr->linkPtr = &linePtr->segPtr;
    insPtr->newLines++;
}

/* Lays down characters, a line ended at each newline. */
static void LayChars(Insertion *insPtr, const char *chars, int length) {
    while (length > 0) {
        const char *eol = (const char *)memchr(chars, '\n', (size_t)length);
        int size = eol != NULL ? (int)(eol - chars) + 1 : length;
        if (insPtr->numChars + size > insPtr->charsSize) {
            insPtr->charsSize = 2 * (insPtr->numChars + size);
            insPtr->chars = (char *)Zel_MemRealloc(insPtr->chars, insPtr->charsSize);
        }
        memcpy(insPtr->chars + insPtr->numChars, chars, (size_t)size);
        insPtr->numChars += size;
        chars += size;
        length -= size;
        if (eol == NULL) break;
        FlushChars(insPtr);
        EndLine(insPtr);
    }
}

/* Toggles, where the insertion stands, the tags of the list now that the
 * list next lacks (toggle-offs, which go first at a place, in the order of
 * now) and those of next that now lacks (toggle-ons, the last of next
 * first, as each tag set in turn puts its toggle-on before those there);
 * next's tags are marked IN_NEXT.  Then next is the list now. */
static void ToggleTo(Insertion *insPtr) {
    for (int i = 0; i < insPtr->now.num; i++) {
        Zel_HashEntry *hPtr = TagState(insPtr, insPtr->now.tags[i]);
        if (StateOf(hPtr) & IN_NEXT) continue;
        FlushChars(insPtr);
        LinkNew(insPtr, NewToggle(insPtr->now.tags[i], &qvTextToggleOffType));
    }
    for (int i = insPtr->next.num - 1; i >= 0; i--) {
        Zel_HashEntry *hPtr = TagState(insPtr, insPtr->next.tags[i]);
        if (StateOf(hPtr) & IN_NOW) continue;
        FlushChars(insPtr);
        LinkNew(insPtr, NewToggle(insPtr->next.tags[i], &qvTextToggleOnType));
    }
    for (int i = 0; i < insPtr->now.num; i++) {
        Zel_HashEntry *hPtr = TagState(insPtr, insPtr->now.tags[i]);
        SetState(hPtr, StateOf(hPtr) & ~IN_NOW);
    }
    for (int i = 0; i < insPtr->next.num; i++) {
        Zel_HashEntry *hPtr = TagState(insPtr, insPtr->next.tags[i]);
        SetState(hPtr, (StateOf(hPtr) & ~IN_NEXT) | IN_NOW);
    }
    TagList swap = insPtr->now;
    insPtr->now = insPtr->next;
    insPtr->next = swap;
    insPtr->next.num = 0;
}

/* Adds a tag to the next piece's list once (IN_NEXT marks it). */
static void NextCarries(Insertion *insPtr, QvTextTag *tagPtr) {
    Zel_HashEntry *hPtr = TagState(insPtr, tagPtr);
    if (StateOf(hPtr) & IN_NEXT) return;
    SetState(hPtr, StateOf(hPtr) | IN_NEXT);
    TagListAdd(&insPtr->next, tagPtr);
}

/* The tags the inserted characters carry before any piece has its own:
 * those of the character after the index (marked IN_AFTER) but for the
 * ones whose toggle-on stands at the index (after the place found), as
 * the list now; restPtr is the first segment after the place. */
static void StartTracking(Insertion *insPtr, QvTextTag **after, int numAfter, QvTextSegment *restPtr) {
    insPtr->tracking = 1;
    Zel_InitHashTable(&insPtr->states, ZEL_ONE_WORD_KEYS);
    for (int i = 0; i < numAfter; i++) SetState(TagState(insPtr, after[i]), IN_AFTER);
    /* IN_NEXT marks, for a moment, the tags that begin at the index */
    for (QvTextSegment *segPtr = restPtr; segPtr != NULL && segPtr->size == 0; segPtr = segPtr->nextPtr)
        if (segPtr->typePtr == &qvTextToggleOnType) SetState(TagState(insPtr, segPtr->body.toggle.tagPtr), IN_AFTER | IN_NEXT);
    for (int i = 0; i < numAfter; i++) {
        Zel_HashEntry *hPtr = TagState(insPtr, after[i]);
        if (!(StateOf(hPtr) & IN_NEXT)) {
            TagListAdd(&insPtr->now, after[i]);
            SetState(hPtr, IN_AFTER | IN_NOW);
        }
    }
    for (QvTextSegment *segPtr = restPtr; segPtr != NULL && segPtr->size == 0; segPtr = segPtr->nextPtr)
        if (segPtr->typePtr == &qvTextToggleOnType) SetState(TagState(insPtr, segPtr->body.toggle.tagPtr), IN_AFTER);
}

/* Whether an insertion's pieces need toggles: a piece with characters
 * has tags of its own. */
static int PiecesTagged(const QvTextPiece *pieces, int numPieces) {
    for (int i = 0; i < numPieces; i++)
        if (pieces[i].hasTags && pieces[i].length > 0) return 1;
    return 0;
}

/*
 * Inserts the pieces, one after the other, at the index, which keeps its
 * place (before the first character inserted).  A piece with tags of its
 * own (hasTags) carries exactly those; one without carries the tags that
 * both the characters before it and the character after the insertion
 * carry, as characters inserted between them do.  So the pieces come out
 * as though each were inserted after the one before and its tags then set,
 * but the toggles between them are laid down with them: the insertion
 * costs what it inserts and the walk to the index once.
 */
void QvBTreeInsertPieces(QvTextIndex *indexPtr, const QvTextPiece *pieces, int numPieces) {
    QvTextBTree *tree = TreeOf(indexPtr);
    ContentsChanged(tree);
    Insertion ins;
    memset(&ins, 0, sizeof(ins));
    ins.linePtr = indexPtr->linePtr;
    int numAfter = 0;
    QvTextTag **after = PiecesTagged(pieces, numPieces) ? QvBTreeTagsAt(indexPtr, &numAfter) : NULL;
    QvTextSegment **sizedLink;
    ins.linkPtr = SplitSeg(indexPtr, &sizedLink);
    QvTextSegment *restPtr = *ins.linkPtr;
    *ins.linkPtr = NULL;
    if (PiecesTagged(pieces, numPieces)) StartTracking(&ins, after, numAfter, restPtr);
    /* the tags the insertion goes back to at its end */
    TagList outside = {NULL, 0, 0};
    for (int i = 0; i < ins.now.num; i++) TagListAdd(&outside, ins.now.tags[i]);
    for (int i = 0; i < numPieces; i++) {
        const QvTextPiece *piecePtr = &pieces[i];
        if (piecePtr->length == 0) continue;
        if (ins.tracking) {
            if (piecePtr->hasTags) {
                for (int j = 0; j < piecePtr->numTags; j++) NextCarries(&ins, piecePtr->tags[j]);
            } else {
                for (int j = 0; j < ins.now.num; j++)
                    if (StateOf(TagState(&ins, ins.now.tags[j])) & IN_AFTER) NextCarries(&ins, ins.now.tags[j]);
            }
            ToggleTo(&ins);
        }
        LayChars(&ins, piecePtr->chars, piecePtr->length);
    }
    if (ins.tracking) {
        for (int i = 0; i < outside.num; i++) NextCarries(&ins, outside.tags[i]);
        ToggleTo(&ins);
        Zel_DeleteHashTable(&ins.states);
    }
    FlushChars(&ins);
    *ins.linkPtr = restPtr;
    /* the cleanup of the index's line ends after the first segment of
     * non-zero size after the insertion: nothing beyond it can join */
    QvTextSegment *stopPtr = restPtr;
    while (stopPtr->size == 0) stopPtr = stopPtr->nextPtr;
    stopPtr = stopPtr->nextPtr;
    if (ins.firstPtr != NULL) {
        for (QvTextLine *linePtr = ins.firstPtr; linePtr != ins.linePtr; linePtr = linePtr->nextPtr)
            CleanupLine(linePtr);
        CleanupSpan(ins.linePtr, &ins.linePtr->segPtr, stopPtr);
        indexPtr->linePtr = ins.firstPtr;
    } else {
        CleanupSpan(ins.linePtr, sizedLink, stopPtr);
    }
    if (ins.newLines > 0) {
        QvTextNode *nodePtr = ins.linePtr->parentPtr;
        nodePtr->numChildren += ins.newLines;
        AddLines(nodePtr, ins.newLines);
        Rebalance(tree, nodePtr);
    }
    Zel_MemFree(after);
    Zel_MemFree(outside.tags);
    Zel_MemFree(ins.now.tags);
    Zel_MemFree(ins.next.tags);
    Zel_MemFree(ins.chars);
    if (qvTextCheckFlag) QvBTreeCheck(tree);
}

/* Inserts a string at the index, which keeps its place. */
void QvBTreeInsertText(QvTextIndex *indexPtr, const char *string) {
    QvTextPiece piece = {string, (int)strlen(string), 0, NULL, 0};
    QvBTreeInsertPieces(indexPtr, &piece, 1);
}

/* Takes a line out of its node (and empty nodes out of theirs). */
static QvTextNode *UnlinkLine(QvTextLine *linePtr) {
    QvTextNode *nodePtr = linePtr->parentPtr;
    QvTextLine **linkPtr = &nodePtr->children.linePtr;
    while (*linkPtr != linePtr) linkPtr = &(*linkPtr)->nextPtr;
    *linkPtr = linePtr->nextPtr;
    nodePtr->numChildren--;
    AddLines(nodePtr, -1);
    Zel_MemFree(linePtr);
    while (nodePtr->numChildren == 0 && nodePtr->parentPtr != NULL) {
        QvTextNode *parentPtr = nodePtr->parentPtr;
        QvTextNode **nodeLinkPtr = &parentPtr->children.nodePtr;
        while (*nodeLinkPtr != nodePtr) nodeLinkPtr = &(*nodeLinkPtr)->nextPtr;
        *nodeLinkPtr = nodePtr->nextPtr;
        parentPtr->numChildren--;
        FreeSummaries(nodePtr);
        Zel_MemFree(nodePtr);
        nodePtr = parentPtr;
    }
    return nodePtr;
}

/* Deletes the characters from index1 up to index2; marks and toggles in
 * the range survive at index1. */
void QvBTreeDeleteRange(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr) {
    QvTextBTree *tree = TreeOf(index1Ptr);
    ContentsChanged(tree);
    QvTextSegment *stopPtr = *SplitSeg(index2Ptr);
    /* the survivors' anchor: the link after which refusing segments go */
    QvTextSegment **anchorPtr = SplitSeg(index1Ptr);
    QvTextLine *linePtr1 = index1Ptr->linePtr, *stopLine = index2Ptr->linePtr;
    QvTextSegment *segPtr = *anchorPtr;
    *anchorPtr = stopPtr;
    QvTextLine *curLine = linePtr1;
    while (segPtr != stopPtr) {
        if (segPtr == NULL) { /* end of a line: on to the next */
            QvTextLine *nextLine = QvBTreeLineAfter(curLine);
            if (curLine != linePtr1) UnlinkLine(curLine);
            curLine = nextLine;
            segPtr = curLine->segPtr;
            continue;
        }
        QvTextSegment *nextPtr = segPtr->nextPtr;
        if (segPtr->typePtr->deleteProc(segPtr, curLine, 0) != 0) {
            segPtr->nextPtr = *anchorPtr;
            *anchorPtr = segPtr;
            if (segPtr->typePtr->leftGravity) anchorPtr = &segPtr->nextPtr;
        }
        segPtr = nextPtr;
    }
    if (linePtr1 == stopLine) {
        CleanupLine(linePtr1);
        Rebalance(tree, linePtr1->parentPtr);
        if (qvTextCheckFlag) QvBTreeCheck(tree);
        return;
    }
    /* the stop segment's line record keeps its remaining segments and
     * takes index1's line's (those before index1 and the survivors), which
     * already hang before them; index1's line record goes.  So a deletion
     * that joins a short line to a long one moves the short line's
     * segments and not the long line's. */
    if (curLine != linePtr1 && curLine != stopLine) UnlinkLine(curLine);
    for (QvTextSegment *s = linePtr1->segPtr; s != stopPtr; s = s->nextPtr)
        if (s->typePtr->lineChangeProc != NULL) s->typePtr->lineChangeProc(s, linePtr1);
    stopLine->segPtr = linePtr1->segPtr;
    linePtr1->segPtr = NULL;
    index1Ptr->linePtr = stopLine;
    /* the joined line's node may now have too few children */
    Rebalance(tree, UnlinkLine(linePtr1));
    /* the cleanup ends after the first segment of non-zero size from the
     * stop segment on: nothing beyond it can join */
    QvTextSegment *endPtr = stopPtr;
    while (endPtr->size == 0) endPtr = endPtr->nextPtr;
    CleanupSpan(stopLine, &stopLine->segPtr, endPtr->nextPtr);
    Rebalance(tree, stopLine->parentPtr);
    if (qvTextCheckFlag) QvBTreeCheck(tree);
}

/* Counts a change of a line's segments; one that changes its size
 * (by delta) keeps the line's length known when it was. */
static void SegmentsChanged(QvTextBTree *tree, QvTextLine *linePtr, int delta) {
    tree->stamp++;
    if (delta == 0) return;
    int known = tree->lengthLinePtr == linePtr && tree->lengthStamp == tree->sizeStamp;
    tree->sizeStamp++;
    if (!known) return;
    tree->lengthStamp = tree->sizeStamp;
    tree->length += delta;
}

/*
 * Links a filled segment (a mark, image or window) at the index.  The
 * line was clean and stays so but for the segment itself: a zero- or
 * one-width segment between two others joins no characters and brings
 * no toggle-off nearer a toggle-on, so only its own cleanup runs.  The
 * place is kept for the next split step on the line, so that segments
 * linked one after the other along a line walk it once.
 */
void QvBTreeAddSegment(QvTextSegment *segPtr, QvTextIndex *indexPtr) {
    QvTextBTree *tree = TreeOf(indexPtr);
    QvTextSegment **linkPtr = SplitSeg(indexPtr);
    segPtr->nextPtr = *linkPtr;
    *linkPtr = segPtr;
    if (segPtr->typePtr->cleanupProc != NULL) *linkPtr = segPtr->typePtr->cleanupProc(segPtr, indexPtr->linePtr);
    SegmentsChanged(tree, indexPtr->linePtr, segPtr->size);
    tree->placeLinePtr = indexPtr->linePtr;
    tree->placeLinkPtr = linkPtr;
    tree->placeOffset = indexPtr->charIndex;
    tree->placeStamp = tree->stamp;
    if (qvTextCheckFlag) QvBTreeCheck(tree);
}

/* Unlinks a segment from its clean line (not freed); the characters
 * before and after it, when both are there, are joined. */
void QvBTreeRemoveSegment(QvTextBTree *tree, QvTextSegment *segPtr, QvTextLine *linePtr) {
    SegmentsChanged(tree, linePtr, -segPtr->size);
    QvTextSegment **prevLinkPtr = NULL, **linkPtr = &linePtr->segPtr;
    while (*linkPtr != segPtr) {
        prevLinkPtr = linkPtr;
        linkPtr = &(*linkPtr)->nextPtr;
    }
    *linkPtr = segPtr->nextPtr;
    QvTextSegment *nextPtr = segPtr->nextPtr;
    if (prevLinkPtr != NULL && nextPtr != NULL && (*prevLinkPtr)->typePtr == &qvTextCharType &&
        nextPtr->typePtr == &qvTextCharType)
        *prevLinkPtr = CharCleanupProc(*prevLinkPtr, linePtr);
}

/* Unlinks from a line every segment that the one-word table doomed
 * holds (none is freed) and cleans the line up once: removing many marks
 * of one line walks it once. */
void QvBTreeRemoveSegments(QvTextBTree *tree, QvTextLine *linePtr, Zel_HashTable *doomed) {
    tree->stamp++;
    for (QvTextSegment **linkPtr = &linePtr->segPtr; *linkPtr != NULL;) {
        QvTextSegment *segPtr = *linkPtr;
        if (Zel_FindHashEntry(doomed, segPtr) == NULL) {
            linkPtr = &segPtr->nextPtr;
            continue;
        }
        if (segPtr->size != 0) tree->sizeStamp++;
        *linkPtr = segPtr->nextPtr;
    }
    CleanupLine(linePtr);
}

/* ---- the consistency check ---- */

/* A node's toggles of one tag, counted from its children. */
static int CountChildToggles(QvTextNode *nodePtr, QvTextTag *tagPtr) {
    int count = 0;
    if (nodePtr->level == 0) {
        for (QvTextLine *linePtr = nodePtr->children.linePtr; linePtr != NULL; linePtr = linePtr->nextPtr)
            for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr)
                if ((segPtr->typePtr == &qvTextToggleOnType || segPtr->typePtr == &qvTextToggleOffType) &&
                    segPtr->body.toggle.tagPtr == tagPtr)
                    count++;
    } else {
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr) {
            QvTextSummary *summaryPtr = FindSummary(childPtr, tagPtr);
            if (summaryPtr != NULL) count += summaryPtr->toggleCount;
        }
    }
    return count;
}

/* The summaries of a node against its children, and its children's
 * summaries against it. */
static void CheckSummaries(QvTextNode *nodePtr) {
    if (nodePtr->level > 0)
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr)
            for (QvTextSummary *s = childPtr->summaryPtr; s != NULL; s = s->nextPtr)
                if (FindSummary(nodePtr, s->tagPtr) == NULL && s->tagPtr->tagRootPtr != nodePtr)
                    Zel_Panic("CheckNodeConsistency: node tag \"%s\" not %s", s->tagPtr->name,
                              "present in parent summaries");
}

/* The counts of a node's own summaries. */
static void CheckOwnSummaries(QvTextNode *nodePtr) {
    for (QvTextSummary *summaryPtr = nodePtr->summaryPtr; summaryPtr != NULL; summaryPtr = summaryPtr->nextPtr) {
        if (summaryPtr->toggleCount == summaryPtr->tagPtr->toggleCount)
            Zel_Panic("CheckNodeConsistency: found unpruned root for \"%s\"", summaryPtr->tagPtr->name);
        int count = CountChildToggles(nodePtr, summaryPtr->tagPtr);
        if (count != summaryPtr->toggleCount)
            Zel_Panic("CheckNodeConsistency: mismatch in toggleCount (%d %d)", count, summaryPtr->toggleCount);
        for (QvTextSummary *otherPtr = summaryPtr->nextPtr; otherPtr != NULL; otherPtr = otherPtr->nextPtr)
            if (otherPtr->tagPtr == summaryPtr->tagPtr)
                Zel_Panic("CheckNodeConsistency: duplicated node tag: %s", summaryPtr->tagPtr->name);
    }
}

/* The child counts a node may have: 6 to 12 below the root; the root 1 to
 * 12 at level 0 and 2 to 12 above. */
static int ChildCountFits(QvTextNode *nodePtr) {
    int least = nodePtr->parentPtr != NULL ? MIN_CHILDREN : nodePtr->level == 0 ? 1 : 2;
    return nodePtr->numChildren >= least && nodePtr->numChildren <= MAX_CHILDREN;
}

/* Panics unless a subtree is consistent: child counts in range, lines
 * and children pointing back, segment checks, levels, counts and
 * summaries. */
static void CheckNode(QvTextNode *nodePtr) {
    if (!ChildCountFits(nodePtr)) Zel_Panic("CheckNodeConsistency: bad child count (%d)", nodePtr->numChildren);
    int numChildren = 0, numLines = 0;
    if (nodePtr->level == 0) {
        for (QvTextLine *linePtr = nodePtr->children.linePtr; linePtr != NULL; linePtr = linePtr->nextPtr) {
            if (linePtr->parentPtr != nodePtr) Zel_Panic("CheckNodeConsistency: line doesn't point to parent");
            if (linePtr->segPtr == NULL) Zel_Panic("CheckNodeConsistency: line has no segments");
            QvTextSegment *segPtr;
            for (segPtr = linePtr->segPtr; segPtr->nextPtr != NULL; segPtr = segPtr->nextPtr) {
                if (segPtr->typePtr->checkProc != NULL) segPtr->typePtr->checkProc(segPtr, linePtr);
                if (segPtr->size == 0 && !segPtr->typePtr->leftGravity && segPtr->nextPtr->size == 0 &&
                    segPtr->nextPtr->typePtr->leftGravity)
                    Zel_Panic("CheckNodeConsistency: wrong segment order for gravity");
            }
            if (segPtr->typePtr != &qvTextCharType) Zel_Panic("CheckNodeConsistency: line ended with wrong type");
            segPtr->typePtr->checkProc(segPtr, linePtr);
            numChildren++;
            numLines++;
        }
    } else {
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr) {
            if (childPtr->parentPtr != nodePtr) Zel_Panic("CheckNodeConsistency: node doesn't point to parent");
            if (childPtr->level != nodePtr->level - 1)
                Zel_Panic("CheckNodeConsistency: level mismatch (%d %d)", nodePtr->level, childPtr->level);
            CheckNode(childPtr);
            numChildren++;
            numLines += childPtr->numLines;
        }
        CheckSummaries(nodePtr);
    }
    if (numChildren != nodePtr->numChildren)
        Zel_Panic("CheckNodeConsistency: mismatch in numChildren (%d %d)", numChildren, nodePtr->numChildren);
    if (numLines != nodePtr->numLines)
        Zel_Panic("CheckNodeConsistency: mismatch in numLines (%d %d)", numLines, nodePtr->numLines);
    CheckOwnSummaries(nodePtr);
}

/* A tag's count and root: the root holds all its toggles and no summary. */
static void CheckTagRoot(QvTextTag *tagPtr) {
    QvTextNode *rootPtr = tagPtr->tagRootPtr;
    if (rootPtr == NULL) {
        if (tagPtr->toggleCount != 0)
            Zel_Panic("QvBTreeCheck found \"%s\" with toggles (%d) but no root", tagPtr->name, tagPtr->toggleCount);
        return;
    }
    if (tagPtr->toggleCount == 0) Zel_Panic("QvBTreeCheck found root for \"%s\" with no toggles", tagPtr->name);
    if (tagPtr->toggleCount & 1)
        Zel_Panic("QvBTreeCheck found odd toggle count for \"%s\" (%d)", tagPtr->name, tagPtr->toggleCount);
    if (FindSummary(rootPtr, tagPtr) != NULL) Zel_Panic("QvBTreeCheck found root node with summary info");
    int count = CountChildToggles(rootPtr, tagPtr);
    if (count != tagPtr->toggleCount)
        Zel_Panic("QvBTreeCheck toggleCount (%d) wrong for \"%s\" should be (%d)", tagPtr->toggleCount, tagPtr->name,
                  count);
}

/* The full consistency check: every tag's root and count, every node,
 * and the artificial last line; panics at the first fault. */
void QvBTreeCheck(QvTextBTree *tree) {
    Zel_HashSearch search;
    Zel_HashTable *tagTable = &tree->textPtr->tagTable;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(tagTable, &search); hPtr != NULL; hPtr = Zel_NextHashEntry(&search)) {
        CheckTagRoot((QvTextTag *)Zel_GetHashValue(hPtr));
    }
    CheckNode(tree->rootPtr);
    if (tree->rootPtr->numLines < 2) Zel_Panic("QvBTreeCheck: less than 2 lines in tree");
    QvTextSegment *segPtr = QvBTreeFindLine(tree, tree->rootPtr->numLines - 1)->segPtr;
    while (segPtr->typePtr == &qvTextToggleOffType || strcmp(segPtr->typePtr->name, "mark") == 0)
        segPtr = segPtr->nextPtr;
    if (segPtr->typePtr != &qvTextCharType) Zel_Panic("QvBTreeCheck: last line has bogus segment type");
    if (segPtr->nextPtr != NULL) Zel_Panic("QvBTreeCheck: last line has too many segments");
    if (segPtr->size != 1) Zel_Panic("QvBTreeCheck: last line has wrong # characters: %d", segPtr->size);
    if (segPtr->body.chars[0] != '\n') Zel_Panic("QvBTreeCheck: last line had bad value: %s", segPtr->body.chars);
}

/* ---- tag ranges ---- */

static int IsToggleOf(const QvTextSegment *segPtr, const QvTextTag *tagPtr) {
    return (segPtr->typePtr == &qvTextToggleOnType || segPtr->typePtr == &qvTextToggleOffType) &&
           segPtr->body.toggle.tagPtr == tagPtr;
}

/* Calls visit for every toggle before or at the index: the line's own up
 * to the index, the earlier lines of its node, then the summaries of the
 * nodes that precede each ancestor below stopPtr (NULL: every ancestor)
 * under its parent (summary 1, count in count). */
typedef void ToggleVisitor(QvTextTag *tagPtr, int count, void *clientData);
static void VisitTogglesBefore(QvTextIndex *indexPtr, QvTextNode *stopPtr, ToggleVisitor *visit, void *clientData) {
    QvTextLine *linePtr = indexPtr->linePtr;
    QvTextNode *nodePtr = linePtr->parentPtr;
    for (QvTextLine *l = nodePtr->children.linePtr;; l = l->nextPtr) {
        int offset = 0, limit = l == linePtr ? indexPtr->charIndex : INT_MAX;
        for (QvTextSegment *segPtr = l->segPtr; segPtr != NULL && offset <= limit; segPtr = segPtr->nextPtr) {
            if (segPtr->typePtr == &qvTextToggleOnType || segPtr->typePtr == &qvTextToggleOffType)
                visit(segPtr->body.toggle.tagPtr, 1, clientData);
            offset += segPtr->size;
        }
        if (l == linePtr) break;
    }
    for (; nodePtr != stopPtr && nodePtr->parentPtr != NULL; nodePtr = nodePtr->parentPtr)
        for (QvTextNode *sibPtr = nodePtr->parentPtr->children.nodePtr; sibPtr != nodePtr; sibPtr = sibPtr->nextPtr)
            for (QvTextSummary *summaryPtr = sibPtr->summaryPtr; summaryPtr != NULL; summaryPtr = summaryPtr->nextPtr)
                visit(summaryPtr->tagPtr, summaryPtr->toggleCount, clientData);
}

typedef struct TagParity {
    QvTextTag *tagPtr;
    int count;
} TagParity;

/* Adds the toggles of the one tag asked for. */
static void CountOneTag(QvTextTag *tagPtr, int count, void *clientData) {
    TagParity *parityPtr = (TagParity *)clientData;
    if (tagPtr == parityPtr->tagPtr) parityPtr->count += count;
}

/* A character carries a tag when an odd number of the tag's toggles lie
 * before or at it; nodes above the tag's root hold none. */
int QvBTreeCharHasTag(QvTextIndex *indexPtr, QvTextTag *tagPtr) {
    if (tagPtr->toggleCount == 0) return 0;
    TagParity parity = {tagPtr, 0};
    VisitTogglesBefore(indexPtr, tagPtr->tagRootPtr, CountOneTag, &parity);
    return parity.count & 1;
}

/* The tags met while counting toggles, in the order first met, with
 * their counts; slots maps a tag's priority (0 .. numSlots - 1) to its
 * place in the table, -1 before it is met, so that adding a count costs
 * the same however many tags there are. */
typedef struct TagCounts {
    QvTextTag **tags;
    int *counts;
    int num, size;
    int *slots;
    int numSlots;
} TagCounts;

/* Adds count to a tag's entry, appending the tag when it is new. */
static void CountAllTags(QvTextTag *tagPtr, int count, void *clientData) {
    TagCounts *c = (TagCounts *)clientData;
    int priority = tagPtr->priority;
    int i = priority >= 0 && priority < c->numSlots ? c->slots[priority] : -1;
    if (i < 0 && (priority < 0 || priority >= c->numSlots))
        for (int j = 0; j < c->num; j++)
            if (c->tags[j] == tagPtr) i = j;
    if (i >= 0) {
        c->counts[i] += count;
        return;
    }
    if (c->num == c->size) {
        c->size *= 2;
        c->tags = (QvTextTag **)Zel_MemRealloc(c->tags, c->size * (int)sizeof(QvTextTag *));
        c->counts = (int *)Zel_MemRealloc(c->counts, c->size * (int)sizeof(int));
    }
    if (priority >= 0 && priority < c->numSlots) c->slots[priority] = c->num;
    c->tags[c->num] = tagPtr;
    c->counts[c->num++] = count;
}

/* The tags of the character at the index, in the order their toggles
 * were met; a block the caller frees, NULL for none. */
QvTextTag **QvBTreeTagsAt(QvTextIndex *indexPtr, int *numTagsPtr) {
    TagCounts c;
    c.size = 10;
    c.num = 0;
    c.tags = (QvTextTag **)Zel_MemAlloc(c.size * (int)sizeof(QvTextTag *));
    c.counts = (int *)Zel_MemAlloc(c.size * (int)sizeof(int));
    TextWidget *textPtr = indexPtr->tree->textPtr;
    c.numSlots = textPtr != NULL ? textPtr->numTags : 0;
    c.slots = (int *)Zel_MemAlloc((c.numSlots + 1) * (int)sizeof(int));
    for (int i = 0; i < c.numSlots; i++) c.slots[i] = -1;
    VisitTogglesBefore(indexPtr, NULL, CountAllTags, &c);
    Zel_MemFree(c.slots);
    QvTextTag **tags = c.tags;
    int *counts = c.counts, num = c.num;
    int kept = 0;
    for (int i = 0; i < num; i++)
        if (counts[i] & 1) tags[kept++] = tags[i];
    Zel_MemFree(counts);
    *numTagsPtr = kept;
    if (kept == 0) {
        Zel_MemFree(tags);
        return NULL;
    }
    return tags;
}

/* The next line after linePtr that may hold a toggle of the tag, skipping
 * whole subtrees without one; *linesLeftPtr goes down by the distance.
 * NULL past the end. */
static QvTextLine *NextTaggedLine(QvTextLine *linePtr, QvTextTag *tagPtr, int *linesLeftPtr) {
    if (linePtr->nextPtr != NULL) {
        (*linesLeftPtr)--;
        return linePtr->nextPtr;
    }
    QvTextNode *nodePtr = linePtr->parentPtr, *rootPtr = tagPtr->tagRootPtr;
    if (nodePtr == rootPtr) return NULL;
    for (;;) {
        while (nodePtr->nextPtr == NULL) {
            nodePtr = nodePtr->parentPtr;
            if (nodePtr == NULL || nodePtr == rootPtr) return NULL;
        }
        nodePtr = nodePtr->nextPtr;
        if (FindSummary(nodePtr, tagPtr) != NULL) break;
        *linesLeftPtr -= nodePtr->numLines;
        if (*linesLeftPtr < 0) return NULL;
    }
    while (nodePtr->level > 0) {
        QvTextNode *childPtr = nodePtr->children.nodePtr;
        for (; childPtr != NULL && FindSummary(childPtr, tagPtr) == NULL; childPtr = childPtr->nextPtr)
            *linesLeftPtr -= childPtr->numLines;
        if (childPtr == NULL) Zel_Panic("QvBTreeNextTag found incorrect tag summary info.");
        nodePtr = childPtr;
    }
    (*linesLeftPtr)--;
    return nodePtr->children.linePtr;
}

/* The line before linePtr that may hold a toggle of the tag, as
 * NextTaggedLine going back. */
static QvTextLine *PrevTaggedLine(QvTextLine *linePtr, QvTextTag *tagPtr, int *linesLeftPtr) {
    QvTextNode *nodePtr = linePtr->parentPtr;
    if (linePtr != nodePtr->children.linePtr) {
        QvTextLine *prevPtr = nodePtr->children.linePtr;
        while (prevPtr->nextPtr != linePtr) prevPtr = prevPtr->nextPtr;
        (*linesLeftPtr)--;
        return prevPtr;
    }
    for (;;) {
        QvTextNode *parentPtr = nodePtr->parentPtr, *foundPtr = NULL;
        if (parentPtr == NULL || nodePtr == tagPtr->tagRootPtr) return NULL;
        int between = 0;
        for (QvTextNode *sibPtr = parentPtr->children.nodePtr; sibPtr != nodePtr; sibPtr = sibPtr->nextPtr) {
            if (FindSummary(sibPtr, tagPtr) != NULL) {
                foundPtr = sibPtr;
                between = 0;
            } else {
                between += sibPtr->numLines;
            }
        }
        *linesLeftPtr -= between;
        if (*linesLeftPtr < 0) return NULL;
        if (foundPtr != NULL) {
            nodePtr = foundPtr;
            break;
        }
        nodePtr = parentPtr;
        if (nodePtr == tagPtr->tagRootPtr) return NULL;
    }
    while (nodePtr->level > 0) {
        QvTextNode *foundPtr = NULL;
        int after = 0;
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr) {
            if (FindSummary(childPtr, tagPtr) != NULL) {
                foundPtr = childPtr;
                after = 0;
            } else {
                after += childPtr->numLines;
            }
        }
        if (foundPtr == NULL) Zel_Panic("QvBTreePrevTag found incorrect tag summary info.");
        *linesLeftPtr -= after;
        nodePtr = foundPtr;
    }
    QvTextLine *lastPtr = nodePtr->children.linePtr;
    while (lastPtr->nextPtr != NULL) lastPtr = lastPtr->nextPtr;
    (*linesLeftPtr)--;
    return lastPtr;
}

/* The first (last: the last) toggle of a tag, found by descending from
 * its root through the first (last) child with a summary for it; NULL
 * when it has none, else *indexPtr is the toggle's position. */
static QvTextSegment *FindEndToggle(QvTextBTree *tree, QvTextTag *tagPtr, int last, QvTextIndex *indexPtr) {
    QvTextNode *nodePtr = tagPtr->tagRootPtr;
    if (nodePtr == NULL) return NULL;
    while (nodePtr->level > 0) {
        QvTextNode *foundPtr = NULL;
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr)
            if (FindSummary(childPtr, tagPtr) != NULL) {
                foundPtr = childPtr;
                if (!last) break;
            }
        if (foundPtr == NULL) Zel_Panic("FindEndToggle found incorrect tag summary info.");
        nodePtr = foundPtr;
    }
    QvTextSegment *foundPtr = NULL;
    for (QvTextLine *linePtr = nodePtr->children.linePtr; linePtr != NULL; linePtr = linePtr->nextPtr) {
        int offset = 0;
        for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; offset += segPtr->size, segPtr = segPtr->nextPtr) {
            if (!IsToggleOf(segPtr, tagPtr)) continue;
            foundPtr = segPtr;
            indexPtr->tree = tree;
            indexPtr->linePtr = linePtr;
            indexPtr->charIndex = offset;
            if (!last) return foundPtr;
        }
    }
    return foundPtr;
}

/* 1 with the position of the tag's first toggle, 0 without toggles. */
int QvBTreeFirstToggle(QvTextBTree *tree, QvTextTag *tagPtr, QvTextIndex *indexPtr) {
    return FindEndToggle(tree, tagPtr, 0, indexPtr) != NULL;
}

/* 1 with the position of the tag's last toggle, 0 without toggles. */
int QvBTreeLastToggle(QvTextBTree *tree, QvTextTag *tagPtr, QvTextIndex *indexPtr) {
    return FindEndToggle(tree, tagPtr, 1, indexPtr) != NULL;
}

/* Forward: toggles of the tag after index1, up to and including index2.
 * A start before the tag's first toggle starts at that toggle, since the
 * climb through the summaries stays inside the tag's root. */
void QvBTreeTagSearchStart(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                           QvTextTagSearch *searchPtr) {
    memset(searchPtr, 0, sizeof(*searchPtr));
    searchPtr->tagPtr = tagPtr;
    searchPtr->curIndex = *index1Ptr;
    searchPtr->stopIndex = *index2Ptr;
    searchPtr->linesLeft = -1;
    if (tagPtr->toggleCount == 0 || QvTextCompareIndices(index1Ptr, index2Ptr) >= 0) return;
    QvTextIndex first;
    QvTextSegment *firstPtr = FindEndToggle(index1Ptr->tree, tagPtr, 0, &first);
    if (firstPtr == NULL) return;
    if (QvTextCompareIndices(index1Ptr, &first) < 0) {
        searchPtr->curIndex = first;
        searchPtr->nextPtr = firstPtr;
    } else {
        int offset;
        searchPtr->nextPtr = QvTextIndexSegment(index1Ptr, &offset);
        searchPtr->curIndex.charIndex -= offset;
    }
    searchPtr->linesLeft =
        QvBTreeLineIndex(index2Ptr->linePtr) - QvBTreeLineIndex(searchPtr->curIndex.linePtr);
}

/* The search is over: every further step finds nothing. */
static int SearchOver(QvTextTagSearch *searchPtr) {
    searchPtr->linesLeft = -1;
    searchPtr->segPtr = NULL;
    return 0;
}

/* The next toggle of a forward search: 1 with it in segPtr and its
 * position in curIndex, 0 when the search is over. */
int QvBTreeNextTag(QvTextTagSearch *searchPtr) {
    QvTextIndex *curPtr = &searchPtr->curIndex;
    while (searchPtr->linesLeft >= 0) {
        for (QvTextSegment *segPtr = searchPtr->nextPtr; segPtr != NULL; segPtr = segPtr->nextPtr) {
            if (searchPtr->linesLeft == 0 && curPtr->charIndex > searchPtr->stopIndex.charIndex)
                return SearchOver(searchPtr);
            if (IsToggleOf(segPtr, searchPtr->tagPtr)) {
                searchPtr->segPtr = segPtr;
                searchPtr->nextPtr = segPtr->nextPtr;
                return 1;
            }
            curPtr->charIndex += segPtr->size;
        }
        if (searchPtr->linesLeft == 0) break;
        curPtr->linePtr = NextTaggedLine(curPtr->linePtr, searchPtr->tagPtr, &searchPtr->linesLeft);
        if (curPtr->linePtr == NULL || searchPtr->linesLeft < 0) break;
        curPtr->charIndex = 0;
        searchPtr->nextPtr = curPtr->linePtr->segPtr;
    }
    return SearchOver(searchPtr);
}

/* Backward: toggles of the tag before index1, down to and including
 * index2.  A start after the tag's last toggle starts at that toggle. */
void QvBTreeTagSearchStartBack(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                               QvTextTagSearch *searchPtr) {
    memset(searchPtr, 0, sizeof(*searchPtr));
    searchPtr->tagPtr = tagPtr;
    searchPtr->curIndex = *index1Ptr;
    searchPtr->stopIndex = *index2Ptr;
    searchPtr->linesLeft = -1;
    if (tagPtr->toggleCount == 0 || QvTextCompareIndices(index1Ptr, index2Ptr) <= 0) return;
    QvTextIndex last;
    QvTextSegment *lastPtr = FindEndToggle(index1Ptr->tree, tagPtr, 1, &last);
    if (lastPtr == NULL) return;
    if (QvTextCompareIndices(index1Ptr, &last) > 0) {
        /* the scan of the toggle's line ends just after it */
        searchPtr->curIndex = last;
        searchPtr->nextPtr = lastPtr->nextPtr;
        searchPtr->hiPos = INT_MAX;
    } else {
        searchPtr->hiPos = index1Ptr->charIndex;
    }
    searchPtr->linesLeft =
        QvBTreeLineIndex(searchPtr->curIndex.linePtr) - QvBTreeLineIndex(index2Ptr->linePtr);
}

/* The next toggle of a backward search, as QvBTreeNextTag. */
int QvBTreePrevTag(QvTextTagSearch *searchPtr) {
    QvTextIndex *curPtr = &searchPtr->curIndex;
    while (searchPtr->linesLeft >= 0) {
        int lo = searchPtr->linesLeft == 0 ? searchPtr->stopIndex.charIndex : 0;
        QvTextSegment *foundPtr = NULL;
        int foundAt = 0, offset = 0;
        for (QvTextSegment *segPtr = curPtr->linePtr->segPtr; segPtr != searchPtr->nextPtr && offset < searchPtr->hiPos;
             segPtr = segPtr->nextPtr) {
            if (offset >= lo && IsToggleOf(segPtr, searchPtr->tagPtr)) {
                foundPtr = segPtr;
                foundAt = offset;
            }
            offset += segPtr->size;
        }
        if (foundPtr != NULL) {
            searchPtr->segPtr = searchPtr->nextPtr = foundPtr;
            curPtr->charIndex = foundAt;
            searchPtr->hiPos = foundAt + 1;
            return 1;
        }
        if (searchPtr->linesLeft == 0) break;
        curPtr->linePtr = PrevTaggedLine(curPtr->linePtr, searchPtr->tagPtr, &searchPtr->linesLeft);
        if (curPtr->linePtr == NULL || searchPtr->linesLeft < 0) break;
        searchPtr->nextPtr = NULL;
        searchPtr->hiPos = INT_MAX;
    }
    return SearchOver(searchPtr);
}

/* Links a toggle of the tag at an index; the toggle. */
static QvTextSegment *AddToggle(QvTextIndex *indexPtr, QvTextTag *tagPtr, const QvTextSegmentType *typePtr) {
    QvTextSegment *segPtr = NewToggle(tagPtr, typePtr);
    QvTextSegment **linkPtr = SplitSeg(indexPtr);
    segPtr->nextPtr = *linkPtr;
    *linkPtr = segPtr;
    return segPtr;
}

/* The toggles a tag setting takes out, in the order the search met
 * them, each with its line. */
typedef struct FoundToggles {
    QvTextSegment **segs;
    QvTextLine **lines;
    int num, size;
} FoundToggles;

/* Appends a toggle and its line. */
static void AddFound(FoundToggles *foundPtr, QvTextSegment *segPtr, QvTextLine *linePtr) {
    if (foundPtr->num == foundPtr->size) {
        foundPtr->size = foundPtr->size == 0 ? 16 : 2 * foundPtr->size;
        foundPtr->segs = (QvTextSegment **)Zel_MemRealloc(foundPtr->segs, foundPtr->size * (long)sizeof(QvTextSegment *));
        foundPtr->lines = (QvTextLine **)Zel_MemRealloc(foundPtr->lines, foundPtr->size * (long)sizeof(QvTextLine *));
    }
    foundPtr->segs[foundPtr->num] = segPtr;
    foundPtr->lines[foundPtr->num++] = linePtr;
}

/* Takes the toggles found out of their lines, one walk of each line for
 * all its toggles (they stand in the line's order), takes them out of
 * the counts, frees them and cleans each line up. */
static void RemoveFound(FoundToggles *foundPtr) {
    for (int i = 0; i < foundPtr->num;) {
        QvTextLine *linePtr = foundPtr->lines[i];
        QvTextSegment **linkPtr = &linePtr->segPtr;
        for (; i < foundPtr->num && foundPtr->lines[i] == linePtr; i++) {
            QvTextSegment *segPtr = foundPtr->segs[i];
            while (*linkPtr != segPtr) linkPtr = &(*linkPtr)->nextPtr;
            *linkPtr = segPtr->nextPtr;
            UncountToggle(segPtr, linePtr);
            Zel_MemFree(segPtr);
        }
        CleanupLine(linePtr);
    }
    Zel_MemFree(foundPtr->segs);
    Zel_MemFree(foundPtr->lines);
}

/* Adds (add 1) or removes the tag over index1 up to index2: toggles at
 * the ends as needed, the ones between removed, each flipping the state.
 * The toggles between are all found first, in one search over the
 * unchanged tree, and then taken out with one walk of each line, so that
 * a range over many toggles of one line costs that line once. */
void QvBTreeSetTag(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr, int add) {
    QvTextBTree *tree = TreeOf(index1Ptr);
    int placeKept = tree->placeStamp == tree->stamp;
    tree->stamp++;
    if (tagPtr->toggleCount == 0) {
        /* a tag without ranges: nothing to take off, and the two toggles
         * of a range it is given meet no toggle of their tag to cancel
         * with, nor join characters, so the lines need no cleanup (which
         * would cost every toggle standing where the range begins or
         * ends, many when many tags were set over one range).  The
         * toggle-off's place is kept for the split step, so that new tags
         * set one after the other up to one place do not each walk the
         * toggle-offs standing there. */
        if (add && QvTextCompareIndices(index1Ptr, index2Ptr) < 0) {
            CountToggle(AddToggle(index1Ptr, tagPtr, &qvTextToggleOnType), index1Ptr->linePtr);
            /* the toggle-on's line alone changed */
            if (placeKept && tree->placeLinePtr != index1Ptr->linePtr) tree->placeStamp = tree->stamp;
            QvTextSegment **linkPtr = SplitSeg(index2Ptr);
            QvTextSegment *offPtr = NewToggle(tagPtr, &qvTextToggleOffType);
            offPtr->nextPtr = *linkPtr;
            *linkPtr = offPtr;
            CountToggle(offPtr, index2Ptr->linePtr);
            tree->placeLinePtr = index2Ptr->linePtr;
            tree->placeLinkPtr = linkPtr;
            tree->placeOffset = index2Ptr->charIndex;
            tree->placeStamp = tree->stamp;
        }
        if (qvTextCheckFlag) QvBTreeCheck(tree);
        return;
    }
    int oldState = QvBTreeCharHasTag(index1Ptr, tagPtr);
    if (oldState != add) AddToggle(index1Ptr, tagPtr, add ? &qvTextToggleOnType : &qvTextToggleOffType);
    FoundToggles found;
    memset(&found, 0, sizeof(found));
    QvTextTagSearch search;
    QvBTreeTagSearchStart(index1Ptr, index2Ptr, tagPtr, &search);
    while (QvBTreeNextTag(&search)) {
        AddFound(&found, search.segPtr, search.curIndex.linePtr);
        oldState = !oldState;
    }
    RemoveFound(&found);
    if (oldState != add) AddToggle(index2Ptr, tagPtr, add ? &qvTextToggleOffType : &qvTextToggleOnType);
    CleanupLine(index1Ptr->linePtr);
    if (index2Ptr->linePtr != index1Ptr->linePtr) CleanupLine(index2Ptr->linePtr);
    if (qvTextCheckFlag) QvBTreeCheck(index1Ptr->tree);
}

/* ---- setting a tag over the ranges of one line in turn ---- */

/* The pieces a run cuts a long run of characters into before it splits
 * one: splitting copies the characters after the split, and a long line
 * split at many places one after the other would be copied for each. */
#define RUN_PIECE 256

/* The characters of a run cut into pieces of RUN_PIECE, linked in its
 * place; the first piece.  The line's cleanup joins them again. */
static QvTextSegment *CutIntoPieces(QvTextSegment *segPtr) {
    QvTextSegment *firstPtr = NULL, **linkPtr = &firstPtr;
    for (int at = 0; at < segPtr->size; at += RUN_PIECE) {
        int size = segPtr->size - at < RUN_PIECE ? segPtr->size - at : RUN_PIECE;
        QvTextSegment *piecePtr = NewCharSeg(segPtr->body.chars + at, size);
        *linkPtr = piecePtr;
        linkPtr = &piecePtr->nextPtr;
    }
    *linkPtr = segPtr->nextPtr;
    Zel_MemFree(segPtr);
    return firstPtr;
}

/* Moves the run's walk on to the place where something at offset goes
 * (the place the split step finds): past every character before it and
 * every left-gravity zero-width segment there.  When offset lies inside
 * a run of characters, split 1 splits the run there and the walk passes
 * the first piece; split 0 leaves the walk before the run. */
static void RunWalkTo(QvTextTagRun *runPtr, int offset, int split) {
    for (;;) {
        QvTextSegment *segPtr = *runPtr->linkPtr;
        if (segPtr == NULL) Zel_Panic("RunWalkTo reached end of line!");
        int count = offset - runPtr->offset;
        if (segPtr->size > count) {
            if (count == 0 || !split) return;
            if (segPtr->typePtr == &qvTextCharType && segPtr->size > 2 * RUN_PIECE) {
                *runPtr->linkPtr = CutIntoPieces(segPtr);
                continue;
            }
            segPtr = segPtr->typePtr->splitProc(segPtr, count);
            *runPtr->linkPtr = segPtr;
            runPtr->offset += segPtr->size;
            runPtr->linkPtr = &segPtr->nextPtr;
            return;
        }
        if (segPtr->size == 0 && count == 0 && !segPtr->typePtr->leftGravity) return;
        if (IsToggleOf(segPtr, runPtr->tagPtr)) runPtr->state = !runPtr->state;
        runPtr->offset += segPtr->size;
        runPtr->linkPtr = &segPtr->nextPtr;
    }
}

/* Links a new toggle where the run's walk stands; the walk passes it
 * when it has left gravity, so that the walk stays where the split step
 * would put the next thing at that offset. */
static void RunLinkToggle(QvTextTagRun *runPtr, const QvTextSegmentType *typePtr) {
    QvTextSegment *segPtr = NewToggle(runPtr->tagPtr, typePtr);
    segPtr->nextPtr = *runPtr->linkPtr;
    *runPtr->linkPtr = segPtr;
    if (!typePtr->leftGravity) return;
    runPtr->linkPtr = &segPtr->nextPtr;
    runPtr->state = !runPtr->state;
}

/* Whether the characters of a line's start carry the tag before any
 * segment of the line is passed. */
static int TagBeforeLine(QvTextBTree *tree, QvTextLine *linePtr, QvTextTag *tagPtr) {
    QvTextIndex index = {tree, linePtr, 0};
    int state = QvBTreeCharHasTag(&index, tagPtr);
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL && segPtr->size == 0; segPtr = segPtr->nextPtr)
        if (IsToggleOf(segPtr, tagPtr)) state = !state;
    return state;
}

/* Starts a run of a tag's addition (add 1) or removal that has no line
 * yet. */
void QvBTreeTagRunStart(QvTextTagRun *runPtr, QvTextTag *tagPtr, int add) {
    memset(runPtr, 0, sizeof(*runPtr));
    runPtr->tagPtr = tagPtr;
    runPtr->add = add;
}

/* Whether the range index1 .. index2 goes on the run's line where the
 * last range ended, so that setting it keeps the run. */
int QvBTreeTagRunFits(const QvTextTagRun *runPtr, const QvTextIndex *index1Ptr, const QvTextIndex *index2Ptr) {
    return runPtr->linePtr != NULL && index1Ptr->linePtr == runPtr->linePtr &&
           index2Ptr->linePtr == runPtr->linePtr && index1Ptr->charIndex >= runPtr->offset;
}

/* Ends the run: its line is cleaned up (the new toggles are counted, the
 * pieces of split runs joined).  A run without a line does nothing. */
void QvBTreeTagRunEnd(QvTextTagRun *runPtr) {
    if (runPtr->linePtr == NULL) return;
    CleanupLine(runPtr->linePtr);
    runPtr->linePtr = NULL;
    if (qvTextCheckFlag) QvBTreeCheck(runPtr->tree);
}

/*
 * Sets the run's tag over index1 up to index2 as QvBTreeSetTag does,
 * step for step, but a range inside one line walks that line only from
 * where the run's last range ended, and the line is cleaned up once, when
 * the run ends: ranges of one line given in order cost the line's
 * segments once.  Any other range ends the run and is set by
 * QvBTreeSetTag; a range inside a line the run does not fit starts a new
 * run there.  Between two calls nothing but this may change the tree or
 * read its tag counts (QvBTreeTagRunEnd first).
 */
void QvBTreeTagRunSet(QvTextTagRun *runPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr) {
    QvTextTag *tagPtr = runPtr->tagPtr;
    int add = runPtr->add;
    if (!QvBTreeTagRunFits(runPtr, index1Ptr, index2Ptr)) {
        QvBTreeTagRunEnd(runPtr);
        if (index1Ptr->linePtr != index2Ptr->linePtr) {
            QvBTreeSetTag(index1Ptr, index2Ptr, tagPtr, add);
            return;
        }
        runPtr->tree = TreeOf(index1Ptr);
        runPtr->linePtr = index1Ptr->linePtr;
        runPtr->linkPtr = &runPtr->linePtr->segPtr;
        runPtr->offset = 0;
        runPtr->state = TagBeforeLine(runPtr->tree, runPtr->linePtr, tagPtr);
    }
    runPtr->tree->stamp++;
    int first = index1Ptr->charIndex, last = index2Ptr->charIndex;
    /* the character at first: the toggles before the walk's place and
     * the zero-width ones standing there after it */
    RunWalkTo(runPtr, first, 0);
    int state = runPtr->state;
    if (runPtr->offset == first)
        for (QvTextSegment *segPtr = *runPtr->linkPtr; segPtr != NULL && segPtr->size == 0; segPtr = segPtr->nextPtr)
            if (IsToggleOf(segPtr, tagPtr)) state = !state;
    if (state != add) {
        RunWalkTo(runPtr, first, 1);
        RunLinkToggle(runPtr, add ? &qvTextToggleOnType : &qvTextToggleOffType);
    }
    /* the toggles after first up to and including last go, each flipping
     * the state; the search of QvBTreeSetTag starts at the segment that
     * holds the character at first */
    QvTextSegment **linkPtr = runPtr->linkPtr;
    int offset = runPtr->offset;
    while (*linkPtr != NULL && offset + (*linkPtr)->size <= first) {
        offset += (*linkPtr)->size;
        linkPtr = &(*linkPtr)->nextPtr;
    }
    while (*linkPtr != NULL && offset <= last) {
        QvTextSegment *segPtr = *linkPtr;
        if (!IsToggleOf(segPtr, tagPtr)) {
            offset += segPtr->size;
            linkPtr = &segPtr->nextPtr;
            continue;
        }
        state = !state;
        *linkPtr = segPtr->nextPtr;
        UncountToggle(segPtr, runPtr->linePtr);
        Zel_MemFree(segPtr);
    }
    RunWalkTo(runPtr, last, state != add);
    if (state != add) RunLinkToggle(runPtr, add ? &qvTextToggleOffType : &qvTextToggleOnType);
}
