#pragma once
// The script of a headless run: one timed event per line.
//
//   <ms> keys <text>        type keys; <space> <enter> <bs> <del> <left> ... <f10> <lt> <hash>
//   <ms> shot <file.png>    save the display as shown
//   <ms> text <file.txt>    save the text screen as UTF-8 lines
//   <ms> state <file.json>  save the game state as JSON
//
// '#' starts a comment, blank lines are ignored, times never go backwards.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zm {

// One key as the keyboard delivers it: a character, or 0 and a code for a key without one.
struct ScriptKey {
    uint8_t ch = 0;
    uint8_t code = 0;
    bool operator==(const ScriptKey&) const = default;
};

struct ScriptEvent {
    enum class Action { keys, shot, text, state };
    int64_t ms = 0;
    Action action = Action::keys;
    std::vector<ScriptKey> keys;  // keys only
    std::string file;             // shot, text and state
    int line = 0;                 // where it stands in the script, for messages
};

struct Script {
    std::string name;  // the file it came from, for messages
    std::vector<ScriptEvent> events;
};

// A script that cannot be run; what() is one line naming the file, the line and the problem.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ScriptError.
Script parseScript(std::string_view text, const std::string& name);
Script loadScript(const std::string& path);

// The keys of a keys event's text; throws ScriptError with just the problem.
std::vector<ScriptKey> parseKeys(std::string_view text);

}  // namespace zm
