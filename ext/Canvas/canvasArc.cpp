/*
 * The item type "arc": a section of the oval inscribed in a rectangle,
 * from a start angle through an extent (degrees, counterclockwise from 3
 * o'clock), as a pie slice, a chord or a bare arc.  A wide outline's
 * straight parts are kept as polygons beside the item: a chord's closing
 * line in points 0-6, a pie slice's two radii in points 0-5 and 6-12.
 */
#include <math.h>
#include <stddef.h>
#include "canvasInt.h"

#define PIE_ARM1 0
#define PIE_ARM2 6
#define OUTLINE_POINTS 13
#define DEG_TO_RAD 0.017453292519943295
#define RAD_TO_DEG 57.29577951308232

typedef struct ArcItem {
    QvCanvasItem header;
    double bbox[4];                  /* the oval's rectangle, ordered */
    double start;                    /* [0, 360) */
    double extent;                   /* (-360, 360) */
    double *outlinePtr;              /* OUTLINE_POINTS points, or NULL */
    int numOutlinePoints;            /* 0 until outlinePtr exists */
    int width;
    XColor *outlineColor;
    XColor *fillColor;
    Pixmap fillStipple;
    Pixmap outlineStipple;
    Qv_Uid style;                    /* "pieslice", "chord" or "arc" */
    GC outlineGC;
    GC fillGC;                       /* with a fill colour, except for "arc" */
    double center1[2];               /* the oval's point at start */
    double center2[2];               /* ... and at start + extent */
} ArcItem;

#define A(field) ((int)offsetof(ArcItem, field))

static Qv_Uid arcUid, chordUid, pieSliceUid;

