/*
 * The grid solver and the distribution of extra space, over slot arrays:
 * spanning slaves spread by weight, sums that would wrap 32 bits, and the
 * shrink passes stopping at minimum sizes.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <vector>
#include "qvGridLayout.h"

namespace {

// An offset is the far edge of its slot counted from the start of the axis, so a slot's size is
// its offset less the one before it.
std::vector<int> Offsets(const std::vector<QvGridSlot> &slots) {
    std::vector<int> out;
    for (const QvGridSlot &s : slots) out.push_back(s.offset);
    return out;
}

std::vector<QvGridSlot> Slots(std::initializer_list<std::pair<int, int>> weightsAndMins) {
    std::vector<QvGridSlot> slots;
    // The pairs give the weight first, but the slot record starts with the minimum size, hence the
    // swap.
    for (auto [weight, min] : weightsAndMins) slots.push_back(QvGridSlot{min, weight, 0, 0, 0});
    return slots;
}

TEST(GridSolve, ASpanningSlaveIsSpreadByWeight) {
    std::vector<QvGridSlot> slots = Slots({{1, 0}, {3, 0}});
    std::vector<QvGridSpan> spans = {{0, 2, 100}};
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 2, 2, spans.data(), 1), 100);
    // Weights 1 and 3 split the 100 pixels: 100 * 1/4 puts the first edge at 25, 100 * 4/4 the
    // last at 100.
    EXPECT_EQ(Offsets(slots), (std::vector<int>{25, 100}));
}

TEST(GridSolve, WithoutWeightsEverySlotCountsOnce) {
    std::vector<QvGridSlot> slots(3, QvGridSlot{});
    std::vector<QvGridSpan> spans = {{0, 3, 31}};
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 0, 3, spans.data(), 1), 31);
    EXPECT_EQ(Offsets(slots), (std::vector<int>{10, 21, 31})); // rounded shares of the cumulative weight
}

TEST(GridSolve, ASpanSharesOnlyWhatItsSingleSlotsLeave) {
    std::vector<QvGridSlot> slots(3, QvGridSlot{});
    std::vector<QvGridSpan> spans = {{0, 1, 20}, {0, 3, 30}, {2, 1, 5}};
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 0, 3, spans.data(), 3), 30);
    // the 5 pixels the span needs beyond the single slaves go evenly to all three
    EXPECT_EQ(Offsets(slots), (std::vector<int>{22, 23, 30}));
}

TEST(GridSolve, PadsAddToASlotsOwnSlaves) {
    std::vector<QvGridSlot> slots = Slots({{0, 0}, {0, 12}});
    slots[0].pad = 4;
    std::vector<QvGridSpan> spans = {{0, 1, 10}, {1, 1, 10}};
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 2, 2, spans.data(), 2), 26);
    // The pad joins the slave's request, 10 + 4 = 14; in the second slot the minimum of 12 beats
    // the 10 asked for, giving 14 + 12 = 26.
    EXPECT_EQ(Offsets(slots), (std::vector<int>{14, 26}));
}

TEST(GridSolve, MinimumSizesBeyondTheIntegerRangeDoNotWrap) {
    std::vector<QvGridSlot> slots = Slots({{0, 2000000000}, {0, 2000000000}});
    // The sum of 4000000000 is held at INT_MAX, while the first edge, still in range, stays exact.
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 2, 2, nullptr, 0), INT_MAX);
    EXPECT_EQ(slots[0].offset, 2000000000);
}

TEST(GridSolve, ManySlotsAreSolvedOutsideTheLocalEntries) {
    std::vector<QvGridSlot> slots(100, QvGridSlot{});
    std::vector<QvGridSpan> spans = {{0, 100, 1000}, {99, 1, 10}};
    EXPECT_EQ(QvGridSolveAxis(slots.data(), 0, 100, spans.data(), 2), 1000);
    EXPECT_EQ(slots[49].offset, 495); // 990 spare over 100 slots, by cumulative share
    EXPECT_EQ(slots[98].offset, 980);
}

TEST(GridDistribute, GrowthFollowsTheWeightsEvenWhenTheyAreHuge) {
    // The two weights add up to 2^31, one more than a 32-bit int can hold.
    std::vector<QvGridSlot> slots = Slots({{1 << 30, 0}, {1 << 30, 0}});
    slots[0].offset = 10;
    slots[1].offset = 20;
    // The weights absorb all 100 extra pixels, 50 a slot, so no margin is left to return.
    EXPECT_EQ(QvGridDistributeExtra(120, 2, slots.data()), 0);
    EXPECT_EQ(Offsets(slots), (std::vector<int>{60, 120}));
}

TEST(GridDistribute, NoWeightsCentreOrClip) {
    std::vector<QvGridSlot> slots = Slots({{0, 0}});
    slots[0].offset = 20;
    // The result is the leading margin: (31 - 20) / 2, rounded down to 5. A layout larger than its
    // space gets 0, not a negative margin.
    EXPECT_EQ(QvGridDistributeExtra(31, 1, slots.data()), 5);
    EXPECT_EQ(QvGridDistributeExtra(10, 1, slots.data()), 0);
    EXPECT_EQ(slots[0].offset, 20);
}

TEST(GridDistribute, ShrinkingStopsEachSlotAtItsMinimum) {
    std::vector<QvGridSlot> slots = Slots({{1, 15}, {1, 0}});
    slots[0].offset = 20;
    slots[1].offset = 40;
    QvGridDistributeExtra(20, 2, slots.data());
    // Both slots start 20 wide and 20 pixels must go. An even 10 each would take the first below
    // 15, so it gives 5 and the second 15.
    EXPECT_EQ(Offsets(slots), (std::vector<int>{15, 20}));
}

TEST(GridDistribute, BelowTheMinimumLayoutWeightedSlotsTakeTheirMinimum) {
    // the unweighted middle slot keeps its width of 20, measured before the step
    std::vector<QvGridSlot> slots = Slots({{1, 5}, {0, 0}, {1, 5}});
    slots[0].offset = 10;
    slots[1].offset = 30;
    slots[2].offset = 40;
    QvGridDistributeExtra(10, 3, slots.data());
    // The smallest layout, 5 + 20 + 5 = 30, stays wider than the 10 requested.
    EXPECT_EQ(Offsets(slots), (std::vector<int>{5, 25, 30}));
}

} // namespace
