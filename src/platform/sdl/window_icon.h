#pragma once
// The window's icon: the game's own player picture on a transparent square, drawn at build
// time (tools/make_icon.cpp) beside the desktop's icon set.
#include <cstdint>

namespace zm {

inline constexpr int kWindowIconSize = 64;
// kWindowIconSize x kWindowIconSize pixels, RGBA, rows top to bottom.
extern const uint8_t kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];

}  // namespace zm
