/*
 * The text widget's records and the procedures its units share.  The
 * contents are a balanced tree of lines (textBTree.cpp), each line a chain
 * of typed segments: character runs, tag toggles and marks.  Indices
 * (textIndex.cpp), marks (textMark.cpp), tags (textTag.cpp) and the display
 * (textDisplay.cpp) work on that tree; Text.cpp is the widget itself with
 * its command, editing, search and dump.  Every character is a byte.
 */
#ifndef QV_TEXT_INT_H
#define QV_TEXT_INT_H

#include "classicWidget.h"

typedef struct TextWidget TextWidget;
typedef struct QvTextTag QvTextTag;
typedef struct QvTextNode QvTextNode;
typedef struct QvTextLine QvTextLine;
typedef struct QvTextSegment QvTextSegment;
typedef struct QvTextSegmentType QvTextSegmentType;
typedef struct QvTextDisplayInfo QvTextDisplayInfo;

typedef struct QvTextBTree {
    QvTextNode *rootPtr;
    TextWidget *textPtr;
    unsigned stamp; /* grows with every change of any line's segments */
    /* the length of the line measured last, kept while no line changes
     * its characters or its images and windows */
    unsigned sizeStamp; /* grows with every such change */
    QvTextLine *lengthLinePtr;
    unsigned lengthStamp;
    int length;
    /* where the split step placed the segment linked last, while stamp
     * is the one noted: the line, the link and its offset */
    QvTextLine *placeLinePtr;
    QvTextSegment **placeLinkPtr;
    int placeOffset;
    unsigned placeStamp;
} QvTextBTree;

/* The toggles of one tag counted in a node's subtree. */
typedef struct QvTextSummary {
    QvTextTag *tagPtr;
    int toggleCount;
    struct QvTextSummary *nextPtr;
} QvTextSummary;

struct QvTextNode {
    QvTextNode *parentPtr;
    QvTextNode *nextPtr;
    QvTextSummary *summaryPtr; /* tags with toggles in the subtree */
    int level;        /* 0: children are lines */
    union {
        QvTextNode *nodePtr;
        QvTextLine *linePtr;
    } children;
    int numChildren;
    int numLines;
};

struct QvTextLine {
    QvTextNode *parentPtr;
    QvTextLine *nextPtr;
    QvTextSegment *segPtr;
};

typedef struct QvTextIndex {
    QvTextBTree *tree;
    QvTextLine *linePtr;
    int charIndex;
} QvTextIndex;

/* The body of an embedded image segment. */
typedef struct QvTextEmbImage {
    TextWidget *textPtr;
    QvTextLine *linePtr;
    char *imageString; /* -image */
    char *imageName;   /* -name */
    char *name;        /* the unique name it is registered under */
    Qv_Image image;
    int align;         /* 0 bottom, 1 center, 2 top, 3 baseline */
    int padX, padY;
} QvTextEmbImage;

/* The body of an embedded window segment. */
typedef struct QvTextEmbWindow {
    TextWidget *textPtr;
    QvTextLine *linePtr;
    QvWindow *qvWin;         /* -window, or NULL */
    LangCallback create;     /* -create */
    int align;               /* 0 bottom, 1 center, 2 top, 3 baseline */
    int padX, padY;
    int stretch;
    int chunkCount;          /* chunks now showing the window */
    int displayed;           /* drawn since it was last taken off the rows */
    int createQueued;        /* the -create callback waits for idle time */
    int createFailed;        /* -create failed: not run again until the text changes */
    unsigned failedChange;   /* the widget's change count when it failed */
} QvTextEmbWindow;

struct QvTextSegment {
    const QvTextSegmentType *typePtr;
    QvTextSegment *nextPtr;
    int size;
    union {
        char chars[sizeof(void *)]; /* character runs: size bytes and a NUL */
        struct {
            QvTextTag *tagPtr;
            int inNodeCounts;
        } toggle;
        struct {
            TextWidget *textPtr;
            QvTextLine *linePtr;
            Zel_HashEntry *hPtr;
        } mark;
        QvTextEmbImage ei;
        QvTextEmbWindow ew;
    } body;
};

