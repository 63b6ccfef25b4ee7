/*
 * The numeric helpers the canvas's item types share: distances from a
 * point to segments, polygons and ovals; segments, wide lines, polygons
 * and ovals classified against a rectangle (1 inside, 0 overlapping, -1
 * outside); the corners and ends of wide lines; Bezier smoothing; and the
 * polygon drawer.  Coordinates are canvas doubles; nothing here keeps
 * state, so hit tests and redraws call these afresh every time.
 */
#include <math.h>
#include "canvasInt.h"

/* The point of the segment p1-p2 nearest to the line's foot from point,
 * not yet clamped: m1 and b1 describe the segment's line. */
static void PerpendicularFoot(double *p1, double *p2, double *point, double *x, double *y) {
    double m1 = (p2[1] - p1[1]) / (p2[0] - p1[0]);
    double b1 = p1[1] - m1 * p1[0];
    double m2 = -1.0 / m1;
    double b2 = point[1] - m2 * point[0];
    *x = (b2 - b1) / (m1 - m2);
    *y = m1 * *x + b1;
}

/* v held within the interval of a and b, whichever is the lower. */
static double Clamp(double v, double a, double b) {
    double low = a < b ? a : b, high = a < b ? b : a;
    return v < low ? low : (v > high ? high : v);
}

/* The point of the segment nearest to point, in (*x, *y). */
static void NearestOnSegment(double *p1, double *p2, double *point, double *x, double *y) {
    if (p1[0] == p2[0]) {
        *x = p1[0];
        *y = Clamp(point[1], p1[1], p2[1]);
    } else if (p1[1] == p2[1]) {
        *y = p1[1];
        *x = Clamp(point[0], p1[0], p2[0]);
    } else {
        PerpendicularFoot(p1, p2, point, x, y);
        double *low = p1[0] > p2[0] ? p2 : p1, *high = p1[0] > p2[0] ? p1 : p2;
        if (*x > high[0]) {
            *x = high[0];
            *y = high[1];
        } else if (*x < low[0]) {
            *x = low[0];
            *y = low[1];
        }
    }
}

/* The distance from point to the segment end1-end2. */
double GeomSegmentDistance(double *end1, double *end2, double *point) {
    double x, y;
    NearestOnSegment(end1, end2, point, &x, &y);
    return hypot(point[0] - x, point[1] - y);
}

static int Inside(double *p, double *r) { return r[0] <= p[0] && p[0] <= r[2] && r[1] <= p[1] && p[1] <= r[3]; }

/* The segment against the rectangle: -1 outside, 0 crossing, 1 inside. */
int GeomSegmentVsRect(double *end1, double *end2, double *rect) {
    int in1 = Inside(end1, rect), in2 = Inside(end2, rect);
    if (in1 != in2) return 0;
    if (in1) return 1;
    double x1 = end1[0], y1 = end1[1], x2 = end2[0], y2 = end2[1];
    if (x1 == x2)
        return ((y1 >= rect[1]) != (y2 >= rect[1])) && rect[0] <= x1 && x1 <= rect[2] ? 0 : -1;
    if (y1 == y2)
        return ((x1 >= rect[0]) != (x2 >= rect[0])) && rect[1] <= y1 && y1 <= rect[3] ? 0 : -1;
    double m = (y2 - y1) / (x2 - x1);
    double xlow = x1 < x2 ? x1 : x2, xhigh = x1 < x2 ? x2 : x1;
    double ylow = y1 < y2 ? y1 : y2, yhigh = y1 < y2 ? y2 : y1;
    double y = y1 + (rect[0] - x1) * m;
    if (xlow <= rect[0] && rect[0] <= xhigh && rect[1] <= y && y <= rect[3]) return 0;
    y += (rect[2] - rect[0]) * m;
    if (rect[1] <= y && y <= rect[3] && xlow <= rect[2] && rect[2] <= xhigh) return 0;
    double x = x1 + (rect[1] - y1) / m;
    if (rect[0] <= x && x <= rect[2] && ylow <= rect[1] && rect[1] <= yhigh) return 0;
    x += (rect[3] - rect[1]) / m;
    if (rect[0] <= x && x <= rect[2] && ylow <= rect[3] && rect[3] <= yhigh) return 0;
    return -1;
}

