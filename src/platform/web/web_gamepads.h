#pragma once
// The browser's game controllers (its Gamepad API, in the standard layout) as the players'
// steering keys, with the rules of GamepadKeys. The browser is polled, at the platform's key
// polls; until a pad was connected a poll costs one test of a flag the page sets.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/polled_gamepads.h"
#include "platform/web/browser.h"

namespace zm {

class WebGamepads {
public:
    WebGamepads();
    ~WebGamepads();
    WebGamepads(const WebGamepads&) = delete;
    WebGamepads& operator=(const WebGamepads&) = delete;

    // Whether a pad may be connected, so that the pads are worth reading.
    bool active() const { return connected_ != 0 || !pads_.empty(); }
    // Reads the pads, adding the keys that their presses and sticks type to typed.
    void poll(PadReading reading, std::vector<TypedKey>& typed);

private:
    static constexpr int kMostPads = 8;

    uint8_t connected_ = 0;  // the page's: 1 while a pad may be connected
    PolledGamepads pads_;
    std::array<browser::GamepadState, kMostPads> states_{};
    std::vector<PadSnapshot> reading_;
};

}  // namespace zm