typedef QvTextSegment *QvSegSplitProc(QvTextSegment *segPtr, int index);
typedef int QvSegDeleteProc(QvTextSegment *segPtr, QvTextLine *linePtr, int treeGone);
typedef QvTextSegment *QvSegCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr);
typedef void QvSegLineChangeProc(QvTextSegment *segPtr, QvTextLine *linePtr);
typedef void QvSegCheckProc(QvTextSegment *segPtr, QvTextLine *linePtr);
/* A row being laid out (the display's own record). */
typedef struct QvTextRowLayout QvTextRowLayout;
typedef void QvSegLayoutProc(QvTextRowLayout *layoutPtr, QvTextSegment *segPtr, const QvTextIndex *indexPtr, int pos);

struct QvTextSegmentType {
    const char *name;
    int leftGravity;
    QvSegSplitProc *splitProc;
    QvSegDeleteProc *deleteProc;
    QvSegCleanupProc *cleanupProc;
    QvSegLineChangeProc *lineChangeProc;
    QvSegLayoutProc *layoutProc; /* puts the segment on a row; NULL: it shows nothing */
    QvSegCheckProc *checkProc;
};

/* The layout procedures of the segment types (textDisplay.cpp). */
QvSegLayoutProc QvTextCharLayoutProc, QvTextMarkLayoutProc, QvTextEmbedLayoutProc;

extern const QvTextSegmentType qvTextCharType, qvTextToggleOnType, qvTextToggleOffType;
extern const QvTextSegmentType qvTextRightMarkType, qvTextLeftMarkType, qvTextEmbImageType, qvTextEmbWinType;

#define CSEG_SIZE(chars) ((int)offsetof(QvTextSegment, body) + 1 + (chars))
#define TSEG_SIZE ((int)offsetof(QvTextSegment, body) + (int)sizeof(((QvTextSegment *)0)->body.toggle))
#define EISEG_SIZE ((int)offsetof(QvTextSegment, body) + (int)sizeof(QvTextEmbImage))
#define EWSEG_SIZE ((int)offsetof(QvTextSegment, body) + (int)sizeof(QvTextEmbWindow))
#define MSEG_SIZE ((int)offsetof(QvTextSegment, body) + (int)sizeof(((QvTextSegment *)0)->body.mark))

typedef struct QvTextTabArray {
    int numTabs;
    struct {
        int location;
        int alignment; /* 0 left, 1 right, 2 center, 3 numeric */
    } tabs[1];
} QvTextTabArray;

struct QvTextTag {
    char *name;
    int priority;
    QvTextNode *tagRootPtr; /* the lowest node whose subtree holds all its toggles, or NULL */
    int toggleCount;
    Qv_3DBorder border;
    char *bdString;
    int borderWidth;
    char *reliefString;
    int relief;
    Pixmap bgStipple;
    XColor *fgColor;
    Qv_Font font;
    Pixmap fgStipple;
    char *justifyString;
    int justify;
    char *lMargin1String;
    int lMargin1;
    char *lMargin2String;
    int lMargin2;
    char *offsetString;
    int offset;
    Arg overstrikeString;
    int overstrike;
    char *rMarginString;
    int rMargin;
    char *spacing1String;
    int spacing1;
    char *spacing2String;
    int spacing2;
    char *spacing3String;
    int spacing3;
    Arg tabString;
    QvTextTabArray *tabArrayPtr;
    Arg underlineString;
    int underline;
    Qv_Uid wrapMode;
    int affectsDisplay;
    Arg data;
};

/* A tag option is given when it is set and not empty. */
#define QV_GIVEN(s) ((s) != NULL && (s)[0] != '\0')
#define QV_GIVEN_ARG(a) ((a) != NULL && LangValueToString(a)[0] != '\0')

/* Widget flags. */
#define GOT_SELECTION 1
#define INSERT_ON 2
#define GOT_FOCUS 4
#define BUTTON_DOWN 8
#define UPDATE_SCROLLBARS 0x10

/* A search for the toggles of one tag between two indices, forward or
 * backward, toggle by toggle (textBTree.cpp). */
typedef struct QvTextTagSearch {
    QvTextIndex curIndex;
    QvTextSegment *segPtr;
    QvTextSegment *nextPtr;
    QvTextSegment *lastPtr;
    QvTextTag *tagPtr;
    int linesLeft;  /* lines after the current one that may be scanned; below 0: the search is over */
    QvTextIndex stopIndex; /* forward: the last position returned; backward: the first */
    int hiPos;      /* backward: on the current line only toggles before this offset */
} QvTextTagSearch;

