#pragma once
// Changing one setting of the settings file as the player would with an editor: the line that
// sets it gets the new value in place, its comment after the value kept; without one, the
// commented-out line the first run wrote for it is taken into use; without that, a line is added
// at the end. Every other line, comment and blank stays byte for byte as it was.
#include <string>
#include <string_view>

namespace zm {

// A value as the command line takes it, written for the settings file: a number or true/false
// bare, anything else as a string in quotes.
std::string settingsValue(std::string_view value);

// text with key set to value (as settingsValue writes it).
std::string withSetting(std::string_view text, std::string_view key, std::string_view value);

// Sets key to value in the file (made when missing), replacing it in one step (through a link, the
// file it leads to). 0 or the error number; the file is as it was on failure.
[[nodiscard]] int writeSetting(const std::string& file, std::string_view key, std::string_view value);

}  // namespace zm
