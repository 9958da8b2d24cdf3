/*
 * Turns script text into events and events back into text. ScriptReader pulls one line at a time,
 * drops its comment and blanks, and has parseLine split the rest into a time, an action and what
 * the action takes. The helpers throw ScriptError with just the problem, and next() puts the
 * script's name and line number before it. formatEvent goes the other way for recordings; it
 * shares the table of key names with parseKeys, so a change to a name changes both reading and
 * writing.
 */
#include "platform/script/script.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "platform/shown_text.h"
#include "platform/whole_file.h"

namespace zm {

namespace {

// Names stand in lower case, because escapeKey lowers the script's spelling before it compares:
// <PgUp> finds "pgup".
struct EscapeName {
    std::string_view name;
    TypedKey key;
};

// The keys a script names in angle brackets; keys without a character read as 0, then their code.
constexpr std::array<EscapeName, 27> kEscapes = {{
    {"space", {' ', 0}}, {"enter", {13, 0}}, {"bs", {8, 0}},   {"tab", {9, 0}},   {"esc", {27, 0}},
    {"lt", {'<', 0}},    {"hash", {'#', 0}}, {"up", {0, 72}},  {"left", {0, 75}}, {"right", {0, 77}},
    {"down", {0, 80}},   {"home", {0, 71}},  {"end", {0, 79}}, {"pgup", {0, 73}}, {"pgdn", {0, 81}},
    {"ins", {0, 82}},    {"del", {0, 83}},   {"f1", {0, 59}},  {"f2", {0, 60}},   {"f3", {0, 61}},
    {"f4", {0, 62}},     {"f5", {0, 63}},    {"f6", {0, 64}},  {"f7", {0, 65}},   {"f8", {0, 66}},
    {"f9", {0, 67}},     {"f10", {0, 68}},
}};

// A key without a character that has no name, as "0+<code>".
std::optional<TypedKey> codeKey(std::string_view name) {
    // One to three digits may follow "0+", so the number stays at 999 or below before the check
    // against 255. "0+133" gives {0, 133}; "0+256" is refused here, matches no name either, and
    // ends as an unknown escape.
    if (name.size() < 3 || name.size() > 5 || name.substr(0, 2) != "0+") return std::nullopt;
    int code = 0;
    for (char c : name.substr(2)) {
        if (c < '0' || c > '9') return std::nullopt;
        code = code * 10 + (c - '0');
    }
    if (code > 255) return std::nullopt;
    return TypedKey{0, static_cast<uint8_t>(code)};
}

std::optional<TypedKey> escapeKey(std::string_view name) {
    if (std::optional<TypedKey> key = codeKey(name)) return key;
    std::string lower;
    // tolower is undefined for negative values, which a plain char holds for bytes above 127 where
    // it is signed; hence the cast.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const EscapeName& e : kEscapes) {
        if (e.name == lower) return e.key;
    }
    return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same characters, so the result lasts only as long as the text behind s.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first word of s, which is left at what follows it (blanks skipped).
std::string_view takeWord(std::string_view& s) {
    size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    // When the word reaches the end of s, substr(end) is empty rather than out of range, and
    // callers see an empty rest.
    s = trim(s.substr(end));
    return word;
}

// Takes digits alone: a sign, a blank or an empty word is a bad time. The message quotes whole,
// the full time word, even when only the part after '@' is wrong.
int64_t parseNumber(std::string_view word, std::string_view whole) {
    constexpr int64_t kLongest = 1'000'000'000'000;  // over thirty years of play
    int64_t n = 0;
    bool ok = !word.empty();
    for (char c : word) {
        // Testing n before it is multiplied keeps it below about ten times kLongest, far inside
        // int64_t, however many digits follow. The test after the loop catches a last digit that
        // went past the limit.
        if (c < '0' || c > '9' || n > kLongest) {
            ok = false;
            break;
        }
        n = n * 10 + (c - '0');
    }
    if (!ok || n > kLongest) {
        throw ScriptError("bad time '" + shownText(whole) +
                          "' (milliseconds, a whole number, and @polls after it if any)");
    }
    return n;
}

// "<ms>" or "<ms>@<polls>".
void parseTime(std::string_view word, ScriptEvent& event) {
    const size_t at = word.find('@');
    // "1500@3" gives ms 1500 and poll 3. Without '@', at is npos, substr takes the whole word and
    // poll keeps its 0; "1500@" fails on the empty number.
    event.ms = parseNumber(word.substr(0, at), word);
    if (at != std::string_view::npos) event.poll = parseNumber(word.substr(at + 1), word);
    if (event.poll > kMostPolls) {
        throw ScriptError("bad time '" + shownText(word) + "': at most " + std::to_string(kMostPolls) +
                          " keyboard polls at one time");
    }
}

// "HH:MM:SS.cc", as the clock service gives it.
TimeOfDay parseClock(std::string_view text) {
    const auto bad = [&] {
        return ScriptError("bad clock '" + shownText(text) + "' (HH:MM:SS.cc, such as 12:00:00.00)");
    };
    // The length is tested first, since the fixed positions read below need all 11 characters.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') throw bad();
    const std::string_view fields[] = {text.substr(0, 2), text.substr(3, 2), text.substr(6, 2), text.substr(9)};
    const int limits[] = {24, 60, 60, 100};
    uint16_t values[4] = {};
    bool ok = true;
    for (int i = 0; ok && i < 4; ++i) {
        ok = fields[i].size() == 2 && std::isdigit(static_cast<unsigned char>(fields[i][0])) &&
             std::isdigit(static_cast<unsigned char>(fields[i][1]));
        if (ok) values[i] = static_cast<uint16_t>((fields[i][0] - '0') * 10 + (fields[i][1] - '0'));
        // Limits are exclusive: hour 23 passes and 24 does not. "12:30:05.07" gives 12, 30, 5 and
        // 7.
        ok = ok && values[i] < limits[i];
    }
    if (!ok) throw bad();
    return {values[0], values[1], values[2], values[3]};
}

// Each takeWord shortens line, so the steps must keep this order: time, action, then whatever is
// left for the action. earliest is the time of the event before; an equal time is accepted.
ScriptEvent parseLine(std::string_view line, int64_t earliest) {
    ScriptEvent event;
    parseTime(takeWord(line), event);
    if (event.ms < earliest) {
        throw ScriptError("time " + std::to_string(event.ms) + " goes backwards (the line before is at " +
                          std::to_string(earliest) + ")");
    }
    std::string_view action = takeWord(line);
    if (action == "keys") {
        event.action = ScriptEvent::Action::keys;
        if (line.empty()) throw ScriptError("keys without any keys to type");
        // The rest arrives trimmed, so blanks between keys are typed but blanks at either end are
        // lost; those have to be written as <space>.
        event.keys = parseKeys(line);
        return event;
    }
    if (action == "clock") {
        event.action = ScriptEvent::Action::clock;
        event.clock = parseClock(line);
        return event;
    }
    if (action == "quit") {
        event.action = ScriptEvent::Action::quit;
        if (!line.empty()) throw ScriptError("quit takes nothing after it");
        return event;
    }
    if (action == "shot") {
        event.action = ScriptEvent::Action::shot;
    } else if (action == "text") {
        event.action = ScriptEvent::Action::text;
    } else if (action == "state") {
        event.action = ScriptEvent::Action::state;
    } else if (action.empty()) {
        throw ScriptError("missing action after the time (keys, shot, text, state, clock or quit)");
    } else {
        throw ScriptError("unknown action '" + shownText(action) + "' (keys, shot, text, state, clock or quit)");
    }
    if (line.empty()) throw ScriptError(std::string(action) + " without a file name");
    // The system would take the name only up to the NUL: a file other than the one written.
    if (line.find('\0') != std::string_view::npos) {
        throw ScriptError("file name '" + shownText(line) + "' holds a NUL byte");
    }
    // The name is all that is left of the line, so it may hold blanks inside.
    event.file = std::string(line);
    return event;
}

}  // namespace

// Alternates between escapes and runs of plain text up to the next '<'. A '>' outside an escape is
// an ordinary character.
std::vector<TypedKey> parseKeys(std::string_view text) {
    std::vector<TypedKey> keys;
    while (!text.empty()) {
        if (text.front() == '<') {
            size_t close = text.find('>');
            if (close == std::string_view::npos) throw ScriptError("'<' without a closing '>' (type '<' as <lt>)");
            // For "<up>x" close is 3: the name is the 2 characters from 1, and 4 are removed,
            // leaving "x".
            std::string_view name = text.substr(1, close - 1);
            std::optional<TypedKey> key = escapeKey(name);
            if (!key) throw ScriptError("unknown escape <" + shownText(name) + ">");
            keys.push_back(*key);
            text.remove_prefix(close + 1);
            continue;
        }
        size_t literal = text.find('<');
        std::string_view chunk = text.substr(0, literal);
        std::optional<std::string> bytes = utf8ToCp437(chunk);
        if (!bytes) throw ScriptError("keys '" + shownText(chunk) + "' hold a character outside code page 437");
        // Goes through uint8_t so that codes from 128 up stay positive. The text is then shortened
        // by the chunk's UTF-8 length, which can exceed the number of keys it gave.
        for (char c : *bytes) keys.push_back({static_cast<uint8_t>(c), 0});
        text.remove_prefix(chunk.size());
    }
    return keys;
}

// Names are tried before anything else, because a plain '<' would open an escape, a '#' would
// start a comment and a blank at the end would be trimmed when the line is read back.
std::string formatKeys(const std::vector<TypedKey>& keys) {
    std::string out;
    for (const TypedKey& key : keys) {
        const EscapeName* named = nullptr;
        for (const EscapeName& e : kEscapes) {
            if (e.key == key) named = &e;
        }
        if (named) {
            out += "<" + std::string(named->name) + ">";
        } else if (key.ch == 0) {
            out += "<0+" + std::to_string(key.code) + ">";
        } else {
            // Controls as the glyphs the screen shows for them, which read back as the controls.
            appendUtf8(out, cp437ToUnicode(key.ch));
        }
    }
    return out;
}

std::string formatEvent(const ScriptEvent& event) {
    std::string out = std::to_string(event.ms);
    // A poll of 0 is left out, as parseTime gives 0 for a time without '@'.
    if (event.poll != 0) out += "@" + std::to_string(event.poll);
    switch (event.action) {
        case ScriptEvent::Action::keys: return out + " keys " + formatKeys(event.keys);
        case ScriptEvent::Action::shot: return out + " shot " + event.file;
        case ScriptEvent::Action::text: return out + " text " + event.file;
        case ScriptEvent::Action::state: return out + " state " + event.file;
        case ScriptEvent::Action::quit: return out + " quit";
        case ScriptEvent::Action::clock: {
            char clock[16];
            // The remainders hold each field to two digits, so the text is 11 characters and a
            // NUL, which fits the 16 bytes.
            std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%02u", unsigned{event.clock.hour} % 100u,
                          unsigned{event.clock.minute} % 100u, unsigned{event.clock.second} % 100u,
                          unsigned{event.clock.hundredths} % 100u);
            return out + " clock " + clock;
        }
    }
    return out;
}

