/*
 * Puts script texts through parseScript, parseKeys and loadScript and compares the events or the
 * error message that comes out, then takes events and clock readings from a ScriptFeed opened on a
 * file. A bad script arrives as a ScriptError, whose text carries the script's name, the line
 * number and the problem, and most of the checks are on that text. Tests that need a file first
 * write it to the temporary folder.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/script/script_feed.h"

namespace zm {
namespace {

using Action = ScriptEvent::Action;

// The cast keeps codes above 127 positive: the byte 0x89 becomes 137 even where char is signed.
TypedKey ch(char c) { return {static_cast<uint8_t>(c), 0}; }
// Keys without a character, such as the arrows, have 0 as their character and are told apart by
// the code in the second field.
TypedKey ext(uint8_t code) { return {0, code}; }

// Gives success a text of its own, so a test can compare good and bad scripts in the same way. An
// exception of another type is not caught here and fails the test.
std::string errorOf(std::string_view text) {
    try {
        parseScript(text, "run.txt");
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Script, EventsWithCommentsBlankLinesAndWindowsLineEnds) {
    Script s = parseScript(
        "# a title page visit\n"
        "\n"
        "   \t\n"
        "0 keys c   # colour play\r\n"
        "100 shot  title page.png \n"
        "100 text t.txt\n"
        "250 state s.json# no blank needed\n"
        "250 keys q",
        "run.txt");
    // Of the eight lines, the first three hold no event. The check has to stop the test when it
    // fails, because the indexes below rely on five events.
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.name, "run.txt");
    EXPECT_EQ(s.events[0].ms, 0);
    EXPECT_EQ(s.events[0].action, Action::keys);
    EXPECT_EQ(s.events[0].keys, std::vector<TypedKey>{ch('c')});
    EXPECT_EQ(s.events[0].line, 4);
    EXPECT_EQ(s.events[1].action, Action::shot);
    // The blanks around a file name are dropped and the one inside it is kept.
    EXPECT_EQ(s.events[1].file, "title page.png");
    EXPECT_EQ(s.events[2].action, Action::text);
    EXPECT_EQ(s.events[3].action, Action::state);
    EXPECT_EQ(s.events[3].file, "s.json");
    EXPECT_EQ(s.events[4].ms, 250);
    // The last line has no line end and is read all the same.
    EXPECT_EQ(s.events[4].line, 8);
}

TEST(Script, KeysWithEscapes) {
    struct Case {
        std::string text;
        std::vector<TypedKey> keys;
    };
    // Escape names are read without regard to case, a lone > stands for itself, and the two UTF-8
    // bytes of ë become the single code page 437 byte 0x89.
    const Case cases[] = {
        {"<space>", {ch(' ')}},
        {"a b", {ch('a'), ch(' '), ch('b')}},
        {"<enter><bs><tab><esc>", {ch(13), ch(8), ch(9), ch(27)}},
        {"<lt>x><hash>", {ch('<'), ch('x'), ch('>'), ch('#')}},
        {"<up><left><right><down>", {ext(72), ext(75), ext(77), ext(80)}},
        {"<home><end><pgup><pgdn><ins><del>", {ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
        {"<f1><f9><f10>", {ext(59), ext(67), ext(68)}},
        {"<Enter><DEL>", {ch(13), ext(83)}},
        {"Zoë", {ch('Z'), ch('o'), ch(static_cast<char>(0x89))}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseKeys(c.text), c.keys) << c.text;
}

TEST(Script, ErrorsNameFileLineAndProblem) {
    struct Case {
        std::string script;
        std::string message;
    };
    // The texts with a NUL are built with an explicit length, since a string made from a plain
    // literal would stop at the NUL. In the last case the 300 letters of the escape are cut to 80
    // and three dots.
    const Case cases[] = {
        {"0 kees c", "run.txt:1: unknown action 'kees'"},
        {"# first\n\nx keys c", "run.txt:3: bad time 'x'"},
        {"-5 keys c", "run.txt:1: bad time '-5'"},
        {"10ms keys c", "run.txt:1: bad time '10ms'"},
        {"99999999999999999999 keys c", "run.txt:1: bad time '99999999999999999999'"},
        {"100 keys a\n99 keys b", "run.txt:2: time 99 goes backwards"},
        {"0 keys <pause>", "run.txt:1: unknown escape <pause>"},
        {"0 keys a<b", "run.txt:1: '<' without a closing '>'"},
        {"0 keys", "run.txt:1: keys without any keys"},
        {"0 keys # only a comment", "run.txt:1: keys without any keys"},
        {"0 shot", "run.txt:1: shot without a file name"},
        {"0 keys a€", "run.txt:1: keys 'a€' hold a character outside code page 437"},
        {"0 keys \xC3(", "outside code page 437"},
        {"0", "run.txt:1: missing action"},
        {"5@10000001 keys a", "run.txt:1: bad time '5@10000001': at most 10000000 keyboard polls at one time"},
        {"5@1000000000000 keys a", "at most 10000000 keyboard polls"},
        // Nothing after a NUL is lost, and a long token is cut.
        {std::string("0 ke\0ys c", 10), "run.txt:1: unknown action 'ke\\x00ys'"},
        {std::string("0 shot a\0b.png", 14), "run.txt:1: file name 'a\\x00b.png' holds a NUL byte"},
        {"0 keys <" + std::string(300, 'x') + ">", "run.txt:1: unknown escape <" + std::string(80, 'x') + "...>"},
    };
    // A search, not a comparison, so a case may give just the part of the message that matters to
    // it.
    for (const Case& c : cases)
        EXPECT_NE(errorOf(c.script).find(c.message), std::string::npos) << c.script << " gave: " << errorOf(c.script);
    // The limit itself is allowed; the table above has 10000001 refused.
    EXPECT_EQ(parseScript("5@10000000 keys a", "run.txt").events[0].poll, 10'000'000);
}

TEST(Script, EqualTimesAreNotBackwards) {
    Script s = parseScript("5 keys a\n5 keys b\n5 text t.txt", "run.txt");
    EXPECT_EQ(s.events.size(), 3u);
}

TEST(Script, LoadNamesAFileItCannotRead) {
    const std::string missing = (std::filesystem::temp_directory_path() / "zm-no-such-script.txt").string();
    try {
        loadScript(missing);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(missing + ": cannot read the script"), std::string::npos) << e.what();
    }
}

TEST(Script, LoadReadsTheFileAndNamesItInErrors) {
    const auto path = std::filesystem::temp_directory_path() / "zm-script-test.txt";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // loadScript opens the file.
    std::ofstream(path) << "0 keys c\n1 nonsense\n";
    try {
        loadScript(path.string());
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path.string() + ":2: unknown action 'nonsense' (keys, shot, text, state, clock or quit)");
    }
    std::filesystem::remove(path);
}

TEST(Script, ALineLongerThanTheLimitIsABadLine) {
    // The 7 bytes before the x's take this line past the limit.
    EXPECT_EQ(errorOf("0 keys a\n1 keys " + std::string(kLongestScriptLine, 'x') + "\n"),
              "run.txt:2: the line is longer than 65536 bytes");
    // Here the 7 bytes of "0 keys " and the x's come to exactly the limit, which is still
    // accepted.
    EXPECT_EQ(errorOf("0 keys " + std::string(kLongestScriptLine - 7, 'x')), "(no error)");
}

// A recording cut short at any byte: where its last line is cut so that it no longer reads (a
// time cut to a smaller one seems to go backwards, an action cut seems unknown), the message
// says the file ends in the middle of that line; a whole line that is wrong says nothing of it.
TEST(Script, ARecordingCutInALineSaysSo) {
    const std::string recording =
        "0 clock 12:00:00.00\n"
        "1500@37 keys c\n"
        "22340 keys <space>\n"
        "123456@2 keys 4\n"
        "130000 shot end.png\n"
        "130020 quit\n";
    int backwards = 0;
    for (size_t cut = 1; cut < recording.size(); ++cut) {
        // A cut just after a line end leaves whole lines only, and these have to read without an
        // error.
        if (recording[cut - 1] == '\n') {
            EXPECT_EQ(errorOf(recording.substr(0, cut)), "(no error)") << cut;
            continue;
        }
        const std::string error = errorOf(recording.substr(0, cut));
        if (error == "(no error)") continue;  // what is left still reads as a line, such as "130000 shot end.p"
        const std::string line = std::to_string(std::count(recording.begin(), recording.begin() + cut, '\n') + 1);
        EXPECT_TRUE(error.starts_with("run.txt:" + line + ": ")) << error;
        EXPECT_TRUE(error.ends_with("; the file ends in the middle of this line, as a recording cut short does"))
            << recording.substr(0, cut) << " gave: " << error;
        if (error.find("goes backwards") != std::string::npos) ++backwards;
    }
    // A time is seen to go backwards only when the cut falls inside it, as when 22340 becomes 22
    // after 1500. No action follows it then, so this also shows that the time is checked before a
    // missing action is reported.
    EXPECT_GT(backwards, 0) << "no cut made a time that seems to go backwards";
    EXPECT_EQ(errorOf("100 keys a\n99 keys b\n"), "run.txt:2: time 99 goes backwards (the line before is at 100)");
}

// A feed from a file reads it as it goes: its events in order without the clock lines, and the
// clock lines in their own order whenever the game reads the time; a bad line anywhere is found
// before the first event is taken.
TEST(ScriptFeedFromFile, EventsAndClockReadingsComeInTheirOwnOrders) {
    const auto path = std::filesystem::temp_directory_path() / "zm-feed-test.txt";
    std::ofstream(path) << "0 clock 01:02:03.04\n0 keys a\n7 shot s.png\n7 clock 05:06:07.08\n9@2 keys b\n";
    {  // the feed reads the file as it goes, and lets go of it (for Windows to remove it) at its end
        ScriptFeed feed = ScriptFeed::fromFile(path.string());
        // The first clock line is read while the event at the same time is still waiting, so
        // neither order holds up the other.
        EXPECT_EQ(feed.takeReading()->hour, 1);
        ASSERT_NE(feed.takeDue(0, 0), nullptr);
        // The next event is at 7 ms, so nothing more is due at 0.
        EXPECT_EQ(feed.takeDue(0, 0), nullptr);
        const ScriptEvent* shot = feed.takeInDelay(7);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->file, "s.png");
        // The clock line before it is counted, though the feed does not hand it out as an event.
        EXPECT_EQ(shot->line, 3);
        EXPECT_EQ(feed.takeReading()->hour, 5);
        EXPECT_FALSE(feed.takeReading().has_value());
        // The event at 9@2 is held back at poll 1 and comes at poll 2.
        EXPECT_EQ(feed.takeDue(9, 1), nullptr);
        ASSERT_NE(feed.takeDue(9, 2), nullptr);
        EXPECT_EQ(feed.peek(), nullptr);
    }

    std::ofstream(path) << "0 keys a\n1 keys b\n2 kees c\n";
    try {
        (void)ScriptFeed::fromFile(path.string());
        // Unlike FAIL, this does not leave the test, so the file is still removed below.
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(":3: unknown action 'kees'"), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zm
