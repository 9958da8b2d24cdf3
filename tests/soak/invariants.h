#pragma once
// The rules that hold whatever the keys: checked on the game state between ticks (and, where
// they also hold inside a tick, at every wait of the game). Each check returns the first broken
// rule as one line of text, or an empty string.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "game/game.h"
#include "game/ghost_states.h"
#include "soak/maze_paths.h"

namespace zm::soak {

inline constexpr std::array<uint8_t, 12> kGhostStates = {
    kGhostChasing,      kGhostFrightened, kGhostFlashing,          kGhostEyes,
    kGhostScattering,   kGhostInHouse,    kGhostInHouseFrightened, kGhostInHouseFlashing,
    kGhostEyesEntering, kGhostLeaving,    kGhostLeavingFrightened, kGhostLeavingFlashing};

// The one door cell ghosts pass through: (12, 14), pixel (196, 180).
inline constexpr int kDoorColumn = 12;
inline constexpr int kDoorRow = 14;

inline bool inHouse(int col, int row) { return col >= 13 && col <= 21 && row >= 10 && row <= 18; }

enum class Walker { player, mazeGhost, houseGhost };

inline bool cellAllowed(const GameState& s, Walker who, int col, int row) {
    if (col < 0 || col >= kGridColumns || row < 0 || row > 28) return false;
    bool door = col == kDoorColumn && row == kDoorRow;
    switch (who) {
        case Walker::player: return !s.grid.isWall(col, row) && !inHouse(col, row);
        case Walker::mazeGhost: return door || (!s.grid.isWall(col, row) && !inHouse(col, row));
        case Walker::houseGhost: return door || (col == kDoorColumn - 1 && row == kDoorRow) || inHouse(col, row);
    }
    return false;
}

// A figure stands on a cell centre or on the straight way between two neighbouring
// centres, and every cell it touches is one it may be on.
inline std::string checkPlace(const GameState& s, Walker who, int x, int y, const std::string& name) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
        return name + " off the screen at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    int fx = floorMod(x - 4, 16), fy = floorMod(y - 12, 12);
    int col = floorDiv(x - 4, 16), row = floorDiv(y - 12, 12);
    std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    if (fx != 0 && fy != 0) return name + " off the corridors" + at;
    bool ok = cellAllowed(s, who, col, row);
    if (fx != 0) ok = ok && cellAllowed(s, who, col + 1, row);
    if (fy != 0) ok = ok && cellAllowed(s, who, col, row + 1);
    return ok ? std::string() : name + " on a cell it may not be on" + at;
}

// step against position: a figure with step 0 stands on a centre; one between two cells is
// |step| steps of its direction away from the centre it left (or is going back to).
inline std::string checkStep(int x, int y, int dx, int dy, int step, int maxStep, const std::string& name) {
    std::string what = name + " (" + std::to_string(x) + ", " + std::to_string(y) + ") dx " + std::to_string(dx) +
                       " dy " + std::to_string(dy) + " step " + std::to_string(step);
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx != 0 && dy != 0)) return what + ": bad direction";
    if (step < -maxStep || step > maxStep) return what + ": step out of range";
    bool centreX = floorMod(x - 4, 16) == 0, centreY = floorMod(y - 12, 12) == 0;
    if (step == 0 || step == 4 || step == -4) {
        return centreX && centreY ? std::string() : what + ": standing off a cell centre";
    }
    if (dx != 0) return centreY && floorMod(x - 4 * step - 4, 16) == 0 ? std::string() : what + ": off its row";
    if (dy != 0) return centreX && floorMod(y - 3 * step - 12, 12) == 0 ? std::string() : what + ": off its column";
    return what + ": between cells without a direction";
}

// In the tunnel column's slow stretches a ghost moves one pixel per step.
inline bool inTunnelSlowZone(const GhostSlot& g) { return g.x == 276 && (g.y <= 51 || g.y >= 309); }

inline int countDots(const GameState& s) {
    int dots = 0;
    for (int col = 0; col < kGridColumns; ++col) {
        for (int row = kGridFirstRow; row <= kGridLastRow; ++row) dots += s.grid.isDot(col, row) ? 1 : 0;
    }
    return dots;
}

inline bool isGhostState(uint8_t state) {
    for (uint8_t code : kGhostStates) {
        if (code == state) return true;
    }
    return false;
}

// A fright's two marks lie its flashing length apart, unless both lie behind the counter
// (a wrap lowers only the marks above 200000) or no pill was eaten on the level yet; and a
// fright never lasts longer than the level gives.
inline std::string checkFrightMarks(const GameState& s) {
    const int32_t tick = s.tickCounter;
    const bool apart = s.frightEndTick - s.flashStartTick == s.frightFlashTicks;
    const bool behind = s.flashStartTick < tick && s.frightEndTick < tick;
    const bool unset = s.flashStartTick == 0 && s.frightEndTick == 0;
    if (!apart && !behind && !unset) {
        return "fright marks " + std::to_string(s.flashStartTick) + " and " + std::to_string(s.frightEndTick) +
               " at tickCounter " + std::to_string(tick) + " with a flashing length of " +
               std::to_string(s.frightFlashTicks);
    }
    if (s.flashStartTick - tick > s.frightSteadyTicks) {
        return "a fright flashes at " + std::to_string(s.flashStartTick) + ", more than " +
               std::to_string(s.frightSteadyTicks) + " ticks after tickCounter " + std::to_string(tick);
    }
    return {};
}

