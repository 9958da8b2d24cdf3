#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/display/frame_renderer.h"
#include "platform/display/png_file.h"
#include "platform/display/window_layer.h"
#include "platform/local_time.h"
#include "platform/monotonic_clock.h"
#include "platform/plain_file.h"
#include "platform/script/program_time.h"
#include "platform/script/script_follower.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/key_trace.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/screenshots.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_session.h"
#include "platform/sdl/timing_trace.h"
#include "platform/sdl/window_pacing.h"
#include "platform/speaker.h"
#include "platform/user_places.h"

namespace zm {

namespace {

constexpr const char* kPausedTitle = " (paused)";

// Adds the game controller mappings of a file, or says why they cannot be read. SDL names a
// file it cannot open only as "Invalid RWops", and it would wait for ever on a named pipe: the
// file is read here, only when it is one.
void addPadMappings(const std::string& path) {
    std::string bytes;
    std::string why = readPlainFile(path, bytes, std::numeric_limits<size_t>::max());
    if (why.empty() &&
        SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1) < 0) {
        why = SDL_GetError();
    }
    if (!why.empty())
        std::fprintf(stderr, "zorblemunk: cannot read the pad mappings %s: %s\n", path.c_str(), why.c_str());
}

class SdlPlatform final : public Platform {
public:
    SdlPlatform(const WindowOptions& options, SdlScripting scripting, WindowLayerHooks layerHooks)
        : options_(options),
          keepSetting_(std::move(layerHooks.keepSetting)),
          layer_(std::move(layerHooks.facts), layerSettings(options),
                 [this](const std::string& key, const std::string& value) { return applySetting(key, value); }),
          audio_(std::make_unique<SdlAudio>()),
          pacing_(*this, timing_, [this](int ms) { waitForEvent(ms); }),
          pacer_(*this, pacing_, WindowPacing::waits()),
          scripting_(std::move(scripting)),
          scripts_(
              scripting_, time_, *this, [this](const std::vector<TypedKey>& keys) { type(keys, SDL_GetTicks()); },
              [this] { quitNow(); }) {
        text_.setBellHandler([this] {
            audio_->bell();
            if (scripting_.online) scripting_.online->bell(*this, time_.ms());
        });
        scripting_.dumpHooks.writePng = writePng;
    }

    ~SdlPlatform() override {
        if (scripting_.online) scripting_.online->setWake(nullptr);
        audio_.reset();
        presenter_.reset();
        gamepads_.reset();
    }

    bool open(std::string& error) {
        if (!session_.start(error)) return false;
        if (session_.controllers()) {
            // Before the pads present are opened, which happens as their events are handled.
            if (!options_.padMappings.empty()) addPadMappings(options_.padMappings);
            gamepads_ = std::make_unique<GamepadInput>();
        }
        presenter_ = std::make_unique<SdlPresenter>();
        if (!presenter_->open(options_, error)) return false;
        timing_.picture(presenter_->pictureKind());
        SDL_StartTextInput();
        std::string audioError;
        if (!audio_->open(options_.speaker, audioError)) {
            std::fprintf(stderr, "zorblemunk: playing without sound: %s\n", audioError.c_str());
        }
        timing_.audio(audio_->format());
        audio_->setResting(!inGraphicsMode());
        if (scripting_.online) {
            // The network thread ends a wait for events as soon as something came from the far side.
            const uint32_t wakeEvent = SDL_RegisterEvents(1);
            scripting_.online->setWake([wakeEvent] {
                SDL_Event event{};
                event.type = wakeEvent;
                SDL_PushEvent(&event);
            });
        }
        pacing_.setPresenter(*presenter_);
        pacing_.setLayer(layer_);
        followRefreshPeriod();
        pacer_.start();
        return true;
    }

    // The text screens make no sound but the bell: the audio device rests there.
    void onDisplayModeChanged() override { audio_->setResting(!inGraphicsMode()); }

