/*
 * Text layouts: a string in one font broken into chunks of characters for
 * multi-line, wrapped, justified and tab-expanded display, and the queries
 * widgets make of displayed text: the character under a point, a
 * character's box, a point's distance from the text, a rectangle's overlap
 * with it, and the text as PostScript string lines.  Widths come from the
 * platform's measuring (Qv_MeasureChars), the same widths text is drawn in.
 *
 * A layout refers to its string and font; the caller keeps both alive
 * while the layout lives.
 */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "qvFont.h"
#include "qvResource.h"

#define NEWLINE_WIDTH 1000000000
#define PS_FLUSH 128

/* A run of characters on one line, or one tab or newline. */
typedef struct QvLayoutChunk {
    const char *start;
    int numChars;
    int numDisplayChars; /* -1 for a tab or newline chunk */
    int x, y;            /* y is the baseline */
    int totalWidth;      /* trailing blanks included */
    int displayWidth;
} QvLayoutChunk;

struct QvTextLayout {
    Qv_Font font;
    const char *string;
    int width;           /* widest line */
    int numChunks;
    QvLayoutChunk chunks[1]; /* numChunks of them */
};

/* The lengths of the lines made so far: 50 before anything is allocated. */
typedef struct LineLengths {
    int *lengths;
    int count, room;
    int initial[50];
} LineLengths;

static void AddLineLength(LineLengths *ll, int length) {
    if (ll->count == ll->room) {
        int *grown = (int *)Zel_MemAlloc(2L * ll->room * (long)sizeof(int));
        memcpy(grown, ll->lengths, (size_t)ll->count * sizeof(int));
        if (ll->lengths != ll->initial) Zel_MemFree(ll->lengths);
        ll->lengths = grown;
        ll->room *= 2;
    }
    ll->lengths[ll->count++] = length;
}

/* Appends a chunk {start, count, x, baseline, width newX - x}, doubling the
 * layout's room when it is full. */
static QvLayoutChunk *NewLayoutPiece(QvTextLayout **layoutPtr, int *maxPtr, const char *start, int numChars,
                                     int curX, int newX, int y) {
    QvTextLayout *layout = *layoutPtr;
    if (layout->numChunks == *maxPtr) {
        *maxPtr *= 2;
        long size = (long)sizeof(QvTextLayout) + (*maxPtr - 1) * (long)sizeof(QvLayoutChunk);
        layout = (QvTextLayout *)Zel_MemRealloc(layout, size);
        *layoutPtr = layout;
    }
    QvLayoutChunk *chunk = &layout->chunks[layout->numChunks++];
    chunk->start = start;
    chunk->numChars = numChars;
    chunk->numDisplayChars = numChars;
    chunk->x = curX;
    chunk->y = y;
    chunk->totalWidth = newX - curX;
    chunk->displayWidth = newX - curX;
    return chunk;
}

static int IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/* Is c a character the flags make a line or tab break? */
static int IsSpecial(int c, int flags) {
    if (!(flags & QV_LAYOUT_IGNORE_NEWLINES) && (c == '\n' || c == '\r')) return 1;
    return !(flags & QV_LAYOUT_IGNORE_TABS) && c == '\t';
}

/* A tab or newline chunk? (The empty chunk after a final newline is a
 * newline chunk too.) */
static int IsNewlineChunk(const QvLayoutChunk *chunk) {
    return chunk->numDisplayChars < 0 && (chunk->numChars == 0 || chunk->start[0] != '\t');
}

/*
 * Lays out numChars bytes (-1: all) of string in the font, wrapping lines
 * at wrapLength pixels (0 or less: only at newlines), each line justified
 * (QV_JUSTIFY_*) within the widest; flags may hold QV_LAYOUT_IGNORE_TABS
 * and QV_LAYOUT_IGNORE_NEWLINES.  *widthPtr and *heightPtr (either may be
 * NULL) receive the layout's size.  Free the layout with Qv_FreeTextLayout.
 */
