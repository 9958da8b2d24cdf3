#pragma once
// The browser's game controllers (its Gamepad API, in the standard layout) as the players'
// steering keys, with the rules of GamepadKeys. The browser is polled, at the platform's key
// polls; until a pad was connected a poll costs one test of a flag the page sets.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/input/polled_gamepads.h"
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
    // Reads the pads, adding the keys that their presses and sticks type to typed. The browser
    // samples its pads every few milliseconds: polls closer together than that read nothing
    // (play at the highest speed polls all the time).
    void poll(KeyReading reading, std::vector<TypedKey>& typed);
    // Reads the pads now and takes in what they hold without typing anything: after a pause,
    // whose presses were not the game's.
    void passOver();

private:
    static constexpr int kMostPads = 8;
    static constexpr double kReadGapMs = 4.0;

    void read(KeyReading reading, std::vector<TypedKey>& typed);

    uint8_t connected_ = 0;  // the page's: 1 while a pad may be connected
    PolledGamepads pads_;
    std::array<browser::GamepadState, kMostPads> states_{};
    std::vector<PadSnapshot> reading_;
    std::vector<TypedKey> passedOver_;
    double readMs_ = -1000;
};

}  // namespace zm
