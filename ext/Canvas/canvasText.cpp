/*
 * The item type "text": a string of one font at a point, broken into
 * lines at newlines and an optional wrap width, anchored and justified,
 * laid out, measured and drawn by the core's text layouts.  It is the one
 * type with the text procedures, so it takes the focus, shows the
 * insertion cursor, is edited and holds the selection, whose indices it
 * keeps in the canvas's shared QvCanvasTextInfo as its text changes.
 */
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include "canvasInt.h"

typedef struct TextItem {
    QvCanvasItem header;
    QvCanvasTextInfo *textInfoPtr;
    double x, y;                     /* the positioning point */
    int insertPos;                   /* the character the cursor precedes */
    int anchor;
    XColor *color;                   /* -fill */
    Qv_Font font;
    int justify;
    Pixmap stipple;
    char *text;                      /* -text */
    int width;                       /* wrap length; 0: none */
    int numChars;
    Qv_TextLayout textLayout;
    int leftEdge, rightEdge;         /* canvas x of the layout's edges */
    GC gc, selTextGC, cursorOffGC;
} TextItem;

#define X(field) ((int)offsetof(TextItem, field))

static Qv_ConfigSpec TextItemConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", NULL, NULL, "center", X(anchor), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_COLOR, "-fill", NULL, NULL, "black", X(color), 0, NULL},
    {QV_OPT_FONT, "-font", NULL, NULL, "10.Courier", X(font), 0, NULL},
    {QV_OPT_JUSTIFY, "-justify", NULL, NULL, "left", X(justify), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BITMAP, "-stipple", NULL, NULL, NULL, X(stipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_STRING, "-text", NULL, NULL, "", X(text), 0, NULL},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "0", X(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Lays the text out again and sets the box: the layout placed by the
 * anchor, widened by the cursor's and the selection's bevel. */
static void TextItemComputeBbox(CanvasWidget *canvas, TextItem *t) {
    int width = 0, height = 0;
    Qv_FreeTextLayout(t->textLayout);
    t->textLayout = Qv_ComputeTextLayout(t->font, t->text != NULL ? t->text : "", t->numChars, t->width, t->justify,
                                         0, &width, &height);
    int leftX = CanvasBoxCoord(t->x + 0.5), topY = CanvasBoxCoord(t->y + 0.5);
    switch (t->anchor) {
    case QV_ANCHOR_E: case QV_ANCHOR_W: case QV_ANCHOR_CENTER: topY -= height / 2; break;
    case QV_ANCHOR_SE: case QV_ANCHOR_S: case QV_ANCHOR_SW: topY -= height; break;
    default: break;
    }
    switch (t->anchor) {
    case QV_ANCHOR_N: case QV_ANCHOR_S: case QV_ANCHOR_CENTER: leftX -= width / 2; break;
    case QV_ANCHOR_NE: case QV_ANCHOR_E: case QV_ANCHOR_SE: leftX -= width; break;
    default: break;
    }
    t->leftEdge = leftX;
    t->rightEdge = leftX + width;
    long long pad = ((long long)canvas->textInfo.insertWidth + 1) / 2;
    if (canvas->textInfo.selBorderWidth > pad) pad = canvas->textInfo.selBorderWidth;
    t->header.x1 = CanvasBoxCoord((double)leftX - (double)pad);
    t->header.y1 = topY;
    t->header.x2 = CanvasBoxCoord((double)leftX + width + (double)pad);
    t->header.y2 = CanvasBoxCoord((double)topY + height);
}

/* A GC for the text in pixel, or the old one replaced by NULL. */
static GC TextGC(CanvasWidget *canvas, TextItem *t, unsigned long pixel, GC old) {
    XGCValues gcValues;
    unsigned long mask = GCForeground | GCFont;
    gcValues.foreground = pixel;
    gcValues.font = Qv_FontId(t->font);
    if (t->stipple != None) {
        gcValues.fill_style = FillStippled;
        gcValues.stipple = t->stipple;
        mask |= GCFillStyle | GCStipple;
    }
    GC gc = Qv_GetGC(canvas->head.window, mask, &gcValues);
    if (old != NULL) Qv_FreeGC(canvas->head.display, old);
    return gc;
}

/* Releases a GC field. */
static void DropGC(Display *display, GC *gcPtr) {
    if (*gcPtr != NULL) Qv_FreeGC(display, *gcPtr);
    *gcPtr = NULL;
}

/* The text's configure procedure: GCs, the character count, the selection
 * and cursor held inside the text, the layout and the box, all re-derived
 * also after a failure, so that the count always matches the text. */
static int TextItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                             int flags) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    Display *display = canvas->head.display;
    int result = Qv_ConfigureWidget(interp, canvas->head.window, TextItemConfigSpecs, argc, argv, (char *)t, flags);
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    if (t->font == NULL) return ZEL_ERROR; /* a creation that failed before the font was set: deleted next */
    if (t->color != NULL && t->font != NULL) {
        t->gc = TextGC(canvas, t, t->color->pixel, t->gc);
        t->selTextGC = TextGC(canvas, t, info->selFgColorPtr != NULL ? info->selFgColorPtr->pixel : t->color->pixel,
                              t->selTextGC);
    } else {
        DropGC(display, &t->gc);
        DropGC(display, &t->selTextGC);
    }
    DropGC(display, &t->cursorOffGC);
    if (info->insertBorder != NULL && info->selBorder != NULL &&
        Qv_3DBorderColor(info->insertBorder)->pixel == Qv_3DBorderColor(info->selBorder)->pixel) {
        Screen *screen = ScreenOfDisplay(display, canvas->head.window->screenNum);
        XGCValues gcValues;
        gcValues.foreground = BlackPixelOfScreen(screen);
        if (Qv_3DBorderColor(info->insertBorder)->pixel == gcValues.foreground)
            gcValues.foreground = WhitePixelOfScreen(screen);
        t->cursorOffGC = Qv_GetGC(canvas->head.window, GCForeground, &gcValues);
    }
    t->numChars = t->text != NULL ? (int)strlen(t->text) : 0;
    if (info->selItemPtr == item) {
        if (info->selectFirst >= t->numChars) {
            info->selItemPtr = NULL;
        } else {
            if (info->selectLast >= t->numChars) info->selectLast = t->numChars - 1;
            if (info->anchorItemPtr == item && info->selectAnchor >= t->numChars) info->selectAnchor = t->numChars - 1;
        }
    }
    if (t->insertPos > t->numChars) t->insertPos = t->numChars;
    TextItemComputeBbox(canvas, t);
    return result;
}

