#pragma once
// The window and what it shows. The image is scaled by whole source pixels (nearest) into
// the window's own surface and only the parts that changed since the last frame are drawn
// and sent to the display: a blinking cursor costs a few hundred pixels, not a full frame,
// which keeps the idle program nearly free even where there is no GPU.
#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_renderer.h"
#include "platform/sdl/image_placement.h"
#include "platform/sdl/sdl_platform.h"

namespace zm {

class SdlPresenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Opens the window; false with a message when it cannot.
    bool open(const SdlOptions& options, std::string& error);
    SDL_Window* window() const { return window_; }

    // Shows a 640 x 350 frame. The frame is kept as the one shown, and frame gets back
    // an earlier image's buffer to render the next one into.
    void show(RgbImage& frame);
    // The window's contents were lost or its size changed: the next frame is drawn whole.
    void invalidate() { wholeFrame_ = true; }
    bool needsWholeFrame() const { return wholeFrame_; }
    void toggleFullscreen();
    // The display's refresh period, in microseconds.
    int64_t refreshPeriodMicros() const;

private:
    struct Rect {
        int x0, y0, x1, y1;  // source pixels, half-open
    };
    bool prepareTarget();
    void collectChanges(const RgbImage& frame, std::vector<Rect>& out) const;
    void drawRect(const RgbImage& frame, const Rect& rect);
    SDL_Rect destinationOf(const Rect& rect) const;
    uint32_t nativePixel(const uint8_t* rgb) const;

    SDL_Window* window_ = nullptr;
    bool squarePixels_ = false;
    bool integerScaling_ = false;

    SDL_Surface* surface_ = nullptr;  // the window's surface as last seen
    SDL_Surface* canvas_ = nullptr;   // a 32-bit drawing surface when the window's is not
    SDL_Surface* target_ = nullptr;   // where we draw: surface_ or canvas_
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    ImagePlacement place_;
    std::vector<int> sourceColumn_;  // per destination column of the image
    std::vector<int> sourceRow_;     // per destination row of the image
    std::vector<uint32_t> line_;     // one source row in the target's pixel format

    RgbImage shown_;
    bool wholeFrame_ = true;
    std::vector<Rect> changes_;
    std::vector<SDL_Rect> updates_;
};

}  // namespace zm
