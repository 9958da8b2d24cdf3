/*
 * Turns successive lists of connected pads into typed keys by comparing each list with the one
 * kept in held_. Pads that vanished are disconnected first; then each listed pad is connected if
 * new, and its fresh button presses and its stick position go to keys_.
 */
#include "platform/input/polled_gamepads.h"

#include <algorithm>

namespace zm {

namespace {

constexpr PadButton kButtons[] = {PadButton::up, PadButton::left, PadButton::right, PadButton::down,
                                  PadButton::a,  PadButton::b,    PadButton::start, PadButton::back};

}  // namespace

void PolledGamepads::update(const std::vector<PadSnapshot>& pads, KeyReading reading, std::vector<TypedKey>& typed) {
    // The pads gone first, so that one new in this reading can take the player they left.
    std::erase_if(held_, [&](const Held& h) {
        const bool gone = std::none_of(pads.begin(), pads.end(), [&](const PadSnapshot& p) { return p.id == h.id; });
        if (gone) keys_.disconnect(h.id);
        return gone;
    });
    for (const PadSnapshot& pad : pads) {
        auto before = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == pad.id; });
        if (before == held_.end()) {
            keys_.connect(pad.id);
            // Starting from no buttons, a new pad types those already down in its first reading.
            before = held_.insert(held_.end(), {pad.id, 0});
        }
        // Keeps the bits set now but not last time: held 0b0110 after 0b0010 leaves 0b0100.
        const uint32_t pressed = pad.held & ~before->buttons;
        before->buttons = pad.held;
        for (PadButton b : kButtons) {
            if (pressed & padButtonBit(b)) keys_.press(pad.id, b, reading, typed);
        }
        keys_.moveStick(pad.id, pad.stickX, pad.stickY, reading, typed);
    }
}

}  // namespace zm
