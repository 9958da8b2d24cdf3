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
#include "platform/script/program_time.h"
#include "platform/script/script.h"
#include "platform/script/script_feed.h"
#include "platform/script/script_follower.h"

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

    void setStateProvider(std::function<std::string()> stateJson) {
        scripting_.dumpHooks.stateJson = std::move(stateJson);
    }

    void sound(int hz) override;
    void noSound() override;
    void soundPairs(int hz, int32_t pairs) override;
    void delay(int ms) override;
    TimeOfDay timeOfDay() override;

    // Virtual milliseconds since the start; inside a delay, the time of its event carried out last.
    int64_t now() const { return time_.momentMs(); }
    // The next event not yet carried out, or nullptr.
    const ScriptEvent* nextEvent() { return scripts_.nextEvent(); }

protected:
    void pumpEvents() override;
    void waitForInput() override;

private:
    void logSpeaker(const char* format, long long a, long long b = 0);
    void reportLogFailure();

    Scripting scripting_;
    ProgramTime time_;
    ScriptFollower scripts_;
    std::string speakerLogName_;
    std::FILE* speakerLog_ = nullptr;
};

}  // namespace zm
