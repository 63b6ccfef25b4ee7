/*
 * The platform half of Jux item drawing: an item larger than its cavity is
 * drawn into a render pixmap of the cavity's size, which clips it, and
 * copied back; an item that fits is drawn straight into the drawable.  The
 * sub-region calls shift coordinates into the render pixmap when there is
 * one.  Also the box outline primitive.
 */
#include "os2Int.h"
#include "qvVtab.h"

/* The depth of a drawable: a pixmap's own, a window's from its record
 * (the screen's for the root). */
static int DrawableDepth(Display *display, Drawable drawable) {
    OS2Drawable *d = OS2_DRAWABLE(drawable);
    if (d->kind == OS2_PIXMAP) return d->depth;
    return d->u.winPtr ? d->u.winPtr->depth : DefaultDepth(display, DefaultScreen(display));
}

/* Copies a rectangle unchanged, whatever the item's GCs do: their
 * function and clip belong to the item's drawing. */
static void CopyPlain(Display *display, Drawable src, Drawable dst, int sx, int sy, int width, int height, int dx,
                      int dy) {
    GC gc = XCreateGC(display, dst, 0, NULL);
    XCopyArea(display, src, dst, gc, sx, sy, (unsigned)width, (unsigned)height, dx, dy);
    XFreeGC(display, gc);
}

/* Begins drawing an item of needWidth x needHeight into the cavity x, y,
 * width, height of drawable. */
void JuxpStartSubRegionDraw(Display *display, Drawable drawable, GC, Jux_SubRegion *subRegPtr, int origX,
                            int origY, int x, int y, int width, int height, int needWidth, int needHeight) {
    subRegPtr->pixmap = None;
    subRegPtr->origX = origX;
    subRegPtr->origY = origY;
    subRegPtr->x = x;
    subRegPtr->y = y;
    subRegPtr->width = width;
    subRegPtr->height = height;
    if (width >= needWidth && height >= needHeight) return;
    subRegPtr->pixmap = Qv_GetPixmap(display, drawable, width, height, DrawableDepth(display, drawable));
    if (subRegPtr->pixmap != None) CopyPlain(display, drawable, subRegPtr->pixmap, x, y, width, height, 0, 0);
}

/* Ends it: a render pixmap goes back to the cavity and is freed. */
void JuxpEndSubRegionDraw(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr) {
    if (subRegPtr->pixmap == None) return;
    (void)gc;
    CopyPlain(display, subRegPtr->pixmap, drawable, 0, 0, subRegPtr->width, subRegPtr->height, subRegPtr->x,
              subRegPtr->y);
    Qv_FreePixmap(display, subRegPtr->pixmap);
    subRegPtr->pixmap = None;
}

/* Where drawing at x, y goes: the render pixmap (shifted) or drawable. */
static Drawable Target(Jux_SubRegion *sub, Drawable drawable, int *x, int *y) {
    if (sub->pixmap == None) return drawable;
    *x -= sub->x;
    *y -= sub->y;
    return sub->pixmap;
}

void JuxpSubRegFillRectangle(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, int x, int y,
                             int width, int height) {
    if (width <= 0 || height <= 0) return;
    Drawable d = Target(subRegPtr, drawable, &x, &y);
    XFillRectangle(display, d, gc, x, y, (unsigned)width, (unsigned)height);
}

void JuxpSubRegDisplayText(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, Qv_Font font,
                           const char *string, int numChars, int x, int y, int length, int justify,
                           int underline) {
    Drawable d = Target(subRegPtr, drawable, &x, &y);
    Jux_DrawText(display, d, font, string, numChars, x, y, length, justify, underline, gc);
}

void JuxpSubRegDrawImage(Jux_SubRegion *subRegPtr, Qv_Image image, int imageX, int imageY, int width, int height,
                         Drawable drawable, int drawableX, int drawableY) {
    Drawable d = Target(subRegPtr, drawable, &drawableX, &drawableY);
    Qv_RedrawImage(image, imageX, imageY, width, height, d, drawableX, drawableY);
}

/* Copies one plane of a bitmap in the GC's colours, with the clip origin
 * (for a GC clip mask) at the unshifted position. */
void JuxpSubRegDrawBitmap(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, Pixmap bitmap,
                          int src_x, int src_y, int width, int height, int dest_x, int dest_y, unsigned long plane) {
    XSetClipOrigin(display, gc, dest_x, dest_y);
    Drawable d = Target(subRegPtr, drawable, &dest_x, &dest_y);
    XCopyPlane(display, bitmap, d, gc, src_x, src_y, (unsigned)width, (unsigned)height, dest_x, dest_y, plane);
    XSetClipOrigin(display, gc, 0, 0);
}

/* The outline of a width x height box: never a negative rectangle. */
void JuxpDrawBoxOutline(Display *display, Drawable drawable, GC gc, int x, int y, int width, int height) {
    XDrawRectangle(display, drawable, gc, x, y, (unsigned)(width > 1 ? width - 1 : 0),
                   (unsigned)(height > 1 ? height - 1 : 0));
}

void JuxpDrawTmpLine(void) { Zel_Panic("Not implemented: JuxpDrawTmpLine"); }
