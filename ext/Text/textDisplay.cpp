/*
 * The text widget's display: the rows (display lines) that cover the
 * window from the top index down, each made of chunks (the part of one
 * segment on that row) drawn in a style merged from the tags on its
 * characters.  Any change frees the rows it touches and queues one idle
 * redisplay, which lays out the missing rows, tells the scroll commands
 * the view and brings the window up to date: rows whose pixels are there
 * stay, rows that only moved are copied inside the window, and only new
 * rows and damaged areas are drawn, each row through a pixmap of its own.
 * The view (top index and horizontal offset), its scrolling and the maps
 * between indices and pixels are here too.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

/* The display's flags. */
#define DINFO_OUT_OF_DATE 1
#define REDRAW_PENDING 2
#define REPICK_NEEDED 8
#define DRAWING 0x10 /* the rows are being drawn and must stay */
#define ROWS_STALE 0x20 /* rows were to go while they were drawn: none may be kept */
#define KEEP_ROWS 0x40  /* a request that frees no rows itself (never stored): the view
                         * moved, or the caller freed the rows of what changed */
#define REDRAW_ALL 0x80 /* the frame and every row are drawn again at the next redisplay */

/* The display values that apply to one character. */
typedef struct QvTextStyleValues {
    Qv_3DBorder border;
    int borderWidth;
    int relief;
    Pixmap bgStipple;
    XColor *fgColor;
    Qv_Font font;
    Pixmap fgStipple;
    int justify;
    int lMargin1, lMargin2;
    int offset;
    int overstrike;
    int rMargin;
    int spacing1, spacing2, spacing3;
    QvTextTabArray *tabArrayPtr;
    int underline;
    Qv_Uid wrapMode;
} QvTextStyleValues;

/* A style: the GCs for one set of values, shared by every chunk drawn
 * with them through the display's table keyed by the values. */
typedef struct QvTextStyle {
    int refCount;
    GC bgGC; /* NULL: no border, the widget's background shows */
    GC fgGC;
    QvTextStyleValues values;
    Zel_HashEntry *hPtr; /* its entry in the display's style table */
} QvTextStyle;

/* The style table's keys are the values, as ints (zeroed padding
 * included). */
#define STYLE_KEY_INTS ((int)(sizeof(QvTextStyleValues) / sizeof(int)))

struct QvTextChunk;

/* The procedures a segment type's layout gives each of its chunks.
 * display: draws the chunk with its left edge at window x into drawable;
 * y is the top of the row's inner area (below its space above) in the
 * drawable, height that area's height, baseline the distance from y to the
 * baseline, screenY the window y that y stands for.  undisplay (or NULL):
 * gives back what the layout took for the chunk, once, before it is freed.
 * measure (or NULL for one character): the offset in the chunk of the
 * character covering x pixels from its left edge.  bbox: the box of the
 * character at an offset, x in row coordinates, y in those of the y given. */
typedef void QvTextChunkDisplayProc(TextWidget *textPtr, struct QvTextChunk *chunkPtr, int x, int y, int height,
                                    int baseline, Drawable drawable, int screenY);
typedef void QvTextChunkUndisplayProc(TextWidget *textPtr, struct QvTextChunk *chunkPtr);
typedef int QvTextChunkMeasureProc(struct QvTextChunk *chunkPtr, int x);
typedef void QvTextChunkBboxProc(struct QvTextChunk *chunkPtr, int offset, int y, int height, int baseline, int *xPtr,
                                 int *yPtr, int *widthPtr, int *heightPtr);

/* A run of one segment on one row: characters, the insertion cursor
 * (count 0), an embedded image or window (count 1). */
typedef struct QvTextChunk {
    int x, width;
    struct QvTextChunk *nextPtr;
    QvTextStyle *stylePtr;
    QvTextChunkDisplayProc *displayProc;
    QvTextChunkUndisplayProc *undisplayProc;
    QvTextChunkMeasureProc *measureProc;
    QvTextChunkBboxProc *bboxProc;
    int count;
    char *chars; /* characters: a copy, for the tree may change before the next layout */
    int numChars;
    QvTextSegment *segPtr; /* an embedded image's or window's segment */
} QvTextChunk;

/* The procedures of one kind of chunk. */
typedef struct ChunkProcs {
    QvTextChunkDisplayProc *display;
    QvTextChunkUndisplayProc *undisplay;
    QvTextChunkMeasureProc *measure;
    QvTextChunkBboxProc *bbox;
} ChunkProcs;

typedef struct QvTextDisplayLine {
    QvTextIndex index;
    int count;
    int y;
    int height;
    int baseline;
    int spaceAbove, spaceBelow;
    int length;
    int endsLine; /* the row holds the rest of its text line */
    int oldY; /* where its pixels are in the window, -1 when they are not */
    unsigned serial;                 /* tells rows apart: a new row gets a new one */
    unsigned drawnAbove, drawnBelow; /* the serials of its neighbours when drawn (0 none) */
    QvTextChunk *chunkPtr;
    struct QvTextDisplayLine *nextPtr;
} QvTextDisplayLine;

static void DisplayText(void *clientData);

/* Gives a new widget its display record: no rows, out of date, nothing
 * told to the scroll commands so that the first report goes out. */
void QvTextNewDisplayInfo(TextWidget *textPtr) {
    QvTextDisplayInfo *dInfoPtr = (QvTextDisplayInfo *)Zel_MemAlloc(sizeof(QvTextDisplayInfo));
    dInfoPtr->xHeard.command = dInfoPtr->yHeard.command = NULL;
    dInfoPtr->flags = DINFO_OUT_OF_DATE | REDRAW_ALL;
    dInfoPtr->lastSerial = 0;
    dInfoPtr->damageX0 = dInfoPtr->damageX1 = 0;
    dInfoPtr->drawnBottom = 0;
    Zel_InitHashTable(&dInfoPtr->styleTable, STYLE_KEY_INTS);
    textPtr->dInfoPtr = dInfoPtr;
}

/* ---- styles ---- */

/* The style of a character that carries the tags (the array is sorted
 * by priority in place): the widget's values overridden by the tags in
 * ascending priority (the selection only with the focus), taken from the
 * style table or made with its GCs; one reference is the caller's, given
 * back with TextStyleRelease. */
static QvTextStyle *StyleForTags(TextWidget *textPtr, QvTextTag **tags, int numTags) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvTextStyleValues v;
    memset(&v, 0, sizeof(v));
    v.relief = QV_RELIEF_FLAT;
    v.fgColor = textPtr->fgColor;
    v.font = textPtr->font;
    v.spacing1 = textPtr->spacing1;
    v.spacing2 = textPtr->spacing2;
    v.spacing3 = textPtr->spacing3;
    v.tabArrayPtr = textPtr->tabArrayPtr;
    v.wrapMode = textPtr->wrapMode;
    QvTextSortTags(numTags, tags);
    /* in ascending priority, so a later tag overrides an earlier one */
    for (int i = 0; i < numTags; i++) {
        QvTextTag *t = tags[i];
        if (t == textPtr->selTagPtr && !(textPtr->flags & GOT_FOCUS)) continue;
        if (t->border != NULL) v.border = t->border;
        if (QV_GIVEN(t->bdString)) v.borderWidth = t->borderWidth;
        if (QV_GIVEN(t->reliefString)) {
            if (v.border == NULL) v.border = textPtr->border;
            v.relief = t->relief;
        }
        if (t->bgStipple != None) v.bgStipple = t->bgStipple;
        if (t->fgColor != NULL) v.fgColor = t->fgColor;
        if (t->font != NULL) v.font = t->font;
        if (t->fgStipple != None) v.fgStipple = t->fgStipple;
        if (QV_GIVEN(t->justifyString)) v.justify = t->justify;
        if (QV_GIVEN(t->lMargin1String)) v.lMargin1 = t->lMargin1;
        if (QV_GIVEN(t->lMargin2String)) v.lMargin2 = t->lMargin2;
        if (QV_GIVEN(t->offsetString)) v.offset = t->offset;
        if (QV_GIVEN_ARG(t->overstrikeString)) v.overstrike = t->overstrike;
        if (QV_GIVEN(t->rMarginString)) v.rMargin = t->rMargin;
        if (QV_GIVEN(t->spacing1String)) v.spacing1 = t->spacing1;
        if (QV_GIVEN(t->spacing2String)) v.spacing2 = t->spacing2;
        if (QV_GIVEN(t->spacing3String)) v.spacing3 = t->spacing3;
        if (QV_GIVEN_ARG(t->tabString)) v.tabArrayPtr = t->tabArrayPtr;
        if (QV_GIVEN_ARG(t->underlineString)) v.underline = t->underline;
        if (QV_GIVEN(t->wrapMode)) v.wrapMode = t->wrapMode;
    }
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&dInfoPtr->styleTable, (char *)&v, &isNew);
    if (!isNew) {
        QvTextStyle *stylePtr = (QvTextStyle *)Zel_GetHashValue(hPtr);
        stylePtr->refCount++;
        return stylePtr;
    }
    QvTextStyle *stylePtr = (QvTextStyle *)Zel_MemAlloc(sizeof(QvTextStyle));
    stylePtr->refCount = 1;
    stylePtr->values = v;
    stylePtr->hPtr = hPtr;
    Zel_SetHashValue(hPtr, stylePtr);
    XGCValues gcValues;
    unsigned long mask;
    if (v.border != NULL) {
        gcValues.foreground = Qv_3DBorderColor(v.border)->pixel;
        mask = GCForeground;
        if (v.bgStipple != None) {
            gcValues.stipple = v.bgStipple;
            gcValues.fill_style = FillStippled;
            mask |= GCStipple | GCFillStyle;
        }
        stylePtr->bgGC = Qv_GetGC(textPtr->head.window, mask, &gcValues);
    }
    gcValues.foreground = v.fgColor->pixel;
    gcValues.font = Qv_FontId(v.font);
    mask = GCForeground | GCFont;
    if (v.fgStipple != None) {
        gcValues.stipple = v.fgStipple;
        gcValues.fill_style = FillStippled;
        mask |= GCStipple | GCFillStyle;
    }
    stylePtr->fgGC = Qv_GetGC(textPtr->head.window, mask, &gcValues);
    return stylePtr;
}

/* Gives back a reference; the last one frees the style and its GCs. */
static void TextStyleRelease(TextWidget *textPtr, QvTextStyle *stylePtr) {
    if (--stylePtr->refCount > 0) return;
    Zel_DeleteHashEntry(stylePtr->hPtr);
    if (stylePtr->bgGC != NULL) Qv_FreeGC(textPtr->head.display, stylePtr->bgGC);
    Qv_FreeGC(textPtr->head.display, stylePtr->fgGC);
    Zel_MemFree(stylePtr);
}

/* ---- line layout ---- */

/* Frees a list of chunks: each is undisplayed and gives its style back. */
static void FreeChunks(TextWidget *textPtr, QvTextChunk *chunkPtr) {
    while (chunkPtr != NULL) {
        QvTextChunk *nextPtr = chunkPtr->nextPtr;
        if (chunkPtr->undisplayProc != NULL) chunkPtr->undisplayProc(textPtr, chunkPtr);
        if (chunkPtr->stylePtr != NULL) TextStyleRelease(textPtr, chunkPtr->stylePtr);
        Zel_MemFree(chunkPtr);
        chunkPtr = nextPtr;
    }
}

/* Frees a list of rows and their chunks. */
static void FreeDLines(TextWidget *textPtr, QvTextDisplayLine *dlPtr) {
    while (dlPtr != NULL) {
        QvTextDisplayLine *nextPtr = dlPtr->nextPtr;
        FreeChunks(textPtr, dlPtr->chunkPtr);
        Zel_MemFree(dlPtr);
        dlPtr = nextPtr;
    }
}

/* Tab stop n of a row (from 0): its position and alignment.  Past the
 * last stop the spacing of the last two repeats; without stops they fall
 * every eight widths of "0" after x, left-aligned. */
static void TabStop(TextWidget *textPtr, QvTextTabArray *tabsPtr, int n, int x, int *posPtr, int *alignPtr) {
    if (tabsPtr == NULL || tabsPtr->numTabs == 0) {
        int step = 8 * textPtr->charWidth;
        *posPtr = x + step - (x + step) % step;
        *alignPtr = 0;
        return;
    }
    int c = tabsPtr->numTabs;
    if (n < c) {
        *posPtr = tabsPtr->tabs[n].location;
        *alignPtr = tabsPtr->tabs[n].alignment;
        return;
    }
    int last = tabsPtr->tabs[c - 1].location, prev = c > 1 ? tabsPtr->tabs[c - 2].location : 0;
    long long pos = last + (long long)(n + 1 - c) * (last - prev);
    *posPtr = pos > INT_MAX / 2 ? INT_MAX / 2 : (int)pos;
    *alignPtr = tabsPtr->tabs[c - 1].alignment;
}

/* The x in the chunks after a numeric tab where its number's decimal
 * point lies (the last "." or "," after a digit, else the character that
 * ends the number); -1 without one. */
