/*
 * Xlib drawing over GPI.  Each call takes a presentation space for the
 * drawable, saves the line and area attributes, sets them from the GC,
 * draws with one GPI call per figure, and puts the attributes back.
 *
 * X coordinates are flipped against the drawable's height H in two ways:
 * thin lines and points address pixels, so X row y is PM row H - 1 - y;
 * rectangle edges, polygon and arc vertices, wide lines and pattern
 * reference points lie on the pixel grid, so X grid line y is PM grid line
 * H - y.  An outline XDrawRectangle of w x h covers w + 1 by h + 1 pixels,
 * as in X.
 *
 * A stipple becomes the area pattern set: pattern bits draw in the GC
 * foreground under the GC function; clear bits are left alone
 * (FillStippled) or drawn in the background under the same function
 * (FillOpaqueStippled).  A tile is laid with bit-block transfers.
 *
 * A GC whose subwindow mode includes inferiors draws over the window's
 * children, and on the root over every window of the screen, as a
 * rubber-band line drawn there must show; otherwise the children's pixels
 * lie over what is drawn.
 */
#include <math.h>
#include <string.h>
#include <algorithm>
#include "os2Color.h"
#include "os2Draw.h"

/* GC function -> ternary raster operation (S 0xCC, D 0xAA). */
const LONG OS2RasterOpTable[16] = {0x00, 0x88, 0x44, 0xCC, 0x22, 0xAA, 0x66, 0xEE,
                                   0x11, 0x99, 0x55, 0xDD, 0x33, 0xBB, 0x77, 0xFF};

/* GC function -> foreground mix of lines and areas. */
const LONG OS2MixTable[16] = {FM_ZERO,        FM_AND,        FM_MASKSRCNOT,  FM_OVERPAINT,
                              FM_SUBTRACT,    FM_LEAVEALONE, FM_XOR,         FM_OR,
                              FM_NOTMERGESRC, FM_NOTXORSRC,  FM_INVERT,      FM_MERGESRCNOT,
                              FM_NOTCOPYSRC,  FM_MERGENOTSRC, FM_NOTMASKSRC, FM_ONE};

const LONG OS2LineTypeTable[3] = {LINETYPE_SOLID, LINETYPE_SHORTDASH, LINETYPE_SHORTDASH};
const LONG OS2LineEndTable[4] = {LINEEND_FLAT, LINEEND_FLAT, LINEEND_ROUND, LINEEND_SQUARE};
const LONG OS2LineJoinTable[3] = {LINEJOIN_MITRE, LINEJOIN_ROUND, LINEJOIN_BEVEL};

/* A converted pixel value with every bit set, and none: as image colours
 * they turn a one-bit source into a mask at any depth. */
#define ALL_ONES 0xffffff
#define NO_BITS 0

#define LINE_ATTRS (LBB_COLOR | LBB_BACK_COLOR | LBB_MIX_MODE | LBB_BACK_MIX_MODE | LBB_GEOM_WIDTH | LBB_TYPE | \
                    LBB_END | LBB_JOIN)
#define AREA_ATTRS (ABB_COLOR | ABB_BACK_COLOR | ABB_MIX_MODE | ABB_BACK_MIX_MODE | ABB_SET | ABB_SYMBOL | \
                    ABB_REF_POINT)
#define IMAGE_ATTRS (IBB_COLOR | IBB_BACK_COLOR | IBB_MIX_MODE | IBB_BACK_MIX_MODE)

/* The attributes a call draws with, which alone it sets and puts back:
 * lines and outlines the line bundle; areas the area bundle, with the GC's
 * stipple as its pattern; copies the area and image bundles. */
enum DrawUses { USES_LINE = 1, USES_AREA = 2, USES_IMAGE = 4, USES_STIPPLE = 8 };
#define DRAW_COPY (USES_AREA | USES_IMAGE)
#define DRAW_AREA (USES_AREA | USES_STIPPLE)
#define DRAW_LINE USES_LINE

/* One drawing call's hold on its drawable. */
typedef struct DrawContext {
    Drawable d;
    HPS hps;
    HPAL palette;          /* to select back */
    LONG height;           /* H */
    GC gc;
    LINEBUNDLE savedLine;
    AREABUNDLE savedArea;
    IMAGEBUNDLE savedImage;
    int uses;              /* DrawUses */
    POINTL savedPosition;
    HBITMAP stipple;       /* installed as the pattern set, or 0 */
} DrawContext;

/* ---- presentation spaces ---- */

