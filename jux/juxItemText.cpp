/*
 * The display item types "text" (a possibly wrapped text) and "imagetext"
 * (an image or bitmap beside a text), with their styles: colours per
 * state, font, justification, wrap length and, for imagetext, the gap and
 * where the text lies against the image.
 */
#include <string.h>
#include "juxItemInt.h"

#define TI(field) ((int)offsetof(Jux_TextItem, field))
#define IT(field) ((int)offsetof(Jux_ImageTextItem, field))
#define TS(field) ((int)offsetof(Jux_TextStyle, field))
#define IS(field) ((int)offsetof(Jux_ImageTextStyle, field))
#define HEAD(field) ((int)offsetof(Jux_DItemHead, field))
#define SHEAD(field) ((int)offsetof(Jux_StyleHead, field))

// The text is kept as a language value and turned into a string each time it is measured or drawn.
// The underline default of -1 matches what TextCreate sets.
static Qv_ConfigSpec textItemConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "text", HEAD(diTypePtr), 0, &JuxItemTypeOptionRecord},
    {QV_OPT_CUSTOM, "-style", "textStyle", "TextStyle", "", HEAD(stylePtr), QV_OPTF_NULL_OK, &JuxStyleOptionRecord},
    {QV_OPT_LANG_VALUE, "-text", "text", "Text", "", TI(text), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-underline", "underline", "Underline", "-1", TI(underline), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

// An item may name both a bitmap and an image; PartSize and ImageTextDisplay then prefer the
// image. The two show options govern drawing only, not the measured size.
static Qv_ConfigSpec imageTextItemConfigSpecs[] = {
    {QV_OPT_BITMAP, "-bitmap", "bitmap", "Bitmap", "", IT(bitmap), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_WIDGET_OBJECT, "-image", "image", "Image", "", IT(imageString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "imagetext", HEAD(diTypePtr), 0, &JuxItemTypeOptionRecord},
    {QV_OPT_INT, "-showimage", "showImage", "ShowImage", "1", IT(showImage), 0, NULL},
    {QV_OPT_INT, "-showtext", "showText", "ShowText", "1", IT(showText), 0, NULL},
    {QV_OPT_CUSTOM, "-style", "imageTextStyle", "ImageTextStyle", "", HEAD(stylePtr), QV_OPTF_NULL_OK,
     &JuxStyleOptionRecord},
    {QV_OPT_LANG_VALUE, "-text", "text", "Text", "", IT(text), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-underline", "underline", "Underline", "-1", IT(underline), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

// An X font name pattern: 120 is the size in tenths of a point, so 12 point, and the asterisks
// match anything.
#define FONT_DEFAULT "-Adobe-Helvetica-Bold-R-Normal--*-120-*"

static Qv_ConfigSpec textStyleConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "w", SHEAD(anchor), 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", FONT_DEFAULT, TS(font), 0, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justyfy", "left", TS(justify), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "2", SHEAD(pad[0]), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "2", SHEAD(pad[1]), 0, NULL},
    {QV_OPT_PIXELS, "-wraplength", "wrapLength", "WrapLength", "0", TS(wrapLength), 0, NULL},
    JUX_COLOR_ROWS(Jux_TextStyle),
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

// This is the text style's table with -gap and -textanchor added. The default anchor "e" puts the
// text to the right of the image, 4 pixels away.
static Qv_ConfigSpec imageTextStyleConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "w", SHEAD(anchor), 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", FONT_DEFAULT, IS(font), 0, NULL},
    {QV_OPT_PIXELS, "-gap", "gap", "Gap", "4", IS(gap), 0, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justyfy", "left", IS(justify), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "2", SHEAD(pad[0]), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "2", SHEAD(pad[1]), 0, NULL},
    {QV_OPT_ANCHOR, "-textanchor", "textAnchor", "TextAnchor", "e", IS(textanchor), 0, NULL},
    {QV_OPT_PIXELS, "-wraplength", "wrapLength", "WrapLength", "0", IS(wrapLength), 0, NULL},
    JUX_COLOR_ROWS(Jux_ImageTextStyle),
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* ---- text items ---- */

static Jux_DItem *TextCreate(Jux_DispData *ddPtr, Jux_DItemType *typePtr) {
    Jux_TextItem *t = (Jux_TextItem *)JuxNewItem(sizeof(Jux_TextItem), ddPtr, typePtr);
    t->underline = -1;
    // Attaching the default style already here means the first configure finds an old style. If
    // that configure names another style, JuxItemFinishConfigure sees a change and also tells the
    // host.
    Jux_GetDefaultItemStyle(ddPtr, typePtr, (Jux_DItem *)t, NULL);
    return (Jux_DItem *)t;
}

static int TextConfigure(Jux_DItem *item, int argc, Arg *argv, int flags) {
    Jux_DItemStyle *old;
    int result = JuxItemApplyOptions(item, argc, argv, flags, &old);
    JuxItemFinishConfigure(item, old);
    return result;
}

// Without a style there is no font or pad to measure by, so the old size stays. The text's own
// size is kept in the item for TextDisplay. A text of 50 by 13 with pads of 2 gives 54 by 17.
static void TextCalculateSize(Jux_DItem *item) {
    Jux_TextItem *t = (Jux_TextItem *)item;
    Jux_TextStyle *s = (Jux_TextStyle *)item->base.stylePtr;
    if (s == NULL) return;
    JuxItemMeasure(t->text, &t->numChars, s->font, s->wrapLength, &t->textW, &t->textH);
    item->base.size[0] = t->textW + 2 * s->head.pad[0];
    item->base.size[1] = t->textH + 2 * s->head.pad[1];
}

/* Starts drawing over the cavity and fills it with the state background;
 * returns the style's anchored position of the item's box. */
static void StartDraw(Jux_DItem *item, Drawable drawable, GC foreGC, GC backGC, Jux_SubRegion *sub, int *x, int *y,
                      int width, int height) {
    // On entry x and y are the cavity's corner, on return the corner of the item's box. The caller
    // must have checked that the item has a style, as the anchor is read from it.
    Display *display = item->base.ddPtr->display;
    JuxpStartSubRegionDraw(display, drawable, foreGC, sub, 0, 0, *x, *y, width, height, item->base.size[0],
                           item->base.size[1]);
    // The fill has to come before the anchoring, which overwrites x and y; it then covers the
    // whole cavity and not just the item's box.
    if (backGC) JuxpSubRegFillRectangle(display, drawable, backGC, sub, *x, *y, width, height);
    Jux_AnchorPosition(item->base.stylePtr->base.anchor, *x, *y, width, height, item->base.size[0],
                       item->base.size[1], x, y);
}

static void TextDisplay(Drawable drawable, GC, Jux_DItem *item, int x, int y, int width, int height, int flags) {
    Jux_TextItem *t = (Jux_TextItem *)item;
    Jux_TextStyle *s = (Jux_TextStyle *)item->base.stylePtr;
    if (width <= 0 || height <= 0 || s == NULL) return;
    GC backGC, foreGC;
    // The flags carry the item's state and select which pair of the style's GCs is used; either
    // may come back NULL.
    Jux_ItemStateGCs(item, &backGC, &foreGC, flags);
    Jux_SubRegion sub;
    StartDraw(item, drawable, foreGC, backGC, &sub, &x, &y, width, height);
    Display *display = item->base.ddPtr->display;
    // With no foreground colour the item shows only its background. The count and width are those
    // of the last TextCalculateSize, so a changed text must be measured before it is drawn.
    if (foreGC && t->text)
        JuxpSubRegDisplayText(display, drawable, foreGC, &sub, s->font, LangValueToString(t->text), t->numChars,
                              x + s->head.pad[0], y + s->head.pad[1], t->textW, s->justify, t->underline);
    // Reached whether or not a text was drawn, so the drawing begun in StartDraw is always ended.
    JuxpEndSubRegionDraw(display, drawable, foreGC, &sub);
}

static void TextFree(Jux_DItem *item) { JuxItemFreeCommon(item); }

/* ---- imagetext items ---- */

static Jux_DItem *ImageTextCreate(Jux_DispData *ddPtr, Jux_DItemType *typePtr) {
    // No style is attached here, unlike in TextCreate, so the first configure gives the item its
    // default style when the options name none.
    Jux_ImageTextItem *it = (Jux_ImageTextItem *)JuxNewItem(sizeof(Jux_ImageTextItem), ddPtr, typePtr);
    it->underline = -1;
    // Zeroed memory would mean that both parts are hidden, so the flags are switched on
    // explicitly.
    it->showImage = it->showText = 1;
    return (Jux_DItem *)it;
}

static int ImageTextConfigure(Jux_DItem *item, int argc, Arg *argv, int flags) {
    Jux_ImageTextItem *it = (Jux_ImageTextItem *)item;
    Jux_DItemStyle *old;
    int result = JuxItemApplyOptions(item, argc, argv, flags, &old);
    // The image must follow the new name before the item is measured, because PartSize asks the
    // instance for its size.
    result = JuxItemRegetImage(item, it->imageString, &it->image, result);
    JuxItemFinishConfigure(item, old);
    return result;
}

/* The size of the image part: the image's, else the bitmap's, else none. */
static void PartSize(Jux_ImageTextItem *it) {
    it->imageW = it->imageH = 0;
    if (it->image) Qv_SizeOfImage(it->image, &it->imageW, &it->imageH);
    else if (it->bitmap) Qv_SizeOfBitmap(it->head.ddPtr->display, it->bitmap, &it->imageW, &it->imageH);
    // The bitmap fields take the chosen part's size even when that is the image. ImageTextDisplay
    // uses them only when there is no image, and then they are the bitmap's own.
    it->bitmapW = it->imageW;
    it->bitmapH = it->imageH;
}

static void ImageTextCalculateSize(Jux_DItem *item) {
    Jux_ImageTextItem *it = (Jux_ImageTextItem *)item;
    Jux_ImageTextStyle *s = (Jux_ImageTextStyle *)item->base.stylePtr;
    if (s == NULL) return;
    PartSize(it);
    JuxItemMeasure(it->text, &it->numChars, s->font, s->wrapLength, &it->textW, &it->textH);
    // The side the text lies on decides, for each axis, whether the parts share the space or add
    // up. Above, below or centred they share the width; left, right or centred they share the
    // height. At a corner both axes add up, and in the centre the parts overlap.
    int a = s->textanchor;
    int w, h;
    if (a == QV_ANCHOR_N || a == QV_ANCHOR_S || a == QV_ANCHOR_CENTER)
        w = it->imageW > it->textW ? it->imageW : it->textW;
    else
        w = it->imageW + s->gap + it->textW;
    if (a == QV_ANCHOR_E || a == QV_ANCHOR_W || a == QV_ANCHOR_CENTER)
        h = it->imageH > it->textH ? it->imageH : it->textH;
    else
        h = it->imageH + s->gap + it->textH;
    // With a 16 by 16 image, a 40 by 12 text, gap 4, pads 2 and anchor e, the width is 16 + 4 + 40
    // + 4 = 64 and the height 16 + 4 = 20. With anchor s it is 40 + 4 = 44 by 16 + 4 + 12 + 4 =
    // 36. The gap counts even when one part is empty.
    item->base.size[0] = w + 2 * s->head.pad[0];
    item->base.size[1] = h + 2 * s->head.pad[1];
}

/* Half of d rounded up, 0 for d <= 0. */
static int HalfUp(int d) { return d > 0 ? d - d / 2 : 0; }

static void ImageTextDisplay(Drawable drawable, GC, Jux_DItem *item, int x, int y, int width, int height,
                             int flags) {
    Jux_ImageTextItem *it = (Jux_ImageTextItem *)item;
    Jux_ImageTextStyle *s = (Jux_ImageTextStyle *)item->base.stylePtr;
    // This test must precede StartDraw, which uses the style without checking it.
    if (width <= 0 || height <= 0 || s == NULL) return;
    GC backGC, foreGC;
    Jux_ItemStateGCs(item, &backGC, &foreGC, flags);
    Jux_SubRegion sub;
    StartDraw(item, drawable, foreGC, backGC, &sub, &x, &y, width, height);
    int px = s->head.pad[0], py = s->head.pad[1];
    // Both parts start at the padded corner, and the two switches then move one or both of them,
    // first across and then down. The cases must agree with the sums in ImageTextCalculateSize, or
    // the parts would leave the measured box.
    int imageX = x + px, textX = x + px, imageY = y + py, textY = y + py;
    switch (s->textanchor) {
    // Text on the east side starts past the image and the gap: with pad 2, a 16 wide image and gap
    // 4 it begins at x + 22.
    case QV_ANCHOR_NE: case QV_ANCHOR_E: case QV_ANCHOR_SE: textX += it->imageW + s->gap; break;
    // Text on the west side keeps the corner and the image moves instead, by the text's width and
    // the gap.
    case QV_ANCHOR_SW: case QV_ANCHOR_W: case QV_ANCHOR_NW: imageX += it->textW + s->gap; break;
    default:
        imageX = x + HalfUp(item->base.size[0] - it->imageW - 2 * px);
        textX = x + HalfUp(item->base.size[0] - it->textW - 2 * px);
        break;
    }
    switch (s->textanchor) {
    // Text on the north side pushes the image down: with pad 2, a 12 high text and gap 4 the image
    // begins at y + 18.
    case QV_ANCHOR_N: case QV_ANCHOR_NE: case QV_ANCHOR_NW: imageY += it->textH + s->gap; break;
    case QV_ANCHOR_SE: case QV_ANCHOR_S: case QV_ANCHOR_SW: textY += it->imageH + s->gap; break;
    default:
        imageY = y + HalfUp(item->base.size[1] - it->imageH - 2 * py);
        textY = y + HalfUp(item->base.size[1] - it->textH - 2 * py);
        break;
    }
    Display *display = item->base.ddPtr->display;
    // An image needs no GC, but a bitmap is drawn in the foreground colour and is left out when
    // there is none. If both are set and showImage is 0, neither is drawn.
    if (it->image && it->showImage)
        JuxpSubRegDrawImage(&sub, it->image, 0, 0, it->imageW, it->imageH, drawable, imageX, imageY);
    else if (it->bitmap && foreGC && it->showImage)
        JuxpSubRegDrawBitmap(display, drawable, foreGC, &sub, it->bitmap, 0, 0, it->bitmapW, it->bitmapH, imageX,
                             imageY, 1);
    // A hidden text still has its room in the box, so switching showText does not move the image.
    if (it->text && it->showText && foreGC)
        JuxpSubRegDisplayText(display, drawable, foreGC, &sub, s->font, LangValueToString(it->text), it->numChars,
                              textX, textY, it->textW, s->justify, it->underline);
    JuxpEndSubRegionDraw(display, drawable, foreGC, &sub);
}

static void ImageTextFree(Jux_DItem *item) {
    Jux_ImageTextItem *it = (Jux_ImageTextItem *)item;
    // The instance is not in the option table, so JuxItemFreeCommon would not release it; it must
    // go while the item it reports to still exists.
    if (it->image) Qv_FreeImage(it->image);
    it->image = NULL;
    JuxItemFreeCommon(item);
}

/* ---- their styles ---- */

static Jux_DItemStyle *TextStyleCreate(LangInterp *, QvWindow *, Jux_DItemType *, char *) {
    Jux_TextStyle *s = (Jux_TextStyle *)JuxNewStyle(sizeof(Jux_TextStyle));
    // These defaults serve until the first configure applies the option table. The font stays
    // NULL, which ConfigureTextual reads as a style not yet configured.
    s->justify = QV_JUSTIFY_LEFT;
    return (Jux_DItemStyle *)s;
}

static Jux_DItemStyle *ImageTextStyleCreate(LangInterp *, QvWindow *, Jux_DItemType *, char *) {
    Jux_ImageTextStyle *s = (Jux_ImageTextStyle *)JuxNewStyle(sizeof(Jux_ImageTextStyle));
    s->justify = QV_JUSTIFY_LEFT;
    // The same side as the table's default "e", so the style is consistent before its first
    // configure too.
    s->textanchor = QV_ANCHOR_E;
    return (Jux_DItemStyle *)s;
}

/* Both styles keep colours and font at places of their own; the rest of
 * their configure is one. */
static int ConfigureTextual(Jux_DItemStyle *style, Jux_StyleColors *colors, Qv_Font *fontPtr, int argc, Arg *argv,
                            int flags) {
    Jux_StyleHead *h = &style->base;
    // Noted before the options are applied, because the configure fills in the font. A template
    // call skips the option parsing, its values being in the record already.
    int first = *fontPtr == NULL;
    int result = ZEL_OK;
    if (!(flags & JUX_CONFIG_TEMPLATE))
        result = Qv_ConfigureWidget(h->interp, h->qvWin, h->diTypePtr->styleConfigSpecs, argc, argv, (char *)style,
                                    flags);
    if (*fontPtr == NULL) return result; /* a first configure that failed before the font: nothing to build on */
    // This also runs after a later configure that failed part-way, so the GCs match the colours
    // and font the style now holds.
    JuxStyleBuildGCs(style, colors, *fontPtr);
    // Font, wrap length, gap and pads can all alter an item's size, so every later configure has
    // the items measured again without comparing old and new values. The first one tells no items.
    if (!first) Jux_NotifyStyleItems(h->diTypePtr, style);
    return result;
}

static int TextStyleConfigure(Jux_DItemStyle *style, int argc, Arg *argv, int flags) {
    Jux_TextStyle *s = (Jux_TextStyle *)style;
    // The font is passed by address because the configure may replace it, and the GCs must be
    // built with the new one.
    return ConfigureTextual(style, s->colors, &s->font, argc, argv, flags);
}

static int ImageTextStyleConfigure(Jux_DItemStyle *style, int argc, Arg *argv, int flags) {
    Jux_ImageTextStyle *s = (Jux_ImageTextStyle *)style;
    return ConfigureTextual(style, s->colors, &s->font, argc, argv, flags);
}

// This frees imagetext styles too. The colours sit at the same place in both records, and the
// option table is taken from the style's own type, so the fields freed are the right ones. A style
// record with its colours elsewhere could not use it.
static void TextStyleFree(Jux_DItemStyle *style) {
    JuxStyleFreeGCs(style, ((Jux_TextStyle *)style)->colors);
    Qv_FreeOptions(style->base.diTypePtr->styleConfigSpecs, (char *)style, style->base.qvWin->display, 0);
    Zel_MemFree(style);
}

static void TextStyleSetTemplate(Jux_DItemStyle *style, Jux_StyleTemplate *tmplPtr) {
    Jux_TextStyle *s = (Jux_TextStyle *)style;
    // The template's values must be in the record before the configure call, which builds the GCs
    // from them and has the style's items measured again.
    JuxStyleApplyTemplate(style, s->colors, &s->font, tmplPtr);
    TextStyleConfigure(style, 0, NULL, JUX_CONFIG_TEMPLATE);
}

static void ImageTextStyleSetTemplate(Jux_DItemStyle *style, Jux_StyleTemplate *tmplPtr) {
    Jux_ImageTextStyle *s = (Jux_ImageTextStyle *)style;
    // Only colours, font and pads come from the template; gap, text anchor, justification and wrap
    // length keep their values.
    JuxStyleApplyTemplate(style, s->colors, &s->font, tmplPtr);
    ImageTextStyleConfigure(style, 0, NULL, JUX_CONFIG_TEMPLATE);
}

Jux_DItemType Jux_TextItemType = {
    "text", JUX_TYPE_TEXT, TextCreate, TextConfigure, TextCalculateSize, JuxItemComponent, TextDisplay,
    TextFree, JuxItemStyleChanged, JuxItemLostStyle, TextStyleCreate, TextStyleConfigure, TextStyleFree,
    TextStyleSetTemplate, textItemConfigSpecs, textStyleConfigSpecs, NULL,
};

// Style change and loss are handled by the shared procedures, as for text items, and the style is
// freed by TextStyleFree. Create, configure, measure and display are its own, since they deal with
// two parts.
Jux_DItemType Jux_ImageTextItemType = {
    "imagetext", JUX_TYPE_IMAGETEXT, ImageTextCreate, ImageTextConfigure, ImageTextCalculateSize,
    JuxItemComponent, ImageTextDisplay, ImageTextFree, JuxItemStyleChanged, JuxItemLostStyle,
    ImageTextStyleCreate, ImageTextStyleConfigure, TextStyleFree, ImageTextStyleSetTemplate,
    imageTextItemConfigSpecs, imageTextStyleConfigSpecs, NULL,
};