    void sound(int hz) override {
        if (hz > kHighestIgnoredHz) {
            noteBusy();
            toneSounding_ = true;
        } else {
            // A request the speaker ignores (the calibration's 200,000 of them) reads no clock:
            // it only silences a tone if one sounds. What was drawn before it is shown now, as
            // the title page is drawn before the calibration.
            quiet();
            pacer_.showIfDrawn();
        }
        toSpeaker(hz, [&] { return audio_->sound(hz); });
        if (scripting_.online) scripting_.online->speaker(*this, time_.ms(), hz);
    }

    void noSound() override {
        quiet();
        toSpeaker(0, [&] { return audio_->noSound(); });
        if (scripting_.online) scripting_.online->speaker(*this, time_.ms(), std::nullopt);
    }

    void delay(int ms) override {
        TimingTrace::DelayScope traced(timing_, ms, *this);
        noteBusy();
        if (ms > 0) {
            time_.beginDelay(ms);
            scripts_.delayBegun();
        }
        pump();
        if (ms <= 0) return;
        pacer_.delay(ms);
        time_.endDelay();
    }

    TimeOfDay timeOfDay() override {
        noteBusy();
        return scripts_.reading(localTimeOfDay());
    }

protected:
    void pumpEvents() override {
        time_.beginPoll();
        scripts_.polled();
        pump();
        time_.endPoll();
        trace_.seen();
        pacer_.afterPoll();
    }

    void waitForInput() override { pacer_.waitForKey(scripts_.followReplayInKeyWait(monotonicNanos())); }

    void showFatalMessage(const std::string& message) override {
        showMessageBox(BoxKind::error, message, presenter_ ? presenter_->window() : nullptr);
    }

private:
    void noteBusy() {
        noteActivity();
        pacer_.noteBusy();
    }
    // The speaker falls silent: activity only when a tone sounded.
    void quiet() {
        if (toneSounding_) noteBusy();
        toneSounding_ = false;
    }

    // Hands a tone request to the audio device; the timing log has each request that changes
    // the tone (hz 0: off), with the device's clock read around it.
    template <typename Request>
    void toSpeaker(int hz, Request request) {
        const uint64_t framesBefore = timing_.enabled() ? audio_->framesPlayed() : 0;
        if (request()) timing_.tone(hz, framesBefore, audio_->framesPlayed());
    }

    // Frames at most once per refresh of the display the window is on.
    void followRefreshPeriod() { pacer_.setRefreshPeriod(presenter_->refreshPeriodMicros() * 1000); }

