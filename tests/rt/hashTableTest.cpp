/*
 * Hash tables: bucket choice for each key type (the visiting order scripts
 * see depends on it), growth and rehash order, create/find/delete, searches
 * that delete as they go, and the panics of misuse.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "qvLang.h"

namespace {

// The message of the panic that f raises, or "(no panic)".
template <typename F> std::string PanicText(F f) {
    try {
        f();
    } catch (const PanicError &e) {
        return e.what();
    }
    return "(no panic)";
}

// "<prefix><i>": distinct keys for filling tables.
std::string NumberedKey(const char *prefix, int i) {
    char text[32];
    snprintf(text, sizeof text, "%s%d", prefix, i);
    return text;
}

// A table of the given key type, deleted after each test.
class HashTableTest : public ::testing::Test {
  protected:
    Zel_HashTable table;
    bool live = false;

    void Init(int keyType) {
        Zel_InitHashTable(&table, keyType);
        live = true;
    }
    void TearDown() override {
        if (live) Zel_DeleteHashTable(&table);
    }
    Zel_HashEntry *Create(const void *key, int expectNew = 1) {
        int isNew = -1;
        Zel_HashEntry *entry = Zel_CreateHashEntry(&table, key, &isNew);
        EXPECT_EQ(isNew, expectNew);
        return entry;
    }
    int BucketOf(Zel_HashEntry *entry) { return (int)(entry->bucketPtr - table.buckets); }
    // String keys in search order.
    std::vector<std::string> SearchOrder() {
        std::vector<std::string> keys;
        Zel_HashSearch search;
        for (Zel_HashEntry *e = Zel_FirstHashEntry(&table, &search); e; e = Zel_NextHashEntry(&search))
            keys.push_back(Zel_GetHashKey(&table, e));
        return keys;
    }
    // Adds distinct filler keys "f0", "f1", ... until the table has n entries.
    void FillTo(int n) {
        for (int i = table.numEntries; i < n; i++) Create(NumberedKey("f", i).c_str());
    }
};

struct StringBucketCase {
    const char *key;
    int bucketOf4;    // in a fresh table
    int bucketOf1024; // after growing to 1024 buckets
};

// Expected buckets of h = h * 9 + c with signed characters; the high
// characters only tell signed from unsigned once the mask is wide.
const StringBucketCase kStringBuckets[] = {
    {"", 0, 0},          {"a", 1, 97},        {"ab", 3, 971},       {"ba", 3, 979},
    {"\xff", 3, 1023},   {"\x80", 0, 896},    {"\xe9t\xe9", 2, 182},
};

TEST_F(HashTableTest, StringKeysHashWithSignedCharacters) {
    Init(ZEL_STRING_KEYS);
    for (const StringBucketCase &c : kStringBuckets) EXPECT_EQ(BucketOf(Create(c.key)), c.bucketOf4) << c.key;
    FillTo(768);
    ASSERT_EQ(table.numBuckets, 1024);
    for (const StringBucketCase &c : kStringBuckets) {
        Zel_HashEntry *entry = Zel_FindHashEntry(&table, c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(BucketOf(entry), c.bucketOf1024) << c.key;
    }
}

TEST_F(HashTableTest, GrowsFourFoldAtThreeEntriesPerBucket) {
    Init(ZEL_STRING_KEYS);
    struct Step {
        int entries, buckets, rebuildSize, downShift, mask;
    };
    const Step steps[] = {{11, 4, 12, 28, 3},      {12, 16, 48, 26, 15},    {47, 16, 48, 26, 15},
                          {48, 64, 192, 24, 63},   {192, 256, 768, 22, 255}};
    for (const Step &s : steps) {
        FillTo(s.entries);
        EXPECT_EQ(table.numEntries, s.entries);
        EXPECT_EQ(table.numBuckets, s.buckets) << s.entries << " entries";
        EXPECT_EQ(table.rebuildSize, s.rebuildSize);
        EXPECT_EQ(table.downShift, s.downShift);
        EXPECT_EQ(table.mask, s.mask);
    }
    // Every entry is still found, on the chain its bucket pointer names.
    for (int i = 0; i < 192; i++) {
        std::string key = NumberedKey("f", i);
        Zel_HashEntry *entry = Zel_FindHashEntry(&table, key.c_str());
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->bucketPtr, &table.buckets[BucketOf(entry)]);
        EXPECT_EQ(entry->tablePtr, &table);
    }
}

TEST_F(HashTableTest, SearchVisitsBucketsInOrderNewestFirst) {
    Init(ZEL_STRING_KEYS);
    for (const char *key : {"a", "ab", "ba", ""}) Create(key);
    EXPECT_EQ(SearchOrder(), (std::vector<std::string>{"", "a", "ba", "ab"}));
}

TEST_F(HashTableTest, GrowthRehashesOldChainsInOrder) {
    Init(ZEL_STRING_KEYS);
    for (int i = 0; i < 11; i++) Create(NumberedKey("k", i).c_str());
    EXPECT_EQ(SearchOrder(), (std::vector<std::string>{"k10", "k9", "k5", "k1", "k6", "k2", "k7", "k3", "k8",
                                                       "k4", "k0"}));
    Create("k11");
    // Rehashing pushes each old chain's entries in turn, so within a new
    // bucket the older entry (k1, k2) now comes first.
    EXPECT_EQ(SearchOrder(), (std::vector<std::string>{"k0", "k1", "k10", "k2", "k11", "k3", "k4", "k5", "k6",
                                                       "k7", "k8", "k9"}));
}

TEST_F(HashTableTest, CreateExistingKeyKeepsEntryAndValue) {
    Init(ZEL_STRING_KEYS);
    Zel_HashEntry *entry = Create("key");
    EXPECT_EQ(Zel_GetHashValue(entry), nullptr);
    Zel_SetHashValue(entry, &table);
    char copy[] = "key";
    EXPECT_EQ(Create(copy, 0), entry);
    EXPECT_EQ(Zel_GetHashValue(entry), &table);
    EXPECT_EQ(table.numEntries, 1);
}

TEST_F(HashTableTest, StringKeyIsCopied) {
    Init(ZEL_STRING_KEYS);
    char buffer[] = "window";
    Zel_HashEntry *entry = Create(buffer);
    strcpy(buffer, "widget");
    EXPECT_STREQ(Zel_GetHashKey(&table, entry), "window");
    EXPECT_EQ(Zel_FindHashEntry(&table, "window"), entry);
    EXPECT_EQ(Zel_FindHashEntry(&table, "widget"), nullptr);
    EXPECT_EQ(Zel_FindHashEntry(&table, "windo"), nullptr);
    EXPECT_EQ(Zel_FindHashEntry(&table, "windows"), nullptr);
}

struct WordBucketCase {
    uintptr_t key;
    int bucketOf4, bucketOf16;
};

// (k * 1103515245) as a signed 32-bit product, shifted right by 28 or 26.
const WordBucketCase kWordBuckets[] = {
    {0, 0, 0},          {1, 0, 0},       {3, 0, 1},       {9, 0, 3},       {10, 1, 4},
    {100, 3, 12},       {0x12345, 2, 9}, {0x10000000, 1, 4}, {0x55aa33cc, 3, 12}, {0xdeadbeef, 1, 7},
    {(uintptr_t)0x7ffd12345678ull, 0, 2}, // only the low 32 bits count
};

TEST_F(HashTableTest, WordKeysHashByHighBitsOfProduct) {
    Init(ZEL_ONE_WORD_KEYS);
    for (const WordBucketCase &c : kWordBuckets) {
        Zel_HashEntry *entry = Create((const void *)c.key);
        EXPECT_EQ(BucketOf(entry), c.bucketOf4) << c.key;
        EXPECT_EQ((uintptr_t)Zel_GetHashKey(&table, entry), c.key);
    }
    for (uintptr_t k = 1000; table.numEntries < 12; k++) Create((const void *)k);
    ASSERT_EQ(table.numBuckets, 16);
    for (const WordBucketCase &c : kWordBuckets)
        EXPECT_EQ(BucketOf(Zel_FindHashEntry(&table, (const void *)c.key)), c.bucketOf16) << c.key;
}

TEST_F(HashTableTest, WordKeysCompareWholeWord) {
    if (sizeof(void *) < 8) GTEST_SKIP() << "needs 64-bit words";
    Init(ZEL_ONE_WORD_KEYS);
    // Same low 32 bits: same bucket, different keys.
    const uintptr_t low = 3, high = ((uintptr_t)1 << 32) | 3;
    Zel_HashEntry *a = Create((const void *)low);
    Zel_HashEntry *b = Create((const void *)high);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->bucketPtr, b->bucketPtr);
    EXPECT_EQ(Zel_FindHashEntry(&table, (const void *)low), a);
    EXPECT_EQ(Zel_FindHashEntry(&table, (const void *)high), b);
    EXPECT_EQ(Zel_FindHashEntry(&table, (const void *)4), nullptr);
}

TEST_F(HashTableTest, ArrayKeysHashBySumAndCompareAllWords) {
    Init(3);
    int key[3] = {1, 2, 3};
    const int reversed[3] = {3, 2, 1};
    Zel_HashEntry *a = Create(key);
    Zel_HashEntry *b = Create(reversed);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->bucketPtr, b->bucketPtr); // sum 6, like word key 6: bucket 0
    EXPECT_EQ(BucketOf(a), 0);
    const int same[3] = {1, 2, 3}, other[3] = {1, 2, 4};
    key[2] = 99; // the entry holds its own copy
    EXPECT_EQ(Zel_FindHashEntry(&table, same), a);
    EXPECT_EQ(Zel_FindHashEntry(&table, other), nullptr);
    EXPECT_EQ(memcmp(a->key.words, same, sizeof same), 0);
    // Sums wrap: {-1, 11} sums to 10, bucket 1.
    const int wrapping[2] = {-1, 11};
    Zel_DeleteHashTable(&table);
    Init(2);
    EXPECT_EQ(BucketOf(Create(wrapping)), 1);
}

TEST_F(HashTableTest, DeleteEntryUnlinksHeadMiddleAndTail) {
    Init(ZEL_STRING_KEYS);
    // "ab", "ba" and "c" share bucket 3 (hashes 971, 979 and 99).
    const char *chain[] = {"ab", "ba", "c"};
    for (int victim = 0; victim < 3; victim++) {
        for (const char *key : chain) Create(key);
        ASSERT_EQ(SearchOrder(), (std::vector<std::string>{"c", "ba", "ab"}));
        Zel_DeleteHashEntry(Zel_FindHashEntry(&table, chain[victim]));
        EXPECT_EQ(table.numEntries, 2);
        EXPECT_EQ(Zel_FindHashEntry(&table, chain[victim]), nullptr);
        for (const char *key : chain)
            if (key != chain[victim]) {
                EXPECT_NE(Zel_FindHashEntry(&table, key), nullptr) << key;
            }
        for (const char *key : chain)
            if (Zel_HashEntry *e = Zel_FindHashEntry(&table, key)) Zel_DeleteHashEntry(e);
        EXPECT_EQ(table.numEntries, 0);
    }
}

TEST_F(HashTableTest, SearchMayDeleteTheEntryJustReturned) {
    Init(ZEL_STRING_KEYS);
    FillTo(100);
    std::vector<std::string> seen;
    Zel_HashSearch search;
    for (Zel_HashEntry *e = Zel_FirstHashEntry(&table, &search); e; e = Zel_NextHashEntry(&search)) {
        seen.push_back(Zel_GetHashKey(&table, e));
        Zel_DeleteHashEntry(e);
    }
    EXPECT_EQ(seen.size(), 100u);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(table.numEntries, 0);
    EXPECT_EQ(table.numBuckets, 64); // never shrinks
    EXPECT_EQ(Zel_FirstHashEntry(&table, &search), nullptr);
}

TEST_F(HashTableTest, DeletedTablePanicsUntilInitialisedAgain) {
    Init(ZEL_STRING_KEYS);
    FillTo(20); // a grown bucket array, freed with the table
    Zel_DeleteHashTable(&table);
    live = false;
    int isNew;
    EXPECT_EQ(PanicText([&] { Zel_FindHashEntry(&table, "f1"); }), "called Zel_FindHashEntry on deleted table");
    EXPECT_EQ(PanicText([&] { Zel_CreateHashEntry(&table, "f1", &isNew); }),
              "called Zel_CreateHashEntry on deleted table");
    Init(ZEL_STRING_KEYS);
    EXPECT_EQ(Zel_FindHashEntry(&table, "f1"), nullptr);
    EXPECT_EQ(table.numBuckets, 4);
    Create("f1");
}

TEST_F(HashTableTest, EntryMissingFromItsChainPanics) {
    Init(ZEL_STRING_KEYS);
    Create("a");
    Zel_HashEntry *stray = Create("b"); // bucket 2, alone
    *stray->bucketPtr = NULL;           // damage the chain
    EXPECT_EQ(PanicText([&] { Zel_DeleteHashEntry(stray); }), "malformed bucket chain in Zel_DeleteHashEntry");
    Zel_MemFree(stray);
}

} // namespace
