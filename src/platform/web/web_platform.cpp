#include "platform/web/web_platform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/display/shown_picture.h"
#include "platform/speaker.h"
#include "platform/web/browser.h"
#include "platform/web/dom_keyboard.h"
#include "platform/web/web_gamepads.h"

namespace zm {

namespace {

// The text cursor's blink: 8 frames lit and 8 dark at the monitor's 60 Hz.
constexpr double kCursorPhaseMs = 8 * 1000.0 / 60;
// A frame at most once per display refresh.
constexpr double kRefreshMs = 1000.0 / 60;
// Lateness of one delay that the next one makes up, at most.
constexpr double kMaxCarryMs = 1.0;
// A key wait of a program that drew since its last one comes back soon, so a loop that polls
// and draws keeps its pace; one that only waits sleeps until the picture next changes (a key
// ends that wait at once).
constexpr double kBusyKeyWaitMs = 1.0;
constexpr double kIdleKeyWaitMs = 50.0;
constexpr double kIdleAfterMs = 100.0;
// The browser's clock counts milliseconds; a replay's key wait is followed in nanoseconds.
constexpr double kNsPerMs = 1e6;
// The longest the program keeps the page without giving it back to the browser.
constexpr double kLongestBusyMs = 50.0;
// While a pad is connected its buttons are read at least this often, so that a short press is
// seen: about as often as the browser itself samples the pads.
constexpr double kPadPollMs = 16.0;

class WebPlatform final : public Platform {
public:
    WebPlatform(Scripting scripting, FileService* files)
        : scripting_(std::move(scripting)),
          scripts_(
              scripting_, time_, *this, [this](const std::vector<TypedKey>& keys) { keys_.type(keys); },
              [this] { quitAsTheGameDoes(); }) {
        setFileService(files);
        text_.setBellHandler([] { browser::ringBell(); });
        epochMs_ = browser::monotonicMs();
        lastWaitMs_ = epochMs_;
        present(epochMs_);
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
        double deadline = browser::monotonicMs() + ms - carryMs_;
        double now = browser::monotonicMs();
        while (now < deadline) {
            presentIfDue(now);
            browser::waitUntil(std::min({deadline, nextDisplayChange(now), nextPadPoll(now)}), false);
            const double heldBefore = heldMs_;
            takeKeys();
            deadline += heldMs_ - heldBefore;  // a pause is no part of the delay
            now = browser::monotonicMs();
        }
        lastWaitMs_ = now;
        carryMs_ = std::clamp(now - deadline, 0.0, kMaxCarryMs);
        time_.endDelay();
    }

    TimeOfDay timeOfDay() override {
        noteBusy();
        return scripts_.reading(browser::localTime());
    }

protected:
    void pumpEvents() override {
        time_.beginPoll();
        scripts_.polled();
        time_.endPoll();
        takeKeys();
        // The screen is normally shown while the game waits; this catches a program that
        // draws and polls without ever waiting (play at the highest speed has delays of 0),
        // and gives the page back to the browser now and then, which would freeze otherwise.
        double now = browser::monotonicMs();
        if (now - std::max(lastPresentMs_, lastWaitMs_) > 2 * kRefreshMs) presentIfDue(now);
        if (now - lastWaitMs_ > kLongestBusyMs) {
            browser::waitUntil(now, false);
            takeKeys();
            lastWaitMs_ = browser::monotonicMs();
        }
    }

    void waitForInput() override {
        double now = browser::monotonicMs();
        Shown drawn = current(now);
        drawn.cursorLit = false;
        if (!(drawn == drawnAtLastWait_) || busySinceWait_) {  // it drew or sounded: not just waiting
            drawnAtLastWait_ = drawn;
            busyMs_ = now;
        }
        busySinceWait_ = false;
        presentIfDue(now);
        double wake = now + kBusyKeyWaitMs;
        if (now - busyMs_ > kIdleAfterMs) wake = std::clamp(nextDisplayChange(now), wake, now + kIdleKeyWaitMs);
        const int64_t replayWakeNs = scripts_.followReplayInKeyWait(static_cast<int64_t>(now * kNsPerMs));
        if (replayWakeNs != INT64_MAX) wake = std::min(wake, static_cast<double>(replayWakeNs) / kNsPerMs);
        wake = std::min(wake, nextPadPoll(now));
        browser::waitUntil(wake, true);
        takeKeys();
        lastWaitMs_ = browser::monotonicMs();
    }

    void onDisplayModeChanged() override { browser::setAudioResting(!inGraphicsMode()); }

    void showFatalMessage(const std::string& message) override { browser::showMessage(message); }

private:
    using Shown = ShownPicture;

    // Cheap, as the speed calibration calls the speaker 200000 times: the clock is read at the
    // next wait instead.
    void noteBusy() {
        noteActivity();
        busySinceWait_ = true;
    }

    void postTone() {
        uint32_t divisor = tones_.divisor();
        if (divisor == postedDivisor_) return;
        postedDivisor_ = divisor;
        browser::setTone(divisor);
    }

    bool cursorLit(double now) const { return static_cast<int64_t>((now - epochMs_) / kCursorPhaseMs) % 2 == 0; }

    Shown current(double now) const { return ShownPicture::of(*this, cursorLit(now)); }

