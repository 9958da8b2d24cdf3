/*
 * Uses the screen mode to decide which rule a guest's key must meet.
 */
#include "shell/guest_keys.h"

#include <algorithm>

#include "platform/steering_keys.h"

namespace zm {

namespace {

constexpr uint8_t kGuestPlayer = 2;

}  // namespace

bool guestMayType(const Game& game, const TypedKey& key) {
    if (game.platform.inGraphicsMode()) {
        const auto& steering = kSteeringCharacters[kGuestPlayer - 1];
        return key.ch != 0 && std::find(steering.begin(), steering.end(), char(key.ch)) != steering.end();
    }
    // While player 2 is being named, every key passes, including the one that ends the name.
    return game.namingPlayer == kGuestPlayer;
}

}  // namespace zm
