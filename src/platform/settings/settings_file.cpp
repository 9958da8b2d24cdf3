#include "platform/settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string_view>
#include <toml++/toml.h>

#include "platform/plain_file.h"
#include "platform/shown_text.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#endif

namespace zm {

namespace {

std::string at(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

int lineAt(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// A key of more than one part, found before the file is parsed: the parser takes a table name
// or dotted key of some tens of thousands of parts down a path as deep, which the stack does
// not hold. No setting has such a key, so the first one is refused with its line.
struct DeepKey {
    std::string_view text;
    int line = 0;
    int parts = 0;
};

// Reads as much of TOML as tells the keys from the values: strings (which may hold anything),
// comments, and the brackets of lists and inline tables. What it cannot follow, it leaves to
// the parser.
class KeyScan {
public:
    explicit KeyScan(std::string_view text) : text_(text) {}

    std::optional<DeepKey> firstDeepKey() {
        bool keyNext = true;  // at the start of a line, or after "{" or "," in an inline table
        std::string open;     // the brackets of the value under way
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                keyNext = keyNext || open.empty();
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                pos_ = std::min(text_.find('\n', pos_), text_.size());
            } else if (keyNext) {
                keyNext = false;
                const bool header = open.empty() && c == '[';
                if (header) pos_ += text_.compare(pos_, 2, "[[") == 0 ? 2 : 1;
                const DeepKey key = readKey();
                if (key.parts < 0) return std::nullopt;
                if (key.parts > 1) return key;
                if (header) pos_ = std::min(text_.find('\n', pos_), text_.size());
            } else if (c == '"' || c == '\'') {
                if (!skipString()) return std::nullopt;
            } else {
                if (c == '[' || c == '{') open.push_back(c);
                if ((c == ']' || c == '}') && !open.empty()) open.pop_back();
                keyNext = c == '{' || (c == ',' && !open.empty() && open.back() == '{');
                ++pos_;
            }
        }
        return std::nullopt;
    }

private:
    // Bare parts and quoted ones joined by dots; parts -1 where a string does not end.
    DeepKey readKey() {
        DeepKey key{{}, line_, 0};
        skipBlanks();
        const size_t start = pos_;
        size_t end = pos_;
        for (;;) {
            skipBlanks();
            if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
                if (!skipString()) return {{}, line_, -1};
            } else {
                const size_t bare = pos_;
                while (pos_ < text_.size() && isBare(text_[pos_])) ++pos_;
                if (pos_ == bare) break;
            }
            ++key.parts;
            end = pos_;
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != '.') break;
            ++pos_;
        }
        key.text = text_.substr(start, end - start);
        return key;
    }

    // A string of any of the four kinds, from its opening quote past its closing one.
    bool skipString() {
        const char quote = text_[pos_];
        const bool multiLine = text_.compare(pos_, 3, std::string(3, quote)) == 0;
        pos_ += multiLine ? 3 : 1;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\\' && quote == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++line_;
                pos_ += 2;
                continue;
            }
            if (c == '\n') {
                if (!multiLine) return false;
                ++line_;
            }
            if (c == quote && (!multiLine || text_.compare(pos_, 3, std::string(3, quote)) == 0)) {
                pos_ += multiLine ? 3 : 1;
                // A multi-line string may end in up to two more quotes of its own.
                while (multiLine && pos_ < text_.size() && text_[pos_] == quote) ++pos_;
                return true;
            }
            ++pos_;
        }
        return false;
    }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    static bool isBare(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

std::optional<std::string> optionValue(const toml::node& node, Setting::Kind& kind) {
    kind = Setting::Kind::number;
    if (auto s = node.value<std::string>(); s && node.is_string()) {
        kind = Setting::Kind::string;
        return *s;
    }
    if (auto b = node.as_boolean()) {
        kind = Setting::Kind::flag;
        return b->get() ? "true" : "false";
    }
    if (auto i = node.as_integer()) return std::to_string(i->get());
    if (auto f = node.as_floating_point()) {
        std::ostringstream text;
        text << f->get();
        return text.str();
    }
    return std::nullopt;
}

// What a value that is none of a setting's is, as a message names it.
const char* kindOfValue(const toml::node& node) {
    if (node.is_table()) return "table";
    if (node.is_array()) return "list";
    if (node.is_date()) return "date";
    if (node.is_time()) return "time of day";
    return "date and time";
}

}  // namespace

std::optional<std::vector<Setting>> readSettingsFile(const std::string& name, std::string& error) {
    std::string text;
    if (std::string why = readPlainFile(name, text, kLargestSettingsFile + 1); !why.empty()) {
        error = name + ": cannot read it: " + why;
        return std::nullopt;
    }
    if (text.size() > kLargestSettingsFile) {
        error = at(name, lineAt(text, kLargestSettingsFile)) +
                "the file goes on past 1 MiB here, which is far more than settings take: it is not read";
        return std::nullopt;
    }
    if (std::optional<DeepKey> deep = KeyScan(text).firstDeepKey()) {
        error = at(name, deep->line) + shownText(deep->text) +
                ": a setting's name is one word (a long option without its \"--\"), not " +
                std::to_string(deep->parts) + " joined by dots";
        return std::nullopt;
    }
    toml::table table;
    try {
        table = toml::parse(text, name);
    } catch (const toml::parse_error& e) {
        error = at(name, static_cast<int>(e.source().begin.line)) + std::string(e.description());
        return std::nullopt;
    }
    std::vector<Setting> settings;
    for (auto&& [key, node] : table) {
        const int line = static_cast<int>(node.source().begin.line);
        Setting::Kind kind = Setting::Kind::string;
        std::optional<std::string> value = optionValue(node, kind);
        if (!value) {
            error = at(name, line) + shownText(key.str()) +
                    ": a setting takes one value (a string in quotes, a number, or true or false), not a " +
                    kindOfValue(node);
            return std::nullopt;
        }
        settings.push_back({std::string(key.str()), *value, line, kind});
    }
    std::sort(settings.begin(), settings.end(), [](const Setting& a, const Setting& b) { return a.line < b.line; });
    return settings;
}

int writeNewFile(const std::string& name, const std::string& text, const NewFileCalls& calls) {
#ifdef _WIN32
    const std::string temp = name + ".new-" + std::to_string(GetCurrentProcessId());
    const int fd = ::_wopen(toWide(temp).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
#else
    const std::string temp = name + ".new-" + std::to_string(getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
    if (fd < 0) return errno;
    int error = 0;
    for (std::string_view rest = text; error == 0 && !rest.empty();) {
        const ssize_t n = calls.write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n == 0) error = ENOSPC;
        if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
    }
    // On the disk before it takes its name, so that the name never shows a file cut short.
    if (error == 0 && calls.fsync(fd) != 0) error = errno;
    if (calls.close(fd) != 0 && error == 0) error = errno;
#ifdef _WIN32
    // A move without leave to replace fails where a file is there already, as a link does.
    if (error == 0 && !MoveFileExW(toWide(temp).c_str(), toWide(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = errnoOfLastError();
    }
    DeleteFileW(toWide(temp).c_str());
#else
    // A link fails where a file is there already, so nothing of the user's is replaced.
    if (error == 0 && ::link(temp.c_str(), name.c_str()) != 0) error = errno;
    std::remove(temp.c_str());
#endif
    return error;
}

}  // namespace zm