/* The PM window a window drawable draws into: a frame's client. */
static HWND DrawWindow(OS2Drawable *drawable) {
    if (drawable->kind == OS2_FRAME) {
        HWND client = WinWindowFromID(drawable->handle, FID_CLIENT);
        if (client != NULLHANDLE) return client;
    }
    return drawable->handle;
}

/* The height of a PM window, 0 when it cannot be asked. */
LONG OS2WindowHeight(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return 0;
    return swp.cy;
}

/*
 * The height against which y is flipped in a drawable: a pixmap's bitmap
 * height, a window's height, and for a toplevel frame the height of its
 * client area (the frame's decorations are not drawn on).
 */
QV_HOT LONG OS2DrawableHeight(OS2Drawable *drawable) {
    if (drawable->kind == OS2_PIXMAP) {
        SIZEL size = {0, 0};
        GpiQueryBitmapDimension(drawable->handle, &size);
        return size.cy;
    }
    if (drawable->handle == HWND_DESKTOP) return OS2Screen.height;
    if (drawable->kind == OS2_FRAME) {
        HWND client = WinWindowFromID(drawable->handle, FID_CLIENT);
        if (client != NULLHANDLE) return OS2WindowHeight(client);
    }
    return OS2WindowHeight(drawable->handle);
}

/*
 * A presentation space for drawing into d with its colormap's pixels: a
 * window's from WinGetPS, a pixmap's own; with inferiors included, one
 * that draws over the window's children too (for the root, over every
 * window).  Returns the palette that was
 * replaced in *savedPalette, for OS2ReleaseDrawablePS.
 */
static HPS DrawablePS(Display *display, Drawable d, int includeInferiors, HPAL *savedPalette) {
    OS2Drawable *drawable = OS2_DRAWABLE(d);
    HPS hps;
    HWND hwnd;
    Colormap colormap;
    if (drawable->kind == OS2_PIXMAP) {
        hps = drawable->hps;
        hwnd = drawable->owner;
        colormap = drawable->u.colormap;
    } else {
        hwnd = DrawWindow(drawable);
        hps = includeInferiors ? WinGetClipPS(hwnd, NULLHANDLE, PSF_CLIPSIBLINGS) : WinGetPS(hwnd);
        colormap = drawable->u.winPtr != NULL ? drawable->u.winPtr->atts.colormap
                                              : DefaultColormap(display, DefaultScreen(display));
    }
    int trueColor = DefaultVisual(display, DefaultScreen(display))->c_class == TrueColor;
    if (trueColor && OS2ColormapOf(colormap)->palette == NULLHANDLE) {
        /* pixels are 0x00RRGGBB: a pixmap's PS keeps that mode from the last call */
        *savedPalette = NULLHANDLE;
        if (GpiQueryLogColorTable(hps, 0, 0, 0, NULL) != QLCT_RGB) GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
        return hps;
    }
    *savedPalette = OS2SelectPalette(hps, hwnd, colormap);
    if (GpiQueryPalette(hps) == NULLHANDLE && trueColor) GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
    return hps;
}

HPS OS2GetDrawablePS(Display *display, Drawable d, HPAL *savedPalette) {
    return DrawablePS(display, d, 0, savedPalette);
}

HPS OS2GetGCDrawablePS(Display *display, Drawable d, GC gc, HPAL *savedPalette) {
    return DrawablePS(display, d, gc->subwindow_mode == IncludeInferiors, savedPalette);
}

/* Gives back what OS2GetDrawablePS took: the palette, realised for the
 * window; a window's PS is released, a pixmap's stays. */
void OS2ReleaseDrawablePS(Drawable d, HPS hps, HPAL savedPalette) {
    OS2Drawable *drawable = OS2_DRAWABLE(d);
    HWND hwnd = drawable->kind == OS2_PIXMAP ? drawable->owner : DrawWindow(drawable);
    if (GpiQueryPalette(hps) != NULLHANDLE) {
        GpiSelectPalette(hps, savedPalette);
        ULONG changed;
        WinRealizePalette(hwnd, hps, &changed);
    }
    if (drawable->kind != OS2_PIXMAP) WinReleasePS(hps);
}

/* ---- points ---- */

static PPOINTL pointBuffer = NULL; /* grows to the longest list asked for; lives for the process */
static int pointCapacity = -1;

/*
 * The X points as PM points in the shared buffer (valid until the next
 * call), each flipped as a pixel address or as a grid point; relative
 * points (CoordModePrevious) are offsets from the one before.  The
 * bounding box, if asked for, has its right and top edges one past the
 * largest x and y.  NULL when the buffer cannot grow.
 */
