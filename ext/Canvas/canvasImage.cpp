/*
 * The item types "bitmap" and "image": a one-bit bitmap in a foreground
 * colour (on a background colour or transparent), or an instance of a
 * named image, shown at a point placed by an anchor.  Both keep a point
 * and an anchor and cover the rectangle of their picture, so they share
 * the point's coordinates, the box and the hit tests; an image item also
 * follows its image, redrawing what changes when the image says so.
 */
#include <math.h>
#include <stddef.h>
#include <string.h>
#include "canvasInt.h"

/* What bitmap and image items share after the head. */
typedef struct AnchoredItem {
    QvCanvasItem header;
    double x, y;
    int anchor;
} AnchoredItem;

typedef struct BitmapItem {
    AnchoredItem at;
    Pixmap bitmap;                   /* None: nothing shown */
    XColor *fgColor;
    XColor *bgColor;                 /* NULL: transparent */
    GC gc;
} BitmapItem;

typedef struct ImageItem {
    AnchoredItem at;
    CanvasWidget *canvas;            /* for the image-changed procedure */
    char *imageString;               /* -image */
    Qv_Image image;                  /* the instance for the name, or NULL */
} ImageItem;

#define B(field) ((int)offsetof(BitmapItem, field))
#define I(field) ((int)offsetof(ImageItem, field))
#define ANCHOR_ROW(type)                                                                                      \
    {QV_OPT_ANCHOR, "-anchor", NULL, NULL, "center", (int)offsetof(type, at.anchor), QV_OPTF_NO_DEFAULT, NULL}
#define TAGS_ROW {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption}
#define END_ROW {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL}