    // Waits up to ms for a window event and handles it and any others queued.
    void waitForEvent(int ms) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) handle(event);
        takeQueuedEvents();
    }

    // Handles the events SDL holds already, without asking the window system for more.
    void takeQueuedEvents() {
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
        audio_->settle();
        serveOnline();
        if (quitRequested_) quitNow();
        if (paused() && !holding_) holdWhilePaused();
    }

    // The Pause key, or the window without the keyboard (when that pauses): the game is held
    // inside whatever platform call it made, so its own clock, its state and a recording of it
    // see nothing of the pause. The speaker stops where it is, keys typed meanwhile are not the
    // game's, and the title says so; the window still answers (full screen, screenshots, quit).
    // The layer holds the game as a pause does; a guest's layer holds nothing, the game being the
    // host's, but its keys are still the layer's.
    bool paused() const { return options_.pauses && (pausedByKey_ || pausedByFocus_ || layer_.isOpen()); }
    void holdWhilePaused() {
        holding_ = true;
        audio_->pause(true);
        SDL_Window* window = presenter_ ? presenter_->window() : nullptr;
        if (window) SDL_SetWindowTitle(window, (std::string(SDL_GetWindowTitle(window)) + kPausedTitle).c_str());
        const int64_t start = monotonicNanos();
        while (paused() && !quitRequested_) pacer_.waitForKey();
        pacer_.stoodStill(monotonicNanos() - start);
        // The title as it is now, without the mark: online play may have named a guest meanwhile.
        if (window) {
            std::string now = SDL_GetWindowTitle(window);
            if (now.ends_with(kPausedTitle)) now.resize(now.size() - std::string_view(kPausedTitle).size());
            SDL_SetWindowTitle(window, now.c_str());
        }
        audio_->pause(false);
        holding_ = false;
    }

    // Online play: the far side's keys go into the buffer as typed here (and recorded so), and
    // it is shown what changed.
    void serveOnline() {
        OnlineLink* link = scripting_.online;
        if (!link) return;
        onlineKeys_.clear();
        link->takeKeys(*this, onlineKeys_);
        if (!onlineKeys_.empty()) type(onlineKeys_, SDL_GetTicks());
        link->showing(*this, time_.shownSinceMs());
        if (std::optional<std::string> title = link->takeTitle(); title && presenter_) {
            SDL_SetWindowTitle(presenter_->window(), (*title + (holding_ ? kPausedTitle : "")).c_str());
        }
    }

    // Handles every waiting window event; a quit request ends the program here.
    void pump() {
        SDL_PumpEvents();
        takeQueuedEvents();
    }

    [[noreturn]] void quitNow() {
        quitRequested_ = false;
        scripts_.recordQuit();
        quitAsTheGameDoes();
    }

    // The speaker stops; the far side of online play is told nothing, as the session ends.
    void silenceAtQuit() override {
        toSpeaker(0, [&] { return audio_->noSound(); });
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:  // the window closed, or Ctrl+C or SIGTERM (SDL turns both into this)
                quitRequested_ = true;
                break;
            case SDL_KEYDOWN: {
                if (layerTakes(event.key)) break;
                WindowKey windowKey = WindowKey::none;
                typed_.clear();
                translateKeyDown(event.key, keyReading(), options_.keys, typed_, windowKey);
                if (endsReplay(!typed_.empty())) break;
                type(typed_, event.key.timestamp);
                if (windowKey == WindowKey::pause) pausedByKey_ = !pausedByKey_;
                if (windowKey == WindowKey::toggleFullscreen) presenter_->toggleFullscreen();
                if (windowKey == WindowKey::screenshot) saveScreenshot(ShotKind::asSeen);
                if (windowKey == WindowKey::rawScreenshot) saveScreenshot(ShotKind::raw);
                break;
            }
            case SDL_TEXTINPUT:
                if (layer_.isOpen()) break;
                typed_.clear();
                translateText(event.text.text, keyReading(), typed_);
                if (endsReplay(!typed_.empty())) break;
                type(typed_, event.text.timestamp);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    presenter_->invalidate();
                }
                if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    presenter_->noteMoved();
                }
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pauseWhenUnfocused) {
                    pausedByFocus_ = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) pausedByFocus_ = false;
                if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    followRefreshPeriod();
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (padOpensLayer(event.cbutton)) break;
                [[fallthrough]];
            default:
                typed_.clear();
                if (gamepads_ && gamepads_->handle(event, keyReading(), typed_) && !endsReplay(!typed_.empty())) {
                    type(typed_, event.common.timestamp);
                }
                break;
        }
    }

    // Into the keyboard buffer; what does not fit is lost, as on the PC.
    void type(const std::vector<TypedKey>& keys, uint32_t eventMs) {
        if (paused()) return;
        scripts_.recordKeys(keys);
        const size_t kept = keys_.type(keys);
        for (size_t i = 0; i < kept; ++i) trace_.taken(keys[i].ch, keys[i].code, eventMs);
    }

    // During a replay a key the game would get ends it, as the game's own quit.
    bool endsReplay(bool keyForGame) {
        if (!scripts_.replaying() || !keyForGame) return false;
        quitRequested_ = true;
        return true;
    }

    void saveScreenshot(ShotKind kind) {
        RgbImage image;
        renderDisplay(*this, pacer_.cursorLit(), image);
        std::string error;
        std::string name =
            zm::saveScreenshot(image, kind, options_.squarePixels, userPlaces().screenshotsFolder, error);
        if (!name.empty()) {
            std::fprintf(stderr, "zorblemunk: screenshot saved as %s\n", name.c_str());
            const size_t slash = name.rfind('/');
            layer_.notice("Screenshot saved: " + name.substr(slash == std::string::npos ? 0 : slash + 1),
                          monotonicNanos());
        } else {
            std::fprintf(stderr, "zorblemunk: cannot save the screenshot: %s\n", error.c_str());
            layer_.notice("Cannot save the screenshot: " + error, monotonicNanos());
        }
    }

    // The options the layer changes, as they are now.
    static std::vector<LayerSetting> layerSettings(const WindowOptions& o) {
        const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
        const std::vector<std::string> flags = {"false", "true"};
        return {
            {"scale",
             "Window size, x 640 x 480",
             {"1", "2", "3", "4"},
             o.scale > 0 ? std::to_string(o.scale) : "as fits"},
            {"fullscreen", "Full screen", flags, flag(o.fullscreen)},
            {"scaler", "Scaler", {"sharp", "pixel", "smooth"}, scalerName(o.scaler)},
            {"integer-scaling", "Whole multiples only", flags, flag(o.integerScaling)},
            {"crt", "Scanlines and glow", flags, flag(o.crt)},
            {"volume",
             "Volume",
             {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"},
             std::to_string(o.speaker.volume)},
            {"speaker-filter", "The speaker in its case", {"on", "off"}, o.speaker.filter ? "on" : "off"},
            {"pause-when-unfocused", "Pause without the keyboard", {"on", "off"}, o.pauseWhenUnfocused ? "on" : "off"},
            {"player1-keys", "Player 1's keys", {}, KeyBindings::describe(o.keys.steering(1))},
            {"player2-keys", "Player 2's keys", {}, KeyBindings::describe(o.keys.steering(2))},
        };
    }
    static std::string scalerName(Scaler scaler) {
        switch (scaler) {
            case Scaler::pixel: return "pixel";
            case Scaler::smooth: return "smooth";
            default: return "sharp";
        }
    }

    // A setting changed in the layer: taken at once, then kept in the settings file. "" when
    // taken; why not otherwise (keys that clash are refused as on the command line). A file that
    // cannot be written leaves the change for this run, and says so.
    std::string applySetting(const std::string& key, const std::string& value) {
        WindowOptions changed = options_;
        if (key == "scale") {
            changed.scale = std::stoi(value);
        } else if (key == "fullscreen") {
            changed.fullscreen = value == "true";
        } else if (key == "scaler") {
            changed.scaler = value == "pixel" ? Scaler::pixel : value == "smooth" ? Scaler::smooth : Scaler::sharp;
        } else if (key == "integer-scaling") {
            changed.integerScaling = value == "true";
        } else if (key == "crt") {
            changed.crt = value == "true";
        } else if (key == "volume") {
            changed.speaker.volume = std::stoi(value);
        } else if (key == "speaker-filter") {
            changed.speaker.filter = value == "on";
        } else if (key == "pause-when-unfocused") {
            changed.pauseWhenUnfocused = value == "on";
        } else if (key == "player1-keys" || key == "player2-keys") {
            std::string error;
            std::optional<KeyBindings::Steering> keys = KeyBindings::parse(value, error);
            if (!keys) return error;
            changed.keys.bind(key == "player1-keys" ? 1 : 2, std::move(*keys));
            if (std::string clash = changed.keys.clash(); !clash.empty()) return "The keys clash: " + clash;
        } else {
            return "No such setting: " + key;
        }
        const bool look = changed.scaler != options_.scaler || changed.integerScaling != options_.integerScaling ||
                          changed.crt != options_.crt;
        const bool size = changed.scale != options_.scale;
        const bool full = changed.fullscreen != options_.fullscreen;
        const bool sound =
            changed.speaker.volume != options_.speaker.volume || changed.speaker.filter != options_.speaker.filter;
        options_ = changed;
        if (look) presenter_->setLook(options_);
        if (size) presenter_->resize(options_);
        if (full) presenter_->setFullscreen(options_.fullscreen);
        if (sound) audio_->setOptions(options_.speaker);
        if (keepSetting_) {
            if (std::string why = keepSetting_(key, value); !why.empty()) layer_.notice(why, monotonicNanos());
        }
        return {};
    }

    // F1 opens the layer; while it is open every key is its own but the window's (full screen,
    // screenshots), and Escape or F1 closes it.
    bool layerTakes(const SDL_KeyboardEvent& key) {
        const SDL_Scancode sc = key.keysym.scancode;
        if (!layer_.isOpen()) {
            if (sc != SDL_SCANCODE_F1) return false;
            if (!key.repeat) openLayer();
            return true;
        }
        using K = LayerInput::Kind;
        LayerInput input{K::key, static_cast<uint16_t>(sc)};
        if (!layer_.bindingKeys()) {
            switch (sc) {
                case SDL_SCANCODE_ESCAPE:
                case SDL_SCANCODE_F1: input.kind = K::close; break;
                case SDL_SCANCODE_UP: input.kind = K::up; break;
                case SDL_SCANCODE_DOWN: input.kind = K::down; break;
                case SDL_SCANCODE_LEFT: input.kind = K::left; break;
                case SDL_SCANCODE_RIGHT: input.kind = K::right; break;
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                    if (key.keysym.mod & KMOD_ALT) return false;  // full screen
                    input.kind = K::enter;
                    break;
                case SDL_SCANCODE_TAB:
                    input.kind = (key.keysym.mod & KMOD_SHIFT) ? K::previousPage : K::nextPage;
                    break;
                default: return false;  // the window's keys work on; the others are nobody's
            }
        } else if (sc == SDL_SCANCODE_ESCAPE) {
            input.kind = K::close;
        }
        layer_.press(input, monotonicNanos());
        return true;
    }

    // A pad's Guide button, or Back with Start, opens the layer; while it is open the pad's
    // cross moves in it, A changes and B closes it.
    bool padOpensLayer(const SDL_ControllerButtonEvent& button) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(button.which);
        const auto held = [pad](SDL_GameControllerButton b) { return pad && SDL_GameControllerGetButton(pad, b); };
        const bool opens = button.button == SDL_CONTROLLER_BUTTON_GUIDE ||
                           (button.button == SDL_CONTROLLER_BUTTON_START && held(SDL_CONTROLLER_BUTTON_BACK)) ||
                           (button.button == SDL_CONTROLLER_BUTTON_BACK && held(SDL_CONTROLLER_BUTTON_START));
        if (!layer_.isOpen()) {
            if (opens) openLayer();
            return opens;
        }
        using K = LayerInput::Kind;
        K kind = K::key;
        switch (button.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: kind = K::up; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: kind = K::down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: kind = K::left; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: kind = K::right; break;
            case SDL_CONTROLLER_BUTTON_A: kind = K::enter; break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: kind = K::nextPage; break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: kind = K::previousPage; break;
            default: kind = opens || button.button == SDL_CONTROLLER_BUTTON_B ? K::close : K::key; break;
        }
        if (kind != K::key && !layer_.bindingKeys()) layer_.press({kind, 0}, monotonicNanos());
        return true;
    }

    // The options page shows full screen as the window is now (F11 may have changed it).
    void openLayer() {
        options_.fullscreen = presenter_->fullscreen();
        layer_.setValue("fullscreen", options_.fullscreen ? "true" : "false");
        layer_.open(keyReading(), options_.keys);
    }

    SdlSession session_;  // SDL itself: shut down last
    WindowOptions options_;
    std::function<std::string(const std::string&, const std::string&)> keepSetting_;
    WindowLayer layer_;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<SdlPresenter> presenter_;
    std::unique_ptr<GamepadInput> gamepads_;
    KeyTrace trace_;
    TimingTrace timing_;
    WindowPacing pacing_;
    FramePacer pacer_;
    std::vector<TypedKey> typed_;
    std::vector<TypedKey> onlineKeys_;
    bool quitRequested_ = false;
    bool pausedByKey_ = false;
    bool pausedByFocus_ = false;
    bool holding_ = false;  // inside holdWhilePaused
    bool toneSounding_ = false;
    SdlScripting scripting_;
    ProgramTime time_;
    ScriptFollower scripts_;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, std::string& error) {
    return makeSdlPlatform(options, SdlScripting{}, error);
}

std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, SdlScripting scripting, std::string& error) {
    return makeSdlPlatform(options, std::move(scripting), WindowLayerHooks{}, error);
}

std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, SdlScripting scripting, WindowLayerHooks layer,
                                          std::string& error) {
    auto platform = std::make_unique<SdlPlatform>(options, std::move(scripting), std::move(layer));
    if (!platform->open(error)) return nullptr;
    return platform;
}

}  // namespace zm