Qv_TextLayout Qv_ComputeTextLayout(Qv_Font font, const char *string, int numChars, int wrapLength, int justify,
                                   int flags, int *widthPtr, int *heightPtr) {
    if (numChars < 0) numChars = (int)strlen(string);
    int maxChunks = 1;
    QvTextLayout *layout = (QvTextLayout *)Zel_MemAlloc(sizeof(QvTextLayout));
    layout->font = font;
    layout->string = string;
    int ascent = font->fm.ascent, lineHeight = font->fm.ascent + font->fm.descent;
    int baseline = ascent, maxWidth = 0, curX = 0, newX;
    LineLengths ll;
    ll.lengths = ll.initial;
    ll.count = 0;
    ll.room = 50;
    flags &= QV_LAYOUT_IGNORE_TABS | QV_LAYOUT_IGNORE_NEWLINES;
    flags |= QV_MEASURE_WHOLE_WORDS | QV_MEASURE_AT_LEAST_ONE;
    const char *end = string + numChars;
    const char *special = string; /* the next tab or newline from start on: found once, not per line */
    for (const char *start = string; start < end;) {
        if (special < start) special = start;
        while (special < end && !IsSpecial((unsigned char)*special, flags)) special++;
        QvLayoutChunk *chunk = NULL;
        if (start < special && !(wrapLength > 0 && curX >= wrapLength)) {
            int n = Qv_MeasureChars(font, start, (int)(special - start), wrapLength > 0 ? wrapLength - curX : -1,
                                    flags, &newX);
            newX += curX;
            flags &= ~QV_MEASURE_AT_LEAST_ONE;
            if (n > 0) {
                chunk = NewLayoutPiece(&layout, &maxChunks, start, n, curX, newX, baseline);
                start += n;
                curX = newX;
            }
        }
        int endLine = 0;
        if (start == special && special < end) {
            chunk = NULL;
            if (*special == '\t') {
                newX = curX + font->tabWidth;
                newX -= newX % font->tabWidth;
                NewLayoutPiece(&layout, &maxChunks, start, 1, curX, newX, baseline)->numDisplayChars = -1;
                start++;
                if (start < end && (wrapLength <= 0 || newX <= wrapLength)) {
                    curX = newX;
                    flags &= ~QV_MEASURE_AT_LEAST_ONE;
                    continue;
                }
            } else {
                NewLayoutPiece(&layout, &maxChunks, start, 1, curX, NEWLINE_WIDTH, baseline)->numDisplayChars = -1;
                start++;
                endLine = 1;
            }
        }
        if (!endLine) {
            const char *p = start;
            while (p < end && IsBlank((unsigned char)*p) && !IsSpecial((unsigned char)*p, flags)) p++;
            if (chunk != NULL) {
                int blanks;
                int n = Qv_MeasureChars(font, start, (int)(p - start), -1, 0, &blanks);
                chunk->numChars += n;
                chunk->totalWidth = curX - chunk->x + blanks;
            }
            start = p;
        }
        flags |= QV_MEASURE_AT_LEAST_ONE;
        if (curX > maxWidth) maxWidth = curX;
        AddLineLength(&ll, curX);
        curX = 0;
        baseline += lineHeight;
    }
    if (layout->numChunks > 0 && !(flags & QV_LAYOUT_IGNORE_NEWLINES)) {
        QvLayoutChunk *last = &layout->chunks[layout->numChunks - 1];
        if (last->numDisplayChars < 0 && last->start[0] != '\t') {
            NewLayoutPiece(&layout, &maxChunks, end, 0, curX, NEWLINE_WIDTH, baseline)->numDisplayChars = -1;
            AddLineLength(&ll, curX);
            baseline += lineHeight;
        }
    }
    layout->width = maxWidth;
    int height = baseline - ascent;
    if (layout->numChunks == 0) {
        QvLayoutChunk *chunk = NewLayoutPiece(&layout, &maxChunks, string, 0, 0, 0, ascent);
        chunk->numDisplayChars = -1;
        height = lineHeight;
    } else if (justify == QV_JUSTIFY_CENTER || justify == QV_JUSTIFY_RIGHT) {
        for (int i = 0; i < layout->numChunks; i++) {
            QvLayoutChunk *chunk = &layout->chunks[i];
            int line = lineHeight > 0 ? (chunk->y - ascent) / lineHeight : 0;
            int extra = line < ll.count ? maxWidth - ll.lengths[line] : 0;
            chunk->x += justify == QV_JUSTIFY_CENTER ? extra / 2 : extra;
        }
    }
    if (ll.lengths != ll.initial) Zel_MemFree(ll.lengths);
    if (widthPtr) *widthPtr = maxWidth;
    if (heightPtr) *heightPtr = height;
    return layout;
}

/* Frees a layout (NULL is ignored); its string and font stay. */
void Qv_FreeTextLayout(Qv_TextLayout layout) { Zel_MemFree(layout); }

