#pragma once
// The keys of a soak run, from one seed. Most games are played by a bot that looks ahead on a
// copy of the game: both players clear level after level, keeping away from the hunting
// ghosts, until the level drawn for the game, and then go looking for the ghosts to end it.
// A game may also hold one level past the tick counter's wraps: the power pills of one side
// are kept and the players only flee, one pill is taken for a fright across the first wrap
// and one player gives up a life for an immunity across the second. A few games are steered at
// random. Mixed in: the speed keys (each game pushed to speed 0, to 100, or about), the sound
// keys, extended keys, upper-case letters and junk; random answers on the title page and the
// prompt, random editing in the name entry. Never "q" in play or at the prompt, except to end
// the run.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/script/script.h"
#include "soak/planner.h"
#include "soak/soak_platform.h"
#include "soak/steering.h"

namespace zm::soak {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // lo .. hi
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int perThousand) { return below(1000) < perThousand; }

private:
    uint64_t state_;
};

enum class SpeedProfile { drawn, fast, slow, roaming };

struct GeneratorOptions {
    int games = 3;  // games in the run before it quits
    // A planned game clears levels until one drawn from these, then its players go looking
    // for the ghosts.
    int minLevel = 1;
    int maxLevel = 22;
    // Games (per thousand) steered at random; they go looking for the ghosts after a budget
    // of ticks drawn from these.
    int wanderPerThousand = 150;
    int64_t minBudget = 2000;
    int64_t maxBudget = 20000;
    // A planned game that has not cleared a level in this many ticks gives up on it.
    int64_t stuckTicks = 40000;
    // A game whose players have looked for the ghosts this long without ending never ends.
    int64_t hangTicks = 200000;
    // The first game holds this level (0: none) with two power pills left until the counter
    // has wrapped holdWraps times.
    int holdLevel = 0;
    int holdWraps = 2;
    SpeedProfile speed = SpeedProfile::drawn;
    PlannerOptions planner{};
};

class KeyGenerator : public KeySource {
public:
    KeyGenerator(uint64_t seed, GeneratorOptions options) : rng_(seed), options_(options), planner_(options.planner) {
        quitInPlay_ = rng_.chance(500);
    }

    void onTick(SoakPlatform& platform, const GameState& tickStart) override;
    void onKeyWait(SoakPlatform& platform, Phase phase) override;

    // "+" typed at gameSpeed 0 and "-" at 100.
    int limitKeys() const { return limitKeys_; }

private:
    enum class Style { wander, planned };
    // Where a held level stands.
    enum class Hold { none, waiting, holding, done };

    void newGame(SoakPlatform& platform);
    std::array<PlayerAim, 3> aims(SoakPlatform& platform, const GameState& s);
    void steerPlanned(SoakPlatform& platform, const GameState& s, const std::vector<TypedKey>& noise,
                      std::vector<TypedKey>& keys);
    void steerAtRandom(const GameState& s, std::vector<TypedKey>& keys);
    bool driveSpeed(const GameState& s, std::vector<TypedKey>& keys);
    void noise(std::vector<TypedKey>& keys);
    TypedKey junk();
    TypedKey extendedKey();

    Rng rng_;
    GeneratorOptions options_;
    Planner planner_;
    bool quitInPlay_ = false;
    int gamesSeen_ = 0;
    Style style_ = Style::planned;
    SpeedProfile speed_ = SpeedProfile::fast;
    int speedTarget_ = 0;
    bool speedReached_ = false;
    int lastLevel_ = 0;
    int64_t budget_ = 0;
    int64_t huntingSince_ = -1;
    int64_t huntedTicks_ = 0;
    uint16_t levelSeen_ = 0;
    int64_t levelSince_ = 0;
    Hold hold_ = Hold::none;
    std::array<Cell, 2> keptPills_{};
    bool pillTaken_ = false;
    bool lifeGiven_ = false;
    int8_t livesBeforeGift_ = 0;
    uint32_t salt_ = 0;
    int limitKeys_ = 0;
    int nameBatches_ = 0;
};

}  // namespace zm::soak
