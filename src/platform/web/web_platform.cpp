#include "platform/web/web_platform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/speaker.h"
#include "platform/web/browser.h"
#include "platform/web/canvas_frames.h"
#include "platform/web/dom_keyboard.h"
#include "platform/web/web_gamepads.h"

namespace zm {

namespace {

// An idle key wait sleeps to the cursor's next blink, or this long at most: the page ends a key
// wait for a key and for the end of a pause, but not for the page losing the keyboard (a pause)
// or a pad connecting, and those are to be seen soon.
constexpr double kIdleKeyWaitMs = 50.0;
// The longest the program keeps the page without giving it back to the browser.
constexpr double kLongestBusyMs = 50.0;
// While a pad is connected its buttons are read at least this often, so that a short press is
// seen: about as often as the browser itself samples the pads.
constexpr double kPadPollMs = 16.0;

constexpr int64_t toNs(double ms) { return static_cast<int64_t>(ms * 1e6); }
constexpr double toMs(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The page's waits end on time themselves (a timer, then message turns): a delay needs no
// precise sleep at its end.
constexpr PacerWaits kPageWaits{.idleKeyWaitNs = toNs(kIdleKeyWaitMs), .longestBusyNs = toNs(kLongestBusyMs)};

// The frame pacer's hooks are the page's: the browser's clock, waits that give the page back to
// the browser and take in its keys and pads, and the canvas.
class WebPlatform final : public Platform, private PacerHooks {
public:
    WebPlatform(Scripting scripting, FileService* files, TableCheck checkTable)
        : scripting_(std::move(scripting)),
          checkTable_(std::move(checkTable)),
          scripts_(
              scripting_, time_, *this, [this](const std::vector<TypedKey>& keys) { typeKeys(keys); },
              [this] { quitAsTheGameDoes(); }),
          pacer_(*this, *this, kPageWaits) {
        setFileService(files);
        text_.setBellHandler([] { browser::ringBell(); });
        pacer_.start();
    }

    void sound(int hz) override {
        noteBusy();
        tones_.sound(hz);
        postTone();
    }

    void noSound() override {
        noteBusy();
        tones_.noSound();
        postTone();
    }

    void delay(int ms) override {
        noteBusy();
        if (ms > 0) {
            time_.beginDelay(ms);
            scripts_.delayBegun();
        }
        takeKeys();
        if (ms <= 0) return;
        pacer_.delay(ms);
        time_.endDelay();
    }

    TimeOfDay timeOfDay() override {
        noteBusy();
        return scripts_.reading(browser::localTime());
    }

protected:
    void pumpEvents() override {
        // The page's keys go in at this poll, where a recording places them.
        time_.beginPoll();
        scripts_.polled();
        takeKeys();
        time_.endPoll();
        // Besides showing a program that draws and polls without ever waiting (play at the
        // highest speed has delays of 0), the pacer gives the page back to the browser now and
        // then, which would freeze otherwise.
        pacer_.afterPoll();
    }

    void waitForInput() override { pacer_.waitForKey(scripts_.followReplayInKeyWait(nowNs())); }

    void onDisplayModeChanged() override { browser::setAudioResting(!inGraphicsMode()); }

    void showFatalMessage(const std::string& message) override { browser::showMessage(message); }

private:
    int64_t nowNs() override { return toNs(browser::monotonicMs()); }

    void waitUntil(int64_t nowNs, int64_t untilNs, Wait wait) override {
        browser::waitUntil(std::min(toMs(untilNs), nextPadPoll(toMs(nowNs))), wait == Wait::forKey);
        takeKeys();
    }

    void sleepUntil(int64_t untilNs) override { browser::waitUntil(toMs(untilNs), false); }

    void show(bool cursorLit) override { canvas_.show(*this, cursorLit); }

    // Cheap, as the speed calibration calls the speaker 200000 times.
    void noteBusy() {
        noteActivity();
        pacer_.noteBusy();
    }

    void postTone() {
        uint32_t divisor = tones_.divisor();
        if (divisor == postedDivisor_) return;
        postedDivisor_ = divisor;
        browser::setTone(divisor);
    }

    // Into the keyboard buffer; what does not fit is lost, as on the PC. While a recording
    // plays, a key for the game ends it, as the game's own quit.
    void takeKeys() {
        if (browser::paused()) holdWhilePaused();
        if (typingName() != pageTypesNames_) {
            pageTypesNames_ = typingName();
            browser::setTypingNames(pageTypesNames_);
        }
        browser::DomKey press;
        while (browser::takeKey(press)) {
            std::optional<TypedKey> typed = translateDomKey(press, keyReading(), bindings_);
            if (!typed) continue;
            if (scripts_.replaying()) quitAsTheGameDoes();
            typeKeys({*typed});
        }
        takePadKeys();
        showScreen();
        answerPage();
    }

    // The page's questions about tables the player loads.
    void answerPage() {
        if (!checkTable_) return;
        std::string bytes;
        while (browser::takeTableToCheck(bytes)) browser::answerTableCheck(checkTable_(bytes));
    }

    // Into the keyboard buffer as the recording keeps them.
    void typeKeys(const std::vector<TypedKey>& keys) {
        scripts_.recordKeys(keys);
        keys_.type(keys);
        // The title page ends on the c or m it reads; the start prompt comes after it.
        for (const TypedKey& key : keys) {
            if (keyReading() == KeyReading::commands && (key.ch == 'c' || key.ch == 'm')) titleRead_ = true;
        }
    }

    // The screen the page's touch controls follow, told when it changes.
    void showScreen() {
        if (inGraphicsMode()) titleRead_ = true;
        const char* screen = typingName() ? "names" : inGraphicsMode() ? "play" : titleRead_ ? "prompt" : "title";
        if (screen == shownScreen_) return;
        shownScreen_ = screen;
        browser::showScreen(screen);
    }

    // The pads' presses and sticks, typed as keys.
    void takePadKeys() {
        if (!pads_.active()) return;
        padKeys_.clear();
        pads_.poll(keyReading(), padKeys_);
        if (padKeys_.empty()) return;
        if (scripts_.replaying()) quitAsTheGameDoes();
        typeKeys(padKeys_);
    }

    double nextPadPoll(double now) const {
        return pads_.active() ? now + kPadPollMs : std::numeric_limits<double>::infinity();
    }

    // The Pause key, or the page hidden or without the keyboard: the game is held inside the
    // platform call it made, so its own clock and state see nothing of the pause; the speaker
    // rests, the page's title says so, and keys typed meanwhile are not the game's.
    void holdWhilePaused() {
        browser::showPaused(true);
        const double start = browser::monotonicMs();
        while (browser::paused()) {
            browser::waitUntil(browser::monotonicMs() + kIdleKeyWaitMs, true);
            answerPage();
        }
        pacer_.stoodStill(toNs(browser::monotonicMs() - start));
        browser::showPaused(false);
        browser::setAudioResting(!inGraphicsMode());
        if (pads_.active()) pads_.passOver();
    }

    Scripting scripting_;
    TableCheck checkTable_;
    ProgramTime time_;
    ScriptFollower scripts_;
    KeyBindings bindings_;  // the game's own steering keys
    WebGamepads pads_;
    std::vector<TypedKey> padKeys_;
    bool pageTypesNames_ = false;  // what the page was last told
    bool titleRead_ = false;       // the title page has had its c or m
    const char* shownScreen_ = nullptr;
    ToneRequests tones_;
    uint32_t postedDivisor_ = 0;
    CanvasFrames canvas_;
    FramePacer pacer_;
};

}  // namespace

std::unique_ptr<Platform> makeWebPlatform(Scripting scripting, FileService* files, TableCheck checkTable) {
    return std::make_unique<WebPlatform>(std::move(scripting), files, std::move(checkTable));
}

}  // namespace zm
