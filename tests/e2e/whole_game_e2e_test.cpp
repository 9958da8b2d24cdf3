// Whole games played headless from Space to GAME OVER and on to the table and the prompt.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/png_reader.h"
#include "e2e/run_binary.h"
#include "game/ghost_states.h"

namespace zm::e2e {
namespace {

using zm::testing::readPng;

nlohmann::json state(const RunResult& run, const std::string& name) { return nlohmann::json::parse(run.file(name)); }

// Two players who never move: the ghosts take all six lives on the first level, nobody scores,
// and with no file yet both players are placed and asked for a name.
TEST(WholeGame, StandingPlayersLoseAllSixLivesThenBothEnterTheTable) {
    RunFolder folder;
    RunResult run = runScript(folder,
                              "0 keys y c\n"
                              "200 keys <space>\n"
                              "899999 state over.json\n"
                              "899999 text table.txt\n"
                              "900000 keys Ann<enter>Bob<enter>\n"
                              "900001 text prompt.txt\n"
                              "900002 keys q\n");
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json over = state(run, "over.json");
    EXPECT_TRUE(over["gameOver"]);
    EXPECT_EQ(over["level"], 1);
    for (const auto& player : over["players"]) {
        EXPECT_EQ(player["lives"], 0);
        EXPECT_EQ(player["score"], 0);
    }
    EXPECT_EQ(run.textRow("table.txt", 5),
              "                  1. ░░░░░░░░░░                        0                        ");
    EXPECT_EQ(run.textRow("table.txt", 6),
              "                  2. ░░░░░░░░░░                        0                        ");
    EXPECT_EQ(run.textRow("prompt.txt", 5),
              "                  1. Ann                               0                        ");
    EXPECT_EQ(run.textRow("prompt.txt", 6),
              "                  2. Bob                               0                        ");
    EXPECT_EQ(run.textRow("prompt.txt", 22).substr(0, 32), "Press Space to Play or Q to Quit");
    EXPECT_EQ(run.file("Zorblem.His"), std::string("\x0a"
                                                   "Ann       "
                                                   "\0\0\0\0"
                                                   "\x0a"
                                                   "Bob       "
                                                   "\0\0\0\0",
                                                   30));
}

// Player 1 runs up column 29, along row 5, up column 33 and back along row 2 to the power pill
// at (29, 1); player 2 sets off later, down and round the house ring, and meets ghost 2 as it
// comes out of the house frightened: the first ghost of the pill, 200 points, shown where it was.
constexpr const char* kPillAndGhostScript =
    "0 keys y c\n"
    "200 keys <space>\n"
    "3300 keys e\n"
    "5100 keys f\n"
    "5200 keys e\n"
    "6100 keys s\n"
    "6540 keys 2\n"
    "6700 keys e\n"
    "6711 keys 4\n"
    "6873 keys 2\n"
    "7521 keys 4\n"
    "7700 state pill.json\n"
    "9033 keys 8\n"
    "12002 state before.json\n"
    "12056 state eaten.json\n"
    "12705 shot points.png\n"
    "899999 state over.json\n"
    "900000 keys <enter><enter>\n"
    "900001 text prompt.txt\n"
    "900002 keys q\n";

// The "200" of an eaten ghost on a cell column (x mod 8 = 4): its grid's top-left is at
// (8 (x div 8) - 6, y - 3).
constexpr const char* kTwoHundred[] = {
    ".####...####...####.", "#....#.#....#.#....#", ".....#.#....#.#....#", "....#..#....#.#....#",
    "...#...#....#.#....#", "..#....#....#.#....#", ".#.....#....#.#....#", "######..####...####.",
};

TEST(WholeGame, APlayerEatsAPowerPillAndAnotherEatsAGhost) {
    RunFolder folder;
    RunResult run = runScript(folder, kPillAndGhostScript);
    ASSERT_EQ(run.status, 0) << run.err;

    nlohmann::json pill = state(run, "pill.json");
    EXPECT_EQ(pill["players"][0]["score"], 19 * 10 + 50) << "19 dots, then the pill's 10 and 40";
    EXPECT_EQ(pill["ghostPointsFactor"], 1);
    EXPECT_EQ(pill["ghosts"][1]["state"], kGhostLeavingFrightened) << "ghost 2 was on its way out of the house";

    nlohmann::json before = state(run, "before.json");
    nlohmann::json eaten = state(run, "eaten.json");
    EXPECT_EQ(before["ghosts"][1]["state"], kGhostFrightened);
    const nlohmann::json& ghost = eaten["ghosts"][1];
    EXPECT_EQ(ghost["state"], kGhostEyes);
    EXPECT_EQ(ghost["pointsValue"], 2);
    EXPECT_EQ(ghost["pointsTimer"], 0);
    EXPECT_EQ(eaten["ghostPointsFactor"], 2);
    EXPECT_EQ(eaten["players"][1]["score"].get<int>(), before["players"][1]["score"].get<int>() + 200);

    // The points show where the ghost was eaten, under the players; twelve ticks on, player 2
    // has gone on up the column and they stand alone: exactly the picture, in white on black.
    RgbImage shot;
    std::string error;
    ASSERT_TRUE(readPng((run.dir / "points.png").string(), shot, error)) << error;
    const int x = ghost["pointsX"], y = ghost["pointsY"];
    ASSERT_EQ(x % 8, 4);
    const int left = 8 * (x / 8) - 6, top = y - 3;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 20; ++c) {
            const uint8_t* px = &shot.rgb[(static_cast<size_t>(top + r) * shot.width + left + c) * 3];
            const uint8_t want = kTwoHundred[r][c] == '#' ? 0xFF : 0x00;
            EXPECT_TRUE(px[0] == want && px[1] == want && px[2] == want) << r << "," << c;
        }
    }

    // The game goes on to its end; both names are left empty, so nothing is saved.
    nlohmann::json over = state(run, "over.json");
    EXPECT_TRUE(over["gameOver"]);
    EXPECT_GE(over["players"][0]["score"].get<int>(), 240);
    EXPECT_GE(over["players"][1]["score"].get<int>(), 280);
    EXPECT_EQ(run.textRow("prompt.txt", 22).substr(0, 32), "Press Space to Play or Q to Quit");
    EXPECT_FALSE(run.has("Zorblem.His"));
}

}  // namespace
}  // namespace zm::e2e
