#pragma once
// What a line of the picture becomes in the window: the share of it each window pixel shows.
#include <vector>

#include "platform/display/scale_filter.h"

namespace zm::testing {

// How much of source pixel s each destination pixel shows, in 1/256.
inline std::vector<int> profileOf(const std::vector<Tap>& taps, int s) {
    std::vector<int> p;
    for (const Tap& t : taps) {
        int w = (t.first == s ? kTapOne - t.weight : 0) + (t.second == s ? t.weight : 0);
        p.push_back(t.first == s && t.second == s ? kTapOne : w);
    }
    return p;
}

}  // namespace zm::testing
