/*
 * The platform services of the pixmap (XPM) image type.  A build draws
 * the image pixel by pixel into the instance's pixmap at the window's
 * depth and marks its opaque pixels in a one-bit mask; realisation makes
 * the displayable forms from them: a copy of the pixmap whose transparent
 * pixels are black and, for an image with transparent pixels, a mask
 * pixmap that is black where the image is opaque and white elsewhere.
 * Display then ANDs the mask into the drawable and ORs the image over it,
 * so only opaque pixels change, upright and at the position asked for.
 */
#include <string.h>
#include "os2Int.h"
#include "qvVtab.h"

#define ALL_ONES 0xffffffUL /* the white pixel: every colour bit set */

/* The instance's displayable forms; None until realised. */
typedef struct JuxpXpmData {
    Pixmap image;
    Pixmap mask; /* None for an image without transparent pixels */
} JuxpXpmData;

void JuxpInitPixmapInstance(PixmapImageMaster *, PixmapImageInstance *instancePtr) {
    instancePtr->clientData = Zel_MemAlloc(sizeof(JuxpXpmData));
}

/* Rows of the mask are whole 16-bit units. */
static int MaskBytesPerLine(int width) { return ((width + 15) / 16) * 2; }

/* The drawable pixmaps are made on: the window, or while it has no
 * platform window yet the root of its screen (making the window would
 * deliver its pending Configure, and a binding may destroy it). */
static Drawable ScreenDrawable(QvWindow *qvWin) {
    return qvWin->window != None ? qvWin->window : RootWindow(qvWin->display, qvWin->screenNum);
}

/* Makes the build pixmap (the master's size, the window's depth) and the
 * clear mask; there is no separate image buffer. */
void JuxpXpmAllocTmpBuffer(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr, XImage **imagePtr,
                           XImage **maskPtr) {
    QvWindow *qvWin = instancePtr->qvWin;
    int w = masterPtr->size[0], h = masterPtr->size[1];
    instancePtr->pixmap = Qv_GetPixmap(qvWin->display, ScreenDrawable(qvWin), w, h, qvWin->depth);
    *imagePtr = NULL;
    XImage *mask = (XImage *)Zel_MemAlloc(sizeof(XImage));
    mask->width = w;
    mask->height = h;
    mask->depth = 1;
    mask->bitmap_bit_order = MSBFirst;
    mask->bytes_per_line = MaskBytesPerLine(w);
    mask->data = (char *)Zel_MemAlloc((long)mask->bytes_per_line * (h > 0 ? h : 1));
    *maskPtr = mask;
}

/* Draws pixel x, y of the build pixmap in the colour and marks it opaque,
 * or, without a colour, marks it transparent. */
void JuxpXpmSetPixel(PixmapImageInstance *instancePtr, XImage *, XImage *mask, int x, int y, XColor *colorPtr,
                     int *isTranspPtr) {
    unsigned char *byte = (unsigned char *)mask->data + y * mask->bytes_per_line + x / 8;
    unsigned char bit = (unsigned char)(0x80 >> (x % 8));
    if (colorPtr == NULL) {
        *byte &= (unsigned char)~bit;
        *isTranspPtr = 1;
        return;
    }
    *byte |= bit;
    if (instancePtr->pixmap == None) return;
    XGCValues values;
    values.foreground = colorPtr->pixel;
    QvWindow *qvWin = instancePtr->qvWin;
    GC gc = Qv_GetGC(qvWin, GCForeground, &values);
    XFillRectangle(qvWin->display, instancePtr->pixmap, gc, x, y, 1, 1);
    Qv_FreeGC(qvWin->display, gc);
}

/* Copies src onto dst under a GC function. */
static void Combine(Display *display, Drawable src, Drawable dst, int function, int sx, int sy, int width, int height,
                    int dx, int dy) {
    XGCValues values;
    values.function = function;
    GC gc = XCreateGC(display, dst, GCFunction, &values);
    XCopyArea(display, src, dst, gc, sx, sy, (unsigned)width, (unsigned)height, dx, dy);
    XFreeGC(display, gc);
}

/* The mask pixmap: white at transparent pixels, black at opaque ones,
 * made from the mask bits through a one-bit bitmap. */