/* The text's delete procedure. */
static void TextItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    TextItem *t = (TextItem *)item;
    Qv_FreeTextLayout(t->textLayout);
    t->textLayout = NULL;
    DropGC(display, &t->gc);
    DropGC(display, &t->selTextGC);
    DropGC(display, &t->cursorOffGC);
    Qv_FreeOptions(TextItemConfigSpecs, (char *)t, display, 0);
}

/* The text's create procedure: x y, options. */
static int TextItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    TextItem *t = (TextItem *)item;
    if (argc < 2) {
        return CanvasCreateUsage(interp, canvas, item, "x y ?options?");
    }
    t->textInfoPtr = CanvasGetTextInfo(canvas);
    t->anchor = QV_ANCHOR_CENTER;
    t->justify = QV_JUSTIFY_LEFT;
    if (CanvasGetCoord(interp, canvas, argv[0], &t->x) != ZEL_OK || CanvasGetCoord(interp, canvas, argv[1], &t->y) != ZEL_OK)
        return ZEL_ERROR;
    if (TextItemConfigure(interp, canvas, item, argc - 2, argv + 2, 0) != ZEL_OK) {
        TextItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The text's coords procedure. */
static int TextItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    TextItem *t = (TextItem *)item;
    int set;
    if (CanvasPointCoords(interp, canvas, argc, argv, &t->x, &t->y, &set) != ZEL_OK) return ZEL_ERROR;
    if (set) TextItemComputeBbox(canvas, t);
    return ZEL_OK;
}

/* A border or cursor width as drawn: within 0 and the window's width
 * plus height, beyond which nothing more of it could show (so that no
 * drawing is sized by the option's value itself). */
static int DrawnWidth(CanvasWidget *canvas, int width) {
    QvWindow *win = canvas->head.window;
    int limit = win != NULL ? win->changes.width + win->changes.height : 1;
    return width < 0 ? 0 : (width > limit ? limit : width);
}

