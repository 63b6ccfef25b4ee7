/*
 * Positions in a text widget: index strings ("line.char", "@x,y", "end",
 * mark names, "tag.first" and "tag.last", each followed by modifiers such
 * as "+ 3 chars" or "linestart") parsed into QvTextIndex records, printed
 * back as "line.char", compared, and moved by characters.  Lines count
 * from 1 in strings and from 0 inside; every made index is clamped into
 * the text.
 */
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

/* The index of a line and offset, clamped into the text. */
QvTextIndex *QvTextMakeIndex(QvTextBTree *tree, int lineIndex, int charIndex, QvTextIndex *indexPtr) {
    indexPtr->tree = tree;
    if (lineIndex < 0) {
        lineIndex = 0;
        charIndex = 0;
    }
    if (charIndex < 0) charIndex = 0;
    indexPtr->linePtr = QvBTreeFindLine(tree, lineIndex);
    if (indexPtr->linePtr == NULL) {
        indexPtr->linePtr = QvBTreeFindLine(tree, QvBTreeLineCount(tree));
        charIndex = 0;
    }
    /* every line holds its newline: offset 0 needs no measuring (nor
     * takes the place of the line measured last) */
    int length = charIndex == 0 ? 1 : QvBTreeLineLengthIn(tree, indexPtr->linePtr);
    indexPtr->charIndex = charIndex >= length ? length - 1 : charIndex;
    return indexPtr;
}

/* The start of the artificial last line: the position after the text. */
void QvTextLastLineStart(TextWidget *textPtr, QvTextIndex *indexPtr) {
    QvTextMakeIndex(textPtr->tree, QvBTreeLineCount(textPtr->tree), 0, indexPtr);
}

/* The segment holding the index's character and the offset in it. */
QvTextSegment *QvTextIndexSegment(const QvTextIndex *indexPtr, int *offsetPtr) {
    int offset = indexPtr->charIndex;
    QvTextSegment *segPtr = indexPtr->linePtr->segPtr;
    while (offset >= segPtr->size) {
        offset -= segPtr->size;
        segPtr = segPtr->nextPtr;
    }
    if (offsetPtr != NULL) *offsetPtr = offset;
    return segPtr;
}

/* The offset of a segment in its line. */
int QvTextSegmentOffset(QvTextSegment *segPtr, QvTextLine *linePtr) {
    int offset = 0;
    for (QvTextSegment *segPtr2 = linePtr->segPtr; segPtr2 != segPtr; segPtr2 = segPtr2->nextPtr)
        offset += segPtr2->size;
    return offset;
}

/* "line.char" of an index into buffer. */
void QvTextFormatIndex(const QvTextIndex *indexPtr, char *buffer) {
    sprintf(buffer, "%d.%d", QvBTreeLineIndex(indexPtr->linePtr) + 1, indexPtr->charIndex);
}

/* Below 0, 0 or above 0 as index1 lies before, at or after index2. */
int QvTextCompareIndices(const QvTextIndex *index1Ptr, const QvTextIndex *index2Ptr) {
    if (index1Ptr->linePtr == index2Ptr->linePtr)
        return index1Ptr->charIndex < index2Ptr->charIndex ? -1 : index1Ptr->charIndex > index2Ptr->charIndex;
    int line1 = QvBTreeLineIndex(index1Ptr->linePtr), line2 = QvBTreeLineIndex(index2Ptr->linePtr);
    return line1 < line2 ? -1 : line1 > line2;
}

/* count characters on (a negative count moves back).  The sum is formed
 * in 64 bits: a huge count stops at the end instead of wrapping round. */
