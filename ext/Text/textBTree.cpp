/*
 * The text widget's contents: a balanced tree whose level-0 nodes hold
 * lines and whose upper nodes hold nodes, each knowing how many lines lie
 * below it, so that finding line n and numbering a line take a logarithmic
 * number of steps.  A line is a chain of segments ending with a character
 * run whose last byte is a newline; the tree always ends with an empty
 * artificial line.  Tag ranges are toggle segments in the lines: a
 * toggle-on where a range begins, a toggle-off where it ends.
 *
 * Tag searches and the tag test walk the lines between their bounds; the
 * nodes keep no per-tag summaries.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

#define MAX_CHILDREN 12
#define MIN_CHILDREN 6

int qvTextCheckFlag = 0;

/* ---- character and toggle segments ---- */

static QvTextSegment *NewCharSeg(const char *chars, int size) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(CSEG_SIZE(size));
    segPtr->typePtr = &qvTextCharType;
    segPtr->size = size;
    memcpy(segPtr->body.chars, chars, (size_t)size);
    segPtr->body.chars[size] = '\0';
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
static int ToggleDeleteProc(QvTextSegment *segPtr, QvTextLine *, int treeGone) {
    if (treeGone) {
        Zel_MemFree(segPtr);
        return 0;
    }
    if (segPtr->body.toggle.inNodeCounts) {
        segPtr->body.toggle.tagPtr->toggleCount--;
        segPtr->body.toggle.inNodeCounts = 0;
    }
    return 1;
}

static void ToggleLineChangeProc(QvTextSegment *segPtr, QvTextLine *) {
    if (segPtr->body.toggle.inNodeCounts) {
        segPtr->body.toggle.tagPtr->toggleCount--;
        segPtr->body.toggle.inNodeCounts = 0;
    }
}

/* A toggle-off directly followed (through zero-width segments) by a
 * toggle-on of its tag cancels with it; any other toggle is counted. */
static QvTextSegment *ToggleCleanupProc(QvTextSegment *segPtr, QvTextLine *) {
    if (segPtr->typePtr == &qvTextToggleOffType) {
        QvTextSegment *prevPtr = segPtr;
        for (QvTextSegment *segPtr2 = segPtr->nextPtr; segPtr2 != NULL && segPtr2->size == 0;
             prevPtr = segPtr2, segPtr2 = segPtr2->nextPtr) {
            if (segPtr2->typePtr != &qvTextToggleOnType || segPtr2->body.toggle.tagPtr != segPtr->body.toggle.tagPtr)
                continue;
            segPtr->body.toggle.tagPtr->toggleCount -=
                segPtr->body.toggle.inNodeCounts + segPtr2->body.toggle.inNodeCounts;
            prevPtr->nextPtr = segPtr2->nextPtr;
            Zel_MemFree(segPtr2);
            QvTextSegment *nextPtr = segPtr->nextPtr;
            Zel_MemFree(segPtr);
            return nextPtr;
        }
    }
    if (!segPtr->body.toggle.inNodeCounts) {
        segPtr->body.toggle.tagPtr->toggleCount++;
        segPtr->body.toggle.inNodeCounts = 1;
    }
    return segPtr;
}

static void ToggleCheckProc(QvTextSegment *segPtr, QvTextLine *) {
    if (segPtr->size != 0) Zel_Panic("ToggleCheckProc: segment had non-zero size");
    if (!segPtr->body.toggle.inNodeCounts) Zel_Panic("ToggleCheckProc: toggle counts not updated in nodes");
}

const QvTextSegmentType qvTextCharType = {"character", 0, CharSplitProc, CharDeleteProc, CharCleanupProc,
                                          NULL, NULL, CharCheckProc};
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
    Zel_MemFree(nodePtr);
}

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
    QvTextBTree tree = {rootPtr, NULL};
    return index == 0 ? NULL : QvBTreeFindLine(&tree, index - 1);
}

/* Character positions in a line, its newline included. */
int QvBTreeLineLength(QvTextLine *linePtr) {
    int length = 0;
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL; segPtr = segPtr->nextPtr) length += segPtr->size;
    return length;
}

/* Splits the segment at the index's position if it lies inside one and
 * returns the segment after which something at the index goes: after every
 * character before it and every left-gravity zero-width segment there,
 * before every right-gravity one.  NULL: first in the line. */
