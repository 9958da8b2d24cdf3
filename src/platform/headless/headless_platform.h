#pragma once
// The platform of a run without a window: a virtual clock that only delays move, keys and
// dumps carried out from a script at their times, and an optional log of every speaker request.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/script/dump_writer.h"
#include "platform/script/script.h"
#include "platform/script/script_feed.h"

namespace zm {

// Exit status of a run whose script is used up while the program waits for a key.
inline constexpr int kScriptUsedUpStatus = 3;

using HeadlessHooks = DumpHooks;

class HeadlessPlatform : public Platform {
public:
    // speakerLog: a file to write every speaker request to, or empty for none.
    // Throws ScriptError when the log cannot be created.
    HeadlessPlatform(ScriptFeed feed, HeadlessHooks hooks, const std::string& speakerLog = {});
    HeadlessPlatform(Script script, HeadlessHooks hooks, const std::string& speakerLog = {})
        : HeadlessPlatform(ScriptFeed(std::move(script)), std::move(hooks), speakerLog) {}
    ~HeadlessPlatform() override;

    // The run's exit status once the game has ended with `status`: the speaker log is closed,
    // and one that could not be written whole makes it kBadScriptStatus, with a message.
    int finish(int status);

    void setStateProvider(std::function<std::string()> stateJson) { hooks_.stateJson = std::move(stateJson); }

    void sound(int hz) override;
    void noSound() override;
    void delay(int ms) override;
    TimeOfDay timeOfDay() override;

    // Virtual milliseconds since the start.
    int64_t now() const { return now_; }
    // The next event not yet carried out, or nullptr.
    const ScriptEvent* nextEvent() { return feed_.peek(); }

protected:
    void pumpEvents() override;
    void waitForInput() override;

private:
    // Carries out every event due by the clock and the polls made at its time.
    void runDueEvents();
    void moveClock(int64_t to);
    void run(const ScriptEvent& event);
    [[noreturn]] void failEvent(const ScriptEvent& event, const std::string& problem);
    void logSpeaker(const char* format, long long a, long long b = 0);
    void reportLogFailure();

    ScriptFeed feed_;
    HeadlessHooks hooks_;
    int64_t now_ = 0;
    int64_t polls_ = 0;  // keyboard polls since the clock last moved
    std::string speakerLogName_;
    std::FILE* speakerLog_ = nullptr;
};

}  // namespace zm
