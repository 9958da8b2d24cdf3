#pragma once
// The window and what it shows: the window opens at a size that fits the display, and each
// frame is handed to the picture (GPU or CPU, whichever is cheaper here) with the parts of it
// that changed since the last one shown.
#include <SDL.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_picture.h"
#include "platform/sdl/window_place.h"

namespace zm {

class SdlPresenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Opens the window; false with a message when it cannot. Where the options keep the window's
    // place, it opens where it was last (at its last size when no scale is asked for, in full
    // screen when it was), and is kept there again as the presenter closes.
    bool open(const WindowOptions& options, std::string& error);
    SDL_Window* window() const { return window_; }

    // Shows a 640 x 350 frame that differs from the last one shown in the boxes changes
    // (all of it after invalidate()).
    void show(const RgbImage& frame, const std::vector<Box>& changes);
    // The window's contents were lost or its size changed: the next frame is drawn whole.
    void invalidate() { wholeFrame_ = true; }
    bool needsWholeFrame() const { return wholeFrame_; }
    void toggleFullscreen();
    // The options changed in the window: the picture's look (scaler, whole multiples, CRT), the
    // window's size for its scale (out of full screen), full screen or not.
    void setLook(const WindowOptions& options);
    void resize(const WindowOptions& options);
    void setFullscreen(bool fullscreen);
    bool fullscreen() const;
    // The window moved or changed its size: out of full screen that is the place to keep.
    void noteMoved();
    // The display's refresh period, in microseconds.
    int64_t refreshPeriodMicros() const;
    // "renderer" or "surface": how the picture reaches the window.
    const char* pictureKind() const { return picture_ ? picture_->kind() : "none"; }

private:
    // The picture for the look: the GPU's where there is one, unless the environment says otherwise.
    bool makePicture(const PictureLook& look, std::string& error);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPicture> picture_;
    bool wholeFrame_ = true;
    std::string placeFile_;
    WindowPlace windowed_;  // the window's last place out of full screen
};

}  // namespace zm
