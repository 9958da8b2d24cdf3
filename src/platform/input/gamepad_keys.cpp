/*
 * Turns controller buttons and left-stick movement into typed keys, appended to the caller's list.
 * connect and disconnect keep the list of pads and the player each one holds; press and moveStick
 * look the pad up by id and pass directions to steer, which drops them outside play. Each pad
 * remembers its stick's last position and direction, so input from an id counts only after
 * connect.
 */
#include "platform/input/gamepad_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/steering_keys.h"

namespace zm {

const GamepadKeys::Pad* GamepadKeys::find(int32_t id) const {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

void GamepadKeys::connect(int32_t id) {
    if (find(id)) return;
    Pad pad;
    pad.id = id;
    // Stops at the lowest player no listed pad holds. With both taken the pad is still listed, as
    // player 0, and stays so when a player comes free, because connect ignores an id it already
    // knows.
    for (int player = 1; player <= 2 && pad.player == 0; ++player) {
        if (std::none_of(pads_.begin(), pads_.end(), [player](const Pad& p) { return p.player == player; }))
            pad.player = player;
    }
    pads_.push_back(pad);
}

void GamepadKeys::disconnect(int32_t id) {
    std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

int GamepadKeys::playerOf(int32_t id) const {
    const Pad* pad = find(id);
    return pad ? pad->player : 0;
}

void GamepadKeys::steer(const Pad& pad, Direction d, KeyReading reading, std::vector<TypedKey>& typed) {
    // Outside play a steering letter would choose colour play on the title page or go into a name.
    if (pad.player == 0 || d == Direction::none || reading != KeyReading::play) return;
    // Direction counts from none = 0, so up, left, right, down become 0 to 3, the order
    // steeringCharacter is called with elsewhere. Reordering the enum would swap the keys.
    const char key = steeringCharacter(pad.player, static_cast<int>(d) - 1);
    typed.push_back({static_cast<uint8_t>(key), 0});
}

void GamepadKeys::press(int32_t id, PadButton button, KeyReading reading, std::vector<TypedKey>& typed) const {
    const Pad* pad = find(id);
    if (!pad) return;
    switch (button) {
        case PadButton::up: steer(*pad, Direction::up, reading, typed); return;
        case PadButton::left: steer(*pad, Direction::left, reading, typed); return;
        case PadButton::right: steer(*pad, Direction::right, reading, typed); return;
        case PadButton::down: steer(*pad, Direction::down, reading, typed); return;
        default: break;
    }
    // The other buttons type the keys of the title page and the start prompt; nothing while a
    // name is typed, and only Start in play, where the letters would steer.
    if (button == PadButton::start && reading != KeyReading::names) typed.push_back({' ', 0});
    if (reading != KeyReading::commands) return;
    if (button == PadButton::a) typed.push_back({'c', 0});
    if (button == PadButton::b) typed.push_back({'m', 0});
    if (button == PadButton::back) typed.push_back({'Q', 0});
}

void GamepadKeys::moveStick(int32_t id, StickAxis axis, int value, KeyReading reading, std::vector<TypedKey>& typed) {
    // An event for one axis is completed with the other axis's stored value, so the direction is
    // judged on the whole position.
    if (const Pad* pad = find(id)) {
        moveStick(id, axis == StickAxis::x ? value : pad->stickX, axis == StickAxis::y ? value : pad->stickY, reading,
                  typed);
    }
}

void GamepadKeys::moveStick(int32_t id, int x, int y, KeyReading reading, std::vector<TypedKey>& typed) {
    Pad* pad = find(id);
    if (!pad) return;
    pad->stickX = x;
    pad->stickY = y;
    Direction d = Direction::none;
    const int ax = std::abs(x), ay = std::abs(y);
    if (std::max(ax, ay) >= kStickDeadZone) {
        // The longer axis wins and a tie goes to the vertical: x = -15000, y = 9000 is left, 20000
        // on both is down.
        d = ax > ay ? (x < 0 ? Direction::left : Direction::right) : (y < 0 ? Direction::up : Direction::down);
    }
    if (d != pad->stick) steer(*pad, d, reading, typed);
    // Stored even when steer typed nothing, so a stick already leaning when play begins types only
    // after its direction changes. Returning to the centre stores none, which lets the same lean
    // type again.
    pad->stick = d;
}

}  // namespace zm
