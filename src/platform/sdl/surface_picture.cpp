// The picture drawn by the CPU straight into the window's surface (shared memory on X11), only
// the window pixels that show a changed source pixel: a blinking cursor costs a few hundred
// pixels, which keeps the idle program nearly free even where there is no GPU.
#include "platform/framebuffer.h"
#include "platform/sdl/window_picture.h"

namespace zm {

namespace {

class SurfacePicture final : public WindowPicture {
public:
    SurfacePicture(SDL_Window* window, const PictureLook& look) : window_(window), look_(look) {}
    ~SurfacePicture() override {
        if (canvas_) SDL_FreeSurface(canvas_);
    }

    bool prepare() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;
        if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        if (canvas_) SDL_FreeSurface(canvas_);
        canvas_ = nullptr;
        target_ = surface_;
        const SDL_PixelFormat* f = surface_->format;
        if (f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) {
            canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth_, surfaceHeight_, 32, SDL_PIXELFORMAT_XRGB8888);
            if (!canvas_) return false;
            target_ = canvas_;
        }
        const SDL_PixelFormat* t = target_->format;
        packing_ = {t->Rshift, t->Gshift, t->Bshift, t->Amask};
        place_ = placeImage(surfaceWidth_, surfaceHeight_, look_.squarePixels, look_.integerScaling);
        scaler_.resize(place_.width, place_.height, look_.scaler, look_.crt);
        resized_ = true;
        return true;
    }

    bool show(const RgbImage& frame, const std::vector<Box>& changes, bool whole) override {
        if (!prepare()) return false;
        whole = whole || resized_;
        if (whole) SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));  // the bars
        if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) return false;
        auto* origin = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                                   static_cast<ptrdiff_t>(place_.y) * target_->pitch) +
                       place_.x;
        const int pitch = target_->pitch / 4;
        updates_.clear();
        if (whole) {
            scaler_.draw(frame, {0, 0, place_.width, place_.height}, origin, pitch, packing_);
            updates_.push_back({0, 0, surfaceWidth_, surfaceHeight_});
        } else {
            for (const Box& change : changes) {
                Box part = scaler_.touchedBy(change);
                if (part.empty()) continue;
                scaler_.draw(frame, part, origin, pitch, packing_);
                updates_.push_back({place_.x + part.x0, place_.y + part.y0, part.x1 - part.x0, part.y1 - part.y0});
            }
        }
        if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
        if (canvas_) {
            for (SDL_Rect r : updates_) SDL_BlitSurface(canvas_, &r, surface_, &r);
        }
        if (updates_.empty()) return true;
        if (SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size())) != 0) {
            surface_ = nullptr;  // look the surface up again and draw it whole
            return false;
        }
        resized_ = false;
        return true;
    }

    ImagePlacement placement() const override { return place_; }
    const char* kind() const override { return "surface"; }

private:
    SDL_Window* window_;
    PictureLook look_;
    SDL_Surface* surface_ = nullptr;  // the window's surface as last seen
    SDL_Surface* canvas_ = nullptr;   // a drawing surface of 8-bit channels when the window's is not
    SDL_Surface* target_ = nullptr;   // where we draw: surface_ or canvas_
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    bool resized_ = true;
    PixelPacking packing_;
    ImagePlacement place_;
    SoftScaler scaler_;
    std::vector<SDL_Rect> updates_;
};

}  // namespace

std::unique_ptr<WindowPicture> makeSurfacePicture(SDL_Window* window, const PictureLook& look, std::string& error) {
    auto picture = std::make_unique<SurfacePicture>(window, look);
    if (!picture->prepare()) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    return picture;
}

}  // namespace zm
