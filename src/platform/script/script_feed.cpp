#include "platform/script/script_feed.h"

#include <utility>

namespace zm {

// Clock readings are not carried out at a time: the game gets them in order, when it asks.
ScriptFeed::ScriptFeed(Script script) : name_(std::move(script.name)), events_(std::move(script.events)) {
    std::erase_if(events_, [this](const ScriptEvent& e) {
        if (e.action != ScriptEvent::Action::clock) return false;
        readings_.push_back(e.clock);
        return true;
    });
}

const ScriptEvent* ScriptFeed::takeDue(int64_t now, int64_t polls) {
    const ScriptEvent* e = peek();
    if (!e || !eventDue(*e, now, polls)) return nullptr;
    ++next_;
    return e;
}

const ScriptEvent* ScriptFeed::takeInDelay(int64_t end) {
    const ScriptEvent* e = peek();
    if (!e || !eventInDelay(*e, end)) return nullptr;
    ++next_;
    return e;
}

std::optional<TimeOfDay> ScriptFeed::takeReading() {
    if (nextReading_ == readings_.size()) return std::nullopt;
    return readings_[nextReading_++];
}

}  // namespace zm
