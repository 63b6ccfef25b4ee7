/*
 * The item types "rectangle" and "oval": an axis-aligned rectangle, or
 * the oval inscribed in one, with an optional outline and an optional,
 * possibly stippled, fill.  The two share their record, options and every
 * procedure but the point and area tests; drawing picks the shape by the
 * item's type.
 */
#include <math.h>
#include <stddef.h>
#include "canvasInt.h"

// Keeps one record for a rectangle or oval and takes it through creation, configuration, drawing,
// hit testing, geometry changes and PostScript output. The header comes first, so the canvas can
// pass a QvCanvasItem pointer that each procedure casts back to this record. Configuring turns the
// option fields into the two GCs, and the point and area tests read those GCs to learn whether the
// shape has a fill or an outline. Whatever alters the corners, the width or the outline has to be
// followed by RectOvalItemComputeBbox, which orders bbox and refreshes the header's integer box.
// The tables at the end bind these procedures to the two item types.
typedef struct RectOvalItem {
    QvCanvasItem header;
    double bbox[4];                  /* corners, x1 <= x2 and y1 <= y2 */
    int width;                       /* outline width, at least 1 */
    XColor *outlineColor;            /* NULL: no outline */
    XColor *fillColor;               /* NULL: no fill */
    Pixmap fillStipple;              /* None: solid fill */
    GC outlineGC;                    /* present exactly with outlineColor */
    GC fillGC;                       /* present exactly with fillColor */
} RectOvalItem;

#define R(field) ((int)offsetof(RectOvalItem, field))

