/*
 * The colour-line scanner and the choice of a value per visual: the
 * visual's own key wins wherever it stands, else the first pair that is
 * not symbolic; empty values are passed over; values run over several
 * words up to the next key and keep the blanks at the end of the line.
 */
#include <gtest/gtest.h>
#include <string>
#include "pixmapInt.h"

namespace {

/* The value chosen for a visual, or "(none)". */
std::string Choose(const char *pairs, int grey, int depth) {
    const char *value;
    size_t length;
    if (!ImgXpmChooseValue(pairs, grey, depth, &value, &length)) return "(none)";
    return std::string(value, length);
}

enum { COLOUR = 0, GREY = 1 };

TEST(PixmapKeys, EachVisualTakesItsOwnKey) {
    const char *pairs = "\tm white\tg4 gray25\tg gray50\tc red\ts thing";
    struct { int grey, depth; const char *want; } cases[] = {
        {COLOUR, 24, "red"}, {COLOUR, 8, "red"}, {COLOUR, 1, "red"},
        {GREY, 1, "white"}, {GREY, 4, "gray25"}, {GREY, 8, "gray50"}, {GREY, 5, "gray50"},
        {GREY, 2, "white"}, // no key of its own: the first pair that is not s
    };
    for (const auto &c : cases)
        EXPECT_EQ(Choose(pairs, c.grey, c.depth), c.want) << "grey " << c.grey << " depth " << c.depth;
}

TEST(PixmapKeys, FallbacksSkipSymbolicAndEmptyValues) {
    EXPECT_EQ(Choose(" s blank c red m white", GREY, 8), "red");     // neither s nor an exact g
    EXPECT_EQ(Choose(" s blank c red m white", GREY, 1), "white");   // m wins though it comes last
    EXPECT_EQ(Choose(" s blank", COLOUR, 24), "(none)");             // s is never used
    EXPECT_EQ(Choose(" c  m white", COLOUR, 24), "white");           // c's value is empty
    EXPECT_EQ(Choose(" s None c None", GREY, 1), "None");
    EXPECT_EQ(Choose("", COLOUR, 24), "(none)");
    EXPECT_EQ(Choose(" x red", COLOUR, 24), "(none)");               // no key: reading stops
}

TEST(PixmapKeys, ValuesRunOverWordsUpToTheNextKey) {
    EXPECT_EQ(Choose(" c light  blue m white", COLOUR, 24), "light  blue");
    EXPECT_EQ(Choose(" c red ", COLOUR, 24), "red ");                // blanks at the end of the line stay
    EXPECT_EQ(Choose(" c dark c", COLOUR, 24), "dark c");            // a key letter at the end is a word
    EXPECT_EQ(Choose(" c g4x m white", COLOUR, 24), "g4x");          // g4x is no key
    EXPECT_EQ(Choose("\tg4\tgray\tg\tblack", GREY, 4), "gray");
}

TEST(PixmapKeys, KeysNeedWhiteSpaceAfterThem) {
    int key;
    EXPECT_EQ(ImgXpmColorKey("cred", &key), nullptr);
    EXPECT_EQ(key, XPM_KEY_NONE);
    EXPECT_EQ(ImgXpmColorKey("c", &key), nullptr);
    const char *p = ImgXpmColorKey("  g4 \t  x", &key);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(key, XPM_KEY_G4);
    EXPECT_STREQ(p, "x");
}

} // namespace
