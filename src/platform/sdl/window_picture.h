#pragma once
// How the picture reaches the window: drawn by the CPU into the window's own surface, or by
// the GPU through an SDL renderer. Either way a frame redraws only what changed, unless the
// window's size changed or it lost its contents.
#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/display/scale_filter.h"
#include "platform/display/soft_scaler.h"
#include "platform/sdl/image_placement.h"

namespace zm {

struct PictureLook {
    bool squarePixels = false;
    bool integerScaling = false;
    Scaler scaler = Scaler::sharp;
    bool crt = false;  // scanlines and a soft glow
};

class WindowPicture {
public:
    virtual ~WindowPicture() = default;
    // Shows frame, given the source boxes that changed since the last frame shown (ignored when
    // whole, and when the window's size changed since). False when it could not be shown.
    virtual bool show(const RgbImage& frame, const std::vector<Box>& changes, bool whole) = 0;
    // Where the picture sits in the window's drawable, in pixels.
    virtual ImagePlacement placement() const = 0;
    virtual const char* kind() const = 0;
};

// Draws with the CPU into the window's surface; nullptr with a message when it cannot.
std::unique_ptr<WindowPicture> makeSurfacePicture(SDL_Window* window, const PictureLook& look, std::string& error);
// Draws with the GPU; nullptr with the reason when there is no renderer or it is a software
// one (a GL that draws with the CPU costs far more than the surface does), unless forced.
std::unique_ptr<WindowPicture> makeRendererPicture(SDL_Window* window, const PictureLook& look, bool evenInSoftware,
                                                   std::string& whyNot);

}  // namespace zm
