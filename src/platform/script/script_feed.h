#pragma once
// A script's events taken in order as a run's clock and keyboard polls reach them, and its
// clock readings handed out in order as the game reads the time of day. The headless platform
// runs on one; the window follows one when it replays a recording or takes dumps.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/script.h"

namespace zm {

class ScriptFeed {
public:
    ScriptFeed() = default;
    explicit ScriptFeed(Script script);

    // The file it came from, for messages.
    const std::string& name() const { return name_; }
    // The next event not yet taken, or nullptr.
    const ScriptEvent* peek() const { return next_ < events_.size() ? &events_[next_] : nullptr; }
    // Takes the next event if it is due at this time and poll.
    const ScriptEvent* takeDue(int64_t now, int64_t polls);
    // Takes the next event if it falls in a delay ending at `end`.
    const ScriptEvent* takeInDelay(int64_t end);
    size_t left() const { return events_.size() - next_; }

    // The next clock reading of the script, or nothing when they are used up.
    std::optional<TimeOfDay> takeReading();

private:
    std::string name_;
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
    std::vector<TimeOfDay> readings_;
    size_t nextReading_ = 0;
};

}  // namespace zm