static Qv_ConfigSpec ArcItemConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-extent", NULL, NULL, "90", A(extent), QV_OPTF_NO_DEFAULT, &canvasFiniteOption},
    {QV_OPT_COLOR, "-fill", NULL, NULL, NULL, A(fillColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-outline", NULL, NULL, "black", A(outlineColor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BITMAP, "-outlinestipple", NULL, NULL, NULL, A(outlineStipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-start", NULL, NULL, "0", A(start), QV_OPTF_NO_DEFAULT, &canvasFiniteOption},
    {QV_OPT_BITMAP, "-stipple", NULL, NULL, NULL, A(fillStipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-style", NULL, NULL, "pieslice", A(style), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "1", A(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* ---- geometry ---- */

/* p = a + (b - c), both coordinates. */
static void Offset(double *p, double *a, double *b, double *c) {
    p[0] = a[0] + b[0] - c[0];
    p[1] = a[1] + b[1] - c[1];
}

/* Copies the point from into to. */
static void CopyPoint(double *to, double *from) {
    to[0] = from[0];
    to[1] = from[1];
}

/* The end centres and the outline polygons. */
static void ArcComputeOutline(ArcItem *arc) {
    if (arc->outlinePtr == NULL) {
        arc->outlinePtr = (double *)Zel_MemAlloc(2 * OUTLINE_POINTS * (long)sizeof(double));
        arc->numOutlinePoints = 22;
    }
    double *b = arc->bbox, *o = arc->outlinePtr;
    double w = b[2] - b[0], h = b[3] - b[1];
    double a1 = -arc->start * (M_PI / 180.0), a2 = a1 - arc->extent * (M_PI / 180.0);
    double sin1 = sin(a1), cos1 = cos(a1), sin2 = sin(a2), cos2 = cos(a2);
    double v[2] = {(b[0] + b[2]) / 2.0, (b[1] + b[3]) / 2.0};
    arc->center1[0] = v[0] + cos1 * w / 2.0;
    arc->center1[1] = v[1] + sin1 * h / 2.0;
    arc->center2[0] = v[0] + cos2 * w / 2.0;
    arc->center2[1] = v[1] + sin2 * h / 2.0;
    double hw = arc->width / 2.0, corner1[2], corner2[2];
    double *centres[2] = {arc->center1, arc->center2}, *corners[2] = {corner1, corner2};
    double sins[2] = {sin1, sin2}, coss[2] = {cos1, cos2};
    for (int k = 0; k < 2; k++) {
        double y = w * sins[k], x = h * coss[k];
        double phi = (x == 0 && y == 0) ? 0.0 : atan2(y, x);
        corners[k][0] = centres[k][0] + hw * cos(phi);
        corners[k][1] = centres[k][1] + hw * sin(phi);
    }
    if (arc->style == chordUid) {
        CopyPoint(o, corner1);
        CopyPoint(o + 12, corner1);
        GeomButtEnd(arc->center2, arc->center1, arc->width, 0, o + 10, o + 2);
        Offset(o + 4, arc->center2, o + 2, arc->center1);
        CopyPoint(o + 6, corner2);
        Offset(o + 8, arc->center2, o + 10, arc->center1);
    } else if (arc->style == pieSliceUid) {
        GeomButtEnd(arc->center1, v, arc->width, 0, o, o + 2);
        Offset(o + 4, arc->center1, o + 2, v);
        CopyPoint(o + 6, corner1);
        Offset(o + 8, arc->center1, o, v);
        CopyPoint(o + 10, o);
        double *arm = o + 2 * PIE_ARM2;
        GeomButtEnd(arc->center2, v, arc->width, 0, arm, arm + 4);
        CopyPoint(arm + 2, (arc->extent > 180 || (arc->extent < 0 && arc->extent > -180)) ? o : o + 2);
        Offset(arm + 6, arc->center2, arm + 4, v);
        CopyPoint(arm + 8, corner2);
        Offset(arm + 10, arc->center2, arm, v);
        CopyPoint(arm + 12, arm);
    }
}

/* 1 when direction d (degrees) lies in the arc's range from start. */
static int DirectionInRange(ArcItem *arc, double d) {
    double t = d - arc->start;
    if (t < 0) t += 360.0;
    return t < arc->extent || t - 360 > arc->extent;
}

/* The box of the oval's rectangle (or of the arc's outline polygons),
 * grown by half the outline width; the outline is recomputed first. */
static void ArcItemComputeBbox(CanvasWidget *, ArcItem *arc) {
    double *b = arc->bbox;
    if (b[3] < b[1]) { double t = b[3]; b[3] = b[1]; b[1] = t; }
    if (b[2] < b[0]) { double t = b[2]; b[2] = b[0]; b[0] = t; }
    ArcComputeOutline(arc);
    QvCanvasItem *h = &arc->header;
    h->x1 = h->x2 = CanvasBoxCoord(arc->center1[0]);
    h->y1 = h->y2 = CanvasBoxCoord(arc->center1[1]);
    GeomGrowItemBbox(h, arc->center2[0], arc->center2[1]);
    double cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
    if (arc->style == pieSliceUid) GeomGrowItemBbox(h, cx, cy);
    double extremes[4][2] = {{b[2], cy}, {cx, b[1]}, {b[0], cy}, {cx, b[3]}};
    for (int i = 0; i < 4; i++)
        if (DirectionInRange(arc, 90.0 * i)) GeomGrowItemBbox(h, extremes[i][0], extremes[i][1]);
    CanvasGrowBox(h, arc->outlineColor != NULL ? ((long long)arc->width + 1) / 2 + 1 : 1);
}

/* ---- create, coords, configure, delete ---- */

/* The GC for a colour, plus a stipple when given and extra values. */
static GC ArcGC(CanvasWidget *canvas, XColor *color, Pixmap stipple, unsigned long mask, XGCValues *values, GC old) {
    GC gc = NULL;
    if (color != NULL) {
        values->foreground = color->pixel;
        mask |= GCForeground;
        if (stipple != None) {
            values->fill_style = FillStippled;
            values->stipple = stipple;
            mask |= GCFillStyle | GCStipple;
        }
        gc = Qv_GetGC(canvas->head.window, mask, values);
    }
    if (old != NULL) Qv_FreeGC(canvas->head.display, old);
    return gc;
}

/* The arc's configure procedure: angles (finite: the option refuses
 * others) reduced to one turn, a -style that is not arc, chord or pieslice refused
 * (pieslice kept), both GCs and the box re-derived also after a failure. */
static int ArcItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                            int flags) {
    ArcItem *arc = (ArcItem *)item;
    int result = CanvasConfigureItem(interp, canvas, ArcItemConfigSpecs, argc, argv, (char *)arc, flags);
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    /* the exact remainder: start - 360 trunc(start / 360) loses every
     * digit of an angle past 2^53 (1e20 came out 0, not 280) */
    arc->start = fmod(arc->start, 360.0);
    if (arc->start < 0) arc->start += 360.0;
    if (arc->start >= 360.0) arc->start = 0.0; /* a tiny negative angle plus 360 rounds to 360 */
    arc->extent = fmod(arc->extent, 360.0);
    if (arc->style != arcUid && arc->style != chordUid && arc->style != pieSliceUid) {
        if (result == ZEL_OK)
            Zel_AppendToResult(interp, "bad -style option \"", arc->style, "\": must be arc, chord, or pieslice",
                               (char *)NULL);
        arc->style = pieSliceUid;
        result = ZEL_ERROR;
    }
    if (arc->width < 0) arc->width = 1;
    XGCValues values;
    values.cap_style = CapButt;
    values.line_width = arc->width;
    arc->outlineGC = ArcGC(canvas, arc->outlineColor, arc->outlineStipple, GCLineWidth | GCCapStyle, &values,
                           arc->outlineGC);
    values.arc_mode = arc->style == chordUid ? ArcChord : ArcPieSlice;
    arc->fillGC = ArcGC(canvas, arc->style == arcUid ? NULL : arc->fillColor, arc->fillStipple, GCArcMode, &values,
                        arc->fillGC);
    ArcItemComputeBbox(canvas, arc);
    return result;
}

/* The arc's delete procedure: outline points, GCs, options. */
static void ArcItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    ArcItem *arc = (ArcItem *)item;
    if (arc->numOutlinePoints != 0) Zel_MemFree(arc->outlinePtr);
    arc->outlinePtr = NULL;
    arc->numOutlinePoints = 0;
    if (arc->outlineGC != NULL) Qv_FreeGC(display, arc->outlineGC);
    if (arc->fillGC != NULL) Qv_FreeGC(display, arc->fillGC);
    arc->outlineGC = arc->fillGC = NULL;
    Qv_FreeOptions(ArcItemConfigSpecs, (char *)arc, display, 0);
}

/* The arc's create procedure: x1 y1 x2 y2 and options. */
static int ArcItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    ArcItem *arc = (ArcItem *)item;
    if (arcUid == NULL) {
        arcUid = Qv_InternString("arc");
        chordUid = Qv_InternString("chord");
        pieSliceUid = Qv_InternString("pieslice");
    }
    if (argc < 4) {
        return CanvasCreateUsage(interp, canvas, item, "x1 y1 x2 y2 ?options?");
    }
    arc->extent = 90;
    arc->width = 1;
    arc->style = pieSliceUid;
    if (CanvasParseCoords(interp, canvas, 4, argv, arc->bbox) != ZEL_OK) return ZEL_ERROR;
    if (ArcItemConfigure(interp, canvas, item, argc - 4, argv + 4, 0) != ZEL_OK) {
        ArcItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The arc's coords procedure: the four values of its oval's rectangle. */
static int ArcItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    ArcItem *arc = (ArcItem *)item;
    int set;
    if (CanvasRectCoords(interp, canvas, argc, argv, arc->bbox, &set) != ZEL_OK) return ZEL_ERROR;
    if (set) ArcItemComputeBbox(canvas, arc);
    return ZEL_OK;
}

/* ---- drawing ---- */

/* A line between two canvas points. */
static void DrawSegment(CanvasWidget *canvas, Display *display, Drawable drawable, GC gc, double *p, double *q) {
    short x1, y1, x2, y2;
    CanvasDrawableCoords(canvas, p[0], p[1], &x1, &y1);
    CanvasDrawableCoords(canvas, q[0], q[1], &x2, &y2);
    XDrawLine(display, drawable, gc, x1, y1, x2, y2);
}

/* The arc's display procedure: the fill, then the outline (arc or
 * polygons of the chord and pie sides). */
static void ArcItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int, int,
                           int, int) {
    ArcItem *arc = (ArcItem *)item;
    short x1, y1, x2, y2;
    CanvasDrawableCoords(canvas, arc->bbox[0], arc->bbox[1], &x1, &y1);
    CanvasDrawableCoords(canvas, arc->bbox[2], arc->bbox[3], &x2, &y2);
    if (x2 <= x1) x2 = (short)(x1 + 1);
    if (y2 <= y1) y2 = (short)(y1 + 1);
    unsigned w = (unsigned)(x2 - x1), h = (unsigned)(y2 - y1);
    int s64 = (int)(64 * arc->start + 0.5), e64 = (int)(64 * arc->extent + 0.5);
    if (arc->fillGC != NULL && e64 != 0) {
        if (arc->fillStipple != None) CanvasSetStippleOrigin(canvas, arc->fillGC);
        XFillArc(display, drawable, arc->fillGC, x1, y1, w, h, s64, e64);
        if (arc->fillStipple != None) XSetTSOrigin(display, arc->fillGC, 0, 0);
    }
    if (arc->outlineGC == NULL) return;
    GC gc = arc->outlineGC;
    if (arc->outlineStipple != None) CanvasSetStippleOrigin(canvas, gc);
    if (e64 != 0) XDrawArc(display, drawable, gc, x1, y1, w, h, s64, e64);
    double *o = arc->outlinePtr;
    double v[2] = {(arc->bbox[0] + arc->bbox[2]) / 2, (arc->bbox[1] + arc->bbox[3]) / 2};
    if (arc->width <= 2) {
        if (arc->style == chordUid) {
            DrawSegment(canvas, display, drawable, gc, arc->center1, arc->center2);
        } else if (arc->style == pieSliceUid) {
            DrawSegment(canvas, display, drawable, gc, v, arc->center1);
            DrawSegment(canvas, display, drawable, gc, v, arc->center2);
        }
    } else if (arc->style == chordUid) {
        CanvasDrawPolygon(canvas, o, 7, display, drawable, gc, NULL);
    } else if (arc->style == pieSliceUid) {
        CanvasDrawPolygon(canvas, o, 6, display, drawable, gc, NULL);
        CanvasDrawPolygon(canvas, o + 2 * PIE_ARM2, 7, display, drawable, gc, NULL);
    }
    if (arc->outlineStipple != None) XSetTSOrigin(display, gc, 0, 0);
}