ScriptReader::ScriptReader(const std::string& path) : name_(path) {
    std::error_code ignored;
    // On some systems a directory opens like a file and fails only when read, so it is refused by
    // name first. An error of this test itself is ignored: a missing file is reported by the
    // opening below.
    if (std::filesystem::is_directory(pathOfName(path), ignored)) {
        throw ScriptError(path + ": cannot read the script: it is a directory");
    }
    auto file = std::make_unique<std::ifstream>(pathOfName(path), std::ios::binary);
    if (!*file) throw ScriptError(path + ": cannot read the script: " + std::strerror(errno));
    in_ = std::move(file);
}

ScriptReader::ScriptReader(std::string text, std::string name)
    : in_(std::make_unique<std::istringstream>(std::move(text))), name_(std::move(name)) {}

// One line without its end; false at the end of the script.
bool ScriptReader::readLine(std::string& line) {
    line.clear();
    std::streambuf& in = *in_->rdbuf();
    // c is an int so that a byte of 255 stays distinct from the end of the file.
    for (int c = in.sbumpc();; c = in.sbumpc()) {
        if (c == std::char_traits<char>::eof()) {
            if (in_->bad()) throw ScriptError(name_ + ": cannot read the script: " + std::strerror(errno));
            // A last line without '\n' still counts as a line, and unended_ remembers it for
            // next()'s message. After a final '\n' nothing is left, and the script ends.
            unended_ = !line.empty();
            return unended_;
        }
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly kLongestScriptLine bytes passes, one
        // byte more throws. line_ + 1 names this line, since next() counts it only after readLine
        // returns.
        if (line.size() == kLongestScriptLine) {
            throw ScriptError(name_ + ":" + std::to_string(line_ + 1) + ": the line is longer than " +
                              std::to_string(kLongestScriptLine) + " bytes");
        }
        line.push_back(static_cast<char>(c));
    }
}

