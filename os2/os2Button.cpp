/*
 * The platform half of the button family: the record's allocation, the
 * size a label, button, checkbutton or radiobutton asks for, and its
 * drawing.  Every redraw paints an off-screen pixmap of the window's size
 * (background, label, indicator, disabled stipple, default ring, bevel,
 * focus ring) and copies it to the window in one step, so a redraw never
 * flickers.  The portable half is widgets/qvButton.cpp.
 */
#include "qvButton.h"
#include "qvDraw.h"
#include "qvGC.h"
#include "qvResource.h"

/* Room a default ring takes on each side. */
#define DEFAULT_RING 5

/* The state words, interned on first use. */
enum { NORMAL, ACTIVE, DISABLED };
static Qv_Uid StateUid(int which) {
    static const char *const names[] = {"normal", "active", "disabled"};
    static Qv_Uid uids[3];
    if (uids[which] == NULL) uids[which] = Qv_InternString(names[which]);
    return uids[which];
}
#define NormalUid() StateUid(NORMAL)
#define ActiveUid() StateUid(ACTIVE)
#define DisabledUid() StateUid(DISABLED)

static int HasIndicator(const ButtonWidget *butPtr) {
    return butPtr->type >= QV_TYPE_CHECK_BUTTON && butPtr->indicatorOn;
}

ButtonWidget *QvpCreateButton(QvWindow *) { return (ButtonWidget *)Zel_MemAlloc(sizeof(ButtonWidget)); }

/* The natural size of an image or bitmap label; 0 when the label is text. */
static int PictureSize(const ButtonWidget *butPtr, int *wPtr, int *hPtr) {
    if (butPtr->image != NULL)
        Qv_SizeOfImage(butPtr->image, wPtr, hPtr);
    else if (butPtr->bitmap != None)
        Qv_SizeOfBitmap(butPtr->head.display, butPtr->bitmap, wPtr, hPtr);
    else
        return 0;
    return 1;
}

/* Lays the text out and gives the label's size from it, -width and -height
 * counting characters of "0" and font lines. */
static void TextSize(ButtonWidget *butPtr, int *wPtr, int *hPtr) {
    butPtr->textLayout = Qv_ComputeTextLayout(butPtr->font, butPtr->text != NULL ? butPtr->text : "", -1,
                                              butPtr->wrapLength, butPtr->justify, 0, &butPtr->textWidth,
                                              &butPtr->textHeight);
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(butPtr->font, &fm);
    int avgWidth = Qv_TextWidth(butPtr->font, "0", 1);
    *wPtr = butPtr->width > 0 ? butPtr->width * avgWidth : butPtr->textWidth;
    *hPtr = butPtr->height > 0 ? butPtr->height * fm.linespace : butPtr->textHeight;
    if (HasIndicator(butPtr)) {
        butPtr->indicatorDiameter = fm.linespace;
        if (butPtr->type == QV_TYPE_CHECK_BUTTON) butPtr->indicatorDiameter = butPtr->indicatorDiameter * 80 / 100;
        butPtr->indicatorSpace = avgWidth + butPtr->indicatorDiameter;
    }
    *wPtr += 2 * butPtr->padX;
    *hPtr += 2 * butPtr->padY;
}

void QvpComputeButtonGeometry(ButtonWidget *butPtr) {
    QvWindow *win = butPtr->head.window;
    if (butPtr->highlightWidth < 0) butPtr->highlightWidth = 0;
    butPtr->inset = butPtr->highlightWidth + butPtr->borderWidth;
    if (butPtr->defaultState != DisabledUid()) butPtr->inset += DEFAULT_RING;
    butPtr->indicatorSpace = 0;
    /* the layout points into the text, which may be about to go */
    if (butPtr->textLayout != NULL) Qv_FreeTextLayout(butPtr->textLayout);
    butPtr->textLayout = NULL;
    int w = 0, h = 0;
    if (PictureSize(butPtr, &w, &h)) {
        if (butPtr->width > 0) w = butPtr->width;
        if (butPtr->height > 0) h = butPtr->height;
        if (HasIndicator(butPtr)) {
            butPtr->indicatorSpace = h;
            butPtr->indicatorDiameter = h * (butPtr->type == QV_TYPE_CHECK_BUTTON ? 65 : 75) / 100;
        }
    } else {
        TextSize(butPtr, &w, &h);
    }
    if (butPtr->type == QV_TYPE_BUTTON && !Qv_StrictMotif(win)) {
        w += 2;
        h += 2;
    }
    Qv_GeometryRequest(win, w + butPtr->indicatorSpace + 2 * butPtr->inset, h + 2 * butPtr->inset);
    Qv_SetInternalBorder(win, butPtr->inset);
}