/* The selection's bevels behind the characters first to last. */
static void DrawSelection(CanvasWidget *canvas, TextItem *t, Drawable drawable, int first, int last, short x, short y) {
    QvCanvasTextInfo *info = t->textInfoPtr;
    int x1, y1, w1, h1, x2, y2, w2, h2, bw = DrawnWidth(canvas, info->selBorderWidth);
    if (!Qv_CharBbox(t->textLayout, first, &x1, &y1, &w1, &h1) || !Qv_CharBbox(t->textLayout, last, &x2, &y2, &w2, &h2))
        return;
    int layoutWidth = t->rightEdge - t->leftEdge;
    for (int lineY = y1; lineY <= y2; lineY += h1) {
        int left = lineY == y1 ? x1 : 0;
        int right = lineY == y2 ? x2 + w2 : layoutWidth;
        Qv_Fill3DRectangle(canvas->head.window, drawable, info->selBorder, x + left - bw, y + lineY,
                           right - left + 2 * bw, h1, bw, QV_RELIEF_RAISED);
        if (h1 <= 0) break;
    }
}

/* The insertion cursor before the character at the insert position. */
static void DrawCursor(CanvasWidget *canvas, TextItem *t, Display *display, Drawable drawable, short x, short y) {
    QvCanvasTextInfo *info = t->textInfoPtr;
    int cx, cy, cw, ch;
    if (!Qv_CharBbox(t->textLayout, t->insertPos, &cx, &cy, &cw, &ch)) return;
    int width = DrawnWidth(canvas, info->insertWidth);
    int left = x + cx - width / 2;
    if (info->cursorOn)
        Qv_Fill3DRectangle(canvas->head.window, drawable, info->insertBorder, left, y + cy, width, ch,
                           DrawnWidth(canvas, info->insertBorderWidth), QV_RELIEF_RAISED);
    else if (t->cursorOffGC != NULL)
        XFillRectangle(display, drawable, t->cursorOffGC, left, y + cy, (unsigned)width, (unsigned)ch);
}

/* The text's display procedure: selection, cursor, text. */
static void TextItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int, int,
                            int, int) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    if (t->gc == NULL) return;
    if (t->stipple != None) CanvasSetStippleOrigin(canvas, t->gc);
    short x, y;
    CanvasDrawableCoords(canvas, t->leftEdge, t->header.y1, &x, &y);
    int first = -1, last = -1;
    if (info->selItemPtr == item) {
        first = info->selectFirst;
        last = info->selectLast < t->numChars - 1 ? info->selectLast : t->numChars - 1;
        if (first >= 0 && first <= last) DrawSelection(canvas, t, drawable, first, last, x, y);
    }
    if (info->focusItemPtr == item && info->gotFocus) DrawCursor(canvas, t, display, drawable, x, y);
    Qv_DrawTextLayout(display, drawable, t->gc, t->textLayout, x, y, 0, -1);
    if (first >= 0 && first <= last && t->selTextGC != t->gc)
        Qv_DrawTextLayout(display, drawable, t->selTextGC, t->textLayout, x, y, first, last + 1);
    if (t->stipple != None) XSetTSOrigin(display, t->gc, 0, 0);
}

/* A layout coordinate held to +-2^29 (the layout's characters lie well
 * inside): the layout's sums and distances then stay within int.  A point
 * far out on one side of a text far out on the other lay 2^31 away. */
static int LayoutCoord(double v) { return v > (1 << 29) ? 1 << 29 : v < -(1 << 29) ? -(1 << 29) : (int)v; }

/* The text's point procedure: the distance to the layout's characters. */
static double TextItemPoint(CanvasWidget *, QvCanvasItem *item, double *point) {
    TextItem *t = (TextItem *)item;
    return Qv_DistanceToTextLayout(t->textLayout, LayoutCoord(trunc(point[0]) - t->leftEdge),
                                   LayoutCoord(trunc(point[1]) - t->header.y1));
}

/* The text's area procedure: the rectangle's corners in layout
 * coordinates, each held as LayoutCoord holds it. */
static int TextItemArea(CanvasWidget *, QvCanvasItem *item, double *r) {
    TextItem *t = (TextItem *)item;
    double x = trunc(r[0] + 0.5) - t->leftEdge, y = trunc(r[1] + 0.5) - t->header.y1;
    int x1 = LayoutCoord(x), y1 = LayoutCoord(y);
    int x2 = LayoutCoord(x + trunc(r[2] - r[0] + 0.5)), y2 = LayoutCoord(y + trunc(r[3] - r[1] + 0.5));
    return Qv_IntersectTextLayout(t->textLayout, x1, y1, x2 - x1, y2 - y1);
}

