#pragma once
// The program's own time in a window run: the sum of the delays it asked for, and the keyboard
// polls made since that time last moved. Replays, recordings and online play place events by it.
#include <cstdint>

#include "platform/script/script.h"

namespace zm {

class ProgramTime {
public:
    // A delay of ms > 0 begins. The time is at the delay's end from its start on: nothing the
    // game does can see a key before then, so a replay may deliver it anywhere in the wait.
    void beginDelay(int ms) {
        delayStartMs_ = ms_;
        ms_ += ms;
        polls_ = 0;
        inDelay_ = true;
    }
    void endDelay() { inDelay_ = false; }
    void beginPoll() {
        ++polls_;
        inPoll_ = true;
    }
    void endPoll() { inPoll_ = false; }
    // The time moves on to ms while the program waits for a key, as the headless clock does.
    void jumpTo(int64_t ms) {
        ms_ = ms;
        polls_ = 0;
    }

    int64_t ms() const { return ms_; }
    int64_t polls() const { return polls_; }
    // What the program drew before a delay is what it shows from the delay's start.
    int64_t shownSinceMs() const { return inDelay_ ? delayStartMs_ : ms_; }

    // An event stamped where a key entering the buffer now falls: during a delay at its end,
    // before any poll; during a keyboard poll at that poll; otherwise at the next poll.
    ScriptEvent stamped(ScriptEvent::Action action) const {
        ScriptEvent event;
        event.ms = ms_;
        event.poll = inDelay_ ? 0 : polls_ + (inPoll_ ? 0 : 1);
        event.action = action;
        return event;
    }

private:
    int64_t ms_ = 0;
    int64_t delayStartMs_ = 0;  // the time when the delay under way began
    int64_t polls_ = 0;
    bool inPoll_ = false;
    bool inDelay_ = false;
};

}  // namespace zm
