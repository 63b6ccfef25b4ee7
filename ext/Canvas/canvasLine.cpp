/*
 * The item type "line": a polyline of two or more points with a width,
 * cap and join styles, an optional stipple, optional Bezier smoothing and
 * optional arrowheads at either end.  An arrowhead is a 6-point polygon
 * kept beside the line whose first and last points are the tip; while it
 * exists the line's own end is pulled back inside it so a wide line does
 * not poke through the tip, and coords reports the tip.
 */
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <string.h>
#include "canvasInt.h"

typedef struct LineItem {
    QvCanvasItem header;
    CanvasWidget *canvas;            /* for -arrowshape's distances */
    int numPoints;
    double *coordPtr;                /* 2 x numPoints; arrowed ends pulled back */
    int width;
    XColor *fg;                      /* -fill; NULL: not drawn */
    Pixmap fillStipple;
    int capStyle, joinStyle;
    GC gc;                           /* present exactly with fg */
    Qv_Uid arrow;                    /* "none", "first", "last" or "both" */
    float arrowShapeA, arrowShapeB, arrowShapeC;
    double *firstArrowPtr;           /* 6 points, or NULL */
    double *lastArrowPtr;
    int smooth;
    int splineSteps;                 /* 1 to 100 */
} LineItem;

#define L(field) ((int)offsetof(LineItem, field))
#define ARROW_POINTS 6

static Qv_Uid noneUid, firstUid, lastUid, bothUid;

static int ParseArrowShape(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset);
static Arg ArrowShapePrintProc(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **freeProcPtr);
static const Qv_CustomOption arrowShapeOption = {ParseArrowShape, ArrowShapePrintProc, NULL};

