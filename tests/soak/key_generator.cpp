/*
 * Chooses the keys typed at each game tick and at each wait for a key, and hands them over in a
 * single type() call. In play, onTick() first notices a new game and resets the per-game state
 * through newGame(), then adds speed or noise keys, and last the steering keys. Planned games take
 * steering from aims(), which moves the hold and hunt state on, and from the planner, whose
 * forecast is checked against the real game. Every random choice draws from one generator, so
 * adding, dropping or reordering a draw changes all the keys that follow for the same seed.
 */
#include "soak/key_generator.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/maze_grid.h"

namespace zm::soak {

namespace {

// Each of these codes has a name in extendedKeyName(), so a stream holding them can be written
// back as a script.
constexpr std::array<uint8_t, 16> kExtendedCodes = {72, 75, 77, 80, 71, 79, 73, 81, 82, 83, 59, 60, 61, 62, 67, 68};
// The order matters: entries two apart share a column, so index side and side + 2 give the two
// pills of one side, such as (3, 1) and (3, 27) for side 0.
constexpr std::array<Cell, 4> kPillCells = {{{3, 1}, {29, 1}, {3, 27}, {29, 27}}};
constexpr int kMaxSpeed = 100;
// What a held level leaves: the two power pills of one side.
constexpr int kKeptDots = 2;
// Speed keys typed in one tick while a game is brought to its speed; with the noise and both
// steering keys they stay within the type-ahead buffer.
constexpr int kSpeedKeysPerTick = 8;
// Before the first wrap of a held level the kept pill is taken so late that its fright runs
// across the wrap; before the second a player runs into a ghost so late that its immunity does.
constexpr int32_t kPillLeadTicks = 10;
constexpr int32_t kLifeGiftLeadTicks = 65;
// A game whose players go for the ghosts while one of them is immune this long is quit.
constexpr int32_t kLongImmunity = 5000;
// A held level is let go this long after its last wrap.
constexpr int32_t kHoldAfterWrapTicks = 100;

// An extended key carries ch 0 and its value in code, so it never counts as steering here.
bool steersPlayer(const TypedKey& k, int player) {
    if (k.ch == 0) return false;
    const auto& keys = kSteerKeys[player];
    return std::find(keys.begin(), keys.end(), k.ch) != keys.end();
}

}  // namespace

void KeyGenerator::newGame(SoakPlatform& platform) {
    gamesSeen_ = platform.gamesStarted();
    const bool holds = gamesSeen_ == 1 && options_.holdLevel > 0;
    style_ = !holds && rng_.chance(options_.wanderPerThousand) ? Style::wander : Style::planned;
    budget_ = rng_.between(static_cast<int>(options_.minBudget), static_cast<int>(options_.maxBudget));
    lastLevel_ = rng_.between(options_.minLevel, options_.maxLevel);
    // Hunting starts only above lastLevel_, so a hold on level 10 gives at least 11 here and the
    // players still clear a level after it before they hunt.
    if (holds) lastLevel_ = std::max(lastLevel_, options_.holdLevel + 1);
    hold_ = holds ? Hold::waiting : Hold::none;
    pillTaken_ = false;
    lifeGiven_ = false;
    livesBeforeGift_ = 0;
    huntingSince_ = -1;
    huntedTicks_ = 0;
    // Makes the first level that aims() sees count as new, which restarts levelSince_ for this
    // game.
    levelSeen_ = 0;
    speed_ = options_.speed;
    if (speed_ == SpeedProfile::drawn) {
        // Picks 0 and 1 give fast, 2 slow and 3 roaming: half, a quarter and a quarter of the
        // games.
        int pick = rng_.below(4);
        speed_ = pick < 2 ? SpeedProfile::fast : pick == 2 ? SpeedProfile::slow : SpeedProfile::roaming;
    }
    // The scale runs backwards: 0 is the fast end and kMaxSpeed the slow one, so "+" lowers
    // gameSpeed and "-" raises it.
    speedTarget_ = speed_ == SpeedProfile::fast   ? 0
                   : speed_ == SpeedProfile::slow ? kMaxSpeed
                                                  : rng_.below(kMaxSpeed + 1);
    speedReached_ = false;
    salt_ = static_cast<uint32_t>(rng_.next());
    planner_.forget();
}

// Draws again until the character is not "q", which would end the run in play. Zero is left out of
// the range because it marks an extended key; "Q" can still come out.
TypedKey KeyGenerator::junk() {
    for (;;) {
        auto ch = static_cast<uint8_t>(1 + rng_.below(255));
        if (ch != 'q') return {ch, 0};
    }
}

TypedKey KeyGenerator::extendedKey() { return {0, kExtendedCodes[rng_.below(kExtendedCodes.size())]}; }

// The chances are per thousand ticks and independent, so a tick adds anything from no key to five.
void KeyGenerator::noise(std::vector<TypedKey>& keys) {
    // The speed keys lean the way of the game's speed, so that it keeps running into its limit.
    if (rng_.chance(15)) {
        int faster = speed_ == SpeedProfile::fast ? 750 : speed_ == SpeedProfile::slow ? 250 : 500;
        keys.push_back({static_cast<uint8_t>(rng_.chance(faster) ? '+' : '-'), 0});
    }
    if (rng_.chance(3)) keys.push_back({static_cast<uint8_t>(rng_.chance(500) ? 'y' : 'Y'), 0});
    if (rng_.chance(8)) keys.push_back(extendedKey());
    if (rng_.chance(8)) keys.push_back(junk());
    // Below 5 keeps the index on the letters and off the string's terminating zero.
    if (rng_.chance(4)) keys.push_back({static_cast<uint8_t>("ESFCQ"[rng_.below(5)]), 0});
}

// True while the game is still being brought to its speed.
bool KeyGenerator::driveSpeed(const GameState& s, std::vector<TypedKey>& keys) {
    if (speedReached_) return false;
    int gap = speedTarget_ - s.gameSpeed;
    if (gap == 0) {
        speedReached_ = true;
        return false;
    }
    // The gap is measured afresh each tick, so the last batch is cut to fit: a gap of 50 types
    // eight "-", a gap of -3 types three "+".
    keys.assign(std::min(std::abs(gap), kSpeedKeysPerTick), TypedKey{static_cast<uint8_t>(gap > 0 ? '-' : '+'), 0});
    return true;
}

// Must run once per planned tick, before any steering, since it also advances hold_, huntingSince_
// and the pill and life flags. Index 0 of the result is unused; players are 1 and 2.
std::array<PlayerAim, 3> KeyGenerator::aims(SoakPlatform& platform, const GameState& s) {
    std::array<PlayerAim, 3> a{};
    a[1].salt = a[2].salt = salt_;
    const bool onHeldLevel = hold_ != Hold::none && hold_ != Hold::done && s.level == options_.holdLevel;
    if (s.level != levelSeen_) {
        levelSeen_ = s.level;
        levelSince_ = platform.gameTicks();
        // The two pills of one side are kept; the first of them makes the fright across the first wrap.
        if (onHeldLevel) {
            const size_t side = static_cast<size_t>(rng_.below(2));
            keptPills_ = {kPillCells[side], kPillCells[side + 2]};
            if (rng_.chance(500)) std::swap(keptPills_[0], keptPills_[1]);
        }
    }
    // A held level is exempt, as waiting for the counter to wrap is meant to take long.
    const bool stuck = !onHeldLevel && platform.gameTicks() - levelSince_ > options_.stuckTicks;
    // Once set, hunting lasts until newGame() clears it, even if the level changes.
    if (huntingSince_ < 0 && (s.level > lastLevel_ || stuck)) huntingSince_ = platform.gameTicks();
    if (huntingSince_ >= 0) {
        a[1].aim = a[2].aim = Aim::hunt;
        return a;
    }
    if (!onHeldLevel) return a;
    for (int p = 1; p <= 2; ++p) {
        a[p].kept = keptPills_;
        a[p].keptCount = 2;
        a[p].pill = keptPills_[0];
    }
    // Until only the kept pills remain, the players go on clearing the level with those pills
    // marked as kept.
    if (hold_ == Hold::waiting && dotsPerLevel - s.dotsEaten <= kKeptDots) hold_ = Hold::holding;
    if (hold_ != Hold::holding) return a;
    const int wraps = platform.wrapsInGame();
    // The counter restarts at kCounterWrapAbove + 1 - kCounterWrapBy, so this waits
    // kHoldAfterWrapTicks beyond the value it has just after a wrap.
    if (wraps >= options_.holdWraps && s.tickCounter > kCounterWrapAbove + 1 - kCounterWrapBy + kHoldAfterWrapTicks) {
        hold_ = Hold::done;
        // Without a fresh start, the long hold would count as being stuck on the next tick and
        // send the players hunting.
        levelSince_ = platform.gameTicks();
        for (int p = 1; p <= 2; ++p) a[p].keptCount = 0;
        return a;
    }
    a[1].aim = a[2].aim = Aim::hold;
    if (!pillTaken_ && !s.grid.isDot(keptPills_[0].col, keptPills_[0].row)) pillTaken_ = true;
    const int32_t fright = s.frightSteadyTicks + s.frightFlashTicks;
    const int taker = s.players[1].lives > 0 ? 1 : 2;
    // Only with the other pill still there: the last dot would end the level.
    const bool bothLeft = dotsPerLevel - s.dotsEaten == kKeptDots;
    // With a fright of 200 ticks the pill becomes the aim at kCounterWrapAbove - 190, so even one
    // eaten at once lasts to about 10 ticks past the limit.
    if (wraps == 0 && !pillTaken_ && bothLeft && s.tickCounter >= kCounterWrapAbove - fright + kPillLeadTicks) {
        a[taker].aim = Aim::pill;
    }
    // Player 2 needs a life to spare, and player 1 must be alive. A drop from 3 lives to 2 sets
    // lifeGiven_; a drop from 2 to 1 fails this test instead, which ends the hunt as well.
    if (wraps == 1 && !lifeGiven_ && s.tickCounter >= kCounterWrapAbove - kLifeGiftLeadTicks &&
        s.players[2].lives > 1 && s.players[1].lives > 0) {
        if (livesBeforeGift_ == 0) livesBeforeGift_ = s.players[2].lives;
        if (s.players[2].lives < livesBeforeGift_) {
            lifeGiven_ = true;
        } else {
            a[2].aim = Aim::hunt;
        }
    }
    return a;
}

// The noise must already be in keys, because the steering keys appended here have to be the last
// ones read.
void KeyGenerator::steerPlanned(SoakPlatform& platform, const GameState& s, const std::vector<TypedKey>& noise,
                                std::vector<TypedKey>& keys) {
    const std::array<PlayerAim, 3> a = aims(platform, s);
    std::array<uint8_t, 3> wanted{};
    const bool anyKept =
        (s.players[1].lives > 0 && a[1].aim != Aim::hunt) || (s.players[2].lives > 0 && a[2].aim != Aim::hunt);
    if (!anyKept) {
        // Ticks steered directly do not use up the plan, so one left over would describe states
        // already past.
        planner_.forget();
        for (int p = 1; p <= 2; ++p) {
            Choice c = chooseWay(s, p, a[p]);
            // kNoDirection is -1 and cannot index the key table, so the player keeps its present
            // key.
            wanted[p] = c.direction == kNoDirection ? s.players[p].steerKey : kSteerKeys[p][c.direction];
        }
    } else {
        if (planner_.wantsPlan(a)) planner_.plan(s, a);
        const PlannedTick* t = planner_.next();
        if (t == nullptr) {
            planner_.plan(s, a);
            t = planner_.next();
        }
        // Checked before anything is typed for this tick. The snapshot leaves out gameSpeed, so
        // random speed keys are not in themselves a difference.
        if (!(t->expected == snapshotOf(s))) {
            throw SoakFailure("the game went on otherwise than its copy from the same state and keys: " +
                              describeDifference(t->expected, snapshotOf(s)));
        }
        wanted = t->steerKey;
    }
    for (int p = 1; p <= 2; ++p) {
        // Noise may have typed one of this player's steering keys. The wanted key is then typed
        // again even if it was already in force, or the plan would be broken by the noise.
        bool touched = std::any_of(noise.begin(), noise.end(), [p](const TypedKey& k) { return steersPlayer(k, p); });
        if (wanted[p] != s.players[p].steerKey || touched) keys.push_back({wanted[p], 0});
    }
}

void KeyGenerator::steerAtRandom(const GameState& s, std::vector<TypedKey>& keys) {
    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& pl = s.players[p];
        if (pl.lives <= 0) continue;
        Cell at;
        // A turn is tried at three in ten of the ticks where the player can decide, and rarely at
        // any other tick.
        if ((decidesThisTick(pl, at) && rng_.chance(300)) || rng_.chance(5)) {
            keys.push_back({kSteerKeys[p][static_cast<size_t>(rng_.below(4))], 0});
        }
    }
}