PPOINTL OS2ConvertPoints(Drawable d, XPoint *points, int count, int relative, int pixelAddressed, RECTL *bbox) {
    if (count > pointCapacity) {
        if (pointBuffer != NULL) Zel_MemFree(pointBuffer);
        pointBuffer = (PPOINTL)Zel_MemAlloc((long)count * (long)sizeof(POINTL));
        pointCapacity = pointBuffer != NULL ? count : -1;
        if (pointBuffer == NULL) return NULL;
    }
    LONG top = OS2DrawableHeight(OS2_DRAWABLE(d)) - (pixelAddressed ? 1 : 0);
    for (int i = 0; i < count; i++) {
        if (relative && i > 0) {
            pointBuffer[i].x = pointBuffer[i - 1].x + points[i].x;
            pointBuffer[i].y = pointBuffer[i - 1].y - points[i].y;
        } else {
            pointBuffer[i].x = points[i].x;
            pointBuffer[i].y = top - points[i].y;
        }
        if (bbox == NULL) continue;
        if (i == 0) {
            bbox->xLeft = bbox->xRight = pointBuffer[0].x;
            bbox->yBottom = bbox->yTop = pointBuffer[0].y;
        }
        if (pointBuffer[i].x < bbox->xLeft) bbox->xLeft = pointBuffer[i].x;
        if (pointBuffer[i].x > bbox->xRight) bbox->xRight = pointBuffer[i].x;
        if (pointBuffer[i].y < bbox->yBottom) bbox->yBottom = pointBuffer[i].y;
        if (pointBuffer[i].y > bbox->yTop) bbox->yTop = pointBuffer[i].y;
    }
    if (bbox != NULL && count > 0) bbox->xRight++, bbox->yTop++;
    return pointBuffer;
}

/* ---- taking and giving back the attributes ---- */

static int IsStippled(GC gc) {
    return (gc->fill_style == FillStippled || gc->fill_style == FillOpaqueStippled) && gc->stipple != None;
}

/* Makes the GC's stipple the area pattern, with pattern pixel (0, 0) on
 * the drawable's pixel (ts_x_origin, ts_y_origin). */
static void InstallStipple(DrawContext *ctx) {
    OS2Drawable *stipple = OS2_DRAWABLE(ctx->gc->stipple);
    if (stipple->kind != OS2_PIXMAP) Zel_Panic("unexpected drawable type in stipple");
    GpiSetBitmap(stipple->hps, NULLHANDLE);
    if (!GpiSetBitmapId(ctx->hps, stipple->handle, OS2_STIPPLE_SET_ID)) {
        GpiSetBitmap(stipple->hps, stipple->handle);
        return;
    }
    ctx->stipple = stipple->handle;
    AREABUNDLE area;
    area.usSet = OS2_STIPPLE_SET_ID;
    area.ptlRefPoint.x = ctx->gc->ts_x_origin;
    area.ptlRefPoint.y = ctx->height - ctx->gc->ts_y_origin;
    area.usBackMixMode = (USHORT)(ctx->gc->fill_style == FillOpaqueStippled ? OS2MixTable[ctx->gc->function & 0xf]
                                                                            : BM_LEAVEALONE);
    GpiSetAttrs(ctx->hps, PRIM_AREA, ABB_SET | ABB_REF_POINT | ABB_BACK_MIX_MODE, 0, &area);
}

/* Gives the stipple back to its own presentation space. */
static void RemoveStipple(DrawContext *ctx) {
    if (ctx->stipple == NULLHANDLE) return;
    GpiSetPatternSet(ctx->hps, LCID_DEFAULT);
    GpiDeleteSetId(ctx->hps, OS2_STIPPLE_SET_ID);
    GpiSetBitmap(OS2_DRAWABLE(ctx->gc->stipple)->hps, ctx->stipple);
    ctx->stipple = NULLHANDLE;
}

/*
 * Takes the drawable's PS and sets the attributes the call uses (DrawUses)
 * from the GC: colours, mix from the function, solid pattern or the
 * stipple, line width, style, ends and joins; the others are left alone.
 * Returns 0 (and takes nothing) for no drawable.
 */
