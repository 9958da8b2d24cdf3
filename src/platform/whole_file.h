#pragma once
// Writing a whole output file (a dump, a screenshot) so that every failure shows: a full disk,
// a device that takes nothing (/dev/full), a folder that cannot be written.
#include <string>
#include <string_view>

namespace zm {

// Creates or overwrites the file with the bytes. 0, or the error number of the first step that
// failed (the close included).
[[nodiscard]] int writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace zm
