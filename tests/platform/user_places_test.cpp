/*
 * Checks which folders userPlaces picks for data, screenshots and settings, and how folders are
 * made and files named on disk. The picking is tested through a lookup function handed in by each
 * test, so the process's real environment stays untouched; Windows and other systems have their
 * own cases. The disk tests share a fixture that gives each a fresh temporary folder and removes
 * it afterwards.
 */
#include "platform/user_places.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zm {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
TEST(UserPlaces, OnWindowsEverythingIsInTheApplicationDataFolder) {
    const UserPlaces given = userPlaces([](const char* name) -> const char* {
        return std::string(name) == "APPDATA" ? "C:\\Users\\Zoë\\AppData\\Roaming" : nullptr;
    });
    EXPECT_EQ(given.dataFolder, "C:\\Users\\Zoë\\AppData\\Roaming\\zorblemunk");
    EXPECT_EQ(given.screenshotsFolder, given.dataFolder + "\\screenshots");
    EXPECT_EQ(given.configFolder, given.dataFolder);
    // A relative or empty APPDATA is no folder: the shell's known folder is taken instead.
    for (const char* bad : {"", "AppData", "\\no-drive"}) {
        // The last value has a root but no drive, so Windows counts it as relative, just like
        // "AppData".
        const UserPlaces known = userPlaces([bad](const char*) -> const char* { return bad; });
        EXPECT_TRUE(fs::path(known.dataFolder).is_absolute()) << known.dataFolder;
        EXPECT_TRUE(known.dataFolder.ends_with("\\zorblemunk")) << known.dataFolder;
    }
}
#else
TEST(UserPlaces, BaseDirectoriesComeFromTheEnvironmentWithTheirHomeDefaults) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* data;
        const char* config;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ann"}}, "/home/ann/.local/share/zorblemunk", "/home/ann/.config/zorblemunk"},
        {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}, "/d/zorblemunk", "/c/zorblemunk"},
        // Empty and relative values are not base directories: the defaults hold.
        {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "rel/conf"}},
         "/home/ann/.local/share/zorblemunk",
         "/home/ann/.config/zorblemunk"},
    };
    for (const Case& c : cases) {
        UserPlaces places = userPlaces([&c](const char* name) -> const char* {
            // A name missing from the map gives null, as getenv does for an unset variable, while
            // an empty value arrives as an empty string. The pointer leads into the case's own
            // map, which outlives the call.
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(places.dataFolder, c.data);
        EXPECT_EQ(places.screenshotsFolder, std::string(c.data) + "/screenshots");
        EXPECT_EQ(places.configFolder, c.config);
    }
}

TEST(UserPlaces, WithoutHomeTheAccountsHomeFolderIsUsed) {
    UserPlaces places = userPlaces([](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(places.dataFolder.front(), '/');
    EXPECT_TRUE(places.dataFolder.ends_with("/.local/share/zorblemunk"));
}
#endif

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and pattern
        // holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "zm-places-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FolderTest, MissingFoldersAreMadePrivateAndAnExistingOneIsFine) {
    const fs::path deep = dir_ / "share" / "zorblemunk" / "screenshots";
    ASSERT_EQ(makeFolders(deep.string()), 0);
    EXPECT_TRUE(fs::is_directory(deep));
#ifndef _WIN32  // Windows folders have no modes: the user's profile keeps them the user's
    // "share" is only a parent on the way to the requested folder, so parents must be 0700 too.
    // The mask drops bits beyond 0777, such as an inherited set-group-ID bit.
    EXPECT_EQ(fs::status(dir_ / "share").permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    EXPECT_EQ(makeFolders(deep.string()), 0);
}

TEST_F(FolderTest, NamesBeyondAsciiAreMadeAsTheyAreSpelt) {
    // The program's names are UTF-8: the folders take these letters, not what another code page
    // would read in the bytes.
    ASSERT_EQ(makeFolders(dir_.string() + "/Zo\u00eb \u00c5ngstr\u00f6m/zorblemunk"), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / fs::path(u8"Zo\u00eb \u00c5ngstr\u00f6m") / "zorblemunk"));
}

TEST_F(FolderTest, AFileInTheWayIsReported) {
    std::ofstream(dir_ / "share") << "x";
    EXPECT_EQ(makeFolders((dir_ / "share" / "zorblemunk").string()), ENOTDIR);
}

TEST_F(FolderTest, TimestampedNamesNeverTakeAnExistingFile) {
    std::tm noon{};
    // Years count from 1900 and months from 0, so 11 is December. The -1 below lets mktime work
    // out whether summer time applies, which keeps the hour at local noon.
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 24;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t when = std::mktime(&noon);
    const std::string first = (dir_ / "zorblemunk-20261224-120000.png").string();
    EXPECT_EQ(timestampedName(dir_.string(), "zorblemunk", "png", when), first);
    // With the first name now taken, the same second must yield the name ending in -2.
    std::ofstream(first) << "x";
    EXPECT_EQ(timestampedName(dir_.string(), "zorblemunk", "png", when),
              (dir_ / "zorblemunk-20261224-120000-2.png").string());
}

}  // namespace
}  // namespace zm
