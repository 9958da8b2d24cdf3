#pragma once
// The platform of a soak run: a virtual clock, keys from a key source (a seeded generator or a
// replayed script), every key it types written down as a script, and the game's rules checked
// at every wait of a game in play.
//
// The clock moves by every delay, and by at least 1 ms for a delay of 0 and for every key
// wait, so that each point where keys arrive has a time of its own even at gameSpeed 0: a
// script written here replays exactly on this platform. Keys in play are typed at a tick's
// first key poll, which comes after the tick's waits and at the same time as the last one.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "soak/invariants.h"

namespace zm::soak {

// Where the program waits for a key.
enum class Phase { title, prompt, nameEntry, other };

// A broken rule; what() names it.
struct SoakFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SoakPlatform;

class KeySource {
public:
    virtual ~KeySource() = default;
    // At the first key poll of every tick in play, with the state as the tick began; keys
    // typed here are read in this tick.
    virtual void onTick(SoakPlatform& platform, const GameState& tickStart) = 0;
    // At every wait in play.
    virtual void onDelay(SoakPlatform&) {}
    // The program waits for a key and none is there.
    virtual void onKeyWait(SoakPlatform& platform, Phase phase) = 0;
};

struct TypedKeys {
    int64_t ms;
    std::vector<TypedKey> keys;
};

class SoakPlatform : public Platform {
public:
    explicit SoakPlatform(KeySource& source) : source_(source) {}

    void attach(Game& game) { game_ = &game; }
    Game* game() { return game_; }
    int64_t now() const { return now_; }

    void type(const std::vector<TypedKey>& keys) {
        if (keys.empty()) return;
        keys_.type(keys);
        typed_.push_back({now_, keys});
    }
    const std::vector<TypedKeys>& typed() const { return typed_; }

    // Ticks played, counted by the tick counter of each level (across its wraps too).
    int64_t ticks() const { return ticks_; }
    int gamesStarted() const { return games_; }
    int highestLevel() const { return highestLevel_; }
    // Times the tick counter wrapped, in the run and in the game in play.
    int wraps() const { return wraps_; }
    int wrapsInGame() const { return wrapsInGame_; }
    // Wraps with a fright running across them, and players' immunities running across them.
    int frightWraps() const { return frightWraps_; }
    int immuneWraps() const { return immuneWraps_; }
    // Ticks begun at gameSpeed 0 and at 100.
    int64_t fastestTicks() const { return fastestTicks_; }
    int64_t slowestTicks() const { return slowestTicks_; }
    // Ticks of the game in play.
    int64_t gameTicks() const { return ticks_ - gameStartTicks_; }
    // Ticks played on each level, over the run.
    const std::map<int, int64_t>& levelTicks() const { return levelTicks_; }

    void sound(int) override {
        noteActivity();
        lastWasSound_ = true;
    }
    void noSound() override {
        noteActivity();
        lastWasSound_ = false;
    }

    // A tick begins with its wait. The other waits of play come inside a tick: sound sweeps
    // (each wait right after a tone, in the players' moves) and, after the keys are read, the
    // level end, deaths and extra lives. So the last wait before a tick's key poll that does
    // not follow a tone started since the last poll is the tick's own.
    void delay(int ms) override {
        noteActivity();
        now_ += ms > 0 ? ms : 1;
        if (game_ && inGraphicsMode()) {
            look();
            if (!lastWasSound_) {
                tickStart_ = game_->state;
                haveTickStart_ = true;
            }
            waitedSincePoll_ = true;
            source_.onDelay(*this);
        }
        lastWasSound_ = false;
    }

