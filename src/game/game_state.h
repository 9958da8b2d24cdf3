#pragma once
// Every variable of the running game, in one record that lives for the whole run.
// Field names, order, widths and signedness are part of the rules: keep them exactly.
// Players are numbered 1..2 and ghosts 1..4; slot 0 of each array is unused.
#include <array>
#include <cstdint>

#include "game/maze_grid_storage.h"
#include "gfx/colour_scheme.h"

namespace zm {

struct PlayerSlot {
    int32_t score = 0;
    int32_t shownScore = 0;
    int32_t immuneUntil = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t colour = 0;
    int8_t lives = 0;
    int8_t dx = 0;
    int8_t dy = 0;
    int8_t step = 0;
    uint8_t steerKey = 'a';
};

struct GhostSlot {
    int16_t x = 0;
    int16_t y = 0;
    int16_t pointsX = 0;
    int16_t pointsY = 0;
    int8_t dx = 0;
    int8_t dy = 0;
    int8_t step = 0;
    uint8_t state = 0;
    uint8_t colour = 0;
    uint8_t releaseTick = 0;
    uint8_t pointsValue = 0;
    uint8_t pointsTimer = 0;
};

inline constexpr uint16_t dotsPerLevel = 268;
inline constexpr int32_t kExtraLifeScore = 10000;
inline constexpr int32_t kImmunityTicks = 70;
inline constexpr int32_t kCounterWrapAbove = 400000;
inline constexpr int32_t kCounterWrapBy = 200000;
inline constexpr int16_t kPlayerStartX = 468;
// Player p starts at y = 144 + 24 p.
inline constexpr int16_t playerStartY(int player) { return static_cast<int16_t>(144 + 24 * player); }

struct GameState {
    std::array<PlayerSlot, 3> players{};  // [1..2]
    std::array<GhostSlot, 5> ghosts{};    // [1..4]
    uint8_t currentPlayer = 1;
    uint8_t currentGhost = 1;
    uint16_t level = 0;
    uint16_t dotsEaten = 0;
    int32_t tickCounter = 0;
    int32_t hiScore = 0;
    uint8_t gameSpeed = 0;
    bool soundOn = true;
    bool gameOver = false;
    bool bonusVisible = false;
    uint16_t bonusTimer = 0;
    int32_t frightSteadyTicks = 0;
    int32_t frightFlashTicks = 0;
    int32_t scatterEndTick = 0;
    int32_t flashStartTick = 0;
    int32_t frightEndTick = 0;
    uint8_t ghostPointsFactor = 1;
    uint32_t randSeed = 0;
    uint8_t lastKey = 0;
    ColourScheme colours{};
    MazeGrid grid{};

    PlayerSlot& player() { return players[currentPlayer]; }
    const PlayerSlot& player() const { return players[currentPlayer]; }
    GhostSlot& ghost() { return ghosts[currentGhost]; }
    const GhostSlot& ghost() const { return ghosts[currentGhost]; }
};

}  // namespace zm
