#include "platform/headless/headless_platform.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/whole_file.h"

namespace zm {

HeadlessPlatform::HeadlessPlatform(ScriptFeed feed, HeadlessHooks hooks, const std::string& speakerLog)
    : scripts_(
          scripting_, time_, *this, [this](const std::vector<TypedKey>& keys) { keys_.type(keys); },
          [this] { quitAsTheGameDoes(); }),
      speakerLogName_(speakerLog) {
    scripting_.replay = std::move(feed);
    scripting_.dumpHooks = std::move(hooks);
    if (!speakerLog.empty()) {
        speakerLog_ = openFile(speakerLog, "wb");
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
    logSpeaker("%lld tone %lld\n", time_.momentMs(), hz);
}

void HeadlessPlatform::noSound() {
    noteActivity();
    logSpeaker("%lld off\n", time_.momentMs());
}

// The virtual clock stands still through the pairs, so without a log they leave no trace.
void HeadlessPlatform::soundPairs(int hz, int32_t pairs) {
    noteActivity();
    for (int32_t i = 0; speakerLog_ && i < pairs; ++i) {
        logSpeaker("%lld tone %lld\n", time_.momentMs(), hz);
        logSpeaker("%lld off\n", time_.momentMs());
    }
}

// The clock moves only here. Events that fall inside the wait are carried out at their own
// times, in order, so a screenshot taken mid-delay carries that moment's clock.
void HeadlessPlatform::delay(int ms) {
    noteActivity();
    if (ms <= 0) return;
    time_.beginDelay(ms);
    scripts_.delayBegun();
    time_.endDelay();
}

TimeOfDay HeadlessPlatform::timeOfDay() {
    noteActivity();
    constexpr int64_t kNoon = 12 * 360000;  // hundredths of a second
    constexpr int64_t kDay = 24 * 360000;
    const int64_t cs = (kNoon + time_.ms() / 10) % kDay;
    return scripts_.reading({static_cast<uint16_t>(cs / 360000), static_cast<uint16_t>(cs / 6000 % 60),
                             static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)});
}

// Every keyboard poll comes through here: events that wait for a poll are counted against it.
void HeadlessPlatform::pumpEvents() {
    time_.beginPoll();
    scripts_.polled();
    time_.endPoll();
}

// Nothing but the script can bring a key, so waiting means going on to its next event.
void HeadlessPlatform::waitForInput() {
    if (!scripts_.nextEvent()) {
        std::fprintf(stderr, "zorblemunk: %s: the script is used up while the game waits for a key (at %lld ms)\n",
                     scripting_.replay->name().c_str(), static_cast<long long>(time_.ms()));
        std::fflush(stderr);
        throw ProgramExit{kScriptUsedUpStatus};
    }
    scripts_.jumpToNextEvent();
}

}  // namespace zm
