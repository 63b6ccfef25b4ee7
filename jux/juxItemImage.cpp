/*
 * The display item type "image": one image, drawn at the item's pads over
 * a filled background, with a style of colours, anchor and pads.
 */
#include "juxItemInt.h"

#define HEAD(field) ((int)offsetof(Jux_DItemHead, field))
#define SHEAD(field) ((int)offsetof(Jux_StyleHead, field))

// The -itemtype row writes straight into the head's diTypePtr, so JuxItemApplyOptions has to put
// the item's own type back after each configure. The -image row keeps only the name; the image
// instance lives outside the table and must be freed by hand.
static Qv_ConfigSpec imageItemConfigSpecs[] = {
    {QV_OPT_STRING, "-image", "image", "Image", "", (int)offsetof(Jux_ImageItem, imageString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-itemtype", "itemType", "ItemType", "image", HEAD(diTypePtr), 0, &JuxItemTypeOptionRecord},
    {QV_OPT_CUSTOM, "-style", "imageStyle", "ImageStyle", "", HEAD(stylePtr), QV_OPTF_NULL_OK, &JuxStyleOptionRecord},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

// Pads default to 0 here, against 2 in the text styles, so an unpadded image item measures exactly
// as large as its image.
static Qv_ConfigSpec imageStyleConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "w", SHEAD(anchor), 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-padx", "padX", "Pad", "0", SHEAD(pad[0]), 0, NULL},
    {QV_OPT_PIXELS, "-pady", "padY", "Pad", "0", SHEAD(pad[1]), 0, NULL},
    JUX_COLOR_ROWS(Jux_ImageStyle),
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static Jux_DItem *ImageCreate(Jux_DispData *ddPtr, Jux_DItemType *typePtr) {
    return JuxNewItem(sizeof(Jux_ImageItem), ddPtr, typePtr);
}

// The order matters: the options set imageString, the image is fetched anew from that name, and
// only then is the item measured, since the size comes from the image instance.
static int ImageConfigure(Jux_DItem *item, int argc, Arg *argv, int flags) {
    Jux_ImageItem *ii = (Jux_ImageItem *)item;
    Jux_DItemStyle *old;
    int result = JuxItemApplyOptions(item, argc, argv, flags, &old);
    result = JuxItemRegetImage(item, ii->imageString, &ii->image, result);
    JuxItemFinishConfigure(item, old);
    return result;
}

// A missing image counts as 0 by 0 and a missing style as zero pads, so a size always results. A
// 32 by 20 image with pads 3 and 1 gives 32 + 6 = 38 by 20 + 2 = 22.
static void ImageCalculateSize(Jux_DItem *item) {
    Jux_ImageItem *ii = (Jux_ImageItem *)item;
    Jux_DItemStyle *s = item->base.stylePtr;
    ii->imageW = ii->imageH = 0;
    if (ii->image) Qv_SizeOfImage(ii->image, &ii->imageW, &ii->imageH);
    int px = s ? s->base.pad[0] : 0, py = s ? s->base.pad[1] : 0;
    item->base.size[0] = ii->imageW + 2 * px;
    item->base.size[1] = ii->imageH + 2 * py;
}

static void ImageDisplay(Drawable drawable, GC, Jux_DItem *item, int x, int y, int width, int height, int flags) {
    Jux_ImageItem *ii = (Jux_ImageItem *)item;
    Jux_DItemStyle *s = item->base.stylePtr;
    if (width <= 0 || height <= 0 || s == NULL) return;
    Display *display = item->base.ddPtr->display;
    GC backGC, foreGC;
    Jux_ItemStateGCs(item, &backGC, &foreGC, flags);
    Jux_SubRegion sub;
    JuxpStartSubRegionDraw(display, drawable, foreGC, &sub, 0, 0, x, y, width, height, item->base.size[0],
                           item->base.size[1]);
    Jux_AnchorPosition(s->base.anchor, x, y, width, height, item->base.size[0], item->base.size[1], &x, &y);
    if (backGC) JuxpSubRegFillRectangle(display, drawable, backGC, &sub, x, y, width, height);
    if (ii->image) {
        // Spare height in the item's box is split evenly above and below the image. Right after
        // ImageCalculateSize there is none: height 22 - 20 - 2 gives 0. A box of 30 would leave 8
        // and move the image down by 4.
        int d = item->base.size[1] - ii->imageH - 2 * s->base.pad[1];
        JuxpSubRegDrawImage(&sub, ii->image, 0, 0, ii->imageW, ii->imageH, drawable, x + s->base.pad[0],
                            y + s->base.pad[1] + (d > 0 ? d / 2 : 0));
    }
    JuxpEndSubRegionDraw(display, drawable, foreGC, &sub);
}

// The image instance goes before the record because it was obtained with this item as the client
// data of JuxItemImageChanged.
static void ImageFree(Jux_DItem *item) {
    Jux_ImageItem *ii = (Jux_ImageItem *)item;
    if (ii->image) Qv_FreeImage(ii->image);
    ii->image = NULL;
    JuxItemFreeCommon(item);
}

static Jux_DItemStyle *ImageStyleCreate(LangInterp *, QvWindow *, Jux_DItemType *, char *) {
    return JuxNewStyle(sizeof(Jux_ImageStyle));
}

/* Colours change drawing only; new pads re-measure the items.  A configure
 * that fails part-way builds on the options it set. */
static int ImageStyleConfigure(Jux_DItemStyle *style, int argc, Arg *argv, int flags) {
    // The head's interp and qvWin must be filled in before the first configure; ImageStyleCreate
    // ignores the ones it is passed.
    Jux_StyleHead *h = &style->base;
    int padX = h->pad[0], padY = h->pad[1];
    int result = ZEL_OK;
    if (!(flags & JUX_CONFIG_TEMPLATE))
        result = Qv_ConfigureWidget(h->interp, h->qvWin, imageStyleConfigSpecs, argc, argv, (char *)style, flags);
    // The GCs copy pixel values out of the colours, so they are rebuilt after any configure that
    // may have replaced a colour.
    JuxStyleBuildGCs(style, ((Jux_ImageStyle *)style)->colors, NULL);
    if (padX != h->pad[0] || padY != h->pad[1]) Jux_NotifyStyleItems(h->diTypePtr, style);
    return result;
}

// The record goes last, since both earlier steps still read the window and the option fields from
// it.
static void ImageStyleFree(Jux_DItemStyle *style) {
    JuxStyleFreeGCs(style, ((Jux_ImageStyle *)style)->colors);
    Qv_FreeOptions(imageStyleConfigSpecs, (char *)style, style->base.qvWin->display, 0);
    Zel_MemFree(style);
}

// The template's values are already in the fields, so the configure call carries no arguments and
// its flag skips option parsing, leaving the GC rebuild.
static void ImageStyleSetTemplate(Jux_DItemStyle *style, Jux_StyleTemplate *tmplPtr) {
    JuxStyleApplyTemplate(style, ((Jux_ImageStyle *)style)->colors, NULL, tmplPtr);
    ImageStyleConfigure(style, 0, NULL, JUX_CONFIG_TEMPLATE);
}

Jux_DItemType Jux_ImageItemType = {
    "image", JUX_TYPE_IMAGE, ImageCreate, ImageConfigure, ImageCalculateSize, JuxItemComponent, ImageDisplay,
    ImageFree, JuxItemStyleChanged, JuxItemLostStyle, ImageStyleCreate, ImageStyleConfigure, ImageStyleFree,
    ImageStyleSetTemplate, imageItemConfigSpecs, imageStyleConfigSpecs, NULL,
};