static Qv_ConfigSpec BitmapItemConfigSpecs[] = {
    ANCHOR_ROW(BitmapItem),
    {QV_OPT_COLOR, "-background", NULL, NULL, NULL, B(bgColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BITMAP, "-bitmap", NULL, NULL, NULL, B(bitmap), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-foreground", NULL, NULL, "black", B(fgColor), 0, NULL},
    TAGS_ROW,
    END_ROW,
};

static Qv_ConfigSpec ImageItemConfigSpecs[] = {
    ANCHOR_ROW(ImageItem),
    {QV_OPT_WIDGET_OBJECT, "-image", NULL, NULL, NULL, I(imageString), QV_OPTF_NULL_OK, NULL},
    TAGS_ROW,
    END_ROW,
};

/* ---- what both share ---- */

/* The bitmap's box: its size placed by the anchor (empty without a bitmap). */
static void BitmapItemComputeBbox(CanvasWidget *canvas, BitmapItem *bm) {
    int w = 0, h = 0;
    if (bm->bitmap != None) Qv_SizeOfBitmap(canvas->head.display, bm->bitmap, &w, &h);
    CanvasAnchorBox(&bm->at.header, bm->at.x, bm->at.y, bm->at.anchor, w, h);
}

/* The image's box: its size placed by the anchor (empty without an image). */
static void ImageItemComputeBbox(CanvasWidget *, ImageItem *im) {
    int w = 0, h = 0;
    if (im->image != NULL) Qv_SizeOfImage(im->image, &w, &h);
    CanvasAnchorBox(&im->at.header, im->at.x, im->at.y, im->at.anchor, w, h);
}

/* Recomputes the box of either type. */
static void ComputeBbox(CanvasWidget *canvas, QvCanvasItem *item) {
    if (item->typePtr->configSpecs == BitmapItemConfigSpecs)
        BitmapItemComputeBbox(canvas, (BitmapItem *)item);
    else
        ImageItemComputeBbox(canvas, (ImageItem *)item);
}

/* The coords procedure of the point items (bitmap, image). */
static int AnchoredCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    AnchoredItem *at = (AnchoredItem *)item;
    int set;
    if (CanvasPointCoords(interp, canvas, argc, argv, &at->x, &at->y, &set) != ZEL_OK) return ZEL_ERROR;
    if (set) ComputeBbox(canvas, item);
    return ZEL_OK;
}

/* "create bitmap|image x y ?options?". */
static int AnchoredCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    AnchoredItem *at = (AnchoredItem *)item;
    if (argc < 2) {
        return CanvasCreateUsage(interp, canvas, item, "x y ?options?");
    }
    at->anchor = QV_ANCHOR_CENTER;
    if (item->typePtr->configSpecs == ImageItemConfigSpecs) ((ImageItem *)item)->canvas = canvas;
    if (CanvasGetCoord(interp, canvas, argv[0], &at->x) != ZEL_OK || CanvasGetCoord(interp, canvas, argv[1], &at->y) != ZEL_OK)
        return ZEL_ERROR;
    if (item->typePtr->configProc(interp, canvas, item, argc - 2, argv + 2, 0) != ZEL_OK) {
        item->typePtr->deleteProc(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The distance to the box, closed bounds: 0 inside, transparent or not. */
static double AnchoredPoint(CanvasWidget *, QvCanvasItem *item, double *p) {
    double xd = p[0] < item->x1 ? item->x1 - p[0] : (p[0] > item->x2 ? p[0] - item->x2 : 0.0);
    double yd = p[1] < item->y1 ? item->y1 - p[1] : (p[1] > item->y2 ? p[1] - item->y2 : 0.0);
    return hypot(xd, yd);
}

/* The scale procedure of the point items: the point moves, the picture
 * keeps its size. */
static void AnchoredScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY, double scaleX,
                          double scaleY) {
    AnchoredItem *at = (AnchoredItem *)item;
    at->x = CanvasClampCoord((at->x - originX) * scaleX + originX);
    at->y = CanvasClampCoord((at->y - originY) * scaleY + originY);
    ComputeBbox(canvas, item);
}

/* The translate procedure of the point items. */
static void AnchoredTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    AnchoredItem *at = (AnchoredItem *)item;
    at->x = CanvasClampCoord(at->x + dx);
    at->y = CanvasClampCoord(at->y + dy);
    ComputeBbox(canvas, item);
}

/* ---- bitmap ---- */

/* The bitmap's configure procedure: the GC of the colours (a clip mask of
 * the bitmap without a background) and the box, also after a failure. */
static int BitmapItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                               int flags) {
    BitmapItem *bm = (BitmapItem *)item;
    QvWindow *win = canvas->head.window;
    int result = CanvasConfigureItem(interp, canvas, BitmapItemConfigSpecs, argc, argv, (char *)bm, flags);
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    if (bm->fgColor == NULL) { /* a creation that failed before the colour was set */
        if (bm->gc != NULL) Qv_FreeGC(canvas->head.display, bm->gc);
        bm->gc = NULL;
        BitmapItemComputeBbox(canvas, bm);
        return result;
    }
    XGCValues gcValues;
    unsigned long mask = GCForeground;
    gcValues.foreground = bm->fgColor->pixel;
    if (bm->bgColor != NULL) {
        gcValues.background = bm->bgColor->pixel;
        mask |= GCBackground;
    } else {
        gcValues.clip_mask = bm->bitmap;
        mask |= GCClipMask;
    }
    GC gc = Qv_GetGC(win, mask, &gcValues);
    if (bm->gc != NULL) Qv_FreeGC(canvas->head.display, bm->gc);
    bm->gc = gc;
    BitmapItemComputeBbox(canvas, bm);
    return result;
}

/* The bitmap's delete procedure. */
static void BitmapItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    BitmapItem *bm = (BitmapItem *)item;
    if (bm->gc != NULL) Qv_FreeGC(display, bm->gc);
    bm->gc = NULL;
    Qv_FreeOptions(BitmapItemConfigSpecs, (char *)bm, display, 0);
}

/* The part [*from, *from + *size) of the box's extent [low, high) under
 * the region [start, start + length): offsets from low. */
