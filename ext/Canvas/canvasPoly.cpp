/*
 * The item type "polygon": a closed polygon of three or more points,
 * filled (possibly stippled) and optionally outlined, optionally smoothed.
 * The stored list always ends with a copy of its first point: the item
 * adds it when the script did not, and then leaves it out of coords.
 */
#include <stddef.h>
#include "canvasInt.h"

// Keeps one closed polygon as a flat array of x, y pairs and draws, hit-tests, transforms and
// prints it from that array. Creation reads coordinates first and options second, because
// configuring ends by computing the box from the points. Changes to points or width recompute the
// box, while smoothing is not stored: display, hit tests and PostScript each derive the curve
// again. The closing point is stored like the others, so these procedures need no special case for
// the last edge. QvPolygonType at the end hands the procedures to the canvas.
typedef struct PolygonItem {
    QvCanvasItem header;
    int numPoints;                   /* stored, the closing point included */
    int pointsAllocated;
    double *coordPtr;
    int width;                       /* at least 1 */
    XColor *outlineColor;
    GC outlineGC;
    XColor *fillColor;
    Pixmap fillStipple;
    GC fillGC;
    int smooth;
    int splineSteps;                 /* 1 to 100 */
    int autoClosed;                  /* 1 when the closing point is the item's own */
    CanvasWidget *canvas;            /* for smoothing in the hit tests */
} PolygonItem;

#define P(field) ((int)offsetof(PolygonItem, field))

