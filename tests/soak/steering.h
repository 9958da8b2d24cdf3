#pragma once
// How the soak's bot steers a player, decided from the state at a tick's start alone: after
// the dots while keeping away from the hunting ghosts, away from the ghosts while the last
// few dots are kept, to a kept power pill, or into the ghosts to end a game.
#include <array>
#include <cstdint>

#include "game/game_state.h"
#include "game/ghost_states.h"
#include "soak/maze_paths.h"

namespace zm::soak {

// dots: after the dots; hold: away from the ghosts, leaving every dot; flee: away from the
// ghosts, dots or not; pill: to the kept pill; hunt: into the ghosts.
enum class Aim { dots, hold, flee, pill, hunt };

struct PlayerAim {
    Aim aim = Aim::dots;
    // Dots left alone (the power pills of one side, on a held level), and the one the pill aim goes for.
    std::array<Cell, 2> kept{};
    int keptCount = 0;
    Cell pill{};
    // Drawn for each game: which half of the maze the player clears first and how it picks
    // among ways of the same length, so that games differ.
    uint32_t salt = 0;
    bool operator==(const PlayerAim&) const = default;
};

// Up, left, right, down for each player.
inline constexpr std::array<std::array<uint8_t, 4>, 3> kSteerKeys = {
    {{0, 0, 0, 0}, {'e', 's', 'f', 'c'}, {'8', '4', '6', '2'}}};

struct Choice {
    // The bot chose a way this tick: at the cell the player stands on or arrives at next,
    // or a turn back between two cells (then `at` is the cell it left).
    bool decided = false;
    bool between = false;
    int direction = kNoDirection;
    Cell at{};
};

// True when the player reaches a cell centre in the coming tick, or stands on one; `at` is that cell.
bool decidesThisTick(const PlayerSlot& p, Cell& at);

// How many cells a hunting ghost (or one whose fright is nearly over) needs at least to reach
// each cell. A ghost in the maze never turns back by itself (only the reversal every 500 ticks
// and a pill turn it), so it is followed on its way with the way behind it shut.
CellMap dangerMap(const GameState& s);

// The danger map of one state, made when first asked for.
class DangerCache {
public:
    explicit DangerCache(const GameState& s) : state_(s) {}
    const CellMap& get() {
        if (!made_) {
            map_ = dangerMap(state_);
            made_ = true;
        }
        return map_;
    }

private:
    const GameState& state_;
    CellMap map_;
    bool made_ = false;
};

Choice chooseWay(const GameState& s, int player, const PlayerAim& aim, DangerCache& danger);
Choice chooseWay(const GameState& s, int player, const PlayerAim& aim);

inline bool isDangerous(uint8_t state) { return state == kGhostChasing || state == kGhostScattering; }

}  // namespace zm::soak
