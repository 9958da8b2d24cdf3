// The soak's rule checks: each must catch the fault it is there for, and pass a real level.
#include "soak/invariants.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/ghost_states.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "game/players.h"
#include "shell/colours.h"
#include "shell/main_flow.h"
#include "soak/script_writer.h"
#include "support/fake_platform.h"

namespace zm::soak {
namespace {

class LevelStart : public ::testing::Test {
protected:
    void SetUp() override {
        s.lastKey = 'c';
        setupColours(game);
        initMazeGrid(game);
        resetGame(game);
        s.gameSpeed = 0;
        setupLevel(game);
    }

    // Declared before game, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    zm::testing::FakePlatform platform;
    Game game{platform};
    // A reference into game, so a fault applied to s is seen by checks that take the whole game.
    GameState& s = game.state;
};

// The baseline for the faults below: they start from a state with an empty report, so what is
// reported comes from the change.
TEST_F(LevelStart, ALevelAsSetUpKeepsEveryRule) { EXPECT_EQ(checkBetweenTicks(s), ""); }

struct Fault {
    const char* what;
    std::function<void(GameState&)> apply;
    const char* expected;  // a part of the report
};

// The checks return only the first broken rule, so a fault has to leave the rules tested before
// its own intact.
TEST_F(LevelStart, EveryFaultIsCaught) {
    const std::vector<Fault> faults = {
        {"player one pixel off its column", [](GameState& g) { g.players[1].x += 1; }, "player 1"},
        {"player between two cells diagonally",
         [](GameState& g) {
             // From a cell centre this leaves remainders of 4 across and 3 down, and a figure may
             // be off centre in one direction only.
             g.players[1].x += 4;
             g.players[1].y += 3;
         },
         "off the corridors"},
        {"player inside a wall",
         [](GameState& g) {
             // The exact centre of cell (2, 2), so the position is well formed and only the wall
             // can be at fault.
             g.players[2].x = 4 + 16 * 2;
             g.players[2].y = 12 + 12 * 2;
         },
         "may not be on"},
        {"player in the ghost house",
         [](GameState& g) {
             // Pixel (244, 180) is the centre of cell (15, 14), inside the columns 13 to 21 and
             // rows 10 to 18 closed to players.
             g.players[1].x = 4 + 16 * 15;
             g.players[1].y = 180;
         },
         "may not be on"},
        {"player on a border row",
         [](GameState& g) {
             // y = 0 is still on the screen, but (0 - 12) / 12 floors to row -1, which cellAllowed
             // refuses.
             g.players[1].x = 276;
             g.players[1].y = 0;
         },
         "may not be on"},
        {"player below the screen", [](GameState& g) { g.players[1].y = 360; }, "off the screen"},
        {"standing player off a centre",
         [](GameState& g) {
             // Half a row up is a legal place between two cells; it is step 0 that demands a
             // centre.
             g.players[1].dy = -1;
             g.players[1].y -= 6;
             g.players[1].step = 0;
         },
         "standing off"},
        {"step left at 4 after the tick",
         [](GameState& g) {
             // checkState lets a step of 4 pass, as it may occur inside a tick; between ticks the
             // limit is 3.
             g.players[1].step = 4;
             g.players[1].dx = 1;
         },
         "step"},
        {"step that does not match the position",
         [](GameState& g) {
             // Step -1 puts the centre at x + 4, so a player standing on a centre fails the
             // remainder test.
             g.players[1].dx = -1;
             g.players[1].step = -1;
         },
         "off its row"},
        {"moving both ways",
         [](GameState& g) {
             g.players[2].dx = 1;
             g.players[2].dy = 1;
         },
         "bad direction"},
        {"a ghost state that does not exist", [](GameState& g) { g.ghosts[3].state = 4; }, "no such state"},
        {"a maze ghost in the house", [](GameState& g) { g.ghosts[1].state = kGhostChasing; }, "may not be on"},
        {"a house ghost in the maze",
         [](GameState& g) {
             // The centre of cell (1, 1), open to maze ghosts but not to one whose state belongs
             // to the house.
             g.ghosts[2].x = 4 + 16;
             g.ghosts[2].y = 24;
             g.ghosts[2].step = 0;
         },
         "may not be on"},
        {"a dot counted but still on the grid", [](GameState& g) { g.dotsEaten = 1; }, "dotsEaten"},
        {"a dot eaten but not counted", [](GameState& g) { g.grid.at(1, 1) = cellOpen; }, "dotsEaten"},
        {"lives below 0", [](GameState& g) { g.players[2].lives = -1; }, "lives"},
        {"the speed above 100", [](GameState& g) { g.gameSpeed = 101; }, "gameSpeed"},
        {"a points timer past its end", [](GameState& g) { g.ghosts[1].pointsTimer = 151; }, "pointsTimer"},
        {"fright marks not a flashing length apart",
         [](GameState& g) {
             // The marks are 50 apart, a flashing length no row of kEarlyLevels has, and being
             // ahead of the counter and not 0 they get neither exception.
             g.flashStartTick = 100;
             g.frightEndTick = 150;
         },
         "fright marks"},
        {"a fright flashing later than the level gives",
         [](GameState& g) {
             // One tick too late, with the marks still the right length apart, so the first fright
             // rule passes and the second must report.
             g.flashStartTick = g.tickCounter + g.frightSteadyTicks + 1;
             g.frightEndTick = g.flashStartTick + g.frightFlashTicks;
         },
         "flashes at"},
    };
    for (const Fault& f : faults) {
        // s is the fixture's own state, so it is put back after each fault to keep them from
        // adding up.
        GameState saved = s;
        f.apply(s);
        EXPECT_NE(checkBetweenTicks(s).find(f.expected), std::string::npos) << f.what << ": " << checkBetweenTicks(s);
        s = saved;
    }
}

TEST_F(LevelStart, APaintBeyondTheDiscardedRowsIsCaught) {
    // At 80 bytes a row this is the start of row 360. checkAnyTime looks at stray paints before
    // the state, so this report comes first.
    game.screen.paintByte(static_cast<uint16_t>(80 * 360), 0xFF);
    EXPECT_NE(checkAnyTime(game).find("paints beyond"), std::string::npos);
}

// A player leaving the maze downward through the tunnel stands at y = 345 after its even
// step, and the next step's erase block reaches row 354: below the surface, where paints are
// discarded, and still no stray paint.
TEST_F(LevelStart, ThePlayerLeavingThroughTheTunnelBottomPaintsNoStrayRows) {
    // Starts on the centre of row 27 in the tunnel column. Eight steps of 3 pixels are two rows,
    // which would end at 360; the wrap takes off 27 rows of 12, leaving the 36 expected below.
    PlayerSlot& p = s.players[1];
    p.x = 276;
    p.y = 12 + 12 * 27;
    p.dy = 1;
    p.steerKey = 'c';
    s.currentPlayer = 1;
    for (int i = 0; i < 8; ++i) {
        movePlayer(game);
        // A step of 4 means the cell is crossed. The test closes it here, as it must be closed
        // between ticks.
        if (p.step == 4) p.step = 0;
    }
    EXPECT_EQ(p.y, 12 + 12 * 1 + 12);
    EXPECT_EQ(game.screen.stray(), 0u);
}

// A key stream written to a script reads back as the same keys: every character key and
// every extended key a script can name.
TEST(ScriptWriter, EveryKeyReadsBackAsTyped) {
    std::vector<TypedKey> keys;
    // The counters are int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Character 0 is left out, since it marks an extended key.
    for (int ch = 1; ch <= 255; ++ch) keys.push_back({static_cast<uint8_t>(ch), 0});
    for (int code = 1; code <= 255; ++code) {
        // Codes without a name cannot be written in a script, so they are skipped.
        if (!extendedKeyName(static_cast<uint8_t>(code)).empty()) keys.push_back({0, static_cast<uint8_t>(code)});
    }
    Script script = parseScript(keysLine(42, keys) + "\n", "written");
    // Must hold before events[0] is read; it also shows that the whole stream stayed in one event.
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].ms, 42);
    EXPECT_EQ(script.events[0].keys, keys);
}

}  // namespace
}  // namespace zm::soak
