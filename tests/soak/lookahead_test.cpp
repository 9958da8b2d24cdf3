// The bot's look ahead: the copy of the game must play on exactly as the game does from the
// same state and keys, and the ghosts' reach must follow their rule of never turning back.
#include "soak/lookahead.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/play_fixture.h"
#include "soak/planner.h"
#include "soak/steering.h"

namespace zm::soak {
namespace {

using Ahead = zm::testing::PlayFixture;

// Keys for a tick: the players steered round the maze by a fixed rota (into the ghosts, in
// the end), a speed key now and then.
std::vector<uint8_t> rotaKeys(int tick) {
    static constexpr char kRota1[] = "esfc";
    static constexpr char kRota2[] = "8462";
    std::vector<uint8_t> keys;
    if (tick % 7 == 0) keys.push_back(static_cast<uint8_t>(kRota1[(tick / 7) % 4]));
    if (tick % 11 == 0) keys.push_back(static_cast<uint8_t>(kRota2[(tick / 11) % 4]));
    if (tick % 97 == 0) keys.push_back('+');
    return keys;
}

TEST_F(Ahead, TheCopyPlaysOnAsTheGameDoes) {
    startLevel();
    Lookahead ahead;
    ahead.start(s);
    int tick = 0;
    for (; tick < 20000 && !s.gameOver; ++tick) {
        const std::vector<uint8_t> keys = rotaKeys(tick);
        platform.typeKeys(std::string(keys.begin(), keys.end()));
        runTick(game);
        ahead.tick(keys);
        ASSERT_EQ(snapshotOf(ahead.state()), snapshotOf(s))
            << "tick " << tick << ": " << describeDifference(snapshotOf(s), snapshotOf(ahead.state()));
    }
    // Every life lost on the way, and the game over, came out the same.
    EXPECT_TRUE(ahead.state().gameOver);
}

// A chasing ghost moving right along row 5 reaches the cell ahead at once and the cell
// behind it only by a way round.
TEST_F(Ahead, AGhostsReachShutsTheWayBehindIt) {
    startLevel();
    for (int g = 1; g <= 4; ++g) s.ghosts[g].state = kGhostInHouse;
    GhostSlot& ghost = s.ghosts[1];
    ghost.state = kGhostChasing;
    ghost.x = cellCentreX(10);
    ghost.y = cellCentreY(5);
    ghost.dx = 1;
    ghost.dy = 0;
    ghost.step = 0;
    const CellMap danger = dangerMap(s);
    EXPECT_EQ(danger.at({10, 5}), 0);
    EXPECT_EQ(danger.at({11, 5}), 1);
    EXPECT_GT(danger.at({9, 5}), 6);
    ghost.dx = 0;  // standing: any way is open
    EXPECT_EQ(dangerMap(s).at({9, 5}), 1);
}

}  // namespace
}  // namespace zm::soak
