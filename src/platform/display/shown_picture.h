#pragma once
// What the display shows: a mode's picture and, in text mode, the cursor's phase. Two equal
// values show the same; a new frame is needed only when they differ.
#include <cstdint>

#include "platform/platform.h"

namespace zm {

struct ShownPicture {
    uint8_t mode = 0xFF;
    uint64_t framebuffer = 0;
    uint64_t text = 0;
    bool cursorLit = false;
    bool operator==(const ShownPicture&) const = default;

    // The platform's picture now, with the cursor lit or not (graphics modes have none).
    static ShownPicture of(const Platform& platform, bool cursorLit) {
        if (platform.inGraphicsMode()) return {platform.displayMode(), platform.framebuffer().generation, 0, false};
        return {platform.displayMode(), 0, platform.text().generation(), cursorLit};
    }
};

}  // namespace zm
