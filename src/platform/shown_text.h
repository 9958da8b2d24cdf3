#pragma once
// A piece of what the user wrote (a setting's value, an option's argument, a line of a script)
// as a message quotes it: short, and with nothing in it that would upset the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace zm {

// The most characters of the user's text a message quotes.
inline constexpr size_t kLongestShownText = 80;

// The text with control bytes (a NUL too) written as \xNN, so that nothing after them is lost,
// and cut after kLongestShownText bytes, not inside a character, with "..." where it was cut.
std::string shownText(std::string_view text);

}  // namespace zm
