// The script follower the window, the page and the headless run share: events at the program's
// own time and polls, a key wait followed on the platform's real clock, dumps, clock readings and
// the recording, driven by a test in place of a platform.
#include "platform/script/script_follower.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/fake_platform.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMsNs = 1000000;

class ScriptFollowerTest : public ::testing::Test {
protected:
    void follow(const std::string& script) {
        scripting_.replay.emplace(parseScript(script, "run.txt"));
        scripts_ = std::make_unique<ScriptFollower>(
            scripting_, time_, platform_,
            [this](const std::vector<TypedKey>& keys) {
                for (TypedKey k : keys) typed_ += static_cast<char>(k.ch);
                moments_.push_back(time_.momentMs());
            },
            [] { throw ProgramExit{0}; });
    }

    // What the platforms do around the game's calls.
    void delay(int ms) {
        time_.beginDelay(ms);
        scripts_->delayBegun();
        time_.endDelay();
    }
    void poll() {
        time_.beginPoll();
        scripts_->polled();
        time_.endPoll();
    }
    // The keys typed since the last look.
    std::string typed() { return std::exchange(typed_, {}); }

    testing::FakePlatform platform_;
    Scripting scripting_;
    ProgramTime time_;
    std::unique_ptr<ScriptFollower> scripts_;
    std::string typed_;
    std::vector<int64_t> moments_;  // the program's moment as each keys event was carried out
};

int exitStatusOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return -1;
}

TEST_F(ScriptFollowerTest, EventsComeAtTheirTimeAndPollInDelaysAtTheirOwnMoment) {
    follow(
        "0 keys a\n"
        "10 keys b\n"    // at the end of the delay to 10, before any poll
        "10@2 keys c\n"  // at the second poll after it
        "25 keys d\n"    // inside the delay from 10 to 30
        "28 keys e\n"
        "30@1 keys f\n");
    struct Sighting {
        int delayMs;  // 0: a poll
        const char* typed;
    };
    const Sighting sightings[] = {{0, "a"}, {10, "b"}, {0, ""}, {0, "c"}, {20, "de"}, {0, "f"}};
    for (const Sighting& s : sightings) {
        if (s.delayMs > 0) {
            delay(s.delayMs);
        } else {
            poll();
        }
        EXPECT_EQ(typed(), s.typed) << "at " << time_.ms() << " ms, poll " << time_.polls();
    }
    EXPECT_EQ(moments_, (std::vector<int64_t>{0, 10, 10, 25, 28, 30})) << "the headless clock";
    EXPECT_EQ(scripts_->nextEvent(), nullptr);
}

TEST_F(ScriptFollowerTest, AKeyWaitIsWaitedOutOnTheRealClockThenTheTimeJumpsToTheNextEvent) {
    follow("0 keys a\n500 keys b\n900 keys c\n");
    poll();
    EXPECT_EQ(typed(), "a");
    const int64_t start = 7 * kMsNs;
    EXPECT_EQ(scripts_->followReplayInKeyWait(start), start + 500 * kMsNs);
    EXPECT_EQ(scripts_->followReplayInKeyWait(start + 499 * kMsNs), start + 500 * kMsNs) << "the same wait goes on";
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(scripts_->followReplayInKeyWait(start + 500 * kMsNs), INT64_MAX);
    EXPECT_EQ(typed(), "b");
    EXPECT_EQ(time_.ms(), 500);
    EXPECT_EQ(time_.polls(), 0);

    // A delay between two key waits starts the wait afresh from what is left.
    const int64_t later = start + 600 * kMsNs;
    EXPECT_EQ(scripts_->followReplayInKeyWait(later), later + 400 * kMsNs);
    delay(100);
    EXPECT_EQ(scripts_->followReplayInKeyWait(later + 50 * kMsNs), later + 350 * kMsNs);

    // The headless run jumps at once.
    scripts_->jumpToNextEvent();
    EXPECT_EQ(typed(), "c");
    EXPECT_EQ(time_.ms(), 900);
    EXPECT_EQ(scripts_->followReplayInKeyWait(later), INT64_MAX) << "nothing left to wait for";
}

TEST_F(ScriptFollowerTest, AnEventHeldForALaterPollIsNoJumpAhead) {
    follow("0 keys a\n0@3 keys b\n");
    poll();
    EXPECT_EQ(typed(), "a");
    EXPECT_EQ(scripts_->followReplayInKeyWait(kMsNs), INT64_MAX);
    scripts_->jumpToNextEvent();
    EXPECT_EQ(typed(), "") << "it waits for the third poll";
    poll();
    poll();
    EXPECT_EQ(typed(), "b");
}

// Every platform names the line and ends with the same status (the page once ended with its own).
TEST_F(ScriptFollowerTest, ADumpThatCannotBeWrittenEndsTheRunWithTheBadScriptStatusNamingItsLine) {
    scripting_.dumpHooks.writeText = [](const std::string&, const std::string&, std::string& error) {
        error = "disk full";
        return false;
    };
    follow("0 keys a\n\n5 text t.txt\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(exitStatusOf([&] { delay(10); }), kBadScriptStatus);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zorblemunk: run.txt:3: cannot write t.txt: disk full\n");
}

TEST_F(ScriptFollowerTest, TheRecordingKeepsKeysWhereTheyFellReadingsDumpsAndTheQuit) {
    const fs::path path = fs::temp_directory_path() / ("zm-follower-recording-" + std::to_string(getpid()) + ".txt");
    std::vector<std::string> written;
    scripting_.dumpHooks.writeText = [&](const std::string&, const std::string& name, std::string&) {
        written.push_back(name);
        return true;
    };
    scripting_.recorder = std::make_unique<Recorder>(path.string());
    follow("0 clock 01:02:03.04\n20 text t.txt\n");
    const std::vector<TypedKey> keys = {{'k', 0}};

    scripts_->recordKeys(keys);  // between polls: at the next one
    poll();
    time_.beginPoll();
    scripts_->recordKeys(keys);  // during the second poll: at that one
    time_.endPoll();
    time_.beginDelay(30);
    scripts_->recordKeys(keys);  // during a delay: at its end, before any poll
    scripts_->delayBegun();
    time_.endDelay();
    const TimeOfDay clock{12, 0, 0, 0};
    const TimeOfDay first = scripts_->reading(clock);
    const TimeOfDay second = scripts_->reading(clock);
    scripts_->recordQuit();
    scripting_.recorder.reset();

    EXPECT_EQ(first.hour * 100 + first.minute, 102) << "the replay's reading";
    EXPECT_EQ(second.hour, 12) << "then the clock's";
    EXPECT_EQ(written, std::vector<std::string>{"t.txt"});
    std::ifstream in(path);
    std::string events, line;
    while (std::getline(in, line)) {
        if (!line.starts_with("#")) events += line + "\n";  // past the recording's heading
    }
    in.close();  // Windows removes no open file
    EXPECT_EQ(events,
              "0@1 keys k\n"
              "0@2 keys k\n"
              "30 keys k\n"
              "20 text t.txt\n"
              "30 clock 01:02:03.04\n"
              "30 clock 12:00:00.00\n"
              "30@1 quit\n");
    fs::remove(path);
}

}  // namespace
}  // namespace zm