static QvTextSegment *SplitSeg(const QvTextIndex *indexPtr) {
    QvTextSegment *prevPtr = NULL;
    int count = indexPtr->charIndex;
    for (QvTextSegment *segPtr = indexPtr->linePtr->segPtr; segPtr != NULL;
         prevPtr = segPtr, segPtr = segPtr->nextPtr) {
        if (segPtr->size > count) {
            if (count == 0) return prevPtr;
            segPtr = segPtr->typePtr->splitProc(segPtr, count);
            if (prevPtr == NULL)
                indexPtr->linePtr->segPtr = segPtr;
            else
                prevPtr->nextPtr = segPtr;
            return segPtr;
        }
        if (segPtr->size == 0 && count == 0 && !segPtr->typePtr->leftGravity) return prevPtr;
        count -= segPtr->size;
    }
    Zel_Panic("SplitSeg reached end of line!");
    return NULL; /* Zel_Panic does not return */
}

/* Lets every segment's cleanup run until the line stops changing. */
static void CleanupLine(QvTextLine *linePtr) {
    int changed;
    do {
        changed = 0;
        for (QvTextSegment **segPtrPtr = &linePtr->segPtr; *segPtrPtr != NULL;) {
            QvTextSegment *segPtr = *segPtrPtr;
            if (segPtr->typePtr->cleanupProc != NULL) {
                *segPtrPtr = segPtr->typePtr->cleanupProc(segPtr, linePtr);
                if (*segPtrPtr != segPtr) changed = 1;
            }
            if (*segPtrPtr != NULL) segPtrPtr = &(*segPtrPtr)->nextPtr;
        }
    } while (changed);
}

/* Child and line counts of a node from its children. */
static void RecountNode(QvTextNode *nodePtr) {
    nodePtr->numChildren = 0;
    nodePtr->numLines = 0;
    if (nodePtr->level == 0) {
        for (QvTextLine *linePtr = nodePtr->children.linePtr; linePtr != NULL; linePtr = linePtr->nextPtr) {
            nodePtr->numChildren++;
            nodePtr->numLines++;
            linePtr->parentPtr = nodePtr;
        }
    } else {
        for (QvTextNode *childPtr = nodePtr->children.nodePtr; childPtr != NULL; childPtr = childPtr->nextPtr) {
            nodePtr->numChildren++;
            nodePtr->numLines += childPtr->numLines;
            childPtr->parentPtr = nodePtr;
        }
    }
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
        rootPtr->numLines = nodePtr->numLines;
        nodePtr->parentPtr = rootPtr;
        tree->rootPtr = rootPtr;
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
        RecountNode(nodePtr);
        RecountNode(newPtr);
        nodePtr->parentPtr->numChildren++;
        nodePtr = newPtr;
    }
}

