#include "platform/display/scale_filter.h"

#include <algorithm>
#include <cmath>

namespace zm {

int prescaleFactor(int source, int dest) { return std::max(1, (dest + source - 1) / source); }

std::vector<Tap> scaleTaps(int source, int dest, Scaler scaler) {
    std::vector<Tap> taps(static_cast<size_t>(std::max(0, dest)));
    if (source <= 0 || dest <= 0) return taps;
    // Linear filtering of a picture of size pixels, each source pixel k of them: what a GPU's
    // sampler does, texel centres at half pixels.
    const int k = scaler == Scaler::sharp ? prescaleFactor(source, dest) : 1;
    const int size = source * k;
    for (int d = 0; d < dest; ++d) {
        Tap& t = taps[static_cast<size_t>(d)];
        const double centre = (d + 0.5) * double(size) / double(dest);
        if (scaler == Scaler::pixel) {
            t.first = t.second = std::min(source - 1, static_cast<int>(centre));
            continue;
        }
        const double u = std::clamp(centre - 0.5, 0.0, double(size - 1));
        const int i = static_cast<int>(u);
        const int j = std::min(i + 1, size - 1);
        t.first = i / k;
        t.second = j / k;
        t.weight = t.first == t.second ? 0 : static_cast<int>(std::lround((u - i) * kTapOne));
        if (t.weight == 0) t.second = t.first;
        if (t.weight == kTapOne) t = {t.second, t.second, 0};
    }
    return taps;
}

}  // namespace zm
