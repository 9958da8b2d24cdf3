/*
 * Checks that windowsCommandLine joins arguments into one line that splits back into the same
 * arguments. One test compares exact spellings; the other sends awkward arguments through the
 * splitter below and, on Windows, through the system's own as well.
 */
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/windows_text.h"
#endif

namespace zm {
namespace {

// How the C run-time splits a command line into arguments (backslashes count only before a quote).
std::vector<std::string> splitAsTheRunTimeDoes(const std::string& line) {
    std::vector<std::string> arguments;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Blanks at the end of the line are skipped before this check, so they add no empty
        // argument.
        if (i == line.size()) return arguments;
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
                const bool beforeQuote = i < line.size() && line[i] == '"';
                // Before a quote each pair of backslashes gives one, and an odd one left over
                // makes the quote literal: three and a quote become one backslash and a quote.
                argument.append(beforeQuote ? backslashes / 2 : backslashes, '\\');
                if (beforeQuote && backslashes % 2 == 1) argument += line[i++];  // an escaped quote
            } else if (line[i] == '"') {
                quoted = !quoted;
                ++i;
            } else {
                argument += line[i++];
            }
        }
        // Added even when empty, which is how a bare pair of quotes yields an empty argument.
        arguments.push_back(argument);
    }
}

TEST(WindowsCommandLine, QuotesWhatTheRunTimeWouldSplitOrEat) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // A closing backslash is doubled only where a quote is put after it, as in "my dir". In the
    // a\\"b case the two backslashes become four, and a fifth escapes the quote.
    const Case cases[] = {
        {{"zorblemunk-window.exe", "--fullscreen"}, "zorblemunk-window.exe --fullscreen"},
        {{"C:\\Program Files\\zorblemunk\\zorblemunk-window.exe"},
         "\"C:\\Program Files\\zorblemunk\\zorblemunk-window.exe\""},
        {{"a", ""}, "a \"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir\\"}, "C:\\dir\\"},
        {{"C:\\my dir\\"}, "\"C:\\my dir\\\\\""},
        {{"a\\\\\"b"}, "\"a\\\\\\\\\\\"b\""},
        {{"Jörg's table.His"}, "\"Jörg's table.His\""},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsCommandLine(c.arguments), c.line);
}

TEST(WindowsCommandLine, EveryArgumentComesBackWhole) {
    const std::vector<std::string> arguments = {
        "zorblemunk.exe",
        "--record",
        "C:\\Users\\Zoë Ångström\\games\\first game.rec",
        "",
        " ",
        "\"",
        "\\",
        "\\\\\"",
        "a\"b\"c",
        "end\\",
        "two  spaces",
        "ünïcödé ☺",
        "--password=p a\\\"ss",
    };
    const std::string line = windowsCommandLine(arguments);
    EXPECT_EQ(splitAsTheRunTimeDoes(line), arguments) << line;
#ifdef _WIN32
    // And as Windows itself splits it.
    int count = 0;
    // The array and its strings are one block released by a single LocalFree, so they are
    // converted into back first.
    LPWSTR* split = CommandLineToArgvW(toWide(line).c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i) back.push_back(toUtf8(split[i]));
    LocalFree(split);
    EXPECT_EQ(back, arguments) << line;
#endif
}

}  // namespace
}  // namespace zm
