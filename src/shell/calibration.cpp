#include "shell/calibration.h"

#include <cmath>
#include <cstdint>

#include "game/game.h"

namespace zm {

namespace {

constexpr int32_t kSpeakerPairs = 100000;
constexpr int32_t kFastestSpeed = 54;  // ms per tick on a machine that needs no measurable time
constexpr uint8_t kInaudibleHz = 1;    // at or below 18 Hz the speaker ignores the request

// Hundredths of a second since midnight, every term in 32-bit arithmetic.
int32_t timeStamp(Platform& platform) {
    TimeOfDay t = platform.timeOfDay();
    return int32_t{t.hour} * 360000 + int32_t{t.minute} * 6000 + int32_t{t.second} * 100 + int32_t{t.hundredths};
}

}  // namespace

void calibrateSpeed(Game& game) {
    Platform& platform = game.platform;
    const int32_t start = timeStamp(platform);
    platform.soundPairs(kInaudibleHz, kSpeakerPairs);
    const int32_t elapsed = timeStamp(platform) - start;
    // Twentieths of a second; a whole number over 5 never ends in exactly one half.
    const int32_t r = static_cast<int32_t>(std::lround(elapsed / 5.0));
    // Across midnight r is negative and only the low 8 bits of 54 - r are kept; play's
    // speed limits bring the value back into range at its first tick.
    game.state.gameSpeed = r > kFastestSpeed ? uint8_t{0} : static_cast<uint8_t>(kFastestSpeed - r);
}

}  // namespace zm
