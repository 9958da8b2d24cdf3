#include "platform/display/scale_filter.h"

#include <gtest/gtest.h>
#include <vector>

#include "platform/display/tap_profile.h"

namespace zm {
namespace {

using zm::testing::profileOf;

// A one-pixel line, at every source position, against the share of the window it should take.
TEST(ScaleFilter, SharpGivesEveryOnePixelLineTheSameHeightWithAtMostOneSmoothedPixelEachSide) {
    struct Case {
        int source, dest;
        bool exact;  // a whole multiple: nothing to smooth
    };
    const Case cases[] = {
        {350, 960, false},                      // rows at 1280 x 960, once 2 or 3 pixels each at random-looking places
        {350, 864, false},                      // at 1152 x 864
        {350, 700, true},                       // exactly 2 each
        {350, 1050, true},                      // exactly 3 each
        {640, 1152, false},                     // columns
        {640, 1920, true},  {350, 300, false},  // smaller than the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source << " -> " << c.dest);
        const std::vector<Tap> taps = scaleTaps(c.source, c.dest, Scaler::sharp);
        const double share = double(c.dest) / c.source;
        int fewestFull = c.dest, mostFull = 0;
        for (int s = 0; s < c.source; ++s) {
            std::vector<int> p = profileOf(taps, s);
            int full = 0, partial = 0, sum = 0;
            for (int w : p) {
                full += w == kTapOne;
                partial += w > 0 && w < kTapOne;
                sum += w;
            }
            fewestFull = std::min(fewestFull, full);
            mostFull = std::max(mostFull, full);
            ASSERT_LE(partial, 2) << "line " << s;
            if (c.exact) {
                ASSERT_EQ(partial, 0) << "line " << s;
            }
            // The line's light in the window is its share, whole pixels and smoothed ones together.
            if (s > 0 && s < c.source - 1) {
                ASSERT_NEAR(double(sum) / kTapOne, share, 0.3) << "line " << s;
            }
        }
        EXPECT_LE(mostFull - fewestFull, 1);
    }
}

TEST(ScaleFilter, PixelTakesTheNearestAndSmoothMixesEverywhere) {
    const std::vector<Tap> pixel = scaleTaps(2, 6, Scaler::pixel);
    const std::vector<Tap> expected = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}};
    EXPECT_EQ(pixel, expected);
    // Linear filtering of the picture itself, 4 times larger: the centres of the window pixels fall
    // 1/8, 3/8 ... of a source pixel apart; before the first source centre and after the last
    // they take the edge pixel.
    const std::vector<Tap> smooth = scaleTaps(2, 8, Scaler::smooth);
    const std::vector<Tap> mixed = {{0, 0, 0},   {0, 0, 0},   {0, 1, 32}, {0, 1, 96},
                                    {0, 1, 160}, {0, 1, 224}, {1, 1, 0},  {1, 1, 0}};
    EXPECT_EQ(smooth, mixed);
}

}  // namespace
}  // namespace zm