void QvTextIndexForward(const QvTextIndex *srcPtr, int count, QvTextIndex *dstPtr) {
    if (count < 0) {
        QvTextIndexBackward(srcPtr, count == INT_MIN ? INT_MAX : -count, dstPtr);
        return;
    }
    *dstPtr = *srcPtr;
    long long offset = (long long)srcPtr->charIndex + count;
    for (;;) {
        /* every line holds its newline: a line's start needs no measuring */
        if (offset == 0) break;
        int length = QvBTreeLineLengthIn(dstPtr->tree, dstPtr->linePtr);
        if (offset < length) break;
        QvTextLine *nextPtr = QvBTreeLineAfter(dstPtr->linePtr);
        if (nextPtr == NULL) {
            offset = length - 1;
            break;
        }
        offset -= length;
        dstPtr->linePtr = nextPtr;
    }
    dstPtr->charIndex = (int)offset;
}

/* The index count characters before, not before 1.0. */
void QvTextIndexBackward(const QvTextIndex *srcPtr, int count, QvTextIndex *dstPtr) {
    if (count < 0) {
        QvTextIndexForward(srcPtr, count == INT_MIN ? INT_MAX : -count, dstPtr);
        return;
    }
    *dstPtr = *srcPtr;
    long long offset = (long long)srcPtr->charIndex - count;
    if (offset >= 0) {
        dstPtr->charIndex = (int)offset;
        return;
    }
    int lineIndex = QvBTreeLineIndex(dstPtr->linePtr);
    while (offset < 0) {
        if (lineIndex == 0) {
            offset = 0;
            break;
        }
        dstPtr->linePtr = QvBTreeFindLine(srcPtr->tree, --lineIndex);
        offset += QvBTreeLineLengthIn(dstPtr->tree, dstPtr->linePtr);
    }
    dstPtr->charIndex = (int)offset;
}

/* An integer as strtol reads it (decimal, 0x hexadecimal, 0 octal),
 * clamped to int; *endPtr after it; 0 when no digits. */
static int GetInt(const char *string, const char **endPtr, int *valuePtr) {
    char *end;
    long long value = strtoll(string, &end, 0);
    if (end == string) return 0;
    *valuePtr = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
    *endPtr = end;
    return 1;
}

static int IsWordChar(int c) { return isalnum(c) || c == '_'; }

/* One count modifier ("+ 5 chars", "-2lines"); NULL when it is none. */
static const char *ForwBack(const char *string, QvTextIndex *indexPtr) {
    int sign = *string == '-' ? -1 : 1, count;
    const char *p = string + 1;
    while (isspace((unsigned char)*p)) p++;
    if (!GetInt(p, &p, &count)) return NULL;
    while (isspace((unsigned char)*p)) p++;
    const char *units = p;
    while (*p != '\0' && !isspace((unsigned char)*p) && *p != '+' && *p != '-') p++;
    size_t length = (size_t)(p - units);
    if (length == 0) return NULL;
    long long signedCount = (long long)sign * count;
    int clamped = signedCount > INT_MAX ? INT_MAX : signedCount < INT_MIN ? INT_MIN : (int)signedCount;
    if (strncmp(units, "chars", length) == 0) {
        QvTextIndexForward(indexPtr, clamped, indexPtr);
    } else if (strncmp(units, "lines", length) == 0) {
        long long line = (long long)QvBTreeLineIndex(indexPtr->linePtr) + clamped;
        if (line < 0) line = 0;
        if (line > INT_MAX) line = INT_MAX;
        QvTextMakeIndex(indexPtr->tree, (int)line, indexPtr->charIndex, indexPtr);
    } else {
        return NULL;
    }
    return p;
}

/* The character of a segment at an offset; 0 for a segment that holds
 * no characters (an image or window). */
static int SegmentChar(const QvTextSegment *segPtr, int offset) {
    return segPtr->typePtr == &qvTextCharType ? (unsigned char)segPtr->body.chars[offset] : 0;
}

/* wordend: on over word characters and the positions of images and
 * windows (a character that ends no word is passed when it is the
 * first); the line's segments are walked once, since a line ends with
 * its newline, which ends every word. */