struct TextWidget {
    QvWidgetHead head;
    QvTextBTree *tree;
    Zel_HashTable tagTable;
    int numTags;
    Zel_HashTable markTable;
    Zel_HashTable windowTable;
    Zel_HashTable imageTable;
    /* the largest "#n" after one base name among the image names, kept
     * while no image name goes: a run of images of one name is named
     * without reading every name each time (NULL: none kept) */
    char *imageBase;
    int imageBaseMax;
    Qv_Uid state;
    Qv_3DBorder border;
    int borderWidth;
    int padX, padY;
    int relief;
    int highlightWidth;
    XColor *highlightBgColor;
    XColor *highlightColor;
    Cursor cursor;
    XColor *fgColor;
    Qv_Font font;
    int charWidth;
    int spacing1, spacing2, spacing3;
    Arg tabOptionString;
    QvTextTabArray *tabArrayPtr;
    Qv_Uid wrapMode;
    int width, height;
    int setGrid;
    int prevWidth, prevHeight;
    QvTextIndex topIndex;
    QvTextDisplayInfo *dInfoPtr;
    QvTextTag *selTagPtr;
    Qv_3DBorder selBorder;
    char *selBdString;
    XColor *selFgColorPtr;
    int exportSelection;
    QvTextIndex selIndex;
    int abortSelections;
    /* where a PRIMARY retrieval stopped inside a range, for the next
     * part of it while the tree is as it was (selStamp) */
    QvTextTagSearch selSearch;
    QvTextSegment *selSegPtr; /* NULL: no place kept */
    int selSegOffset;
    unsigned selStamp;
    QvTextSegment *insertMarkPtr;
    Qv_3DBorder insertBorder;
    int insertWidth, insertBorderWidth;
    int insertOnTime, insertOffTime;
    Zel_TimerToken insertBlinkHandler;
    Qv_BindingTable bindingTable;
    QvTextSegment *currentMarkPtr;
    XEvent pickEvent;
    int numCurTags;
    QvTextTag **curTagArrayPtr;
    char *takeFocus;
    LangCallback xScrollCmd, yScrollCmd;
    int flags;
    unsigned changeCount; /* grows with every change of the contents */
};

/* ---- numbers (Text.cpp) ---- */
#define QV_TEXT_MAX_DISTANCE 32767
int QvTextGetPixels(LangInterp *interp, QvWindow *win, const char *string, int *pixelsPtr);

/* ---- the tree (textBTree.cpp) ---- */
extern int qvTextCheckFlag;
QvTextBTree *QvBTreeNew(TextWidget *textPtr);
void QvBTreeFree(QvTextBTree *tree);
int QvBTreeLineCount(QvTextBTree *tree);
QvTextLine *QvBTreeFindLine(QvTextBTree *tree, int line);
int QvBTreeLineIndex(QvTextLine *linePtr);
QvTextLine *QvBTreeLineAfter(QvTextLine *linePtr);
QvTextLine *QvBTreePreviousLine(QvTextLine *linePtr);
int QvBTreeLineLength(QvTextLine *linePtr);
int QvBTreeLineLengthIn(QvTextBTree *tree, QvTextLine *linePtr);
void QvBTreeInsertText(QvTextIndex *indexPtr, const char *string);
/* One piece of an insertion: its characters and, with hasTags, the tags
 * they carry (repeats allowed); without, they carry the tags that both
 * the characters before them and the character after the insertion do. */
typedef struct QvTextPiece {
    const char *chars;
    int length;
    int hasTags;
    QvTextTag **tags;
    int numTags;
} QvTextPiece;
void QvBTreeInsertPieces(QvTextIndex *indexPtr, const QvTextPiece *pieces, int numPieces);
void QvBTreeDeleteRange(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr);
void QvBTreeAddSegment(QvTextSegment *segPtr, QvTextIndex *indexPtr);
void QvBTreeRemoveSegment(QvTextBTree *tree, QvTextSegment *segPtr, QvTextLine *linePtr);
void QvBTreeRemoveSegments(QvTextBTree *tree, QvTextLine *linePtr, Zel_HashTable *doomed);
void QvBTreeCheck(QvTextBTree *tree);

/* ---- tag ranges (textBTree.cpp; the search record is above) ---- */
void QvBTreeSetTag(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr, int add);

/* A tag set over many ranges in turn (tag add and tag remove): the line
 * of the last range and where it ended there, so that the next range of
 * that line walks on from there; the line is cleaned up when the run
 * ends. */
