/*
 * Carries out a run's scripted events when the program's clock or keyboard polls reach them, and
 * records what happens. The platform moves the program time first and then calls delayBegun or
 * polled; both lead to runDue, which takes events from the replay and the dumps and hands each to
 * carryOut. Clock readings go a separate way, through reading().
 */
#include "platform/script/script_follower.h"

#include <cstdio>
#include <string>

namespace zm {

ScriptFollower::ScriptFollower(Scripting& scripting, ProgramTime& time, Platform& platform,
                               std::function<void(const std::vector<TypedKey>&)> typeKeys, std::function<void()> quit)
    : scripting_(scripting), time_(time), platform_(platform), typeKeys_(std::move(typeKeys)), quit_(std::move(quit)) {}

void ScriptFollower::delayBegun() {
    // A delay means the game has left its key wait, so the next wait must work out its end afresh.
    replayWaitEndNs_ = INT64_MAX;
    runDue(true);
}

void ScriptFollower::polled() { runDue(false); }

// An event at this time that waits for a later poll comes when the program polls again.
void ScriptFollower::jumpToNextEvent() {
    const ScriptEvent* next = nextEvent();
    if (next && next->ms > time_.ms()) time_.jumpTo(next->ms);
    runDue(false);
}

int64_t ScriptFollower::followReplayInKeyWait(int64_t nowNs) {
    const ScriptEvent* next = nextEvent();
    if (!next || next->ms <= time_.ms()) {
        replayWaitEndNs_ = INT64_MAX;
        return INT64_MAX;
    }
    // Set once per wait, so that later calls keep the same end. With the program at 1000 ms and
    // the next event at 1500, it is nowNs plus 500,000,000.
    if (replayWaitEndNs_ == INT64_MAX) replayWaitEndNs_ = nowNs + (next->ms - time_.ms()) * 1000000;
    if (nowNs < replayWaitEndNs_) return replayWaitEndNs_;
    replayWaitEndNs_ = INT64_MAX;
    jumpToNextEvent();
    return INT64_MAX;
}

TimeOfDay ScriptFollower::reading(const TimeOfDay& clock) {
    // Readings are taken in script order, whatever their times; once they run out, the platform's
    // clock serves.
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
    // An empty keys line would be refused when the recording is read back, so none is written.
    if (!scripting_.recorder || keys.empty()) return;
    ScriptEvent event = time_.stamped(ScriptEvent::Action::keys);
    event.keys = keys;
    scripting_.recorder->write(event);
}

void ScriptFollower::recordQuit() {
    if (scripting_.recorder) scripting_.recorder->write(time_.stamped(ScriptEvent::Action::quit));
}

// The scripted events due now: those in a delay that has just begun, or those due at this poll.
void ScriptFollower::runDue(bool inDelay) {
    for (std::optional<ScriptFeed>* feed : {&scripting_.replay, &scripting_.dumps}) {
        while (*feed) {
            // In a delay time_.ms() is passed as the delay's end: at 500, events before 500 are
            // taken, and those at 500 only if they wait for no poll.
            const ScriptEvent* event =
                inDelay ? (*feed)->takeInDelay(time_.ms()) : (*feed)->takeDue(time_.ms(), time_.polls());
            if (!event) break;
            if (inDelay) time_.reachEvent(event->ms);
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
            // Recorded only after the dump has been written.
            if (scripting_.recorder) scripting_.recorder->write(event);
            break;
        }
    }
}

}  // namespace zm