/* The text's scale procedure: the point moves, the font stays. */
static void TextItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY, double scaleX,
                          double scaleY) {
    TextItem *t = (TextItem *)item;
    t->x = CanvasClampCoord((t->x - originX) * scaleX + originX);
    t->y = CanvasClampCoord((t->y - originY) * scaleY + originY);
    TextItemComputeBbox(canvas, t);
}

/* The text's translate procedure. */
static void TextItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    TextItem *t = (TextItem *)item;
    t->x = CanvasClampCoord(t->x + dx);
    t->y = CanvasClampCoord(t->y + dy);
    TextItemComputeBbox(canvas, t);
}

/* A number of "@x,y" rounded halves away from zero into *out; *end past it. */
static int AtNumber(const char *text, char **end, int *out) {
    double v = strtod(text, end);
    if (*end == text || v != v) return 0;
    *out = QvClassicToInt(v >= 0 ? v + 0.5 : v - 0.5);
    return 1;
}

/* The text's index procedure: end, insert, sel.first, sel.last, @x,y or a
 * number (clamped). */
static int TextItemIndex(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, Arg value, int *indexPtr) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    const char *text = LangValueToString(value);
    if (QvWordIsPrefix(text, "end", 1)) {
        *indexPtr = t->numChars;
    } else if (QvWordIsPrefix(text, "insert", 1)) {
        *indexPtr = t->insertPos;
    } else if (QvWordIsPrefix(text, "sel.first", 5) || QvWordIsPrefix(text, "sel.last", 5)) {
        if (info->selItemPtr != item) {
            Zel_AppendToResult(interp, "selection isn't in item", (char *)NULL);
            return ZEL_ERROR;
        }
        *indexPtr = text[4] == 'f' ? info->selectFirst : info->selectLast;
    } else if (text[0] == '@') {
        char *end;
        int x, y;
        if (!AtNumber(text + 1, &end, &x) || *end != ',' || !AtNumber(end + 1, &end, &y) || *end != '\0') goto badIndex;
        /* the point relative to the layout, summed wide: a point far out
         * is beyond every character, not wrapped round to the other side */
        long long layoutX = (long long)x + canvas->scrollX1 - t->leftEdge;
        long long layoutY = (long long)y + canvas->scrollY1 - t->header.y1;
        *indexPtr = Qv_PointToChar(t->textLayout, QvClassicClampInt(layoutX), QvClassicClampInt(layoutY));
    } else {
        if (Zel_ArgToInt(interp, value, indexPtr) != ZEL_OK) goto badIndex;
        if (*indexPtr < 0) *indexPtr = 0;
        if (*indexPtr > t->numChars) *indexPtr = t->numChars;
    }
    return ZEL_OK;
badIndex:
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad index \"", text, "\"", (char *)NULL);
    return ZEL_ERROR;
}

/* The text's cursor procedure. */
static void TextItemSetCursor(CanvasWidget *, QvCanvasItem *item, int index) {
    TextItem *t = (TextItem *)item;
    t->insertPos = index < 0 ? 0 : (index > t->numChars ? t->numChars : index);
}

/* The text's selection procedure. */
static int TextItemSelection(CanvasWidget *, QvCanvasItem *item, int offset, char *buffer, int maxBytes) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    int count = info->selectLast - info->selectFirst + 1 - offset;
    if (info->selectLast == t->numChars) count--;
    if (count > maxBytes) count = maxBytes;
    int start = info->selectFirst + offset;
    if (count <= 0 || start < 0 || start + count > t->numChars) return 0;
    memcpy(buffer, t->text + start, (size_t)count);
    buffer[count] = '\0';
    return count;
}

/* index moved by n when at or after at (insertions). */
static void ShiftUp(int *index, int at, int n) {
    if (*index >= at) *index += n;
}

