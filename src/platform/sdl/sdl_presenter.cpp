#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// Whether a window at place would show on one of the displays (a display unplugged since, or
// a smaller desktop, would leave it out of sight).
bool onSomeDisplay(const WindowPlace& place) {
    const SDL_Rect window{place.x, place.y, place.width, place.height};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect display{}, common{};
        if (SDL_GetDisplayBounds(i, &display) == 0 && SDL_IntersectRect(&window, &display, &common) &&
            common.w >= kSmallestWindow.width / 2 && common.h >= kSmallestWindow.height / 2) {
            return true;
        }
    }
    return false;
}

}  // namespace

SdlPresenter::~SdlPresenter() {
    picture_.reset();
    if (window_) {
        if (!placeFile_.empty()) {
            WindowPlace kept = windowed_;
            kept.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
            if (int error = writeWindowPlace(placeFile_, kept); error != 0) {
                std::fprintf(stderr, "zorblemunk: cannot keep the window's place in %s: %s\n", placeFile_.c_str(),
                             std::strerror(error));
            }
        }
        SDL_DestroyWindow(window_);
    }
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
    placeFile_ = options.placeFile;
    std::optional<WindowPlace> last = placeFile_.empty() ? std::nullopt : readWindowPlace(placeFile_);
    if (last && (last->width < kSmallestWindow.width || last->height < kSmallestWindow.height)) last.reset();
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    bool fullscreen = options.fullscreen;
    if (last) {
        // A scale asked for sizes the window; otherwise it comes back as it was.
        if (options.scale == 0) choice.size = {last->width, last->height};
        WindowPlace there = *last;
        there.width = choice.size.width;
        there.height = choice.size.height;
        if (onSomeDisplay(there)) {
            x = last->x;
            y = last->y;
        }
        fullscreen = fullscreen || last->fullscreen;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, choice.size.width, choice.size.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    // In full screen the window's own place is the one it opened with.
    windowed_ = {x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, choice.size.width,
                 choice.size.height, false};
    noteMoved();
    SDL_SetWindowMinimumSize(window_, kSmallestWindow.width, kSmallestWindow.height);
    setWindowIcon(window_);

    return makePicture({options.squarePixels, options.integerScaling, options.scaler, options.crt}, error);
}

bool SdlPresenter::makePicture(const PictureLook& look, std::string& error) {
    // The GPU where there is one; ZORBLEMUNK_PRESENTER=renderer or surface takes that path
    // whatever it costs.
    const char* forced = std::getenv("ZORBLEMUNK_PRESENTER");
    std::string wanted = forced ? forced : "";
    std::string whyNot;
    bool tryGpu = wanted == "renderer" || (wanted != "surface" && likelyDrawnByGpu(window_));
    if (tryGpu) picture_ = makeRendererPicture(window_, look, wanted == "renderer", whyNot);
    if (!picture_) picture_ = makeSurfacePicture(window_, look, error);
    invalidate();
    return picture_ != nullptr;
}

void SdlPresenter::setLook(const WindowOptions& options) {
    picture_.reset();  // the window has one renderer or surface at a time
    std::string error;
    if (!makePicture({options.squarePixels, options.integerScaling, options.scaler, options.crt}, error)) {
        std::fprintf(stderr, "zorblemunk: cannot show the picture so: %s\n", error.c_str());
    }
}

void SdlPresenter::resize(const WindowOptions& options) {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
    const WindowChoice choice =
        chooseWindowSize(options.scale, options.squarePixels, options.integerScaling, usableArea());
    SDL_SetWindowSize(window_, choice.size.width, choice.size.height);
    // A window grown past the edge of its display moves back onto it.
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        const int fitX = std::max(usable.x, std::min(x, usable.x + usable.w - choice.size.width));
        const int fitY = std::max(usable.y, std::min(y, usable.y + usable.h - choice.size.height));
        if (fitX != x || fitY != y) SDL_SetWindowPosition(window_, fitX, fitY);
    }
    invalidate();
}

void SdlPresenter::setFullscreen(bool fullscreen) {
    if (this->fullscreen() != fullscreen) toggleFullscreen();
}

bool SdlPresenter::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlPresenter::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    invalidate();
}

void SdlPresenter::noteMoved() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

int64_t SdlPresenter::refreshPeriodMicros() const {
    SDL_DisplayMode mode{};
    int hz = kFallbackRefreshHz;
    if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    return 1000000 / hz;
}

void SdlPresenter::show(const RgbImage& frame, const std::vector<Box>& changes) {
    if (!picture_ || (!wholeFrame_ && changes.empty())) return;
    // A frame that could not be shown is drawn whole next time.
    wholeFrame_ = !picture_->show(frame, changes, wholeFrame_);
}

}  // namespace zm