/* Walks the pieces that cover a wide polyline: round caps and joins as
 * circles of radius width/2 (poly NULL), segments and bevel wedges as
 * closed 5-point polygons (centre NULL).  Stops when visit returns 0;
 * returns 0 then, else 1. */
int GeomWideLineWalk(double *points, int numPoints, double width, int capStyle, int joinStyle,
                     GeomPieceVisitor *visit, void *clientData) {
    double r = width / 2.0, q[10];
    int bevel = 0;
    for (int k = 0; k + 1 < numPoints; k++) {
        double *pk = points + 2 * k, *pn = pk + 2;
        int first = k == 0, last = k == numPoints - 2;
        if (((capStyle == CapRound && first) || (joinStyle == JoinRound && !first)) && !visit(clientData, pk, r, NULL))
            return 0;
        if (first) {
            GeomButtEnd(pn, pk, width, capStyle == CapProjecting, q, q + 2);
        } else if (joinStyle == JoinMiter && !bevel) {
            q[0] = q[6]; q[1] = q[7];
            q[2] = q[4]; q[3] = q[5];
        } else {
            GeomButtEnd(pn, pk, width, 0, q, q + 2);
            if (joinStyle == JoinBevel || bevel) {
                q[8] = q[0]; q[9] = q[1];
                if (!visit(clientData, NULL, 0.0, q)) return 0;
                bevel = 0;
            }
        }
        if (last) {
            GeomButtEnd(pk, pn, width, capStyle == CapProjecting, q + 4, q + 6);
        } else if (joinStyle == JoinMiter) {
            if (!GeomMiterCorner(pk, pn, pn + 2, width, q + 4, q + 6)) {
                bevel = 1;
                GeomButtEnd(pk, pn, width, 0, q + 4, q + 6);
            }
        } else {
            GeomButtEnd(pk, pn, width, 0, q + 4, q + 6);
        }
        q[8] = q[0]; q[9] = q[1];
        if (!visit(clientData, NULL, 0.0, q)) return 0;
    }
    if (capStyle == CapRound && !visit(clientData, points + 2 * (numPoints - 1), r, NULL)) return 0;
    return 1;
}

/* A rectangle and the answer every piece must give. */
typedef struct RectTest {
    double *rect;
    int answer;
} RectTest;

/* A wide line's piece against the test's rectangle; 0 (stop) when the
 * piece disagrees with the answer so far. */
static int PieceVsRect(void *clientData, double *centre, double r, double *poly) {
    RectTest *test = (RectTest *)clientData;
    if (centre != NULL) {
        double oval[4] = {centre[0] - r, centre[1] - r, centre[0] + r, centre[1] + r};
        return GeomOvalVsRect(oval, test->rect) == test->answer;
    }
    return GeomPolygonVsRect(poly, 5, test->rect) == test->answer;
}

/* A line of points with width, caps and joins against the rectangle: -1,
 * 0 or 1 as for an area procedure. */
int GeomWideLineVsRect(double *points, int numPoints, double width, int capStyle, int joinStyle, double *rect) {
    RectTest test = {rect, Inside(points, rect) ? 1 : -1};
    return GeomWideLineWalk(points, numPoints, width, capStyle, joinStyle, PieceVsRect, &test) ? test.answer : 0;
}