// What holds at every wait of a game in play, inside a tick too.
inline std::string checkState(const GameState& s) {
    if (s.dotsEaten > dotsPerLevel) return "dotsEaten " + std::to_string(s.dotsEaten) + " above 268";
    if (int dots = countDots(s); dots != dotsPerLevel - s.dotsEaten) {
        return "dotsEaten " + std::to_string(s.dotsEaten) + " but " + std::to_string(dots) + " dots on the grid";
    }
    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& pl = s.players[p];
        std::string name = "player " + std::to_string(p);
        if (pl.lives < 0 || pl.lives > 4) return name + " has " + std::to_string(pl.lives) + " lives";
        if (pl.score < 0) return name + " has a negative score";
        if (std::string e = checkPlace(s, Walker::player, pl.x, pl.y, name); !e.empty()) return e;
        if (pl.step < -4 || pl.step > 4) return name + " step " + std::to_string(pl.step);
    }
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        std::string name = "ghost " + std::to_string(g) + " in state " + std::to_string(gh.state);
        if (!isGhostState(gh.state)) return name + ": no such state";
        Walker who = gh.state >= kGhostInHouse ? Walker::houseGhost : Walker::mazeGhost;
        if (std::string e = checkPlace(s, who, gh.x, gh.y, name); !e.empty()) return e;
        if (!inTunnelSlowZone(gh)) {
            if (std::string e = checkStep(gh.x, gh.y, gh.dx, gh.dy, gh.step, 3, name); !e.empty()) return e;
        } else if (gh.dx != 0 || gh.step < -3 || gh.step > 3) {
            return name + " in the tunnel with dx " + std::to_string(gh.dx) + " step " + std::to_string(gh.step);
        }
        if (gh.pointsTimer > 150 && gh.pointsTimer != 220)
            return name + " pointsTimer " + std::to_string(gh.pointsTimer);
    }
    // Idle bonus timers: 252 from level set-up, 500 from an erase.
    if (s.bonusTimer > 450 && s.bonusTimer != 252 && s.bonusTimer != 500) {
        return "bonusTimer " + std::to_string(s.bonusTimer);
    }
    if (s.tickCounter < 0 || s.tickCounter > kCounterWrapAbove) return "tickCounter " + std::to_string(s.tickCounter);
    return checkFrightMarks(s);
}

inline std::string checkAnyTime(const Game& game) {
    if (game.screen.stray() != 0) return "paints beyond the surface: " + std::to_string(game.screen.stray());
    return checkState(game.state);
}

// What holds between two ticks: every player's cell step closed, the speed within its limits.
inline std::string checkBetweenTicks(const GameState& s) {
    if (std::string e = checkState(s); !e.empty()) return e;
    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& pl = s.players[p];
        if (std::string e = checkStep(pl.x, pl.y, pl.dx, pl.dy, pl.step, 3, "player " + std::to_string(p));
            !e.empty()) {
            return e;
        }
    }
    if (s.gameSpeed > 100) return "gameSpeed " + std::to_string(s.gameSpeed);
    if (s.level < 1) return "level 0 in play";
    return {};
}

// A level's difficulty as the rules give it: levels 1 to 9 by their table, and from level 10
// on values drawn by the generator seeded with the level, so the same for every game.
struct Difficulty {
    int32_t frightSteadyTicks;
    int32_t frightFlashTicks;
    int32_t scatterEndTick;
    uint8_t releaseStep;  // ghost g leaves after releaseStep x (g - 1) ticks
    bool operator==(const Difficulty&) const = default;
};

// The rules' table for levels 1 to 9.
inline constexpr std::array<Difficulty, 10> kEarlyLevels = {{
    {},
    {320, 95, 256, 70},
    {240, 90, 224, 60},
    {160, 85, 192, 50},
    {240, 80, 160, 40},
    {160, 75, 128, 30},
    {80, 70, 96, 20},
    {160, 65, 64, 10},
    {80, 60, 32, 0},
    {0, 55, 0, 0},
}};
// The one drawn level the rules name.
inline constexpr int kNamedDrawnLevel = 12;
inline constexpr Difficulty kNamedDrawnDifficulty = {38, 70, 0, 0};