static int BeginDrawing(Display *display, Drawable d, GC gc, int uses, DrawContext *ctx) {
    if (d == None) return 0;
    memset(ctx, 0, sizeof *ctx);
    ctx->d = d;
    ctx->gc = gc;
    ctx->uses = uses;
    ctx->hps = DrawablePS(display, d, gc->subwindow_mode == IncludeInferiors, &ctx->palette);
    ctx->height = OS2DrawableHeight(OS2_DRAWABLE(d));
    if (uses & USES_LINE) GpiQueryAttrs(ctx->hps, PRIM_LINE, LINE_ATTRS, &ctx->savedLine);
    if (uses & USES_AREA) GpiQueryAttrs(ctx->hps, PRIM_AREA, AREA_ATTRS, &ctx->savedArea);
    if (uses & USES_IMAGE) GpiQueryAttrs(ctx->hps, PRIM_IMAGE, IMAGE_ATTRS, &ctx->savedImage);
    GpiQueryCurrentPosition(ctx->hps, &ctx->savedPosition);

    LONG mix = OS2MixTable[gc->function & 0xf];
    if (uses & USES_LINE) {
        LINEBUNDLE line;
        memset(&line, 0, sizeof line);
        line.lColor = (LONG)gc->foreground;
        line.lBackColor = (LONG)gc->background;
        line.usMixMode = (USHORT)mix;
        line.usBackMixMode = BM_LEAVEALONE;
        line.lGeomWidth = gc->line_width;
        line.usType = (USHORT)OS2LineTypeTable[gc->line_style >= 0 && gc->line_style < 3 ? gc->line_style : 0];
        line.usEnd = (USHORT)OS2LineEndTable[gc->cap_style & 3];
        line.usJoin = (USHORT)OS2LineJoinTable[gc->join_style >= 0 && gc->join_style < 3 ? gc->join_style : 0];
        GpiSetAttrs(ctx->hps, PRIM_LINE, LINE_ATTRS, 0, &line);
    }
    if (uses & USES_AREA) {
        AREABUNDLE area;
        memset(&area, 0, sizeof area);
        area.lColor = (LONG)gc->foreground;
        area.lBackColor = (LONG)gc->background;
        area.usMixMode = (USHORT)mix;
        area.usBackMixMode = BM_LEAVEALONE;
        area.usSet = LCID_DEFAULT;
        area.usSymbol = PATSYM_SOLID;
        GpiSetAttrs(ctx->hps, PRIM_AREA, AREA_ATTRS & ~ABB_REF_POINT, 0, &area);
    }
    if ((uses & USES_STIPPLE) && IsStippled(gc)) InstallStipple(ctx);
    return 1;
}

/* What a stroke draws with: a thin one the line colour alone, a wide one
 * (a filled outline) the area pattern too. */
static int StrokeUses(GC gc) { return gc->line_width > 1 ? DRAW_LINE | DRAW_AREA : DRAW_LINE; }

/* Puts back every attribute BeginDrawing changed and releases the PS. */
static void EndDraw(DrawContext *ctx) {
    RemoveStipple(ctx);
    if (ctx->uses & USES_LINE) GpiSetAttrs(ctx->hps, PRIM_LINE, LINE_ATTRS, 0, &ctx->savedLine);
    if (ctx->uses & USES_AREA) GpiSetAttrs(ctx->hps, PRIM_AREA, AREA_ATTRS, 0, &ctx->savedArea);
    if (ctx->uses & USES_IMAGE) GpiSetAttrs(ctx->hps, PRIM_IMAGE, IMAGE_ATTRS, 0, &ctx->savedImage);
    GpiSetCurrentPosition(ctx->hps, &ctx->savedPosition);
    OS2ReleaseDrawablePS(ctx->d, ctx->hps, ctx->palette);
}

/* ---- copies ---- */

/* The PS of a source drawable: the destination's own when they are one. */
static HPS SourcePS(Display *display, Drawable src, DrawContext *dst, HPAL *palette) {
    if (src == dst->d) return dst->hps;
    return OS2GetDrawablePS(display, src, palette);
}

static void ReleaseSourcePS(Drawable src, DrawContext *dst, HPS hps, HPAL palette) {
    if (src != dst->d) OS2ReleaseDrawablePS(src, hps, palette);
}

/* The lower-left and exclusive upper-right PM corners of an X rectangle,
 * and a source's lower-left, for a three-point transfer. */
static void BlitPoints(POINTL points[3], LONG dstHeight, int dstX, int dstY, LONG srcHeight, int srcX, int srcY,
                       int width, int height) {
    points[0].x = dstX, points[0].y = dstHeight - dstY - height;
    points[1].x = dstX + width, points[1].y = dstHeight - dstY;
    points[2].x = srcX, points[2].y = srcHeight - srcY - height;
}

