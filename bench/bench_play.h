#pragma once
// What the benchmarks share: a platform whose delays cost nothing, a colour game at the start
// of level 1, scripted steering for both players, and a snapshot to go back to, so that every
// measured tick is a tick of ordinary play.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/game_loop.h"
#include "game/ghost_states.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "platform/platform.h"
#include "shell/colours.h"
#include "shell/main_flow.h"

namespace zm::bench {

// Delays only move a virtual clock; keys come from the benchmark; a key wait with nothing
// typed ends the run, as a used-up script would.
class BenchPlatform : public Platform {
public:
    void typeKeys(std::string_view text) {
        for (char c : text) keys_.pushChar(static_cast<uint8_t>(c));
    }
    void forgetKeys() { keys_.clear(); }

    void sound(int) override { noteActivity(); }
    void noSound() override { noteActivity(); }
    void delay(int ms) override {
        noteActivity();
        if (ms > 0) virtualMs += ms;
    }
    TimeOfDay timeOfDay() override { return {12, 0, 0, 0}; }

    int64_t virtualMs = 0;

protected:
    void pumpEvents() override {}
    void waitForInput() override {
        if (!keys_.keyWaiting()) throw ProgramExit{3};
    }
};

// A colour game as the start prompt leaves it, with level 1 set up (READY!! and its pause
// included), played at the fastest calibrated speed.
inline void startColourGame(Game& game) {
    GameState& s = game.state;
    s.soundOn = true;
    s.lastKey = 'c';
    setupColours(game);
    initMazeGrid(game);
    s.hiScore = 0;
    s.gameOver = false;
    resetGame(game);
    s.gameSpeed = 54;
    setupLevel(game);
}

// Both players change their mind now and then, the way two people at one keyboard do:
// a steering key for each every few ticks, from a fixed sequence.
class Steering {
public:
    void onTick(BenchPlatform& platform) {
        if (++tick_ % kTicksBetweenKeys != 0) return;
        char keys[2] = {kPlayer1Keys[next() % 4], kPlayer2Keys[next() % 4]};
        platform.typeKeys(std::string_view(keys, 2));
    }

private:
    static constexpr int kTicksBetweenKeys = 6;
    static constexpr const char* kPlayer1Keys = "esfc";
    static constexpr const char* kPlayer2Keys = "8462";
    uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 16;
    }
    uint32_t seed_ = 1;
    uint32_t tick_ = 0;
};

// Ghost states in which a ghost roams the maze (chasing, frightened, flashing, scattering).
inline bool roaming(const GhostSlot& g) {
    return g.state == kGhostChasing || g.state == kGhostFrightened || g.state == kGhostFlashing ||
           g.state == kGhostScattering;
}

inline bool allFiguresOut(const GameState& s) {
    for (int g = 1; g <= 4; ++g) {
        if (!roaming(s.ghosts[g])) return false;
    }
    return s.players[1].lives > 0 && s.players[2].lives > 0;
}

// A moment of play to come back to: the whole state, the screen as drawn, the clock.
struct Snapshot {
    GameState state;
    Framebuffer screen;
    int64_t virtualMs = 0;

    static Snapshot take(Game& game, BenchPlatform& platform) {
        return {game.state, platform.framebuffer(), platform.virtualMs};
    }
    void restore(Game& game, BenchPlatform& platform) const {
        game.state = state;
        platform.framebuffer() = screen;
        platform.virtualMs = virtualMs;
        platform.forgetKeys();
    }
};

// Plays level 1 until every ghost has left the house, then a little more, so that all
// six figures move in every tick that follows.
inline void playIntoTheLevel(Game& game, BenchPlatform& platform, Steering& steering) {
    startColourGame(game);
    int ticks = 0;
    while (ticks < 200 || !allFiguresOut(game.state)) {
        steering.onTick(platform);
        runTick(game);
        ++ticks;
    }
}

// The median and the 99th percentile of a set of timings, in the unit given.
struct Spread {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> v) {
    Spread out;
    if (v.empty()) return out;
    std::sort(v.begin(), v.end());
    out.median = v[v.size() / 2];
    out.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    out.max = v.back();
    return out;
}

}  // namespace zm::bench
