#include "platform/settings/settings_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace zm {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zm-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& text) {
        const std::string name = (dir_ / "s.conf").string();
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }
    fs::path dir_;
};

TEST_F(SettingsFileTest, ValuesComeAsOptionArgumentsInTheOrderOfTheirLines) {
    const std::string name = write(
        "# comment\nvolume = 30\n\nscaler = \"pixel\"  # after a value\nfullscreen = true\nzoom = 1.5\n"
        "crt = false\n");
    std::string error;
    auto settings = readSettingsFile(name, error);
    ASSERT_TRUE(settings) << error;
    ASSERT_EQ(settings->size(), 5u);
    const Setting expected[] = {{"volume", "30", 2},
                                {"scaler", "pixel", 4},
                                {"fullscreen", "true", 5},
                                {"zoom", "1.5", 6},
                                {"crt", "false", 7}};
    for (size_t i = 0; i < settings->size(); ++i) {
        EXPECT_EQ((*settings)[i].key, expected[i].key);
        EXPECT_EQ((*settings)[i].value, expected[i].value);
        EXPECT_EQ((*settings)[i].line, expected[i].line);
    }
}

TEST_F(SettingsFileTest, ANewFileNeverReplacesOneThatIsThereAndLeavesNothingBehind) {
    const std::string name = (dir_ / "new.conf").string();
    ASSERT_EQ(writeNewFile(name, "first\n"), 0);
    EXPECT_EQ(writeNewFile(name, "second\n"), EEXIST);
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_NE(writeNewFile((dir_ / "missing" / "x.conf").string(), "x"), 0);
}

}  // namespace
}  // namespace zm