/*
 * Draws characters firstChar .. lastChar - 1 (lastChar < 0: to the end) of
 * the layout with its top-left corner at (x, y).
 */
void Qv_DrawTextLayout(Display *display, Drawable drawable, GC gc, Qv_TextLayout layout, int x, int y, int firstChar,
                       int lastChar) {
    if (lastChar < 0) lastChar = 100000000;
    for (int i = 0; i < layout->numChunks; i++) {
        const QvLayoutChunk *chunk = &layout->chunks[i];
        if (chunk->numDisplayChars > 0 && firstChar < chunk->numDisplayChars) {
            int first = firstChar > 0 ? firstChar : 0, drawX = 0;
            if (first > 0) Qv_MeasureChars(layout->font, chunk->start, first, -1, 0, &drawX);
            int last = lastChar < chunk->numDisplayChars ? lastChar : chunk->numDisplayChars;
            if (last > first)
                Qv_DrawChars(display, drawable, gc, layout->font, chunk->start + first, last - first,
                             x + chunk->x + drawX, y + chunk->y);
        }
        firstChar -= chunk->numChars;
        lastChar -= chunk->numChars;
        if (lastChar <= 0) break;
    }
}

/* Fills the font's underline below character underline of the layout drawn
 * at (x, y); nothing when there is no such character or it has no width. */
void Qv_UnderlineTextLayout(Display *display, Drawable drawable, GC gc, Qv_TextLayout layout, int x, int y,
                            int underline) {
    int cx, cy, width, height;
    if (!Qv_CharBbox(layout, underline, &cx, &cy, &width, &height) || width == 0) return;
    Qv_Font font = layout->font;
    XFillRectangle(display, drawable, gc, x + cx, y + cy + font->fm.ascent + font->underlinePos, (unsigned)width,
                   (unsigned)font->underlineHeight);
}

/*
 * The index of the character nearest to (x, y), relative to the layout's
 * top-left corner: left of a line its first character, right of it the one
 * after its last (or its last, when another line follows), above the text
 * 0, below it the length of the text.
 */
int Qv_PointToChar(Qv_TextLayout layout, int x, int y) {
    if (y < 0) return 0;
    int descent = layout->font->fm.descent;
    const QvLayoutChunk *chunk = layout->chunks, *last = chunk;
    const QvLayoutChunk *limit = layout->chunks + layout->numChunks;
    for (; chunk < limit; chunk++) {
        int baseline = chunk->y;
        if (y >= baseline + descent) {
            last = chunk;
            continue;
        }
        if (x < chunk->x) return (int)(chunk->start - layout->string);
        if (x >= layout->width) x = INT_MAX;
        for (last = chunk; chunk < limit && chunk->y == baseline; last = chunk++) {
            if (x >= chunk->x + chunk->totalWidth) continue;
            if (chunk->numDisplayChars < 0) return (int)(chunk->start - layout->string);
            int dummy;
            int n = Qv_MeasureChars(layout->font, chunk->start, chunk->numChars, x + 1 - chunk->x,
                                    QV_MEASURE_PARTIAL_OK, &dummy);
            return (int)(chunk->start + n - 1 - layout->string);
        }
        int after = (int)(last->start + last->numChars - layout->string);
        return chunk < limit ? after - 1 : after;
    }
    return (int)(last->start + last->numChars - layout->string);
}

/*
 * The box of the character at index, relative to the layout's corner (any
 * output may be NULL), clipped to the layout's width; index equal to the
 * length gives a zero-width box after the last character.  Returns 1, or 0
 * when index is negative or beyond that.
 */
int Qv_CharBbox(Qv_TextLayout layout, int index, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr) {
    if (index < 0) return 0;
    Qv_Font font = layout->font;
    const QvLayoutChunk *chunk = layout->chunks;
    int x = 0, w = 0, i;
    for (i = 0; i < layout->numChunks; i++, chunk++) {
        if (chunk->numDisplayChars < 0) {
            if (index == 0) {
                x = chunk->x;
                w = chunk->totalWidth;
                break;
            }
        } else if (index < chunk->numChars) {
            Qv_MeasureChars(font, chunk->start, index, -1, 0, &x);
            x += chunk->x;
            Qv_MeasureChars(font, chunk->start + index, 1, -1, 0, &w);
            break;
        }
        index -= chunk->numChars;
    }
    if (i == layout->numChunks) {
        if (index != 0) return 0;
        chunk--;
        x = chunk->x + chunk->totalWidth;
        w = 0;
    }
    if (x > layout->width) x = layout->width;
    if (x + w > layout->width) w = layout->width - x;
    if (xPtr) *xPtr = x;
    if (yPtr) *yPtr = chunk->y - font->fm.ascent;
    if (widthPtr) *widthPtr = w;
    if (heightPtr) *heightPtr = font->fm.ascent + font->fm.descent;
    return 1;
}

