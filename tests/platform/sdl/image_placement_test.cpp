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
        {1280, 960, false, false, {0, 0, 1280, 960}},      // exactly 4:3
        {1920, 1080, false, false, {240, 0, 1440, 1080}},  // a wide full screen: bars left and right
        {1280, 1200, false, false, {0, 120, 1280, 960}},   // a tall window: bars above and below
        {1280, 960, true, false, {0, 130, 1280, 700}},     // square pixels keep 640:350
        {2000, 700, true, false, {360, 0, 1280, 700}},
        // Whole multiples: the rows a whole number, the columns the whole number nearest the shape.
        {1280, 1050, false, true, {0, 0, 1280, 1050}},     // 2 across, 3 down: 9 % off 4:3
        {1920, 1080, false, true, {320, 15, 1280, 1050}},  //
        {1920, 1400, false, true, {0, 0, 1920, 1400}},     // 3 across, 4 down
        {2560, 1440, false, true, {320, 20, 1920, 1400}},  //
        {3840, 2160, false, true, {640, 30, 2560, 2100}},  // 4 across, 6 down
        // No whole multiple that fits keeps the shape (1 x 2 is 640 x 700): sharp scaling, not 640 x 350.
        {1280, 1024, false, true, {0, 32, 1280, 960}},
        {1366, 768, false, true, {171, 0, 1024, 768}},
        {1600, 900, false, true, {200, 0, 1200, 900}},
        {1920, 1080, true, true, {0, 15, 1920, 1050}},  // square, 3 times
        {639, 349, true, true, {0, 0, 638, 349}},       // smaller than the image: shrunk to fit
        {320, 175, false, true, {43, 0, 233, 175}},
    };
    for (const PlacementCase& c : cases) {
        ImagePlacement p = placeImage(c.outWidth, c.outHeight, c.square, c.integer);
        SCOPED_TRACE(testing::Message() << c.outWidth << "x" << c.outHeight << " square " << c.square << " integer "
                                        << c.integer);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(ImagePlacement, ADegenerateWindowStillGetsAPixel) {
    ImagePlacement p = placeImage(0, 0, false, true);
    EXPECT_GE(p.width, 1);
    EXPECT_GE(p.height, 1);
}

struct WindowCase {
    int scale;
    bool square, integer;
    WindowSize usable;  // the display less its panels, in the display's coordinates
    WindowSize expected;
    bool cutDown;
};

// A window fits comfortably in 90 % of the usable area each way; it is as wide as makes its height
// exact (a multiple of 4 for 4:3, of 64 for 640:350).
TEST(ImagePlacement, WindowsOpenAtASizeThatFitsTheDisplay) {
    const WindowCase cases[] = {
        // The default: the largest 4:3 window that fits.
        {0, false, false, {1280, 1024}, {1152, 864}, false},
        {0, false, false, {1366, 768}, {920, 690}, false},
        {0, false, false, {1600, 900}, {1080, 810}, false},
        {0, false, false, {1920, 1080}, {1296, 972}, false},
        {0, false, false, {1920, 1053}, {1260, 945}, false},  // a panel takes 27 rows
        {0, false, false, {2560, 1440}, {1728, 1296}, false},
        {0, false, false, {1920, 1080}, {1296, 972}, false},  // a 3840 x 2160 screen at 200 %
        {0, false, false, {800, 600}, {720, 540}, false},
        {0, false, false, {0, 0}, {1280, 960}, false},       // the display unknown
        {0, true, false, {1920, 1080}, {1728, 945}, false},  // 27 x 64 wide
        // Integer scaling: the largest whole multiple that keeps the shape, else as without.
        {0, false, true, {1920, 1200}, {1280, 1050}, false},
        {0, false, true, {2560, 1440}, {1280, 1050}, false},
        {0, false, true, {1280, 1024}, {1152, 864}, false},
        // --scale N as asked where it fits, else cut down to the largest that does.
        {2, false, false, {1920, 1080}, {1280, 960}, false},
        {2, false, false, {0, 0}, {1280, 960}, false},
        {3, false, false, {1920, 1080}, {1296, 972}, true},
        {4, false, false, {1280, 1024}, {1152, 864}, true},
        {2, true, false, {1366, 768}, {1216, 665}, true},
        {2, false, true, {1920, 1200}, {1280, 1050}, false},
        {3, false, true, {2560, 1600}, {1920, 1400}, false},
        {1, false, true, {1920, 1080}, {640, 480}, false},  // 1 x 1 would lose the shape: 4:3 instead
        {2, false, true, {1280, 1024}, {1152, 864}, true},
    };
    for (const WindowCase& c : cases) {
        WindowChoice w = chooseWindowSize(c.scale, c.square, c.integer, c.usable);
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " square " << c.square << " integer " << c.integer
                                        << " on " << c.usable.width << "x" << c.usable.height);
        EXPECT_EQ(w.size.width, c.expected.width);
        EXPECT_EQ(w.size.height, c.expected.height);
        EXPECT_EQ(w.cutDown, c.cutDown);
        if (c.usable.width > 0) {
            EXPECT_LE(w.size.width, c.usable.width);
            EXPECT_LE(w.size.height, c.usable.height);
        }
        // The window at its opening size shows the picture without bars.
        ImagePlacement p = placeImage(w.size.width, w.size.height, c.square, c.integer);
        EXPECT_EQ(p.width, w.size.width);
        EXPECT_EQ(p.height, w.size.height);
    }
}

}  // namespace
}  // namespace zm