/* ---- hit tests ---- */

/* 1 when the direction (x, y) from the centre lies within the arc's angles
 * (the centre itself counts as inside). */
static int ArcAngleInside(double x, double y, double start, double extent) {
    if (x == 0.0 && y == 0.0) return 1;
    double diff = -atan2(y, x) * RAD_TO_DEG - start;
    while (diff > 360.0) diff -= 360.0;
    while (diff < 0.0) diff += 360.0;
    return extent >= 0 ? diff <= extent : diff - 360.0 >= extent;
}

/* 1 when the ellipse of radii rx, ry crosses the horizontal side y, x1..x2
 * (centre-relative) within the arc's angles. */
static int ArcHorizontalSideHit(double x1, double x2, double y, double rx, double ry, double start, double extent) {
    double ty = y / ry, q = 1 - ty * ty;
    if (q < 0) return 0;
    double tx = sqrt(q), x = tx * rx;
    return (x1 <= x && x <= x2 && ArcAngleInside(tx, ty, start, extent)) ||
           (x1 <= -x && -x <= x2 && ArcAngleInside(-tx, ty, start, extent));
}

/* 1 when the ellipse crosses the vertical side x, y1..y2 within the arc's
 * angles. */
static int ArcVerticalSideHit(double x, double y1, double y2, double rx, double ry, double start, double extent) {
    double tx = x / rx, q = 1 - tx * tx;
    if (q < 0) return 0;
    double ty = sqrt(q), y = ty * ry;
    return (y1 < y && y < y2 && ArcAngleInside(tx, ty, start, extent)) ||
           (y1 < -y && -y < y2 && ArcAngleInside(tx, -ty, start, extent));
}

