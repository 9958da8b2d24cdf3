#include "platform/settings/settings_edit.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "platform/whole_file.h"

namespace zm {

namespace {

constexpr std::string_view kBlanks = " \t";

// Where the value of a line "key = value" begins, when the line sets key (bare or quoted, any
// blanks around the =); nullopt for any other line. commented: the line is "#key = value".
std::optional<size_t> valueStart(std::string_view line, std::string_view key, bool commented) {
    size_t at = line.find_first_not_of(kBlanks);
    if (at == std::string_view::npos) return std::nullopt;
    if (commented) {
        if (line[at] != '#') return std::nullopt;
        at = line.find_first_not_of(kBlanks, at + 1);
        if (at == std::string_view::npos) return std::nullopt;
    }
    std::string_view rest = line.substr(at);
    size_t keyLength = 0;
    if (rest.starts_with(key)) {
        keyLength = key.size();
    } else if (rest.size() > key.size() + 1 && (rest[0] == '"' || rest[0] == '\'') &&
               rest.substr(1, key.size()) == key && rest[key.size() + 1] == rest[0]) {
        keyLength = key.size() + 2;
    } else {
        return std::nullopt;
    }
    size_t equals = rest.find_first_not_of(kBlanks, keyLength);
    if (equals == std::string_view::npos || rest[equals] != '=') return std::nullopt;
    size_t value = rest.find_first_not_of(kBlanks, equals + 1);
    return at + (value == std::string_view::npos ? rest.size() : value);
}

// Where the value that starts at `from` ends: after its closing quote, or before the blanks
// and the comment after a bare value.
size_t valueEnd(std::string_view line, size_t from) {
    if (from < line.size() && (line[from] == '"' || line[from] == '\'')) {
        const char quote = line[from];
        for (size_t i = from + 1; i < line.size(); ++i) {
            if (quote == '"' && line[i] == '\\') {
                ++i;
            } else if (line[i] == quote) {
                return i + 1;
            }
        }
        return line.size();
    }
    size_t end = line.find('#', from);
    if (end == std::string_view::npos) end = line.size();
    while (end > from && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
    return end;
}

}  // namespace

std::string settingsValue(std::string_view value) {
    const bool number =
        !value.empty() && value.size() < 10 && value.find_first_not_of("0123456789") == std::string::npos;
    if (number || value == "true" || value == "false") return std::string(value);
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string withSetting(std::string_view text, std::string_view key, std::string_view value) {
    const std::string written = settingsValue(value);
    // The lines with their ends, so that every other byte is kept.
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    const auto body = [](std::string_view line) {
        return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
    };
    const auto replaced = [&](size_t index, std::string_view line) {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) out += i == index ? line : lines[i];
        return out;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = body(lines[i]);
        if (std::optional<size_t> from = valueStart(line, key, false)) {
            const size_t to = valueEnd(line, *from);
            std::string changed = std::string(line.substr(0, *from)) + written + std::string(line.substr(to));
            if (lines[i].ends_with('\n')) changed += '\n';
            return replaced(i, changed);
        }
    }
    const std::string setting = std::string(key) + " = " + written;
    // The first run's commented line for it; the last one, in case a player copied it to change.
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string_view line = body(lines[i]);
        if (valueStart(line, key, true)) {
            const bool crlf = line.ends_with('\r');
            return replaced(i, setting + (crlf ? "\r" : "") + (lines[i].ends_with('\n') ? "\n" : ""));
        }
    }
    std::string out(text);
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    return out + setting + "\n";
}

int writeSetting(const std::string& file, std::string_view key, std::string_view value) {
    // Only a regular file is read and replaced (a pipe or a device would hang the game); a link is
    // followed, so the file it leads to changes and the link stays.
    struct stat found {};
    if (::stat(file.c_str(), &found) == 0) {
        if (!S_ISREG(found.st_mode)) return S_ISDIR(found.st_mode) ? EISDIR : EINVAL;
    } else if (errno != ENOENT) {
        return errno;
    }
    std::string text;
    if (std::ifstream in(file, std::ios::binary); in) {
        std::ostringstream read;
        read << in.rdbuf();
        if (in.bad()) return EIO;
        text = read.str();
    } else if (errno != ENOENT) {
        return errno ? errno : EIO;
    }
    return writeWholeFile(file, withSetting(text, key, value));
}

}  // namespace zm
