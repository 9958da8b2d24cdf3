/*
 * Checks the two helpers behind the message box: boxText, which breaks a message into lines of
 * limited width, and childProcesses, which lists the program's running children. The first is
 * compared line by line with expected texts, the second is tried on a real forked process before
 * and after its end.
 */
#include "platform/sdl/message_box.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zm {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A box as wide as its longest line: one that fits a small screen, whatever the message holds.
TEST(MessageBox, TheTextIsBrokenIntoLinesThatFitAndALongPathKeepsItsEnds) {
    const std::string longPath = "/home/player/" + std::string(5000, 'd') + "/Zorblem.His";
    struct Case {
        const char* what;
        std::string message;
        std::vector<std::string> lines;
    };
    // The long path is cut to 28 bytes, three dots and 28 bytes, 59 in all. The last case has a
    // word of 30 + 2 + 40 = 72 bytes, which is cut the same way and leaves no half of the two-byte
    // letter behind.
    const Case cases[] = {
        {"a short message stays as it is",
         "zorblemunk: no table (run-time error 2)",
         {"zorblemunk: no table (run-time error 2)"}},
        {"broken between words, the error number kept whole",
         "zorblemunk: cannot write the high-score table /home/player/.local/share/zorblemunk/Zorblem.His: "
         "No space left on device (run-time error 28)",
         {"zorblemunk: cannot write the high-score table", "/home/player/.local/share/zorblemunk/Zorblem.His: No space",
          "left on device (run-time error 28)"}},
        {"a path longer than a line keeps its start and its end",
         "cannot read " + longPath + " (run-time error 36)",
         {"cannot read", "/home/player/ddddddddddddddd...dddddddddddddddd/Zorblem.His", "(run-time error 36)"}},
        {"a letter of two bytes is not cut in half",
         "x " + std::string(30, 'a') + "\xc3\xa9" + std::string(40, 'b'),
         {"x", std::string(28, 'a') + "..." + std::string(28, 'b')}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = linesOf(boxText(c.message));
        EXPECT_EQ(lines, c.lines) << c.what;
        // The size is in bytes, so a line with two-byte letters is held to a stricter width than
        // its letters need.
        for (const std::string& line : lines) EXPECT_LE(line.size(), kBoxLineWidth) << c.what << ": " << line;
    }
}

// The box's own process is found among the program's children, to be ended on SIGTERM.
TEST(MessageBox, AChildProcessIsFoundUntilItHasEnded) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child waits for a signal and must never return into the test code, where it would run
    // the remaining tests a second time.
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_EQ(childProcesses().count(child), 1u);
    kill(child, SIGTERM);
    int status = 0;
    // An ended child stays in the process table until it is waited for, so the second look has to
    // come after this.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(childProcesses().count(child), 0u);
}

}  // namespace
}  // namespace zm