/* The distance from point to the closed polygon, 0 inside it (even-odd). */
double GeomPolygonDistance(double *polygon, int numPoints, double *point) {
    double best = 1.0e36, px = point[0], py = point[1];
    int crossings = 0;
    for (int k = 0; k + 1 < numPoints; k++) {
        double *a = polygon + 2 * k, *b = a + 2, x, y;
        double xlow = a[0] < b[0] ? a[0] : b[0], xhigh = a[0] < b[0] ? b[0] : a[0];
        int inRange = xlow <= px && px < xhigh;
        if (a[0] == b[0]) {
            x = a[0];
            y = Clamp(py, a[1], b[1]);
        } else if (a[1] == b[1]) {
            y = a[1];
            x = Clamp(px, a[0], b[0]);
            if (py < y && inRange) crossings++;
        } else {
            double m1 = (b[1] - a[1]) / (b[0] - a[0]), b1 = a[1] - m1 * a[0];
            NearestOnSegment(a, b, point, &x, &y);
            if (m1 * px + b1 > py && inRange) crossings++;
        }
        double d = hypot(px - x, py - y);
        if (d < best) best = d;
    }
    return (crossings & 1) ? 0.0 : best;
}

/* The closed polygon against the rectangle: -1, 0 or 1. */
int GeomPolygonVsRect(double *polygon, int numPoints, double *rect) {
    int state = GeomSegmentVsRect(polygon, polygon + 2, rect);
    if (state == 0) return 0;
    for (int k = 1; k + 1 < numPoints; k++)
        if (GeomSegmentVsRect(polygon + 2 * k, polygon + 2 * k + 2, rect) != state) return 0;
    if (state == 1) return 1;
    return GeomPolygonDistance(polygon, numPoints, rect) == 0.0 ? 0 : -1;
}

/* The distance from point to the oval inscribed in oval (x1, y1, x2, y2)
 * with an outline of width: 0 inside a filled one or on the outline.  An
 * oval of no width or height is its point or segment. */
double GeomOvalDistance(double *oval, double width, int filled, double *point) {
    double cx = (oval[0] + oval[2]) / 2, cy = (oval[1] + oval[3]) / 2;
    double dx = point[0] - cx, dy = point[1] - cy;
    double dc = hypot(dx, dy);
    double rx = (oval[2] + width - oval[0]) / 2, ry = (oval[3] + width - oval[1]) / 2;
    if (rx <= 0 || ry <= 0) {
        /* a degenerate oval is its point or its segment */
        double ex = fabs(dx) - (rx > 0 ? rx : 0), ey = fabs(dy) - (ry > 0 ? ry : 0);
        return hypot(ex > 0 ? ex : 0, ey > 0 ? ey : 0);
    }
    double s = hypot(dx / rx, dy / ry);
    if (s > 1) return (dc / s) * (s - 1);
    if (filled) return 0.0;
    double d;
    if (s > 1e-10) {
        d = (dc / s) * (1 - s) - width;
    } else {
        double w = oval[2] - oval[0], h = oval[3] - oval[1];
        d = w < h ? (w - width) / 2 : (h - width) / 2;
    }
    return d < 0 ? 0.0 : d;
}

/* The oval inscribed in oval against the rectangle: -1, 0 or 1. */
int GeomOvalVsRect(double *oval, double *rect) {
    if (rect[0] <= oval[0] && rect[2] >= oval[2] && rect[1] <= oval[1] && rect[3] >= oval[3]) return 1;
    if (rect[2] < oval[0] || rect[0] > oval[2] || rect[3] < oval[1] || rect[1] > oval[3]) return -1;
    double cx = (oval[0] + oval[2]) / 2, cy = (oval[1] + oval[3]) / 2;
    double rx = (oval[2] - oval[0]) / 2, ry = (oval[3] - oval[1]) / 2;
    if (rx <= 0 || ry <= 0) return 0; /* a point or segment inside the rectangle's reach */
    double dy = rect[1] - cy;
    if (dy < 0) {
        dy = cy - rect[3];
        if (dy < 0) dy = 0;
    }
    dy /= ry;
    double dy2 = dy * dy, t;
    t = (rect[0] - cx) / rx;
    if (t * t + dy2 <= 1.0) return 0;
    t = (rect[2] - cx) / rx;
    if (t * t + dy2 <= 1.0) return 0;
    double dx = rect[0] - cx;
    if (dx < 0) {
        dx = cx - rect[2];
        if (dx < 0) dx = 0;
    }
    dx /= rx;
    double dx2 = dx * dx;
    t = (rect[1] - cy) / ry;
    if (dx2 + t * t < 1.0) return 0;
    t = (rect[3] - cy) / ry;
    if (dx2 + t * t < 1.0) return 0;
    return -1;
}

