/*
 * Checks the changing of one setting in a settings file whose other text belongs to the user.
 * settingsValue spells a value for the file, withSetting puts it into the file's text in memory,
 * and writeSetting does the same to a file on disk, returning 0 on success. The last test needs
 * real links and pipes, so it is skipped on Windows.
 */
#include "platform/settings/settings_edit.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zm {
namespace {

TEST(SettingsEdit, ValuesAreWrittenAsTheFileReadsThem) {
    EXPECT_EQ(settingsValue("2"), "2");
    EXPECT_EQ(settingsValue("true"), "true");
    EXPECT_EQ(settingsValue("sharp"), "\"sharp\"");
    EXPECT_EQ(settingsValue("8/kp8 4/kp4 6/kp6 2/kp2"), "\"8/kp8 4/kp4 6/kp6 2/kp2\"");
    EXPECT_EQ(settingsValue("a \"b\" \\"), "\"a \\\"b\\\" \\\\\"");
    EXPECT_EQ(settingsValue(""), "\"\"");
}

// Every other byte of the file stays as it was: comments, blanks, other settings, line ends.
TEST(SettingsEdit, ChangesTheOneLineInPlaceOrTakesItsCommentedLineOrAddsOne) {
    struct Case {
        const char* why;
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    };
    // A line counts only if its whole key matches, so scaler is passed over for scale. A line in
    // use wins over a commented one, a commented one is uncovered where it stands, and only when
    // there is neither is a line added at the end.
    const Case cases[] = {
        {"the value in place, its comment kept", "# mine\nscale = 1   # small\ncrt = true\n", "scale", "2",
         "# mine\nscale = 2   # small\ncrt = true\n"},
        {"a quoted value with a # in it", "scaler = \"pi#xel\" # how\n", "scaler", "smooth",
         "scaler = \"smooth\" # how\n"},
        {"a quote escaped inside", "player1-keys = \"a\\\"b\" #c\n", "player1-keys", "w a d s",
         "player1-keys = \"w a d s\" #c\n"},
        {"blanks around the = as they were", "  scale=1\n", "scale", "3", "  scale=3\n"},
        {"a quoted key", "\"scale\" = 1\n", "scale", "3", "\"scale\" = 3\n"},
        {"scaler is not scale", "scaler = \"pixel\"\n#scale = 2\n", "scale", "1", "scaler = \"pixel\"\nscale = 1\n"},
        {"the first run's commented line taken into use", "# Window size\n#scale = 2\n\n# Scanlines\n#crt = false\n",
         "crt", "true", "# Window size\n#scale = 2\n\n# Scanlines\ncrt = true\n"},
        {"the line in use before a commented one", "#scale = 4\nscale = 1\n", "scale", "2", "#scale = 4\nscale = 2\n"},
        {"a description is no setting", "# scale the window by hand\n", "scale", "2",
         "# scale the window by hand\nscale = 2\n"},
        {"added at the end, after a last line without its end", "crt = true", "scale", "2", "crt = true\nscale = 2\n"},
        {"an empty file", "", "fullscreen", "true", "fullscreen = true\n"},
        {"Windows line ends kept", "scale = 1\r\ncrt = true\r\n", "scale", "2", "scale = 2\r\ncrt = true\r\n"},
        {"a commented line with a Windows end", "#crt = false\r\n", "crt", "true", "crt = true\r\n"},
        {"no line end after the value", "scale = 1", "scale", "2", "scale = 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(withSetting(c.before, c.key, c.value), c.after) << c.why;
}

TEST(SettingsEdit, TheFileIsReplacedWholeThroughItsLinkAndAPipeIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and named pipes are POSIX's";
#else
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zm-settings-edit-" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id would make the symlink and mkfifo
    // calls below fail.
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    const fs::path file = dir / "real" / "zorblemunk.conf";
    // The unnamed stream closes at the end of this statement, so the text is on file before
    // writeSetting reads it.
    std::ofstream(file) << "# mine\nscale = 1\n";
    fs::create_symlink(file, dir / "link.conf");
    ASSERT_EQ(writeSetting((dir / "link.conf").string(), "scale", "2"), 0);
    // Replacing the name that was passed would turn the link into a plain file and leave the real
    // one unchanged.
    EXPECT_TRUE(fs::is_symlink(dir / "link.conf"));
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_EQ(text.str(), "# mine\nscale = 2\n");

    ASSERT_EQ(writeSetting((dir / "new.conf").string(), "crt", "true"), 0);  // made when missing
    std::ostringstream made;
    made << std::ifstream(dir / "new.conf").rdbuf();
    EXPECT_EQ(made.str(), "crt = true\n");

    // Opening a pipe that nobody else has open can block for ever, so it must be refused, and it
    // must still be a pipe afterwards.
    ASSERT_EQ(::mkfifo((dir / "pipe.conf").c_str(), 0600), 0);
    EXPECT_NE(writeSetting((dir / "pipe.conf").string(), "crt", "true"), 0);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.conf"));
    // A missing file is made, but a missing folder is not.
    EXPECT_NE(writeSetting((dir / "nowhere" / "x.conf").string(), "crt", "true"), 0);
    fs::remove_all(dir);
#endif
}

}  // namespace
}  // namespace zm
