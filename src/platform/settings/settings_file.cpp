/*
 * Reads a TOML file into a flat list of settings, and creates new files without replacing old
 * ones. Reading parses the whole file first, then turns each top-level value into text through
 * optionValue; the first failure ends it with a message and no settings. Writing fills a temporary
 * file beside the target and then links it to the final name.
 */
#include "platform/settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>
#include <unistd.h>

namespace zm {

namespace {

std::string at(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

std::optional<std::string> optionValue(const toml::node& node) {
    if (auto s = node.value<std::string>(); s && node.is_string()) return *s;
    if (auto b = node.as_boolean()) return b->get() ? "true" : "false";
    if (auto i = node.as_integer()) return std::to_string(i->get());
    if (auto f = node.as_floating_point()) {
        std::ostringstream text;
        // The stream's default format keeps six significant digits and drops trailing zeros: 1.50
        // becomes 1.5, and 2.0 becomes 2.
        text << f->get();
        return text.str();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<Setting>> readSettingsFile(const std::string& name, std::string& error) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = name + ": cannot read it: " + std::strerror(errno);
        return std::nullopt;
    }
    toml::table table;
    try {
        table = toml::parse(in, name);
    } catch (const toml::parse_error& e) {
        error = at(name, static_cast<int>(e.source().begin.line)) + std::string(e.description());
        return std::nullopt;
    }
    std::vector<Setting> settings;
    for (auto&& [key, node] : table) {
        const int line = static_cast<int>(node.source().begin.line);
        std::optional<std::string> value = optionValue(node);
        if (!value) {
            error = at(name, line) + std::string(key.str()) +
                    ": a setting takes one value (a string in quotes, a number, or true or false), not a " +
                    (node.is_table() ? "table" : "list");
            return std::nullopt;
        }
        settings.push_back({std::string(key.str()), *value, line});
    }
    // The table is walked in the order of its keys, so the order of the file has to be restored
    // from the line numbers.
    std::sort(settings.begin(), settings.end(), [](const Setting& a, const Setting& b) { return a.line < b.line; });
    return settings;
}

int writeNewFile(const std::string& name, const std::string& text) {
    // The process number keeps two running programs from writing the same temporary file; staying
    // in the target's directory lets the hard link work, since a link cannot cross file systems.
    const std::string temp = name + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return errno ? errno : EIO;
        out << text;
        // Flushing brings out a write error, such as a full disk, while the target does not exist
        // yet.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return EIO;
        }
    }
    // A link fails where a file is there already, so nothing of the user's is replaced.
    const int result = ::link(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
    // After a successful link both names lead to the same file, so this drops only the extra name;
    // after a failed one it clears the leftover.
    std::remove(temp.c_str());
    return result;
}

}  // namespace zm
