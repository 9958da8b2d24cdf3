#include "platform/sdl/gamepads.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace zm {

namespace {

// The steering keys of players 1 and 2: up, left, right, down.
constexpr std::array<std::array<char, 4>, 2> kSteeringKeys = {{{'e', 's', 'f', 'c'}, {'8', '4', '6', '2'}}};

}  // namespace

GamepadInput::~GamepadInput() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

int GamepadInput::playerOf(SDL_JoystickID id) const {
    for (const Pad& pad : pads_) {
        if (pad.id == id) return pad.player;
    }
    return 0;
}

GamepadInput::Pad* GamepadInput::find(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

void GamepadInput::connect(int deviceIndex) {
    // SDL reports the pads present at start as added too, and may report one twice.
    if (find(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    Pad pad;
    pad.controller = controller;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (int player = 1; player <= 2 && pad.player == 0; ++player) {
        if (std::none_of(pads_.begin(), pads_.end(), [player](const Pad& p) { return p.player == player; }))
            pad.player = player;
    }
    pads_.push_back(pad);
}

void GamepadInput::disconnect(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
}

void GamepadInput::steer(const Pad& pad, Direction d, KeyReading reading, std::vector<TypedKey>& typed) {
    // Outside play a steering letter would choose colour play on the title page or go into a name.
    if (pad.player == 0 || d == Direction::none || reading != KeyReading::play) return;
    const char key = kSteeringKeys[static_cast<size_t>(pad.player - 1)][static_cast<size_t>(d) - 1];
    typed.push_back({static_cast<uint8_t>(key), 0});
}

// What a button other than the d-pad types: the keys of the title page and the start prompt;
// nothing in play or while a name is typed, where these keys would steer or be letters.
std::optional<TypedKey> buttonKey(uint8_t button, KeyReading reading) {
    if (button == SDL_CONTROLLER_BUTTON_START && reading != KeyReading::names) return TypedKey{' ', 0};
    if (reading != KeyReading::commands) return std::nullopt;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return TypedKey{'c', 0};
        case SDL_CONTROLLER_BUTTON_B: return TypedKey{'m', 0};
        case SDL_CONTROLLER_BUTTON_BACK: return TypedKey{'Q', 0};
        default: return std::nullopt;
    }
}

bool GamepadInput::handle(const SDL_Event& event, KeyReading reading, std::vector<TypedKey>& typed) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: connect(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: disconnect(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN: {
            const Pad* pad = find(event.cbutton.which);
            if (!pad) return true;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: steer(*pad, Direction::up, reading, typed); break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: steer(*pad, Direction::left, reading, typed); break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: steer(*pad, Direction::right, reading, typed); break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: steer(*pad, Direction::down, reading, typed); break;
                default:
                    if (std::optional<TypedKey> key = buttonKey(event.cbutton.button, reading)) typed.push_back(*key);
                    break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONUP: return true;
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = find(event.caxis.which);
            if (!pad) return true;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->stickX = event.caxis.value;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->stickY = event.caxis.value;
            // The axis the stick leans along most, once it is out of the dead zone.
            Direction d = Direction::none;
            const int ax = std::abs(pad->stickX), ay = std::abs(pad->stickY);
            if (std::max(ax, ay) >= kStickDeadZone) {
                d = ax > ay ? (pad->stickX < 0 ? Direction::left : Direction::right)
                            : (pad->stickY < 0 ? Direction::up : Direction::down);
            }
            if (d != pad->stick) steer(*pad, d, reading, typed);
            pad->stick = d;
            return true;
        }
        default: return false;
    }
}

}  // namespace zm
