/*
 * Checks the JSON form of the game state: numbers keep their sign and full range, key fields
 * become text, and the grid becomes one string per row. Tests set a few fields of a GameState
 * directly and read them back through stateToJson; no game or platform is needed.
 */
#include "game/state_dump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/game_state.h"

namespace zm {
namespace {

// The values sit where a wrong width or sign would alter them, such as 255 in releaseTick or -1 in
// dx. Slots count from 1 but the JSON arrays from 0, so players[1] is found at index 0.
TEST(StateDump, WidthsAndSignsSurviveTheDump) {
    GameState s;
    s.players[1].dx = -1;
    s.players[2].step = -4;
    s.players[2].score = 10'000'000;
    s.ghosts[4].x = -20;
    s.ghosts[1].releaseTick = 255;
    s.randSeed = 0xFFFFFFFFu;
    s.tickCounter = -1;
    const auto j = stateToJson(s);
    EXPECT_EQ(j["players"][0]["dx"], -1);
    EXPECT_EQ(j["players"][1]["step"], -4);
    EXPECT_EQ(j["players"][1]["score"], 10'000'000);
    EXPECT_EQ(j["ghosts"][3]["x"], -20);
    EXPECT_EQ(j["ghosts"][0]["releaseTick"], 255);
    EXPECT_EQ(j["randSeed"], 4294967295u);
    EXPECT_EQ(j["tickCounter"], -1);
}

TEST(StateDump, CharacterFieldsAreOneCharacterStrings) {
    GameState s;
    s.lastKey = 0x82;  // é in the PC's character set
    s.players[1].steerKey = 'e';
    const auto j = stateToJson(s);
    EXPECT_EQ(j["lastKey"], "é");
    EXPECT_EQ(j["players"][0]["steerKey"], "e");
    // The text must stay valid JSON whatever the byte.
    for (int b = 0; b < 256; ++b) {
        // This includes control characters, quotes and bytes above 127, which cannot stand in JSON
        // text as they are.
        s.lastKey = static_cast<uint8_t>(b);
        EXPECT_TRUE(nlohmann::json::accept(stateDumpText(s))) << b;
    }
}

TEST(StateDump, GridRowsStartAtRowMinusOneAndMarkPillCells) {
    GameState s;  // all walls
    s.grid.at(0, -1) = cellOpen;
    s.grid.at(37, -1) = cellDot;
    s.grid.at(3, 1) = cellDot;     // a power-pill cell holding its pill
    s.grid.at(29, 27) = cellOpen;  // a power-pill cell eaten
    s.grid.at(4, 1) = cellDot;
    const auto j = stateToJson(s);
    ASSERT_EQ(j["grid"].size(), 31u);
    EXPECT_EQ(j["grid"][0], "_" + std::string(36, '#') + ".");
    // Index 2 is row 1: the pill cell at column 3 shows O, the plain dot beside it a full stop.
    EXPECT_EQ(j["grid"][2].get<std::string>().substr(0, 6), "###O.#");
    EXPECT_EQ(j["grid"][28].get<std::string>()[29], '_');
    EXPECT_EQ(j["grid"][30], std::string(38, '#'));
}

}  // namespace
}  // namespace zm