static int DecimalPointX(QvTextChunk *chunkPtr) {
    int digits = 0, pointX = -1;
    for (; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr) {
        for (int i = 0; i < chunkPtr->numChars; i++) {
            char c = chunkPtr->chars[i];
            int at = chunkPtr->x + Qv_TextWidth(chunkPtr->stylePtr->values.font, chunkPtr->chars, i);
            if (c >= '0' && c <= '9') {
                digits = 1;
            } else if (c == '.' || c == ',') {
                pointX = at;
            } else if (digits) {
                return pointX >= 0 ? pointX : at;
            }
        }
    }
    return pointX;
}

/* Moves the chunks after a right, center or numeric tab so that they end,
 * center or put their decimal point at the stop; the tab widens by the
 * shift, which is returned.  They never move left, nor past maxX when the
 * row wraps. */
static int AlignTabChunks(QvTextChunk *tabPtr, int pos, int align, int maxX) {
    QvTextChunk *firstPtr = tabPtr->nextPtr;
    if (firstPtr == NULL || align == 0) return 0;
    int x0 = firstPtr->x, end = x0;
    for (QvTextChunk *c = firstPtr; c != NULL; c = c->nextPtr) end = c->x + c->width;
    int width = end - x0, desired;
    if (align == 1) {
        desired = pos - width;
    } else if (align == 2) {
        desired = pos - width / 2;
    } else {
        int pointX = DecimalPointX(firstPtr);
        desired = pos - (pointX >= 0 ? pointX - x0 : width);
    }
    int shift = desired - x0;
    if (shift > maxX - end) shift = maxX - end;
    if (shift <= 0) return 0;
    for (QvTextChunk *c = firstPtr; c != NULL; c = c->nextPtr) c->x += shift;
    tabPtr->width += shift;
    return shift;
}

/* A zeroed chunk with the procedures of its kind, appended to the row
 * after *lastPtr, which it becomes. */
static QvTextChunk *NewChunk(QvTextDisplayLine *dlPtr, QvTextChunk **lastPtr, const ChunkProcs *procs) {
    QvTextChunk *chunkPtr = (QvTextChunk *)Zel_MemAlloc(sizeof(QvTextChunk));
    chunkPtr->displayProc = procs->display;
    chunkPtr->undisplayProc = procs->undisplay;
    chunkPtr->measureProc = procs->measure;
    chunkPtr->bboxProc = procs->bbox;
    if (*lastPtr == NULL)
        dlPtr->chunkPtr = chunkPtr;
    else
        (*lastPtr)->nextPtr = chunkPtr;
    *lastPtr = chunkPtr;
    return chunkPtr;
}


/* Frees the chunks of no characters after the row's last character (the
 * insertion cursor after the last character that fits on a full row is
 * shown at the start of the next row, and only there). */
static void DropTrailingChunks(TextWidget *textPtr, QvTextDisplayLine *dlPtr) {
    QvTextChunk **cutPtr = NULL; /* the link after the last chunk with characters */
    for (QvTextChunk **linkPtr = &dlPtr->chunkPtr; *linkPtr != NULL; linkPtr = &(*linkPtr)->nextPtr)
        if ((*linkPtr)->count > 0) cutPtr = &(*linkPtr)->nextPtr;
    if (cutPtr == NULL) return;
    QvTextChunk *chunkPtr = *cutPtr;
    *cutPtr = NULL;
    FreeChunks(textPtr, chunkPtr);
}

/* ---- the chunks' procedures, by kind ---- */

/* Characters: the run in the chunk's style, underlined and struck
 * through as the style says. */
static void CharChunkDisplay(TextWidget *textPtr, QvTextChunk *chunkPtr, int x, int y, int, int baseline,
                             Drawable drawable, int) {
    QvTextStyle *stylePtr = chunkPtr->stylePtr;
    if (chunkPtr->numChars <= 0 || x + chunkPtr->width <= 0) return;
    int baseY = y + baseline - stylePtr->values.offset;
    Qv_DrawChars(textPtr->head.display, drawable, stylePtr->fgGC, stylePtr->values.font, chunkPtr->chars,
                 chunkPtr->numChars, x, baseY);
    if (stylePtr->values.underline)
        Qv_UnderlineChars(textPtr->head.display, drawable, stylePtr->fgGC, stylePtr->values.font, chunkPtr->chars, x,
                          baseY, 0, chunkPtr->numChars);
    if (stylePtr->values.overstrike) {
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(stylePtr->values.font, &fm);
        XFillRectangle(textPtr->head.display, drawable, stylePtr->fgGC, x, baseY - fm.ascent * 3 / 10,
                       (unsigned)chunkPtr->width, 1);
    }
}

/* Gives back the chunk's copy of its characters. */
static void CharChunkUndisplay(TextWidget *, QvTextChunk *chunkPtr) {
    Zel_MemFree(chunkPtr->chars);
    chunkPtr->chars = NULL;
}

/* The character of a chunk that covers x pixels from its left edge. */
static int CharChunkMeasure(QvTextChunk *chunkPtr, int x) {
    if (chunkPtr->numChars <= 1 || x <= 0) return 0;
    int width;
    int count = Qv_MeasureChars(chunkPtr->stylePtr->values.font, chunkPtr->chars, chunkPtr->numChars, x, 0, &width);
    return count < chunkPtr->numChars ? count : chunkPtr->numChars - 1;
}

/* A character's box: from the end of the characters before it to its own
 * end, as high as the row; the row's last character reaches its edge. */
static void CharChunkBbox(QvTextChunk *chunkPtr, int offset, int y, int height, int, int *xPtr, int *yPtr,
                          int *widthPtr, int *heightPtr) {
    int before = 0, after = chunkPtr->width;
    if (chunkPtr->numChars > 0) {
        Qv_Font font = chunkPtr->stylePtr->values.font;
        before = Qv_TextWidth(font, chunkPtr->chars, offset);
        after = Qv_TextWidth(font, chunkPtr->chars, offset + 1);
        if (after > chunkPtr->width) after = chunkPtr->width;
    }
    *xPtr = chunkPtr->x + before;
    *widthPtr = after - before;
    if (chunkPtr->nextPtr == NULL && offset == chunkPtr->count - 1) *widthPtr = INT_MAX / 2;
    *yPtr = y;
    *heightPtr = height;
}

/* The insertion cursor while it is on and the widget is normal. */
static void CursorChunkDisplay(TextWidget *textPtr, QvTextChunk *, int x, int y, int height, int, Drawable drawable,
                               int) {
    int half = textPtr->insertWidth / 2;
    if (x + half < 0) return;
    if ((textPtr->flags & INSERT_ON) && strcmp(textPtr->state, "normal") == 0)
        Qv_Fill3DRectangle(textPtr->head.window, drawable, textPtr->insertBorder, x - half, y, textPtr->insertWidth,
                           height, textPtr->insertBorderWidth, QV_RELIEF_RAISED);
}

/* The box of a chunk that shows nothing of its own (the cursor, an
 * embedded window not made yet): its place on the row, as high as the
 * row; the row's last reaches its edge. */
static void PlaceChunkBbox(QvTextChunk *chunkPtr, int, int y, int height, int, int *xPtr, int *yPtr, int *widthPtr,
                           int *heightPtr) {
    *xPtr = chunkPtr->x;
    *yPtr = y;
    *widthPtr = chunkPtr->nextPtr == NULL ? INT_MAX / 2 : chunkPtr->width;
    *heightPtr = height;
}

/* Draws nothing: an embedded window not made yet leaves its place empty. */
static void BlankChunkDisplay(TextWidget *, QvTextChunk *, int, int, int, int, Drawable, int) {}

/* Where an embedded image lies in its row by its alignment (x from the
 * chunk's left edge); 0 by 0 without an image. */
static void ImageChunkBbox(QvTextChunk *chunkPtr, int, int y, int height, int baseline, int *xPtr, int *yPtr,
                           int *widthPtr, int *heightPtr) {
    QvTextEmbImage *eiPtr = &chunkPtr->segPtr->body.ei;
    int width = 0, imageHeight = 0;
    if (eiPtr->image != NULL) Qv_SizeOfImage(eiPtr->image, &width, &imageHeight);
    switch (eiPtr->align) {
    case 0: y += height - imageHeight - eiPtr->padY; break;
    case 1: y += (height - imageHeight) / 2; break;
    case 2: y += eiPtr->padY; break;
    default: y += baseline - imageHeight; break;
    }
    *xPtr = chunkPtr->x + eiPtr->padX;
    *yPtr = y;
    *widthPtr = width;
    *heightPtr = imageHeight;
}

/* An embedded image; nothing without an image or wholly left of the
 * window. */
static void ImageChunkDisplay(TextWidget *, QvTextChunk *chunkPtr, int x, int y, int height, int baseline,
                              Drawable drawable, int) {
    QvTextEmbImage *eiPtr = &chunkPtr->segPtr->body.ei;
    if (eiPtr->image == NULL || x + chunkPtr->width <= 0) return;
    int dx, imageY, width, imageHeight;
    ImageChunkBbox(chunkPtr, 0, y, height, baseline, &dx, &imageY, &width, &imageHeight);
    Qv_RedrawImage(eiPtr->image, 0, 0, width, imageHeight, drawable, x + dx - chunkPtr->x, imageY);
}

/* An embedded window is placed (in window coordinates) rather than drawn. */
static void WindowChunkDisplay(TextWidget *, QvTextChunk *chunkPtr, int x, int, int height, int baseline, Drawable,
                               int screenY) {
    QvTextWindowDisplay(chunkPtr->segPtr, x, screenY, height, baseline);
}
static void WindowChunkUndisplay(TextWidget *, QvTextChunk *chunkPtr) { QvTextWindowUndisplay(chunkPtr->segPtr); }
static void WindowChunkBbox(QvTextChunk *chunkPtr, int, int y, int height, int baseline, int *xPtr, int *yPtr,
                            int *widthPtr, int *heightPtr) {
    int dx;
    QvTextWindowBox(chunkPtr->segPtr, y, height, baseline, &dx, yPtr, widthPtr, heightPtr);
    *xPtr = chunkPtr->x + dx;
}

static const ChunkProcs charChunkProcs = {CharChunkDisplay, CharChunkUndisplay, CharChunkMeasure, CharChunkBbox};
static const ChunkProcs cursorChunkProcs = {CursorChunkDisplay, NULL, NULL, PlaceChunkBbox};
static const ChunkProcs blankChunkProcs = {BlankChunkDisplay, NULL, NULL, PlaceChunkBbox};
static const ChunkProcs imageChunkProcs = {ImageChunkDisplay, NULL, NULL, ImageChunkBbox};
static const ChunkProcs windowChunkProcs = {WindowChunkDisplay, WindowChunkUndisplay, NULL, WindowChunkBbox};

/* 1 for the kinds of chunk drawn after the rest of their row (the
 * cursor) or placed once the row is in the window (embedded windows). */
static int IsCursorChunk(const QvTextChunk *chunkPtr) { return chunkPtr->displayProc == CursorChunkDisplay; }
static int IsWindowChunk(const QvTextChunk *chunkPtr) { return chunkPtr->displayProc == WindowChunkDisplay; }

/* The state of one row's layout while its segments are walked. */
struct QvTextRowLayout {
    TextWidget *textPtr;
    QvTextDisplayLine *dlPtr;
    QvTextChunk *lastPtr;   /* the row's last chunk, NULL before the first */
    int x;                  /* where the next chunk starts, row coordinates */
    int ascent, descent;    /* the largest above and below the baseline */
    int minHeight;          /* the tallest embedded object not on the baseline */
    int done;               /* the row is full, or ended with its newline */
    int firstRow;           /* the row starts its text line */
    QvTextChunk *tabChunk;  /* the row's last tab, NULL before one */
    int tabNumber, tabPos, tabAlign; /* that tab's stop: number, position, alignment */
    QvTextStyle *lineStyle; /* the style of the row's first characters, with a reference of its own */
    int maxWidth;           /* the text area's width */
    /* the tags at the last offset a style was asked for: found once per
     * row, then kept up to date by the toggles the row passes */
    QvTextTag **tags;
    int numTags, tagSpace, tagsKnown;
    QvTextSegment *scanPtr; /* the first segment of the line not yet counted in tags */
    int scanPos;            /* its offset */
};
typedef QvTextRowLayout RowLayout;

/* A tag the row passes a toggle of: it joins the row's tags or leaves them. */
static void FlipRowTag(RowLayout *l, QvTextTag *tagPtr) {
    for (int i = 0; i < l->numTags; i++) {
        if (l->tags[i] != tagPtr) continue;
        l->tags[i] = l->tags[--l->numTags];
        return;
    }
    if (l->numTags == l->tagSpace) {
        l->tagSpace = 2 * l->tagSpace + 4;
        l->tags = (QvTextTag **)Zel_MemRealloc(l->tags, l->tagSpace * (long)sizeof(QvTextTag *));
    }
    l->tags[l->numTags++] = tagPtr;
}

/* The style of the character at offset pos of the index's line, for the
 * row being laid out.  Offsets asked for grow along the row, so the tags
 * are found in the tree once and then follow the toggles passed: a row
 * of a line with many tagged ranges costs its own segments only. */