    // When the picture may next need showing: the cursor's next blink, or the end of this
    // refresh period for a change not yet shown.
    double nextDisplayChange(double now) const {
        double next = now + 1000.0;
        if (!inGraphicsMode()) {
            next = epochMs_ + (static_cast<int64_t>((now - epochMs_) / kCursorPhaseMs) + 1) * kCursorPhaseMs;
        }
        if (!(current(now) == shown_)) next = std::min(next, lastPresentMs_ + kRefreshMs);
        return next;
    }

    void presentIfDue(double now) {
        if (current(now) == shown_) return;
        if (now - lastPresentMs_ < kRefreshMs) return;
        present(now);
    }

    // Only what changed goes to the canvas. In play that is found on the colour indices, and
    // only those parts are turned into RGBA; a text screen is drawn whole and compared.
    void present(double now) {
        shown_ = current(now);
        changes_.clear();
        if (inGraphicsMode()) {
            const auto& pixels = framebuffer_.pixels;
            if (indicesValid_) {
                collectChanges(pixels.data(), shownIndices_.data(), changes_);
            } else {
                changes_.push_back({0, 0, kScreenWidth, kScreenHeight});
            }
            for (const browser::Rect& r : changes_) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    const size_t row = static_cast<size_t>(y) * kScreenWidth;
                    for (int x = r.x; x < r.x + r.width; ++x) {
                        const Rgb& c = kStandardPalette[pixels[row + x] & 15];
                        shownRgba_[row + x] = uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | 0xFF000000u;
                    }
                }
            }
            shownIndices_ = pixels;
            indicesValid_ = true;
        } else {
            renderDisplay(*this, shown_.cursorLit, frame_);
            const uint8_t* in = frame_.rgb.data();
            for (size_t i = 0, n = drawn_.size(); i < n; ++i, in += 3) {
                drawn_[i] = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | 0xFF000000u;
            }
            collectChanges(drawn_.data(), shownRgba_.data(), changes_);
            drawn_.swap(shownRgba_);
            indicesValid_ = false;
        }
        if (!changes_.empty()) browser::present(reinterpret_cast<const uint8_t*>(shownRgba_.data()), changes_);
        lastPresentMs_ = now;
    }

    // Where a frame differs from the one shown: one rectangle per band of text rows, so a
    // blinking cursor costs one cell and a tick of play the bands its figures crossed.
    template <typename Pixel>
    static void collectChanges(const Pixel* now, const Pixel* before, std::vector<browser::Rect>& out) {
        constexpr int kBand = 14;
        for (int top = 0; top < kScreenHeight; top += kBand) {
            const int bottom = std::min(top + kBand, kScreenHeight);
            int left = kScreenWidth, right = 0;
            for (int y = top; y < bottom; ++y) {
                const Pixel* a = now + static_cast<size_t>(y) * kScreenWidth;
                const Pixel* b = before + static_cast<size_t>(y) * kScreenWidth;
                if (std::memcmp(a, b, kScreenWidth * sizeof(Pixel)) == 0) continue;
                int x = 0;
                while (x < left && a[x] == b[x]) ++x;
                left = std::min(left, x);
                int end = kScreenWidth;
                while (end > right && a[end - 1] == b[end - 1]) --end;
                right = std::max(right, end);
            }
            if (left < right) out.push_back({left, top, right - left, bottom - top});
        }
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
            keys_.push(*typed);
        }
        takePadKeys();
    }

    // The pads' presses and sticks, typed as keys.
    void takePadKeys() {
        if (!pads_.active()) return;
        padKeys_.clear();
        pads_.poll(keyReading(), padKeys_);
        if (padKeys_.empty()) return;
        if (scripts_.replaying()) quitAsTheGameDoes();
        keys_.type(padKeys_);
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
        while (browser::paused()) browser::waitUntil(browser::monotonicMs() + kIdleKeyWaitMs, true);
        heldMs_ += browser::monotonicMs() - start;
        browser::showPaused(false);
        browser::setAudioResting(!inGraphicsMode());
        if (pads_.active()) pads_.passOver();
    }

    Scripting scripting_;
    ProgramTime time_;
    ScriptFollower scripts_;
    KeyBindings bindings_;  // the game's own steering keys
    WebGamepads pads_;
    std::vector<TypedKey> padKeys_;
    bool pageTypesNames_ = false;  // what the page was last told
    ToneRequests tones_;
    uint32_t postedDivisor_ = 0;
    RgbImage frame_;
    // The frame on the canvas, as RGBA and (after play) as colour indices; a text frame drawn.
    std::vector<uint32_t> shownRgba_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0xFF000000u);
    std::array<uint8_t, kScreenWidth * kScreenHeight> shownIndices_{};
    bool indicesValid_ = false;
    std::vector<uint32_t> drawn_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight);
    std::vector<browser::Rect> changes_;
    Shown shown_;
    Shown drawnAtLastWait_;
    double epochMs_ = 0;
    double lastPresentMs_ = -1000;
    double lastWaitMs_ = 0;
    double busyMs_ = 0;
    bool busySinceWait_ = false;
    double carryMs_ = 0;
    double heldMs_ = 0;  // time held by pauses, all told
};

}  // namespace

std::unique_ptr<Platform> makeWebPlatform(Scripting scripting, FileService* files) {
    return std::make_unique<WebPlatform>(std::move(scripting), files);
}

}  // namespace zm
