#pragma once
// A run's scripts followed at the program's own time, whichever platform runs it: the script or
// replay it follows (keys, clock readings, dumps and a quit), the dumps it takes, and the
// recording it writes. The platform says when its delays begin, when it polls the keyboard and
// when it waits for a key; how it types keys and how it waits in real time are its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/script/dump_writer.h"
#include "platform/script/program_time.h"
#include "platform/script/recorder.h"
#include "platform/script/script.h"
#include "platform/script/script_feed.h"
#include "platform/typed_key.h"

namespace zm {

// The scripts of a run.
struct Scripting {
    // Keys, clock readings, dumps and a quit: a headless run's script, or a replay, which a key
    // of the player's in the window or the page ends.
    std::optional<ScriptFeed> replay;
    std::optional<ScriptFeed> dumps;  // shot, text and state events only
    std::unique_ptr<Recorder> recorder;
    DumpHooks dumpHooks;
};

class ScriptFollower {
public:
    // typeKeys puts a script's keys into the keyboard as if typed there; quit ends the run as the
    // game's own quit does and does not return. The dumps are taken of platform; one that cannot
    // be written ends the run with kBadScriptStatus, naming the script's line.
    ScriptFollower(Scripting& scripting, ProgramTime& time, Platform& platform,
                   std::function<void(const std::vector<TypedKey>&)> typeKeys, std::function<void()> quit);

    bool replaying() const { return scripting_.replay.has_value(); }
    // The replay's next event not yet carried out, or nullptr.
    const ScriptEvent* nextEvent() { return scripting_.replay ? scripting_.replay->peek() : nullptr; }

    // A delay has just begun (time.beginDelay), or the game polls the keyboard (time.beginPoll):
    // the events due now are carried out, those of a delay each at its own moment in it.
    void delayBegun();
    void polled();

    // While the game waits for a key its time stands still, so a replay's next event that lies
    // ahead would never come. The headless run jumps its time there at once; the window and the
    // page wait out the same time in real time first, then do the same. Both carry out what is
    // due then.
    void jumpToNextEvent();
    // The real-time wait: nowNs is the platform's monotonic clock. Returns when on that clock the
    // wait ends, or INT64_MAX when there is none (no event ahead, or the time has just jumped).
    int64_t followReplayInKeyWait(int64_t nowNs);

    // The time of day the game reads: the replay's next reading, or else the clock's; recorded.
    TimeOfDay reading(const TimeOfDay& clock);
    // Keys entering the keyboard buffer now, and the window closing, as the recording keeps them.
    void recordKeys(const std::vector<TypedKey>& keys);
    void recordQuit();

private:
    void runDue(bool inDelay);
    void carryOut(const ScriptEvent& event, const ScriptFeed& feed);

    Scripting& scripting_;
    ProgramTime& time_;
    Platform& platform_;
    std::function<void(const std::vector<TypedKey>&)> typeKeys_;
    std::function<void()> quit_;
    int64_t replayWaitEndNs_ = INT64_MAX;  // a key wait's end, when a replay's next event lies ahead
};

}  // namespace zm
