#include "platform/sdl/image_placement.h"

#include <gtest/gtest.h>

namespace zm {
namespace {

struct PlacementCase {
    int outWidth, outHeight;
    bool square, integer;
    ImagePlacement expected;
};

TEST(ImagePlacement, FitsTheShapeCentredWithBars) {
    const PlacementCase cases[] = {
        {1280, 960, false, false, {0, 0, 1280, 960}},      // the default window: exactly 4:3
        {1920, 1080, false, false, {240, 0, 1440, 1080}},  // a wide full screen: bars left and right
        {1280, 1200, false, false, {0, 120, 1280, 960}},   // a tall window: bars above and below
        {1280, 960, true, false, {0, 130, 1280, 700}},     // square pixels keep 640:350
        {2000, 700, true, false, {360, 0, 1280, 700}},
        {1280, 1050, false, true, {0, 0, 1280, 1050}},   // whole multiples: 2 wide, 3 high
        {1280, 960, false, true, {320, 305, 640, 350}},  // 2 x 3 does not fit: 1 x 1
        {1920, 1400, false, true, {0, 0, 1920, 1400}},   // 3 wide, 4 high
        {1920, 1080, true, true, {0, 15, 1920, 1050}},   // square, 3 times
        {639, 349, true, true, {0, 0, 638, 349}},        // smaller than the image: shrunk to fit
        {320, 175, false, true, {43, 0, 233, 175}},
    };
    for (const PlacementCase& c : cases) {
        ImagePlacement p = placeImage(c.outWidth, c.outHeight, c.square, c.integer);
        EXPECT_EQ(p.x, c.expected.x) << c.outWidth << "x" << c.outHeight << " square " << c.square << " integer "
                                     << c.integer;
        EXPECT_EQ(p.y, c.expected.y) << c.outWidth << "x" << c.outHeight << " square " << c.square << " integer "
                                     << c.integer;
        EXPECT_EQ(p.width, c.expected.width)
            << c.outWidth << "x" << c.outHeight << " square " << c.square << " integer " << c.integer;
        EXPECT_EQ(p.height, c.expected.height)
            << c.outWidth << "x" << c.outHeight << " square " << c.square << " integer " << c.integer;
    }
}

TEST(ImagePlacement, ADegenerateWindowStillGetsAPixel) {
    ImagePlacement p = placeImage(0, 0, false, true);
    EXPECT_GE(p.width, 1);
    EXPECT_GE(p.height, 1);
}

TEST(ImagePlacement, DefaultWindowSizes) {
    struct Case {
        int scale;
        bool square, integer;
        int width, height;
    };
    const Case cases[] = {
        {2, false, false, 1280, 960}, {1, false, false, 640, 480}, {2, true, false, 1280, 700},
        {2, false, true, 1280, 1050}, {1, false, true, 640, 350},  {0, false, false, 640, 480},
    };
    for (const Case& c : cases) {
        WindowSize size = defaultWindowSize(c.scale, c.square, c.integer);
        EXPECT_EQ(size.width, c.width) << c.scale << c.square << c.integer;
        EXPECT_EQ(size.height, c.height) << c.scale << c.square << c.integer;
        // A window of its default size shows the image without bars.
        ImagePlacement p = placeImage(size.width, size.height, c.square, c.integer);
        EXPECT_EQ(p.width, size.width);
        EXPECT_EQ(p.height, size.height);
    }
}

}  // namespace
}  // namespace zm