/* Restores 6..12 children a node from nodePtr up to the root. */
static void Rebalance(QvTextBTree *tree, QvTextNode *nodePtr) {
    for (; nodePtr != NULL; nodePtr = nodePtr->parentPtr) {
        if (nodePtr->numChildren > MAX_CHILDREN) SplitNode(tree, nodePtr);
        while (nodePtr->numChildren < MIN_CHILDREN) {
            QvTextNode *parentPtr = nodePtr->parentPtr;
            if (parentPtr == NULL) {
                if (nodePtr->numChildren == 1 && nodePtr->level > 0) {
                    tree->rootPtr = nodePtr->children.nodePtr;
                    tree->rootPtr->parentPtr = NULL;
                    Zel_MemFree(nodePtr);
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

void QvBTreeInsertText(QvTextIndex *indexPtr, const char *string) {
    QvTextLine *linePtr = indexPtr->linePtr;
    QvTextSegment *prevPtr = SplitSeg(indexPtr);
    int newLines = 0;
    while (*string != '\0') {
        const char *eol = strchr(string, '\n');
        int size = eol != NULL ? (int)(eol - string) + 1 : (int)strlen(string);
        QvTextSegment *segPtr = NewCharSeg(string, size);
        QvTextSegment **linkPtr = prevPtr == NULL ? &linePtr->segPtr : &prevPtr->nextPtr;
        segPtr->nextPtr = *linkPtr;
        *linkPtr = segPtr;
        string += size;
        if (eol == NULL) break;
        QvTextLine *newPtr = (QvTextLine *)Zel_MemAlloc(sizeof(QvTextLine));
        newPtr->parentPtr = linePtr->parentPtr;
        newPtr->nextPtr = linePtr->nextPtr;
        linePtr->nextPtr = newPtr;
        newPtr->segPtr = segPtr->nextPtr;
        segPtr->nextPtr = NULL;
        linePtr = newPtr;
        prevPtr = NULL;
        newLines++;
    }
    CleanupLine(indexPtr->linePtr);
    if (linePtr != indexPtr->linePtr) CleanupLine(linePtr);
    if (newLines > 0) {
        QvTextNode *nodePtr = linePtr->parentPtr;
        nodePtr->numChildren += newLines;
        AddLines(nodePtr, newLines);
        Rebalance(TreeOf(indexPtr), nodePtr);
    }
    if (qvTextCheckFlag) QvBTreeCheck(TreeOf(indexPtr));
}

/* Takes a line out of its node (and empty nodes out of theirs). */
static void UnlinkLine(QvTextLine *linePtr) {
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
        Zel_MemFree(nodePtr);
        nodePtr = parentPtr;
    }
}

/* Deletes the characters from index1 up to index2; marks and toggles in
 * the range survive at index1. */
void QvBTreeDeleteRange(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr) {
    QvTextBTree *tree = TreeOf(index1Ptr);
    QvTextSegment *lastPtr = SplitSeg(index2Ptr);
    QvTextSegment *stopPtr = lastPtr != NULL ? lastPtr->nextPtr : index2Ptr->linePtr->segPtr;
    QvTextSegment *prevPtr = SplitSeg(index1Ptr);
    QvTextLine *linePtr1 = index1Ptr->linePtr, *stopLine = index2Ptr->linePtr;
    QvTextSegment *segPtr;
    if (prevPtr == NULL) {
        segPtr = linePtr1->segPtr;
        linePtr1->segPtr = stopPtr;
    } else {
        segPtr = prevPtr->nextPtr;
        prevPtr->nextPtr = stopPtr;
    }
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
            QvTextSegment **linkPtr = prevPtr == NULL ? &linePtr1->segPtr : &prevPtr->nextPtr;
            segPtr->nextPtr = *linkPtr;
            *linkPtr = segPtr;
            if (segPtr->typePtr->leftGravity) prevPtr = segPtr;
        }
        segPtr = nextPtr;
    }
    if (linePtr1 != stopLine) {
        /* the stop segment's line: its remaining segments already hang
         * after index1's segments, so only the line record goes */
        for (QvTextSegment *s = stopPtr; s != NULL; s = s->nextPtr)
            if (s->typePtr->lineChangeProc != NULL) s->typePtr->lineChangeProc(s, stopLine);
        if (curLine != linePtr1 && curLine != stopLine) UnlinkLine(curLine);
        stopLine->segPtr = NULL;
        UnlinkLine(stopLine);
    }
    CleanupLine(linePtr1);
    Rebalance(tree, linePtr1->parentPtr);
    if (qvTextCheckFlag) QvBTreeCheck(tree);
}

void QvBTreeAddSegment(QvTextSegment *segPtr, QvTextIndex *indexPtr) {
    QvTextSegment *prevPtr = SplitSeg(indexPtr);
    QvTextSegment **linkPtr = prevPtr == NULL ? &indexPtr->linePtr->segPtr : &prevPtr->nextPtr;
    segPtr->nextPtr = *linkPtr;
    *linkPtr = segPtr;
    CleanupLine(indexPtr->linePtr);
    if (qvTextCheckFlag) QvBTreeCheck(TreeOf(indexPtr));
}

void QvBTreeRemoveSegment(QvTextBTree *, QvTextSegment *segPtr, QvTextLine *linePtr) {
    QvTextSegment **linkPtr = &linePtr->segPtr;
    while (*linkPtr != segPtr) linkPtr = &(*linkPtr)->nextPtr;
    *linkPtr = segPtr->nextPtr;
    CleanupLine(linePtr);
}

/* ---- the consistency check ---- */

static void CheckNode(QvTextNode *nodePtr) {
    if (nodePtr->numChildren < 1 ||
        nodePtr->numChildren > MAX_CHILDREN)
        Zel_Panic("CheckNodeConsistency: bad child count (%d)", nodePtr->numChildren);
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
    }
    if (numChildren != nodePtr->numChildren)
        Zel_Panic("CheckNodeConsistency: mismatch in numChildren (%d %d)", numChildren, nodePtr->numChildren);
    if (numLines != nodePtr->numLines)
        Zel_Panic("CheckNodeConsistency: mismatch in numLines (%d %d)", numLines, nodePtr->numLines);
}

void QvBTreeCheck(QvTextBTree *tree) {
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

/* The last toggle of the tag in a line at a position up to limit (all
 * positions: INT_MAX), or NULL. */
static QvTextSegment *LastToggleIn(QvTextLine *linePtr, QvTextTag *tagPtr, int limit) {
    QvTextSegment *foundPtr = NULL;
    int offset = 0;
    for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL && offset <= limit; segPtr = segPtr->nextPtr) {
        if (IsToggleOf(segPtr, tagPtr)) foundPtr = segPtr;
        offset += segPtr->size;
    }
    return foundPtr;
}

int QvBTreeCharHasTag(QvTextIndex *indexPtr, QvTextTag *tagPtr) {
    if (tagPtr->toggleCount == 0) return 0;
    QvTextSegment *segPtr = LastToggleIn(indexPtr->linePtr, tagPtr, indexPtr->charIndex);
    for (QvTextLine *linePtr = indexPtr->linePtr; segPtr == NULL;) {
        linePtr = QvBTreePreviousLine(linePtr);
        if (linePtr == NULL) return 0;
        segPtr = LastToggleIn(linePtr, tagPtr, INT_MAX);
    }
    return segPtr->typePtr == &qvTextToggleOnType;
}

/* Flips the entry of a tag in a growing table of tags and toggle counts. */
static void CountTagToggle(QvTextTag *tagPtr, QvTextTag ***tagsPtr, int **countsPtr, int *numPtr, int *sizePtr) {
    for (int i = 0; i < *numPtr; i++)
        if ((*tagsPtr)[i] == tagPtr) {
            (*countsPtr)[i]++;
            return;
        }
    if (*numPtr == *sizePtr) {
        *sizePtr *= 2;
        *tagsPtr = (QvTextTag **)Zel_MemRealloc(*tagsPtr, *sizePtr * (int)sizeof(QvTextTag *));
        *countsPtr = (int *)Zel_MemRealloc(*countsPtr, *sizePtr * (int)sizeof(int));
    }
    (*tagsPtr)[*numPtr] = tagPtr;
    (*countsPtr)[(*numPtr)++] = 1;
}

QvTextTag **QvBTreeTagsAt(QvTextIndex *indexPtr, int *numTagsPtr) {
    int size = 10, num = 0;
    QvTextTag **tags = (QvTextTag **)Zel_MemAlloc(size * (int)sizeof(QvTextTag *));
    int *counts = (int *)Zel_MemAlloc(size * (int)sizeof(int));
    int limit = indexPtr->charIndex;
    for (QvTextLine *linePtr = indexPtr->linePtr; linePtr != NULL; linePtr = QvBTreePreviousLine(linePtr)) {
        int offset = 0;
        for (QvTextSegment *segPtr = linePtr->segPtr; segPtr != NULL && offset <= limit; segPtr = segPtr->nextPtr) {
            if (segPtr->typePtr == &qvTextToggleOnType || segPtr->typePtr == &qvTextToggleOffType)
                CountTagToggle(segPtr->body.toggle.tagPtr, &tags, &counts, &num, &size);
            offset += segPtr->size;
        }
        limit = INT_MAX;
    }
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

/* Forward: toggles of the tag after index1, up to and including index2. */
void QvBTreeTagSearchStart(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                           QvTextTagSearch *searchPtr) {
    memset(searchPtr, 0, sizeof(*searchPtr));
    searchPtr->tagPtr = tagPtr;
    searchPtr->curIndex = *index1Ptr;
    searchPtr->stopIndex = *index2Ptr;
    if (tagPtr->toggleCount == 0 || QvTextCompareIndices(index1Ptr, index2Ptr) >= 0) return;
    int offset;
    searchPtr->nextPtr = QvTextIndexSegment(index1Ptr, &offset);
    searchPtr->curIndex.charIndex -= offset;
    searchPtr->linesLeft = 1;
}

int QvBTreeNextTag(QvTextTagSearch *searchPtr) {
    QvTextIndex *curPtr = &searchPtr->curIndex;
    while (searchPtr->linesLeft > 0) {
        for (QvTextSegment *segPtr = searchPtr->nextPtr; segPtr != NULL; segPtr = segPtr->nextPtr) {
            if (curPtr->linePtr == searchPtr->stopIndex.linePtr && curPtr->charIndex > searchPtr->stopIndex.charIndex)
                break;
            if (IsToggleOf(segPtr, searchPtr->tagPtr)) {
                searchPtr->segPtr = segPtr;
                searchPtr->nextPtr = segPtr->nextPtr;
                return 1;
            }
            curPtr->charIndex += segPtr->size;
        }
        if (curPtr->linePtr == searchPtr->stopIndex.linePtr) break;
        curPtr->linePtr = QvBTreeLineAfter(curPtr->linePtr);
        if (curPtr->linePtr == NULL) break;
        curPtr->charIndex = 0;
        searchPtr->nextPtr = curPtr->linePtr->segPtr;
    }
    searchPtr->linesLeft = 0;
    searchPtr->segPtr = NULL;
    return 0;
}

/* Backward: toggles of the tag before index1, down to and including index2. */
void QvBTreeTagSearchStartBack(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                               QvTextTagSearch *searchPtr) {
    memset(searchPtr, 0, sizeof(*searchPtr));
    searchPtr->tagPtr = tagPtr;
    searchPtr->curIndex = *index1Ptr;
    searchPtr->stopIndex = *index2Ptr;
    if (tagPtr->toggleCount == 0 || QvTextCompareIndices(index1Ptr, index2Ptr) <= 0) return;
    searchPtr->hiPos = index1Ptr->charIndex;
    searchPtr->linesLeft = 1;
}

int QvBTreePrevTag(QvTextTagSearch *searchPtr) {
    QvTextIndex *curPtr = &searchPtr->curIndex;
    while (searchPtr->linesLeft > 0) {
        int lo = curPtr->linePtr == searchPtr->stopIndex.linePtr ? searchPtr->stopIndex.charIndex : 0;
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
        if (curPtr->linePtr == searchPtr->stopIndex.linePtr) break;
        curPtr->linePtr = QvBTreePreviousLine(curPtr->linePtr);
        if (curPtr->linePtr == NULL) break;
        searchPtr->nextPtr = NULL;
        searchPtr->hiPos = INT_MAX;
    }
    searchPtr->linesLeft = 0;
    searchPtr->segPtr = NULL;
    return 0;
}

/* Links a toggle of the tag at an index. */
static void AddToggle(QvTextIndex *indexPtr, QvTextTag *tagPtr, const QvTextSegmentType *typePtr) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(TSEG_SIZE);
    segPtr->typePtr = typePtr;
    segPtr->body.toggle.tagPtr = tagPtr;
    QvTextSegment *prevPtr = SplitSeg(indexPtr);
    QvTextSegment **linkPtr = prevPtr == NULL ? &indexPtr->linePtr->segPtr : &prevPtr->nextPtr;
    segPtr->nextPtr = *linkPtr;
    *linkPtr = segPtr;
}

void QvBTreeSetTag(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr, int add) {
    int oldState = QvBTreeCharHasTag(index1Ptr, tagPtr);
    if (oldState != add) AddToggle(index1Ptr, tagPtr, add ? &qvTextToggleOnType : &qvTextToggleOffType);
    /* the toggles inside the range go; each flips the state */
    QvTextTagSearch search;
    QvTextLine *cleanupLine = index1Ptr->linePtr;
    QvBTreeTagSearchStart(index1Ptr, index2Ptr, tagPtr, &search);
    while (QvBTreeNextTag(&search)) {
        QvTextSegment *segPtr = search.segPtr;
        QvTextLine *linePtr = search.curIndex.linePtr;
        oldState = !oldState;
        QvTextSegment **linkPtr = &linePtr->segPtr;
        while (*linkPtr != segPtr) linkPtr = &(*linkPtr)->nextPtr;
        *linkPtr = segPtr->nextPtr;
        search.nextPtr = segPtr->nextPtr;
        if (segPtr->body.toggle.inNodeCounts) tagPtr->toggleCount--;
        Zel_MemFree(segPtr);
        if (linePtr != cleanupLine) {
            CleanupLine(cleanupLine);
            cleanupLine = linePtr;
        }
    }
    if (oldState != add) AddToggle(index2Ptr, tagPtr, add ? &qvTextToggleOffType : &qvTextToggleOnType);
    CleanupLine(cleanupLine);
    if (cleanupLine != index2Ptr->linePtr) CleanupLine(index2Ptr->linePtr);
    if (cleanupLine != index1Ptr->linePtr) CleanupLine(index1Ptr->linePtr);
    if (qvTextCheckFlag) QvBTreeCheck(index1Ptr->tree);
}