static QvTextStyle *StyleAt(RowLayout *l, const QvTextIndex *indexPtr, int pos) {
    if (!l->tagsKnown || pos < l->scanPos) {
        QvTextIndex at = *indexPtr;
        at.charIndex = pos;
        Zel_MemFree(l->tags);
        l->tags = QvBTreeTagsAt(&at, &l->numTags);
        l->tagSpace = l->numTags;
        l->tagsKnown = 1;
        l->scanPtr = indexPtr->linePtr->segPtr;
        l->scanPos = 0;
        for (; l->scanPtr != NULL && l->scanPos + l->scanPtr->size <= pos; l->scanPtr = l->scanPtr->nextPtr)
            l->scanPos += l->scanPtr->size;
    }
    /* the toggles of the segments that end at or before pos count */
    for (; l->scanPtr != NULL && l->scanPos + l->scanPtr->size <= pos; l->scanPtr = l->scanPtr->nextPtr) {
        const QvTextSegmentType *typePtr = l->scanPtr->typePtr;
        if (typePtr == &qvTextToggleOnType || typePtr == &qvTextToggleOffType)
            FlipRowTag(l, l->scanPtr->body.toggle.tagPtr);
        l->scanPos += l->scanPtr->size;
    }
    return StyleForTags(l->textPtr, l->tags, l->numTags);
}

/* The insertion cursor's chunk (no characters, no width) at offset pos. */
static void LayoutCursor(RowLayout *l, const QvTextIndex *indexPtr, int pos) {
    QvTextChunk *chunkPtr = NewChunk(l->dlPtr, &l->lastPtr, &cursorChunkProcs);
    chunkPtr->x = l->x;
    chunkPtr->stylePtr = StyleAt(l, indexPtr, pos);
}

/* An embedded image or window at offset pos: one chunk of its size, or,
 * when it would pass the right edge of a row that already holds
 * characters and wraps, nothing and the row is done. */
static void LayoutEmbedded(RowLayout *l, QvTextSegment *s, const QvTextIndex *indexPtr, int pos) {
    int isImage = s->typePtr == &qvTextEmbImageType, w, h;
    if (isImage)
        QvTextImageBox(s, &w, &h);
    else
        QvTextWindowLayout(s, &w, &h);
    if (l->x + w > l->maxWidth && l->dlPtr->count > 0 && strcmp(l->textPtr->wrapMode, "none") != 0) {
        if (!isImage && s->body.ew.qvWin != NULL) s->body.ew.chunkCount--; /* no chunk after all */
        l->done = 1;
        return;
    }
    QvTextChunk *chunkPtr = NewChunk(l->dlPtr, &l->lastPtr,
                                     isImage                     ? &imageChunkProcs
                                     : s->body.ew.qvWin != NULL ? &windowChunkProcs
                                                                 : &blankChunkProcs);
    chunkPtr->x = l->x;
    chunkPtr->width = w;
    chunkPtr->stylePtr = StyleAt(l, indexPtr, pos); /* its background joins the row's */
    chunkPtr->count = 1;
    chunkPtr->segPtr = s;
    int align = isImage ? s->body.ei.align : s->body.ew.align, padY = isImage ? s->body.ei.padY : s->body.ew.padY;
    if (align == 3) {
        if (h - padY > l->ascent) l->ascent = h - padY;
        if (padY > l->descent) l->descent = padY;
    } else if (h > l->minHeight) {
        l->minHeight = h;
    }
    l->x += w;
    l->dlPtr->count++;
}

/* Characters up to the next tab or newline (run of them, used already
 * placed from this segment): as many as fit, at least one on an empty
 * row; a row they fill is done.  Returns how many the chunk takes and
 * sets its width. */
static int LayoutCharRun(RowLayout *l, QvTextStyle *stylePtr, const char *chars, int run, int used, int wrap,
                         QvTextChunk *chunkPtr) {
    int width = 0;
    int limit = wrap ? l->maxWidth - l->x - stylePtr->values.rMargin : INT_MAX / 2;
    int flags = stylePtr->values.wrapMode[0] == 'w' ? QV_MEASURE_WHOLE_WORDS : 0;
    /* a limit of 0 would measure without bound */
    int fit = limit <= 0 ? 0 : Qv_MeasureChars(stylePtr->values.font, chars, run, limit, flags, &width);
    if (fit == 0 && flags != 0 && l->x == 0 && limit > 0)
        fit = Qv_MeasureChars(stylePtr->values.font, chars, run, limit, 0, &width);
    if (fit == 0 && l->dlPtr->count == 0 && used == 0)
        fit = Qv_MeasureChars(stylePtr->values.font, chars, 1, INT_MAX / 2, 0, &width);
    if (fit < run) {
        /* the row is full: in word mode the blanks after the last word
         * stay on it; a space fits while a pixel of the row is left, and
         * takes the rest */
        if (flags != 0) {
            while (fit < run && chars[fit] == ' ') fit++;
        } else if (fit > 0 && chars[fit] == ' ' && width < limit) {
            fit++;
            width = limit;
        }
        l->done = 1;
    }
    chunkPtr->numChars = fit;
    chunkPtr->width = width;
    return fit;
}

/* The characters from chars (left of them in the segment) up to the next
 * tab or newline, or, on a wrapping row, a part of them that already
 * reaches past the row's end, with the blanks after it (a full row keeps
 * them): a long line is then laid out row by row in time that grows with
 * the row, not with the rest of the line. */
static int RunLength(RowLayout *l, QvTextStyle *stylePtr, const char *chars, int left, int wrap) {
    int limit = l->maxWidth - l->x - stylePtr->values.rMargin;
    for (int cap = 256;; cap = cap > INT_MAX / 2 ? INT_MAX : 2 * cap) {
        int end = cap < left ? cap : left, run = 0, width;
        while (run < end && chars[run] != '\t' && chars[run] != '\n') run++;
        if (run < end || end == left) return run;
        if (!wrap) continue;
        if (limit <= 0 || Qv_MeasureChars(stylePtr->values.font, chars, run, limit, 0, &width) < run) {
            while (run < left && chars[run] == ' ') run++;
            return run;
        }
    }
}

/* A tab (used characters of its segment placed before it): the tab
 * before it is aligned, and this one reaches its stop when left-aligned,
 * else takes a space until the text after it is known; on a full
 * wrapping row it takes what is left.  Sets the chunk's x and width. */
static void LayoutTab(RowLayout *l, QvTextStyle *stylePtr, int used, int wrap, QvTextChunk *chunkPtr) {
    if (l->tabChunk != NULL)
        l->x += AlignTabChunks(l->tabChunk, l->tabPos, l->tabAlign, wrap ? l->maxWidth : INT_MAX / 2);
    chunkPtr->x = l->x;
    TabStop(l->textPtr, stylePtr->values.tabArrayPtr, ++l->tabNumber, l->x, &l->tabPos, &l->tabAlign);
    int space = Qv_TextWidth(l->textPtr->font, " ", 1);
    int width = l->tabAlign == 0 && l->tabPos - l->x > space ? l->tabPos - l->x : space;
    if (wrap && l->x + width > l->maxWidth && l->dlPtr->count + used > 0)
        width = l->maxWidth - l->x > 0 ? l->maxWidth - l->x : 0;
    chunkPtr->width = width;
    l->tabChunk = chunkPtr;
}

/* The characters of a character segment from segOffset (at offset pos
 * of the line): chunks of runs, tabs and the newline, in the style of
 * its first character, until the row is done. */
static void LayoutCharSegment(RowLayout *l, QvTextSegment *s, const QvTextIndex *indexPtr, int pos, int segOffset) {
    QvTextStyle *stylePtr = StyleAt(l, indexPtr, pos + segOffset);
    if (l->lineStyle == NULL) {
        /* the row keeps it past its chunks, which may all go */
        l->lineStyle = stylePtr;
        stylePtr->refCount++;
    }
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(stylePtr->values.font, &fm);
    if (l->x == 0) l->x = l->firstRow ? stylePtr->values.lMargin1 : stylePtr->values.lMargin2;
    const char *chars = s->body.chars + segOffset;
    int left = s->size - segOffset, used = 0;
    int wrap = strcmp(stylePtr->values.wrapMode, "none") != 0;
    while (left > 0 && !l->done) {
        int run = RunLength(l, stylePtr, chars, left, wrap);
        QvTextChunk *chunkPtr = NewChunk(l->dlPtr, &l->lastPtr, &charChunkProcs);
        chunkPtr->stylePtr = stylePtr;
        stylePtr->refCount++;
        chunkPtr->x = l->x;
        chunkPtr->chars = (char *)Zel_MemAlloc(run + 1);
        if (run > 0) {
            run = LayoutCharRun(l, stylePtr, chars, run, used, wrap, chunkPtr);
        } else if (chars[0] == '\t') {
            /* no tab stops in a justified row: the tab takes no room */
            if (l->lineStyle->values.justify == QV_JUSTIFY_LEFT) LayoutTab(l, stylePtr, used, wrap, chunkPtr);
            run = 1;
        } else {
            run = 1; /* the newline: it ends the row and the line */
            l->done = 1;
            l->dlPtr->endsLine = 1;
        }
        chunkPtr->count = run;
        memcpy(chunkPtr->chars, chars, (size_t)run);
        l->x += chunkPtr->width;
        chars += run;
        left -= run;
        used += run;
        if (run == 0) { /* nothing fitted: the chunk goes */
            chunkPtr->stylePtr = NULL;
            stylePtr->refCount--;
        }
        if (fm.ascent - stylePtr->values.offset > l->ascent) l->ascent = fm.ascent - stylePtr->values.offset;
        if (fm.descent + stylePtr->values.offset > l->descent) l->descent = fm.descent + stylePtr->values.offset;
    }
    l->dlPtr->count += used;
    TextStyleRelease(l->textPtr, stylePtr);
}

/* The segment types' layout procedures: each lays out its segment, which
 * starts at offset pos of the index's line, on the row being built. */
void QvTextCharLayoutProc(QvTextRowLayout *l, QvTextSegment *s, const QvTextIndex *indexPtr, int pos) {
    LayoutCharSegment(l, s, indexPtr, pos, pos < indexPtr->charIndex ? indexPtr->charIndex - pos : 0);
}
/* Marks: the insertion cursor shows; other marks nothing. */
void QvTextMarkLayoutProc(QvTextRowLayout *l, QvTextSegment *s, const QvTextIndex *indexPtr, int pos) {
    if (s == l->textPtr->insertMarkPtr) LayoutCursor(l, indexPtr, pos);
}
/* Embedded images and windows. */
void QvTextEmbedLayoutProc(QvTextRowLayout *l, QvTextSegment *s, const QvTextIndex *indexPtr, int pos) {
    LayoutEmbedded(l, s, indexPtr, pos);
}

/* The row's height, baseline and spacing from what its chunks need (the
 * widget's font when nothing placed set them), the last tab aligned, and
 * the row moved by its justification. */
static void FinishRow(RowLayout *l) {
    QvTextDisplayLine *dlPtr = l->dlPtr;
    QvTextStyle *lineStyle = l->lineStyle;
    if (l->ascent == 0 && l->descent == 0) {
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(l->textPtr->font, &fm);
        l->ascent = fm.ascent;
        l->descent = fm.descent;
    }
    if (l->ascent + l->descent < l->minHeight) l->descent = l->minHeight - l->ascent;
    int lastRow = dlPtr->count == 0 || dlPtr->endsLine;
    int s1 = lineStyle != NULL ? lineStyle->values.spacing1 : l->textPtr->spacing1;
    int s2 = lineStyle != NULL ? lineStyle->values.spacing2 : l->textPtr->spacing2;
    int s3 = lineStyle != NULL ? lineStyle->values.spacing3 : l->textPtr->spacing3;
    dlPtr->spaceAbove = l->firstRow ? s1 : (s2 + 1) / 2;
    dlPtr->spaceBelow = lastRow ? s3 : s2 / 2;
    dlPtr->baseline = l->ascent + dlPtr->spaceAbove;
    dlPtr->height = l->ascent + l->descent + dlPtr->spaceAbove + dlPtr->spaceBelow;
    if (l->tabChunk != NULL) {
        int wraps = lineStyle == NULL || lineStyle->values.wrapMode[0] != 'n';
        l->x += AlignTabChunks(l->tabChunk, l->tabPos, l->tabAlign, wraps ? l->maxWidth : INT_MAX / 2);
    }
    dlPtr->length = l->x;
    if (lineStyle != NULL && lineStyle->values.justify != QV_JUSTIFY_LEFT && lineStyle->values.wrapMode[0] != 'n') {
        int slack = l->maxWidth - l->x;
        if (slack > 0) {
            int shift = lineStyle->values.justify == QV_JUSTIFY_RIGHT ? slack : slack / 2;
            for (QvTextChunk *c = dlPtr->chunkPtr; c != NULL; c = c->nextPtr) c->x += shift;
            dlPtr->length += shift;
        }
    }
}

/* The segment a row starting at the index begins its walk at, and its
 * offset: where the previous row laid out left off, with the tags there,
 * when that row ended at the index and no segment changed since; else
 * the line's first segment. */
