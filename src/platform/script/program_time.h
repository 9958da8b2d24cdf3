#pragma once
// The program's own time: the sum of the delays it asked for, and the keyboard polls made since
// that time last moved. Scripts, recordings and online play place events by it; a headless run
// has no other clock.
#include <algorithm>
#include <cstdint>

#include "platform/script/script.h"

namespace zm {

class ProgramTime {
public:
    // A delay of ms > 0 begins. The time is at the delay's end from its start on: nothing the
    // game does can see a key before then, so a replay may deliver it anywhere in the wait.
    void beginDelay(int ms) {
        delayStartMs_ = ms_;
        momentMs_ = ms_;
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

    // A scripted event in the delay under way is carried out at its own time there, or at the
    // last one's when that is later (an event held for a poll may be older than the delay).
    void reachEvent(int64_t ms) { momentMs_ = std::max(momentMs_, ms); }
    // Where the program stands: in a delay, at the scripted event carried out last (at first the
    // delay's start); otherwise at ms(). The clock of a headless run, whose speaker log and dumps
    // made inside a delay carry that moment.
    int64_t momentMs() const { return inDelay_ ? momentMs_ : ms_; }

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
    int64_t momentMs_ = 0;      // in a delay: where its scripted events have got to
    int64_t polls_ = 0;
    bool inPoll_ = false;
    bool inDelay_ = false;
};

}  // namespace zm