static Qv_ConfigSpec LineItemConfigSpecs[] = {
    {QV_OPT_UID, "-arrow", NULL, NULL, "none", L(arrow), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_CUSTOM, "-arrowshape", NULL, NULL, "8 10 3", L(arrowShapeA), QV_OPTF_NO_DEFAULT, &arrowShapeOption},
    {QV_OPT_CAP_STYLE, "-capstyle", NULL, NULL, "butt", L(capStyle), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_COLOR, "-fill", NULL, NULL, "black", L(fg), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_JOIN_STYLE, "-joinstyle", NULL, NULL, "round", L(joinStyle), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BOOLEAN, "-smooth", NULL, NULL, "0", L(smooth), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_INT, "-splinesteps", NULL, NULL, "12", L(splineSteps), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BITMAP, "-stipple", NULL, NULL, NULL, L(fillStipple), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-tags", NULL, NULL, NULL, 0, QV_OPTF_NULL_OK, &canvasTagsOption},
    {QV_OPT_PIXELS, "-width", NULL, NULL, "1", L(width), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* ---- arrowheads ---- */

/* Puts an arrowhead's tip back into the end point it came from and frees it. */
static void RemoveArrow(double **arrowPtr, double *end) {
    if (*arrowPtr == NULL) return;
    end[0] = (*arrowPtr)[0];
    end[1] = (*arrowPtr)[1];
    Zel_MemFree(*arrowPtr);
    *arrowPtr = NULL;
}

/* Builds the arrowhead at end (whose neighbour is next) and pulls end back. */
static void BuildArrow(LineItem *line, double **arrowPtr, double *end, double *next) {
    double a = line->arrowShapeA + 0.001, b = line->arrowShapeB + 0.001;
    double c = line->arrowShapeC + line->width / 2.0 + 0.001;
    double frac = (line->width / 2.0) / c, backup = frac * b + a * (1.0 - frac) / 2.0;
    if (*arrowPtr == NULL) {
        *arrowPtr = (double *)Zel_MemAlloc(2 * ARROW_POINTS * (long)sizeof(double));
        (*arrowPtr)[0] = (*arrowPtr)[10] = end[0];
        (*arrowPtr)[1] = (*arrowPtr)[11] = end[1];
    }
    double *p = *arrowPtr;
    double dx = p[0] - next[0], dy = p[1] - next[1], len = hypot(dx, dy);
    double sinT = len == 0 ? 0.0 : dy / len, cosT = len == 0 ? 0.0 : dx / len;
    double vx = p[0] - a * cosT, vy = p[1] - a * sinT;
    p[2] = p[0] - b * cosT + c * sinT;
    p[3] = p[1] - b * sinT - c * cosT;
    p[8] = p[2] - 2 * c * sinT;
    p[9] = p[3] + 2 * c * cosT;
    p[4] = frac * p[2] + (1 - frac) * vx;
    p[5] = frac * p[3] + (1 - frac) * vy;
    p[6] = frac * p[8] + (1 - frac) * vx;
    p[7] = frac * p[9] + (1 - frac) * vy;
    end[0] = p[0] - backup * cosT;
    end[1] = p[1] - backup * sinT;
}

/* Builds the arrowheads the -arrow value asks for. */
static void LineConfigureArrows(CanvasWidget *, LineItem *line) {
    double *c = line->coordPtr, *last = c + 2 * (line->numPoints - 1);
    if (line->arrow != lastUid) BuildArrow(line, &line->firstArrowPtr, c, c + 2);
    if (line->arrow != firstUid) BuildArrow(line, &line->lastArrowPtr, last, last - 2);
}

/* ---- box ---- */

/* Grows the item's box to hold count points. */
static void GrowByPoints(QvCanvasItem *item, double *points, int count) {
    for (int i = 0; i < count; i++) GeomGrowItemBbox(item, points[2 * i], points[2 * i + 1]);
}

/* The line's box: its points, its arrowheads and half its width. */
static void LineItemComputeBbox(CanvasWidget *, LineItem *line) {
    QvCanvasItem *h = &line->header;
    double *c = line->coordPtr;
    h->x1 = h->x2 = CanvasBoxCoord(c[0]);
    h->y1 = h->y2 = CanvasBoxCoord(c[1]);
    GrowByPoints(h, c + 2, line->numPoints - 1);
    int w = line->width < 1 ? 1 : line->width;
    CanvasGrowBox(h, w);
    if (line->joinStyle == JoinMiter)
        for (int k = 0; k + 2 < line->numPoints; k++) {
            double m[4];
            if (GeomMiterCorner(c + 2 * k, c + 2 * k + 2, c + 2 * k + 4, w, m, m + 2)) GrowByPoints(h, m, 2);
        }
    if (line->arrow != noneUid) {
        if (line->arrow != lastUid && line->firstArrowPtr != NULL) GrowByPoints(h, line->firstArrowPtr, ARROW_POINTS);
        if (line->arrow != firstUid && line->lastArrowPtr != NULL) GrowByPoints(h, line->lastArrowPtr, ARROW_POINTS);
    }
    CanvasGrowBox(h, 1);
}

/* ---- create, coords, configure, delete ---- */

/* The line's coords procedure: at least 4 values, an even count, all read
 * before the line changes; arrowheads rebuilt. */
static int LineItemCoords(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    LineItem *line = (LineItem *)item;
    if (argc == 0) {
        for (int i = 0; i < line->numPoints; i++) {
            double *p = line->coordPtr + 2 * i;
            if (i == 0 && line->firstArrowPtr != NULL) p = line->firstArrowPtr;
            if (i == line->numPoints - 1 && line->lastArrowPtr != NULL) p = line->lastArrowPtr;
            Zel_DoubleResults(interp, 2, 1, p[0], p[1]);
        }
        return ZEL_OK;
    }
    if (argc < 4) {
        Zel_AppendToResult(interp, "too few coordinates for line: must have at least 4", (char *)NULL);
        return ZEL_ERROR;
    }
    if (argc & 1) {
        Zel_AppendToResult(interp, "odd number of coordinates specified for line", (char *)NULL);
        return ZEL_ERROR;
    }
    /* every value is read before the item changes */
    double *coords = (double *)Zel_MemAlloc((long)argc * (long)sizeof(double));
    if (CanvasParseCoords(interp, canvas, argc, argv, coords) != ZEL_OK) {
        Zel_MemFree(coords);
        return ZEL_ERROR;
    }
    if (line->coordPtr != NULL) Zel_MemFree(line->coordPtr);
    line->coordPtr = coords;
    line->numPoints = argc / 2;
    if (line->firstArrowPtr != NULL) Zel_MemFree(line->firstArrowPtr);
    if (line->lastArrowPtr != NULL) Zel_MemFree(line->lastArrowPtr);
    line->firstArrowPtr = line->lastArrowPtr = NULL;
    if (line->arrow != noneUid) LineConfigureArrows(canvas, line);
    LineItemComputeBbox(canvas, line);
    return ZEL_OK;
}

/* The line's configure procedure: a bad -arrow refused (none kept), the GC,
 * the arrowheads and the box re-derived also after a failure. */
static int LineItemConfigure(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv,
                             int flags) {
    LineItem *line = (LineItem *)item;
    QvWindow *win = canvas->head.window;
    int result = CanvasConfigureItem(interp, canvas, LineItemConfigSpecs, argc, argv, (char *)line, flags);
    if (CanvasItemGone(interp, canvas, item)) return ZEL_ERROR;
    if (line->arrow != noneUid && line->arrow != firstUid && line->arrow != lastUid && line->arrow != bothUid) {
        if (result == ZEL_OK)
            Zel_AppendToResult(interp, "bad arrow spec \"", line->arrow, "\": must be none, first, last, or both",
                               (char *)NULL);
        line->arrow = noneUid;
        result = ZEL_ERROR;
    }
    GC gc = NULL;
    if (line->fg != NULL) {
        if (line->width < 0) line->width = 1;
        XGCValues gcValues;
        unsigned long mask = GCForeground | GCLineWidth | GCJoinStyle;
        gcValues.foreground = line->fg->pixel;
        gcValues.join_style = line->joinStyle;
        gcValues.line_width = line->width;
        if (line->fillStipple != None) {
            gcValues.stipple = line->fillStipple;
            gcValues.fill_style = FillStippled;
            mask |= GCStipple | GCFillStyle;
        }
        if (line->arrow == noneUid) {
            gcValues.cap_style = line->capStyle;
            mask |= GCCapStyle;
        }
        gc = Qv_GetGC(win, mask, &gcValues);
    }
    if (line->gc != NULL) Qv_FreeGC(canvas->head.display, line->gc);
    line->gc = gc;
    if (line->splineSteps < 1) line->splineSteps = 1;
    if (line->splineSteps > 100) line->splineSteps = 100;
    double *c = line->coordPtr;
    if (line->arrow != firstUid && line->arrow != bothUid) RemoveArrow(&line->firstArrowPtr, c);
    if (line->arrow != lastUid && line->arrow != bothUid)
        RemoveArrow(&line->lastArrowPtr, c + 2 * (line->numPoints - 1));
    if (line->arrow != noneUid) LineConfigureArrows(canvas, line);
    LineItemComputeBbox(canvas, line);
    return result;
}

/* The line's delete procedure. */
static void LineItemDelete(CanvasWidget *, QvCanvasItem *item, Display *display) {
    LineItem *line = (LineItem *)item;
    if (line->coordPtr != NULL) Zel_MemFree(line->coordPtr);
    if (line->firstArrowPtr != NULL) Zel_MemFree(line->firstArrowPtr);
    if (line->lastArrowPtr != NULL) Zel_MemFree(line->lastArrowPtr);
    line->coordPtr = line->firstArrowPtr = line->lastArrowPtr = NULL;
    if (line->gc != NULL) Qv_FreeGC(display, line->gc);
    line->gc = NULL;
    Qv_FreeOptions(LineItemConfigSpecs, (char *)line, display, 0);
}

/* 1 when an argument's text continues the coordinates: a digit, or "-"
 * followed by a digit or (when dotOk) a ".". */
int CanvasIsCoordText(const char *text, int dotOk) {
    if (*text >= '0' && *text <= '9') return 1;
    return text[0] == '-' && ((text[1] >= '0' && text[1] <= '9') || (dotOk && text[1] == '.'));
}

/* The line's create procedure: coordinates up to the first option, then
 * options. */
static int LineItemCreate(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    LineItem *line = (LineItem *)item;
    if (argc < 4) {
        return CanvasCreateUsage(interp, canvas, item, "x1 y1 x2 y2 ?x3 y3 ...? ?options?");
    }
    line->canvas = canvas;
    line->width = 1;
    line->capStyle = CapButt;
    line->joinStyle = JoinRound;
    line->arrow = noneUid;
    line->arrowShapeA = 8;
    line->arrowShapeB = 10;
    line->arrowShapeC = 3;
    line->splineSteps = 12;
    int i = 4;
    while (i < argc - 1 && CanvasIsCoordText(LangValueToString(argv[i]), 1)) i += 2;
    if (LineItemCoords(interp, canvas, item, i, argv) != ZEL_OK ||
        LineItemConfigure(interp, canvas, item, argc - i, argv + i, 0) != ZEL_OK) {
        LineItemDelete(canvas, item, canvas->head.display);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* ---- drawing and hit tests ---- */

/* The points to draw or measure: the smoothed list into buffer (which
 * holds CANVAS_MAX_STATIC_POINTS points) or a block the caller frees when
 * it differs from buffer; else the coordinates themselves. */
static double *LinePoints(LineItem *line, double *buffer, int *count) {
    if (!line->smooth || line->numPoints <= 2) {
        *count = line->numPoints;
        return line->coordPtr;
    }
    int most = 1 + line->numPoints * line->splineSteps;
    double *points = most <= CANVAS_MAX_STATIC_POINTS ? buffer : (double *)Zel_MemAlloc(2L * most * (long)sizeof(double));
    *count = GeomSmoothPoints(line->canvas, line->coordPtr, line->numPoints, line->splineSteps, NULL, points);
    return points;
}

/* Frees points unless it is the stack buffer or the line's own array. */
static void FreePoints(LineItem *line, double *points, double *buffer) {
    if (points != buffer && points != line->coordPtr) Zel_MemFree(points);
}

/* The line's display procedure: the (smoothed) polyline and arrowheads. */
static void LineItemDisplay(CanvasWidget *canvas, QvCanvasItem *item, Display *display, Drawable drawable, int, int,
                            int, int) {
    LineItem *line = (LineItem *)item;
    if (line->gc == NULL) return;
    XPoint staticPoints[CANVAS_MAX_STATIC_POINTS];
    int smooth = line->smooth && line->numPoints > 2;
    int most = smooth ? 1 + line->numPoints * line->splineSteps : line->numPoints;
    XPoint *points = most <= CANVAS_MAX_STATIC_POINTS ? staticPoints
                                                     : (XPoint *)Zel_MemAlloc((long)most * (long)sizeof(XPoint));
    int count = line->numPoints;
    if (smooth)
        count = GeomSmoothPoints(canvas, line->coordPtr, line->numPoints, line->splineSteps, points, NULL);
    else
        for (int i = 0; i < count; i++)
            CanvasDrawableCoords(canvas, line->coordPtr[2 * i], line->coordPtr[2 * i + 1], &points[i].x, &points[i].y);
    if (line->fillStipple != None) CanvasSetStippleOrigin(canvas, line->gc);
    XDrawLines(display, drawable, line->gc, points, count, CoordModeOrigin);
    if (points != staticPoints) Zel_MemFree(points);
    if (line->firstArrowPtr != NULL)
        CanvasDrawPolygon(canvas, line->firstArrowPtr, ARROW_POINTS, display, drawable, line->gc, NULL);
    if (line->lastArrowPtr != NULL)
        CanvasDrawPolygon(canvas, line->lastArrowPtr, ARROW_POINTS, display, drawable, line->gc, NULL);
    if (line->fillStipple != None) XSetTSOrigin(display, line->gc, 0, 0);
}

/* The nearest distance so far to a point; stops at 0. */
typedef struct NearestPiece {
    double *point;
    double best;
} NearestPiece;

/* Keeps the least distance from the point to a piece of the wide line; 0
 * (stop) on a piece that holds the point. */
static int PieceDistance(void *clientData, double *centre, double r, double *poly) {
    NearestPiece *n = (NearestPiece *)clientData;
    double d = centre != NULL ? hypot(centre[0] - n->point[0], centre[1] - n->point[1]) - r
                              : GeomPolygonDistance(poly, 5, n->point);
    if (d <= 0.0) {
        n->best = 0.0;
        return 0;
    }
    if (d < n->best) n->best = d;
    return 1;
}

/* The line's point procedure. */
static double LineItemPoint(CanvasWidget *, QvCanvasItem *item, double *point) {
    LineItem *line = (LineItem *)item;
    double buffer[2 * CANVAS_MAX_STATIC_POINTS];
    int count;
    double *points = LinePoints(line, buffer, &count);
    NearestPiece n = {point, 1.0e36};
    int going = GeomWideLineWalk(points, count, line->width, line->capStyle, line->joinStyle, PieceDistance, &n);
    FreePoints(line, points, buffer);
    if (!going) return 0.0;
    double *arrows[2] = {line->arrow != lastUid ? line->firstArrowPtr : NULL,
                         line->arrow != firstUid ? line->lastArrowPtr : NULL};
    for (int i = 0; i < 2; i++) {
        if (arrows[i] == NULL) continue;
        double d = GeomPolygonDistance(arrows[i], ARROW_POINTS, point);
        if (d <= 0.0) return 0.0;
        if (d < n.best) n.best = d;
    }
    return n.best;
}

/* The line's area procedure. */
static int LineItemArea(CanvasWidget *, QvCanvasItem *item, double *rect) {
    LineItem *line = (LineItem *)item;
    double buffer[2 * CANVAS_MAX_STATIC_POINTS];
    int count;
    double *points = LinePoints(line, buffer, &count);
    int result = GeomWideLineVsRect(points, count, line->width, line->capStyle, line->joinStyle, rect);
    FreePoints(line, points, buffer);
    if (result == 0) return 0;
    if (line->arrow != lastUid && line->firstArrowPtr != NULL &&
        GeomPolygonVsRect(line->firstArrowPtr, ARROW_POINTS, rect) != result)
        return 0;
    if (line->arrow != firstUid && line->lastArrowPtr != NULL &&
        GeomPolygonVsRect(line->lastArrowPtr, ARROW_POINTS, rect) != result)
        return 0;
    return result;
}

/* The line's scale procedure: points and arrowheads (rebuilt). */
static void LineItemScale(CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY, double scaleX,
                          double scaleY) {
    LineItem *line = (LineItem *)item;
    double *c = line->coordPtr;
    RemoveArrow(&line->firstArrowPtr, c);
    RemoveArrow(&line->lastArrowPtr, c + 2 * (line->numPoints - 1));
    CanvasScalePoints(c, line->numPoints, originX, originY, scaleX, scaleY);
    if (line->arrow != noneUid) LineConfigureArrows(canvas, line);
    LineItemComputeBbox(canvas, line);
}

/* The line's translate procedure. */
static void LineItemTranslate(CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy) {
    LineItem *line = (LineItem *)item;
    CanvasTranslatePoints(line->coordPtr, line->numPoints, dx, dy);
    if (line->firstArrowPtr != NULL) CanvasTranslatePoints(line->firstArrowPtr, ARROW_POINTS, dx, dy);
    if (line->lastArrowPtr != NULL) CanvasTranslatePoints(line->lastArrowPtr, ARROW_POINTS, dx, dy);
    LineItemComputeBbox(canvas, line);
}

/* ---- -arrowshape ---- */

/* Reads -arrowshape: a list of three distances; refused otherwise. */
static int ParseArrowShape(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    LineItem *line = (LineItem *)widgRec;
    if (offset != L(arrowShapeA)) Zel_Panic("ParseArrowShape received bogus offset");
    int count = 0;
    Arg *elements = NULL;
    LangFreeProc *release = NULL;
    double shape[3];
    int ok = LangValueVector(interp, value, &count, &elements, &release) == ZEL_OK && count == 3;
    /* each distance kept in a float: one past its range would be inf there,
     * and the arrowhead's points (and the line's end) nan */
    for (int i = 0; ok && i < 3; i++)
        ok = CanvasGetCoord(interp, line->canvas, elements[i], &shape[i]) == ZEL_OK && fabs(shape[i]) <= FLT_MAX;
    if (release != NULL) release(count, elements);
    if (!ok) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad arrow shape \"", (char *)NULL);
        CanvasAppendListText(interp, value);
        Zel_AppendToResult(interp, "\": must be list with three numbers", (char *)NULL);
        return ZEL_ERROR;
    }
    line->arrowShapeA = (float)shape[0];
    line->arrowShapeB = (float)shape[1];
    line->arrowShapeC = (float)shape[2];
    return ZEL_OK;
}

/* The -arrowshape value as a list of three numbers. */
static Arg ArrowShapePrintProc(void *, QvWindow *, char *widgRec, int, Zel_FreeProc **) {
    LineItem *line = (LineItem *)widgRec;
    double shape[3] = {line->arrowShapeA, line->arrowShapeB, line->arrowShapeC};
    Arg vector[3] = {NULL, NULL, NULL};
    for (int i = 0; i < 3; i++) LangSetDouble(&vector[i], shape[i]);
    Arg list = Zel_ListNew(3, vector);
    for (int i = 0; i < 3; i++) Zel_ValueRefDecr(vector[i]);
    return list;
}

/* The line's postscript procedure: the path stroked (clipped to the stipple),
 * then the arrowheads filled. */
static int LineItemPostscript(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int) {
    LineItem *line = (LineItem *)item;
    if (line->fg == NULL) return ZEL_OK;
    if (!line->smooth || line->numPoints <= 2) {
        CanvasPsPath(interp, canvas, line->coordPtr, line->numPoints);
    } else if (line->fillStipple == None) {
        GeomSmoothPostscript(interp, canvas, line->coordPtr, line->numPoints);
    } else {
        double buffer[2 * CANVAS_MAX_STATIC_POINTS];
        int count;
        double *points = LinePoints(line, buffer, &count);
        CanvasPsPath(interp, canvas, points, count);
        FreePoints(line, points, buffer);
    }
    CanvasPsPrintf(canvas, "%d setlinewidth\n%d setlinecap\n%d setlinejoin\n", line->width,
                   line->capStyle == CapRound ? 1 : (line->capStyle == CapProjecting ? 2 : 0),
                   line->joinStyle == JoinRound ? 1 : (line->joinStyle == JoinBevel ? 2 : 0));
    if (CanvasPsFillPath(interp, canvas, line->fg, line->fillStipple, "StrokeClip ", "stroke\n") != ZEL_OK)
        return ZEL_ERROR;
    double *arrows[2] = {line->firstArrowPtr, line->lastArrowPtr};
    for (int i = 0; i < 2; i++) {
        if (arrows[i] == NULL) continue;
        if (line->fillStipple != None) CanvasPsAppend(canvas, "grestore gsave\n", (char *)NULL);
        CanvasPsPath(interp, canvas, arrows[i], ARROW_POINTS);
        if (line->fillStipple != None) {
            CanvasPsAppend(canvas, "clip ", (char *)NULL);
            if (CanvasPsStipple(interp, canvas, line->fillStipple) != ZEL_OK) return ZEL_ERROR;
        } else {
            CanvasPsAppend(canvas, "fill\n", (char *)NULL);
        }
    }
    return ZEL_OK;
}

/* The four -arrow words, interned once. */
static int LineItemCreateFirst(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, int argc, Arg *argv) {
    if (noneUid == NULL) {
        noneUid = Qv_InternString("none");
        firstUid = Qv_InternString("first");
        lastUid = Qv_InternString("last");
        bothUid = Qv_InternString("both");
    }
    return LineItemCreate(interp, canvas, item, argc, argv);
}

QvCanvasItemType QvLineType = {
    "line", sizeof(LineItem), LineItemCreateFirst, LineItemConfigSpecs, LineItemConfigure, LineItemCoords,
    LineItemDelete, LineItemDisplay, 0, LineItemPoint, LineItemArea, LineItemPostscript, LineItemScale, LineItemTranslate,
    NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL, NULL},
};
