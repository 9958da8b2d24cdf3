#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/framebuffer.h"

namespace zm {

namespace {

constexpr int kFallbackRefreshHz = 60;

// The first destination pixel of source pixel v, when src pixels spread over dst pixels.
int firstDestinationOf(int v, int dst, int src) {
    return static_cast<int>((static_cast<long long>(v) * dst + src - 1) / src);
}

uint32_t channel(uint8_t value, Uint8 loss, Uint8 shift) { return static_cast<uint32_t>(value >> loss) << shift; }

}  // namespace

SdlPresenter::~SdlPresenter() {
    if (canvas_) SDL_FreeSurface(canvas_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlPresenter::open(const SdlOptions& options, std::string& error) {
    squarePixels_ = options.squarePixels;
    integerScaling_ = options.integerScaling;
    // On X11 draw straight into shared memory: SDL would otherwise put a GL texture behind the
    // window surface, and every frame would cost a whole-window upload and a software-GL draw.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WindowSize size = defaultWindowSize(options.scale, options.squarePixels, options.integerScaling);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ =
        SDL_CreateWindow("ZORBLEMUNK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
    if (!prepareTarget()) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    return true;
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

bool SdlPresenter::prepareTarget() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    target_ = surface_;
    if (surface_->format->BytesPerPixel != 4) {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth_, surfaceHeight_, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!canvas_) return false;
        target_ = canvas_;
    }
    place_ = placeImage(surfaceWidth_, surfaceHeight_, squarePixels_, integerScaling_);
    sourceColumn_.resize(static_cast<size_t>(place_.width));
    for (int d = 0; d < place_.width; ++d)
        sourceColumn_[static_cast<size_t>(d)] =
            static_cast<int>(static_cast<long long>(d) * kScreenWidth / place_.width);
    sourceRow_.resize(static_cast<size_t>(place_.height));
    for (int d = 0; d < place_.height; ++d)
        sourceRow_[static_cast<size_t>(d)] =
            static_cast<int>(static_cast<long long>(d) * kScreenHeight / place_.height);
    line_.assign(kScreenWidth, 0);
    wholeFrame_ = true;
    return true;
}

uint32_t SdlPresenter::nativePixel(const uint8_t* rgb) const {
    const SDL_PixelFormat* f = target_->format;
    return channel(rgb[0], f->Rloss, f->Rshift) | channel(rgb[1], f->Gloss, f->Gshift) |
           channel(rgb[2], f->Bloss, f->Bshift) | f->Amask;
}

void SdlPresenter::collectChanges(const RgbImage& frame, std::vector<Rect>& out) const {
    out.clear();
    const size_t rowBytes = static_cast<size_t>(kScreenWidth) * 3;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* now = frame.rgb.data() + static_cast<size_t>(y) * rowBytes;
        const uint8_t* was = shown_.rgb.data() + static_cast<size_t>(y) * rowBytes;
        if (std::memcmp(now, was, rowBytes) == 0) continue;
        int x0 = 0, x1 = kScreenWidth;
        while (std::memcmp(now + x0 * 3, was + x0 * 3, 3) == 0) ++x0;
        while (std::memcmp(now + (x1 - 1) * 3, was + (x1 - 1) * 3, 3) == 0) --x1;
        // Rows that change next to each other become one rectangle.
        if (!out.empty() && out.back().y1 == y) {
            Rect& r = out.back();
            r.x0 = std::min(r.x0, x0);
            r.x1 = std::max(r.x1, x1);
            r.y1 = y + 1;
        } else {
            out.push_back({x0, y, x1, y + 1});
        }
    }
}

SDL_Rect SdlPresenter::destinationOf(const Rect& r) const {
    int dx0 = firstDestinationOf(r.x0, place_.width, kScreenWidth);
    int dx1 = firstDestinationOf(r.x1, place_.width, kScreenWidth);
    int dy0 = firstDestinationOf(r.y0, place_.height, kScreenHeight);
    int dy1 = firstDestinationOf(r.y1, place_.height, kScreenHeight);
    return {place_.x + dx0, place_.y + dy0, dx1 - dx0, dy1 - dy0};
}

void SdlPresenter::drawRect(const RgbImage& frame, const Rect& rect) {
    SDL_Rect dst = destinationOf(rect);
    if (dst.w <= 0 || dst.h <= 0) return;
    auto* pixels = static_cast<uint8_t*>(target_->pixels);
    const int pitch = target_->pitch;
    int convertedRow = -1;
    for (int dy = dst.y - place_.y; dy < dst.y - place_.y + dst.h; ++dy) {
        int sy = sourceRow_[static_cast<size_t>(dy)];
        auto* out =
            reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(place_.y + dy) * static_cast<size_t>(pitch)) +
            dst.x;
        if (sy == convertedRow) {
            // A source row shown on several window rows: copy the one just drawn.
            std::memcpy(out, reinterpret_cast<uint8_t*>(out) - pitch, static_cast<size_t>(dst.w) * 4);
            continue;
        }
        const uint8_t* src = frame.rgb.data() + static_cast<size_t>(sy) * kScreenWidth * 3;
        for (int x = rect.x0; x < rect.x1; ++x) line_[static_cast<size_t>(x)] = nativePixel(src + x * 3);
        const int* columns = sourceColumn_.data() + (dst.x - place_.x);
        for (int dx = 0; dx < dst.w; ++dx) out[dx] = line_[static_cast<size_t>(columns[dx])];
        convertedRow = sy;
    }
}

void SdlPresenter::show(RgbImage& frame) {
    if (!prepareTarget()) return;
    bool whole = wholeFrame_ || shown_.rgb.size() != frame.rgb.size();
    if (whole) {
        changes_.assign(1, {0, 0, kScreenWidth, kScreenHeight});
    } else {
        collectChanges(frame, changes_);
        if (changes_.empty()) return;
    }
    if (whole) SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));  // the bars
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) return;
    updates_.clear();
    for (const Rect& r : changes_) {
        drawRect(frame, r);
        updates_.push_back(destinationOf(r));
    }
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    if (whole) updates_.assign(1, {0, 0, surfaceWidth_, surfaceHeight_});
    if (canvas_) {
        for (SDL_Rect r : updates_) SDL_BlitSurface(canvas_, &r, surface_, &r);
    }
    if (SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size())) != 0) {
        wholeFrame_ = true;  // try again in full next time
        return;
    }
    std::swap(shown_, frame);
    wholeFrame_ = false;
}

}  // namespace zm
