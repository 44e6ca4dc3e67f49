/*
 * Checks twips to pixels: fifteen a pixel at 96 dpi, rounded to nearest (7→0, 8→1), scaling with
 * dpi.
 */
#include "ui/Twips.h"
#include <gtest/gtest.h>

TEST(Twips, FifteenTwipsAPixelAt96Dpi) {
    struct Case { int twips, pixels; };
    for (auto c : {Case{0, 0}, Case{15, 1}, Case{1440, 96}, Case{7, 0}, Case{8, 1}, Case{-15, -1},
                   Case{11520, 768}})
        EXPECT_EQ(ui::twipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(ui::twipsToPixels(1440, 120), 120);
}
