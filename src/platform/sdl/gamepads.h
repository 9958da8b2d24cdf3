#pragma once
// Game controllers as the players' steering keys: the first pad connected steers player 1
// (e s f c), the second player 2 (8 4 6 2), with the d-pad or the left stick, in play. There the
// other buttons type nothing; on the text pages A chooses colour play (c) and B mono (m) on the title page,
// Start starts a game (a Space) and Back quits at the start prompt (Q, which play ignores). A
// pad keeps its player until it is unplugged; a pad plugged in then takes the free player.
// Keys reach the game as typed keys, so play, recordings and replays see no difference.
#include <SDL.h>
#include <array>
#include <vector>

#include "platform/sdl/sdl_keyboard.h"

namespace zm {

class GamepadInput {
public:
    // How far the stick must lean (of 32767) before it steers.
    static constexpr int kStickDeadZone = 12000;

    GamepadInput() = default;
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Handles a controller event (plugging, buttons, axes), adding the keys it types to
    // typed (what the game reads keys for decides what a button types); false for any other
    // event.
    bool handle(const SDL_Event& event, KeyReading reading, std::vector<TypedKey>& typed);
    // The player a connected pad steers (1 or 2), 0 for none.
    int playerOf(SDL_JoystickID id) const;

private:
    enum class Direction { none, up, left, right, down };
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        int player = 0;
        int stickX = 0;
        int stickY = 0;
        Direction stick = Direction::none;
    };

    void connect(int deviceIndex);
    void disconnect(SDL_JoystickID id);
    Pad* find(SDL_JoystickID id);
    static void steer(const Pad& pad, Direction d, KeyReading reading, std::vector<TypedKey>& typed);

    std::vector<Pad> pads_;
};

}  // namespace zm
