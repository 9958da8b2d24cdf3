#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/cp437.h"

namespace zm {

HeadlessPlatform::HeadlessPlatform(Script script, HeadlessHooks hooks, const std::string& speakerLog)
    : script_(std::move(script)), hooks_(std::move(hooks)) {
    if (!speakerLog.empty()) {
        speakerLog_ = std::fopen(speakerLog.c_str(), "w");
        if (!speakerLog_) throw ScriptError(speakerLog + ": cannot create the speaker log: " + std::strerror(errno));
    }
}

HeadlessPlatform::~HeadlessPlatform() {
    if (speakerLog_) std::fclose(speakerLog_);
}

void HeadlessPlatform::logSpeaker(const char* format, long long a, long long b) {
    if (speakerLog_) std::fprintf(speakerLog_, format, a, b);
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
    while (next_ < script_.events.size() && script_.events[next_].ms <= end) {
        now_ = std::max(now_, script_.events[next_].ms);
        run(script_.events[next_++]);
    }
    now_ = end;
}

TimeOfDay HeadlessPlatform::timeOfDay() {
    noteActivity();
    constexpr int64_t kNoon = 12 * 360000;  // hundredths of a second
    constexpr int64_t kDay = 24 * 360000;
    const int64_t cs = (kNoon + now_ / 10) % kDay;
    return {static_cast<uint16_t>(cs / 360000), static_cast<uint16_t>(cs / 6000 % 60),
            static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)};
}

void HeadlessPlatform::pumpEvents() { runDueEvents(); }

// Nothing but the script can bring a key, so waiting means going on to its next event.
void HeadlessPlatform::waitForInput() {
    if (next_ == script_.events.size()) {
        std::fprintf(stderr, "zorblemunk: %s: the script is used up while the game waits for a key (at %lld ms)\n",
                     script_.name.c_str(), static_cast<long long>(now_));
        std::fflush(stderr);
        throw ProgramExit{kScriptUsedUpStatus};
    }
    now_ = std::max(now_, script_.events[next_].ms);
    runDueEvents();
}

void HeadlessPlatform::runDueEvents() {
    while (next_ < script_.events.size() && script_.events[next_].ms <= now_) run(script_.events[next_++]);
}

void HeadlessPlatform::run(const ScriptEvent& event) {
    switch (event.action) {
    case ScriptEvent::Action::keys:
        // Into the type-ahead buffer like real typing: what does not fit is dropped.
        for (const ScriptKey& key : event.keys) {
            if (key.ch != 0) {
                keys_.pushChar(key.ch);
            } else {
                keys_.pushExtended(key.code);
            }
        }
        break;
    case ScriptEvent::Action::shot: saveShot(event); break;
    case ScriptEvent::Action::text: saveText(event); break;
    case ScriptEvent::Action::state: saveState(event); break;
    }
}

void HeadlessPlatform::saveShot(const ScriptEvent& event) {
    if (!hooks_.writePng) failEvent(event, "this run cannot save screenshots");
    RgbImage image;
    renderDisplay(*this, true, image);  // the text cursor in its lit phase
    std::string error;
    if (!hooks_.writePng(image, event.file, error)) failEvent(event, "cannot write " + event.file + ": " + error);
}

// In a graphics mode the text screen is not shown, so its dump is blank.
void HeadlessPlatform::saveText(const ScriptEvent& event) {
    std::string out;
    for (int row = 1; row <= kTextRows; ++row) {
        out += inGraphicsMode() ? std::string(kTextColumns, ' ') : cp437ToUtf8(text_.rowBytes(row));
        out += '\n';
    }
    writeFile(event, out);
}

void HeadlessPlatform::saveState(const ScriptEvent& event) {
    if (!hooks_.stateJson) failEvent(event, "this run has no game state to dump");
    writeFile(event, hooks_.stateJson());
}

void HeadlessPlatform::writeFile(const ScriptEvent& event, const std::string& contents) {
    std::ofstream out(event.file, std::ios::binary | std::ios::trunc);
    if (out) out << contents;
    if (out) out.close();
    if (!out) failEvent(event, "cannot write " + event.file + ": " + std::strerror(errno));
}

void HeadlessPlatform::failEvent(const ScriptEvent& event, const std::string& problem) {
    std::fprintf(stderr, "zorblemunk: %s:%d: %s\n", script_.name.c_str(), event.line, problem.c_str());
    std::fflush(stderr);
    throw ProgramExit{kBadScriptStatus};
}

}  // namespace zm