static void WordEnd(QvTextIndex *indexPtr) {
    int offset;
    QvTextSegment *segPtr = QvTextIndexSegment(indexPtr, &offset);
    int passed = 0;
    for (;;) {
        int c = SegmentChar(segPtr, offset);
        if (c != 0 && !IsWordChar(c)) break;
        passed = 1;
        indexPtr->charIndex++;
        for (offset++; segPtr != NULL && offset >= segPtr->size; offset = 0) segPtr = segPtr->nextPtr;
        if (segPtr == NULL) { /* no newline ended the line: off its end */
            QvTextIndexForward(indexPtr, 0, indexPtr);
            return;
        }
    }
    if (!passed) QvTextIndexForward(indexPtr, 1, indexPtr);
}

/* wordstart: back over word characters and the positions of images
 * and windows to the start of the run, or to the line's start.  The
 * segment of the index is looked through first; the segments before it
 * are gathered in one walk only when the run reaches back past it. */
static void WordStart(QvTextIndex *indexPtr) {
    int offset;
    QvTextSegment *segPtr = QvTextIndexSegment(indexPtr, &offset);
    int c = SegmentChar(segPtr, offset);
    if (c != 0 && !IsWordChar(c)) return;
    int start = indexPtr->charIndex - offset;
    for (int k = offset - 1; k >= 0; k--)
        if (SegmentChar(segPtr, k) != 0 && !IsWordChar(SegmentChar(segPtr, k))) {
            indexPtr->charIndex = start + k + 1;
            return;
        }
    int count = 0, space = 16;
    QvTextSegment **before = (QvTextSegment **)Zel_MemAlloc(space * (long)sizeof(QvTextSegment *));
    for (QvTextSegment *s = indexPtr->linePtr->segPtr; s != segPtr; s = s->nextPtr) {
        if (s->size == 0) continue;
        if (count == space) {
            space *= 2;
            before = (QvTextSegment **)Zel_MemRealloc(before, space * (long)sizeof(QvTextSegment *));
        }
        before[count++] = s;
    }
    indexPtr->charIndex = 0;
    while (count > 0) {
        QvTextSegment *s = before[--count];
        start -= s->size;
        int found = -1;
        for (int k = s->size - 1; k >= 0 && found < 0; k--)
            if (SegmentChar(s, k) != 0 && !IsWordChar(SegmentChar(s, k))) found = k;
        if (found >= 0) {
            indexPtr->charIndex = start + found + 1;
            break;
        }
    }
    Zel_MemFree(before);
}

/* One word modifier (lineend, linestart, wordend, wordstart; five
 * letters at least); NULL when it is none. */
static const char *StartEnd(const char *string, QvTextIndex *indexPtr) {
    const char *p = string;
    while (isalnum((unsigned char)*p)) p++;
    size_t length = (size_t)(p - string);
    if (length < 5) return NULL;
    if (strncmp(string, "lineend", length) == 0) {
        indexPtr->charIndex = QvBTreeLineLengthIn(indexPtr->tree, indexPtr->linePtr) - 1;
    } else if (strncmp(string, "linestart", length) == 0) {
        indexPtr->charIndex = 0;
    } else if (strncmp(string, "wordend", length) == 0) {
        WordEnd(indexPtr);
    } else if (strncmp(string, "wordstart", length) == 0) {
        WordStart(indexPtr);
    } else {
        return NULL;
    }
    return p;
}

/* tag.first or tag.last: 1 found, 0 not this form, -1 failed (message
 * left).  *endPtr after "first" or "last". */
