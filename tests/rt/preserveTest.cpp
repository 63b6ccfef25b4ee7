/*
 * Preserve and release: when a block is freed (only after its last release,
 * and only when somebody asked), through which procedure, and the panics of
 * unbalanced use.  Each test leaves no block preserved.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>
#include "panicThrows.h"
#include "qvLang.h"

namespace {

std::vector<void *> freed; // blocks passed to RecordFree, in order

void RecordFree(void *block) { freed.push_back(block); }

class PreserveTest : public ::testing::Test {
  protected:
    char blocks[8]; // addresses to preserve; never really freed
    void SetUp() override { freed.clear(); }
};

TEST_F(PreserveTest, LastReleaseFreesThroughTheGivenProcedure) {
    void *block = &blocks[0];
    Zel_Preserve(block);
    Zel_Preserve(block);
    Zel_EventuallyFree(block, RecordFree);
    Zel_Release(block);
    EXPECT_TRUE(freed.empty());
    Zel_Release(block);
    EXPECT_EQ(freed, std::vector<void *>{block});
    // The reference is gone with the last release.
    EXPECT_THROW(Zel_Release(block), PanicError);
}

TEST_F(PreserveTest, ReleaseWithoutEventuallyFreeKeepsTheBlock) {
    Zel_Preserve(&blocks[1]);
    Zel_Release(&blocks[1]);
    EXPECT_TRUE(freed.empty());
    // Preserved afresh, the block does not remember anything.
    Zel_Preserve(&blocks[1]);
    Zel_Release(&blocks[1]);
    EXPECT_TRUE(freed.empty());
}

TEST_F(PreserveTest, UnpreservedBlockIsFreedAtOnce) {
    Zel_EventuallyFree(&blocks[2], RecordFree);
    EXPECT_EQ(freed, std::vector<void *>{&blocks[2]});
    // The dynamic marker and the C library's free both mean Zel_MemFree; a
    // wrong path would leak or crash under the sanitizers.
    Zel_EventuallyFree(Zel_MemAlloc(16), ZEL_DYNAMIC);
    Zel_EventuallyFree(Zel_MemAlloc(16), free);
    // The static and volatile markers free nothing (calling them would crash).
    Zel_EventuallyFree(&blocks[2], ZEL_STATIC);
    Zel_Preserve(&blocks[2]);
    Zel_EventuallyFree(&blocks[2], ZEL_VOLATILE);
    Zel_Release(&blocks[2]);
    void *block = Zel_MemAlloc(16);
    Zel_Preserve(block);
    Zel_EventuallyFree(block, ZEL_DYNAMIC);
    Zel_Release(block);
    EXPECT_EQ(freed.size(), 1u);
}

TEST_F(PreserveTest, ManyBlocksEachFreedAtItsOwnLastRelease) {
    // Enough blocks to grow the array more than once.
    const int n = 8;
    for (int i = 0; i < n; i++) {
        Zel_Preserve(&blocks[i]);
        if (i % 2) Zel_Preserve(&blocks[i]);
        Zel_EventuallyFree(&blocks[i], RecordFree);
    }
    std::vector<void *> expected;
    for (int i : {5, 0, 7, 2, 3, 6, 1, 4}) {
        Zel_Release(&blocks[i]);
        if (i % 2) {
            EXPECT_EQ(freed, expected) << "block " << i << " freed while still preserved";
            Zel_Release(&blocks[i]);
        }
        expected.push_back(&blocks[i]);
        EXPECT_EQ(freed, expected);
    }
}

// A free procedure that preserves and releases the address it frees, and
// checks that another preserved block is still known.
void *otherBlock;
void ReuseThenRecord(void *block) {
    Zel_Preserve(block);
    Zel_Preserve(otherBlock);
    Zel_Release(otherBlock);
    Zel_Release(block);
    RecordFree(block);
}

TEST_F(PreserveTest, FreeProcedureMayPreserveTheSameAddress) {
    otherBlock = &blocks[1];
    Zel_Preserve(&blocks[0]);
    Zel_Preserve(otherBlock);
    Zel_EventuallyFree(&blocks[0], ReuseThenRecord);
    Zel_Release(&blocks[0]);
    EXPECT_EQ(freed, std::vector<void *>{&blocks[0]});
    EXPECT_THROW(Zel_Release(&blocks[0]), PanicError);
    Zel_EventuallyFree(otherBlock, RecordFree);
    Zel_Release(otherBlock);
    EXPECT_EQ(freed, (std::vector<void *>{&blocks[0], otherBlock}));
}

// The panic text formats the address with %x, as a 32-bit number.
std::string AddressMessage(const char *format, void *block) {
    char text[128];
    snprintf(text, sizeof text, format, (unsigned long)(uintptr_t)block);
    return text;
}

TEST_F(PreserveTest, UnbalancedUsePanics) {
    void *block = &blocks[3];
    try {
        Zel_Release(block);
        ADD_FAILURE() << "release of an unknown block returned";
    } catch (const PanicError &e) {
        EXPECT_EQ(e.what(), AddressMessage("Zel_Release couldn't find reference for 0x%lx", block));
    }
    Zel_Preserve(block);
    Zel_EventuallyFree(block, RecordFree);
    try {
        Zel_EventuallyFree(block, RecordFree);
        ADD_FAILURE() << "second eventually-free returned";
    } catch (const PanicError &e) {
        EXPECT_EQ(e.what(), AddressMessage("Zel_EventuallyFree called twice for 0x%lx\n", block));
    }
    Zel_Release(block);
    EXPECT_EQ(freed, std::vector<void *>{block});
}

// Running the exit handlers runs every module's handler in this binary, so
// this happens in a child process.
TEST(PreserveExitDeathTest, ExitHandlersDropTheArrayAndPreserveStartsAgain) {
    EXPECT_EXIT(
        {
            char blocks[4];
            freed.clear();
            Zel_Preserve(&blocks[0]);
            Zel_RunExitHandlers();
            EXPECT_THROW(Zel_Release(&blocks[0]), PanicError);
            // A fresh array, grown from two entries to four.
            for (char &b : blocks) Zel_Preserve(&b);
            for (char &b : blocks) Zel_EventuallyFree(&b, RecordFree);
            for (char &b : blocks) Zel_Release(&b);
            EXPECT_EQ(freed.size(), 4u);
            Zel_Preserve(&blocks[1]);
            Zel_RunExitHandlers(); // the handler was registered again
            EXPECT_THROW(Zel_Release(&blocks[1]), PanicError);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