// Offsets count from the start of RectOvalItem, so the record itself has to be passed as the base
// pointer, as configure and delete do.
static Qv_ConfigSpec RectOvalItemConfigSpecs[] = {
    {QV_OPT_COLOR, "-fill", NULL, NULL, NULL, R(fillColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-outline", NULL, NULL, "black", R(outlineColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BITMAP, "-stipple", NULL, NULL, NULL, R(fillStipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "1", R(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* A canvas value rounded halves away from zero, as an int. */
static int RoundCoord(double v) { return CanvasBoxCoord(v >= 0 ? v + 0.5 : v - 0.5); }

/* Orders the corners and sets the head's box, the outline's bloat included. */
static void RectOvalItemComputeBbox(CanvasWidget *, RectOvalItem *ro) {
    double *b = ro->bbox;
    // Each axis is swapped on its own, which keeps the same rectangle: 30 5 10 20 becomes 10 5 30
    // 20. The drawing and hit tests subtract the corners without checking their order.
    if (b[3] < b[1]) { double t = b[3]; b[3] = b[1]; b[1] = t; }
    if (b[2] < b[0]) { double t = b[2]; b[2] = b[0]; b[0] = t; }
    ro->header.x1 = RoundCoord(b[0]);
    ro->header.y1 = RoundCoord(b[1]);
    // A degenerate shape still gets a box one unit wide and high: with x1 = x2 = 10 the box runs
    // from 10 to 11 before any bloat.
    ro->header.x2 = RoundCoord(b[2] > b[0] + 1 ? b[2] : b[0] + 1);
    ro->header.y2 = RoundCoord(b[3] > b[1] + 1 ? b[3] : b[1] + 1);
    // Half the outline lies outside the corners, rounded up: width 3 grows the box by 2, width 1
    // by 1. The sum is done in long long because width + 1 would overflow an int at its maximum.
    CanvasGrowBox(&ro->header, ro->outlineColor != NULL ? ((long long)ro->width + 1) / 2 : 0);
}

/* The configure procedure of rectangles and ovals: both GCs and the box
 * re-derived, also after a failure. */
static int RectOvalItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                                 int flags) {
    RectOvalItem *ro = (RectOvalItem *)item;
    QvWindow *win = canvas->head.window;
    int result = CanvasConfigureItem(interp, canvas, RectOvalItemConfigSpecs, argc, argv, (char *)ro, flags);
    // This test must come before any further use of ro, since the item may not have survived the
    // option processing.
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    // Zero and negative widths become 1 here, before the GC, the box and the hit tests use the
    // value.
    if (ro->width < 1) ro->width = 1;
    XGCValues gcValues;
    GC gc = NULL;
    // With no outline colour gc stays NULL, so the old GC is released and the field cleared. That
    // keeps GC and colour in step for the procedures that test only one of them.
    if (ro->outlineColor != NULL) {
        gcValues.foreground = ro->outlineColor->pixel;
        gcValues.line_width = ro->width;
        gcValues.cap_style = CapProjecting;
        gc = Qv_GetGC(win, GCForeground | GCLineWidth | GCCapStyle, &gcValues);
    }
    if (ro->outlineGC != NULL) Qv_FreeGC(canvas->head.display, ro->outlineGC);
    ro->outlineGC = gc;
    gc = NULL;
    if (ro->fillColor != NULL) {
        unsigned long mask = GCForeground;
        gcValues.foreground = ro->fillColor->pixel;
        // The stipple fields are filled in and named in the mask only when a stipple is set;
        // otherwise the GC keeps its default solid fill.
        if (ro->fillStipple != None) {
            gcValues.fill_style = FillStippled;
            gcValues.stipple = ro->fillStipple;
            mask |= GCFillStyle | GCStipple;
        }
        gc = Qv_GetGC(win, mask, &gcValues);
    }
    if (ro->fillGC != NULL) Qv_FreeGC(canvas->head.display, ro->fillGC);
    ro->fillGC = gc;
    RectOvalItemComputeBbox(canvas, ro);
    return result;
}

/* The delete procedure of rectangles and ovals. */
static void RectOvalItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    RectOvalItem *ro = (RectOvalItem *)item;
    if (ro->outlineGC != NULL) Qv_FreeGC(display, ro->outlineGC);
    if (ro->fillGC != NULL) Qv_FreeGC(display, ro->fillGC);
    // Clearing both fields keeps a repeated call from releasing the same GC twice.
    ro->outlineGC = ro->fillGC = NULL;
    Qv_FreeOptions(RectOvalItemConfigSpecs, (char *)ro, display, 0);
}

/* The create procedure of rectangles and ovals: x1 y1 x2 y2, options. */
static int RectOvalItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    RectOvalItem *ro = (RectOvalItem *)item;
    if (argc < 4) {
        return CanvasCreateUsage(interp, canvas, item, "x1 y1 x2 y2 ?options?");
    }
    // The -width entry carries QV_OPTF_NO_DEFAULT, so the starting width is set by hand. The GC
    // fields are not set here, and configure tests them for old GCs, so the record has to arrive
    // zeroed.
    ro->width = 1;
    // A failure here needs no cleanup of GCs or options, because none have been made yet.
    if (CanvasParseCoords(interp, canvas, 4, argv, ro->bbox) != ZEL_OK) return ZEL_ERROR;
    if (RectOvalItemConfigure(interp, canvas, item, argc - 4, argv + 4, 0) != ZEL_OK) {
        RectOvalItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The coords procedure of rectangles and ovals. */
static int RectOvalItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    RectOvalItem *ro = (RectOvalItem *)item;
    int set;
    if (CanvasRectCoords(interp, canvas, argc, argv, ro->bbox, &set) != ZEL_OK) return ZEL_ERROR;
    // The box is rebuilt only if set comes back nonzero. As set has no initial value,
    // CanvasRectCoords must store one whenever it succeeds.
    if (set) RectOvalItemComputeBbox(canvas, ro);
    return ZEL_OK;
}

/* The display procedure of rectangles and ovals: fill, then outline. */
static void RectOvalItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int,
                                int, int, int) {
    RectOvalItem *ro = (RectOvalItem *)item;
    short x1, y1, x2, y2;
    CanvasDrawableCoords(canvas, ro->bbox[0], ro->bbox[1], &x1, &y1);
    CanvasDrawableCoords(canvas, ro->bbox[2], ro->bbox[3], &x2, &y2);
    // Corners that land on the same pixel are spread to one pixel, which also keeps the unsigned
    // width and height below from wrapping round.
    if (x2 <= x1) x2 = (short)(x1 + 1);
    if (y2 <= y1) y2 = (short)(y1 + 1);
    unsigned width = (unsigned)(x2 - x1), height = (unsigned)(y2 - y1);
    int oval = item->typePtr == &QvOvalType;
    if (ro->fillGC != NULL) {
        // The stipple is anchored for this drawing only. The origin goes back to 0,0 after the
        // fill, so that other drawing through the same GC does not inherit the offset.
        if (ro->fillStipple != None) CanvasSetStippleOrigin(canvas, ro->fillGC);
        if (oval)
            XFillArc(display, drawable, ro->fillGC, x1, y1, width, height, 0, 360 * 64);
        else
            XFillRectangle(display, drawable, ro->fillGC, x1, y1, width, height);
        if (ro->fillStipple != None) XSetTSOrigin(display, ro->fillGC, 0, 0);
    }
    if (ro->outlineGC != NULL) {
        if (oval)
            XDrawArc(display, drawable, ro->outlineGC, x1, y1, width, height, 0, 360 * 64);
        else
            XDrawRectangle(display, drawable, ro->outlineGC, x1, y1, width, height);
    }
}