/* What one redraw paints with: background border, text GC, relief. */
typedef struct DrawStyle {
    Qv_3DBorder border;
    GC gc;
    int relief;
    int shift; /* the label's press offset */
} DrawStyle;

static DrawStyle ChooseStyle(const ButtonWidget *butPtr) {
    int motif = Qv_StrictMotif(butPtr->head.window);
    int selected = butPtr->flags & QV_BUTTON_SELECTED;
    DrawStyle style = {butPtr->normalBorder, butPtr->normalTextGC, butPtr->relief, 0};
    if (butPtr->state == DisabledUid() && butPtr->disabledFg != NULL) {
        style.gc = butPtr->disabledGC;
    } else if (butPtr->state == ActiveUid() && !motif) {
        if (butPtr->activeTextGC != NULL) style.gc = butPtr->activeTextGC;
        style.border = butPtr->activeBorder;
    }
    int indicatorOff = butPtr->type >= QV_TYPE_CHECK_BUTTON && !butPtr->indicatorOn;
    if (indicatorOff && selected && butPtr->state != ActiveUid() && butPtr->selectBorder != NULL)
        style.border = butPtr->selectBorder;
    if (indicatorOff) style.relief = selected ? QV_RELIEF_SUNKEN : QV_RELIEF_RAISED;
    if (butPtr->type == QV_TYPE_BUTTON && !motif)
        style.shift = style.relief == QV_RELIEF_RAISED ? 0 : style.relief == QV_RELIEF_SUNKEN ? 2 : 1;
    return style;
}

/* Draws the image, bitmap or text; (*xPtr, *yPtr) become the left edge of
 * the indicator space and the label's vertical middle. */
static void DrawLabel(ButtonWidget *butPtr, const DrawStyle *style, Pixmap pixmap, int *xPtr, int *yPtr) {
    QvWindow *win = butPtr->head.window;
    Display *display = butPtr->head.display;
    int w, h, x, y;
    int picture = PictureSize(butPtr, &w, &h);
    if (picture) {
        QvComputeAnchor(butPtr->anchor, win, 0, 0, w + butPtr->indicatorSpace, h, &x, &y);
    } else {
        w = butPtr->textWidth;
        h = butPtr->textHeight;
        QvComputeAnchor(butPtr->anchor, win, butPtr->padX, butPtr->padY, w + butPtr->indicatorSpace, h, &x, &y);
    }
    x += butPtr->indicatorSpace + style->shift;
    y += style->shift;
    if (butPtr->image != NULL) {
        int selected = butPtr->flags & QV_BUTTON_SELECTED;
        Qv_Image image = selected && butPtr->selectImage != NULL ? butPtr->selectImage : butPtr->image;
        Qv_RedrawImage(image, 0, 0, w, h, pixmap, x, y);
    } else if (picture) {
        XSetClipOrigin(display, style->gc, x, y);
        XCopyPlane(display, butPtr->bitmap, pixmap, style->gc, 0, 0, (unsigned)w, (unsigned)h, x, y, 1);
        XSetClipOrigin(display, style->gc, 0, 0);
    } else {
        Qv_DrawTextLayout(display, pixmap, style->gc, butPtr->textLayout, x, y, 0, -1);
        Qv_UnderlineTextLayout(display, pixmap, style->gc, butPtr->textLayout, x, y, butPtr->underline);
    }
    *xPtr = x - butPtr->indicatorSpace;
    *yPtr = y + h / 2;
}

