/*
 * The packer's arithmetic over slot arrays: expansion shared among
 * expanding slaves and limited by slaves packed across them, clipping in a
 * master smaller than its slaves, and the refusal of a bad anchor.
 */
#include <climits>
#include <gtest/gtest.h>
#include <vector>
#include "panicThrows.h"
#include "qvPackLayout.h"
#include "qvResource.h"

namespace {

QvPackSlot Slot(int side, int w, int h, int flags = 0, int anchor = QV_ANCHOR_CENTER) {
    QvPackSlot s{};
    s.side = side;
    s.anchor = anchor;
    s.reqWidth = w;
    s.reqHeight = h;
    s.flags = flags;
    return s;
}

std::vector<int> Geometry(const QvPackSlot &s) { return {s.x, s.y, s.width, s.height}; }

TEST(PackLayout, NeededSizeAddsAlongAndTakesTheWidestAcross) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_LEFT, 10, 30), Slot(QV_PACK_TOP, 25, 5), Slot(QV_PACK_RIGHT, 4, 2)};
    slots[1].doubleBw = 2;
    slots[1].padY = 6;
    int w, h;
    QvPackNeededSize(slots.data(), 3, 1, &w, &h);
    // the top slave (25 + 2) sits beside the left one (10) and the border
    // (2); the right slave comes after it, below, and needs less
    EXPECT_EQ(w, 39);
    EXPECT_EQ(h, 32);
}

TEST(PackLayout, NeededSizeStopsAtIntMaxInsteadOfWrapping) {
    // slaves may ask for up to INT_MAX each: a wrapped sum would be a
    // request the master can never be given, asked for again at every turn
    struct Case {
        const char *what;
        std::vector<QvPackSlot> slots;
        int border, width, height;
    } cases[] = {
        {"two tall slaves stacked", {Slot(QV_PACK_TOP, 5, 20), Slot(QV_PACK_TOP, 7, INT_MAX)}, 0, 15, INT_MAX},
        {"a wide slave beside another", {Slot(QV_PACK_LEFT, INT_MAX, 3), Slot(QV_PACK_RIGHT, 9, 4)}, 0, INT_MAX, 12},
        {"a border round the largest slave", {Slot(QV_PACK_LEFT, INT_MAX, INT_MAX)}, 10, INT_MAX, INT_MAX},
    };
    for (Case &c : cases) {
        c.slots.back().padX = c.slots.back().padY = 8; // the last slave padded by 4 a side
        int w, h;
        QvPackNeededSize(c.slots.data(), (int)c.slots.size(), c.border, &w, &h);
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        // and the arrangement clips them to the master without wrapping
        QvPackArrangeSlots(c.slots.data(), (int)c.slots.size(), c.border, 100, 100);
        for (const QvPackSlot &s : c.slots) {
            EXPECT_LE(s.width, 100) << c.what;
            EXPECT_LE(s.height, 100) << c.what;
        }
    }
}

TEST(PackLayout, ExpansionIsSharedAmongTheExpandersOfAnAxis) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_LEFT, 10, 10, QV_PACK_EXPAND | QV_PACK_FILL_X),
                                     Slot(QV_PACK_LEFT, 10, 10),
                                     Slot(QV_PACK_RIGHT, 10, 10, QV_PACK_EXPAND | QV_PACK_FILL_X)};
    QvPackArrangeSlots(slots.data(), 3, 0, 100, 10);
    // 70 spare pixels over two expanders: 35 each
    EXPECT_EQ(Geometry(slots[0]), (std::vector<int>{0, 0, 45, 10}));
    EXPECT_EQ(Geometry(slots[1]), (std::vector<int>{45, 0, 10, 10}));
    EXPECT_EQ(Geometry(slots[2]), (std::vector<int>{55, 0, 45, 10}));
}

TEST(PackLayout, AVerticalExpanderLeavesRoomForLaterSideSlaves) {
    // a top slave expands, but a later left slave needs 40 of the 50 rows
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_TOP, 10, 5, QV_PACK_EXPAND | QV_PACK_FILL_Y),
                                     Slot(QV_PACK_LEFT, 10, 40)};
    QvPackArrangeSlots(slots.data(), 2, 0, 20, 50);
    EXPECT_EQ(Geometry(slots[0]), (std::vector<int>{5, 0, 10, 10}));
    EXPECT_EQ(Geometry(slots[1]), (std::vector<int>{0, 10, 10, 40}));
}

TEST(PackLayout, NoExpansionWhenTheCavityIsTooSmall) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_LEFT, 30, 10, QV_PACK_EXPAND), Slot(QV_PACK_LEFT, 30, 10)};
    QvPackArrangeSlots(slots.data(), 2, 0, 40, 10);
    EXPECT_EQ(Geometry(slots[0]), (std::vector<int>{0, 0, 30, 10}));
    EXPECT_EQ(Geometry(slots[1]), (std::vector<int>{30, 0, 10, 10})); // clipped to the last 10 columns
}

TEST(PackLayout, AMasterSmallerThanItsBorderLeavesNothingPositive) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_TOP, 5, 5), Slot(QV_PACK_LEFT, 5, 5)};
    QvPackArrangeSlots(slots.data(), 2, 4, 6, 6);
    for (const QvPackSlot &s : slots) EXPECT_FALSE(s.width > 0 && s.height > 0);
}

TEST(PackLayout, TheBorderIsInsideTheSlaveSizeButOutsideItsPlace) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_TOP, 10, 10, 0, QV_ANCHOR_NW)};
    slots[0].doubleBw = 4;
    slots[0].padX = 6;
    QvPackArrangeSlots(slots.data(), 1, 0, 40, 14);
    EXPECT_EQ(Geometry(slots[0]), (std::vector<int>{3, 0, 10, 10}));
}

TEST(PackLayout, ABadAnchorPanics) {
    std::vector<QvPackSlot> slots = {Slot(QV_PACK_TOP, 10, 10, 0, 9)};
    EXPECT_THROW(QvPackArrangeSlots(slots.data(), 1, 0, 10, 10), PanicError);
}

} // namespace