/* The rectangle's point procedure: 0 inside a filled one or on the outline. */
static double RectangleItemPoint(CanvasWidget *, QvCanvasItem *item, double *point) {
    RectOvalItem *ro = (RectOvalItem *)item;
    double x1 = ro->bbox[0], y1 = ro->bbox[1], x2 = ro->bbox[2], y2 = ro->bbox[3];
    // The outline straddles the edges, so the outer limits move out by half its width: corners 0
    // and 100 with width 4 give -2 and 102.
    if (ro->outlineGC != NULL) {
        double inc = ro->width / 2.0;
        x1 -= inc; y1 -= inc; x2 += inc; y2 += inc;
    }
    double px = point[0], py = point[1];
    if (px >= x1 && px < x2 && py >= y1 && py < y2) {
        // An item with neither fill nor outline counts as filled, so it can still be hit inside
        // its corners.
        if (ro->fillGC != NULL || ro->outlineGC == NULL) return 0.0;
        // In a hollow rectangle the distance is that to the nearest outer edge less the outline
        // width. With corners 0 and 100 and width 4, the point 50,10 is 12 from the top outer edge
        // and gets 8; 50,1 gives 3 - 4, which is raised to 0 as it lies on the outline.
        double d = px - x1;
        if (x2 - px < d) d = x2 - px;
        if (py - y1 < d) d = py - y1;
        if (y2 - py < d) d = y2 - py;
        d -= ro->width;
        return d < 0.0 ? 0.0 : d;
    }
    // Outside, the gaps on the two axes are combined: with outer limits at 102, the point 105,106
    // has gaps 3 and 4 and distance 5. A point exactly on the right or bottom limit also comes
    // here and gets gap 0 on that axis.
    double xd = px < x1 ? x1 - px : (px > x2 ? px - x2 : 0.0);
    double yd = py < y1 ? y1 - py : (py > y2 ? py - y2 : 0.0);
    return hypot(xd, yd);
}

/* The oval's point procedure. */
static double OvalItemPoint(CanvasWidget *, QvCanvasItem *item, double *point) {
    RectOvalItem *ro = (RectOvalItem *)item;
    // Without an outline the oval is measured as filled and with width 0, even if it has no fill
    // colour, matching the rectangle.
    if (ro->outlineGC == NULL) return GeomOvalDistance(ro->bbox, 0.0, 1, point);
    return GeomOvalDistance(ro->bbox, ro->width, ro->fillGC != NULL, point);
}

/* The rectangle's area procedure. */
static int RectangleItemArea(CanvasWidget *, QvCanvasItem *item, double *a) {
    RectOvalItem *ro = (RectOvalItem *)item;
    double hw = ro->outlineGC != NULL ? ro->width / 2.0 : 0.0;
    double *b = ro->bbox;
    // Returns -1 for an area wholly outside, 1 for an item wholly enclosed and 0 for an overlap.
    // Merely touching the outer edge counts as outside.
    if (a[2] <= b[0] - hw || a[0] >= b[2] + hw || a[3] <= b[1] - hw || a[1] >= b[3] + hw) return -1;
    // An area that fits in the hole of a hollow rectangle touches nothing drawn, so it is outside
    // too. For corners 0 and 100 with width 4 the hole runs from 2 to 98.
    if (ro->fillGC == NULL && ro->outlineGC != NULL && a[0] >= b[0] + hw && a[1] >= b[1] + hw &&
        a[2] <= b[2] - hw && a[3] <= b[3] - hw)
        return -1;
    if (a[0] <= b[0] - hw && a[1] <= b[1] - hw && a[2] >= b[2] + hw && a[3] >= b[3] + hw) return 1;
    return 0;
}

/* The oval's area procedure. */
static int OvalItemArea(CanvasWidget *, QvCanvasItem *item, double *a) {
    RectOvalItem *ro = (RectOvalItem *)item;
    double hw = ro->outlineGC != NULL ? ro->width / 2.0 : 0.0;
    double *b = ro->bbox;
    double oval[4] = {b[0] - hw, b[1] - hw, b[2] + hw, b[3] + hw};
    int result = GeomOvalVsRect(oval, a);
    // Only an overlap with a hollow, outlined oval needs the further test for an area lying within
    // the hole.
    if (result != 0 || ro->outlineGC == NULL || ro->fillGC != NULL) return result;
    double cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
    double rx = (b[2] - b[0]) / 2.0 - hw, ry = (b[3] - b[1]) / 2.0 - hw;
    // An ellipse is convex, so if all four corners of the area lie inside the inner one, the whole
    // area does. For an oval from 0 to 100 with width 4 the inner radii are 48; an area from 40 to
    // 60 has corners at 10/48 on each axis, a sum of about 0.09, and the result is -1.
    double corners[4][2] = {{a[0], a[1]}, {a[2], a[1]}, {a[0], a[3]}, {a[2], a[3]}};
    for (int i = 0; i < 4; i++) {
        double dx = (corners[i][0] - cx) / rx, dy = (corners[i][1] - cy) / ry;
        // A corner exactly on the inner ellipse counts as an overlap. The negated form also sends
        // a NaN, as 0/0 would give, to this branch.
        if (!(dx * dx + dy * dy < 1.0)) return 0;
    }
    return -1;
}

