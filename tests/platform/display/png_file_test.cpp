/*
 * Writes PNG files into a scratch directory and checks their raw bytes at the offsets the PNG
 * format fixes, without a decoder. The fixture makes the directory before each test and removes it
 * afterwards.
 */
#include "platform/display/png_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace zm {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t bigEndian(const std::string& s, size_t at) {
    // Each char goes through uint8_t first: where char is signed, a byte of 0x80 or more would
    // otherwise extend its sign over the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

class PngFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's directory.
        dir_ = fs::temp_directory_path() / ("zm-png-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The raw 640 x 350 screenshot tells a viewer its pixels' shape on the 4:3 glass: the pHYs
// chunk holds pixels per unit across, then down, then 0 for "unit unknown".
TEST_F(PngFile, TheRawFrameCarriesThePixelsShape) {
    std::vector<uint8_t> rgb(640 * 350 * 3, 0x55);
    std::string error;
    ASSERT_TRUE(writePngFile((dir_ / "raw.png").string(), 640, 350, rgb.data(), false, kMonitorPixelAspect, error))
        << error;
    const std::string png = bytesOf(dir_ / "raw.png");
    // Eight bytes of signature and four of chunk length come before the type, so IHDR stands at
    // 12. Width follows at 16, height at 20 and the colour type at 25.
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 640u);
    EXPECT_EQ(bigEndian(png, 20), 350u);
    EXPECT_EQ(png[25], 2) << "colour type RGB";
    const size_t at = png.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // A chunk's length stands just before its type and counts the data alone: 4 + 4 + 1 = 9.
    EXPECT_EQ(bigEndian(png, at - 4), 9u);
    // 640 / 48 : 350 / 35 is 13.3 : 10, the 4:3 of the glass.
    EXPECT_EQ(bigEndian(png, at + 4), 48u);
    EXPECT_EQ(bigEndian(png, at + 8), 35u);
    EXPECT_EQ(png[at + 12], 0);
}

TEST_F(PngFile, IconsKeepTheirAlphaAndAFileThatCannotBeWrittenIsNamedNotLeft) {
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    std::string error;
    ASSERT_TRUE(writePngFile((dir_ / "icon.png").string(), 16, 16, rgba.data(), true, std::nullopt, error)) << error;
    const std::string png = bytesOf(dir_ / "icon.png");
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    // With no pixel aspect given, the chunk must be left out altogether.
    EXPECT_EQ(png.find("pHYs"), std::string::npos);

    // The directory "no" was never made, so the file can't be created. The call has to return
    // false and fill in the error, which the successful call above left to be used again.
    EXPECT_FALSE(writePngFile((dir_ / "no" / "such.png").string(), 16, 16, rgba.data(), true, std::nullopt, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir_ / "no" / "such.png"));
}

}  // namespace
}  // namespace zm
