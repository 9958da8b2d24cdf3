#pragma once
// The settings file of window runs: one "key = value" line per setting, in TOML, read with
// toml++ (so strings, numbers, true/false and comments follow one published grammar, and every
// value knows its line). The keys are the long options of the command line; what a value
// means is for the command line to say.
#include <optional>
#include <string>
#include <vector>

namespace zm {

struct Setting {
    std::string key;
    std::string value;  // as an option's argument: true/false, a number, or the string itself
    int line = 0;
};

// The settings in the order of their lines. nullopt with "FILE:LINE: what is wrong" in error
// for a file that is not TOML or a value that is not one string, number or true/false; a
// file that cannot be read is an error too.
std::optional<std::vector<Setting>> readSettingsFile(const std::string& name, std::string& error);

// Writes text as a new file; an existing file is never touched (EEXIST). Returns 0 or the
// error number. The file appears whole or not at all.
[[nodiscard]] int writeNewFile(const std::string& name, const std::string& text);

}  // namespace zm