// The defaults "1" and "12" are repeated as assignments in PolygonItemCreate, so a change to
// either must be made in both places.
static Qv_ConfigSpec PolygonItemConfigSpecs[] = {
    {QV_OPT_COLOR, "-fill", NULL, NULL, "black", P(fillColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-outline", NULL, NULL, NULL, P(outlineColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-smooth", NULL, NULL, "0", P(smooth), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_INT, "-splinesteps", NULL, NULL, "12", P(splineSteps), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BITMAP, "-stipple", NULL, NULL, NULL, P(fillStipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "1", P(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The polygon's box: its points grown by half the outline width and 1. */
static void PolygonItemComputeBbox(CanvasWidget *, PolygonItem *poly) {
    // Needs at least one stored point, since the first pair is read before the loop.
    QvCanvasItem *h = &poly->header;
    double *c = poly->coordPtr;
    h->x1 = h->x2 = CanvasBoxCoord(c[0]);
    h->y1 = h->y2 = CanvasBoxCoord(c[1]);
    for (int i = 1; i < poly->numPoints; i++) GeomGrowItemBbox(h, c[2 * i], c[2 * i + 1]);
    // Half the width is rounded up: width 1 grows the box by 2, width 5 by 4. The long long keeps
    // the + 1 from overflowing at the largest int.
    CanvasGrowBox(h, ((long long)poly->width + 1) / 2 + 1);
}

/* The polygon's coords procedure: at least 6 values, an even count, all
 * read before the polygon changes; closed when the ends differ. */
static int PolygonItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    PolygonItem *poly = (PolygonItem *)item;
    if (argc == 0) {
        // Leaves out the last pair only when the item added it: a triangle given as three points
        // is stored as four and listed as three. A closing point given by the script is listed.
        for (int i = 0; i < poly->numPoints - poly->autoClosed; i++)
            Zel_DoubleResults(interp, 2, 1, poly->coordPtr[2 * i], poly->coordPtr[2 * i + 1]);
        return ZEL_OK;
    }
    if (argc < 6) {
        Zel_AppendToResult(interp, "too few coordinates for polygon: must have at least 6", (char *)NULL);
        return ZEL_ERROR;
    }
    if (argc & 1) {
        Zel_AppendToResult(interp, "odd number of coordinates specified for polygon", (char *)NULL);
        return ZEL_ERROR;
    }
    /* every value is read before the item changes; room for the closing point */
    int n = argc / 2;
    // Two extra doubles hold a possible closing point, so 6 values get room for 8. Parsing into a
    // new block keeps the old points intact if a value is bad.
    double *c = (double *)Zel_MemAlloc((long)(argc + 2) * (long)sizeof(double));
    if (CanvasParseCoords(interp, canvas, argc, argv, c) != ZEL_OK) {
        Zel_MemFree(c);
        return ZEL_ERROR;
    }
    if (poly->coordPtr != NULL) Zel_MemFree(poly->coordPtr);
    poly->coordPtr = c;
    poly->pointsAllocated = n + 1;
    poly->numPoints = n;
    poly->autoClosed = 0;
    // The comparison is exact. For 0 0 10 0 10 10 the ends differ, so 0 0 is appended and
    // numPoints becomes 4; for 0 0 10 0 0 0 nothing is added and it stays 3.
    if (c[argc - 2] != c[0] || c[argc - 1] != c[1]) {
        poly->autoClosed = 1;
        c[argc] = c[0];
        c[argc + 1] = c[1];
        poly->numPoints = n + 1;
    }
    PolygonItemComputeBbox(canvas, poly);
    return ZEL_OK;
}

/* The polygon's configure procedure: both GCs and the box re-derived, also
 * after a failure. */
static int PolygonItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                                int flags) {
    PolygonItem *poly = (PolygonItem *)item;
    QvWindow *win = canvas->head.window;
    // The result is kept rather than returned at once, so that after a failed option the GCs and
    // box still match whatever the fields now hold.
    int result = CanvasConfigureItem(interp, canvas, PolygonItemConfigSpecs, argc, argv, (char *)poly, flags);
    // Must come before any use of poly's fields, as the item may have gone while its options were
    // being set.
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    // Clamped before the width goes into the outline GC and the box.
    if (poly->width < 1) poly->width = 1;
    XGCValues gcValues;
    GC gc = NULL;
    if (poly->outlineColor != NULL) {
        gcValues.foreground = poly->outlineColor->pixel;
        gcValues.line_width = poly->width;
        gcValues.cap_style = CapRound;
        gcValues.join_style = JoinRound;
        gc = Qv_GetGC(win, GCForeground | GCLineWidth | GCCapStyle | GCJoinStyle, &gcValues);
    }
    if (poly->outlineGC != NULL) Qv_FreeGC(canvas->head.display, poly->outlineGC);
    // Without an outline colour this stores NULL, which is how PolygonItemDisplay knows to draw no
    // outline; fillGC works the same way.
    poly->outlineGC = gc;
    gc = NULL;
    if (poly->fillColor != NULL) {
        // The mask names the members of gcValues that are set. The stipple bits are added only
        // with a stipple, because those members are otherwise uninitialised.
        unsigned long mask = GCForeground;
        gcValues.foreground = poly->fillColor->pixel;
        if (poly->fillStipple != None) {
            gcValues.stipple = poly->fillStipple;
            gcValues.fill_style = FillStippled;
            mask |= GCStipple | GCFillStyle;
        }
        gc = Qv_GetGC(win, mask, &gcValues);
    }
    if (poly->fillGC != NULL) Qv_FreeGC(canvas->head.display, poly->fillGC);
    poly->fillGC = gc;
    // The step count multiplies the size of the smoothing buffers, so the limits bound them: 4
    // stored points at 100 steps need room for 401.
    if (poly->splineSteps < 1) poly->splineSteps = 1;
    if (poly->splineSteps > 100) poly->splineSteps = 100;
    PolygonItemComputeBbox(canvas, poly);
    return result;
}

/* The polygon's delete procedure. */
static void PolygonItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    // Also cleans up after a failed create, when the points or GCs may not exist yet, hence the
    // NULL tests.
    PolygonItem *poly = (PolygonItem *)item;
    if (poly->coordPtr != NULL) Zel_MemFree(poly->coordPtr);
    poly->coordPtr = NULL;
    if (poly->outlineGC != NULL) Qv_FreeGC(display, poly->outlineGC);
    if (poly->fillGC != NULL) Qv_FreeGC(display, poly->fillGC);
    poly->outlineGC = poly->fillGC = NULL;
    Qv_FreeOptions(PolygonItemConfigSpecs, (char *)poly, display, 0);
}

/* The polygon's create procedure: coordinates up to the first option, then
 * options. */
static int PolygonItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    PolygonItem *poly = (PolygonItem *)item;
    if (argc < 6) {
        return CanvasCreateUsage(interp, canvas, item, "x1 y1 x2 y2 x3 y3 ?x4 y4 ...? ?options?");
    }
    poly->canvas = canvas;
    poly->width = 1;
    poly->splineSteps = 12;
    // The first four arguments are taken as coordinates untested, then pairs are added while the
    // first of each looks like a number. For 0 0 10 0 10 10 -fill red, i stops at 6 and two
    // arguments remain as options. If the fifth is an option, i stays 4 and PolygonItemCoords
    // reports too few.
    int i = 4;
    while (i < argc - 1 && CanvasIsCoordText(LangValueToString(argv[i]), 0)) i += 2;
    if (PolygonItemCoords(interp, canvas, item, i, argv) != ZEL_OK ||
        PolygonItemConfigure(interp, canvas, item, argc - i, argv + i, 0) != ZEL_OK) {
        PolygonItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The polygon's display procedure. */
static void PolygonItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int,
                               int, int, int) {
    PolygonItem *poly = (PolygonItem *)item;
    if (poly->fillGC == NULL && poly->outlineGC == NULL) return;
    int stippled = poly->fillStipple != None && poly->fillGC != NULL;
    if (stippled) CanvasSetStippleOrigin(canvas, poly->fillGC);
    if (!poly->smooth) {
        CanvasDrawPolygon(canvas, poly->coordPtr, poly->numPoints, display, drawable, poly->fillGC, poly->outlineGC);
    } else {
        XPoint staticPoints[CANVAS_MAX_STATIC_POINTS];
        // Upper limit for the smoothed points: 4 stored points at 12 steps give 49. The stack
        // array serves when that fits, otherwise a heap block is used and freed below.
        int most = 1 + poly->numPoints * poly->splineSteps;
        XPoint *points = most <= CANVAS_MAX_STATIC_POINTS
                             ? staticPoints : (XPoint *)Zel_MemAlloc((long)most * (long)sizeof(XPoint));
        int count = GeomSmoothPoints(canvas, poly->coordPtr, poly->numPoints, poly->splineSteps, points, NULL);
        // The fill goes first so that the outline's inner half stays visible on top. Complex
        // allows edges that cross each other.
        if (poly->fillGC != NULL) XFillPolygon(display, drawable, poly->fillGC, points, count, Complex, CoordModeOrigin);
        if (poly->outlineGC != NULL) XDrawLines(display, drawable, poly->outlineGC, points, count, CoordModeOrigin);
        if (points != staticPoints) Zel_MemFree(points);
    }
    // Puts back the origin that was set on the GC itself for this drawing.
    if (stippled) XSetTSOrigin(display, poly->fillGC, 0, 0);
}

/* The stored points, or the smoothed ones in buffer or a block that the
 * caller frees when it is neither. */
static double *PolygonPoints(PolygonItem *poly, double *buffer, int *count) {
    if (!poly->smooth) {
        *count = poly->numPoints;
        // This is the item's own array, not a copy, so callers must neither change nor free it.
        return poly->coordPtr;
    }
    int most = 1 + poly->numPoints * poly->splineSteps;
    // The buffer must hold 2 * CANVAS_MAX_STATIC_POINTS doubles, an x and a y for each point.
    double *points = most <= CANVAS_MAX_STATIC_POINTS ? buffer : (double *)Zel_MemAlloc(2L * most * (long)sizeof(double));
    *count = GeomSmoothPoints(poly->canvas, poly->coordPtr, poly->numPoints, poly->splineSteps, NULL, points);
    return points;
}

/* The polygon's point procedure. */
static double PolygonItemPoint(CanvasWidget *, QvCanvasItem *item, double *point) {
    PolygonItem *poly = (PolygonItem *)item;
    double buffer[2 * CANVAS_MAX_STATIC_POINTS];
    int count;
    double *points = PolygonPoints(poly, buffer, &count);
    double d = GeomPolygonDistance(points, count, point);
    if (points != buffer && points != poly->coordPtr) Zel_MemFree(points);
    if (poly->outlineColor != NULL) {
        // The outline reaches half its width beyond the edge: at width 4, a distance of 5 becomes
        // 3 and a distance of 1 becomes 0.
        d -= poly->width / 2.0;
        if (d < 0) d = 0;
    }
    return d;
}

/* The polygon's area procedure. */
static int PolygonItemArea(CanvasWidget *, QvCanvasItem *item, double *rect) {
    PolygonItem *poly = (PolygonItem *)item;
    double buffer[2 * CANVAS_MAX_STATIC_POINTS];
    int count, result;
    double *points = PolygonPoints(poly, buffer, &count);
    if (poly->width <= 1) {
        result = GeomPolygonVsRect(points, count, rect);
    } else {
        result = GeomWideLineVsRect(points, count, poly->width, CapRound, JoinRound, rect);
        // The rectangle misses the outline, so it lies either in the interior or outside. The
        // polygon test with the rectangle grown by half the width decides: width 6 turns 10 10 20
        // 20 into 7 7 23 23. A hit counts only as overlap, 0, since the outline is not inside the
        // rectangle.
        if (result == -1) {
            double hw = poly->width / 2.0;
            double wide[4] = {rect[0] - hw, rect[1] - hw, rect[2] + hw, rect[3] + hw};
            result = GeomPolygonVsRect(points, count, wide) >= 0 ? 0 : -1;
        }
    }
    if (points != buffer && points != poly->coordPtr) Zel_MemFree(points);
    return result;
}

/* The polygon's scale procedure. */
static void PolygonItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY,
                             double scaleX, double scaleY) {
    PolygonItem *poly = (PolygonItem *)item;
    // The closing point is scaled along with the rest and so still equals the first. The outline
    // width does not change.
    CanvasScalePoints(poly->coordPtr, poly->numPoints, originX, originY, scaleX, scaleY);
    PolygonItemComputeBbox(canvas, poly);
}

/* The polygon's translate procedure. */
static void PolygonItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    PolygonItem *poly = (PolygonItem *)item;
    CanvasTranslatePoints(poly->coordPtr, poly->numPoints, dx, dy);
    PolygonItemComputeBbox(canvas, poly);
}

