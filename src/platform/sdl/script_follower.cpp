/*
 * Carries out scripted events when the program's clock reaches them and writes what happens to the
 * recorder. Delays and polls both lead through runDue to carryOut, while a key wait first jumps
 * the clock to the replay's next event. Replay, dumps and recorder are each optional and are
 * tested before use.
 */
#include "platform/sdl/script_follower.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/monotonic_clock.h"
#include "platform/script/dump_writer.h"

namespace zm {

ScriptFollower::ScriptFollower(SdlScripting& scripting, ProgramTime& time, Platform& platform,
                               std::function<void(const std::vector<ScriptKey>&)> typeKeys, std::function<void()> quit)
    : scripting_(scripting), time_(time), platform_(platform), typeKeys_(std::move(typeKeys)), quit_(std::move(quit)) {}

void ScriptFollower::delayBegun() {
    // A key wait is over once a delay begins, so its deadline is dropped and the next wait sets
    // its own.
    replayWaitEndNs_ = INT64_MAX;
    runDue(true);
}

void ScriptFollower::polled() { runDue(false); }

int64_t ScriptFollower::followReplayInKeyWait() {
    const ScriptEvent* next = scripting_.replay ? scripting_.replay->peek() : nullptr;
    if (!next || next->ms <= time_.ms()) {
        replayWaitEndNs_ = INT64_MAX;
        return INT64_MAX;
    }
    const int64_t now = monotonicNanos();
    // The deadline is set on a wait's first call only, so later calls don't push it back: with the
    // clock at 3000 ms and the next event at 5000, it is now + 2,000,000,000 ns.
    if (replayWaitEndNs_ == INT64_MAX) replayWaitEndNs_ = now + (next->ms - time_.ms()) * 1000000;
    if (now < replayWaitEndNs_) return replayWaitEndNs_;
    replayWaitEndNs_ = INT64_MAX;
    // The clock must reach the event's time before runDue looks for due events.
    time_.jumpTo(next->ms);
    runDue(false);
    return INT64_MAX;
}

TimeOfDay ScriptFollower::reading(const TimeOfDay& clock) {
    std::optional<TimeOfDay> replayed = scripting_.replay ? scripting_.replay->takeReading() : std::nullopt;
    TimeOfDay t = replayed ? *replayed : clock;
    if (scripting_.recorder) {
        ScriptEvent reading;
        reading.ms = time_.ms();
        reading.action = ScriptEvent::Action::clock;
        reading.clock = t;
        scripting_.recorder->write(reading);
    }
    return t;
}

void ScriptFollower::recordKeys(const std::vector<TypedKey>& keys) {
    if (!scripting_.recorder || keys.empty()) return;
    ScriptEvent event = time_.stamped(ScriptEvent::Action::keys);
    for (TypedKey k : keys) event.keys.push_back({k.ch, k.code});
    scripting_.recorder->write(event);
}

void ScriptFollower::recordQuit() {
    if (scripting_.recorder) scripting_.recorder->write(time_.stamped(ScriptEvent::Action::quit));
}

// The scripted events due now: those in a delay that has just begun, or those due at this poll.
void ScriptFollower::runDue(bool inDelay) {
    // The replay goes first, so its keys due now are typed before the dumps feed's events are
    // carried out.
    for (std::optional<ScriptFeed>* feed : {&scripting_.replay, &scripting_.dumps}) {
        while (*feed) {
            const ScriptEvent* event =
                inDelay ? (*feed)->takeInDelay(time_.ms()) : (*feed)->takeDue(time_.ms(), time_.polls());
            if (!event) break;
            carryOut(*event, **feed);
        }
    }
}

void ScriptFollower::carryOut(const ScriptEvent& event, const ScriptFeed& feed) {
    switch (event.action) {
        case ScriptEvent::Action::keys: typeKeys_(event.keys); break;
        case ScriptEvent::Action::quit: quit_(); break;
        case ScriptEvent::Action::clock: break;  // handed out by reading()
        case ScriptEvent::Action::shot:
        case ScriptEvent::Action::text:
        case ScriptEvent::Action::state: {
            std::string problem;
            if (!writeDump(platform_, scripting_.dumpHooks, event, problem)) {
                std::fprintf(stderr, "zorblemunk: %s:%d: %s\n", feed.name().c_str(), event.line, problem.c_str());
                std::fflush(stderr);
                platform_.exitProcess(kBadScriptStatus);
            }
            // Only dumps are recorded here: replayed keys and quits reach recordKeys and
            // recordQuit through the callbacks, and reading() writes the clock readings, so
            // recording those here too would double them.
            if (scripting_.recorder) scripting_.recorder->write(event);
            break;
        }
    }
}

}  // namespace zm