static QvTextSegment *TakeResume(TextWidget *textPtr, RowLayout *l, const QvTextIndex *indexPtr, int *posPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (dInfoPtr->resume.linePtr != indexPtr->linePtr || dInfoPtr->resume.charIndex != indexPtr->charIndex ||
        dInfoPtr->resume.stamp != indexPtr->tree->stamp) {
        *posPtr = 0;
        return indexPtr->linePtr->segPtr;
    }
    dInfoPtr->resume.linePtr = NULL;
    l->tags = dInfoPtr->resume.tags;
    l->numTags = dInfoPtr->resume.numTags;
    l->tagSpace = dInfoPtr->resume.tagSpace;
    l->tagsKnown = dInfoPtr->resume.tagsKnown;
    l->scanPtr = dInfoPtr->resume.scanPtr;
    l->scanPos = dInfoPtr->resume.scanPos;
    dInfoPtr->resume.tags = NULL;
    *posPtr = dInfoPtr->resume.segPos;
    return dInfoPtr->resume.segPtr;
}

/* Notes where the row after the one laid out (which does not end its
 * line, and whose walk began at firstPtr, at firstPos) starts: the rows
 * of a long line are then laid out one after the other in time that
 * grows with each row's own segments, not with the line's.  The row's
 * tags go with it. */
static void NoteResume(TextWidget *textPtr, RowLayout *l, const QvTextIndex *indexPtr, QvTextSegment *firstPtr,
                       int firstPos) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    int next = indexPtr->charIndex + l->dlPtr->count, pos = firstPos;
    QvTextSegment *s = firstPtr;
    while (s != NULL && pos + s->size <= next && (s->size > 0 || pos < next)) pos += s->size, s = s->nextPtr;
    if (s == NULL) return;
    Zel_MemFree(dInfoPtr->resume.tags);
    dInfoPtr->resume.linePtr = indexPtr->linePtr;
    dInfoPtr->resume.charIndex = next;
    dInfoPtr->resume.segPtr = s;
    dInfoPtr->resume.segPos = pos;
    dInfoPtr->resume.tags = l->tags;
    dInfoPtr->resume.numTags = l->numTags;
    dInfoPtr->resume.tagSpace = l->tagSpace;
    dInfoPtr->resume.tagsKnown = l->tagsKnown;
    dInfoPtr->resume.scanPtr = l->scanPtr;
    dInfoPtr->resume.scanPos = l->scanPos;
    dInfoPtr->resume.stamp = indexPtr->tree->stamp;
    l->tags = NULL;
}

/* Lays out the row that begins at the index: walks the line's segments
 * from there, each laid out by its type's layout procedure (the cursor,
 * embedded images and windows, characters; other marks and toggles show
 * nothing), until the row is done; then drops the empty chunks after its
 * last character and finishes its height, spacing, tabs and
 * justification.  The row is the caller's, to free with FreeDLines. */
static QvTextDisplayLine *LayoutDLine(TextWidget *textPtr, const QvTextIndex *indexPtr) {
    RowLayout l;
    memset(&l, 0, sizeof l);
    l.textPtr = textPtr;
    l.dlPtr = (QvTextDisplayLine *)Zel_MemAlloc(sizeof(QvTextDisplayLine));
    l.dlPtr->index = *indexPtr;
    l.dlPtr->oldY = -1;
    l.dlPtr->serial = ++textPtr->dInfoPtr->lastSerial;
    if (l.dlPtr->serial == 0) l.dlPtr->serial = ++textPtr->dInfoPtr->lastSerial; /* 0 is no row */
    l.dlPtr->drawnAbove = l.dlPtr->drawnBelow = 0;
    l.firstRow = indexPtr->charIndex == 0;
    l.tabNumber = -1;
    l.maxWidth = textPtr->dInfoPtr->maxX - textPtr->dInfoPtr->x;
    int pos = 0;
    QvTextSegment *s = TakeResume(textPtr, &l, indexPtr, &pos), *firstPtr = NULL;
    int firstPos = 0;
    for (; s != NULL && !l.done; pos += s->size, s = s->nextPtr) {
        if (pos + s->size <= indexPtr->charIndex && (s->size > 0 || pos < indexPtr->charIndex)) continue;
        if (firstPtr == NULL) firstPtr = s, firstPos = pos;
        if (s->typePtr->layoutProc != NULL) s->typePtr->layoutProc(&l, s, indexPtr, pos);
    }
    if (!l.dlPtr->endsLine && firstPtr != NULL) NoteResume(textPtr, &l, indexPtr, firstPtr, firstPos);
    Zel_MemFree(l.tags);
    DropTrailingChunks(textPtr, l.dlPtr);
    FinishRow(&l);
    if (l.lineStyle != NULL) TextStyleRelease(textPtr, l.lineStyle);
    return l.dlPtr;
}

/* The index just after a row. */
static void IndexAfterRow(QvTextDisplayLine *dlPtr, QvTextIndex *indexPtr) {
    if (dlPtr->endsLine) {
        QvTextIndexForward(&dlPtr->index, dlPtr->count, indexPtr);
        return;
    }
    *indexPtr = dlPtr->index;
    indexPtr->charIndex += dlPtr->count;
}

/* 1 when the index lies on the artificial last line. */
static int OnLastLine(TextWidget *textPtr, const QvTextIndex *indexPtr) {
    return QvBTreeLineIndex(indexPtr->linePtr) >= QvBTreeLineCount(textPtr->tree);
}

/* The start of the row that holds the index. */
static void RowStart(TextWidget *textPtr, const QvTextIndex *indexPtr, QvTextIndex *startPtr) {
    QvTextIndex index = *indexPtr;
    index.charIndex = 0;
    for (;;) {
        QvTextDisplayLine *dlPtr = LayoutDLine(textPtr, &index);
        QvTextIndex next;
        IndexAfterRow(dlPtr, &next);
        int count = dlPtr->count;
        FreeDLines(textPtr, dlPtr);
        if (count == 0 || next.linePtr != index.linePtr || next.charIndex > indexPtr->charIndex) break;
        index = next;
    }
    *startPtr = index;
}

/* The text ended space pixels above the bottom of the window: rows before
 * the top are brought in at the top while they fit, the top index moves
 * up to the first of them and every row gets its y again.  Returns the
 * y below the last row. */
static int FillFromAbove(TextWidget *textPtr, int space) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    int lineNum = QvBTreeLineIndex(textPtr->topIndex.linePtr);
    int limit = textPtr->topIndex.charIndex; /* rows starting before it */
    if (limit == 0) {
        lineNum--;
        limit = INT_MAX;
    }
    for (; lineNum >= 0 && space > 0; lineNum--, limit = INT_MAX) {
        QvTextIndex index;
        QvTextMakeIndex(textPtr->tree, lineNum, 0, &index);
        QvTextDisplayLine *rows = NULL; /* the line's rows, lowest first */
        while (index.charIndex < limit) {
            QvTextDisplayLine *dlPtr = LayoutDLine(textPtr, &index);
            dlPtr->nextPtr = rows;
            rows = dlPtr;
            QvTextIndex next;
            IndexAfterRow(dlPtr, &next);
            if (dlPtr->count == 0 || next.linePtr != index.linePtr) break;
            index = next;
        }
        while (rows != NULL && space - rows->height >= 0) {
            QvTextDisplayLine *dlPtr = rows;
            rows = dlPtr->nextPtr;
            space -= dlPtr->height;
            dlPtr->nextPtr = dInfoPtr->dLinePtr;
            dInfoPtr->dLinePtr = dlPtr;
            if (dlPtr->length > dInfoPtr->maxLength) dInfoPtr->maxLength = dlPtr->length;
        }
        if (rows != NULL) {
            FreeDLines(textPtr, rows);
            break;
        }
    }
    if (dInfoPtr->dLinePtr != NULL) textPtr->topIndex = dInfoPtr->dLinePtr->index;
    int y = dInfoPtr->y;
    for (QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr; dlPtr != NULL; dlPtr = dlPtr->nextPtr) {
        if (y > dInfoPtr->maxY) Zel_Panic("Added too many new lines in UpdateDisplayInfo");
        dlPtr->y = y;
        y += dlPtr->height;
    }
    return y;
}

/* 1 when the row starts at the index. */
static int StartsAt(const QvTextDisplayLine *dlPtr, const QvTextIndex *indexPtr) {
    return dlPtr->index.linePtr == indexPtr->linePtr && dlPtr->index.charIndex == indexPtr->charIndex;
}

/* The kept row that starts at the index, taken off the kept list; NULL
 * when there is none. */
static QvTextDisplayLine *TakeKeptRow(QvTextDisplayLine **keptPtrPtr, const QvTextIndex *indexPtr) {
    for (QvTextDisplayLine **linkPtr = keptPtrPtr; *linkPtr != NULL; linkPtr = &(*linkPtr)->nextPtr) {
        QvTextDisplayLine *dlPtr = *linkPtr;
        if (!StartsAt(dlPtr, indexPtr)) continue;
        *linkPtr = dlPtr->nextPtr;
        dlPtr->nextPtr = NULL;
        return dlPtr;
    }
    return NULL;
}

/* The row from *cursorPtr on in a list that starts at the index, the
 * cursor moved past it; NULL, the cursor unchanged, when none does. */
static QvTextDisplayLine *FindRowFrom(QvTextDisplayLine **cursorPtr, const QvTextIndex *indexPtr) {
    for (QvTextDisplayLine *dlPtr = *cursorPtr; dlPtr != NULL; dlPtr = dlPtr->nextPtr) {
        if (!StartsAt(dlPtr, indexPtr)) continue;
        *cursorPtr = dlPtr->nextPtr;
        return dlPtr;
    }
    return NULL;
}

/* The width rows are laid out in: the window's (which must exist) less
 * the frame and the padding on both sides, at least 1. */
static int TextAreaWidth(TextWidget *textPtr) {
    int inset = textPtr->highlightWidth + textPtr->borderWidth + textPtr->padX;
    int width = textPtr->head.window->changes.width - 2 * inset;
    return width < 1 ? 1 : width;
}

/* The rows held, in text order, when each still is the layout of the
 * index it starts at (none stale, the text area as wide as when they were
 * laid out); NULL otherwise, and when the window has gone. */
static QvTextDisplayLine *ReusableRows(TextWidget *textPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (textPtr->head.window == NULL || (dInfoPtr->flags & ROWS_STALE)) return NULL;
    return TextAreaWidth(textPtr) == dInfoPtr->maxX - dInfoPtr->x ? dInfoPtr->dLinePtr : NULL;
}

/* Lays out the rows that fill the window from the top index, keeping the
 * rows that are still valid (those that start where a row is needed). */
static void UpdateDisplayInfo(TextWidget *textPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvWindow *win = textPtr->head.window;
    dInfoPtr->flags &= ~DINFO_OUT_OF_DATE;
    QvTextDisplayLine *keptPtr = ReusableRows(textPtr); /* rows still valid, in text order */
    if (keptPtr == NULL) FreeDLines(textPtr, dInfoPtr->dLinePtr);
    dInfoPtr->dLinePtr = NULL;
    dInfoPtr->flags &= ~ROWS_STALE;
    int inset = textPtr->highlightWidth + textPtr->borderWidth;
    dInfoPtr->x = inset + textPtr->padX;
    dInfoPtr->y = inset + textPtr->padY;
    dInfoPtr->maxX = dInfoPtr->x + TextAreaWidth(textPtr);
    dInfoPtr->maxY = win->changes.height - inset - textPtr->padY;
    if (dInfoPtr->maxY <= dInfoPtr->y) dInfoPtr->maxY = dInfoPtr->y + 1;
    int y = dInfoPtr->y;
    QvTextIndex index = textPtr->topIndex;
    QvTextDisplayLine **linkPtr = &dInfoPtr->dLinePtr;
    dInfoPtr->maxLength = 0;
    while (y < dInfoPtr->maxY && !OnLastLine(textPtr, &index)) {
        QvTextDisplayLine *dlPtr = TakeKeptRow(&keptPtr, &index);
        if (dlPtr == NULL) dlPtr = LayoutDLine(textPtr, &index);
        dlPtr->y = y;
        y += dlPtr->height;
        if (dlPtr->length > dInfoPtr->maxLength) dInfoPtr->maxLength = dlPtr->length;
        *linkPtr = dlPtr;
        linkPtr = &dlPtr->nextPtr;
        if (dlPtr->count == 0) break;
        IndexAfterRow(dlPtr, &index);
    }
    FreeDLines(textPtr, keptPtr);
    if (y < dInfoPtr->maxY) y = FillFromAbove(textPtr, dInfoPtr->maxY - y);
    dInfoPtr->topOfEof = y;
    /* the horizontal offset stays within what the rows need */
    int maxOffset = (dInfoPtr->maxLength - (dInfoPtr->maxX - dInfoPtr->x) + textPtr->charWidth - 1) /
                    textPtr->charWidth;
    if (dInfoPtr->newXOffset > maxOffset) dInfoPtr->newXOffset = maxOffset;
    if (dInfoPtr->newXOffset < 0) dInfoPtr->newXOffset = 0;
    dInfoPtr->curXOffset = dInfoPtr->newXOffset * textPtr->charWidth;
    textPtr->flags |= UPDATE_SCROLLBARS;
}

