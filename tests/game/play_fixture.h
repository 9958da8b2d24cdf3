#pragma once
// A colour game on the real maze, at the start of a fresh game, on a test platform.
#include <gtest/gtest.h>
#include <vector>

#include "game/game.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "shell/colours.h"
#include "shell/main_flow.h"
#include "support/fake_platform.h"

namespace zm::testing {

template <class TestPlatform>
class BasicPlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        s.lastKey = 'c';
        setupColours(game);
        initMazeGrid(game);
        s.hiScore = 0;
        s.gameOver = false;
        resetGame(game);
        s.gameSpeed = 0;
    }

    // Sets up the level after `previous` and forgets what the set-up sounded and waited.
    void startLevel(uint16_t previous = 0) {
        s.level = previous;
        setupLevel(game);
        platform.speaker.clear();
        platform.delays.clear();
    }

    uint8_t pixel(int x, int y) const { return platform.framebuffer().at(x, y); }

    std::vector<int> tones() const {
        std::vector<int> hz;
        for (const auto& e : platform.speaker) {
            if (e.hz != 0) hz.push_back(e.hz);
        }
        return hz;
    }

    int silencings() const {
        int n = 0;
        for (const auto& e : platform.speaker) n += e.hz == 0;
        return n;
    }

    // Puts the player on a cell centre, standing or moving, with a steering key.
    void place(int player, int col, int row, int dx = 0, int dy = 0, char key = 'a') {
        PlayerSlot& p = s.players[player];
        p.x = static_cast<int16_t>(16 * col + 4);
        p.y = static_cast<int16_t>(12 * row + 12);
        p.dx = static_cast<int8_t>(dx);
        p.dy = static_cast<int8_t>(dy);
        p.step = 0;
        p.steerKey = static_cast<uint8_t>(key);
    }

    TestPlatform platform;
    Game game{platform};
    GameState& s = game.state;
};

using PlayFixture = BasicPlayFixture<FakePlatform>;

}  // namespace zm::testing