/* The arc's point procedure: 0 inside a filled chord or pie, else the
 * distance to the outline or the nearest side. */
static double ArcItemPoint(CanvasWidget *, QvCanvasItem *item, double *p) {
    ArcItem *arc = (ArcItem *)item;
    double *b = arc->bbox, *o = arc->outlinePtr;
    double v[2] = {(b[0] + b[2]) / 2.0, (b[1] + b[3]) / 2.0};
    double t1 = (p[1] - v[1]) / (b[3] - b[1]), t2 = (p[0] - v[0]) / (b[2] - b[0]);
    double angle = (t1 == 0.0 && t2 == 0.0) ? 0.0 : -atan2(t1, t2) * 180 / M_PI;
    double diff = angle - arc->start;
    diff -= 360.0 * trunc(diff / 360.0);
    if (diff < 0) diff += 360.0;
    int inRange = diff <= arc->extent || (arc->extent < 0 && diff - 360.0 >= arc->extent);
    if (arc->style == arcUid) {
        if (inRange) return GeomOvalDistance(b, arc->width, 0, p);
        double d1 = hypot(p[0] - arc->center1[0], p[1] - arc->center1[1]);
        double d2 = hypot(p[0] - arc->center2[0], p[1] - arc->center2[1]);
        return d1 < d2 ? d1 : d2;
    }
    int filled = arc->fillGC != NULL || arc->outlineGC == NULL;
    double w = arc->outlineGC != NULL ? arc->width : 0.0, d;
    if (arc->style == pieSliceUid) {
        double d1 = w > 1 ? GeomPolygonDistance(o, 6, p) : GeomSegmentDistance(v, arc->center1, p);
        double d2 = w > 1 ? GeomPolygonDistance(o + 2 * PIE_ARM2, 7, p) : GeomSegmentDistance(v, arc->center2, p);
        d = d1 < d2 ? d1 : d2;
        if (inRange) {
            double dOval = GeomOvalDistance(b, w, filled, p);
            if (dOval < d) d = dOval;
        }
        return d;
    }
    d = w > 1 ? GeomPolygonDistance(o, 7, p) : GeomSegmentDistance(arc->center1, arc->center2, p);
    double triangle[8] = {v[0], v[1], arc->center1[0], arc->center1[1], arc->center2[0], arc->center2[1], v[0], v[1]};
    double dt = GeomPolygonDistance(triangle, 4, p);
    int big = arc->extent < -180.0 || arc->extent > 180.0;
    if (inRange) {
        if (big || dt > 0.0) {
            double dOval = GeomOvalDistance(b, w, filled, p);
            if (dOval < d) d = dOval;
        }
    } else if (big && filled && dt < d) {
        d = dt;
    }
    return d;
}