static void CoveredSpan(int low, int high, int start, int length, int *from, int *size) {
    if (start > low) {
        *from = start - low;
        *size = high - start;
    } else {
        *from = 0;
        *size = (start + length < high ? start + length : high) - low;
    }
}

/* The bitmap's display procedure: the part of the bitmap under the region. */
static void BitmapItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int x,
                              int y, int width, int height) {
    BitmapItem *bm = (BitmapItem *)item;
    if (bm->bitmap == None || bm->gc == NULL) return;
    int bx, bw, by, bh;
    CoveredSpan(item->x1, item->x2, x, width, &bx, &bw);
    CoveredSpan(item->y1, item->y2, y, height, &by, &bh);
    if (bw <= 0 || bh <= 0) return;
    short dx, dy;
    CanvasDrawableCoords(canvas, (double)item->x1 + bx, (double)item->y1 + by, &dx, &dy);
    XSetClipOrigin(display, bm->gc, dx - bx, dy - by);
    XCopyPlane(display, bm->bitmap, drawable, bm->gc, bx, by, (unsigned)bw, (unsigned)bh, dx, dy, 1);
    XSetClipOrigin(display, bm->gc, 0, 0);
}

/* ---- image ---- */

/* The image changed: damage what changed, and the whole box when the size
 * did. */
static void ImageItemChangedProc(void *clientData, int x, int y, int width, int height, int imageWidth,
                                 int imageHeight) {
    ImageItem *im = (ImageItem *)clientData;
    QvCanvasItem *h = &im->at.header;
    if (h->x2 - h->x1 != imageWidth || h->y2 - h->y1 != imageHeight) {
        x = y = 0;
        width = imageWidth;
        height = imageHeight;
        CanvasDamageItem(im->canvas, h);
    }
    ImageItemComputeBbox(im->canvas, im);
    CanvasDamageArea(im->canvas, h->x1 + x, h->y1 + y, h->x1 + x + width, h->y1 + y + height);
}

/* Copies a name with the toolkit's allocator; NULL stays NULL. */
static char *CopyName(const char *name) {
    if (name == NULL) return NULL;
    size_t length = strlen(name) + 1;
    char *copy = (char *)Zel_MemAlloc((long)length);
    memcpy(copy, name, length);
    return copy;
}

/* Sets the options and takes the image -image names.  A name that names
 * no image is refused: the item keeps its image and its old name, also
 * when another option failed. */
static int ImageItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                              int flags) {
    ImageItem *im = (ImageItem *)item;
    QvWindow *win = canvas->head.window;
    char *oldName = CopyName(im->imageString);
    int result = Qv_ConfigureWidget(interp, win, ImageItemConfigSpecs, argc, argv, (char *)im, flags);
    if (CanvasItemGone(interp, canvas, item)) {
        Zel_MemFree(oldName);
        return ZEL_ERROR;
    }
    Qv_Image image = NULL;
    if (im->imageString != NULL) {
        /* after a failed option, that option's message stands */
        LangInterp *keep = interp;
        Arg saved = result == ZEL_OK ? NULL : LangSaveResult(&keep);
        image = Qv_GetImage(interp, win, im->imageString, ImageItemChangedProc, im);
        if (saved != NULL) LangRestoreResult(&keep, saved);
    }
    if (im->imageString != NULL && image == NULL) {
        Zel_MemFree(im->imageString);
        im->imageString = oldName;
        result = ZEL_ERROR;
    } else {
        /* The old instance goes only now, so an unchanged name keeps its master. */
        if (im->image != NULL) Qv_FreeImage(im->image);
        im->image = image;
        Zel_MemFree(oldName);
    }
    ImageItemComputeBbox(canvas, im);
    return result;
}

