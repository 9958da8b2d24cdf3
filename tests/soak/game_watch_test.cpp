// The rules one game keeps from one look to the next: each must let the game's own levels
// and wraps pass and catch the fault it is there for.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/play_fixture.h"
#include "soak/invariants.h"

namespace zm::soak {
namespace {

using Watch = zm::testing::PlayFixture;

struct Case {
    const char* what;
    std::function<void(GameState&)> apply;
    const char* expected;  // a part of the report
};

// Looks at `before`, then at `after` changed by each case, with a fresh watch each time.
void expectCaught(const GameState& before, const GameState& after, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        GameWatch watch;
        watch.startGame();
        ASSERT_EQ(watch.check(before), "") << c.what;
        GameState changed = after;
        c.apply(changed);
        EXPECT_NE(watch.check(changed).find(c.expected), std::string::npos) << c.what << ": " << watch.check(changed);
    }
}

TEST_F(Watch, CatchesWhatOneGameMayNotDo) {
    startLevel();
    s.hiScore = 500;
    s.players[1].score = 500;
    s.players[2].lives = 0;
    expectCaught(
        s, s,
        {
            {"a score falling", [](GameState& g) { g.players[1].score -= 10; }, "score fell"},
            {"the high score falling", [](GameState& g) { g.hiScore -= 10; }, "high score fell"},
            {"a player out of the game coming back", [](GameState& g) { g.players[2].lives = 1; }, "came back"},
            {"a level skipped", [](GameState& g) { g.level += 2; }, "level went"},
            {"an immunity longer than a lost life gives",
             [](GameState& g) { g.players[1].immuneUntil = g.tickCounter + kImmunityTicks + 1; }, "immune"},
        });
}

TEST_F(Watch, AllowsOneExtraLifeAndNoMore) {
    startLevel();
    GameWatch watch;
    watch.startGame();
    ASSERT_EQ(watch.check(s), "");
    s.players[1].lives = 4;
    EXPECT_EQ(watch.check(s), "");
    s.players[1].lives = 3;
    EXPECT_EQ(watch.check(s), "");
    s.players[1].lives = 4;
    EXPECT_NE(watch.check(s).find("second extra life"), std::string::npos);
}

// An immunity won near the end of a level counts on against the next level's counter,
// which starts again from 0: the watch lets it be.
TEST_F(Watch, LetsAnImmunityCarriedIntoTheNextLevelBe) {
    startLevel();
    GameWatch watch;
    watch.startGame();
    s.tickCounter = 5000;
    s.players[1].immuneUntil = 5040;
    ASSERT_EQ(watch.check(s), "");
    setupLevel(game);
    EXPECT_EQ(watch.check(s), "");
    EXPECT_EQ(s.tickCounter, 0);
}

// Every level from 1 to 24 as the game sets it up keeps its rule, and levels 10 and up draw
// the same values in a second game; a level off its rule is caught.
TEST_F(Watch, LevelsKeepTheirDifficulty) {
    GameWatch watch;
    watch.startGame();
    startLevel();
    const GameState one = s;
    ASSERT_EQ(watch.check(s), "");
    for (int level = 2; level <= 24; ++level) {
        setupLevel(game);
        ASSERT_EQ(watch.check(s), "") << "level " << level;
    }
    watch.startGame();
    startLevel(11);
    const GameState twelve = s;
    EXPECT_EQ(watch.check(s), "") << "level 12 in a second game";
    const struct {
        const char* what;
        const GameState& from;
        std::function<void(GameState&)> apply;
        const char* expected;
    } faults[] = {
        {"a table value off", one, [](GameState& g) { g.frightFlashTicks += 1; }, "table row"},
        {"a ghost let out early", one, [](GameState& g) { g.ghosts[3].releaseTick -= 1; }, "release"},
        {"level 12's drawn values on level 13", twelve, [](GameState& g) { g.level = 13; }, "earlier game"},
        {"level 12 off the values the rules name", twelve, [](GameState& g) { g.frightSteadyTicks = 37; },
         "rules name"},
    };
    for (const auto& f : faults) {
        GameState g = f.from;
        f.apply(g);
        std::map<int, Difficulty> drawn = watch.drawnLevels();
        EXPECT_NE(checkDifficulty(g, drawn).find(f.expected), std::string::npos) << f.what;
    }
}

// The game's own wrap, with a fright and an immunity running across it, passes the watch;
// a wrap that forgets a mark, or lowers one it should keep, does not.
TEST_F(Watch, PassesTheWrapAndCatchesAWrongOne) {
    startLevel();
    s.tickCounter = kCounterWrapAbove;
    s.flashStartTick = kCounterWrapAbove - 10;
    s.frightEndTick = s.flashStartTick + s.frightFlashTicks;
    s.players[1].immuneUntil = kCounterWrapAbove + 30;
    s.players[2].immuneUntil = 150000;
    const GameState before = s;
    runTick(game);
    ASSERT_EQ(s.tickCounter, kCounterWrapAbove + 1 - kCounterWrapBy);
    GameWatch watch;
    watch.startGame();
    ASSERT_EQ(watch.check(before), "");
    EXPECT_EQ(watch.check(s), "");
    EXPECT_EQ(s.frightEndTick - s.tickCounter, before.frightEndTick - before.tickCounter - 1);
    EXPECT_EQ(s.players[1].immuneUntil - s.tickCounter, 29);
    expectCaught(
        before, s,
        {
            {"the fright's end kept", [](GameState& g) { g.frightEndTick += kCounterWrapBy; }, "fright marks"},
            {"an immunity kept", [](GameState& g) { g.players[1].immuneUntil += kCounterWrapBy; }, "immunity"},
            {"an old immunity lowered", [](GameState& g) { g.players[2].immuneUntil -= kCounterWrapBy; }, "immunity"},
            {"the counter lowered by too little", [](GameState& g) { g.tickCounter += 1; }, "fell"},
        });
}

}  // namespace
}  // namespace zm::soak
