/*
 * Renders the game state as JSON text indented by two spaces. stateDumpText calls stateToJson,
 * which gathers the helpers' results for players, ghosts, colours and grid into one object.
 * ordered_json keeps the keys in the order written here, so moving a line changes the text. Keys
 * are spelled out by hand, and a new state field shows up only once it is added.
 */
#include "game/state_dump.h"

#include <nlohmann/json.hpp>

#include "game/game_state.h"
#include "game/maze_grid.h"
#include "platform/cp437.h"

namespace zm {

namespace {

using json = nlohmann::ordered_json;

// A character field as the one character it holds: ASCII as itself, the bytes above 127 as
// their code page 437 characters (a raw byte there would not be valid JSON text).
json characterJson(uint8_t ch) {
    // A zero byte still gives a one-character string, which dump writes as an escape.
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else {
        // By default dump throws on invalid UTF-8, so byte 0x80 goes in as the two bytes of Ç.
        appendUtf8(s, cp437ToUnicode(ch));
    }
    return s;
}

// Small integers become JSON numbers, so without characterJson a steerKey of 'a' would read 97.
json playerJson(const PlayerSlot& p) {
    return {
        {"score", p.score},
        {"shownScore", p.shownScore},
        {"immuneUntil", p.immuneUntil},
        {"x", p.x},
        {"y", p.y},
        {"colour", p.colour},
        {"lives", p.lives},
        {"dx", p.dx},
        {"dy", p.dy},
        {"step", p.step},
        {"steerKey", characterJson(p.steerKey)},
    };
}

// The state stays a raw code: 21 is place 20, leaving, plus condition 1, frightened.
json ghostJson(const GhostSlot& g) {
    return {
        {"x", g.x},
        {"y", g.y},
        {"pointsX", g.pointsX},
        {"pointsY", g.pointsY},
        {"dx", g.dx},
        {"dy", g.dy},
        {"step", g.step},
        {"state", g.state},
        {"colour", g.colour},
        {"releaseTick", g.releaseTick},
        {"pointsValue", g.pointsValue},
        {"pointsTimer", g.pointsTimer},
    };
}

json coloursJson(const ColourScheme& c) {
    return {
        {"colBlack", c.colBlack},         {"colBlue", c.colBlue},
        {"colGreen", c.colGreen},         {"colRed", c.colRed},
        {"colMagenta", c.colMagenta},     {"colBrown", c.colBrown},
        {"colLightBlue", c.colLightBlue}, {"colLightGreen", c.colLightGreen},
        {"colLightRed", c.colLightRed},   {"colYellow", c.colYellow},
        {"colWhite", c.colWhite},         {"graphicsMode", c.graphicsMode},
    };
}

// The grid stores pills and dots under the same code, so position tells them apart; an eaten pill
// shows as '_'.
char cellChar(const MazeGrid& grid, int col, int row) {
    switch (grid.at(col, row)) {
        case cellWall: return '#';
        case cellDot: return isPillCell(col, row) ? 'O' : '.';
        case cellOpen: return '_';
        default: return '?';  // a code the game never writes
    }
}

json gridJson(const MazeGrid& grid) {
    json rows = json::array();
    // Starts at the upper border row, so row r is string r + 1: row 14 sits at index 15.
    for (int row = kGridFirstRow; row <= kGridLastRow; ++row) {
        std::string line;
        for (int col = 0; col < kGridColumns; ++col) line += cellChar(grid, col, row);
        rows.push_back(line);
    }
    return rows;
}

}  // namespace

nlohmann::ordered_json stateToJson(const GameState& s) {
    // Slot 0 is left out, so the JSON arrays count from 0 while currentPlayer and currentGhost
    // count from 1: player 2 is entry 1 of "players".
    json players = json::array({playerJson(s.players[1]), playerJson(s.players[2])});
    json ghosts = json::array();
    for (int g = 1; g <= 4; ++g) ghosts.push_back(ghostJson(s.ghosts[g]));
    return {
        {"players", players},
        {"ghosts", ghosts},
        {"currentPlayer", s.currentPlayer},
        {"currentGhost", s.currentGhost},
        {"level", s.level},
        {"dotsEaten", s.dotsEaten},
        {"tickCounter", s.tickCounter},
        {"hiScore", s.hiScore},
        {"gameSpeed", s.gameSpeed},
        {"soundOn", s.soundOn},
        {"gameOver", s.gameOver},
        {"bonusVisible", s.bonusVisible},
        {"bonusTimer", s.bonusTimer},
        {"frightSteadyTicks", s.frightSteadyTicks},
        {"frightFlashTicks", s.frightFlashTicks},
        {"scatterEndTick", s.scatterEndTick},
        {"flashStartTick", s.flashStartTick},
        {"frightEndTick", s.frightEndTick},
        {"ghostPointsFactor", s.ghostPointsFactor},
        {"randSeed", s.randSeed},
        {"lastKey", characterJson(s.lastKey)},
        {"colours", coloursJson(s.colours)},
        {"grid", gridJson(s.grid)},
    };
}

std::string stateDumpText(const GameState& state) { return stateToJson(state).dump(2) + "\n"; }

}  // namespace zm
