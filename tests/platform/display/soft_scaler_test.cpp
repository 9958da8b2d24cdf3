#include "platform/display/soft_scaler.h"

#include <gtest/gtest.h>
#include <vector>

#include "platform/display/tap_profile.h"

namespace zm {
namespace {

using zm::testing::profileOf;

// The scaler as drawn: a white one-pixel line across a black frame, at 1152 x 864.
TEST(SoftScaler, DrawsTheLineAsTheTapsSay) {
    RgbImage frame;
    frame.rgb.assign(640 * 350 * 3, 0);
    for (int x = 0; x < 640 * 3; ++x) frame.rgb[static_cast<size_t>(100 * 640 * 3 + x)] = 255;
    RgbImage shown = scaledImage(frame, 1152, 864, Scaler::sharp);
    ASSERT_EQ(shown.rgb.size(), 1152u * 864u * 3u);
    std::vector<int> expected = profileOf(scaleTaps(350, 864, Scaler::sharp), 100);
    for (int y = 0; y < 864; ++y) {
        int level = shown.rgb[static_cast<size_t>(y) * 1152 * 3 + 500 * 3];
        ASSERT_NEAR(level, expected[static_cast<size_t>(y)] * 255 / kTapOne, 1) << "row " << y;
    }
}

}  // namespace
}  // namespace zm