static Pixmap MakeMask(QvWindow *qvWin, XImage *mask) {
    int w = mask->width, h = mask->height, rowBytes = (w + 7) / 8;
    char *bits = (char *)Zel_MemAlloc((long)rowBytes * h + 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (!(mask->data[y * mask->bytes_per_line + x / 8] & (0x80 >> (x % 8))))
                bits[y * rowBytes + x / 8] |= (char)(1 << (x % 8)); /* bitmap data: least significant first */
    Display *display = qvWin->display;
    Pixmap bitmap = XCreateBitmapFromData(display, ScreenDrawable(qvWin), bits, (unsigned)w, (unsigned)h);
    Zel_MemFree(bits);
    Pixmap pixmap = Qv_GetPixmap(display, ScreenDrawable(qvWin), w, h, qvWin->depth);
    if (pixmap == None || bitmap == None) {
        if (bitmap != None) Qv_FreePixmap(display, bitmap);
        return pixmap; /* the image then shows whole */
    }
    XGCValues values;
    values.foreground = ALL_ONES;
    values.background = 0;
    GC gc = XCreateGC(display, pixmap, GCForeground | GCBackground, &values);
    XCopyPlane(display, bitmap, pixmap, gc, 0, 0, (unsigned)w, (unsigned)h, 0, 0, 1);
    XFreeGC(display, gc);
    Qv_FreePixmap(display, bitmap);
    return pixmap;
}

/* Makes the displayable image (and with transparent pixels its mask). */
void JuxpXpmRealizePixmap(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr, XImage *, XImage *mask,
                          int isTransp) {
    JuxpXpmData *data = (JuxpXpmData *)instancePtr->clientData;
    QvWindow *qvWin = instancePtr->qvWin;
    Display *display = qvWin->display;
    int w = masterPtr->size[0], h = masterPtr->size[1];
    data->mask = None;
    data->image = instancePtr->pixmap == None ? None : Qv_GetPixmap(display, ScreenDrawable(qvWin), w, h, qvWin->depth);
    if (data->image == None) return; /* nothing will be drawn */
    Combine(display, instancePtr->pixmap, data->image, GXcopy, 0, 0, w, h, 0, 0);
    if (!isTransp || mask == NULL) return;
    data->mask = MakeMask(qvWin, mask);
    if (data->mask != None) Combine(display, data->mask, data->image, GXandInverted, 0, 0, w, h, 0, 0);
}

/* Draws the part at imageX, imageY of width x height into drawable at
 * drawableX, drawableY: only opaque pixels when there is a mask. */
void JuxpXpmDisplay(PixmapImageInstance *instancePtr, Display *display, Drawable drawable, int imageX, int imageY,
                    int width, int height, int drawableX, int drawableY) {
    JuxpXpmData *data = (JuxpXpmData *)instancePtr->clientData;
    if (data == NULL || data->image == None) return;
    if (data->mask == None) {
        Combine(display, data->image, drawable, GXcopy, imageX, imageY, width, height, drawableX, drawableY);
        return;
    }
    Combine(display, data->mask, drawable, GXand, imageX, imageY, width, height, drawableX, drawableY);
    Combine(display, data->image, drawable, GXor, imageX, imageY, width, height, drawableX, drawableY);
}

/* Releases the displayable forms; with delete_ the record goes too. */
void JuxpXpmFreeInstanceData(PixmapImageInstance *instancePtr, int delete_, Display *display) {
    JuxpXpmData *data = (JuxpXpmData *)instancePtr->clientData;
    if (data == NULL) return;
    if (data->mask != None) Qv_FreePixmap(display, data->mask);
    if (data->image != None) Qv_FreePixmap(display, data->image);
    data->mask = data->image = None;
    if (!delete_) return;
    Zel_MemFree(data);
    instancePtr->clientData = NULL;
}

/* Frees the mask buffer, and the image record when there is one. */
void JuxpXpmFreeTmpBuffer(PixmapImageMaster *, PixmapImageInstance *, XImage *image, XImage *mask) {
    if (image) {
        Zel_MemFree(image->data);
        image->data = NULL;
        if (image->f.destroy_image) image->f.destroy_image(image);
        else Zel_MemFree(image);
    }
    if (mask) {
        Zel_MemFree(mask->data);
        Zel_MemFree(mask);
    }
}