typedef struct QvTextTagRun {
    QvTextTag *tagPtr;
    int add;
    QvTextBTree *tree;
    QvTextLine *linePtr;     /* NULL: no line yet, or the run ended */
    QvTextSegment **linkPtr; /* the link to the segment the walk stands at */
    int offset;              /* that segment's offset in the line */
    int state;               /* the tag's state after the segments passed */
} QvTextTagRun;
void QvBTreeTagRunStart(QvTextTagRun *runPtr, QvTextTag *tagPtr, int add);
int QvBTreeTagRunFits(const QvTextTagRun *runPtr, const QvTextIndex *index1Ptr, const QvTextIndex *index2Ptr);
void QvBTreeTagRunSet(QvTextTagRun *runPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr);
void QvBTreeTagRunEnd(QvTextTagRun *runPtr);
const char *QvTextArgTexts(int argc, Arg *argv, int first, const size_t **startsPtr);
const char *QvTextInsertArgTexts(int argc, Arg *argv, const size_t **startsPtr, const int **countsPtr);
int QvBTreeCharHasTag(QvTextIndex *indexPtr, QvTextTag *tagPtr);
QvTextTag **QvBTreeTagsAt(QvTextIndex *indexPtr, int *numTagsPtr);
void QvBTreeTagSearchStart(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                           QvTextTagSearch *searchPtr);
void QvBTreeTagSearchStartBack(QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                               QvTextTagSearch *searchPtr);
int QvBTreeNextTag(QvTextTagSearch *searchPtr);
int QvBTreeFirstToggle(QvTextBTree *tree, QvTextTag *tagPtr, QvTextIndex *indexPtr);
int QvBTreeLastToggle(QvTextBTree *tree, QvTextTag *tagPtr, QvTextIndex *indexPtr);
int QvBTreePrevTag(QvTextTagSearch *searchPtr);

/* ---- indices (textIndex.cpp) ---- */
QvTextIndex *QvTextMakeIndex(QvTextBTree *tree, int lineIndex, int charIndex, QvTextIndex *indexPtr);
QvTextSegment *QvTextIndexSegment(const QvTextIndex *indexPtr, int *offsetPtr);
int QvTextSegmentOffset(QvTextSegment *segPtr, QvTextLine *linePtr);
int QvTextParseIndex(LangInterp *interp, TextWidget *textPtr, const char *string, QvTextIndex *indexPtr);
void QvTextFormatIndex(const QvTextIndex *indexPtr, char *buffer);
int QvTextCompareIndices(const QvTextIndex *index1Ptr, const QvTextIndex *index2Ptr);
void QvTextIndexForward(const QvTextIndex *srcPtr, int count, QvTextIndex *dstPtr);
void QvTextIndexBackward(const QvTextIndex *srcPtr, int count, QvTextIndex *dstPtr);
void QvTextLastLineStart(TextWidget *textPtr, QvTextIndex *indexPtr);

/* ---- marks (textMark.cpp) ---- */
QvTextSegment *QvTextPlaceMark(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr);
void QvTextMarkIndex(QvTextSegment *markPtr, QvTextIndex *indexPtr);
int QvTextMarkNameToIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr);
int TextMarkCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);

/* ---- tags (textTag.cpp) ---- */
QvTextTag *QvTextMakeTag(TextWidget *textPtr, const char *name);
QvTextTag *QvTextLookupTag(LangInterp *interp, TextWidget *textPtr, const char *name);
void QvTextReleaseTag(TextWidget *textPtr, QvTextTag *tagPtr);
void QvTextSortTags(int numTags, QvTextTag **tagArrayPtr);
int TextTagCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
void TextBindProc(void *clientData, XEvent *eventPtr);
void TextPickCurrent(TextWidget *textPtr, XEvent *eventPtr);
int QvTextTagConfigure(TextWidget *textPtr, QvTextTag *tagPtr, LangInterp *interp, int argc, Arg *argv);
QvTextTabArray *TextParseTabs(LangInterp *interp, QvWindow *win, Arg value);
void TextClaimSelection(TextWidget *textPtr);