/* Lays the rows out when they are out of date. */
static void UpdateIfNeeded(TextWidget *textPtr) {
    if (textPtr->dInfoPtr->flags & DINFO_OUT_OF_DATE) UpdateDisplayInfo(textPtr);
}

/* Frees the rows, the queued redisplay and the display record. */
void QvTextFreeDisplayInfo(TextWidget *textPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    FreeDLines(textPtr, dInfoPtr->dLinePtr);
    if (dInfoPtr->flags & REDRAW_PENDING) Zel_CancelIdleCall(DisplayText, textPtr);
    Zel_DeleteHashTable(&dInfoPtr->styleTable); /* empty: every style went with its last chunk */
    Zel_MemFree(dInfoPtr->resume.tags);
    QvClassicScrollForget(&dInfoPtr->xHeard);
    QvClassicScrollForget(&dInfoPtr->yHeard);
    Zel_MemFree(dInfoPtr);
    textPtr->dInfoPtr = NULL;
}

/* ---- requests ---- */

/* Out of date, redraw queued: every change comes here. */
static void RequestRedisplay(TextWidget *textPtr, int flags) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    dInfoPtr->flags |= flags & ~KEEP_ROWS;
    /* rows out of date go at once: they point at lines and segments that
     * the change about to be made may free */
    if ((flags & DINFO_OUT_OF_DATE) && !(flags & KEEP_ROWS)) {
        if (dInfoPtr->flags & DRAWING) {
            dInfoPtr->flags |= ROWS_STALE;
        } else {
            FreeDLines(textPtr, dInfoPtr->dLinePtr);
            dInfoPtr->dLinePtr = NULL;
            dInfoPtr->flags &= ~ROWS_STALE;
        }
    }
    if (dInfoPtr->flags & REDRAW_PENDING) return;
    QvWindow *win = textPtr->head.window;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    dInfoPtr->flags |= REDRAW_PENDING;
    Zel_DoWhenIdle(DisplayText, textPtr);
}

/* Everything is laid out again; the next redisplay tells the scroll
 * commands the view when it is not the one they heard last (a command
 * that reconfigures the widget must not bring itself back for ever). */
void QvTextRelayout(TextWidget *textPtr) {
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | REPICK_NEEDED | REDRAW_ALL);
}
/* An area of the window is to be drawn again (an exposure, the blinking
 * cursor): it joins the damage the next redisplay draws. */
void QvTextRedrawArea(TextWidget *textPtr, int x, int y, int width, int height) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (width <= 0 || height <= 0) return;
    long long x1 = (long long)x + width, y1 = (long long)y + height;
    if (dInfoPtr->damageX0 >= dInfoPtr->damageX1) {
        dInfoPtr->damageX0 = x, dInfoPtr->damageY0 = y;
        dInfoPtr->damageX1 = x1 > INT_MAX ? INT_MAX : (int)x1, dInfoPtr->damageY1 = y1 > INT_MAX ? INT_MAX : (int)y1;
    } else {
        if (x < dInfoPtr->damageX0) dInfoPtr->damageX0 = x;
        if (y < dInfoPtr->damageY0) dInfoPtr->damageY0 = y;
        if (x1 > dInfoPtr->damageX1) dInfoPtr->damageX1 = x1 > INT_MAX ? INT_MAX : (int)x1;
        if (y1 > dInfoPtr->damageY1) dInfoPtr->damageY1 = y1 > INT_MAX ? INT_MAX : (int)y1;
    }
    RequestRedisplay(textPtr, 0);
}
/* Frees the rows of the text lines from index1's through index2's, before
 * a change of them: the others stay valid and are kept by the next
 * layout.  While the rows are drawn (or stale already) every row is to
 * go instead. */
static void FreeRowsOfLines(TextWidget *textPtr, const QvTextIndex *index1Ptr, const QvTextIndex *index2Ptr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (dInfoPtr->flags & (DRAWING | ROWS_STALE)) {
        RequestRedisplay(textPtr, DINFO_OUT_OF_DATE);
        return;
    }
    int first = QvBTreeLineIndex(index1Ptr->linePtr), last = QvBTreeLineIndex(index2Ptr->linePtr);
    for (QvTextDisplayLine **linkPtr = &dInfoPtr->dLinePtr; *linkPtr != NULL;) {
        QvTextDisplayLine *dlPtr = *linkPtr;
        int line = QvBTreeLineIndex(dlPtr->index.linePtr);
        if (line < first || line > last) {
            linkPtr = &dlPtr->nextPtr;
            continue;
        }
        *linkPtr = dlPtr->nextPtr;
        dlPtr->nextPtr = NULL;
        FreeDLines(textPtr, dlPtr);
    }
}

/* Characters between the indices are about to change: the rows of their
 * lines are laid out again. */
void QvTextRangeChanged(TextWidget *textPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr) {
    FreeRowsOfLines(textPtr, index1Ptr, index2Ptr);
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | REPICK_NEEDED | KEEP_ROWS);
}
/* The look of a tag's characters between the indices (NULL: from the
 * first row, to the end of the text) is about to change: the rows of the
 * lines holding characters that carry the tag (withTag 1) or lack it
 * (withTag 0) there are laid out again, the other rows stay.  Nothing is
 * requested when no shown character is concerned. */
void QvTextRedrawTagRange(TextWidget *textPtr, QvTextIndex *index1Ptr, QvTextIndex *index2Ptr, QvTextTag *tagPtr,
                          int withTag) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvTextDisplayLine *firstPtr = dInfoPtr->dLinePtr, *lastPtr = firstPtr;
    if (firstPtr == NULL || (dInfoPtr->flags & (DRAWING | ROWS_STALE))) {
        RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | REPICK_NEEDED);
        return;
    }
    while (lastPtr->nextPtr != NULL) lastPtr = lastPtr->nextPtr;
    int lastLine = QvBTreeLineIndex(lastPtr->index.linePtr);
    QvTextIndex start, end;
    start = index1Ptr == NULL || QvTextCompareIndices(&firstPtr->index, index1Ptr) > 0 ? firstPtr->index : *index1Ptr;
    if (index2Ptr == NULL)
        QvTextLastLineStart(textPtr, &end);
    else
        end = *index2Ptr;
    if (QvTextCompareIndices(&start, &end) >= 0) return;
    QvTextTagSearch search;
    QvBTreeTagSearchStart(&start, &end, tagPtr, &search);
    if (QvBTreeCharHasTag(&start, tagPtr) != withTag) {
        if (!QvBTreeNextTag(&search)) return;
        start = search.curIndex;
    }
    while (QvBTreeLineIndex(start.linePtr) <= lastLine) {
        int more = QvBTreeNextTag(&search);
        FreeRowsOfLines(textPtr, &start, more ? &search.curIndex : &end);
        if (!more || !QvBTreeNextTag(&search)) break;
        start = search.curIndex;
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | REPICK_NEEDED | KEEP_ROWS);
}
void QvTextScheduleRepick(TextWidget *textPtr) { RequestRedisplay(textPtr, REPICK_NEEDED); }

/* ---- drawing ---- */

/* Draws a chunk of a row whose top is at top in the drawable (the row's
 * own y in the window when drawn there) through its display procedure. */
static void DrawChunk(TextWidget *textPtr, Drawable drawable, QvTextDisplayLine *dlPtr, QvTextChunk *chunkPtr,
                      int top) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    int x = dInfoPtr->x + chunkPtr->x - dInfoPtr->curXOffset;
    chunkPtr->displayProc(textPtr, chunkPtr, x, top + dlPtr->spaceAbove,
                          dlPtr->height - dlPtr->spaceAbove - dlPtr->spaceBelow, dlPtr->baseline - dlPtr->spaceAbove,
                          drawable, dlPtr->y + dlPtr->spaceAbove);
}

/* ---- row backgrounds: runs of one background, bevels joined with the
 * rows above and below ---- */

/* 1 when two styles draw the same background (border, border width,
 * relief and background stipple). */
static int SameBackground(const QvTextStyle *a, const QvTextStyle *b) {
    if (a == NULL || b == NULL) return a == b;
    return a->values.border == b->values.border && a->values.borderWidth == b->values.borderWidth &&
           a->values.relief == b->values.relief && a->values.bgStipple == b->values.bgStipple;
}

/* 1 when a style draws bevels. */
static int Beveled(const QvTextStyle *stylePtr) {
    return stylePtr != NULL && stylePtr->values.border != NULL && stylePtr->values.relief != QV_RELIEF_FLAT &&
           stylePtr->values.borderWidth > 0;
}

/* A chunk's right end in row coordinates; the row's last chunk reaches at
 * least to the visible end. */
static int RightEnd(const QvTextChunk *chunkPtr, int visibleEnd) {
    int right = chunkPtr->x + chunkPtr->width;
    return chunkPtr->nextPtr == NULL && right < visibleEnd ? visibleEnd : right;
}

/* The geometry a row's background is drawn with. */
typedef struct RowFrame {
    TextWidget *textPtr;
    Pixmap pixmap;
    int xOffset;    /* window x of row x 0 */
    int visibleEnd; /* row x of the text area's right edge */
    int top;        /* the drawable's y of the row's top */
} RowFrame;

/* Pass 1: each run of chunks with one background is filled and gets its
 * side bevels; the first run reaches back to the row's left end, the last
 * to the visible end. */
static void FillRuns(RowFrame *f, QvTextDisplayLine *dlPtr) {
    QvWindow *win = f->textPtr->head.window;
    int left = 0;
    for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL && left < f->visibleEnd;
         chunkPtr = chunkPtr->nextPtr) {
        if (chunkPtr->nextPtr != NULL && SameBackground(chunkPtr->stylePtr, chunkPtr->nextPtr->stylePtr)) continue;
        int right = RightEnd(chunkPtr, f->visibleEnd);
        QvTextStyle *stylePtr = chunkPtr->stylePtr;
        if (stylePtr != NULL && stylePtr->bgGC != NULL && right > left) {
            XFillRectangle(f->textPtr->head.display, f->pixmap, stylePtr->bgGC, left + f->xOffset, f->top,
                           (unsigned)(right - left), (unsigned)dlPtr->height);
            if (Beveled(stylePtr)) {
                int bw = stylePtr->values.borderWidth;
                Qv_3DVerticalBevel(win, f->pixmap, stylePtr->values.border, left + f->xOffset, f->top, bw,
                                   dlPtr->height, 1, stylePtr->values.relief);
                Qv_3DVerticalBevel(win, f->pixmap, stylePtr->values.border, right - bw + f->xOffset, f->top, bw,
                                   dlPtr->height, 0, stylePtr->values.relief);
            }
        }
        left = right;
    }
}

/* The chunk of the other row that covers a position, walked left to
 * right: the chunk, its right end (the largest int for the row's last)
 * and its successor. */
typedef struct OtherCursor {
    QvTextChunk *chunkPtr, *nextPtr;
    int right;
} OtherCursor;

/* Steps the cursor to the next chunk of the other row. */
static void AdvanceOther(OtherCursor *o) {
    o->chunkPtr = o->nextPtr;
    if (o->chunkPtr == NULL) {
        o->right = INT_MAX;
        return;
    }
    o->nextPtr = o->chunkPtr->nextPtr;
    o->right = o->nextPtr == NULL ? INT_MAX : o->chunkPtr->x + o->chunkPtr->width;
}

/* Passes 2 and 3: the top (top 1) or bottom edge of a row, matched against
 * the row above or below (otherPtr, NULL for none): where the other row
 * carries the same background over the same columns no bevel is drawn,
 * and where the columns differ the edge turns with an L-shaped piece. */
static void DrawEdge(RowFrame *f, QvTextDisplayLine *dlPtr, QvTextDisplayLine *otherPtr, int top) {
    QvWindow *win = f->textPtr->head.window;
    QvTextChunk *k = dlPtr->chunkPtr;
    if (k == NULL) return;
    OtherCursor o = {NULL, NULL, INT_MAX};
    int left = 0, leftIn = top;
    if (otherPtr != NULL) {
        o.nextPtr = otherPtr->chunkPtr;
        o.right = 0;
        while (o.right <= left) AdvanceOther(&o); /* a row that runs out leaves the largest int */
    }
    int r = RightEnd(k, f->visibleEnd);
    while (left < f->visibleEnd) {
        QvTextStyle *stylePtr = k->stylePtr;
        int bw = stylePtr != NULL ? stylePtr->values.borderWidth : 0;
        int y = top ? f->top : f->top + dlPtr->height - bw;
        int matchLeft = o.chunkPtr != NULL && SameBackground(o.chunkPtr->stylePtr, stylePtr);
        if (r <= o.right) {
            if (k->nextPtr == NULL || !SameBackground(k->nextPtr->stylePtr, stylePtr)) {
                if (!matchLeft && Beveled(stylePtr) && r > left)
                    Qv_3DHorizontalBevel(win, f->pixmap, stylePtr->values.border, left + f->xOffset, y, r - left, bw,
                                         leftIn, top, top, stylePtr->values.relief);
                left = r;
                leftIn = top;
                if (r == o.right && o.chunkPtr != NULL) {
                    AdvanceOther(&o);
                    continue;
                }
            }
            k = k->nextPtr;
            if (k == NULL) break;
            r = RightEnd(k, f->visibleEnd);
            continue;
        }
        int matchRight = o.nextPtr != NULL && SameBackground(o.nextPtr->stylePtr, stylePtr);
        if (matchLeft && !matchRight) {
            if (Beveled(stylePtr))
                Qv_3DVerticalBevel(win, f->pixmap, stylePtr->values.border, o.right - bw + f->xOffset, y, bw, bw, 0,
                                   stylePtr->values.relief);
            left = o.right - bw;
            leftIn = !top;
        } else if (!matchLeft && matchRight && Beveled(stylePtr)) {
            Qv_3DVerticalBevel(win, f->pixmap, stylePtr->values.border, o.right + f->xOffset, y, bw, bw, 1,
                               stylePtr->values.relief);
            if (o.right + bw - left > 0)
                Qv_3DHorizontalBevel(win, f->pixmap, stylePtr->values.border, left + f->xOffset, y,
                                     o.right + bw - left, bw, leftIn, !top, top, stylePtr->values.relief);
        }
        AdvanceOther(&o);
    }
}

