#pragma once
// Game controllers from SDL's events, as the players' steering keys (the rules are
// GamepadKeys'): SDL opens the pads it knows, plugged in before the game starts or while it
// runs, and its button and axis events become presses and stick moves.
#include <SDL.h>
#include <vector>

#include "platform/input/gamepad_keys.h"
#include "platform/typed_key.h"

namespace zm {

class GamepadInput {
public:
    GamepadInput() = default;
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Handles a controller event (plugging, buttons, axes), adding the keys it types to
    // typed (what the game reads keys for decides what a button types); false for any other
    // event.
    bool handle(const SDL_Event& event, KeyReading reading, std::vector<TypedKey>& typed);
    // The player a connected pad steers (1 or 2), 0 for none.
    int playerOf(SDL_JoystickID id) const { return keys_.playerOf(id); }

private:
    void connect(int deviceIndex);
    void disconnect(SDL_JoystickID id);

    GamepadKeys keys_;
    std::vector<SDL_GameController*> controllers_;  // the pads opened, each closed as it goes
};

}  // namespace zm
