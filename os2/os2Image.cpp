/*
 * Images of the emulation: XCreateImage makes the image record (the caller
 * owns it and its data and frees both through its destroy procedure), and
 * QvPutImage transfers a part of an image into any drawable.
 *
 * The transfer converts the image's rows, one by one, into a scratch PM
 * bitmap of exactly the part to be put (one bit per pixel for depth-1
 * images, 24 bits otherwise), honouring the image's row length, byte and
 * bit order and x offset, and then combines that bitmap with the
 * destination in one bit-block transfer under the GC's function.  Depth-1
 * images show their set bits in the GC foreground and their clear bits in
 * the background, as in X.
 */
#include <string.h>
#include "os2Color.h"
#include "os2Draw.h"

static HDC scratchDC = NULLHANDLE; /* the scratch PS's memory context */
static HPS scratchPS = NULLHANDLE;

/* The presentation space that scratch bitmaps are selected into, made at
 * first use and kept for the process; NULLHANDLE when the platform cannot
 * make it. */
HPS OS2ScratchPS(void) {
    if (scratchPS != NULLHANDLE) return scratchPS;
    char driver[] = "DISPLAY";
    DEVOPENSTRUC open;
    memset(&open, 0, sizeof open);
    open.pszDriverName = driver;
    scratchDC = DevOpenDC(OS2GetAnchorBlock(), OD_MEMORY, "*", 5, (PDEVOPENDATA)&open, NULLHANDLE);
    SIZEL size = {0, 0};
    if (scratchDC != NULLHANDLE)
        scratchPS = GpiCreatePS(OS2GetAnchorBlock(), scratchDC, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    return scratchPS;
}

/* Writes a pixel of a 24-bit image as three bytes in the image's byte
 * order.  Returns 0. */
int OS2PutPixel24(XImage *image, int x, int y, unsigned long pixel) {
    unsigned char *p = (unsigned char *)image->data + (long)y * image->bytes_per_line + (long)x * 3;
    if (image->byte_order == LSBFirst) {
        p[0] = (unsigned char)pixel, p[1] = (unsigned char)(pixel >> 8), p[2] = (unsigned char)(pixel >> 16);
    } else {
        p[0] = (unsigned char)(pixel >> 16), p[1] = (unsigned char)(pixel >> 8), p[2] = (unsigned char)pixel;
    }
    return 0;
}

/* Frees the image's data, when it has any, and the record.  Returns 1. */
int OS2DestroyImage(XImage *image) {
    if (image->data != NULL) Zel_MemFree(image->data);
    Zel_MemFree(image);
    return 1;
}

/*
 * A new image record for the data (which the image then owns).  Without a
 * row length one is computed from the depth and width, in whole 32-bit
 * words.  TrueColor images keep 24 bits per pixel and have a put-pixel
 * procedure; others 8 bits and none.  NULL when memory runs out.
 */
XImage *XCreateImage(Display *, Visual *visual, unsigned int depth, int format, int offset, char *data,
                     unsigned int width, unsigned int height, int bitmapPad, int bytesPerLine) {
    XImage *image = (XImage *)Zel_MemAlloc(sizeof(XImage));
    if (image == NULL) return NULL;
    memset(image, 0, sizeof *image);
    image->width = (int)width;
    image->height = (int)height;
    image->xoffset = offset;
    image->format = format;
    image->data = data;
    image->byte_order = MSBFirst;
    image->bitmap_unit = 32;
    image->bitmap_bit_order = MSBFirst;
    image->bitmap_pad = bitmapPad;
    image->depth = (int)depth;
    image->bytes_per_line = bytesPerLine != 0 ? bytesPerLine : (int)(((depth * width + 31) / 8) & ~3u);
    int trueColor = visual != NULL && visual->c_class == TrueColor;
    image->bits_per_pixel = trueColor ? 24 : 8;
    if (visual != NULL) {
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    image->f.destroy_image = OS2DestroyImage;
    if (image->bits_per_pixel == 24) image->f.put_pixel = OS2PutPixel24;
    return image;
}

/* Is the image one bit per pixel? */
static int IsBitmapImage(const XImage *image) { return image->depth == 1 || image->bits_per_pixel == 1; }

/* Bit x of an image row of one bit per pixel, in the image's bit order. */
static int ImageBit(const XImage *image, const unsigned char *row, int x) {
    int bit = x & 7;
    return (row[x >> 3] >> (image->bitmap_bit_order == LSBFirst ? bit : 7 - bit)) & 1;
}

/* Pixel x of an image row of 8, 16, 24 or 32 bits per pixel, in the image's
 * byte order. */
static unsigned long ImagePixel(const XImage *image, const unsigned char *row, int x) {
    int bytes = image->bits_per_pixel / 8;
    const unsigned char *p = row + (long)x * bytes;
    unsigned long value = 0;
    for (int i = 0; i < bytes; i++) {
        int k = image->byte_order == LSBFirst ? bytes - 1 - i : i;
        value = (value << 8) | p[k];
    }
    return value;
}

/* One image row into a PM row of one bit per pixel (most significant first). */
static void ConvertBitRow(const XImage *image, const unsigned char *row, int x0, int width, BYTE *out) {
    for (int i = 0; i < width; i++)
        if (ImageBit(image, row, x0 + i)) out[i >> 3] = (BYTE)(out[i >> 3] | (0x80 >> (i & 7)));
}

/* One image row into a PM row of blue, green, red bytes; colours of pixels
 * of 8 bits or less come from the table. */
static void ConvertColorRow(const XImage *image, const unsigned char *row, int x0, int width, const ULONG *table,
                            BYTE *out) {
    for (int i = 0; i < width; i++) {
        unsigned long pixel = ImagePixel(image, row, x0 + i);
        ULONG rgb = table != NULL ? table[pixel & 0xff] : (ULONG)pixel & 0xffffff;
        out[3 * i] = (BYTE)rgb, out[3 * i + 1] = (BYTE)(rgb >> 8), out[3 * i + 2] = (BYTE)(rgb >> 16);
    }
}

/* The real colours of the 256 pixels of the drawable's colormap, for images
 * of 8 bits per pixel; NULL for wider pixels, which are colours themselves. */
static ULONG *PixelTable(Display *display, Drawable d, const XImage *image) {
    if (image->bits_per_pixel > 8) return NULL;
    OS2Drawable *drawable = OS2_DRAWABLE(d);
    Colormap colormap = drawable->kind == OS2_PIXMAP ? drawable->u.colormap
                        : drawable->u.winPtr    ? drawable->u.winPtr->atts.colormap
                                                : None;
    XColor *colors = (XColor *)Zel_MemAlloc(256 * sizeof(XColor));
    ULONG *table = (ULONG *)Zel_MemAlloc(256 * sizeof(ULONG));
    for (int i = 0; i < 256; i++) colors[i].pixel = (unsigned long)i;
    OS2QueryColors(display, colormap, colors, 256);
    for (int i = 0; i < 256; i++)
        table[i] = ((ULONG)(colors[i].red >> 8) << 16) | ((ULONG)(colors[i].green >> 8) << 8) | (colors[i].blue >> 8);
    Zel_MemFree(colors);
    return table;
}

/*
 * Uploads image rows srcY .. srcY + height - 1, columns srcX .. srcX +
 * width - 1, into the bitmap selected in the scratch PS (PM rows are
 * bottom-up).  Returns 0 when memory runs out.
 */
static int UploadRows(HPS hps, Display *display, Drawable d, XImage *image, int srcX, int srcY, int width,
                      int height) {
    int bits = IsBitmapImage(image) ? 1 : 24;
    long stride = (((long)width * bits + 31) / 32) * 4;
    BYTE *buffer = (BYTE *)Zel_MemAlloc(stride * height);
    if (buffer == NULL) return 0;
    memset(buffer, 0, stride * height);
    ULONG *table = bits == 1 ? NULL : PixelTable(display, d, image);
    for (int r = 0; r < height; r++) {
        const unsigned char *row = (const unsigned char *)image->data + (long)(srcY + r) * image->bytes_per_line;
        BYTE *out = buffer + (long)(height - 1 - r) * stride;
        if (bits == 1)
            ConvertBitRow(image, row, image->xoffset + srcX, width, out);
        else
            ConvertColorRow(image, row, srcX, width, table, out);
    }
    BYTE infoBytes[sizeof(BITMAPINFO2) + 2 * sizeof(RGB2)];
    memset(infoBytes, 0, sizeof infoBytes);
    BITMAPINFO2 *info = (BITMAPINFO2 *)infoBytes;
    info->cbFix = 16;
    info->cx = (ULONG)width;
    info->cy = (ULONG)height;
    info->cPlanes = 1;
    info->cBitCount = (USHORT)bits;
    RGB2 *mono = (RGB2 *)(infoBytes + 16); /* the two colours of a bitmap: 0 black, 1 white */
    mono[1].bBlue = mono[1].bGreen = mono[1].bRed = 0xff;
    GpiSetBitmapBits(hps, 0, height, buffer, info);
    if (table != NULL) Zel_MemFree(table);
    Zel_MemFree(buffer);
    return 1;
}

/* A scratch bitmap of the size, 1 or 24 bits deep, selected in the scratch
 * PS; 0 when it cannot be made. */
HBITMAP OS2ScratchBitmap(HPS hps, int width, int height, int bits) {
    BITMAPINFOHEADER2 header;
    memset(&header, 0, sizeof header);
    header.cbFix = 16;
    header.cx = (ULONG)width;
    header.cy = (ULONG)height;
    header.cPlanes = 1;
    header.cBitCount = (USHORT)bits;
    HBITMAP bitmap = GpiCreateBitmap(hps, &header, 0, NULL, NULL);
    if (bitmap != NULLHANDLE && GpiSetBitmap(hps, bitmap) == HBM_ERROR) {
        GpiDeleteBitmap(bitmap);
        return NULLHANDLE;
    }
    return bitmap;
}

/* Deselects and deletes a scratch bitmap. */
void OS2FreeScratchBitmap(HPS hps, HBITMAP bitmap) {
    GpiSetBitmap(hps, NULLHANDLE);
    GpiDeleteBitmap(bitmap);
}

/* Limits the part (srcX, srcY, width, height) to the image; 0 when nothing
 * of it is left. */
static int ClipToImage(const XImage *image, int *srcX, int *srcY, int *destX, int *destY, int *width, int *height) {
    if (*srcX < 0) *width += *srcX, *destX -= *srcX, *srcX = 0;
    if (*srcY < 0) *height += *srcY, *destY -= *srcY, *srcY = 0;
    if (*srcX + *width > image->width) *width = image->width - *srcX;
    if (*srcY + *height > image->height) *height = image->height - *srcY;
    return *width > 0 && *height > 0;
}

/*
 * Puts the width x height part of the image that starts at (srcX, srcY)
 * into the drawable at (destX, destY), combined under the GC's function.
 * The colour list is not needed here: pixels are colours or come from the
 * drawable's colormap.  Counts one request.  Returns 1, or 0 when nothing
 * could be put (no drawable, nothing inside the image, no memory).
 */
int QvPutImage(unsigned long *, int, Display *display, Drawable d, GC gc, XImage *image, int srcX, int srcY,
               int destX, int destY, unsigned int width, unsigned int height) {
    display->request++;
    int w = (int)width, h = (int)height;
    if (d == None || image->data == NULL || !ClipToImage(image, &srcX, &srcY, &destX, &destY, &w, &h)) return 0;
    HPS scratch = OS2ScratchPS();
    if (scratch == NULLHANDLE) return 0;
    int bits = IsBitmapImage(image) ? 1 : 24;
    HBITMAP bitmap = OS2ScratchBitmap(scratch, w, h, bits);
    if (bitmap == NULLHANDLE) return 0;
    int done = UploadRows(scratch, display, d, image, srcX, srcY, w, h);
    if (done) {
        HPAL palette;
        HPS hps = OS2GetDrawablePS(display, d, &palette);
        LONG H = OS2DrawableHeight(OS2_DRAWABLE(d));
        IMAGEBUNDLE colors; /* a set bit shows the back colour, a clear one the colour */
        colors.lColor = (LONG)gc->background;
        colors.lBackColor = (LONG)gc->foreground;
        GpiSetAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &colors);
        POINTL points[3] = {{destX, H - destY - h}, {destX + w, H - destY}, {0, 0}};
        GpiBitBlt(hps, scratch, 3, points, OS2RasterOpTable[gc->function & 0xf], BBO_IGNORE);
        OS2ReleaseDrawablePS(d, hps, palette);
    }
    OS2FreeScratchBitmap(scratch, bitmap);
    return done;
}