/* The background layer of a row whose top is at y top of the pixmap:
 * fills, side bevels, and the top and bottom edges joined with the rows
 * above and below. */
static void DrawLineBackground(TextWidget *textPtr, QvTextDisplayLine *dlPtr, QvTextDisplayLine *abovePtr,
                               Pixmap pixmap, int top) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    RowFrame f = {textPtr, pixmap, dInfoPtr->x - dInfoPtr->curXOffset,
                  dInfoPtr->curXOffset + (dInfoPtr->maxX - dInfoPtr->x), top};
    FillRuns(&f, dlPtr);
    DrawEdge(&f, dlPtr, abovePtr, 1);
    DrawEdge(&f, dlPtr, dlPtr->nextPtr, 0);
}

/* Places and maps the embedded windows of the rows, once the pixels are
 * in the window: mapping one runs its bindings, which may destroy the
 * text, so the window is looked at again before each.  The rows stay
 * while the caller draws (flag DRAWING). */
static void PlaceWindows(TextWidget *textPtr) {
    for (QvTextDisplayLine *dlPtr = textPtr->dInfoPtr->dLinePtr; dlPtr != NULL; dlPtr = dlPtr->nextPtr)
        for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr) {
            if (textPtr->head.window == NULL) return;
            if (IsWindowChunk(chunkPtr)) DrawChunk(textPtr, None, dlPtr, chunkPtr, dlPtr->y);
        }
}

/* ---- the redisplay's drawing: only what changed ---- */

/* A rectangle of the window, x1 and y1 past its right and bottom; empty
 * when x0 >= x1 or y0 >= y1. */
typedef struct Box {
    int x0, y0, x1, y1;
} Box;

static int BoxEmpty(const Box *b) { return b->x0 >= b->x1 || b->y0 >= b->y1; }
static void BoxIntersect(Box *a, const Box *b) {
    if (b->x0 > a->x0) a->x0 = b->x0;
    if (b->y0 > a->y0) a->y0 = b->y0;
    if (b->x1 < a->x1) a->x1 = b->x1;
    if (b->y1 < a->y1) a->y1 = b->y1;
}

/* a grows to hold b as well (an empty b adds nothing). */
static void BoxUnion(Box *a, const Box *b) {
    if (BoxEmpty(b)) return;
    if (BoxEmpty(a)) {
        *a = *b;
        return;
    }
    if (b->x0 < a->x0) a->x0 = b->x0;
    if (b->y0 < a->y0) a->y0 = b->y0;
    if (b->x1 > a->x1) a->x1 = b->x1;
    if (b->y1 > a->y1) a->y1 = b->y1;
}

/* The damage gathered since the last redisplay, taken. */
static Box TakeDamage(QvTextDisplayInfo *dInfoPtr) {
    Box b = {dInfoPtr->damageX0, dInfoPtr->damageY0, dInfoPtr->damageX1, dInfoPtr->damageY1};
    dInfoPtr->damageX0 = dInfoPtr->damageX1 = 0;
    return b;
}

/* Moves the rows whose pixels are in the window at another y with copies
 * inside the window, a band of rows moved alike at a time.  Rows whose
 * old pixels a copy covers are drawn afresh; what a copy could not bring
 * (parts of the window not shown) joins the damage. */
static void CopyMovedRows(TextWidget *textPtr, GC gc) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr;
    while (dlPtr != NULL) {
        if (dlPtr->oldY == -1 || dlPtr->oldY == dlPtr->y || dlPtr->oldY + dlPtr->height > dInfoPtr->maxY) {
            dlPtr = dlPtr->nextPtr;
            continue;
        }
        int srcY = dlPtr->oldY, dstY = dlPtr->y, offset = dstY - srcY, height = 0;
        for (; dlPtr != NULL && dlPtr->oldY != -1 && dlPtr->oldY + offset == dlPtr->y &&
               dlPtr->oldY + dlPtr->height <= dInfoPtr->maxY;
             dlPtr = dlPtr->nextPtr) {
            height += dlPtr->height;
            dlPtr->oldY = dlPtr->y;
        }
        if (height > dInfoPtr->maxY - dstY) height = dInfoPtr->maxY - dstY;
        if (height <= 0) continue;
        for (QvTextDisplayLine *p = dlPtr; p != NULL; p = p->nextPtr)
            if (p->oldY != -1 && p->oldY < dstY + height && p->oldY + p->height > dstY) p->oldY = -1;
        /* the pixels move inside a rectangle that holds both places */
        int top = srcY < dstY ? srcY : dstY, span = height + (offset < 0 ? -offset : offset);
        QvRegion damage = QvCreateRegion();
        if (QvScrollWindow(textPtr->head.window, gc, dInfoPtr->x, top, dInfoPtr->maxX - dInfoPtr->x, span, 0, offset,
                           damage)) {
            XRectangle box;
            QvClipBox(damage, &box);
            QvTextRedrawArea(textPtr, box.x, box.y, box.width, box.height);
        }
        QvDestroyRegion(damage);
    }
}

/* A row with a bevel joins it with the rows above and below: it is drawn
 * again when either neighbour is another row than it was drawn with. */
static void MarkRowsWithNewNeighbours(QvTextDisplayInfo *dInfoPtr) {
    QvTextDisplayLine *abovePtr = NULL;
    for (QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr; dlPtr != NULL; abovePtr = dlPtr, dlPtr = dlPtr->nextPtr) {
        unsigned above = abovePtr != NULL ? abovePtr->serial : 0;
        unsigned below = dlPtr->nextPtr != NULL ? dlPtr->nextPtr->serial : 0;
        if (dlPtr->oldY == -1 || (above == dlPtr->drawnAbove && below == dlPtr->drawnBelow)) continue;
        for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr)
            if (Beveled(chunkPtr->stylePtr)) {
                dlPtr->oldY = -1;
                break;
            }
    }
}

/* The part of the text area a row's pixels go to this time: all of its
 * band when it is new or moved without a copy, the damaged columns of its
 * band when damage meets it, else nothing (an empty box). */
static Box RowClip(QvTextDisplayInfo *dInfoPtr, QvTextDisplayLine *dlPtr, const Box *damage) {
    Box area = {dInfoPtr->x, dlPtr->y, dInfoPtr->maxX, dlPtr->y + dlPtr->height};
    if (area.y1 > dInfoPtr->maxY) area.y1 = dInfoPtr->maxY;
    if (dlPtr->oldY == dlPtr->y) {
        Box d = {damage->x0, area.y0, damage->x1, area.y1};
        if (BoxEmpty(damage) || damage->y0 >= area.y1 || damage->y1 <= area.y0) return Box{0, 0, 0, 0};
        BoxIntersect(&area, &d);
    }
    return area;
}

/* The pixels of one row drawn into the top of a pixmap as wide as the
 * window: the widget's background, the tags' backgrounds and bevels
 * (joined with the rows above and below), the chunks, then the cursor
 * (embedded windows are placed once the rows are in the window). */
static void DrawRowPixels(TextWidget *textPtr, QvTextDisplayLine *dlPtr, QvTextDisplayLine *abovePtr, Pixmap pixmap) {
    QvWindow *win = textPtr->head.window;
    Qv_Fill3DRectangle(win, pixmap, textPtr->border, 0, 0, win->changes.width, dlPtr->height, 0, QV_RELIEF_FLAT);
    DrawLineBackground(textPtr, dlPtr, abovePtr, pixmap, 0);
    for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr)
        if (!IsCursorChunk(chunkPtr) && !IsWindowChunk(chunkPtr)) DrawChunk(textPtr, pixmap, dlPtr, chunkPtr, 0);
    for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr)
        if (IsCursorChunk(chunkPtr)) DrawChunk(textPtr, pixmap, dlPtr, chunkPtr, 0);
}

/* Draws the rows that need it (RowClip) into target (the window, or a
 * buffer of its size) through one row pixmap; each drawn row records
 * where it is and its neighbours.  Returns the y below the last row. */
static int DrawRows(TextWidget *textPtr, Drawable target, GC gc, const Box *damage) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvWindow *win = textPtr->head.window;
    int tallest = 0, bottom = dInfoPtr->y;
    for (QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr; dlPtr != NULL && dlPtr->y < dInfoPtr->maxY;
         dlPtr = dlPtr->nextPtr) {
        Box clip = RowClip(dInfoPtr, dlPtr, damage);
        if (!BoxEmpty(&clip) && clip.y1 - dlPtr->y > tallest) tallest = clip.y1 - dlPtr->y;
    }
    Pixmap rowPixmap = tallest > 0 ? Qv_GetPixmap(textPtr->head.display, win->window, win->changes.width, tallest,
                                                  win->depth)
                                   : None;
    QvTextDisplayLine *abovePtr = NULL;
    for (QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr; dlPtr != NULL && dlPtr->y < dInfoPtr->maxY;
         abovePtr = dlPtr, dlPtr = dlPtr->nextPtr) {
        bottom = dlPtr->y + dlPtr->height < dInfoPtr->maxY ? dlPtr->y + dlPtr->height : dInfoPtr->maxY;
        Box clip = RowClip(dInfoPtr, dlPtr, damage);
        if (BoxEmpty(&clip)) continue;
        DrawRowPixels(textPtr, dlPtr, abovePtr, rowPixmap);
        XCopyArea(textPtr->head.display, rowPixmap, target, gc, clip.x0, clip.y0 - dlPtr->y,
                  (unsigned)(clip.x1 - clip.x0), (unsigned)(clip.y1 - clip.y0), clip.x0, clip.y0);
        dlPtr->oldY = dlPtr->y;
        dlPtr->drawnAbove = abovePtr != NULL ? abovePtr->serial : 0;
        dlPtr->drawnBelow = dlPtr->nextPtr != NULL ? dlPtr->nextPtr->serial : 0;
    }
    if (rowPixmap != None) Qv_FreePixmap(textPtr->head.display, rowPixmap);
    return bottom;
}

/* The frame around the text area, drawn into a buffer of the window's
 * size: the padding, the border, and the focus ring as FinishDisplay puts
 * the buffer in the window. */
static void DrawFrame(TextWidget *textPtr, Pixmap pixmap) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvWindow *win = textPtr->head.window;
    int h = textPtr->highlightWidth, W = win->changes.width, H = win->changes.height;
    int inset = h + textPtr->borderWidth;
    Qv_Fill3DRectangle(win, pixmap, textPtr->border, inset, inset, W - 2 * inset, textPtr->padY, 0, QV_RELIEF_FLAT);
    Qv_Fill3DRectangle(win, pixmap, textPtr->border, inset, dInfoPtr->maxY, W - 2 * inset, H - inset - dInfoPtr->maxY,
                       0, QV_RELIEF_FLAT);
    Qv_Fill3DRectangle(win, pixmap, textPtr->border, inset, inset, textPtr->padX, H - 2 * inset, 0, QV_RELIEF_FLAT);
    Qv_Fill3DRectangle(win, pixmap, textPtr->border, dInfoPtr->maxX, inset, W - inset - dInfoPtr->maxX, H - 2 * inset,
                       0, QV_RELIEF_FLAT);
    if (textPtr->borderWidth > 0)
        Qv_Draw3DRectangle(win, pixmap, textPtr->border, h, h, W - 2 * h, H - 2 * h, textPtr->borderWidth,
                           textPtr->relief);
}

/* Brings the window up to date with the rows, then places the embedded
 * windows; the caller holds the record.  Rows whose pixels are in the
 * window stay, or move there by a copy; new rows and damaged parts are
 * drawn.  A new frame, focus ring or horizontal offset, or damage outside
 * the text area, draws the whole window through a buffer instead. */
