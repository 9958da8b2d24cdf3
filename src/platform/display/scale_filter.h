#pragma once
// How the 640 x 350 picture is scaled to the size it is shown at, one axis at a time.
// sharp: every source pixel first becomes a block of whole pixels (the smallest whole multiple
// at least as large as the picture is shown), and only the last fraction of a step is smoothed
// by linear filtering of that prescaled picture, so rows and columns come out even and edges
// crisp at any size. pixel: nearest source pixel, nothing smoothed. smooth: linear filtering of
// the picture itself.
#include <vector>

namespace zm {

enum class Scaler { sharp, pixel, smooth };

// A destination pixel on one axis: the mix of source pixels first and second, weight of
// second in 1/256 (0 when it is first alone).
struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
    bool operator==(const Tap&) const = default;
};

inline constexpr int kTapOne = 256;

// The whole multiple the sharp scaler prescales by on an axis of source pixels shown as dest.
int prescaleFactor(int source, int dest);

// One tap per destination pixel, 0 .. dest - 1; source pixels 0 .. source - 1.
std::vector<Tap> scaleTaps(int source, int dest, Scaler scaler);

}  // namespace zm