    TimeOfDay timeOfDay() override {
        noteActivity();
        int64_t cs = 12 * 360000 + now_ / 10;
        return {static_cast<uint16_t>(cs / 360000 % 24), static_cast<uint16_t>(cs / 6000 % 60),
                static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)};
    }

protected:
    void pumpEvents() override {
        if (!game_ || !inGraphicsMode()) return;
        lastWasSound_ = false;
        if (!waitedSincePoll_) return;
        waitedSincePoll_ = false;
        if (!haveTickStart_) return;
        haveTickStart_ = false;
        if (std::string e = checkBetweenTicks(tickStart_); !e.empty()) throw SoakFailure(e);
        if (tickStart_.gameSpeed == 0) ++fastestTicks_;
        if (tickStart_.gameSpeed == kSlowestSpeed) ++slowestTicks_;
        source_.onTick(*this, tickStart_);
    }

    void waitForInput() override {
        now_ += 1;
        source_.onKeyWait(*this, phase());
        if (!keys_.keyWaiting()) throw ProgramExit{kKeysUsedUp};
    }

    void onDisplayModeChanged() override {
        waitedSincePoll_ = false;
        haveTickStart_ = false;
        lastWasSound_ = false;
        if (displayMode() == kTextMode) {
            inGame_ = false;
        } else if (!inGame_) {
            inGame_ = true;
            ++games_;
            gameStartTicks_ = ticks_;
            wrapsInGame_ = 0;
            level_ = 0;
            watch_.startGame();
        }
    }

public:
    static constexpr int kKeysUsedUp = 3;
    static constexpr uint8_t kSlowestSpeed = 100;

private:
    void look() {
        const GameState& s = game_->state;
        if (s.level != level_) {
            // The counter restarts from 0 only at the end of the level's set-up.
            level_ = s.level;
            lastTickCounter_ = s.tickCounter;
            restartPending_ = true;
            if (s.level > highestLevel_) highestLevel_ = s.level;
        }
        int64_t played = s.tickCounter - lastTickCounter_;
        if (restartPending_ && s.tickCounter == 0) {
            restartPending_ = false;
            played = 0;
        } else if (played < 0) {
            played += kCounterWrapBy;
            ++wraps_;
            ++wrapsInGame_;
            if (s.frightEndTick >= s.tickCounter) ++frightWraps_;
            for (int p = 1; p <= 2; ++p) {
                if (s.players[p].lives > 0 && s.players[p].immuneUntil >= s.tickCounter) ++immuneWraps_;
            }
        }
        ticks_ += played;
        levelTicks_[s.level] += played;
        lastTickCounter_ = s.tickCounter;
        std::string broken = checkAnyTime(*game_);
        if (broken.empty()) broken = watch_.check(s);
        if (!broken.empty()) throw SoakFailure(broken);
    }

    Phase phase() const {
        if (inGraphicsMode()) return Phase::other;
        int row = text_.cursorRow();
        if (row > 1 && text_.rowBytes(row - 1).find("Press Space to Play or Q to Quit") != std::string_view::npos) {
            return Phase::prompt;
        }
        if (text_.rowBytes(21).find("Please enter your name.") != std::string_view::npos) return Phase::nameEntry;
        if (text_.rowBytes(23).find("Press C for Colour") != std::string_view::npos) return Phase::title;
        return Phase::other;
    }

    KeySource& source_;
    Game* game_ = nullptr;
    int64_t now_ = 0;
    bool lastWasSound_ = false;
    bool waitedSincePoll_ = false;
    bool haveTickStart_ = false;
    GameState tickStart_{};
    bool inGame_ = false;
    bool restartPending_ = false;
    int frightWraps_ = 0;
    int64_t fastestTicks_ = 0;
    int64_t slowestTicks_ = 0;
    int immuneWraps_ = 0;
    std::vector<TypedKeys> typed_;
    GameWatch watch_;
    uint16_t level_ = 0;
    int32_t lastTickCounter_ = 0;
    int highestLevel_ = 0;
    int games_ = 0;
    int wraps_ = 0;
    int wrapsInGame_ = 0;
    int64_t ticks_ = 0;
    int64_t gameStartTicks_ = 0;
    std::map<int, int64_t> levelTicks_;
};

}  // namespace zm::soak
