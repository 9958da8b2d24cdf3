#pragma once
// The script of a headless run: one timed event per line.
//
//   <ms> keys <text>        type keys; <space> <enter> <bs> <del> <left> ... <f10> <lt> <hash>
//   <ms> shot <file.png>    save the display as shown
//   <ms> text <file.txt>    save the text screen as UTF-8 lines
//   <ms> state <file.json>  save the game state as JSON
//   <ms> clock HH:MM:SS.cc  the next time of day the game reads (recordings)
//   <ms> quit               the window closed: quit as the game's own quit does (recordings)
//
// A time may carry the keyboard polls to wait for, <ms>@<polls>: the event is carried out at
// that poll of those the game makes while its clock stands at <ms> (a key that fell between
// two polls in the window). '#' starts a comment, blank lines are ignored, times never go
// backwards, and an event never runs before the ones above it.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/typed_key.h"

namespace zm {

struct ScriptEvent {
    enum class Action { keys, shot, text, state, clock, quit };
    int64_t ms = 0;
    int64_t poll = 0;  // the keyboard poll at ms it waits for; 0: none, the clock alone
    Action action = Action::keys;
    std::vector<TypedKey> keys;  // keys only
    std::string file;            // shot, text and state
    TimeOfDay clock;             // clock only
    int line = 0;                // where it stands in the script, for messages
};

// The most keyboard polls an event may wait for at one time. A recording counts the polls of
// a key wait while the game's clock stands still: a few hundred a minute at the title page or a
// name, so this is days of waiting, while a replay still gets through it in a fraction of a second.
inline constexpr int64_t kMostPolls = 10'000'000;

// An event is due once the clock has passed its time, or stands at it with its polls made.
inline bool eventDue(const ScriptEvent& e, int64_t now, int64_t polls) {
    return e.ms < now || (e.ms == now && e.poll <= polls);
}

// A delay ending at `end` carries out the events before its end and those at its end that
// wait for no poll; the others wait for the polls after it.
inline bool eventInDelay(const ScriptEvent& e, int64_t end) { return e.ms < end || (e.ms == end && e.poll == 0); }

struct Script {
    std::string name;  // the file it came from, for messages
    std::vector<ScriptEvent> events;
};

// Exit status of a script that cannot be carried out (and of bad options).
inline constexpr int kBadScriptStatus = 2;

// A script that cannot be run; what() is one line naming the file, the line and the problem.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest line a script may have; a keys line of a recording is a few dozen bytes.
inline constexpr size_t kLongestScriptLine = 65536;

// Reads a script one event at a time, from a file or from text, so that a script of any length
// takes little memory. Every problem throws ScriptError naming the file, the line and the problem.
class ScriptReader {
public:
    // Throws ScriptError when the file cannot be opened.
    explicit ScriptReader(const std::string& path);
    ScriptReader(std::string text, std::string name);

    const std::string& name() const { return name_; }
    // The next event, or nothing at the end of the script.
    std::optional<ScriptEvent> next();

private:
    bool readLine(std::string& line);

    std::unique_ptr<std::istream> in_;
    std::string name_;
    int line_ = 0;
    int64_t earliest_ = 0;
    bool unended_ = false;  // the last line read is the end of the file, without a line end
};

// The whole script in memory (tests, the soak's replays). Throws ScriptError.
Script parseScript(std::string_view text, const std::string& name);
Script loadScript(const std::string& path);

// The keys of a keys event's text; throws ScriptError with just the problem.
std::vector<TypedKey> parseKeys(std::string_view text);

// The text of a keys event that reads back as these keys.
std::string formatKeys(const std::vector<TypedKey>& keys);
// One line (without its line end) that reads back as the event.
std::string formatEvent(const ScriptEvent& event);

}  // namespace zm
