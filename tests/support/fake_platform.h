#pragma once
// A platform for unit tests: a virtual clock moved only by delays, keys queued by the test,
// every speaker request logged, and a key wait with no keys left ending the run (ProgramExit 3).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zm::testing {

class FakePlatform : public Platform {
public:
    struct SpeakerEvent {
        int64_t ms;
        int hz;  // 0 for a silencing
        bool operator==(const SpeakerEvent&) const = default;
    };

    void typeKeys(std::string_view text) {
        for (char c : text) keys_.pushChar(static_cast<uint8_t>(c));
    }
    void typeExtended(uint8_t code) { keys_.pushExtended(code); }

    void sound(int hz) override { speaker.push_back({now, hz}); }
    void noSound() override { speaker.push_back({now, 0}); }
    void delay(int ms) override {
        noteActivity();
        now += ms;
        delays.push_back(ms);
    }
    TimeOfDay timeOfDay() override {
        int64_t cs = 12 * 360000 + now / 10;
        return {static_cast<uint16_t>(cs / 360000 % 24), static_cast<uint16_t>(cs / 6000 % 60),
                static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)};
    }

    int64_t now = 0;  // virtual milliseconds
    std::vector<SpeakerEvent> speaker;
    std::vector<int> delays;
    int bells = 0;

    FakePlatform() {
        text_.setBellHandler([this] { ++bells; });
    }

protected:
    void pumpEvents() override {}
    void waitForInput() override {
        if (!keys_.keyWaiting()) throw ProgramExit{3};
    }
};

}  // namespace zm::testing
