/*
 * Turns the browser's pad states into snapshots of held buttons, from which PolledGamepads works
 * out the typed keys. Normal polls and the pass-over after a pause share one reading routine and
 * one time stamp, so a pass-over also holds back the next poll.
 */
#include "platform/web/web_gamepads.h"

#include <utility>

namespace zm {

namespace {

// The standard layout's buttons that type something.
constexpr std::pair<int, PadButton> kStandardButtons[] = {
    {12, PadButton::up}, {14, PadButton::left}, {15, PadButton::right}, {13, PadButton::down},
    {0, PadButton::a},   {1, PadButton::b},     {9, PadButton::start},  {8, PadButton::back},
};

}  // namespace

WebGamepads::WebGamepads() { browser::watchGamepads(&connected_); }

// Withdraws the pointer to connected_ that the constructor gave out, before the member is gone.
WebGamepads::~WebGamepads() { browser::watchGamepads(nullptr); }

void WebGamepads::poll(KeyReading reading, std::vector<TypedKey>& typed) {
    const double now = browser::monotonicMs();
    // After a reading at 100 ms, a poll at 103 returns here and one at 104 reads.
    if (now - readMs_ < kReadGapMs) return;
    readMs_ = now;
    read(reading, typed);
}

void WebGamepads::passOver() {
    readMs_ = browser::monotonicMs();
    passedOver_.clear();
    read(KeyReading::names, passedOver_);  // where no button types
}

void WebGamepads::read(KeyReading reading, std::vector<TypedKey>& typed) {
    const int count = browser::readGamepads(states_.data(), kMostPads);
    reading_.clear();
    for (int i = 0; i < count; ++i) {
        const browser::GamepadState& state = states_[static_cast<size_t>(i)];
        PadSnapshot pad{state.id, 0, state.x, state.y};
        for (auto [index, button] : kStandardButtons) {
            if (state.buttons & (1u << index)) pad.held |= padButtonBit(button);
        }
        reading_.push_back(pad);
    }
    // Runs with an empty list too, so that pads_ learns when no pad is left.
    pads_.update(reading_, reading, typed);
}

}  // namespace zm