void KeyGenerator::onTick(SoakPlatform& platform, const GameState& s) {
    if (platform.gamesStarted() != gamesSeen_) newGame(platform);
    // An immunity won near the end of a long level counts against the next levels' counters
    // too, from 0 again: while a player looking for the ghosts is immune, the game cannot end.
    bool immune = false;
    for (int p = 1; p <= 2; ++p)
        immune = immune || (s.players[p].lives > 0 && s.players[p].immuneUntil >= s.tickCounter);
    // Immune ticks are left out, so a long immunity is not mistaken for a game that hangs.
    if (huntingSince_ >= 0 && !immune) ++huntedTicks_;
    if (huntedTicks_ > options_.hangTicks) {
        throw SoakFailure("game " + std::to_string(gamesSeen_) + " has not ended " +
                          std::to_string(options_.hangTicks) + " ticks after its players went for the ghosts");
    }
    const bool endless = huntingSince_ >= 0 && immune &&
                         std::max(s.players[1].immuneUntil, s.players[2].immuneUntil) - s.tickCounter > kLongImmunity;
    // About half of the seeds set quitInPlay_; their last game is left with "q" once the hunt
    // begins, and the others quit at the prompt. Nothing else is typed on that tick.
    if ((quitInPlay_ && gamesSeen_ >= options_.games && huntingSince_ >= 0) || endless) {
        platform.type({{'q', 0}});
        return;
    }
    std::vector<TypedKey> keys;
    std::vector<TypedKey> mixed;
    // Noise waits until the target speed is reached, so its own speed keys cannot disturb the
    // approach.
    if (!driveSpeed(s, keys)) noise(mixed);
    // Judged by the speed at the tick's start, and only for noise keys, including a "+" or "-"
    // that came from junk().
    for (const TypedKey& k : mixed)
        limitKeys_ += (k.ch == '+' && s.gameSpeed == 0) || (k.ch == '-' && s.gameSpeed == kMaxSpeed);
    keys.insert(keys.end(), mixed.begin(), mixed.end());
    if (style_ == Style::planned) {
        steerPlanned(platform, s, mixed, keys);
    } else {
        // Wandering games have no level limit; the tick budget alone starts their hunt.
        if (huntingSince_ < 0 && platform.gameTicks() > budget_) huntingSince_ = platform.gameTicks();
        if (huntingSince_ >= 0) {
            for (int p = 1; p <= 2; ++p) {
                Choice c = chooseWay(s, p, PlayerAim{Aim::hunt});
                if (c.direction != kNoDirection) keys.push_back({kSteerKeys[p][c.direction], 0});
            }
        } else {
            steerAtRandom(s, keys);
        }
    }
    platform.type(keys);
}