/* A canvas coordinate as a box coordinate, toward zero and clamped to
 * +-2^30 (NaN is 0), so the bloat that boxes grow by cannot overflow. */
int CanvasBoxCoord(double v) {
    if (v > CANVAS_BOX_LIMIT) return CANVAS_BOX_LIMIT;
    if (v < -CANVAS_BOX_LIMIT) return -CANVAS_BOX_LIMIT;
    return QvClassicToInt(v);
}

/* Widens the item's box by `by' on every side, kept within the limit. */
void CanvasGrowBox(QvCanvasItem *item, long long by) {
    item->x1 = CanvasBoxCoord((double)item->x1 - (double)by);
    item->y1 = CanvasBoxCoord((double)item->y1 - (double)by);
    item->x2 = CanvasBoxCoord((double)item->x2 + (double)by);
    item->y2 = CanvasBoxCoord((double)item->y2 + (double)by);
}

/* Grows the item's box to hold the point (x, y), clamped to the box range. */
void GeomGrowItemBbox(QvCanvasItem *item, double x, double y) {
    int ix = CanvasBoxCoord(x + 0.5), iy = CanvasBoxCoord(y + 0.5);
    if (ix < item->x1) item->x1 = ix;
    if (ix > item->x2) item->x2 = ix;
    if (iy < item->y1) item->y1 = iy;
    if (iy > item->y2) item->y2 = iy;
}

/* The two corners m1, m2 of a butt (or, with project, projecting) end of
 * width at p1 of the segment p1-p2. */
void GeomButtEnd(double *p1, double *p2, double width, int project, double *m1, double *m2) {
    double h = width * 0.5, len = hypot(p2[0] - p1[0], p2[1] - p1[1]);
    if (len == 0.0) {
        m1[0] = m2[0] = p2[0];
        m1[1] = m2[1] = p2[1];
        return;
    }
    double dx = -h * (p2[1] - p1[1]) / len, dy = h * (p2[0] - p1[0]) / len;
    m1[0] = p2[0] + dx;
    m1[1] = p2[1] + dy;
    m2[0] = p2[0] - dx;
    m2[1] = p2[1] - dy;
    if (project) {
        m1[0] += dy;
        m2[0] += dy;
        m1[1] -= dx;
        m2[1] -= dx;
    }
}

/* The direction of p3 seen from p2, its straight cases exact. */
static double Direction(double *p2, double *p3) {
    if (p3[1] == p2[1]) return p3[0] > p2[0] ? 0.0 : M_PI;
    if (p3[0] == p2[0]) return p3[1] > p2[1] ? M_PI / 2 : -M_PI / 2;
    return atan2(p3[1] - p2[1], p3[0] - p2[0]);
}

/* The two points m1, m2 of the miter at p2 between the segments p1-p2 and
 * p2-p3 of width; 0 (and no points) when the corner is too sharp to miter. */