/* The distance of v from [low, high): 0 inside, else counted to the far
 * edge + 1 on the high side. */
static long long Outside(long long v, long long low, long long high) {
    return v < low ? low - v : v >= high ? v - high + 1 : 0;
}

/* The distance in pixels from (x, y) to the nearest displayed character;
 * 0 inside one. */
int Qv_DistanceToTextLayout(Qv_TextLayout layout, int x, int y) {
    int ascent = layout->font->fm.ascent, descent = layout->font->fm.descent;
    int best = 0, found = 0;
    for (int i = 0; i < layout->numChunks; i++) {
        const QvLayoutChunk *chunk = &layout->chunks[i];
        if (IsNewlineChunk(chunk)) continue;
        /* in 64 bits and held to the int range: a point far out is far */
        long long dx = Outside(x, chunk->x, (long long)chunk->x + chunk->displayWidth);
        long long dy = Outside(y, (long long)chunk->y - ascent, (long long)chunk->y + descent);
        if (dx == 0 && dy == 0) return 0;
        double far = hypot((double)dx, (double)dy);
        int distance = far >= (double)INT_MAX ? INT_MAX : (int)far;
        if (!found || distance < best) best = distance;
        found = 1;
    }
    return best;
}

/* 1 when the rectangle holds every displayed chunk, -1 when it touches
 * none, 0 otherwise. */
int Qv_IntersectTextLayout(Qv_TextLayout layout, int x, int y, int width, int height) {
    int ascent = layout->font->fm.ascent, descent = layout->font->fm.descent;
    long long right = (long long)x + width, bottom = (long long)y + height; /* no sum wraps */
    int result = 0;
    for (int i = 0; i < layout->numChunks; i++) {
        const QvLayoutChunk *chunk = &layout->chunks[i];
        if (IsNewlineChunk(chunk)) continue;
        long long left = chunk->x, top = (long long)chunk->y - ascent;
        long long cright = left + chunk->displayWidth, cbottom = (long long)chunk->y + descent;
        int state;
        if (right < left || x >= cright || bottom < top || y >= cbottom) state = -1;
        else if (left >= x && cright < right && top >= y && cbottom < bottom) state = 1;
        else return 0;
        if (result != 0 && state != result) return 0;
        result = state;
    }
    return result;
}

/* Flushes the PostScript buffer into the result. */
static void FlushPs(LangInterp *interp, char *buffer, int *used) {
    buffer[*used] = '\0';
    Zel_AppendToResult(interp, buffer, NULL);
    *used = 0;
}

/*
 * Appends the layout's lines to the result as PostScript strings: "(",
 * each line's characters, ")" and a newline between lines; parentheses,
 * backslashes and bytes outside 32..126 as backslash and three octal
 * digits, a tab as backslash and t.
 */
void Qv_TextLayoutToPostscript(LangInterp *interp, Qv_TextLayout layout) {
    char buffer[PS_FLUSH + 32];
    int used = 0;
    buffer[used++] = '(';
    int baseline = layout->chunks[0].y;
    for (int i = 0; i < layout->numChunks; i++) {
        const QvLayoutChunk *chunk = &layout->chunks[i];
        if (chunk->y != baseline) {
            memcpy(buffer + used, ")\n(", 3);
            used += 3;
            baseline = chunk->y;
        }
        if (chunk->numDisplayChars < 0) {
            if (chunk->numChars > 0 && chunk->start[0] == '\t') {
                buffer[used++] = '\\';
                buffer[used++] = 't';
            }
        } else {
            for (int k = 0; k < chunk->numDisplayChars; k++) {
                unsigned char c = (unsigned char)chunk->start[k];
                if (c == '(' || c == ')' || c == '\\' || c < 32 || c > 126)
                    used += snprintf(buffer + used, 8, "\\%03o", c);
                else
                    buffer[used++] = (char)c;
                if (used >= PS_FLUSH) FlushPs(interp, buffer, &used);
            }
        }
        if (used >= PS_FLUSH) FlushPs(interp, buffer, &used);
    }
    buffer[used++] = ')';
    buffer[used++] = '\n';
    FlushPs(interp, buffer, &used);
}
