// The picture drawn by the GPU: the frame goes into a texture (only the rows that changed are
// uploaded), is blown up by whole pixels into a prescaled texture, and that is drawn to the
// window with linear filtering, which smooths only the last fraction of a step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/sdl/window_picture.h"

namespace zm {

namespace {

constexpr int kGlRendererName = 0x1F01;  // GL_RENDERER
// The period look on the GPU: the dark part of a scanline, and the glow added over it.
constexpr double kScanlineDepth = 0.5;
constexpr Uint8 kGlowLevel = 70;
constexpr int kGlowDivisor = 2;  // the glow is the picture at half size, spread out again

// A GL that renders with the CPU: a texture drawn across the window costs far more there than
// drawing into the window's surface directly.
bool softwareGl() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned char* name = getString(kGlRendererName);
    if (!name) return false;
    std::string_view n(reinterpret_cast<const char*>(name));
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (n.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

class RendererPicture final : public WindowPicture {
public:
    RendererPicture(SDL_Window* window, const PictureLook& look) : window_(window), look_(look) {}
    ~RendererPicture() override {
        for (SDL_Texture* t : {source_, prescaled_, scanlines_, glow_}) {
            if (t) SDL_DestroyTexture(t);
        }
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    bool open(bool evenInSoftware, std::string& whyNot) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) {
            whyNot = std::string("no renderer: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        name_ = info.name ? info.name : "";
        bool gl = name_.starts_with("opengl");
        if (!evenInSoftware && (name_ == "software" || (gl && softwareGl()))) {
            whyNot = "the renderer " + name_ + " draws in software";
            return false;
        }
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                    kScreenHeight);
        if (!source_) {
            whyNot = std::string("no texture: ") + SDL_GetError();
            return false;
        }
        SDL_SetTextureScaleMode(source_, look_.scaler == Scaler::smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        return true;
    }

    bool show(const RgbImage& frame, const std::vector<Box>& changes, bool whole) override {
        if (!prepare()) return false;
        // Only the rows that changed go up to the texture.
        const int pitch = frame.width * 3;
        if (whole || resized_) {
            SDL_UpdateTexture(source_, nullptr, frame.rgb.data(), pitch);
        } else {
            for (const Box& c : changes) {
                SDL_Rect r{0, c.y0, kScreenWidth, c.y1 - c.y0};
                SDL_UpdateTexture(source_, &r, frame.rgb.data() + static_cast<size_t>(c.y0) * pitch, pitch);
            }
        }
        resized_ = false;
        SDL_Texture* picture = source_;
        if (prescaled_) {
            SDL_SetRenderTarget(renderer_, prescaled_);
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            picture = prescaled_;
        }
        if (glow_) {
            SDL_SetRenderTarget(renderer_, glow_);
            SDL_RenderCopy(renderer_, picture, nullptr, nullptr);
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect dst{place_.x, place_.y, place_.width, place_.height};
        SDL_RenderCopy(renderer_, picture, nullptr, &dst);
        if (scanlines_) SDL_RenderCopy(renderer_, scanlines_, nullptr, &dst);
        if (glow_) SDL_RenderCopy(renderer_, glow_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        return true;
    }

    ImagePlacement placement() const override { return place_; }
    const char* kind() const override { return "renderer"; }

private:
    // Follows the drawable's size (in pixels, which a high-DPI window has more of).
    bool prepare() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
        if (w == outWidth_ && h == outHeight_) return true;
        outWidth_ = w;
        outHeight_ = h;
        resized_ = true;
        place_ = placeImage(w, h, look_.squarePixels, look_.integerScaling);
        for (SDL_Texture** t : {&prescaled_, &scanlines_, &glow_}) {
            if (*t) SDL_DestroyTexture(*t);
            *t = nullptr;
        }
        if (look_.scaler == Scaler::sharp) {
            int kx = prescaleFactor(kScreenWidth, place_.width), ky = prescaleFactor(kScreenHeight, place_.height);
            if (kx > 1 || ky > 1) {
                prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                               kx * kScreenWidth, ky * kScreenHeight);
                if (!prescaled_) return false;
            }
            SDL_SetTextureScaleMode(prescaled_ ? prescaled_ : source_, SDL_ScaleModeLinear);
        }
        if (look_.crt) makeCrtLayers();
        return true;
    }

    // Scanlines darken each shown row by where it falls within its source row; the glow is the
    // picture blurred and added over it.
    void makeCrtLayers() {
        scanlines_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, place_.height);
        if (scanlines_) {
            std::vector<uint32_t> rows(static_cast<size_t>(place_.height));
            for (int y = 0; y < place_.height; ++y) {
                double v = (y + 0.5) * kScreenHeight / place_.height;
                double edge = 2.0 * (v - std::floor(v)) - 1.0;
                auto level = static_cast<uint32_t>(std::lround(255.0 * (1.0 - kScanlineDepth * edge * edge)));
                rows[static_cast<size_t>(y)] = 0xFF000000u | level << 16 | level << 8 | level;
            }
            SDL_UpdateTexture(scanlines_, nullptr, rows.data(), 4);
            SDL_SetTextureBlendMode(scanlines_, SDL_BLENDMODE_MOD);
        }
        glow_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  kScreenWidth / kGlowDivisor, kScreenHeight / kGlowDivisor);
        if (glow_) {
            SDL_SetTextureScaleMode(glow_, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(glow_, SDL_BLENDMODE_ADD);
            SDL_SetTextureColorMod(glow_, kGlowLevel, kGlowLevel, kGlowLevel);
        }
    }

    SDL_Window* window_;
    PictureLook look_;
    SDL_Renderer* renderer_ = nullptr;
    std::string name_;
    SDL_Texture* source_ = nullptr;     // the 640 x 350 frame
    SDL_Texture* prescaled_ = nullptr;  // the frame blown up by whole pixels (sharp only)
    SDL_Texture* scanlines_ = nullptr;  // with crt
    SDL_Texture* glow_ = nullptr;       // with crt
    int outWidth_ = 0, outHeight_ = 0;
    bool resized_ = true;
    ImagePlacement place_;
};

}  // namespace

std::unique_ptr<WindowPicture> makeRendererPicture(SDL_Window* window, const PictureLook& look, bool evenInSoftware,
                                                   std::string& whyNot) {
    auto picture = std::make_unique<RendererPicture>(window, look);
    if (!picture->open(evenInSoftware, whyNot)) return nullptr;
    return picture;
}

}  // namespace zm