/* The flat GC that fills a selected indicator. */
static GC SelectFillGC(const ButtonWidget *butPtr) {
    Qv_3DBorder border = butPtr->selectBorder != NULL ? butPtr->selectBorder : butPtr->normalBorder;
    return Qv_3DBorderGC(butPtr->head.window, border, QV_3D_FLAT_GC);
}

/* A checkbutton's square at (x, y - d/2), when it is more than its bevel. */
static void DrawCheckIndicator(ButtonWidget *butPtr, Qv_3DBorder border, Pixmap pixmap, int x, int y) {
    QvWindow *win = butPtr->head.window;
    int d = butPtr->indicatorDiameter, bw = butPtr->borderWidth;
    int selected = butPtr->flags & QV_BUTTON_SELECTED;
    if (d <= 2 * bw) return;
    y -= d / 2;
    Qv_Draw3DRectangle(win, pixmap, border, x, y, d, d, bw, selected ? QV_RELIEF_SUNKEN : QV_RELIEF_RAISED);
    int side = d - 2 * bw;
    if (selected)
        XFillRectangle(butPtr->head.display, pixmap, SelectFillGC(butPtr), x + bw, y + bw, (unsigned)side,
                       (unsigned)side);
    else
        Qv_Fill3DRectangle(win, pixmap, butPtr->normalBorder, x + bw, y + bw, side, side, bw, QV_RELIEF_FLAT);
}

/* A radiobutton's diamond from (x, y) to (x + d, y), filled, then bevelled. */
static void DrawRadioIndicator(ButtonWidget *butPtr, Qv_3DBorder border, Pixmap pixmap, int x, int y) {
    QvWindow *win = butPtr->head.window;
    int r = butPtr->indicatorDiameter / 2, bw = butPtr->borderWidth;
    int selected = butPtr->flags & QV_BUTTON_SELECTED;
    XPoint points[4] = {{(short)x, (short)y},
                        {(short)(x + r), (short)(y + r)},
                        {(short)(x + 2 * r), (short)y},
                        {(short)(x + r), (short)(y - r)}};
    if (selected)
        XFillPolygon(butPtr->head.display, pixmap, SelectFillGC(butPtr), points, 4, Convex, CoordModeOrigin);
    else
        Qv_Fill3DPolygon(win, pixmap, butPtr->normalBorder, points, 4, bw, QV_RELIEF_FLAT);
    Qv_Draw3DPolygon(win, pixmap, border, points, 4, bw, selected ? QV_RELIEF_SUNKEN : QV_RELIEF_RAISED);
}

/* The disabled look through the stipple: every other pixel of the inside
 * takes the background (the select colour of a pressed-in toggle). */
static void DrawDisabledStipple(ButtonWidget *butPtr, Pixmap pixmap, int width, int height) {
    Display *display = butPtr->head.display;
    int inset = butPtr->inset;
    int selectedLook = (butPtr->flags & QV_BUTTON_SELECTED) && butPtr->type >= QV_TYPE_CHECK_BUTTON &&
                       !butPtr->indicatorOn && butPtr->selectBorder != NULL;
    if (selectedLook) XSetForeground(display, butPtr->disabledGC, Qv_3DBorderColor(butPtr->selectBorder)->pixel);
    XFillRectangle(display, pixmap, butPtr->disabledGC, inset, inset, (unsigned)(width - 2 * inset),
                   (unsigned)(height - 2 * inset));
    if (selectedLook) XSetForeground(display, butPtr->disabledGC, Qv_3DBorderColor(butPtr->normalBorder)->pixel);
}

