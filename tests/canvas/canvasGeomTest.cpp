/*
 * The canvas geometry helpers on the cases where their conventions show:
 * closed and half-open bounds, vertices met by the crossing ray, the
 * sharp-corner cut-off of mitres, rounding toward zero of negative box
 * points, and the point counts of smoothing.  The unit needs nothing of
 * the core but drawable conversion, which a canvas with its drawable
 * origin at (0, 0) gives here.
 */
#include <gtest/gtest.h>
#include <math.h>
#include "canvasInt.h"
#include "qvVtab.h"

// Defines one pointer per table listed in QV_VTABS and drops the other macro arguments. Static
// storage leaves them null and no test here sets them, so a helper that starts to call through a
// table will dereference null.
#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* Drawable points with the origin at (0, 0), rounded as the canvas does. */
void CanvasDrawableCoords(CanvasWidget *, double x, double y, short *drawX, short *drawY) {
    *drawX = (short)(x > 0 ? x + 0.5 : x - 0.5);
    *drawY = (short)(y > 0 ? y + 0.5 : y - 0.5);
}

namespace {

// A zero-length segment has no direction to project on, so it is measured as a point: 3, 4 gives
// 5. For (10,10) the foot is (5,5), halfway along; (20,0) projects to 1.5 lengths from c, so the
// parameter has to be clamped to the end d.
TEST(CanvasGeom, SegmentDistance) {
    double a[2] = {3, 4}, b[2] = {3, 4}, origin[2] = {0, 0};
    EXPECT_DOUBLE_EQ(GeomSegmentDistance(a, b, origin), 5.0) << "a segment of length 0 is its point";
    double c[2] = {0, 10}, d[2] = {10, 0}, p[2] = {10, 10};
    EXPECT_NEAR(GeomSegmentDistance(c, d, p), sqrt(50.0), 1e-12) << "the perpendicular foot";
    double q[2] = {20, 0};
    EXPECT_DOUBLE_EQ(GeomSegmentDistance(c, d, q), 10.0) << "beyond an end: the end";
}

// The answers are 1 for wholly inside, 0 for overlap and -1 for wholly outside. Touching counts as
// overlap: the segment from (-5,5) to (5,-5) meets the rectangle at exactly (0,0).
TEST(CanvasGeom, SegmentVsRect) {
    double rect[4] = {0, 0, 10, 10};
    struct { double e1[2], e2[2]; int want; const char *what; } cases[] = {
        {{0, 0}, {10, 0}, 1, "a segment on the border is inside"},
        {{5, 5}, {20, 5}, 0, "one end in, one out"},
        {{-5, 5}, {20, 5}, 0, "crossing horizontally"},
        {{5, -5}, {5, 20}, 0, "crossing vertically"},
        {{-5, 0}, {5, -10}, -1, "passing a corner outside"},
        {{-5, 5}, {5, -5}, 0, "cutting a corner"},
        {{20, 20}, {30, 30}, -1, "far away"},
    };
    for (auto &c : cases) EXPECT_EQ(GeomSegmentVsRect(c.e1, c.e2, rect), c.want) << c.what;
}

// Straight below p lie the vertex (5,5), shared by two edges, and the base at (5,10). Counting the
// vertex once makes two crossings, outside; counting it twice or not at all makes an odd number
// and a false distance of 0. The polygon repeats its first point to close, hence 4 points.
TEST(CanvasGeom, PolygonDistanceCountsAVertexOnce) {
    double triangle[8] = {0, 10, 5, 5, 10, 10, 0, 10};
    double p[2] = {5, 0};
    EXPECT_DOUBLE_EQ(GeomPolygonDistance(triangle, 4, p), 5.0);
    double inside[2] = {5, 8};
    EXPECT_DOUBLE_EQ(GeomPolygonDistance(triangle, 4, inside), 0.0);
}

// No edge of the square comes near the small rectangle, so edge tests alone would answer -1; the 0
// needs a check that the rectangle lies within the polygon.
TEST(CanvasGeom, PolygonVsRect) {
    double square[10] = {0, 0, 100, 0, 100, 100, 0, 100, 0, 0};
    double small[4] = {40, 40, 60, 60}, around[4] = {-1, -1, 101, 101}, away[4] = {200, 200, 210, 210};
    EXPECT_EQ(GeomPolygonVsRect(square, 5, small), 0) << "a rectangle inside the polygon overlaps it";
    EXPECT_EQ(GeomPolygonVsRect(square, 5, around), 1);
    EXPECT_EQ(GeomPolygonVsRect(square, 5, away), -1);
}

// The outline is centred on the oval: radius 10 and width 2 cover 9 to 11, so the centre is 9 from
// the ring's inner edge. The touching rectangle meets the oval only at (10,5), where ((10 - 5) /
// 5) squared is exactly 1.
TEST(CanvasGeom, Ovals) {
    double circle[4] = {0, 0, 20, 20}, centre[2] = {10, 10}, outside[2] = {30, 10};
    EXPECT_DOUBLE_EQ(GeomOvalDistance(circle, 2, 0, centre), 9.0) << "the centre of a ring";
    EXPECT_DOUBLE_EQ(GeomOvalDistance(circle, 2, 1, centre), 0.0) << "filled";
    EXPECT_NEAR(GeomOvalDistance(circle, 0, 1, outside), 10.0, 1e-12);
    double oval[4] = {0, 0, 10, 10}, touching[4] = {10, 5, 20, 6}, clear[4] = {11, 0, 20, 10};
    EXPECT_EQ(GeomOvalVsRect(oval, touching), 0) << "the side test accepts exactly 1.0";
    EXPECT_EQ(GeomOvalVsRect(oval, clear), -1);
}

// Ovals of no width or no height: the distance is to the point or the
// segment they shrink to, never NaN, and the area test answers.
TEST(CanvasGeom, DegenerateOvals) {
    struct Case {
        double oval[4], width, point[2], distance;
        const char *what;
    } cases[] = {
        {{10, 10, 10, 10}, 0, {13, 14}, 5, "a point: the distance to it"},
        {{10, 10, 10, 10}, 0, {10, 10}, 0, "on the point"},
        {{0, 10, 20, 10}, 0, {10, 13}, 3, "a horizontal segment: the distance across"},
        {{0, 10, 20, 10}, 0, {23, 14}, 5, "... and beyond its end"},
        {{5, 0, 5, 20}, 0, {5, 30}, 10, "a vertical segment past its end"},
    };
    // Filled and unfilled must agree, since an oval without area has no interior. Scaling by a
    // radius of 0 would divide by zero.
    for (const Case &c : cases) {
        double oval[4] = {c.oval[0], c.oval[1], c.oval[2], c.oval[3]}, point[2] = {c.point[0], c.point[1]};
        for (int filled = 0; filled <= 1; filled++)
            EXPECT_NEAR(GeomOvalDistance(oval, c.width, filled, point), c.distance, 1e-12) << c.what;
    }
    double dot[4] = {10, 10, 10, 10}, around[4] = {0, 0, 20, 20}, away[4] = {11, 0, 20, 5};
    double bar[4] = {0, 10, 20, 10}, across[4] = {5, 0, 15, 20};
    EXPECT_EQ(GeomOvalVsRect(dot, around), 1);
    EXPECT_EQ(GeomOvalVsRect(dot, away), -1);
    EXPECT_EQ(GeomOvalVsRect(bar, across), 0) << "a rectangle across the segment";
}

// The corner's angle is atan(17 / 100), about 9.6 degrees. In the straight case the mitre points
// are (10, 2) and (10, -2); which comes first is left open, hence the fabs and the sum.
TEST(CanvasGeom, MiterCornerAndButtEnd) {
    double p1[2] = {100, 0}, p2[2] = {0, 0}, p3[2] = {100, 17}, m1[2], m2[2];
    EXPECT_EQ(GeomMiterCorner(p1, p2, p3, 4, m1, m2), 0) << "a corner under 11 degrees is bevelled";
    double s1[2] = {0, 0}, s2[2] = {10, 0}, s3[2] = {20, 0};
    ASSERT_EQ(GeomMiterCorner(s1, s2, s3, 4, m1, m2), 1);
    EXPECT_NEAR(m1[0], 10, 1e-9);
    EXPECT_NEAR(fabs(m1[1]), 2, 1e-9);
    EXPECT_NEAR(m1[1] + m2[1], 0, 1e-9);
    GeomButtEnd(s1, s2, 4, 1, m1, m2);
    EXPECT_NEAR(m1[0], 12, 1e-12) << "projecting ends reach half the width further";
    // Both points are the same, so there is no direction to offset along and the ends stay on the
    // point itself.
    GeomButtEnd(s2, s2, 4, 0, m1, m2);
    EXPECT_EQ(m1[0], 10);
    EXPECT_EQ(m2[1], 0);
}

// The zeroed item starts as the box 0, 0, 0, 0. Flooring would turn -2.6 into -3. Converting 1e300
// or NaN straight to int is undefined behaviour, so both must be handled before the cast.
TEST(CanvasGeom, GrowBboxTruncatesTowardZero) {
    QvCanvasItem item = {};
    GeomGrowItemBbox(&item, -2.6, 3.4);
    EXPECT_EQ(item.x1, -2);
    EXPECT_EQ(item.y2, 3);
    GeomGrowItemBbox(&item, 1e300, NAN);
    EXPECT_EQ(item.x2, CANVAS_BOX_LIMIT) << "huge points clamp";
    EXPECT_EQ(item.y1, 0) << "NaN counts as 0";
}

// The counts fit one starting point plus 12 per curved piece: three open points make one piece,
// 13, and the closed triangle three, 37. With the doubled point each of two pieces adds a single
// point, 3. The buffer holds 64 points, so larger cases need more room.
TEST(CanvasGeom, SmoothPointCounts) {
    double open[6] = {0, 0, 10, 0, 10, 10}, points[2 * 64];
    EXPECT_EQ(GeomSmoothPoints(NULL, open, 3, 12, NULL, points), 13);
    EXPECT_DOUBLE_EQ(points[2 * 12], 10);
    EXPECT_DOUBLE_EQ(points[2 * 12 + 1], 10) << "an open curve ends at its last point";
    double closed[8] = {0, 0, 10, 0, 10, 10, 0, 0};
    EXPECT_EQ(GeomSmoothPoints(NULL, closed, 4, 12, NULL, points), 37);
    double doubled[8] = {0, 0, 10, 0, 10, 0, 20, 10};
    EXPECT_EQ(GeomSmoothPoints(NULL, doubled, 4, 12, NULL, points), 3) << "coincident points give straight pieces";
}

// A width of 4 covers y from -2 to 2. The first rectangle lies within that band, the second starts
// at 5, and the third also has room for the round caps, which reach x = -2 and 102.
TEST(CanvasGeom, WideLineVsRect) {
    double line[4] = {0, 0, 100, 0};
    double across[4] = {50, -1, 60, 1}, above[4] = {50, 5, 60, 10}, around[4] = {-10, -10, 110, 10};
    EXPECT_EQ(GeomWideLineVsRect(line, 2, 4, CapButt, JoinMiter, across), 0);
    EXPECT_EQ(GeomWideLineVsRect(line, 2, 4, CapButt, JoinMiter, above), -1);
    EXPECT_EQ(GeomWideLineVsRect(line, 2, 4, CapRound, JoinRound, around), 1);
}

} // namespace