/* Copies a rectangle of src to dst, combined under the GC function. */
int XCopyArea(Display *display, Drawable src, Drawable dst, GC gc, int srcX, int srcY, unsigned int width,
              unsigned int height, int destX, int destY) {
    DrawContext ctx;
    if (src == None || !BeginDrawing(display, dst, gc, DRAW_COPY, &ctx)) return 0;
    HPAL palette = NULLHANDLE;
    HPS srcPS = SourcePS(display, src, &ctx, &palette);
    LONG srcHeight = OS2DrawableHeight(OS2_DRAWABLE(src));
    LONG rop = OS2RasterOpTable[gc->function & 0xf];
    POINTL points[3];
    if (OS2_GC_CLIP_REGION(gc) == NULL) {
        BlitPoints(points, ctx.height, destX, destY, srcHeight, srcX, srcY, (int)width, (int)height);
        GpiBitBlt(ctx.hps, srcPS, 3, points, rop, BBO_IGNORE);
    } else {
        /* one transfer per rectangle of the clip region that meets the destination */
        XRectangle *rects;
        int count = OS2RegionRects(OS2_GC_CLIP_REGION(gc), &rects);
        for (int i = 0; i < count; i++) {
            int x0 = std::max(destX, gc->clip_x_origin + rects[i].x);
            int y0 = std::max(destY, gc->clip_y_origin + rects[i].y);
            int x1 = std::min(destX + (int)width, gc->clip_x_origin + rects[i].x + rects[i].width);
            int y1 = std::min(destY + (int)height, gc->clip_y_origin + rects[i].y + rects[i].height);
            if (x0 >= x1 || y0 >= y1) continue;
            BlitPoints(points, ctx.height, x0, y0, srcHeight, srcX + x0 - destX, srcY + y0 - destY, x1 - x0, y1 - y0);
            GpiBitBlt(ctx.hps, srcPS, 3, points, rop, BBO_IGNORE);
        }
        if (rects != NULL) Zel_MemFree(rects);
    }
    EndDraw(&ctx);
    ReleaseSourcePS(src, &ctx, srcPS, palette);
    return 0;
}

/* Image colours that make a one-bit source a mask (set bits all ones). */
static void SourceAsMask(HPS hps) {
    IMAGEBUNDLE image;
    image.lColor = NO_BITS;
    image.lBackColor = ALL_ONES;
    GpiSetAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &image);
}

/* Paints the area colour where the source (a mask) is set; the
 * destination stays elsewhere. */
static void PaintThroughMask(HPS hps, HPS maskPS, POINTL points[3], unsigned long pixel) {
    AREABUNDLE area;
    area.lColor = (LONG)pixel;
    GpiSetAttrs(hps, PRIM_AREA, ABB_COLOR, 0, &area);
    GpiBitBlt(hps, maskPS, 3, points, 0xE2, BBO_IGNORE);
}

/* XCopyPlane under a clip mask other than the source: the source bits and
 * their complement, each cut by the mask in a scratch bitmap, paint the
 * foreground and the background. */
static void CopyPlaneThroughClip(Display *display, DrawContext *ctx, HPS srcPS, LONG srcHeight, int srcX, int srcY,
                                 int width, int height, int destX, int destY) {
    HPS scratch = OS2ScratchPS();
    HBITMAP bitmap = scratch != NULLHANDLE ? OS2ScratchBitmap(scratch, width, height, 1) : NULLHANDLE;
    if (bitmap == NULLHANDLE) return;
    GC gc = ctx->gc;
    HPAL maskPalette;
    HPS maskPS = OS2GetDrawablePS(display, gc->clip_mask, &maskPalette);
    LONG maskHeight = OS2DrawableHeight(OS2_DRAWABLE(gc->clip_mask));
    POINTL toScratch[3], fromMask[3], toDest[3];
    BlitPoints(toScratch, height, 0, 0, srcHeight, srcX, srcY, width, height);
    BlitPoints(fromMask, height, 0, 0, maskHeight, destX - gc->clip_x_origin, destY - gc->clip_y_origin, width,
               height);
    BlitPoints(toDest, ctx->height, destX, destY, height, 0, 0, width, height);
    const struct {
        LONG sourceRop;
        unsigned long pixel;
    } passes[2] = {{ROP_SRCCOPY, gc->foreground}, {ROP_NOTSRCCOPY, gc->background}};
    for (int i = 0; i < 2; i++) {
        GpiBitBlt(scratch, srcPS, 3, toScratch, passes[i].sourceRop, BBO_IGNORE);
        GpiBitBlt(scratch, maskPS, 3, fromMask, ROP_SRCAND, BBO_IGNORE);
        PaintThroughMask(ctx->hps, scratch, toDest, passes[i].pixel);
    }
    OS2ReleaseDrawablePS(gc->clip_mask, maskPS, maskPalette);
    OS2FreeScratchBitmap(scratch, bitmap);
}