/* The text's insert procedure. */
static void TextItemInsert(CanvasWidget *canvas, QvCanvasItem *item, int before, char *string) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    int n = (int)strlen(string);
    if (n == 0) return;
    if (before < 0) before = 0;
    if (before > t->numChars) before = t->numChars;
    char *text = (char *)Zel_MemAlloc((long)t->numChars + n + 1);
    if (t->text != NULL) memcpy(text, t->text, (size_t)before);
    memcpy(text + before, string, (size_t)n);
    if (t->text != NULL) memcpy(text + before + n, t->text + before, (size_t)(t->numChars - before));
    text[t->numChars + n] = '\0';
    Zel_MemFree(t->text);
    t->text = text;
    t->numChars += n;
    if (info->selItemPtr == item) {
        ShiftUp(&info->selectFirst, before, n);
        ShiftUp(&info->selectLast, before, n);
    }
    if (info->anchorItemPtr == item) ShiftUp(&info->selectAnchor, before, n);
    ShiftUp(&t->insertPos, before, n);
    TextItemComputeBbox(canvas, t);
}

/* index moved back by n when beyond at (limit: at or at - 1), never
 * below floor. */
static void ShiftDown(int *index, int beyond, int n, int floor) {
    if (*index > beyond) {
        *index -= n;
        if (*index < floor) *index = floor;
    }
}

/* The text's dchars procedure. */
static void TextItemDeleteChars(CanvasWidget *canvas, QvCanvasItem *item, int first, int last) {
    TextItem *t = (TextItem *)item;
    QvCanvasTextInfo *info = t->textInfoPtr;
    if (first < 0) first = 0;
    if (last >= t->numChars) last = t->numChars - 1;
    if (first > last) return;
    int n = last - first + 1;
    memmove(t->text + first, t->text + last + 1, (size_t)(t->numChars - last));
    t->numChars -= n;
    if (info->selItemPtr == item) {
        ShiftDown(&info->selectFirst, first, n, first);
        ShiftDown(&info->selectLast, first - 1, n, first - 1);
        if (info->selectFirst > info->selectLast) info->selItemPtr = NULL;
    }
    if (info->anchorItemPtr == item) ShiftDown(&info->selectAnchor, first, n, first);
    ShiftDown(&t->insertPos, first, n, first);
    TextItemComputeBbox(canvas, t);
}

/* The text's postscript procedure: font, colour, the stipple as StippleText,
 * then the lines through DrawText. */
static int TextItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int prepass) {
    TextItem *t = (TextItem *)item;
    if (t->color == NULL) return ZEL_OK;
    if (CanvasPsFont(interp, canvas, t->font) != ZEL_OK) return ZEL_ERROR;
    if (prepass) return ZEL_OK;
    if (CanvasPsColor(interp, canvas, t->color) != ZEL_OK) return ZEL_ERROR;
    if (t->stipple != None) {
        CanvasPsAppend(canvas, "/StippleText {\n    ", (char *)NULL);
        if (CanvasPsStipple(interp, canvas, t->stipple) != ZEL_OK) return ZEL_ERROR;
        CanvasPsAppend(canvas, "} bind def\n", (char *)NULL);
    }
    CanvasPsPrintf(canvas, "%.15g %.15g [\n", t->x, CanvasPsY(canvas, t->y));
    CanvasPsTextLayout(interp, canvas, t->textLayout);
    int column = 1, row = 1; /* center */
    switch (t->anchor) {
    case QV_ANCHOR_NW: column = 0; row = 0; break;
    case QV_ANCHOR_N: row = 0; break;
    case QV_ANCHOR_NE: column = 2; row = 0; break;
    case QV_ANCHOR_W: column = 0; break;
    case QV_ANCHOR_E: column = 2; break;
    case QV_ANCHOR_SW: column = 0; row = 2; break;
    case QV_ANCHOR_S: row = 2; break;
    case QV_ANCHOR_SE: column = 2; row = 2; break;
    default: break;
    }
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(t->font, &fm);
    const char *justify = t->justify == QV_JUSTIFY_RIGHT ? "1" : (t->justify == QV_JUSTIFY_CENTER ? "0.5" : "0");
    CanvasPsPrintf(canvas, "] %d %g %g %s %s DrawText\n", fm.linespace, column / -2.0, row / 2.0, justify,
                   t->stipple != None ? "true" : "false");
    return ZEL_OK;
}

QvCanvasItemType QvTextType = {
    "text", sizeof(TextItem), TextItemCreate, TextItemConfigSpecs, TextItemConfigure, TextItemCoords,
    TextItemDelete, TextItemDisplay, 0, TextItemPoint, TextItemArea, TextItemPostscript, TextItemScale, TextItemTranslate,
    TextItemIndex, TextItemSetCursor, TextItemSelection, TextItemInsert, TextItemDeleteChars, NULL,
    {NULL, NULL, NULL, NULL},
};
