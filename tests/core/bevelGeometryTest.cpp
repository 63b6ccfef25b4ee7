/*
 * The integer geometry of polygon bevels: sideways shifts of segments in
 * every direction and at slopes, and line intersections rounded half away
 * from zero on both sides of the axes, exact for coordinates whose cross
 * products need more than 32 bits.
 */
#include <gtest/gtest.h>
#include "qvBorder.h"

namespace {

XPoint P(int x, int y) { return XPoint{(short)x, (short)y}; }

struct ShiftCase {
    int x1, y1, x2, y2, distance;
    int x, y; // the shifted start
};

// Left of the direction of travel on a screen whose y grows downward.
const ShiftCase shiftCases[] = {
    {0, 0, 10, 0, 3, 0, -3},    // rightward: up
    {0, 0, -10, 0, 3, 0, 3},    // leftward: down
    {0, 0, 0, 10, 3, 3, 0},     // downward: right
    {0, 0, 0, -10, 3, -3, 0},   // upward: left
    {0, 0, 10, 0, -3, 0, 3},    // a negative distance: the right side
    {5, 5, 15, 15, 3, 5, 1},    // 45 degrees: 3 * sqrt 2 = 4.24 along y
    {5, 5, 15, 15, -3, 5, 9},
    {0, 0, 10, 20, 10, 11, 0},  // steep: along x by 10 / cos(atan(1/2)) = 11.18
    {0, 0, 20, 10, 10, 0, -11}, // flat: along y likewise
};

TEST(Shift3DLine, MovesTheStartToTheLeftOfTravel) {
    for (const ShiftCase &c : shiftCases) {
        XPoint p1 = P(c.x1, c.y1), p2 = P(c.x2, c.y2), out = P(-99, -99);
        Shift3DLine(&p1, &p2, c.distance, &out);
        EXPECT_EQ(out.x, c.x) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " by " << c.distance;
        EXPECT_EQ(out.y, c.y) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " by " << c.distance;
    }
}

struct CrossCase {
    int a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
    int x, y;
};

const CrossCase crossCases[] = {
    {0, 0, 10, 0, 5, -5, 5, 5, 5, 0},        // square
    {0, 0, 10, 0, 2, -1, 3, 1, 3, 0},        // x = 2.5 rounds up
    {0, 0, 10, 0, -2, -1, -3, 1, -3, 0},     // x = -2.5 rounds down
    {0, 0, 10, 0, 2, -5, 3, 20, 2, 0},       // x = 2.2
    {0, 0, 10, 0, -2, -5, -3, 20, -2, 0},    // x = -2.2
    {0, 0, 0, 10, -1, 2, 1, 3, 0, 3},        // y = 2.5
    {0, 0, 0, 10, -1, -2, 1, -3, 0, -3},     // y = -2.5
    {-30000, -30000, 30000, 30000, -30000, 30010, 30000, -29990, 5, 5}, // products beyond 32 bits
    {-32000, 32000, 32000, -32000, -32000, -31000, 31000, 32000, -500, 500},
};

TEST(Intersect3DLines, RoundsHalvesAwayFromZero) {
    for (const CrossCase &c : crossCases) {
        XPoint a1 = P(c.a1x, c.a1y), a2 = P(c.a2x, c.a2y), b1 = P(c.b1x, c.b1y), b2 = P(c.b2x, c.b2y);
        XPoint out = P(-99, -99);
        ASSERT_EQ(Intersect3DLines(&a1, &a2, &b1, &b2, &out), 0);
        EXPECT_EQ(out.x, c.x) << "case with answer " << c.x << "," << c.y;
        EXPECT_EQ(out.y, c.y) << "case with answer " << c.x << "," << c.y;
    }
}

TEST(Intersect3DLines, ParallelLinesHaveNone) {
    XPoint a1 = P(0, 0), a2 = P(10, 5), b1 = P(3, 7), b2 = P(-7, 2), same = P(20, 10), out = P(-99, -99);
    EXPECT_EQ(Intersect3DLines(&a1, &a2, &b1, &b2, &out), -1);
    EXPECT_EQ(Intersect3DLines(&a1, &a2, &a1, &same, &out), -1) << "one line twice";
    XPoint big1 = P(-32000, -32000), big2 = P(32000, 32000), big3 = P(-31000, -32000), big4 = P(32000, 31000);
    EXPECT_EQ(Intersect3DLines(&big1, &big2, &big3, &big4, &out), -1) << "parallel with products beyond 32 bits";
    EXPECT_EQ(out.x, -99);
}

} // namespace
