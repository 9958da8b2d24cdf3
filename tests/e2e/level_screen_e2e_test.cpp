// The first level's screen of a run, as the headless program shows it, against screens that
// were checked pixel by pixel when they were made (tests/fixtures/screens), in colour and mono
// play, while READY!! shows and right after it goes.
#include <gtest/gtest.h>
#include <string>

#include "e2e/png_reader.h"
#include "e2e/run_binary.h"

namespace zm::e2e {
namespace {

using zm::testing::readPng;

RgbImage load(const std::string& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(readPng(path, image, error)) << path << ": " << error;
    return image;
}

const uint8_t* pixel(const RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

int differingPixels(const RgbImage& a, const RgbImage& b, int& firstX, int& firstY) {
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::equal(pixel(a, x, y), pixel(a, x, y) + 3, pixel(b, x, y))) continue;
            if (count++ == 0) firstX = x, firstY = y;
        }
    }
    return count;
}

struct Play {
    const char* key;
    const char* name;
};

class LevelScreen : public ::testing::TestWithParam<Play> {};

TEST_P(LevelScreen, IsTheCheckedScreenBeforeAndAfterReady) {
    RunFolder folder;
    // Sound off: READY!! stands for 3000 ms from the Space at 200 ms; 3201 falls in the first
    // tick's delay, before anything has moved.
    const std::string script = std::string("0 keys y ") + GetParam().key +
                               "\n200 keys <space>\n1000 shot ready.png\n3201 shot started.png\n3201 keys q\n";
    RunResult run = runScript(folder, script);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* moment : {"ready", "started"}) {
        RgbImage shown = load((run.dir / (std::string(moment) + ".png")).string());
        RgbImage expected =
            load(std::string(ZM_FIXTURES) + "/screens/level1_" + GetParam().name + "_" + moment + ".png");
        ASSERT_EQ(shown.width, 640);
        ASSERT_EQ(shown.height, 350);
        int x = -1, y = -1;
        EXPECT_EQ(differingPixels(shown, expected, x, y), 0)
            << moment << ": first difference at (" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(ColourAndMono, LevelScreen, ::testing::Values(Play{"c", "colour"}, Play{"m", "mono"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Independently of the fixtures: READY!! goes with the whole band x 208..335, y 279..297, and
// only the dots of row 23 come back there (cells 13..20, centres x = 212 .. 324, y = 288).
TEST(LevelScreen, OnlyRow23sDotsComeBackWhereReadyStood) {
    RgbImage started = load(std::string(ZM_FIXTURES) + "/screens/level1_colour_started.png");
    const uint8_t yellow[3] = {0xFF, 0xFF, 0x55};
    for (int y = 279; y <= 297; ++y) {
        for (int x = 208; x <= 335; ++x) {
            const int dx = (x - 4) % 16 <= 8 ? (x - 4) % 16 : (x - 4) % 16 - 16;  // from the nearest centre column
            const int dy = y - 288;
            const bool inDot =
                dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 && !((dy == -2 || dy == 2) && (dx == -2 || dx == 2));
            const bool lit = !std::equal(pixel(started, x, y), pixel(started, x, y) + 3, "\0\0\0");
            EXPECT_EQ(lit, inDot) << "(" << x << ", " << y << ")";
            if (lit) {
                EXPECT_TRUE(std::equal(yellow, yellow + 3, pixel(started, x, y))) << "(" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
}  // namespace zm::e2e