/* ---- embedded images and windows: their shared subcommand (textEmbed.cpp) ---- */
typedef struct QvTextEmbedKind {
    const char *name;                   /* "image" or "window" */
    const QvTextSegmentType *typePtr;
    Qv_ConfigSpec *specs;               /* applied to the segment's body */
    Zel_HashTable *(*table)(TextWidget *textPtr);
    QvTextSegment *(*newSegment)(TextWidget *textPtr);
    int (*configure)(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp, int argc, Arg *argv);
} QvTextEmbedKind;
extern const Qv_CustomOption qvTextAlignOption;
int QvTextEmbedCmd(const QvTextEmbedKind *kind, TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int QvTextEmbedIndex(Zel_HashTable *table, const char *name, QvTextIndex *indexPtr);
QvTextSegment *QvTextEmbedCleanupProc(QvTextSegment *segPtr, QvTextLine *linePtr);
void QvTextEmbedCheck(QvTextSegment *segPtr, const char *procName, const char *kind);
void QvTextEmbedClampPads(int *padXPtr, int *padYPtr);
void QvTextFreeImages(TextWidget *textPtr);

/* ---- embedded images (textImage.cpp) ---- */
int TextImageCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int QvTextImageIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr);
void QvTextImageBox(QvTextSegment *segPtr, int *widthPtr, int *heightPtr);

/* ---- embedded windows (textWindow.cpp) ---- */
int TextWindowCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int QvTextWindowIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr);
void QvTextWindowLayout(QvTextSegment *segPtr, int *widthPtr, int *heightPtr);
void QvTextWindowDisplay(QvTextSegment *segPtr, int x, int y, int rowHeight, int baseline);
void QvTextWindowUndisplay(QvTextSegment *segPtr);
void QvTextWindowBox(QvTextSegment *segPtr, int y, int rowHeight, int baseline, int *xPtr, int *yPtr, int *widthPtr,
                     int *heightPtr);

/* ---- the display (textDisplay.cpp) ---- */
/* A widget's display: its rows (private to textDisplay.cpp), the text
 * area, the view, and what the window's pixels were drawn with.  Every
 * row laid out takes the next serial, so lastSerial also counts the rows
 * laid out (the test extension reads it). */
struct QvTextDisplayInfo {
    Zel_HashTable styleTable; /* QvTextStyle by its values */
    struct QvTextDisplayLine *dLinePtr;
    int x, y, maxX, maxY;
    int topOfEof;
    int newXOffset; /* requested, in character widths */
    int curXOffset; /* in effect, in pixels */
    int maxLength;
    QvScrollHeard xHeard, yHeard; /* what each scroll command was told last */
    int scanMarkIndex, scanMarkX, scanTotalScroll, scanMarkY;
    int flags;
    unsigned lastSerial;
    int damageX0, damageY0, damageX1, damageY1; /* window area to draw again; empty when x0 >= x1 */
    int drawnBottom;  /* the lowest y the rows' pixels reached when last drawn */
    int drawnXOffset; /* the horizontal offset the window's rows were drawn with */
    int drawnFocus;   /* whether the frame was drawn with the focus ring */
    /* where the row after the last one laid out starts, while the tree's
     * stamp is the one noted: its line and offset, the segment its walk
     * starts at and that segment's offset, and the tags at scanPos with
     * the first segment not counted in them (the display's own record) */
    struct {
        QvTextLine *linePtr;
        int charIndex;
        QvTextSegment *segPtr;
        int segPos;
        QvTextTag **tags;
        int numTags, tagSpace, tagsKnown;
        QvTextSegment *scanPtr;
        int scanPos;
        unsigned stamp;
    } resume;
};
void QvTextNewDisplayInfo(TextWidget *textPtr);
void QvTextFreeDisplayInfo(TextWidget *textPtr);
void QvTextRelayout(TextWidget *textPtr);
void QvTextRedrawArea(TextWidget *textPtr, int x, int y, int width, int height);
void QvTextRangeChanged(TextWidget *textPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr);
void QvTextRedrawTagRange(TextWidget *textPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                          int withTag);
void QvTextScheduleRepick(TextWidget *textPtr);
void QvTextSetTopIndex(TextWidget *textPtr, QvTextIndex *indexPtr, int pickPlace);
void QvTextPixelIndex(TextWidget *textPtr, int x, int y, QvTextIndex *indexPtr);
int QvTextCharBox(TextWidget *textPtr, QvTextIndex *indexPtr, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr);
int QvTextLineInfo(TextWidget *textPtr, QvTextIndex *indexPtr, int *xPtr, int *yPtr, int *widthPtr,
                   int *heightPtr, int *basePtr);
int TextSeeCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int TextXviewCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int TextYviewCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);
int TextScanCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv);

#endif
