#pragma once
// The bot's look ahead. A plan holds each player's steering key for the coming ticks: the
// keys the steering rules give, played on a copy of the game. Where a player would lose a life
// in it (or eat one of the dots it keeps), other ways at the cells before are tried on the
// copy, nearest the loss first, until a plan holds for the whole look ahead or the tries run
// out; then the plan that holds longest is taken.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "soak/lookahead.h"
#include "soak/steering.h"

namespace zm::soak {

// What a tick's start must look like for the plan to still be the game's future.
struct Snapshot {
    int32_t tickCounter = 0;
    uint16_t level = 0;
    uint16_t dotsEaten = 0;
    uint32_t randSeed = 0;
    std::array<int32_t, 3> score{};
    std::array<int16_t, 7> x{};  // players 1..2, then ghosts 1..4 at 3..6
    std::array<int16_t, 7> y{};
    std::array<int8_t, 7> step{};
    std::array<int8_t, 3> lives{};
    std::array<uint8_t, 5> ghostState{};
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshotOf(const GameState& s);
std::string describeDifference(const Snapshot& expected, const Snapshot& seen);

struct PlannedTick {
    Snapshot expected;
    std::array<uint8_t, 3> steerKey{};  // each player's key once this tick's keys are read
};

struct PlannerOptions {
    int lookaheadTicks = 192;
    int replanAfterTicks = 16;
    int maxTries = 96;
};

class Planner {
public:
    explicit Planner(PlannerOptions options = {}) : options_(options) {}

    // True when the plan is used up, nearly so, or was made for other aims.
    bool wantsPlan(const std::array<PlayerAim, 3>& aims) const;
    // Plans from `start`, a state at a tick's start.
    void plan(const GameState& start, const std::array<PlayerAim, 3>& aims);
    // The plan's next tick, which must begin in `start`; nullptr when the plan is used up.
    const PlannedTick* next();
    void forget() { ticks_.clear(); }

    int64_t rollouts() const { return rollouts_; }

private:
    // A way the player is made to take (or none), after which it follows another aim for the
    // rest of the look ahead: fleeing the ghosts, or going for a kept pill.
    struct Forced {
        int tick;
        int player;
        Choice choice;
        Aim then = Aim::flee;
        Cell pill{};
    };
    struct Decision {
        int tick;
        int player;
        Choice choice;
    };
    struct Outcome {
        std::vector<PlannedTick> ticks;
        std::vector<Decision> decisions;
        std::array<int, 3> lifeLost{};  // tick of the first life lost, or lookaheadTicks
        int keptDotEaten = 0;           // tick a kept dot went, or lookaheadTicks
        int dotsEaten = 0;
    };
    struct Node {
        std::vector<Forced> forced;
        Outcome outcome;
        bool expanded = false;
    };

    Outcome rollout(const GameState& start, const std::vector<Forced>& forced);
    // The aim of a player at a tick of a try.
    PlayerAim aimAt(const std::vector<Forced>& forced, int player, int tick) const;
    // Larger is better: the first loss that counts, then the first kept dot, then the dots.
    std::array<int, 3> fitness(const Outcome& o) const;
    bool holds(const Outcome& o) const;
    // The player whose loss comes first, and when.
    int firstLoser(const Outcome& o, int& tick) const;

    PlannerOptions options_;
    Lookahead ahead_;
    std::array<PlayerAim, 3> aims_{};
    std::vector<PlannedTick> ticks_;
    size_t next_ = 0;
    int64_t rollouts_ = 0;
};

}  // namespace zm::soak
