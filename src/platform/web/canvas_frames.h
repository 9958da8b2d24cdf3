#pragma once
// Frames on the page's canvas: only what changed since the last frame goes to it. In play that
// is found on the colour indices, and only those parts are turned into RGBA; a text screen, and
// any frame with the layer over it, is drawn whole and compared.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/display/window_layer.h"
#include "platform/platform.h"
#include "platform/web/browser.h"

namespace zm {

class CanvasFrames {
public:
    // Shows the platform's picture, with the text cursor lit or not, and what the layer shows at
    // nowNs over it (the game's own picture is left as it is).
    void show(const Platform& platform, bool cursorLit, const WindowLayer& layer, int64_t nowNs);

private:
    RgbImage frame_;
    // The frame on the canvas, as RGBA and (after play) as colour indices; a text frame drawn.
    std::vector<uint32_t> shownRgba_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0xFF000000u);
    std::array<uint8_t, kScreenWidth * kScreenHeight> shownIndices_{};
    bool indicesValid_ = false;
    bool layerShown_ = false;  // over the frame on the canvas
    std::vector<uint32_t> drawn_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight);
    std::vector<browser::Rect> changes_;
};

}  // namespace zm