/* The default ring (when -default asks for one) and the widget's bevel. */
static void DrawBorder(ButtonWidget *butPtr, const DrawStyle *style, Pixmap pixmap, int width, int height) {
    QvWindow *win = butPtr->head.window;
    Qv_3DBorder ring = butPtr->highlightBorder;
    int k = butPtr->highlightWidth;
    if (butPtr->defaultState == ActiveUid()) {
        Qv_Draw3DRectangle(win, pixmap, ring, k, k, width - 2 * k, height - 2 * k, 2, QV_RELIEF_FLAT);
        Qv_Draw3DRectangle(win, pixmap, ring, k + 2, k + 2, width - 2 * (k + 2), height - 2 * (k + 2), 1,
                           QV_RELIEF_SUNKEN);
        Qv_Draw3DRectangle(win, pixmap, ring, k + 3, k + 3, width - 2 * (k + 3), height - 2 * (k + 3), 2,
                           QV_RELIEF_FLAT);
        k += DEFAULT_RING;
    } else if (butPtr->defaultState == NormalUid()) {
        Qv_Draw3DRectangle(win, pixmap, ring, 0, 0, width, height, DEFAULT_RING, QV_RELIEF_FLAT);
        k += DEFAULT_RING;
    }
    Qv_Draw3DRectangle(win, pixmap, style->border, k, k, width - 2 * k, height - 2 * k, butPtr->borderWidth,
                       style->relief);
}

/* The focus ring, in -highlightcolor while the widget has the focus. */
static void DrawFocusRing(ButtonWidget *butPtr, Pixmap pixmap) {
    QvWindow *win = butPtr->head.window;
    XColor *color = (butPtr->flags & QV_BUTTON_GOT_FOCUS) ? butPtr->highlightColor
                                                          : Qv_3DBorderColor(butPtr->highlightBorder);
    GC gc = Qv_GCForColor(color, pixmap);
    if (butPtr->defaultState == NormalUid())
        QvDrawInsetFocusHighlight(win, gc, butPtr->highlightWidth, pixmap, DEFAULT_RING);
    else
        Qv_DrawFocusHighlight(win, gc, butPtr->highlightWidth, pixmap);
}

void QvpDisplayButton(void *clientData) {
    ButtonWidget *butPtr = (ButtonWidget *)clientData;
    QvWindow *win = butPtr->head.window;
    butPtr->flags &= ~QV_BUTTON_REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    Display *display = butPtr->head.display;
    int width = win->changes.width, height = win->changes.height;
    DrawStyle style = ChooseStyle(butPtr);
    /* a window larger than its screen is drawn on itself: a pixmap of its
     * size would cost every pixel of it, the window only those that show */
    Screen *screen = ScreenOfDisplay(display, win->screenNum);
    int direct = width > WidthOfScreen(screen) || height > HeightOfScreen(screen);
    Pixmap pixmap = direct ? win->window : Qv_GetPixmap(display, win->window, width, height, win->depth);
    Qv_Fill3DRectangle(win, pixmap, style.border, 0, 0, width, height, 0, QV_RELIEF_FLAT);
    int x, y;
    DrawLabel(butPtr, &style, pixmap, &x, &y);
    if (butPtr->type == QV_TYPE_CHECK_BUTTON && butPtr->indicatorOn)
        DrawCheckIndicator(butPtr, style.border, pixmap, x, y);
    if (butPtr->type == QV_TYPE_RADIO_BUTTON && butPtr->indicatorOn)
        DrawRadioIndicator(butPtr, style.border, pixmap, x, y);
    if (butPtr->state == DisabledUid() && (butPtr->disabledFg == NULL || butPtr->image != NULL))
        DrawDisabledStipple(butPtr, pixmap, width, height);
    if (style.relief != QV_RELIEF_FLAT) DrawBorder(butPtr, &style, pixmap, width, height);
    if (butPtr->highlightWidth != 0) DrawFocusRing(butPtr, pixmap);
    if (direct) return;
    XCopyArea(display, pixmap, win->window, butPtr->copyGC, 0, 0, (unsigned)width, (unsigned)height, 0, 0);
    Qv_FreePixmap(display, pixmap);
}
