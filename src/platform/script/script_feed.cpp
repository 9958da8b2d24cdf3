#include "platform/script/script_feed.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace zm {

namespace {

// Clock readings are not carried out at a time: the game gets them in order, when it asks. So a
// feed reads its script twice side by side, once for the events and once for the readings.
class Filtered : public EventSource {
public:
    Filtered(std::unique_ptr<EventSource> all, bool clockReadings)
        : all_(std::move(all)), clockReadings_(clockReadings) {}
    std::optional<ScriptEvent> next() override {
        while (std::optional<ScriptEvent> e = all_->next()) {
            if ((e->action == ScriptEvent::Action::clock) == clockReadings_) return e;
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<EventSource> all_;
    bool clockReadings_;
};

class FromReader : public EventSource {
public:
    explicit FromReader(const std::string& path) : reader_(path) {}
    std::optional<ScriptEvent> next() override { return reader_.next(); }

private:
    ScriptReader reader_;
};

class FromMemory : public EventSource {
public:
    explicit FromMemory(std::shared_ptr<const std::vector<ScriptEvent>> events) : events_(std::move(events)) {}
    std::optional<ScriptEvent> next() override {
        if (at_ == events_->size()) return std::nullopt;
        return (*events_)[at_++];
    }

private:
    std::shared_ptr<const std::vector<ScriptEvent>> events_;
    size_t at_ = 0;
};

// The file was read through at the start; a bad line now means it changed under the run.
template <typename Read>
auto readOrEnd(Read read) {
    try {
        return read();
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        std::fflush(stderr);
        throw ProgramExit{kBadScriptStatus};
    }
}

}  // namespace

ScriptFeed::ScriptFeed(Script script) : name_(std::move(script.name)) {
    auto events = std::make_shared<const std::vector<ScriptEvent>>(std::move(script.events));
    events_ = std::make_unique<Filtered>(std::make_unique<FromMemory>(events), false);
    readings_ = std::make_unique<Filtered>(std::make_unique<FromMemory>(events), true);
}

ScriptFeed ScriptFeed::fromFile(const std::string& path) {
    // A pipe can be read only once: its script is held in memory, as it comes.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return ScriptFeed(loadScript(path));
    ScriptReader check(path);
    while (check.next()) {}
    ScriptFeed feed;
    feed.name_ = path;
    feed.events_ = std::make_unique<Filtered>(std::make_unique<FromReader>(path), false);
    feed.readings_ = std::make_unique<Filtered>(std::make_unique<FromReader>(path), true);
    return feed;
}

const ScriptEvent* ScriptFeed::peek() {
    if (!next_ && events_) next_ = readOrEnd([this] { return events_->next(); });
    return next_ ? &*next_ : nullptr;
}

const ScriptEvent* ScriptFeed::take() {
    taken_ = std::move(*next_);
    next_.reset();
    return &taken_;
}

const ScriptEvent* ScriptFeed::takeDue(int64_t now, int64_t polls) {
    const ScriptEvent* e = peek();
    if (!e || !eventDue(*e, now, polls)) return nullptr;
    return take();
}

const ScriptEvent* ScriptFeed::takeInDelay(int64_t end) {
    const ScriptEvent* e = peek();
    if (!e || !eventInDelay(*e, end)) return nullptr;
    return take();
}

std::optional<TimeOfDay> ScriptFeed::takeReading() {
    if (!readings_) return std::nullopt;
    if (std::optional<ScriptEvent> reading = readOrEnd([this] { return readings_->next(); })) return reading->clock;
    return std::nullopt;
}

}  // namespace zm
