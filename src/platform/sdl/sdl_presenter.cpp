#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/framebuffer.h"
#include "platform/sdl/gpu_guess.h"
#include "platform/sdl/image_placement.h"
#include "platform/sdl/window_icon.h"

namespace zm {

namespace {

constexpr int kFallbackRefreshHz = 60;
constexpr WindowSize kSmallestWindow = {kScreenWidth / 2, kScreenHeight / 2};

// The usable area of the display the window opens on (0 x 0 when it is not known).
WindowSize usableArea() {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return {};
    return {r.w, r.h};
}

void setWindowIcon(SDL_Window* window) {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32,
                                           kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // the window manager's own icon then
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

SdlPresenter::~SdlPresenter() {
    picture_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlPresenter::open(const WindowOptions& options, std::string& error) {
    // On X11 draw straight into shared memory when the CPU draws: SDL would otherwise put a GL
    // texture behind the window surface, and every frame would cost a whole-window upload and a
    // software-GL draw.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WindowChoice choice = chooseWindowSize(options.scale, options.squarePixels, options.integerScaling, usableArea());
    if (choice.cutDown) {
        std::fprintf(stderr, "zorblemunk: --scale %d does not fit the display; the window opens at %d x %d\n",
                     options.scale, choice.size.width, choice.size.height);
    }
    Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, choice.size.width,
                               choice.size.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kSmallestWindow.width, kSmallestWindow.height);
    setWindowIcon(window_);

    PictureLook look{options.squarePixels, options.integerScaling, options.scaler, options.crt};
    // The GPU where there is one; ZORBLEMUNK_PRESENTER=renderer or surface takes that path
    // whatever it costs.
    const char* forced = std::getenv("ZORBLEMUNK_PRESENTER");
    std::string wanted = forced ? forced : "";
    std::string whyNot;
    bool tryGpu = wanted == "renderer" || (wanted != "surface" && likelyDrawnByGpu(window_));
    if (tryGpu) picture_ = makeRendererPicture(window_, look, wanted == "renderer", whyNot);
    if (!picture_) picture_ = makeSurfacePicture(window_, look, error);
    return picture_ != nullptr;
}

void SdlPresenter::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    invalidate();
}

int64_t SdlPresenter::refreshPeriodMicros() const {
    SDL_DisplayMode mode{};
    int hz = kFallbackRefreshHz;
    if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    return 1000000 / hz;
}

void SdlPresenter::show(const RgbImage& frame, const std::vector<Box>& changes) {
    if (!wholeFrame_ && changes.empty()) return;
    // A frame that could not be shown is drawn whole next time.
    wholeFrame_ = !picture_->show(frame, changes, wholeFrame_);
}

}  // namespace zm
