#pragma once
// The PC's 8 x 14 character set, 256 glyphs in code-page order (from the console font,
// converted at build time). Row bytes, bit 7 = leftmost pixel.
#include <cstdint>

namespace zm {
extern const uint8_t kConsoleFont8x14[256][14];
}  // namespace zm
