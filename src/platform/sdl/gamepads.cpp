/*
 * Turns SDL's controller events into steering keys. handle() sorts each event: plugging opens or
 * closes a pad here and tells keys_, while mapped buttons and the left stick go straight to keys_
 * along with the caller's typed list. keys_ knows a pad by its joystick instance id, which stays
 * the same while the pad is plugged in, unlike its device index.
 */
#include "platform/sdl/gamepads.h"

#include <algorithm>
#include <optional>

namespace zm {

namespace {

std::optional<PadButton> padButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::up;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::right;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::down;
        case SDL_CONTROLLER_BUTTON_A: return PadButton::a;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::b;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::start;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::back;
        default: return std::nullopt;
    }
}

SDL_JoystickID idOf(SDL_GameController* controller) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

}  // namespace

GamepadInput::~GamepadInput() {
    for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
}

void GamepadInput::connect(int deviceIndex) {
    // SDL reports the pads present at start as added too, and may report one twice.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL counts repeated opens of the same pad, so a second open would need a second close; one
    // entry per pad keeps them matched.
    if (std::any_of(controllers_.begin(), controllers_.end(), [id](auto* c) { return idOf(c) == id; })) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    controllers_.push_back(controller);
    keys_.connect(idOf(controller));
}

// An id with no open pad, such as one whose opening failed, is ignored and keys_ is not told.
void GamepadInput::disconnect(SDL_JoystickID id) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [id](auto* c) { return idOf(c) == id; });
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(*it);
    controllers_.erase(it);
    keys_.disconnect(id);
}

bool GamepadInput::handle(const SDL_Event& event, KeyReading reading, std::vector<TypedKey>& typed) {
    switch (event.type) {
        // Here which is a device index, but in the removal event below it is an instance id; the
        // two must not be swapped.
        case SDL_CONTROLLERDEVICEADDED: connect(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: disconnect(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (std::optional<PadButton> button = padButton(event.cbutton.button)) {
                keys_.press(event.cbutton.which, *button, reading, typed);
            }
            // A button without a mapping types nothing but still counts as handled.
            return true;
        case SDL_CONTROLLERBUTTONUP: return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                keys_.moveStick(event.caxis.which, StickAxis::x, event.caxis.value, reading, typed);
            }
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                keys_.moveStick(event.caxis.which, StickAxis::y, event.caxis.value, reading, typed);
            }
            return true;
        default: return false;
    }
}

}  // namespace zm
