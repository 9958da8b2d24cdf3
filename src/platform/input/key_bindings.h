#pragma once
// Which keys steer the players in play. By default player 1 steers with e s f c and player 2
// with 8 4 6 2 on the top row or the keypad; either may move to other keys (left-handed or
// one-handed play, other keyboards). A bound key types its player's own steering character,
// so the game, recordings and replays see the keys they always saw; a key that types a
// steering character on the US keyboard but is bound to nothing types nothing in play.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_positions.h"

namespace zm {

class KeyBindings {
public:
    // The positions (USB usage numbers) of one player's up, left, right and down keys.
    using Steering = std::array<std::vector<uint16_t>, 4>;

    // The game's own keys.
    KeyBindings();

    // Reads "UP LEFT RIGHT DOWN", each a key's name (as positionNamed takes it), alternatives
    // joined by "/": "w a d s", "8/kp8 4/kp4 6/kp6 2/kp2". On a bad name or count: nullopt,
    // with what is wrong in error.
    static std::optional<Steering> parse(std::string_view text, std::string& error);
    // The same keys written back in that form.
    static std::string describe(const Steering& keys);

    void bind(int player, Steering keys) { players_[static_cast<size_t>(player - 1)] = std::move(keys); }
    const Steering& steering(int player) const { return players_[static_cast<size_t>(player - 1)]; }

    // Empty when every key has one job; otherwise a message naming both sides of the first
    // clash: a key bound twice, or bound on a key the game itself uses in play (+ - y q).
    std::string clash() const;

    // What the key at a position types in play.
    std::optional<TypedKey> inPlay(const KeyPosition& position, bool shift, bool ctrl) const;

private:
    std::array<Steering, 2> players_;
};

}  // namespace zm