static void DrawText(TextWidget *textPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvWindow *win = textPtr->head.window;
    int focus = (textPtr->flags & GOT_FOCUS) != 0;
    Box area = {dInfoPtr->x, dInfoPtr->y, dInfoPtr->maxX, dInfoPtr->maxY};
    Box damage = TakeDamage(dInfoPtr), inside = damage;
    BoxIntersect(&inside, &area);
    int all = (dInfoPtr->flags & REDRAW_ALL) || dInfoPtr->drawnXOffset != dInfoPtr->curXOffset ||
              (textPtr->highlightWidth > 0 && focus != dInfoPtr->drawnFocus) ||
              (!BoxEmpty(&damage) && (inside.x0 != damage.x0 || inside.y0 != damage.y0 ||
                                      inside.x1 != damage.x1 || inside.y1 != damage.y1));
    dInfoPtr->flags &= ~REDRAW_ALL;
    XGCValues values;
    values.graphics_exposures = False;
    GC copyGC = Qv_GetGC(win, GCGraphicsExposures, &values);
    if (all) {
        for (QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr; dlPtr != NULL; dlPtr = dlPtr->nextPtr) dlPtr->oldY = -1;
        Pixmap pixmap = QvClassicBeginDisplay(&textPtr->head, textPtr->border);
        dInfoPtr->drawnBottom = DrawRows(textPtr, pixmap, copyGC, &damage);
        DrawFrame(textPtr, pixmap);
        QvClassicFinishDisplay(&textPtr->head, pixmap, textPtr->highlightWidth,
                               focus ? textPtr->highlightColor : textPtr->highlightBgColor, copyGC);
    } else {
        CopyMovedRows(textPtr, copyGC);
        Box more = TakeDamage(dInfoPtr); /* what the copies could not bring */
        BoxUnion(&inside, &more);
        BoxIntersect(&inside, &area);
        MarkRowsWithNewNeighbours(dInfoPtr);
        int bottom = DrawRows(textPtr, win->window, copyGC, &inside);
        /* below the rows: what they left and what was damaged there */
        int clearTo = dInfoPtr->drawnBottom;
        if (!BoxEmpty(&inside) && inside.y1 > clearTo) clearTo = inside.y1;
        if (clearTo > dInfoPtr->maxY) clearTo = dInfoPtr->maxY;
        if (clearTo > bottom)
            Qv_Fill3DRectangle(win, win->window, textPtr->border, dInfoPtr->x, bottom, dInfoPtr->maxX - dInfoPtr->x,
                               clearTo - bottom, 0, QV_RELIEF_FLAT);
        dInfoPtr->drawnBottom = bottom;
    }
    Qv_FreeGC(textPtr->head.display, copyGC);
    dInfoPtr->drawnXOffset = dInfoPtr->curXOffset;
    dInfoPtr->drawnFocus = focus;
    PlaceWindows(textPtr);
}

static void ReportXView(LangInterp *interp, TextWidget *textPtr, int report);
static void ReportYView(LangInterp *interp, TextWidget *textPtr, int report);

/* The idle redisplay: layout, the character under the pointer, the
 * scroll commands, then the pixels.  Bindings and scroll commands may
 * change or destroy the widget, so the record is held throughout and the
 * window looked at again after each. */
static void DisplayText(void *clientData) {
    TextWidget *textPtr = (TextWidget *)clientData;
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    dInfoPtr->flags &= ~REDRAW_PENDING;
    if (textPtr->head.window == NULL || !(textPtr->head.window->flags & QV_MAPPED)) return;
    Zel_Preserve(textPtr);
    UpdateIfNeeded(textPtr);
    if (dInfoPtr->flags & REPICK_NEEDED) {
        dInfoPtr->flags &= ~REPICK_NEEDED;
        TextPickCurrent(textPtr, &textPtr->pickEvent);
    }
    if (textPtr->head.window != NULL && (textPtr->flags & UPDATE_SCROLLBARS)) {
        textPtr->flags &= ~UPDATE_SCROLLBARS;
        if (textPtr->yScrollCmd != NULL) ReportYView(textPtr->head.interp, textPtr, 1);
        if (textPtr->head.window != NULL && textPtr->xScrollCmd != NULL) ReportXView(textPtr->head.interp, textPtr, 1);
    }
    if (textPtr->head.window != NULL && textPtr->dInfoPtr != NULL) {
        UpdateIfNeeded(textPtr); /* a callback may have changed the text */
        dInfoPtr->flags |= DRAWING;
        DrawText(textPtr);
        dInfoPtr->flags &= ~DRAWING;
    }
    Zel_Release(textPtr);
}

/* ---- the view ---- */

/* The start of the highest row whose top lies no more than distance
 * pixels above the bottom of the index's row. */
static void MeasureLinesUp(TextWidget *textPtr, const QvTextIndex *srcPtr, int distance, QvTextIndex *dstPtr) {
    int lineNum = QvBTreeLineIndex(srcPtr->linePtr);
    int limit = srcPtr->charIndex;
    QvTextIndex result = *srcPtr;
    int first = 1;
    for (; lineNum >= 0; lineNum--, limit = INT_MAX) {
        QvTextIndex index;
        QvTextMakeIndex(textPtr->tree, lineNum, 0, &index);
        QvTextDisplayLine *rows = NULL; /* lowest first */
        for (;;) {
            QvTextDisplayLine *dlPtr = LayoutDLine(textPtr, &index);
            dlPtr->nextPtr = rows;
            rows = dlPtr;
            QvTextIndex next;
            IndexAfterRow(dlPtr, &next);
            if (dlPtr->count == 0 || next.linePtr != index.linePtr || next.charIndex > limit) break;
            index = next;
        }
        for (QvTextDisplayLine *dlPtr = rows; dlPtr != NULL; dlPtr = dlPtr->nextPtr) {
            distance -= dlPtr->height;
            if (distance < 0) {
                *dstPtr = first ? dlPtr->index : result;
                FreeDLines(textPtr, rows);
                return;
            }
            result = dlPtr->index;
            first = 0;
        }
        FreeDLines(textPtr, rows);
    }
    QvTextMakeIndex(textPtr->tree, 0, 0, dstPtr);
}

/* The displayed row holding the index, or NULL. */
static QvTextDisplayLine *FindDLine(TextWidget *textPtr, const QvTextIndex *indexPtr) {
    for (QvTextDisplayLine *dlPtr = textPtr->dInfoPtr->dLinePtr; dlPtr != NULL; dlPtr = dlPtr->nextPtr) {
        if (dlPtr->index.linePtr != indexPtr->linePtr) continue;
        if (dlPtr->index.charIndex <= indexPtr->charIndex &&
            (indexPtr->charIndex < dlPtr->index.charIndex + dlPtr->count || dlPtr->count == 0))
            return dlPtr;
    }
    return NULL;
}

/* Puts the row of the index at the top (pickPlace 0), or brings the
 * index into view the least far (pickPlace 1): at the top or bottom when
 * near, else about the middle. */
void QvTextSetTopIndex(TextWidget *textPtr, QvTextIndex *indexPtr, int pickPlace) {
    QvTextIndex index = *indexPtr;
    if (OnLastLine(textPtr, &index)) QvTextIndexBackward(&index, 1, &index);
    if (!pickPlace) {
        if (index.charIndex == 0)
            textPtr->topIndex = index;
        else
            RowStart(textPtr, &index, &textPtr->topIndex);
        RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS | REPICK_NEEDED);
        return;
    }
    UpdateIfNeeded(textPtr);
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvTextDisplayLine *dlPtr = FindDLine(textPtr, &index);
    if (dlPtr != NULL && dlPtr->y + dlPtr->height <= dInfoPtr->maxY) return;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(textPtr->font, &fm);
    int height = dInfoPtr->maxY - dInfoPtr->y;
    int middle = (dInfoPtr->y + dInfoPtr->maxY + fm.linespace) / 2 - dInfoPtr->y;
    int close = (height / 3 > 3 * fm.linespace ? height / 3 : 3 * fm.linespace) + fm.linespace;
    QvTextIndex probe;
    if (QvTextCompareIndices(&index, &textPtr->topIndex) < 0) {
        MeasureLinesUp(textPtr, &textPtr->topIndex, close, &probe);
        if (QvTextCompareIndices(&probe, &index) <= 0)
            MeasureLinesUp(textPtr, &index, 0, &textPtr->topIndex);
        else
            MeasureLinesUp(textPtr, &index, middle, &textPtr->topIndex);
    } else {
        MeasureLinesUp(textPtr, &index, close, &probe);
        if (FindDLine(textPtr, &probe) != NULL)
            MeasureLinesUp(textPtr, &index, height, &textPtr->topIndex);
        else
            MeasureLinesUp(textPtr, &index, middle, &textPtr->topIndex);
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS | REPICK_NEEDED);
}

/* Moves the top index down past its row, which is read from the held
 * rows (*heldPtr, walked along in text order) or laid out when not held.
 * Returns the row's height; -1, the top unchanged, when the row after it
 * is the artificial last line. */
static int TopDownOneRow(TextWidget *textPtr, QvTextDisplayLine **heldPtr) {
    QvTextDisplayLine *dlPtr = FindRowFrom(heldPtr, &textPtr->topIndex), *laidPtr = NULL;
    if (dlPtr == NULL) dlPtr = laidPtr = LayoutDLine(textPtr, &textPtr->topIndex);
    QvTextIndex next;
    IndexAfterRow(dlPtr, &next);
    int height = dlPtr->height;
    FreeDLines(textPtr, laidPtr);
    if (OnLastLine(textPtr, &next)) return -1;
    textPtr->topIndex = next;
    return height;
}

/* Moves the top by rows: down for positive, up for negative. */
static void ScrollDisplayLines(TextWidget *textPtr, int rows) {
    if (rows < 0) {
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(textPtr->font, &fm);
        QvTextIndex index = textPtr->topIndex;
        for (; rows < 0; rows++) {
            if (index.charIndex == 0 && QvBTreeLineIndex(index.linePtr) == 0) break;
            QvTextIndex before;
            QvTextIndexBackward(&index, 1, &before);
            RowStart(textPtr, &before, &index);
        }
        textPtr->topIndex = index;
    } else {
        QvTextDisplayLine *heldPtr = ReusableRows(textPtr);
        for (; rows > 0; rows--)
            if (TopDownOneRow(textPtr, &heldPtr) < 0) break;
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS | REPICK_NEEDED);
}

/* The visible part as fractions of the text's lines. */
static void YViewFractions(TextWidget *textPtr, double *firstPtr, double *lastPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    double numLines = QvBTreeLineCount(textPtr->tree);
    QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr;
    if (dlPtr == NULL) {
        *firstPtr = 0;
        *lastPtr = 1;
        return;
    }
    *firstPtr = (QvBTreeLineIndex(dlPtr->index.linePtr) +
                 (double)dlPtr->index.charIndex / QvBTreeLineLength(dlPtr->index.linePtr)) / numLines;
    QvTextIndex end;
    for (;; dlPtr = dlPtr->nextPtr) {
        if (dlPtr->y + dlPtr->height > dInfoPtr->maxY) {
            end = dlPtr->index;
            break;
        }
        if (dlPtr->nextPtr == NULL) {
            end = dlPtr->index;
            end.charIndex += dlPtr->count;
            break;
        }
    }
    *lastPtr = (QvBTreeLineIndex(end.linePtr) + (double)end.charIndex / QvBTreeLineLength(end.linePtr)) / numLines;
}

/* The visible part as fractions of the longest row. */
static void XViewFractions(TextWidget *textPtr, double *firstPtr, double *lastPtr) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (dInfoPtr->maxLength <= 0) {
        *firstPtr = 0;
        *lastPtr = 1;
        return;
    }
    *firstPtr = (double)dInfoPtr->curXOffset / dInfoPtr->maxLength;
    *lastPtr = *firstPtr + (double)(dInfoPtr->maxX - dInfoPtr->x) / dInfoPtr->maxLength;
    if (*lastPtr > 1.0) *lastPtr = 1.0;
}

/* The fractions as the result (report 0) or to the scroll command when
 * it has not heard them last (report 1). */
static void ReportView(LangInterp *interp, TextWidget *textPtr, int report, int vertical) {
    double first, last;
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    if (vertical)
        YViewFractions(textPtr, &first, &last);
    else
        XViewFractions(textPtr, &first, &last);
    if (!report) {
        Zel_DoubleResults(interp, 2, 0, first, last);
        return;
    }
    LangCallback command = vertical ? textPtr->yScrollCmd : textPtr->xScrollCmd;
    if (!QvClassicScrollNews(vertical ? &dInfoPtr->yHeard : &dInfoPtr->xHeard, command, first, last)) return;
    QvClassicScrollNotify(&textPtr->head, command, first, last,
                          vertical ? "\n    (vertical scrolling command executed by text)"
                                   : "\n    (horizontal scrolling command executed by text)");
}

static void ReportXView(LangInterp *interp, TextWidget *textPtr, int report) { ReportView(interp, textPtr, report, 0); }
static void ReportYView(LangInterp *interp, TextWidget *textPtr, int report) { ReportView(interp, textPtr, report, 1); }

/* The index of the character nearest window x, y: above the rows the
 * first, below them the last row's last, right of a row its last. */
