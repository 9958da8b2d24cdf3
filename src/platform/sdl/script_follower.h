#pragma once
// The scripts of a window run, at the program's own time: the replay it follows (keys, clock
// readings, dumps and a closing window), the dumps it takes, and the recording it writes.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "platform/script/script.h"
#include "platform/sdl/program_time.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_platform.h"

namespace zm {

class ScriptFollower {
public:
    // typeKeys puts a replay's keys into the keyboard as if typed there; quit ends the run as the
    // game's own quit does and does not return. The dumps are taken of platform.
    ScriptFollower(SdlScripting& scripting, ProgramTime& time, Platform& platform,
                   std::function<void(const std::vector<TypedKey>&)> typeKeys, std::function<void()> quit);

    bool replaying() const { return scripting_.replay.has_value(); }
    // A delay has just begun, or the game polls the keyboard: the events due now are carried out.
    void delayBegun();
    void polled();
    // While the game waits for a key its clock stands still, so a replay's next event that lies
    // ahead would never come: the headless run jumps its clock there, and the window waits out
    // the same time, then does the same. Returns when the wait ends (INT64_MAX: no such wait).
    int64_t followReplayInKeyWait();

    // The time of day the game reads: the replay's next reading, or else the clock's; recorded.
    TimeOfDay reading(const TimeOfDay& clock);
    // Keys entering the keyboard buffer now, and the window closing, as the recording keeps them.
    void recordKeys(const std::vector<TypedKey>& keys);
    void recordQuit();

private:
    void runDue(bool inDelay);
    void carryOut(const ScriptEvent& event, const ScriptFeed& feed);

    SdlScripting& scripting_;
    ProgramTime& time_;
    Platform& platform_;
    std::function<void(const std::vector<TypedKey>&)> typeKeys_;
    std::function<void()> quit_;
    int64_t replayWaitEndNs_ = INT64_MAX;  // a key wait's end, when a replay's next event lies ahead
};

}  // namespace zm