/*
 * Copies a one-bit source so that its set bits show the GC foreground and
 * its clear bits the background, within the GC's clip mask.  Only plane 1
 * exists.  Counts one request.
 */
int XCopyPlane(Display *display, Drawable src, Drawable dst, GC gc, int srcX, int srcY, unsigned int width,
               unsigned int height, int destX, int destY, unsigned long plane) {
    display->request++;
    if (plane != 1) Zel_Panic("Unexpected plane specified for XCopyPlane");
    DrawContext ctx;
    if (src == None || !BeginDrawing(display, dst, gc, DRAW_COPY, &ctx)) return 0;
    HPAL palette = NULLHANDLE;
    HPS srcPS = SourcePS(display, src, &ctx, &palette);
    LONG srcHeight = OS2DrawableHeight(OS2_DRAWABLE(src));
    POINTL points[3];
    BlitPoints(points, ctx.height, destX, destY, srcHeight, srcX, srcY, (int)width, (int)height);
    if (gc->clip_mask == None) {
        IMAGEBUNDLE image; /* a set bit shows the back colour, a clear one the colour */
        image.lColor = (LONG)gc->background;
        image.lBackColor = (LONG)gc->foreground;
        GpiSetAttrs(ctx.hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &image);
        GpiBitBlt(ctx.hps, srcPS, 3, points, OS2RasterOpTable[gc->function & 0xf], BBO_IGNORE);
    } else {
        SourceAsMask(ctx.hps);
        GpiSetPatternSet(ctx.hps, LCID_DEFAULT);
        GpiSetPattern(ctx.hps, PATSYM_SOLID);
        if (gc->clip_mask == src)
            PaintThroughMask(ctx.hps, srcPS, points, gc->foreground);
        else
            CopyPlaneThroughClip(display, &ctx, srcPS, srcHeight, srcX, srcY, (int)width, (int)height, destX,
                                 destY);
    }
    EndDraw(&ctx);
    ReleaseSourcePS(src, &ctx, srcPS, palette);
    return 0;
}

/* ---- rectangles ---- */

#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define MAX(a, b) ((a) > (b) ? (a) : (b))

/* Lays the GC's tile over the PM rectangle, one transfer per tile copy,
 * with tile pixel (0, 0) on the drawable's pixel (ts_x_origin,
 * ts_y_origin). */
static void TileRectangle(DrawContext *ctx, HPS tilePS, LONG tileWidth, LONG tileHeight, const RECTL *rect) {
    LONG originX = ctx->gc->ts_x_origin, originTop = ctx->height - ctx->gc->ts_y_origin;
    LONG x0 = originX + (LONG)floor((double)(rect->xLeft - originX) / tileWidth) * tileWidth;
    LONG top0 = originTop - (LONG)floor((double)(originTop - rect->yTop) / tileHeight) * tileHeight;
    LONG rop = OS2RasterOpTable[ctx->gc->function & 0xf];
    for (LONG top = top0; top > rect->yBottom; top -= tileHeight)
        for (LONG x = x0; x < rect->xRight; x += tileWidth) {
            LONG left = MAX(x, rect->xLeft), right = MIN(x + tileWidth, rect->xRight);
            LONG bottom = MAX(top - tileHeight, rect->yBottom), cut = MIN(top, rect->yTop);
            POINTL points[3] = {{left, bottom}, {right, cut}, {left - x, bottom - (top - tileHeight)}};
            GpiBitBlt(ctx->hps, tilePS, 3, points, rop, BBO_IGNORE);
        }
}

/* Fills rectangles with the GC foreground, stipple or tile under the GC
 * function; each is one GPI area call. */
int XFillRectangles(Display *display, Drawable d, GC gc, XRectangle *rectangles, int count) {
    DrawContext ctx;
    if (!BeginDrawing(display, d, gc, DRAW_AREA, &ctx)) return 0;
    int tiled = gc->fill_style == FillTiled && gc->tile != None && OS2_DRAWABLE(gc->tile)->kind == OS2_PIXMAP;
    LONG tileWidth = 0, tileHeight = 0;
    if (tiled && (!OS2PixmapSize(OS2_DRAWABLE(gc->tile), &tileWidth, &tileHeight) || tileWidth <= 0 ||
                  tileHeight <= 0))
        tiled = 0;
    for (int i = 0; i < count; i++) {
        XRectangle *r = &rectangles[i];
        RECTL rect = {r->x, ctx.height - r->y - (LONG)r->height, r->x + (LONG)r->width, ctx.height - r->y};
        if (tiled) {
            TileRectangle(&ctx, OS2_DRAWABLE(gc->tile)->hps, tileWidth, tileHeight, &rect);
            continue;
        }
        POINTL corner = {rect.xLeft, rect.yBottom};
        GpiMove(ctx.hps, &corner);
        corner.x = rect.xRight, corner.y = rect.yTop;
        GpiBox(ctx.hps, DRO_FILL, &corner, 0, 0);
    }
    EndDraw(&ctx);
    return 0;
}

