#pragma once
// How the window waits and shows frames for the frame pacer: in SDL's event wait, which has whole
// milliseconds, then a precise sleep on the monotonic clock for the end of a delay; frames go to the
// presenter as the changes drawn since the last one, with the window's layer drawn over them.
#include <cstdint>
#include <functional>

#include "platform/display/frame_pacer.h"
#include "platform/display/frame_renderer.h"
#include "platform/display/window_layer.h"

namespace zm {

class Platform;
class SdlPresenter;
class TimingTrace;

class WindowPacing final : public PacerHooks {
public:
    // waitForEvent(ms) waits up to ms for a window event and handles it and any others queued.
    WindowPacing(Platform& platform, TimingTrace& timing, std::function<void(int ms)> waitForEvent);

    // The waits of the window: SDL's event wait wakes for every event the program needs but the
    // audio device's rest after a bell, so an idle key wait may be long; it has whole milliseconds,
    // so a delay ends in a precise sleep.
    static PacerWaits waits();

    // Frames go to the presenter from now on.
    void setPresenter(SdlPresenter& presenter) { presenter_ = &presenter; }
    // What the window draws over the game's picture, from now on; never in the picture itself.
    void setLayer(const WindowLayer& layer) { layer_ = &layer; }

    int64_t nowNs() override;
    void waitUntil(int64_t nowNs, int64_t untilNs, Wait wait) override;
    void sleepUntil(int64_t untilNs) override;
    void show(bool cursorLit) override;
    bool needsWholeFrame() const override;
    void frameShown(int64_t atNs) override;

private:
    // Whether the layer shows otherwise than in the frame shown last.
    bool layerChanged(int64_t nowNs) const;

    Platform& platform_;
    TimingTrace& timing_;
    std::function<void(int)> waitForEvent_;
    SdlPresenter* presenter_ = nullptr;
    FrameUpdater frame_;
    const WindowLayer* layer_ = nullptr;
    RgbImage composed_;             // the game's frame with the layer over it
    bool layerShown_ = false;       // in the frame shown last
    uint64_t layerGeneration_ = 0;  // of what the layer showed then
};

}  // namespace zm