int GeomMiterCorner(double *p1, double *p2, double *p3, double width, double *m1, double *m2) {
    double a[2] = {floor(p1[0] + 0.5), floor(p1[1] + 0.5)};
    double b[2] = {floor(p2[0] + 0.5), floor(p2[1] + 0.5)};
    double c[2] = {floor(p3[0] + 0.5), floor(p3[1] + 0.5)};
    /* The direction of p1 from p2, whose straight cases look from p1. */
    double theta1 = b[1] == a[1] ? (b[0] < a[0] ? 0.0 : M_PI)
                                 : (b[0] == a[0] ? (b[1] < a[1] ? M_PI / 2 : -M_PI / 2) : atan2(a[1] - b[1], a[0] - b[0]));
    double theta2 = Direction(b, c);
    double theta = theta1 - theta2;
    if (theta > M_PI) theta -= 2 * M_PI;
    else if (theta < -M_PI) theta += 2 * M_PI;
    if (theta < 0.19198621771937624 && theta > -0.19198621771937624) return 0;
    double dist = fabs(0.5 * width / sin(0.5 * theta));
    double theta3 = (theta1 + theta2) / 2;
    if (sin(theta3 - (theta1 + M_PI)) < 0.0) theta3 += M_PI;
    m1[0] = b[0] + dist * cos(theta3);
    m1[1] = b[1] + dist * sin(theta3);
    m2[0] = b[0] - dist * cos(theta3);
    m2[1] = b[1] - dist * sin(theta3);
    return 1;
}

/* The cubic through control at t. */
static void BezierAt(double *c, double t, double *out) {
    double u = 1.0 - t, t2 = t * t, u2 = u * u;
    for (int i = 0; i < 2; i++)
        out[i] = c[i] * u2 * u + 3.0 * (c[2 + i] * t * u2 + c[4 + i] * t2 * u) + c[6 + i] * t2 * t;
}

/* numSteps points of the Bezier curve of the four control points, in
 * canvas coordinates, into points. */
void GeomBezierCanvasPoints(double *control, int numSteps, double *points) {
    for (int j = 1; j <= numSteps; j++) BezierAt(control, (double)j / numSteps, points + 2 * (j - 1));
}

/* numSteps points of the Bezier curve as drawable points. */
void GeomBezierDrawablePoints(CanvasWidget *canvas, double *control, int numSteps, XPoint *points) {
    for (int j = 1; j <= numSteps; j++) {
        double p[2];
        BezierAt(control, (double)j / numSteps, p);
        CanvasDrawableCoords(canvas, p[0], p[1], &points[j - 1].x, &points[j - 1].y);
    }
}

/* c = wa * a + wb * b, both coordinates. */
static void Mix(double *c, double wa, double *a, double wb, double *b) {
    c[0] = wa * a[0] + wb * b[0];
    c[1] = wa * a[1] + wb * b[1];
}

/* Stores one point in whichever outputs are given. */
static void Emit(CanvasWidget *canvas, double *p, XPoint *xPoints, double *dblPoints, int index) {
    if (xPoints != NULL) CanvasDrawableCoords(canvas, p[0], p[1], &xPoints[index].x, &xPoints[index].y);
    if (dblPoints != NULL) {
        dblPoints[2 * index] = p[0];
        dblPoints[2 * index + 1] = p[1];
    }
}

/* The steps points of one segment into the outputs at index. */
static void EmitSegment(CanvasWidget *canvas, double *control, int numSteps, XPoint *xPoints, double *dblPoints,
                        int index) {
    if (xPoints != NULL) GeomBezierDrawablePoints(canvas, control, numSteps, xPoints + index);
    if (dblPoints != NULL) GeomBezierCanvasPoints(control, numSteps, dblPoints + 2 * index);
}

static int Same(double *a, double *b) { return a[0] == b[0] && a[1] == b[1]; }

/* The points of the smoothed curve through numPoints points, numSteps a
 * segment, as drawable points (xPoints) or canvas points (dblPoints),
 * whichever is given; with neither only the count.  Returns the count. */