/* The scale procedure of rectangles and ovals. */
static void RectOvalItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY,
                              double scaleX, double scaleY) {
    RectOvalItem *ro = (RectOvalItem *)item;
    CanvasScalePoints(ro->bbox, 2, originX, originY, scaleX, scaleY);
    // A negative scale factor mirrors the corners, and this call puts them back in order. The
    // outline width is not scaled.
    RectOvalItemComputeBbox(canvas, ro);
}

/* The translate procedure of rectangles and ovals. */
static void RectOvalItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    RectOvalItem *ro = (RectOvalItem *)item;
    CanvasTranslatePoints(ro->bbox, 2, dx, dy);
    RectOvalItemComputeBbox(canvas, ro);
}

/* The rectangle's or oval's path. */
static void RectOvalPath(CanvasWidget *canvas, QvCanvasItem *item) {
    RectOvalItem *ro = (RectOvalItem *)item;
    double *b = ro->bbox, py1 = CanvasPsY(canvas, b[1]), py2 = CanvasPsY(canvas, b[3]);
    // The oval is a unit circle drawn under a scaled matrix: corners 0 0 100 50 give scale factors
    // 50 and 25. The old matrix is restored before any stroke, or the line width would be
    // stretched with the shape. The moveto to 1 0 starts the path where the arc begins, so no
    // stray line joins them.
    if (item->typePtr == &QvOvalType)
        CanvasPsPrintf(canvas,
                       "matrix currentmatrix\n%.15g %.15g translate %.15g %.15g scale 1 0 moveto 0 0 1 0 360 arc\n"
                       "setmatrix\n",
                       (b[0] + b[2]) / 2, (py1 + py2) / 2, (b[2] - b[0]) / 2, (py1 - py2) / 2);
    else
        CanvasPsPrintf(canvas, "%.15g %.15g moveto %.15g 0 rlineto 0 %.15g rlineto %.15g 0 rlineto closepath\n", b[0],
                       py1, b[2] - b[0], py2 - py1, b[0] - b[2]);
}

/* The postscript procedure of rectangles and ovals: fill, then outline. */
static int RectOvalItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int) {
    RectOvalItem *ro = (RectOvalItem *)item;
    if (ro->fillColor != NULL) {
        RectOvalPath(canvas, item);
        if (CanvasPsFillPath(interp, canvas, ro->fillColor, ro->fillStipple, "clip ", "fill\n") != ZEL_OK)
            return ZEL_ERROR;
        // The stippled fill is asked to clip to the path, and that clip would cut off the outer
        // half of the outline. Restoring and saving again drops it, and relies on an enclosing
        // gsave.
        if (ro->fillStipple != None && ro->outlineColor != NULL)
            CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
    }
    if (ro->outlineColor != NULL) {
        // The path is built anew, as painting the fill uses up the first one.
        RectOvalPath(canvas, item);
        // Cap style 2 is the projecting cap, the same as CapProjecting in the outline GC.
        CanvasPsPrintf(canvas, "%d setlinewidth 0 setlinejoin 2 setlinecap\n", ro->width);
        if (CanvasPsColor(interp, canvas, ro->outlineColor) != ZEL_OK) return ZEL_ERROR;
        CanvasPsAppend(canvas, "stroke\n", (char *)NULL);
    }
    return ZEL_OK;
}

// The entries are positional and must follow the field order of QvCanvasItemType. Beyond the name,
// only the point and area procedures differ from the oval's table.
QvCanvasItemType QvRectangleType = {
    "rectangle", sizeof(RectOvalItem), RectOvalItemCreate, RectOvalItemConfigSpecs, RectOvalItemConfigure,
    RectOvalItemCoords, RectOvalItemDelete, RectOvalItemDisplay, 0, RectangleItemPoint, RectangleItemArea, RectOvalItemPostscript,
    RectOvalItemScale, RectOvalItemTranslate, NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};

// The address of this table is what marks an item as an oval: display and RectOvalPath compare
// typePtr with it, so an item pointing at a copy would be drawn as a rectangle.
QvCanvasItemType QvOvalType = {
    "oval", sizeof(RectOvalItem), RectOvalItemCreate, RectOvalItemConfigSpecs, RectOvalItemConfigure,
    RectOvalItemCoords, RectOvalItemDelete, RectOvalItemDisplay, 0, OvalItemPoint, OvalItemArea, RectOvalItemPostscript,
    RectOvalItemScale, RectOvalItemTranslate, NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};
