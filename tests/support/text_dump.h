#pragma once
// The text screen's rows as strings of code page 437 bytes, for comparing in tests.
#include <string>

#include "platform/text_screen.h"

namespace zm::testing {
inline std::string textRow(const TextScreen& screen, int row) { return std::string(screen.rowBytes(row)); }
}  // namespace zm::testing
