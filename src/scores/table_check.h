#pragma once
// Whether bytes are a high-score table the game can read: whole 15-byte records, ten at most. A
// table cut short in a record ends the game with its fatal report when the table screen reads
// it; the web page, which keeps the table for the player, checks it before play instead.
#include <string>
#include <string_view>

namespace zm {

// Empty when the bytes are such a table (no bytes are the empty table); otherwise what is
// wrong with them, in the player's words.
std::string tableFault(std::string_view bytes);

}  // namespace zm
