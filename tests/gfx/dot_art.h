#pragma once
// The dot and the power pill as a test expects to see them drawn, for the tests of drawing and of
// placing dots alike.
#include <string_view>

namespace zm::testing {

constexpr std::string_view kDotArt = R"(
.###.
#####
#####
#####
.###.)";

constexpr std::string_view kPillArt = R"(
...#####...
.#########.
.#########.
###########
###########
###########
.#########.
.#########.
...#####...)";

}  // namespace zm::testing