/* The image's delete procedure. */
static void ImageItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    ImageItem *im = (ImageItem *)item;
    if (im->image != NULL) Qv_FreeImage(im->image);
    im->image = NULL;
    Qv_FreeOptions(ImageItemConfigSpecs, (char *)im, display, 0);
}

/* The image's display procedure: the part of the image under the region. */
static void ImageItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *, Drawable drawable, int x, int y,
                             int width, int height) {
    ImageItem *im = (ImageItem *)item;
    if (im->image == NULL) return;
    short dx, dy;
    CanvasDrawableCoords(canvas, x, y, &dx, &dy);
    Qv_RedrawImage(im->image, x - item->x1, y - item->y1, width, height, drawable, dx, dy);
}

/* The bitmap's postscript procedure: the background box, then the bits as
 * image masks in chunks of rows; ZEL_ERROR when the bits are not known. */
static int BitmapItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int) {
    BitmapItem *bm = (BitmapItem *)item;
    if (bm->bitmap == None) return ZEL_OK;
    double x = bm->at.x, y = CanvasPsY(canvas, bm->at.y);
    int w, h;
    Qv_SizeOfBitmap(canvas->head.display, bm->bitmap, &w, &h);
    switch (bm->at.anchor) {
    case QV_ANCHOR_NW: y -= h; break;
    case QV_ANCHOR_N: x -= w / 2.0; y -= h; break;
    case QV_ANCHOR_NE: x -= w; y -= h; break;
    case QV_ANCHOR_E: x -= w; y -= h / 2.0; break;
    case QV_ANCHOR_SE: x -= w; break;
    case QV_ANCHOR_S: x -= w / 2.0; break;
    case QV_ANCHOR_SW: break;
    case QV_ANCHOR_W: y -= h / 2.0; break;
    default: x -= w / 2.0; y -= h / 2.0; break;
    }
    if (bm->bgColor != NULL) {
        CanvasPsPrintf(canvas, "%.15g %.15g moveto %d 0 rlineto 0 %d rlineto %d %s\n", x, y, w, h, -w,
                       "0 rlineto closepath");
        if (CanvasPsFillPath(interp, canvas, bm->bgColor, None, "", "fill\n") != ZEL_OK) return ZEL_ERROR;
    }
    if (CanvasPsColor(interp, canvas, bm->fgColor) != ZEL_OK) return ZEL_ERROR;
    if (w > 60000) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't generate Postscript", " for bitmaps more than 60000 pixels wide", (char *)NULL);
        return ZEL_ERROR;
    }
    int rows = 60000 / (w > 0 ? w : 1);
    if (rows < 1) rows = 1;
    CanvasPsPrintf(canvas, "%.15g %.15g translate\n", x, y + h);
    for (int row = 0; row < h; row += rows) {
        int n = rows < h - row ? rows : h - row;
        CanvasPsPrintf(canvas, "0 -%.15g translate\n%d %d true matrix {\n", (double)n, w, n);
        if (CanvasPsBitmap(interp, canvas, bm->bitmap, 0, row, w, n) != ZEL_OK) return ZEL_ERROR;
        CanvasPsAppend(canvas, "\n} imagemask\n", (char *)NULL);
    }
    return ZEL_OK;
}

QvCanvasItemType QvBitmapType = {
    "bitmap", sizeof(BitmapItem), AnchoredCreate, BitmapItemConfigSpecs, BitmapItemConfigure, AnchoredCoords,
    BitmapItemDelete, BitmapItemDisplay, 0, AnchoredPoint, CanvasBoxArea, BitmapItemPostscript, AnchoredScale, AnchoredTranslate,
    NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};

QvCanvasItemType QvImageType = {
    "image", sizeof(ImageItem), AnchoredCreate, ImageItemConfigSpecs, ImageItemConfigure, AnchoredCoords,
    ImageItemDelete, ImageItemDisplay, 0, AnchoredPoint, CanvasBoxArea, NULL, AnchoredScale, AnchoredTranslate,
    NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};