int XFillRectangle(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height) {
    XRectangle rect = {(short)x, (short)y, (unsigned short)width, (unsigned short)height};
    return XFillRectangles(display, d, gc, &rect, 1);
}

/* The outline of the rectangle from (x, y) to (x + width, y + height)
 * inclusive, the line width centred on that path.  The corners are
 * computed wide and clamped to the coordinate range, so that the sides
 * that show stay where they are. */
int XDrawRectangle(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height) {
    DrawContext ctx;
    if (!BeginDrawing(display, d, gc, DRAW_LINE, &ctx)) return 0;
    LONG w = gc->line_width > 1 ? Qv_ClampSize(gc->line_width) : 1;
    GpiSetLineType(ctx.hps, LINETYPE_SOLID);
    GpiSetLineWidthGeom(ctx.hps, w);
    long long before = w / 2, after = (w + 1) / 2;
    POINTL corner = {Qv_ClampCoord(x - before), Qv_ClampCoord(ctx.height - ((long long)y + height + after))};
    GpiMove(ctx.hps, &corner);
    corner.x = Qv_ClampCoord((long long)x + width + after), corner.y = Qv_ClampCoord(ctx.height - (y - before));
    GpiBox(ctx.hps, DRO_OUTLINE, &corner, 0, 0);
    EndDraw(&ctx);
    return 0;
}

/* ---- lines, points and polygons ---- */

/* Lines through the points: thin lines light the pixels they pass, wide
 * ones are stroked as geometric paths (stippled like areas). */
int XDrawLines(Display *display, Drawable d, GC gc, XPoint *points, int count, int mode) {
    DrawContext ctx;
    if (count < 1 || !BeginDrawing(display, d, gc, StrokeUses(gc), &ctx)) return 0;
    int wide = gc->line_width > 1;
    PPOINTL pm = OS2ConvertPoints(d, points, count, mode == CoordModePrevious, !wide, NULL);
    if (pm != NULL) {
        GpiMove(ctx.hps, &pm[0]);
        if (count == 1) {
            GpiLine(ctx.hps, &pm[0]);
        } else if (wide) {
            GpiBeginPath(ctx.hps, 1);
            GpiPolyLine(ctx.hps, count - 1, &pm[1]);
            GpiEndPath(ctx.hps);
            GpiStrokePath(ctx.hps, 1, 0);
        } else {
            GpiPolyLine(ctx.hps, count - 1, &pm[1]);
        }
    }
    EndDraw(&ctx);
    return 0;
}

int XDrawLine(Display *display, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
    XPoint points[2] = {{(short)x1, (short)y1}, {(short)x2, (short)y2}};
    return XDrawLines(display, d, gc, points, 2, CoordModeOrigin);
}

/* Lights the pixel of each point in the GC foreground under the GC
 * function; relative points are offsets from the one before. */
int XDrawPoints(Display *display, Drawable d, GC gc, XPoint *points, int count, int mode) {
    DrawContext ctx;
    if (count < 1 || !BeginDrawing(display, d, gc, DRAW_LINE, &ctx)) return 0;
    PPOINTL pm = OS2ConvertPoints(d, points, count, mode == CoordModePrevious, 1, NULL);
    for (int i = 0; pm != NULL && i < count; i++) GpiSetPel(ctx.hps, &pm[i]);
    EndDraw(&ctx);
    return 0;
}

/* Fills the polygon through the points under the GC's fill rule; the shape
 * hint is not needed. */
int XFillPolygon(Display *display, Drawable d, GC gc, XPoint *points, int count, int, int mode) {
    DrawContext ctx;
    if (count < 3 || !BeginDrawing(display, d, gc, DRAW_AREA, &ctx)) return 0;
    PPOINTL pm = OS2ConvertPoints(d, points, count, mode == CoordModePrevious, 0, NULL);
    if (pm != NULL) {
        GpiMove(ctx.hps, &pm[0]);
        POLYGON polygon = {(ULONG)(count - 1), &pm[1]};
        ULONG rule = gc->fill_rule == EvenOddRule ? POLYGON_ALTERNATE : POLYGON_WINDING;
        GpiPolygons(ctx.hps, 1, &polygon, rule | POLYGON_NOBOUNDARY, 0);
    }
    EndDraw(&ctx);
    return 0;
}

