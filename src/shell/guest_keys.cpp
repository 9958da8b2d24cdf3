/*
 * Decides key by key what a guest may type: in graphics mode the four steering characters, in text
 * mode whatever is typed while player 2's name is being asked for.
 */
#include "shell/guest_keys.h"

#include <string_view>

namespace zm {

namespace {

constexpr std::string_view kPlayerTwoSteering = "8462";
// The table's message row while player 2 types a name.
constexpr int kTableMessageRow = 20;
constexpr std::string_view kPlayerTwoMessage = "Congratulations Player 2 ";

bool playerTwoTypesName(const Game& game) {
    const Platform& platform = game.platform;
    if (platform.inGraphicsMode() || game.state.currentPlayer != 2) return false;
    // The text on the screen itself is the sign, so rewording that message means changing
    // kPlayerTwoMessage too.
    return platform.text().rowBytes(kTableMessageRow).find(kPlayerTwoMessage) != std::string_view::npos;
}

}  // namespace

bool guestMayType(const Game& game, const LinkKey& key) {
    if (game.platform.inGraphicsMode())
        return key.ch != 0 && kPlayerTwoSteering.find(char(key.ch)) != std::string_view::npos;
    return playerTwoTypesName(game);
}

}  // namespace zm