/* Any side of the rectangle t (relative to the centre) meets the curve. */
static int SidesHit(ArcItem *arc, double *t, double rx, double ry) {
    return ArcHorizontalSideHit(t[0], t[2], t[1], rx, ry, arc->start, arc->extent) ||
           ArcHorizontalSideHit(t[0], t[2], t[3], rx, ry, arc->start, arc->extent) ||
           ArcVerticalSideHit(t[0], t[1], t[3], rx, ry, arc->start, arc->extent) ||
           ArcVerticalSideHit(t[2], t[1], t[3], rx, ry, arc->start, arc->extent);
}

/* The arc's area procedure. */
static int ArcItemArea(CanvasWidget *canvas, QvCanvasItem *item, double *a) {
    ArcItem *arc = (ArcItem *)item;
    double *b = arc->bbox, *o = arc->outlinePtr;
    int filled = arc->fillGC != NULL || arc->outlineGC == NULL;
    double w = arc->outlineGC != NULL ? arc->width : 0.0;
    double cx = (b[0] + b[2]) / 2.0, cy = (b[1] + b[3]) / 2.0;
    double t[4] = {a[0] - cx, a[1] - cy, a[2] - cx, a[3] - cy};
    double rx = b[2] - cx + w / 2.0, ry = b[3] - cy + w / 2.0;
    double a1 = -arc->start * DEG_TO_RAD, a2 = a1 - arc->extent * DEG_TO_RAD;
    double points[7][2];
    int n = 0;
    points[n][0] = rx * cos(a1); points[n++][1] = ry * sin(a1);
    points[n][0] = rx * cos(a2); points[n++][1] = ry * sin(a2);
    if (arc->style == pieSliceUid && arc->extent < 180.0) { points[n][0] = 0; points[n++][1] = 0; }
    double extremes[4][2] = {{rx, 0}, {0, -ry}, {-rx, 0}, {0, ry}};
    for (int i = 0; i < 4; i++)
        if (DirectionInRange(arc, 90.0 * i)) { points[n][0] = extremes[i][0]; points[n++][1] = extremes[i][1]; }
    int inside = t[0] < points[0][0] && points[0][0] < t[2] && t[1] < points[0][1] && points[0][1] < t[3];
    for (int i = 1; i < n; i++) {
        int in = t[0] < points[i][0] && points[i][0] < t[2] && t[1] < points[i][1] && points[i][1] < t[3];
        if (in != inside) return 0;
    }
    if (inside) return 1;
    double centre[2] = {cx, cy};
    if (arc->style == pieSliceUid) {
        if (w >= 1.0 ? GeomPolygonVsRect(o, 6, a) != -1 || GeomPolygonVsRect(o + 2 * PIE_ARM2, 7, a) != -1
                     : GeomSegmentVsRect(centre, arc->center1, a) != -1 || GeomSegmentVsRect(centre, arc->center2, a) != -1)
            return 0;
    } else if (arc->style == chordUid) {
        if (w >= 1.0 ? GeomPolygonVsRect(o, 7, a) != -1 : GeomSegmentVsRect(arc->center1, arc->center2, a) != -1)
            return 0;
    }
    if (SidesHit(arc, t, rx, ry)) return 0;
    if (w > 1.0 && !filled && SidesHit(arc, t, rx - w, ry - w)) return 0;
    double corner[2] = {a[0], a[1]};
    return ArcItemPoint(canvas, item, corner) == 0.0 ? 0 : -1;
}

