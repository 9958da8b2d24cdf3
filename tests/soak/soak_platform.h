#pragma once
// The platform of a soak run: a virtual clock, keys from a key source (a seeded generator or a
// replayed script), every key it types written down as a script, and the game's rules checked
// at every wait of a game in play.
//
// The clock moves by every delay, and by at least 1 ms for a delay of 0 and for every key
// wait, so that each point where keys arrive has a time of its own even at gameSpeed 0: a
// script written here replays exactly on this platform.
#include <cstdint>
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
    // At every wait in play; tickStart when it is the wait that begins a tick.
    virtual void onDelay(SoakPlatform& platform, bool tickStart) = 0;
    // The program waits for a key and none is there.
    virtual void onKeyWait(SoakPlatform& platform, Phase phase) = 0;
};

struct TypedKeys {
    int64_t ms;
    std::vector<ScriptKey> keys;
};

class SoakPlatform : public Platform {
public:
    explicit SoakPlatform(KeySource& source) : source_(source) {}

    void attach(Game& game) { game_ = &game; }
    Game* game() { return game_; }
    int64_t now() const { return now_; }

    void type(const std::vector<ScriptKey>& keys) {
        if (keys.empty()) return;
        for (const ScriptKey& k : keys) {
            if (k.ch != 0) {
                keys_.pushChar(k.ch);
            } else {
                keys_.pushExtended(k.code);
            }
        }
        typed_.push_back({now_, keys});
    }
    const std::vector<TypedKeys>& typed() const { return typed_; }

    // Ticks played: the last tick count of every level, summed.
    int64_t ticks() const { return ticks_ + levelTicks_; }
    int gamesStarted() const { return games_; }
    int highestLevel() const { return highestLevel_; }
    // Ticks of the game in play.
    int64_t gameTicks() const { return gameTicksBefore_ + levelTicks_; }

    void sound(int) override { noteActivity(); }
    void noSound() override { noteActivity(); }

    void delay(int ms) override {
        noteActivity();
        now_ += ms > 0 ? ms : 1;
        bool tickStart = polledSinceDelay_ && game_ && inGraphicsMode();
        polledSinceDelay_ = false;
        if (game_ && inGraphicsMode()) {
            look(tickStart);
            source_.onDelay(*this, tickStart);
        }
    }

    TimeOfDay timeOfDay() override {
        noteActivity();
        int64_t cs = 12 * 360000 + now_ / 10;
        return {static_cast<uint16_t>(cs / 360000 % 24), static_cast<uint16_t>(cs / 6000 % 60),
                static_cast<uint16_t>(cs / 100 % 60), static_cast<uint16_t>(cs % 100)};
    }

protected:
    void pumpEvents() override {
        if (inGraphicsMode()) polledSinceDelay_ = true;
    }

    void waitForInput() override {
        now_ += 1;
        source_.onKeyWait(*this, phase());
        if (!keys_.keyWaiting()) throw ProgramExit{kKeysUsedUp};
    }

    void onDisplayModeChanged() override {
        polledSinceDelay_ = false;
        if (displayMode() == kTextMode) {
            endLevel();
            inGame_ = false;
        } else if (!inGame_) {
            inGame_ = true;
            ++games_;
            gameTicksBefore_ = 0;
            watch_.startGame();
        }
    }

public:
    static constexpr int kKeysUsedUp = 3;

private:
    void endLevel() {
        ticks_ += levelTicks_;
        gameTicksBefore_ += levelTicks_;
        levelTicks_ = 0;
    }

    void look(bool tickStart) {
        const GameState& s = game_->state;
        if (s.level != level_) {
            endLevel();
            level_ = s.level;
            if (s.level > highestLevel_) highestLevel_ = s.level;
        }
        if (s.tickCounter > levelTicks_) levelTicks_ = s.tickCounter;
        std::string broken = tickStart ? checkBetweenTicks(*game_) : checkAnyTime(*game_);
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
    bool polledSinceDelay_ = false;
    bool inGame_ = false;
    std::vector<TypedKeys> typed_;
    GameWatch watch_;
    uint16_t level_ = 0;
    int highestLevel_ = 0;
    int games_ = 0;
    int64_t ticks_ = 0;
    int64_t levelTicks_ = 0;
    int64_t gameTicksBefore_ = 0;
};

}  // namespace zm::soak
