#pragma once
// What a guest shows, as the host last sent it, and the changes between that and the host's
// own screens: changed spans of the 16-colour surface and of the text cells, the cursor and
// the display mode. The guest carries the same changes out on its own platform, so both
// copies stay the same byte for byte.
#include <cstdint>
#include <vector>

#include "platform/net/wire.h"
#include "platform/platform.h"

namespace zm::net {

class ScreenCopy {
public:
    // As a platform starts: text mode, an empty text screen, a black surface.
    ScreenCopy();

    // Appends what brings this copy to what platform holds now, and takes it over.
    // A mode change comes first and clears the new mode's screen, as on the platform.
    void collect(const Platform& platform, std::vector<Change>& out);
    // Forgets what was sent: the next collect sends the mode and every screen in full.
    void reset();

    uint8_t mode() const { return mode_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const std::vector<uint8_t>& cells() const { return cells_; }

private:
    void clearScreenOf(uint8_t mode);

    uint8_t mode_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> cells_;
    uint8_t column_ = 1;
    uint8_t row_ = 1;
    bool sendMode_ = true;
};

// Carries out a host's changes on the guest's platform: the screens, the speaker, the bell.
void applyChanges(Platform& platform, const std::vector<Change>& changes);

}  // namespace zm::net
