/*
 * The font resolution setting: which texts replace the default and which
 * leave it alone.
 */
#include <gtest/gtest.h>
#include "os2Int.h"

TEST(PixelResolution, AcceptsOnlyPositiveDecimals) {
    const struct {
        const char *text;
        int accepted;
        LONG value; /* what the resolution holds afterwards, from 72 */
    } cases[] = {
        {"96", 1, 96},   {"120 ", 1, 120}, {"0", 0, 72},   {"-96", 0, 72}, {"abc", 0, 72},
        {"96dpi", 0, 72}, {"", 0, 72},      {nullptr, 0, 72}, {"99999999999999999999", 0, 72},
    };
    for (const auto &c : cases) {
        LONG resolution = 72;
        EXPECT_EQ(OS2ReadPixelResolution(c.text, &resolution), c.accepted) << (c.text ? c.text : "(null)");
        EXPECT_EQ(resolution, c.value) << (c.text ? c.text : "(null)");
    }
}
