#pragma once
// Pads that are read rather than heard from, as a browser offers them: each reading lists the
// pads connected now, the buttons they hold and where their sticks lean. A button types when it
// goes down between two readings (held on, it types nothing more); a pad missing from a reading
// was unplugged; pads new in one reading take their players in the order it lists them.
#include <cstdint>
#include <vector>

#include "platform/input/gamepad_keys.h"

namespace zm {

// One pad in a reading.
struct PadSnapshot {
    int32_t id = 0;     // the platform's own for the pad, kept while it stays connected
    uint32_t held = 0;  // padButtonBit(b) for each button b held
    int stickX = 0;     // the left stick, -32768 to 32767, right and down positive
    int stickY = 0;
};

constexpr uint32_t padButtonBit(PadButton b) { return 1u << static_cast<unsigned>(b); }

class PolledGamepads {
public:
    // Takes a reading: the keys that its changes since the last one type go to typed.
    void update(const std::vector<PadSnapshot>& pads, KeyReading reading, std::vector<TypedKey>& typed);
    // Whether the last reading found no pad.
    bool empty() const { return held_.empty(); }
    // The player a pad steers (1 or 2), 0 for none.
    int playerOf(int32_t id) const { return keys_.playerOf(id); }

private:
    struct Held {
        int32_t id;
        uint32_t buttons;
    };

    GamepadKeys keys_;
    std::vector<Held> held_;  // the pads of the last reading, in the order they came
};

}  // namespace zm