int GeomSmoothPoints(CanvasWidget *canvas, double *points, int numPoints, int numSteps, XPoint *xPoints,
                     double *dblPoints) {
    if (numPoints < 2) return 0;
    double *last = points + 2 * (numPoints - 1);
    int closed = Same(points, last), count;
    double c[8];
    if (closed) {
        double *before = last - 2;
        Mix(c, 0.5, before, 0.5, points);
        Mix(c + 2, 0.167, before, 0.833, points);
        Mix(c + 4, 0.833, points, 0.167, points + 2);
        Mix(c + 6, 0.5, points, 0.5, points + 2);
        Emit(canvas, c, xPoints, dblPoints, 0);
        EmitSegment(canvas, c, numSteps, xPoints, dblPoints, 1);
        count = numSteps + 1;
    } else {
        Emit(canvas, points, xPoints, dblPoints, 0);
        count = 1;
    }
    for (int i = 2; i < numPoints; i++) {
        double *a = points + 2 * (i - 2), *b = a + 2, *d = b + 2;
        if (i == 2 && !closed) {
            c[0] = a[0];
            c[1] = a[1];
            Mix(c + 2, 0.333, a, 0.667, b);
        } else {
            Mix(c, 0.5, a, 0.5, b);
            Mix(c + 2, 0.167, a, 0.833, b);
        }
        if (i == numPoints - 1 && !closed) {
            Mix(c + 4, 0.667, b, 0.333, d);
            c[6] = d[0];
            c[7] = d[1];
        } else {
            Mix(c + 4, 0.833, b, 0.167, d);
            Mix(c + 6, 0.5, b, 0.5, d);
        }
        if (Same(a, b) || Same(b, d)) {
            Emit(canvas, c + 6, xPoints, dblPoints, count);
            count++;
        } else {
            EmitSegment(canvas, c, numSteps, xPoints, dblPoints, count);
            count += numSteps;
        }
    }
    return count;
}

/* Fills and outlines the polygon of numPoints canvas points (either GC may
 * be NULL). */
void CanvasDrawPolygon(CanvasWidget *canvas, double *points, int numPoints, Display *display, Drawable drawable,
                       GC fillGC, GC outlineGC) {
    XPoint staticPoints[CANVAS_MAX_STATIC_POINTS];
    XPoint *xPoints = numPoints <= CANVAS_MAX_STATIC_POINTS
                          ? staticPoints : (XPoint *)Zel_MemAlloc((long)numPoints * (long)sizeof(XPoint));
    for (int i = 0; i < numPoints; i++)
        CanvasDrawableCoords(canvas, points[2 * i], points[2 * i + 1], &xPoints[i].x, &xPoints[i].y);
    if (fillGC != NULL) XFillPolygon(display, drawable, fillGC, xPoints, numPoints, Complex, CoordModeOrigin);
    if (outlineGC != NULL) XDrawLines(display, drawable, outlineGC, xPoints, numPoints, CoordModeOrigin);
    if (xPoints != staticPoints) Zel_MemFree(xPoints);
}

/* A coordinate that scaling or moving produced, pulled back into the
 * range a script may give (a product of finite values can overflow). */
double CanvasClampCoord(double v) {
    if (v > CANVAS_COORD_LIMIT) return CANVAS_COORD_LIMIT;
    if (v < -CANVAS_COORD_LIMIT) return -CANVAS_COORD_LIMIT;
    return v;
}

/* Moves count points by (dx, dy). */
void CanvasTranslatePoints(double *points, int count, double dx, double dy) {
    for (int i = 0; i < count; i++) {
        points[2 * i] = CanvasClampCoord(points[2 * i] + dx);
        points[2 * i + 1] = CanvasClampCoord(points[2 * i + 1] + dy);
    }
}

/* Scales count points about the origin (all finite). */
void CanvasScalePoints(double *points, int count, double originX, double originY, double scaleX, double scaleY) {
    for (int i = 0; i < count; i++) {
        points[2 * i] = CanvasClampCoord((points[2 * i] - originX) * scaleX + originX);
        points[2 * i + 1] = CanvasClampCoord((points[2 * i + 1] - originY) * scaleY + originY);
    }
}
