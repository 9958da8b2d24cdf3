#pragma once
// The keys of a soak run, from one seed: both players steered by a small bot (after the dots,
// away from the hunting ghosts, or at random), mixed with the speed and sound keys, extended
// keys, upper-case letters and junk; random answers on the title page and the prompt, random
// editing in the name entry. Never "q" in play or at the prompt, except to end the run.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/script/script.h"
#include "soak/soak_platform.h"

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
    bool chance(int perThousand) { return below(1000) < perThousand; }

private:
    uint64_t state_;
};

struct GeneratorOptions {
    int games = 3;             // games in the run before it quits
    int64_t minBudget = 2000;  // ticks of a game before its players go looking for the ghosts
    int64_t maxBudget = 20000;
    // A game that has not ended this long after its budget counts as one that never ends.
    int64_t hangTicks = 200000;
};

class KeyGenerator : public KeySource {
public:
    KeyGenerator(uint64_t seed, GeneratorOptions options) : rng_(seed), options_(options) {
        quitInPlay_ = rng_.chance(500);
    }

    void onDelay(SoakPlatform& platform, bool tickStart) override;
    void onKeyWait(SoakPlatform& platform, Phase phase) override;

private:
    enum class Style { wander, dots };

    void newGame(SoakPlatform& platform);
    void steer(SoakPlatform& platform, int player, std::vector<ScriptKey>& keys);
    int fleeAhead(const GameState& s, const PlayerSlot& p);
    int chooseAtCentre(const GameState& s, const PlayerSlot& p, bool hunting);
    void noise(std::vector<ScriptKey>& keys);
    ScriptKey junk();
    ScriptKey extendedKey();

    Rng rng_;
    GeneratorOptions options_;
    bool quitInPlay_ = false;
    int gamesSeen_ = 0;
    Style style_ = Style::dots;
    int64_t budget_ = 0;
    int nameBatches_ = 0;
};

}  // namespace zm::soak