void QvTextPixelIndex(TextWidget *textPtr, int x, int y, QvTextIndex *indexPtr) {
    UpdateIfNeeded(textPtr);
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    QvTextDisplayLine *dlPtr = dInfoPtr->dLinePtr;
    if (dlPtr == NULL) {
        *indexPtr = textPtr->topIndex;
        return;
    }
    if (y < dInfoPtr->y) {
        y = dInfoPtr->y;
        x = dInfoPtr->x;
    }
    if (x >= dInfoPtr->maxX) x = dInfoPtr->maxX - 1;
    while (dlPtr->y + dlPtr->height <= y && dlPtr->nextPtr != NULL) dlPtr = dlPtr->nextPtr;
    if (dlPtr->y + dlPtr->height <= y) x = dInfoPtr->maxX - 1;
    if (x < dInfoPtr->x) x = dInfoPtr->x;
    *indexPtr = dlPtr->index;
    int rowX = x - dInfoPtr->x + dInfoPtr->curXOffset;
    for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr) {
        if (rowX < chunkPtr->x + chunkPtr->width || chunkPtr->nextPtr == NULL) {
            if (rowX >= chunkPtr->x + chunkPtr->width)
                indexPtr->charIndex += chunkPtr->count > 0 ? chunkPtr->count - 1 : 0;
            else
                indexPtr->charIndex += chunkPtr->measureProc != NULL && chunkPtr->count > 1
                                           ? chunkPtr->measureProc(chunkPtr, rowX - chunkPtr->x)
                                           : 0;
            return;
        }
        indexPtr->charIndex += chunkPtr->count;
    }
}

/* The displayed row and chunk of the character at an index, with the
 * character's box from the chunk's bbox procedure (x in row coordinates,
 * y in the window's); NULL when it is not shown. */
static QvTextChunk *FindChar(TextWidget *textPtr, QvTextIndex *indexPtr, QvTextDisplayLine **dlPtrPtr, int *xPtr,
                             int *yPtr, int *widthPtr, int *heightPtr) {
    UpdateIfNeeded(textPtr);
    QvTextDisplayLine *dlPtr = FindDLine(textPtr, indexPtr);
    if (dlPtr == NULL) return NULL;
    int offset = indexPtr->charIndex - dlPtr->index.charIndex;
    for (QvTextChunk *chunkPtr = dlPtr->chunkPtr; chunkPtr != NULL; chunkPtr = chunkPtr->nextPtr) {
        if (offset >= chunkPtr->count) {
            offset -= chunkPtr->count;
            continue;
        }
        *dlPtrPtr = dlPtr;
        chunkPtr->bboxProc(chunkPtr, offset, dlPtr->y + dlPtr->spaceAbove,
                           dlPtr->height - dlPtr->spaceAbove - dlPtr->spaceBelow, dlPtr->baseline - dlPtr->spaceAbove,
                           xPtr, yPtr, widthPtr, heightPtr);
        return chunkPtr;
    }
    return NULL;
}

/* The visible box of the character at the index in window coordinates:
 * 0, or -1 when no part of it is shown.  The row's last character
 * reaches the right edge of the text area. */
int QvTextCharBox(TextWidget *textPtr, QvTextIndex *indexPtr, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr) {
    QvTextDisplayLine *dlPtr;
    int x, y, width, height;
    if (FindChar(textPtr, indexPtr, &dlPtr, &x, &y, &width, &height) == NULL) return -1;
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    x += dInfoPtr->x - dInfoPtr->curXOffset;
    long long right = (long long)x + width;
    if (right > dInfoPtr->maxX) right = dInfoPtr->maxX;
    if (right <= dInfoPtr->x) return -1;
    if (x < dInfoPtr->x) x = dInfoPtr->x; /* partly scrolled off: the visible part */
    width = (int)right - x;
    if (y + height > dInfoPtr->maxY) height = dInfoPtr->maxY - y;
    if (width <= 0 || height <= 0) return -1;
    *xPtr = x;
    *yPtr = y;
    *widthPtr = width;
    *heightPtr = height;
    return 0;
}

int QvTextLineInfo(TextWidget *textPtr, QvTextIndex *indexPtr, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr,
                   int *basePtr) {
    UpdateIfNeeded(textPtr);
    QvTextDisplayLine *dlPtr = FindDLine(textPtr, indexPtr);
    if (dlPtr == NULL) return -1;
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    int firstX = dlPtr->chunkPtr != NULL ? dlPtr->chunkPtr->x : 0;
    *xPtr = dInfoPtr->x - dInfoPtr->curXOffset + firstX;
    *widthPtr = dlPtr->length - firstX;
    *yPtr = dlPtr->y;
    *heightPtr = dlPtr->y + dlPtr->height > dInfoPtr->maxY ? dInfoPtr->maxY - dlPtr->y : dlPtr->height;
    *basePtr = dlPtr->baseline;
    return 0;
}

/* ---- subcommands of the view ---- */

int TextSeeCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 3) return QvClassicWrongArgs(interp, argv, "see index");
    QvTextIndex index;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[2]), &index) != ZEL_OK) return ZEL_ERROR;
    if (OnLastLine(textPtr, &index)) QvTextIndexBackward(&index, 1, &index);
    QvTextSetTopIndex(textPtr, &index, 1);
    UpdateIfNeeded(textPtr);
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    int lineWidth = dInfoPtr->maxX - dInfoPtr->x;
    if (dInfoPtr->maxLength < lineWidth) return ZEL_OK;
    QvTextDisplayLine *dlPtr;
    int x, y, width, height;
    if (FindChar(textPtr, &index, &dlPtr, &x, &y, &width, &height) == NULL) return ZEL_OK;
    if (width > lineWidth) width = textPtr->charWidth;
    int cw = textPtr->charWidth, third = lineWidth / 3;
    int delta = x - dInfoPtr->curXOffset;
    if (delta < 0) {
        if (delta < -third)
            dInfoPtr->newXOffset = (x - lineWidth / 2) / cw;
        else
            dInfoPtr->newXOffset -= (-delta + cw - 1) / cw;
    } else {
        delta -= lineWidth - width;
        if (delta <= 0) return ZEL_OK;
        if (delta > third)
            dInfoPtr->newXOffset = (x - lineWidth / 2) / cw;
        else
            dInfoPtr->newXOffset += (delta + cw - 1) / cw;
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS);
    return ZEL_OK;
}

/* xview: the fractions, or moveto and scroll by units (characters) and
 * pages. */
int TextXviewCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    UpdateIfNeeded(textPtr);
    if (argc == 2) {
        ReportXView(interp, textPtr, 0);
        return ZEL_OK;
    }
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    double fraction;
    int count;
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO:
        if (fraction > 1.0) fraction = 1.0;
        if (fraction < 0.0) fraction = 0.0;
        dInfoPtr->newXOffset = (int)(fraction * dInfoPtr->maxLength / textPtr->charWidth + 0.5);
        break;
    case QV_SCROLL_PAGES: {
        int page = (dInfoPtr->maxX - dInfoPtr->x) / textPtr->charWidth - 2;
        if (page < 1) page = 1;
        dInfoPtr->newXOffset = QvClassicClampInt(dInfoPtr->newXOffset + (long long)page * count);
        break;
    }
    case QV_SCROLL_UNITS: dInfoPtr->newXOffset = QvClassicClampInt((long long)dInfoPtr->newXOffset + count); break;
    default: return ZEL_ERROR;
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS);
    return ZEL_OK;
}

/* yview moveto: the line and offset at a fraction of the text. */
static void MoveToFraction(TextWidget *textPtr, double fraction) {
    if (fraction > 1.0) fraction = 1.0;
    if (fraction < 0.0) fraction = 0.0;
    double lines = fraction * QvBTreeLineCount(textPtr->tree);
    int line = (int)lines;
    QvTextIndex index;
    QvTextMakeIndex(textPtr->tree, line, 0, &index);
    int length = QvBTreeLineLength(index.linePtr);
    int offset = (int)((lines - line) * length + 0.5);
    if (offset >= length)
        QvTextMakeIndex(textPtr->tree, line + 1, 0, &index);
    else
        index.charIndex = offset;
    QvTextSetTopIndex(textPtr, &index, 0);
}

/* Scrolls by pages (the window less two lines, at least one row); down
 * never past the last line. */
static void ScrollPages(TextWidget *textPtr, int count) {
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(textPtr->font, &fm);
    long long page = dInfoPtr->maxY - dInfoPtr->y - 2LL * fm.linespace;
    if (count < 0) {
        long long distance = -(long long)count * page + fm.linespace;
        QvTextIndex newTop;
        MeasureLinesUp(textPtr, &textPtr->topIndex, distance > INT_MAX ? INT_MAX : (int)distance, &newTop);
        if (QvTextCompareIndices(&newTop, &textPtr->topIndex) == 0) {
            ScrollDisplayLines(textPtr, -1);
            return;
        }
        textPtr->topIndex = newTop;
    } else {
        long long pixels = (long long)count * page;
        QvTextDisplayLine *heldPtr = ReusableRows(textPtr);
        do {
            int height = TopDownOneRow(textPtr, &heldPtr);
            if (height < 0) break;
            pixels -= height;
        } while (pixels > 0);
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS | REPICK_NEEDED);
}

/* yview: the fractions, a line number or index at the top (-pickplace:
 * into view), moveto, or scroll by units (rows) and pages. */
int TextYviewCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    UpdateIfNeeded(textPtr);
    if (argc == 2) {
        ReportYView(interp, textPtr, 0);
        return ZEL_OK;
    }
    int pickPlace = 0, at = 2;
    const char *word = LangValueToString(argv[2]);
    if (word[0] == '-' && strlen(word) >= 2 && strncmp(word, "-pickplace", strlen(word)) == 0) {
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "yview -pickplace lineNum|index");
        pickPlace = 1;
        at = 3;
    }
    if (argc == 3 || pickPlace) {
        const char *string = LangValueToString(argv[at]);
        int line;
        QvTextIndex index;
        if (strchr(string, '.') == NULL && Zel_ArgToInt(NULL, argv[at], &line) == ZEL_OK) {
            QvTextMakeIndex(textPtr->tree, line, 0, &index);
            QvTextSetTopIndex(textPtr, &index, 0);
            return ZEL_OK;
        }
        Zel_ResetResult(interp);
        if (QvTextParseIndex(interp, textPtr, string, &index) != ZEL_OK) return ZEL_ERROR;
        QvTextSetTopIndex(textPtr, &index, pickPlace);
        return ZEL_OK;
    }
    double fraction;
    int count;
    switch (Qv_GetScrollInfo(interp, argc, argv, &fraction, &count)) {
    case QV_SCROLL_MOVETO: MoveToFraction(textPtr, fraction); break;
    case QV_SCROLL_PAGES: ScrollPages(textPtr, count); break;
    case QV_SCROLL_UNITS: ScrollDisplayLines(textPtr, count); break;
    default: return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* scan mark and dragto: the view follows the pointer ten times as fast,
 * and stops at the ends with the mark moved along. */
int TextScanCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 5) return QvClassicWrongArgs(interp, argv, "scan mark|dragto x y");
    int x, y;
    if (Zel_ArgToInt(interp, argv[3], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[4], &y) != ZEL_OK) return ZEL_ERROR;
    QvTextDisplayInfo *dInfoPtr = textPtr->dInfoPtr;
    const char *word = LangValueToString(argv[2]);
    if (QvWordIsPrefix(word, "dragto", 1)) {
        int cw = textPtr->charWidth;
        long long newOffset = dInfoPtr->scanMarkIndex + (10LL * ((long long)dInfoPtr->scanMarkX - x)) / cw;
        int limit = 1 + (dInfoPtr->maxLength - (dInfoPtr->maxX - dInfoPtr->x) + cw - 1) / cw;
        if (newOffset < 0 || newOffset > limit) {
            newOffset = newOffset < 0 ? 0 : limit;
            dInfoPtr->scanMarkIndex = (int)newOffset;
            dInfoPtr->scanMarkX = x;
        }
        dInfoPtr->newXOffset = (int)newOffset;
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(textPtr->font, &fm);
        int total = QvClassicClampInt((10LL * ((long long)dInfoPtr->scanMarkY - y)) / fm.linespace);
        if (total != dInfoPtr->scanTotalScroll) {
            QvTextIndex oldTop = textPtr->topIndex;
            ScrollDisplayLines(textPtr, QvClassicClampInt((long long)total - dInfoPtr->scanTotalScroll));
            dInfoPtr->scanTotalScroll = total;
            if (QvTextCompareIndices(&oldTop, &textPtr->topIndex) == 0) {
                dInfoPtr->scanTotalScroll = 0;
                dInfoPtr->scanMarkY = y;
            }
        }
    } else if (QvWordIsPrefix(word, "mark", 1)) {
        dInfoPtr->scanMarkIndex = dInfoPtr->newXOffset;
        dInfoPtr->scanMarkX = x;
        dInfoPtr->scanTotalScroll = 0;
        dInfoPtr->scanMarkY = y;
    } else {
        Zel_AppendToResult(interp, "bad scan option \"", word, "\": must be mark or dragto", (char *)NULL);
        return ZEL_ERROR;
    }
    RequestRedisplay(textPtr, DINFO_OUT_OF_DATE | KEEP_ROWS);
    return ZEL_OK;
}
