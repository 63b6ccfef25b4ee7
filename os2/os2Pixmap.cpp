/*
 * Pixmaps of the emulation: each is a drawable record of kind pixmap
 * holding a GPI bitmap of the pixmap's depth, selected into a micro
 * presentation space on a memory device context of its own, which lives as
 * long as the pixmap.  The bitmap's dimension records the pixmap's size;
 * the record keeps the colormap its pixels belong to and the window it was
 * made for, whose palette is realised after drawing.
 */
#include <string.h>
#include "os2Draw.h"

/* Colormap and owner window a new pixmap takes over from the drawable it is
 * made for. */
static void InheritFrom(Display *display, Drawable d, OS2Drawable *pixmap) {
    pixmap->u.colormap = DefaultColormap(display, DefaultScreen(display));
    pixmap->owner = HWND_DESKTOP;
    if (d == None) return;
    OS2Drawable *ref = OS2_DRAWABLE(d);
    if (ref->kind == OS2_PIXMAP) {
        pixmap->u.colormap = ref->u.colormap;
        pixmap->owner = ref->owner;
        return;
    }
    pixmap->owner = ref->handle;
    if (ref->u.winPtr != NULL) pixmap->u.colormap = ref->u.winPtr->atts.colormap;
}

/* Undoes what a pixmap holds; the parts not made yet are 0. */
static void ReleasePixmapParts(OS2Drawable *pixmap) {
    if (pixmap->hps != NULLHANDLE) {
        GpiSetBitmap(pixmap->hps, NULLHANDLE);
        GpiDestroyPS(pixmap->hps);
    }
    if (pixmap->handle != NULLHANDLE) GpiDeleteBitmap(pixmap->handle);
    if (pixmap->hdc != NULLHANDLE) DevCloseDC(pixmap->hdc);
    Zel_MemFree(pixmap);
}

/*
 * A new pixmap of width x height pixels and the depth, compatible with the
 * drawable d (a window or another pixmap; None for the screen).  Counts
 * one request.  Returns None when the platform cannot make it.
 */
Pixmap Qv_GetPixmap(Display *display, Drawable d, int width, int height, int depth) {
    display->request++;
    OS2Drawable *pixmap = (OS2Drawable *)Zel_MemAlloc(sizeof(OS2Drawable));
    if (pixmap == NULL) return None;
    memset(pixmap, 0, sizeof *pixmap);
    pixmap->kind = OS2_PIXMAP;
    pixmap->depth = depth;
    InheritFrom(display, d, pixmap);

    char driver[] = "DISPLAY";
    DEVOPENSTRUC open;
    memset(&open, 0, sizeof open);
    open.pszDriverName = driver;
    pixmap->hdc = DevOpenDC(OS2GetAnchorBlock(), OD_MEMORY, "*", 5, (PDEVOPENDATA)&open, NULLHANDLE);
    SIZEL size = {width, height};
    if (pixmap->hdc != NULLHANDLE)
        pixmap->hps = GpiCreatePS(OS2GetAnchorBlock(), pixmap->hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (pixmap->hps == NULLHANDLE) {
        ReleasePixmapParts(pixmap);
        return None;
    }
    BITMAPINFOHEADER2 header;
    memset(&header, 0, sizeof header);
    header.cbFix = 16;
    header.cx = (ULONG)(width > 0 ? width : 0);
    header.cy = (ULONG)(height > 0 ? height : 0);
    header.cPlanes = 1;
    header.cBitCount = (USHORT)depth;
    pixmap->handle = GpiCreateBitmap(pixmap->hps, &header, 0, NULL, NULL);
    if (pixmap->handle == NULLHANDLE || GpiSetBitmap(pixmap->hps, pixmap->handle) == HBM_ERROR) {
        ReleasePixmapParts(pixmap);
        return None;
    }
    GpiSetBitmapDimension(pixmap->handle, &size);
    return OS2_XID(pixmap);
}

/* Frees a pixmap made by Qv_GetPixmap (None and window ids are ignored).
 * Counts one request. */
void Qv_FreePixmap(Display *display, Pixmap pixmap) {
    display->request++;
    if (pixmap == None || OS2_DRAWABLE(pixmap)->kind != OS2_PIXMAP) return;
    ReleasePixmapParts(OS2_DRAWABLE(pixmap));
}

/* Records the colormap the pixmap's pixels belong to. */
void QvSetPixmapColormap(Pixmap pixmap, Colormap colormap) {
    if (pixmap != None && OS2_DRAWABLE(pixmap)->kind == OS2_PIXMAP) OS2_DRAWABLE(pixmap)->u.colormap = colormap;
}

/* The pixel size of a pixmap; 0 when the bitmap cannot be asked. */
int OS2PixmapSize(OS2Drawable *pixmap, LONG *width, LONG *height) {
    SIZEL size = {0, 0};
    if (!GpiQueryBitmapDimension(pixmap->handle, &size)) return 0;
    *width = size.cx;
    *height = size.cy;
    return 1;
}

/*
 * A one-bit pixmap holding X bitmap data: width x height bits, rows of
 * (width + 7) / 8 bytes, least significant bit first.  None when the
 * pixmap or its GC cannot be made.
 */
Pixmap XCreateBitmapFromData(Display *display, Drawable d, const char *data, unsigned int width,
                             unsigned int height) {
    Pixmap pixmap = Qv_GetPixmap(display, d, (int)width, (int)height, 1);
    if (pixmap == None) return None;
    GC gc = XCreateGC(display, pixmap, 0, NULL);
    if (gc == NULL) {
        Qv_FreePixmap(display, pixmap);
        return None;
    }
    XImage image;
    memset(&image, 0, sizeof image);
    image.width = (int)width;
    image.height = (int)height;
    image.format = XYBitmap;
    image.data = (char *)data;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 8;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 8;
    image.depth = 1;
    image.bytes_per_line = (int)(width + 7) / 8;
    image.bits_per_pixel = 1;
    QvPutImage(NULL, 0, display, pixmap, gc, &image, 0, 0, 0, 0, width, height);
    XFreeGC(display, gc);
    return pixmap;
}