/* ---- arcs ---- */

/* An X angle (64ths of a degree) as a PM fixed-point angle. */
static FIXED ArcAngle(double degrees) { return (FIXED)(degrees * 65536.0); }

/*
 * The arc of the ellipse inscribed in (x, y, width, height) from angle1
 * over angle2 (64ths of a degree, counter-clockwise from three o'clock;
 * a negative extent runs clockwise): outlined, or filled as a chord or pie
 * slice by the GC's arc mode.
 */
static void DrawArc(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height,
                    int angle1, int angle2, int fill) {
    display->request++;
    DrawContext ctx;
    if (!BeginDrawing(display, d, gc, fill ? DRAW_AREA : StrokeUses(gc), &ctx)) return;
    int pixelAddressed = !fill && gc->line_width <= 1;
    double start = fmod(angle1 / 64.0, 360.0), sweep = fabs(angle2 / 64.0);
    if (start < 0) start += 360.0;
    if (sweep > 360.0) sweep = 360.0;
    ARCPARAMS saved, arc = {(LONG)width / 2, (LONG)height / 2, 0, 0};
    if (angle2 < 0) {
        arc.lQ = -arc.lQ; /* mirrored: increasing angles run clockwise */
        start = start == 0 ? 0 : 360.0 - start;
    }
    GpiQueryArcParams(ctx.hps, &saved);
    GpiSetArcParams(ctx.hps, &arc);
    POINTL centre = {x + (LONG)width / 2, ctx.height - (pixelAddressed ? 1 : 0) - y - (LONG)height / 2};
    double theta = start * M_PI / 180.0;
    POINTL first = {centre.x + (LONG)lround(cos(theta) * arc.lP), centre.y + (LONG)lround(sin(theta) * arc.lQ)};
    if (!fill) {
        GpiMove(ctx.hps, &first);
        GpiBeginPath(ctx.hps, 1);
        GpiPartialArc(ctx.hps, &centre, MAKEFIXED(1, 0), ArcAngle(start), ArcAngle(sweep));
        GpiEndPath(ctx.hps);
        GpiStrokePath(ctx.hps, 1, 0);
    } else {
        ULONG rule = gc->fill_rule == WindingRule ? BA_WINDING : BA_ALTERNATE;
        GpiBeginArea(ctx.hps, rule);
        GpiMove(ctx.hps, gc->arc_mode == ArcChord ? &first : &centre);
        GpiPartialArc(ctx.hps, &centre, MAKEFIXED(1, 0), ArcAngle(start), ArcAngle(sweep));
        if (gc->arc_mode != ArcChord) GpiLine(ctx.hps, &centre);
        GpiEndArea(ctx.hps);
    }
    GpiSetArcParams(ctx.hps, &saved);
    EndDraw(&ctx);
}

int XDrawArc(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2) {
    DrawArc(display, d, gc, x, y, width, height, angle1, angle2, 0);
    return 0;
}

int XFillArc(Display *display, Drawable d, GC gc, int x, int y, unsigned int width, unsigned int height, int angle1,
             int angle2) {
    DrawArc(display, d, gc, x, y, width, height, angle1, angle2, 1);
    return 0;
}

/* ---- scrolling ---- */

/*
 * Moves the window's pixels inside the X rectangle by (dx, dy).  The damage
 * region receives what became exposed, in the window's own X coordinates
 * (read back through QvClipBox).  Returns 1 when something was exposed,
 * else 0 (also for a window that does not exist yet).
 */
int QvScrollWindow(QvWindow *win, GC, int x, int y, int width, int height, int dx, int dy, QvRegion damageRgn) {
    if (win->window == None) return 0;
    OS2Drawable *drawable = OS2_DRAWABLE(win->window);
    HWND hwnd = DrawWindow(drawable);
    LONG H = OS2DrawableHeight(drawable);
    RECTL rect = {x, H - y - height, x + width, H - y};
    WinShowCursor(hwnd, FALSE);
    LONG kind = WinScrollWindow(hwnd, dx, -dy, &rect, NULL, (HRGN)(uintptr_t)damageRgn, NULL, 0);
    WinShowCursor(hwnd, TRUE);
    HPS hps = WinGetPS(HWND_DESKTOP);
    POINTL offset = {0, OS2Screen.height - H}; /* from the window's frame into the region frame */
    GpiOffsetRegion(hps, (HRGN)(uintptr_t)damageRgn, &offset);
    WinReleasePS(hps);
    return kind == RGN_NULL || kind == RGN_ERROR ? 0 : 1;
}
