#pragma once
// The game played ahead on a copy, for the soak's bot: a second Game on a silent platform
// without a clock, started from a copy of a state at a tick's start and moved on by the
// game's own tick with the keys the bot chooses for each tick. The game repeats itself
// exactly from the same state and keys, so what is seen ahead is what will happen.
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"

namespace zm::soak {

class SilentPlatform : public Platform {
public:
    void sound(int) override { noteActivity(); }
    void noSound() override { noteActivity(); }
    void delay(int) override { noteActivity(); }
    TimeOfDay timeOfDay() override { return {12, 0, 0, 0}; }
    void type(uint8_t ch) { keys_.pushChar(ch); }
    void clearKeys() { keys_.clear(); }

protected:
    void pumpEvents() override {}
    // Play only polls; a wait for a key means the copy has left play.
    void waitForInput() override { throw ProgramExit{3}; }
};

class Lookahead {
public:
    Lookahead() : game_(platform_) {}

    // The copy starts from `start`, a state at a tick's start.
    void start(const GameState& start) {
        platform_.clearKeys();
        game_.state = start;
    }
    // Types the keys, then plays one tick. False once the game is over.
    bool tick(const std::vector<uint8_t>& keys);
    const GameState& state() const { return game_.state; }

private:
    SilentPlatform platform_;
    Game game_;
};

}  // namespace zm::soak