inline std::string checkDifficulty(const GameState& s, std::map<int, Difficulty>& drawn) {
    Difficulty d{s.frightSteadyTicks, s.frightFlashTicks, s.scatterEndTick, 0};
    const std::string name = "level " + std::to_string(s.level);
    for (int g = 1; g <= 4; ++g) {
        if (g == 2) d.releaseStep = s.ghosts[g].releaseTick;
        if (s.ghosts[g].releaseTick != d.releaseStep * (g - 1)) return name + ": ghost release ticks out of step";
    }
    if (s.level < kEarlyLevels.size()) {
        return d == kEarlyLevels[s.level] ? std::string() : name + " has other difficulty values than its table row";
    }
    if (d.scatterEndTick != 0 || d.releaseStep != 0 || d.frightSteadyTicks < 0 || d.frightSteadyTicks >= 70 ||
        d.frightFlashTicks < 40 || d.frightFlashTicks >= 80) {
        return name + ": drawn difficulty values out of their ranges";
    }
    if (s.level == kNamedDrawnLevel && !(d == kNamedDrawnDifficulty)) return name + ": not the values the rules name";
    auto [seen, fresh] = drawn.emplace(s.level, d);
    if (!fresh && !(seen->second == d)) return name + " drew other difficulty values than in an earlier game";
    return {};
}

// What one game may never do from one look to the next: scores and the high score fall,
// a player out of the game comes back, more than one extra life, a level's difficulty off
// its rule, an immunity longer than its 70 ticks (one carried over from the level before
// excepted), and a tick counter that falls other than by its wrap, which lowers every tick
// mark above 200000 by as much.
class GameWatch {
public:
    void startGame() {
        started_ = false;
        extraLives_ = {0, 0, 0};
    }

    std::string check(const GameState& s) {
        std::string e;
        if (!started_) {
            started_ = true;
            e = newLevel(s);
        } else {
            e = compare(s);
        }
        last_ = s;
        return e;
    }

    // Every drawn level's values seen so far, by level.
    const std::map<int, Difficulty>& drawnLevels() const { return drawn_; }

private:
    // The counter restarts from 0 only at the end of the level's set-up.
    std::string newLevel(const GameState& s) {
        restartPending_ = s.tickCounter != 0;
        carried_ = {0, s.players[1].immuneUntil, s.players[2].immuneUntil};
        return checkDifficulty(s, drawn_);
    }

    static int32_t lowered(int32_t mark) { return mark > kCounterWrapBy ? mark - kCounterWrapBy : mark; }

    std::string compareWrap(const GameState& s) {
        if (last_.tickCounter != kCounterWrapAbove || s.tickCounter != kCounterWrapAbove + 1 - kCounterWrapBy) {
            return "tickCounter fell from " + std::to_string(last_.tickCounter) + " to " +
                   std::to_string(s.tickCounter);
        }
        // A pill eaten in the wrap's own tick set its marks from the count before the wrap.
        const bool freshPill = s.flashStartTick == s.tickCounter - 1 + s.frightSteadyTicks &&
                               s.frightEndTick == s.flashStartTick + s.frightFlashTicks;
        if (!freshPill &&
            (s.flashStartTick != lowered(last_.flashStartTick) || s.frightEndTick != lowered(last_.frightEndTick))) {
            return "the wrap took the fright marks from " + std::to_string(last_.flashStartTick) + " and " +
                   std::to_string(last_.frightEndTick) + " to " + std::to_string(s.flashStartTick) + " and " +
                   std::to_string(s.frightEndTick);
        }
        for (int p = 1; p <= 2; ++p) {
            const int32_t before = last_.players[p].immuneUntil, now = s.players[p].immuneUntil;
            if (now != lowered(before)) {
                return "the wrap took player " + std::to_string(p) + "'s immunity from " + std::to_string(before) +
                       " to " + std::to_string(now);
            }
        }
        return {};
    }

    std::string compare(const GameState& s) {
        if (s.hiScore < last_.hiScore) return "the high score fell";
        if (s.level < last_.level || s.level > last_.level + 1) {
            return "level went from " + std::to_string(last_.level) + " to " + std::to_string(s.level);
        }
        if (s.level != last_.level) {
            if (std::string e = newLevel(s); !e.empty()) return e;
        } else if (restartPending_ && s.tickCounter == 0) {
            restartPending_ = false;
        } else if (s.tickCounter < last_.tickCounter) {
            if (std::string e = compareWrap(s); !e.empty()) return e;
        }
        for (int p = 1; p <= 2; ++p) {
            const PlayerSlot& now = s.players[p];
            const PlayerSlot& before = last_.players[p];
            std::string name = "player " + std::to_string(p);
            if (now.score < before.score) {
                return name + "'s score fell from " + std::to_string(before.score) + " to " + std::to_string(now.score);
            }
            if (now.lives > before.lives) {
                if (before.lives == 0) return name + " came back with no lives left";
                if (++extraLives_[p] > 1) return name + " got a second extra life";
            }
            if (now.immuneUntil - s.tickCounter > kImmunityTicks && now.immuneUntil != carried_[p]) {
                return name + " is immune until " + std::to_string(now.immuneUntil) + " at tickCounter " +
                       std::to_string(s.tickCounter);
            }
        }
        return {};
    }

    bool started_ = false;
    bool restartPending_ = false;
    GameState last_{};
    std::array<int, 3> extraLives_{};
    std::array<int32_t, 3> carried_{};
    std::map<int, Difficulty> drawn_;
};

}  // namespace zm::soak
