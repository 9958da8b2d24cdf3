#pragma once
// The platform of a run without a window: a virtual clock that only delays move, keys and
// dumps carried out from a script at their times, and an optional log of every speaker request.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/frame_renderer.h"
#include "platform/headless/script.h"
#include "platform/platform.h"

namespace zm {

// Exit status of a run whose script is used up while the program waits for a key.
inline constexpr int kScriptUsedUpStatus = 3;
// Exit status of a script that cannot be carried out (and of bad options).
inline constexpr int kBadScriptStatus = 2;

struct HeadlessHooks {
    // Saves an image as PNG; false with a reason in error when it cannot.
    std::function<bool(const RgbImage&, const std::string& path, std::string& error)> writePng;
    // The game state as JSON text, for state events.
    std::function<std::string()> stateJson;
};

class HeadlessPlatform : public Platform {
public:
    // speakerLog: a file to write every speaker request to, or empty for none.
    // Throws ScriptError when the log cannot be created.
    HeadlessPlatform(Script script, HeadlessHooks hooks, const std::string& speakerLog = {});
    ~HeadlessPlatform() override;

    void setStateProvider(std::function<std::string()> stateJson) { hooks_.stateJson = std::move(stateJson); }

    void sound(int hz) override;
    void noSound() override;
    void delay(int ms) override;
    TimeOfDay timeOfDay() override;

    // Virtual milliseconds since the start.
    int64_t now() const { return now_; }
    // Events not yet carried out.
    size_t eventsLeft() const { return script_.events.size() - next_; }

protected:
    void pumpEvents() override;
    void waitForInput() override;

private:
    // Carries out every event due by the clock.
    void runDueEvents();
    void run(const ScriptEvent& event);
    void saveShot(const ScriptEvent& event);
    void saveText(const ScriptEvent& event);
    void saveState(const ScriptEvent& event);
    void writeFile(const ScriptEvent& event, const std::string& contents);
    [[noreturn]] void failEvent(const ScriptEvent& event, const std::string& problem);
    void logSpeaker(const char* format, long long a, long long b = 0);

    Script script_;
    HeadlessHooks hooks_;
    size_t next_ = 0;
    int64_t now_ = 0;
    std::FILE* speakerLog_ = nullptr;
};

}  // namespace zm
