#include "platform/web/web_platform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/display/window_layer.h"
#include "platform/input/key_bindings.h"
#include "platform/input/key_positions.h"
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

// The settings the page's layer changes, in the order it shows them.
struct PageSetting {
    const char* key;
    const char* label;
    std::vector<std::string> values;  // empty: steering keys
};
const std::vector<PageSetting>& pageSettingList() {
    static const std::vector<PageSetting> list = {
        {"sound", "Sound in this page", {"on", "off"}},
        {"volume", "Volume", {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        {"speaker-filter", "The speaker in its case", {"on", "off"}},
        {"pause-when-unfocused", "Pause without the keyboard", {"on", "off"}},
        {"player1-keys", "Player 1's keys", {}},
        {"player2-keys", "Player 2's keys", {}},
    };
    return list;
}

constexpr int64_t toNs(double ms) { return static_cast<int64_t>(ms * 1e6); }
constexpr double toMs(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The page's waits end on time themselves (a timer, then message turns): a delay needs no
// precise sleep at its end.
constexpr PacerWaits kPageWaits{.idleKeyWaitNs = toNs(kIdleKeyWaitMs), .longestBusyNs = toNs(kLongestBusyMs)};

// The frame pacer's hooks are the page's: the browser's clock, waits that give the page back to
// the browser and take in its keys and pads, and the canvas.
class WebPlatform final : public Platform, private PacerHooks {
public:
    WebPlatform(Scripting scripting, FileService* files, TableCheck checkTable, LayerFacts facts)
        : scripting_(std::move(scripting)),
          checkTable_(std::move(checkTable)),
          layer_(
              std::move(facts), layerSettings(),
              [this](const std::string& key, const std::string& value) { return applySetting(key, value); },
              WindowLayer::Host::page),
          scripts_(
              scripting_, time_, *this, [this](const std::vector<TypedKey>& keys) { typeKeys(keys); },
              [this] { quitAsTheGameDoes(); }),
          pacer_(*this, *this, kPageWaits) {
        setFileService(files);
        text_.setBellHandler([] { browser::ringBell(); });
        takeStoredKeys();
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

    void show(bool cursorLit) override {
        const int64_t now = nowNs();
        layerShown_ = layer_.showsAt(now);
        layerGeneration_ = layer_.generation();
        canvas_.show(*this, cursorLit, layer_, now);
    }

    bool needsWholeFrame() const override { return layerChanged(toNs(browser::monotonicMs())); }

    // Whether the layer shows otherwise than in the frame shown last.
    bool layerChanged(int64_t now) const {
        return layer_.showsAt(now) != layerShown_ || (layerShown_ && layer_.generation() != layerGeneration_);
    }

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
        if (held()) holdWhilePaused();
        if (typingName() != pageTypesNames_) {
            pageTypesNames_ = typingName();
            browser::setTypingNames(pageTypesNames_);
        }
        browser::DomKey press;
        while (browser::takeKey(press)) {
            if (layerTakes(press)) {
                if (layer_.isOpen()) holdWhilePaused();
                continue;
            }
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

    // The Pause key, the page hidden or without the keyboard, or the layer open: the game is held
    // inside the platform call it made, so its own clock and state see nothing of the pause; the
    // speaker rests, the page's title says so, and keys typed meanwhile are not the game's (but
    // the layer's while it is open).
    bool held() const { return browser::paused() || layer_.isOpen(); }
    void holdWhilePaused() {
        browser::showPaused(true);
        const double start = browser::monotonicMs();
        while (held()) {
            showLayerIfChanged();
            const double now = browser::monotonicMs();
            browser::waitUntil(std::min(now + kIdleKeyWaitMs, toMs(layer_.nextChangeNs(toNs(now)))), true);
            browser::DomKey press;
            while (browser::takeKey(press)) layerTakes(press);
            answerPage();
        }
        showLayerIfChanged();
        pacer_.stoodStill(toNs(browser::monotonicMs() - start));
        browser::showPaused(false);
        browser::setAudioResting(!inGraphicsMode());
        if (pads_.active()) pads_.passOver();
    }

    // The layer's settings, their values read as it opens.
    static std::vector<LayerSetting> layerSettings() {
        std::vector<LayerSetting> settings;
        for (const PageSetting& s : pageSettingList()) settings.push_back({s.key, s.label, s.values, ""});
        return settings;
    }

    void showLayerIfChanged() {
        if (layerChanged(nowNs())) show(pacer_.cursorLit());
    }

    // F1 opens the layer (the page's Help button types it too); while it is open every key is its
    // own, and Escape or F1 closes it. False for a key that is the game's.
    bool layerTakes(const browser::DomKey& press) {
        const std::string& code = press.code.empty() ? press.key : press.code;
        if (!layer_.isOpen()) {
            if (code != "F1") return false;
            openLayer();
            return true;
        }
        using K = LayerInput::Kind;
        const KeyPosition* position = press.code.empty() ? nullptr : positionOfCode(press.code);
        LayerInput input{K::key, position ? position->usage : uint16_t{0}};
        if (!layer_.bindingKeys()) {
            if (code == "Escape" || code == "F1") input.kind = K::close;
            if (code == "ArrowUp") input.kind = K::up;
            if (code == "ArrowDown") input.kind = K::down;
            if (code == "ArrowLeft") input.kind = K::left;
            if (code == "ArrowRight") input.kind = K::right;
            if (code == "Enter" || code == "NumpadEnter") input.kind = K::enter;
            if (code == "Tab") input.kind = press.shift ? K::previousPage : K::nextPage;
        } else if (code == "Escape") {
            input.kind = K::close;
        }
        if (!press.text.empty()) return true;  // text of a key already taken
        layer_.press(input, nowNs());
        if (!layer_.isOpen()) browser::showLayer(false);
        return true;
    }

    // The options page shows the settings as the page keeps them now (its Sound button may have
    // changed one).
    void openLayer() {
        std::istringstream lines(browser::pageSettings());
        std::string line;
        while (std::getline(lines, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) layer_.setValue(line.substr(0, tab), line.substr(tab + 1));
        }
        layer_.setValue("player1-keys", KeyBindings::describe(bindings_.steering(1)));
        layer_.setValue("player2-keys", KeyBindings::describe(bindings_.steering(2)));
        layer_.open(keyReading(), bindings_);
        browser::showLayer(true);
    }

    // A setting changed in the layer: the players' keys are taken here (keys that clash are
    // refused), the others by the page; then kept in the page's storage. A setting the page
    // cannot keep lasts while it is open, and the layer says so.
    std::string applySetting(const std::string& key, const std::string& value) {
        if (key == "player1-keys" || key == "player2-keys") {
            std::string error;
            std::optional<KeyBindings::Steering> keys = KeyBindings::parse(value, error);
            if (!keys) return error;
            KeyBindings changed = bindings_;
            changed.bind(key == "player1-keys" ? 1 : 2, std::move(*keys));
            if (std::string clash = changed.clash(); !clash.empty()) return "The keys clash: " + clash;
            bindings_ = changed;
            showSteering();
        }
        if (std::string why = browser::keepSetting(key, value); !why.empty()) layer_.notice(why, nowNs());
        return {};
    }

    // The players' keys as the page keeps them; keys that no longer parse, or clash, are left
    // for the game's own.
    void takeStoredKeys() {
        std::istringstream lines(browser::pageSettings());
        std::string line;
        KeyBindings stored;
        while (std::getline(lines, line)) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            const std::string key = line.substr(0, tab);
            if (key != "player1-keys" && key != "player2-keys") continue;
            std::string error;
            if (std::optional<KeyBindings::Steering> keys = KeyBindings::parse(line.substr(tab + 1), error)) {
                stored.bind(key == "player1-keys" ? 1 : 2, std::move(*keys));
            }
        }
        if (stored.clash().empty()) bindings_ = stored;
        showSteering();
    }

    // Each touch pad types its player's first key of each direction.
    void showSteering() {
        for (int player = 1; player <= 2; ++player) {
            std::vector<std::string> codes;
            for (const auto& keys : bindings_.steering(player)) {
                const KeyPosition* position = keys.empty() ? nullptr : positionOfUsage(keys.front());
                codes.emplace_back(position ? position->code : "");
            }
            browser::setSteering(player, codes);
        }
    }

    Scripting scripting_;
    TableCheck checkTable_;
    WindowLayer layer_;
    bool layerShown_ = false;       // in the frame shown last
    uint64_t layerGeneration_ = 0;  // of what the layer showed then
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

std::unique_ptr<Platform> makeWebPlatform(Scripting scripting, FileService* files, TableCheck checkTable,
                                          LayerFacts facts) {
    return std::make_unique<WebPlatform>(std::move(scripting), files, std::move(checkTable), std::move(facts));
}

}  // namespace zm
