#pragma once
// Game controllers as the players' steering keys, whichever platform reads them: the first pad
// connected steers player 1 (e s f c), the second player 2 (8 4 6 2), with the d-pad or the left
// stick, in play. There the other buttons type nothing; on the text pages A chooses colour play
// (c) and B mono (m) on the title page, Start starts a game (a Space) and Back quits at the start
// prompt (Q, which play ignores). A pad keeps its player until it is unplugged; a pad plugged in
// then takes the free player, and a third pad steers nobody. Keys reach the game as typed keys,
// so play, recordings and replays see no difference.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/typed_key.h"

namespace zm {

// The buttons that can type something.
enum class PadButton { up, left, right, down, a, b, start, back };

// The left stick's two axes.
enum class StickAxis { x, y };

class GamepadKeys {
public:
    // How far the stick must lean (of 32767) before it steers: about a third of the way.
    static constexpr int kStickDeadZone = 12000;
    static constexpr int kStickFullLean = 32767;

    // A pad plugged in, under an id the platform keeps for it while it stays connected: it takes
    // the free player, player 1 first, or none. An id already connected is left as it is.
    void connect(int32_t id);
    // A pad unplugged: its player is free again. An unknown id is ignored.
    void disconnect(int32_t id);
    // The player a connected pad steers (1 or 2), 0 for none or an unknown id.
    int playerOf(int32_t id) const;

    // A button went down on a pad: the key it types for this reading, if any, goes to typed.
    void press(int32_t id, PadButton button, KeyReading reading, std::vector<TypedKey>& typed) const;
    // The left stick moved, along one axis or both (-32768 to 32767, right and down positive).
    // It types its player's steering key once each time the direction it leans in changes:
    // the axis it leans along most, once it is out of the dead zone.
    void moveStick(int32_t id, StickAxis axis, int value, KeyReading reading, std::vector<TypedKey>& typed);
    void moveStick(int32_t id, int x, int y, KeyReading reading, std::vector<TypedKey>& typed);

private:
    enum class Direction { none, up, left, right, down };
    struct Pad {
        int32_t id = 0;
        int player = 0;
        int stickX = 0;
        int stickY = 0;
        Direction stick = Direction::none;
    };

    const Pad* find(int32_t id) const;
    Pad* find(int32_t id) { return const_cast<Pad*>(std::as_const(*this).find(id)); }
    static void steer(const Pad& pad, Direction d, KeyReading reading, std::vector<TypedKey>& typed);

    std::vector<Pad> pads_;
};

}  // namespace zm
