#pragma once
// The table as the layer over the game shows it, read-only: one line a record, best first, its
// rank, its name and its score.
#include <string>
#include <string_view>
#include <vector>

namespace zm {

// The records of a table's bytes as lines of code page 437. A record cut short (a file being
// written) ends the list; no bytes are an empty table.
std::vector<std::string> topTenLines(std::string_view table);

}  // namespace zm