void KeyGenerator::onKeyWait(SoakPlatform& platform, Phase phase) {
    std::vector<TypedKey> keys;
    switch (phase) {
        case Phase::title:
            for (int n = rng_.below(4); n > 0; --n) {
                TypedKey k =
                    rng_.chance(400) ? TypedKey{static_cast<uint8_t>(rng_.chance(500) ? 'y' : 'Y'), 0} : junk();
                // Dropped so that the "c" or "m" which answers the page is always the last key of
                // the batch.
                if (k.ch != 'c' && k.ch != 'm') keys.push_back(k);
            }
            keys.push_back({static_cast<uint8_t>(rng_.chance(700) ? 'c' : 'm'), 0});
            break;
        case Phase::prompt:
            nameBatches_ = 0;
            if (platform.gamesStarted() >= options_.games) {
                keys.push_back({static_cast<uint8_t>(rng_.chance(500) ? 'q' : 'Q'), 0});
                break;
            }
            for (int n = rng_.below(3); n > 0; --n) {
                TypedKey k = rng_.chance(300) ? extendedKey() : junk();
                // Codes are compared with the letters too: extended code 81 equals "Q", so that
                // key is dropped here. junk() already rules out a plain "q".
                if (k.ch != 'Q' && k.ch != ' ' && k.code != 'q' && k.code != 'Q' && k.code != ' ') keys.push_back(k);
            }
            keys.push_back({' ', 0});
            break;
        case Phase::nameEntry: {
            for (int n = 1 + rng_.below(8); n > 0; --n) {
                int pick = rng_.below(10);
                if (pick < 6) {
                    keys.push_back({static_cast<uint8_t>(32 + rng_.below(224)), 0});  // 32..255
                } else if (pick < 8) {
                    keys.push_back(extendedKey());
                } else if (pick == 8) {
                    keys.push_back({8, 0});
                } else {
                    keys.push_back(junk());
                }
            }
            // Enter, sometimes at once, always after a few batches.
            if (++nameBatches_ > 3 || rng_.chance(350)) {
                // Batches one to three end this way by chance, the fourth for certain.
                keys.push_back({13, 0});
                nameBatches_ = 0;
            }
            break;
        }
        case Phase::other: throw SoakFailure("the program waits for a key where no screen asks for one");
    }
    platform.type(keys);
}

}  // namespace zm::soak
