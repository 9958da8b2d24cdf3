/*
 * Checks that a window's place, its position, size and mode, comes back unchanged from its text
 * form and from its file. Text or a file that gives no complete place reads as nullopt, and
 * writing returns 0 only when it worked.
 */
#include "platform/sdl/window_place.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace zm {
namespace {

TEST(WindowPlace, ReadsWhatItWroteAndPassesOverWhatIsNoPlace) {
    // A position may be negative, as on a display to the left of the main one, but a width or
    // height may not.
    for (const WindowPlace& place : {WindowPlace{10, 20, 800, 600, false}, WindowPlace{-1920, 0, 1280, 960, true}}) {
        EXPECT_EQ(parseWindowPlace(windowPlaceText(place)), place) << windowPlaceText(place);
    }
    EXPECT_EQ(parseWindowPlace("0 0 640 480 windowed"), (WindowPlace{0, 0, 640, 480, false}));
    struct Bad {
        const char* text;
        const char* why;
    };
    for (const Bad& bad : {Bad{"", "empty"}, Bad{"10 20 800 600", "no mode"}, Bad{"10 20 800 600 maximised", "mode"},
                           Bad{"10 20 0 600 windowed", "no width"}, Bad{"10 20 800 -5 windowed", "negative height"},
                           Bad{"10 20 800 600 windowed extra", "more after it"},
                           Bad{"10 20 99999999 600 windowed", "a width no display has"},
                           Bad{"ten 20 800 600 windowed", "not a number"}}) {
        EXPECT_EQ(parseWindowPlace(bad.text), std::nullopt) << bad.why;
    }
}

TEST(WindowPlace, IsKeptInItsFileAndAMissingFileIsNone) {
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zm-window-place-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "window-place").string();
    // This has to come before the first write, while the file does not exist yet.
    EXPECT_EQ(readWindowPlace(file), std::nullopt);
    ASSERT_EQ(writeWindowPlace(file, {5, 6, 700, 500, true}), 0);
    ASSERT_EQ(writeWindowPlace(file, {7, 8, 900, 700, false}), 0);  // the second replaces the first
    EXPECT_EQ(readWindowPlace(file), (WindowPlace{7, 8, 900, 700, false}));
    // A folder that is not there cannot take it, and says so.
    EXPECT_NE(writeWindowPlace((dir / "missing" / "window-place").string(), {}), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zm
