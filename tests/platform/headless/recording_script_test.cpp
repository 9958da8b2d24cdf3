// The lines a recording adds to scripts: keys held for a keyboard poll, clock readings, quit,
// and keys written back so that they read as typed.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/script/script.h"

namespace zm {
namespace {

std::unique_ptr<HeadlessPlatform> make(const std::string& script) {
    return std::make_unique<HeadlessPlatform>(parseScript(script, "rec.txt"), HeadlessHooks{});
}

std::string errorOf(const std::string& text) {
    try {
        parseScript(text, "rec.txt");
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

// The poll at which keyPressed first says yes, counting from 1 after the last delay (below the
// idle threshold, where each keyPressed is one poll).
int firstPollWithAKey(Platform& p, int most = 100) {
    for (int poll = 1; poll <= most; ++poll) {
        if (p.keyPressed()) return poll;
    }
    return 0;
}

TEST(RecordingScript, EveryKeyTheBufferCanHoldReadsBackAsWritten) {
    std::vector<TypedKey> keys;
    for (int ch = 1; ch <= 255; ++ch) keys.push_back({static_cast<uint8_t>(ch), 0});
    for (int code = 0; code <= 255; ++code) keys.push_back({0, static_cast<uint8_t>(code)});
    ScriptEvent event;
    event.ms = 1234;
    event.poll = 7;
    event.keys = keys;
    Script s = parseScript(formatEvent(event), "rec.txt");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].ms, 1234);
    EXPECT_EQ(s.events[0].poll, 7);
    EXPECT_EQ(s.events[0].keys, keys);
}

TEST(RecordingScript, RecordingLinesReadBackAsWritten) {
    for (const char* line : {"0 clock 23:59:59.99", "17@3 clock 00:00:00.00", "5@2 quit", "40@12 keys e<0+15><space>",
                             "9 shot a b.png", "9@1 state s.json"}) {
        Script s = parseScript(line, "rec.txt");
        ASSERT_EQ(s.events.size(), 1u) << line;
        EXPECT_EQ(formatEvent(s.events[0]), line);
    }
}

TEST(RecordingScript, BadRecordingLinesAreNamed) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"5@ keys a", "rec.txt:1: bad time '5@'"},
        {"5@x keys a", "rec.txt:1: bad time '5@x'"},
        {"@3 keys a", "rec.txt:1: bad time '@3'"},
        {"0 clock 24:00:00.00", "rec.txt:1: bad clock '24:00:00.00'"},
        {"0 clock 12:60:00.00", "bad clock"},
        {"0 clock 12:00:00", "bad clock"},
        {"0 clock 1:00:00.000", "bad clock"},
        {"0 clock", "bad clock ''"},
        {"0 quit now", "rec.txt:1: quit takes nothing after it"},
        {"0 keys <0+256>", "unknown escape <0+256>"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(errorOf(c.script).find(c.message), std::string::npos) << c.script << " gave: " << errorOf(c.script);
    }
}

TEST(RecordingScript, AKeyWaitsForItsPollAtItsTime) {
    struct Case {
        const char* script;
        int firstPoll;  // after one delay of 10 ms
    };
    const Case cases[] = {
        {"10 keys a", 1},  // due with the clock: in the delay
        {"10@1 keys a", 1},
        {"10@3 keys a", 3},             // between the second and the third poll
        {"10@3 keys a\n10 keys b", 3},  // an event never runs before the ones above it
        {"5@9 keys a", 1},              // its time passed before the polls: the delay brought it
    };
    for (const Case& c : cases) {
        auto p = make(c.script);
        p->delay(10);
        EXPECT_EQ(firstPollWithAKey(*p), c.firstPoll) << c.script;
    }
}

TEST(RecordingScript, TheNextDelayBringsAKeyItsPollNeverCame) {
    auto p = make("10@50 keys a");
    p->delay(10);
    EXPECT_FALSE(p->keyPressed());
    p->delay(0);  // takes no time and moves nothing
    EXPECT_FALSE(p->keyPressed());
    p->delay(1);
    EXPECT_TRUE(p->keyPressed());
    EXPECT_EQ(p->readKey(), 'a');
}

// At a title page or prompt the game waits for a key while the clock stands still; the key
// comes at its poll and the run is not taken for a used-up script.
TEST(RecordingScript, AKeyWaitedForAtItsOwnTimeComesAtItsPoll) {
    auto p = make("0@500 keys x");
    EXPECT_EQ(p->readKey(), 'x');
    EXPECT_EQ(p->now(), 0);
}

TEST(RecordingScript, ClockReadingsComeInOrderThenTheVirtualClock) {
    auto p = make("0 clock 23:59:59.99\n0 keys a\n20 clock 00:00:00.04");
    const TimeOfDay expected[] = {{23, 59, 59, 99}, {0, 0, 0, 4}, {12, 0, 0, 3}};
    p->delay(30);
    for (const TimeOfDay& e : expected) {
        TimeOfDay t = p->timeOfDay();
        EXPECT_EQ((std::vector<int>{t.hour, t.minute, t.second, t.hundredths}),
                  (std::vector<int>{e.hour, e.minute, e.second, e.hundredths}));
    }
    EXPECT_EQ(p->nextEvent(), nullptr) << "clock lines are no events to wait for";
}

TEST(RecordingScript, QuitEndsLikeTheGamesQuit) {
    auto p = make("15 quit\n20 keys a");
    p->setDisplayMode(kColourGraphicsMode);
    int status = -1;
    try {
        p->delay(50);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p->displayMode(), kTextMode);
    EXPECT_EQ(p->now(), 15);
}

}  // namespace
}  // namespace zm
