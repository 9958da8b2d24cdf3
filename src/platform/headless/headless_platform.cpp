#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zm {

HeadlessPlatform::HeadlessPlatform(ScriptFeed feed, HeadlessHooks hooks, const std::string& speakerLog)
    : feed_(std::move(feed)), hooks_(std::move(hooks)), speakerLogName_(speakerLog) {
    if (!speakerLog.empty()) {
        speakerLog_ = std::fopen(speakerLog.c_str(), "w");
        if (!speakerLog_) throw ScriptError(speakerLog + ": cannot create the speaker log: " + std::strerror(errno));
    }
}

HeadlessPlatform::~HeadlessPlatform() {
    if (speakerLog_) std::fclose(speakerLog_);
}

int HeadlessPlatform::finish(int status) {
    if (!speakerLog_) return status;
    const bool written = std::fclose(std::exchange(speakerLog_, nullptr)) == 0;
    if (written) return status;
    reportLogFailure();
    return kBadScriptStatus;
}

void HeadlessPlatform::reportLogFailure() {
    std::fprintf(stderr, "zorblemunk: %s: cannot write the speaker log: %s\n", speakerLogName_.c_str(),
                 std::strerror(errno));
    std::fflush(stderr);
}

// A log that cannot be written ends the run at once, as a dump that cannot be written does.
void HeadlessPlatform::logSpeaker(const char* format, long long a, long long b) {
    if (!speakerLog_ || std::fprintf(speakerLog_, format, a, b) >= 0) return;
    reportLogFailure();
    std::fclose(std::exchange(speakerLog_, nullptr));
    throw ProgramExit{kBadScriptStatus};
}

// Every request is logged, those the speaker ignores (18 Hz or less) too: the log shows what
// the game asked for, and the calibration's inaudible pairs are part of that.
void HeadlessPlatform::sound(int hz) {
    noteActivity();
    logSpeaker("%lld tone %lld\n", now_, hz);
}

void HeadlessPlatform::noSound() {
    noteActivity();
    logSpeaker("%lld off\n", now_);
}

// The clock moves only here. Events that fall inside the wait are carried out at their own
// times, in order, so a screenshot taken mid-delay carries that moment's clock.
void HeadlessPlatform::delay(int ms) {
    noteActivity();
    if (ms <= 0) return;
    const int64_t end = now_ + ms;
    while (const ScriptEvent* event = feed_.takeInDelay(end)) {
        now_ = std::max(now_, event->ms);
        run(*event);
    }
    moveClock(end);
}

void HeadlessPlatform::moveClock(int64_t to) {
    now_ = to;
    polls_ = 0;
}

TimeOfDay HeadlessPlatform::timeOfDay() {
    noteActivity();
    if (std::optional<TimeOfDay> reading = feed_.takeReading()) return *reading;
    constexpr int64_t kNoon = 12 * 360000;  // hundredths of a second
    constexpr int64_t kDay = 24 * 360000;
    const int64_t cs = (kNoon + now_ / 10) % kDay;
    return {static_cast<uint16_t>(cs / 360000), static_cast<uint16_t>(cs / 6000 % 60),
            static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)};
}

// Every keyboard poll comes through here: events that wait for a poll are counted against it.
void HeadlessPlatform::pumpEvents() {
    ++polls_;
    runDueEvents();
}

// Nothing but the script can bring a key, so waiting means going on to its next event.
void HeadlessPlatform::waitForInput() {
    const ScriptEvent* next = feed_.peek();
    if (!next) {
        std::fprintf(stderr, "zorblemunk: %s: the script is used up while the game waits for a key (at %lld ms)\n",
                     feed_.name().c_str(), static_cast<long long>(now_));
        std::fflush(stderr);
        throw ProgramExit{kScriptUsedUpStatus};
    }
    // An event at this time that waits for a later poll comes when the program polls again.
    if (next->ms > now_) moveClock(next->ms);
    runDueEvents();
}

void HeadlessPlatform::runDueEvents() {
    while (const ScriptEvent* event = feed_.takeDue(now_, polls_)) run(*event);
}

void HeadlessPlatform::run(const ScriptEvent& event) {
    switch (event.action) {
        case ScriptEvent::Action::keys:
            // Into the type-ahead buffer like real typing: what does not fit is dropped.
            keys_.type(event.keys);
            break;
        case ScriptEvent::Action::shot:
        case ScriptEvent::Action::text:
        case ScriptEvent::Action::state: {
            std::string problem;
            if (!writeDump(*this, hooks_, event, problem)) failEvent(event, problem);
            break;
        }
        case ScriptEvent::Action::quit:
            // As the window's close button.
            quitAsTheGameDoes();
        case ScriptEvent::Action::clock: break;  // taken out at the start
    }
}

void HeadlessPlatform::failEvent(const ScriptEvent& event, const std::string& problem) {
    std::fprintf(stderr, "zorblemunk: %s:%d: %s\n", feed_.name().c_str(), event.line, problem.c_str());
    std::fflush(stderr);
    throw ProgramExit{kBadScriptStatus};
}

}  // namespace zm