static int TagBase(LangInterp *interp, TextWidget *textPtr, const char *string, QvTextIndex *indexPtr,
                   const char **endPtr) {
    const char *dot = strrchr(string, '.');
    if (dot == NULL) return 0;
    int last;
    if (strncmp(dot + 1, "first", 5) == 0)
        last = 0;
    else if (strncmp(dot + 1, "last", 4) == 0)
        last = 1;
    else
        return 0;
    size_t nameLength = (size_t)(dot - string);
    char *name = (char *)Zel_MemAlloc((int)nameLength + 1);
    memcpy(name, string, nameLength);
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->tagTable, name);
    if (hPtr == NULL) {
        Zel_MemFree(name);
        return 0;
    }
    QvTextTag *tagPtr = (QvTextTag *)Zel_GetHashValue(hPtr);
    /* the first toggle opens the first range, the last closes the last */
    int found = last ? QvBTreeLastToggle(textPtr->tree, tagPtr, indexPtr)
                     : QvBTreeFirstToggle(textPtr->tree, tagPtr, indexPtr);
    if (!found) {
        Zel_AppendToResult(interp, "text doesn't contain any characters tagged with \"", name, "\"", (char *)NULL);
        Zel_MemFree(name);
        return -1;
    }
    Zel_MemFree(name);
    *endPtr = dot + 1 + (last ? 4 : 5);
    return 1;
}

/* The base of an index string; *endPtr after it.  0 when it fits none of
 * the forms (a message is then the caller's), -1 with a message left. */
static int ParseBase(LangInterp *interp, TextWidget *textPtr, const char *string, QvTextIndex *indexPtr,
                     const char **endPtr) {
    int found = TagBase(interp, textPtr, string, indexPtr, endPtr);
    if (found != 0) return found;
    if (string[0] == '@') {
        int x, y;
        const char *p;
        if (!GetInt(string + 1, &p, &x) || *p != ',' || !GetInt(p + 1, &p, &y)) return 0;
        QvTextPixelIndex(textPtr, x, y, indexPtr);
        *endPtr = p;
        return 1;
    }
    if (isdigit((unsigned char)string[0]) || string[0] == '-') {
        int line, offset;
        const char *p;
        if (!GetInt(string, &p, &line) || *p != '.') return 0;
        p++;
        if (strncmp(p, "end", 3) == 0) {
            QvTextMakeIndex(textPtr->tree, line == INT_MIN ? INT_MIN : line - 1, 0, indexPtr);
            indexPtr->charIndex = QvBTreeLineLengthIn(indexPtr->tree, indexPtr->linePtr) - 1;
            *endPtr = p + 3;
            return 1;
        }
        if (!GetInt(p, &p, &offset)) return 0;
        QvTextMakeIndex(textPtr->tree, line == INT_MIN ? INT_MIN : line - 1, offset, indexPtr);
        *endPtr = p;
        return 1;
    }
    const char *p = string;
    while (*p != '\0' && !isspace((unsigned char)*p) && *p != '+' && *p != '-') p++;
    size_t length = (size_t)(p - string);
    *endPtr = p;
    char *name = (char *)Zel_MemAlloc((int)length + 1);
    memcpy(name, string, length);
    if (name[0] == '.' && QvTextWindowIndex(textPtr, name, indexPtr)) {
        Zel_MemFree(name);
        return 1;
    }
    if (length > 0 && length <= 3 && strncmp(string, "end", length) == 0) {
        Zel_MemFree(name);
        QvTextLastLineStart(textPtr, indexPtr);
        return 1;
    }
    int result = QvTextMarkNameToIndex(textPtr, name, indexPtr) == ZEL_OK || QvTextImageIndex(textPtr, name, indexPtr);
    Zel_MemFree(name);
    return result;
}

/* An index string (a base and modifiers) into an index; ZEL_ERROR with
 * the message. */
int QvTextParseIndex(LangInterp *interp, TextWidget *textPtr, const char *string, QvTextIndex *indexPtr) {
    if (QvTextMarkNameToIndex(textPtr, string, indexPtr) == ZEL_OK) return ZEL_OK;
    const char *p;
    int found = ParseBase(interp, textPtr, string, indexPtr, &p);
    if (found < 0) return ZEL_ERROR;
    while (found) {
        while (isspace((unsigned char)*p)) p++;
        if (*p == '\0') return ZEL_OK;
        p = (*p == '+' || *p == '-') ? ForwBack(p, indexPtr) : StartEnd(p, indexPtr);
        if (p == NULL) break;
    }
    Zel_AppendToResult(interp, "bad text index \"", string, "\"", (char *)NULL);
    return ZEL_ERROR;
}
