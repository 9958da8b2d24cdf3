#pragma once
// The game state as JSON, for headless dumps: the fields under their own names, in the
// order of the record; `players` of 2 and `ghosts` of 4 in number order; character fields
// as one-character strings; `grid` as 31 rows (-1..29) of 38 characters: '#' wall, '.' dot,
// 'O' dot on a power-pill cell, '_' open.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace zm {
struct GameState;

nlohmann::ordered_json stateToJson(const GameState& state);
// The JSON text, indented, ending with a newline.
std::string stateDumpText(const GameState& state);
}  // namespace zm
