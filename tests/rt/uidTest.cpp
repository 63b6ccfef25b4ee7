/*
 * Interned strings and the shared allocator: uids compare by address and stay
 * put however many texts are interned; allocated blocks start zeroed and mix
 * freely with the C library's (Perl's) malloc and free.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "qvLang.h"

namespace {

TEST(UidTest, EqualTextsGiveOneAddress) {
    char first[] = "background";
    char second[] = "background";
    Qv_Uid uid = Qv_InternString(first);
    EXPECT_EQ(Qv_InternString(second), uid);
    EXPECT_NE((const void *)uid, (const void *)first); // a copy, not the caller's text
    strcpy(first, "foreground");
    EXPECT_STREQ(uid, "background");
    Qv_Uid other = Qv_InternString(first);
    EXPECT_NE(other, uid);
    EXPECT_STREQ(other, "foreground");
    EXPECT_NE(Qv_InternString("Background"), uid);
    EXPECT_NE(Qv_InternString("backgroun"), uid);
    EXPECT_STREQ(Qv_InternString(""), "");
    EXPECT_EQ(Qv_InternString(""), Qv_InternString(""));
}

TEST(UidTest, UidsStayPutWhileTheTableGrows) {
    std::vector<std::string> texts;
    std::vector<Qv_Uid> uids;
    for (int i = 0; i < 2000; i++) {
        texts.push_back("uid-test-" + std::to_string(i));
        uids.push_back(Qv_InternString(texts.back().c_str()));
    }
    for (int i = 0; i < 2000; i++) {
        EXPECT_EQ(Qv_InternString(texts[i].c_str()), uids[i]) << texts[i];
        EXPECT_STREQ(uids[i], texts[i].c_str());
    }
}

TEST(AllocTest, AllocReturnsZeroedBlocks) {
    // Dirty some blocks first so reused memory would show.
    for (long size : {1L, 24L, 100L, 4096L, 100000L}) {
        void *dirty = malloc((size_t)size);
        memset(dirty, 0xA5, (size_t)size);
        free(dirty);
        unsigned char *block = (unsigned char *)Zel_MemAlloc(size);
        ASSERT_NE(block, nullptr);
        for (long i = 0; i < size; i++) ASSERT_EQ(block[i], 0) << "byte " << i << " of " << size;
        Zel_MemFree(block);
    }
    void *empty = Zel_MemAlloc(0);
    Zel_MemFree(empty);
    Zel_MemFree(NULL);
}

TEST(AllocTest, ReallocKeepsContentsAndMixesWithMalloc) {
    char *block = (char *)Zel_MemAlloc(8);
    strcpy(block, "qv-text");
    block = (char *)Zel_MemRealloc(block, 100000);
    EXPECT_STREQ(block, "qv-text");
    free(block); // Perl's free takes our blocks ...
    char *perlBlock = (char *)malloc(16);
    strcpy(perlBlock, "perl");
    perlBlock = (char *)Zel_MemRealloc(perlBlock, 32); // ... and we take Perl's
    EXPECT_STREQ(perlBlock, "perl");
    Zel_MemFree(perlBlock);
    char *fresh = (char *)Zel_MemRealloc(NULL, 10);
    ASSERT_NE(fresh, nullptr);
    Zel_MemFree(fresh);
}

TEST(AllocDeathTest, NegativeSizesAbort) {
    EXPECT_DEATH(Zel_MemAlloc(-1), "Zel_MemAlloc: negative size");
    EXPECT_DEATH(
        {
            void *block = Zel_MemAlloc(8);
            Zel_MemRealloc(block, -8);
        },
        "Zel_MemRealloc: negative size");
}

} // namespace
