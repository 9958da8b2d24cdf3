#pragma once
// A script's events taken in order as a run's clock and keyboard polls reach them, and its
// clock readings handed out in order as the game reads the time of day. The headless platform
// runs on one; the window follows one when it replays a recording or takes dumps. A script from
// a file is read as it is used, a line at a time, so its length costs no memory.
#include <memory>
#include <optional>
#include <string>

#include "platform/script/script.h"

namespace zm {

// Where a feed's events come from, one after another.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual std::optional<ScriptEvent> next() = 0;
};

class ScriptFeed {
public:
    ScriptFeed() = default;
    explicit ScriptFeed(Script script);
    // Reads the whole file through once first, so that a bad line anywhere stops the run before
    // it starts, then again as the run goes. A pipe or a device is read once, into memory.
    // Throws ScriptError.
    static ScriptFeed fromFile(const std::string& path);

    // The file it came from, for messages.
    const std::string& name() const { return name_; }
    // The next event not yet taken, or nullptr.
    const ScriptEvent* peek();
    // Takes the next event if it is due at this time and poll. What comes back lasts until the
    // next event is taken.
    const ScriptEvent* takeDue(int64_t now, int64_t polls);
    // Takes the next event if it falls in a delay ending at `end`.
    const ScriptEvent* takeInDelay(int64_t end);

    // The next clock reading of the script, or nothing when they are used up.
    std::optional<TimeOfDay> takeReading();

private:
    const ScriptEvent* take();

    std::string name_;
    std::unique_ptr<EventSource> events_;    // every event but the clock readings
    std::unique_ptr<EventSource> readings_;  // the clock readings alone
    std::optional<ScriptEvent> next_;
    ScriptEvent taken_;
};

}  // namespace zm