/* The polygon's path, smoothed or straight. */
static void PolygonPath(LangInterp *interp, CanvasWidget *canvas, PolygonItem *poly) {
    // GeomSmoothPostscript sees equal end points and runs the curve round through them without a
    // corner. It writes PostScript curves, so splineSteps has no effect here.
    if (poly->smooth)
        GeomSmoothPostscript(interp, canvas, poly->coordPtr, poly->numPoints);
    else
        CanvasPsPath(interp, canvas, poly->coordPtr, poly->numPoints);
}

/* The polygon's postscript procedure: the even-odd fill, then the outline. */
static int PolygonItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int) {
    PolygonItem *poly = (PolygonItem *)item;
    if (poly->fillColor != NULL) {
        PolygonPath(interp, canvas, poly);
        // A stipple uses "eoclip " and tiles the clipped region; a plain colour uses "eofill".
        // Either way the path is used up, so the outline has to write it again.
        if (CanvasPsFillPath(interp, canvas, poly->fillColor, poly->fillStipple, "eoclip ", "eofill\n") != ZEL_OK)
            return ZEL_ERROR;
        if (poly->fillStipple != None) {
            if (poly->outlineColor == NULL) return ZEL_OK;
            // Drops the stipple's clip, which would cut off the outer half of the outline. The new
            // gsave pairs with the grestore that WriteDocument writes after the item.
            CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
        }
    }
    if (poly->outlineColor != NULL) {
        PolygonPath(interp, canvas, poly);
        // Cap and join 1 are round, matching CapRound and JoinRound in the outline GC.
        CanvasPsPrintf(canvas, "%d setlinewidth\n1 setlinecap\n1 setlinejoin\n", poly->width);
        // The error can mean that reading the colour map deleted this item, so poly is not touched
        // afterwards.
        if (CanvasPsColor(interp, canvas, poly->outlineColor) != ZEL_OK) return ZEL_ERROR;
        CanvasPsAppend(canvas, "stroke\n", (char *)NULL);
    }
    return ZEL_OK;
}

// The entries are matched by position, so they must stay in the order of QvCanvasItemType's
// fields.
QvCanvasItemType QvPolygonType = {
    "polygon", sizeof(PolygonItem), PolygonItemCreate, PolygonItemConfigSpecs, PolygonItemConfigure,
    PolygonItemCoords, PolygonItemDelete, PolygonItemDisplay, 0, PolygonItemPoint, PolygonItemArea, PolygonItemPostscript,
    PolygonItemScale, PolygonItemTranslate, NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};