std::optional<ScriptEvent> ScriptReader::next() {
    std::string text;
    while (readLine(text)) {
        // Blank and comment lines count too, so messages give the line's place in the file.
        ++line_;
        std::string_view line = text;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // '#' cuts the line wherever it stands, even within keys or a file name, which is why the
        // key has the name <hash>.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // Only parseLine is inside the try: readLine's errors already name the script and would
        // otherwise get the prefix twice.
        try {
            ScriptEvent event = parseLine(line, earliest_);
            event.line = line_;
            earliest_ = event.ms;
            return event;
        } catch (const ScriptError& e) {
            // A recording cut short (a full disk, a killed run) ends in a piece of a line, whose
            // words then seem to say something else.
            const char* cut =
                unended_ ? "; the file ends in the middle of this line, as a recording cut short does" : "";
            throw ScriptError(name_ + ":" + std::to_string(line_) + ": " + e.what() + cut);
        }
    }
    return std::nullopt;
}

// The reader gets its own copy of the text, so the view need only last for this call.
Script parseScript(std::string_view text, const std::string& name) {
    Script script;
    script.name = name;
    ScriptReader reader{std::string(text), name};
    while (std::optional<ScriptEvent> event = reader.next()) script.events.push_back(std::move(*event));
    return script;
}

Script loadScript(const std::string& path) {
    Script script;
    script.name = path;
    ScriptReader reader(path);
    while (std::optional<ScriptEvent> event = reader.next()) script.events.push_back(std::move(*event));
    return script;
}

}  // namespace zm