/* The arc's scale procedure: its rectangle's corners. */
static void ArcItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY, double scaleX,
                         double scaleY) {
    ArcItem *arc = (ArcItem *)item;
    CanvasScalePoints(arc->bbox, 2, originX, originY, scaleX, scaleY);
    ArcItemComputeBbox(canvas, arc);
}

/* The arc's translate procedure. */
static void ArcItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    ArcItem *arc = (ArcItem *)item;
    CanvasTranslatePoints(arc->bbox, 2, dx, dy);
    ArcItemComputeBbox(canvas, arc);
}

/* The arc's postscript procedure: the fill through the oval transform,
 * then the outline (stroked, or the sides' polygons), stipples as masks. */
static int ArcItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int) {
    ArcItem *arc = (ArcItem *)item;
    double *b = arc->bbox, *o = arc->outlinePtr;
    double py1 = CanvasPsY(canvas, b[1]), py2 = CanvasPsY(canvas, b[3]);
    double ang1 = arc->start, ang2 = arc->start + arc->extent;
    if (ang2 < ang1) { double t = ang1; ang1 = ang2; ang2 = t; }
    char transform[300];
    snprintf(transform, sizeof transform, "matrix currentmatrix\n%.15g %.15g translate %.15g %.15g scale\n",
             (b[0] + b[2]) / 2, (py1 + py2) / 2, (b[2] - b[0]) / 2, (py1 - py2) / 2);
    if (arc->fillGC != NULL) {
        CanvasPsAppend(canvas, transform, (char *)NULL);
        CanvasPsPrintf(canvas, arc->style == chordUid ? "0 0 1 %.15g %.15g arc closepath\nsetmatrix\n"
                                                      : "0 0 moveto 0 0 1 %.15g %.15g arc closepath\nsetmatrix\n",
                       ang1, ang2);
        if (CanvasPsFillPath(interp, canvas, arc->fillColor, arc->fillStipple, "clip ", "fill\n") != ZEL_OK)
            return ZEL_ERROR;
        if (arc->fillStipple != None) {
            if (arc->outlineGC == NULL) return ZEL_OK;
            CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
        }
    }
    if (arc->outlineGC == NULL) return ZEL_OK;
    CanvasPsAppend(canvas, transform, (char *)NULL);
    CanvasPsPrintf(canvas, "0 0 1 %.15g %.15g arc\nsetmatrix\n%d setlinewidth\n0 setlinecap\n", ang1, ang2,
                   arc->width);
    if (CanvasPsFillPath(interp, canvas, arc->outlineColor, arc->outlineStipple, "StrokeClip ", "stroke\n") != ZEL_OK)
        return ZEL_ERROR;
    if (arc->style == arcUid) return ZEL_OK;
    CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
    if (arc->style == chordUid) {
        CanvasPsPath(interp, canvas, o, 7);
    } else {
        CanvasPsPath(interp, canvas, o, 6);
        if (CanvasPsFillPath(interp, canvas, arc->outlineColor, arc->outlineStipple, "clip ", "fill\n") != ZEL_OK)
            return ZEL_ERROR;
        CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
        CanvasPsPath(interp, canvas, o + 2 * PIE_ARM2, 7);
    }
    return CanvasPsFillPath(interp, canvas, arc->outlineColor, arc->outlineStipple, "clip ", "fill\n");
}

QvCanvasItemType QvArcType = {
    "arc", sizeof(ArcItem), ArcItemCreate, ArcItemConfigSpecs, ArcItemConfigure, ArcItemCoords, ArcItemDelete,
    ArcItemDisplay, 0, ArcItemPoint, ArcItemArea, ArcItemPostscript, ArcItemScale, ArcItemTranslate, NULL, NULL, NULL, NULL,
    NULL, NULL, {NULL, NULL, NULL, NULL},
};
