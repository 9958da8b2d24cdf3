#pragma once
// The settings file of window runs: one "key = value" line per setting, in TOML, read with
// toml++ (so strings, numbers, true/false and comments follow one published grammar, and every
// value knows its line). The keys are the long options of the command line; what a value
// means is for the command line to say.
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zm {

struct Setting {
    enum class Kind { string, number, flag };
    std::string key;
    std::string value;  // as an option's argument: true/false, a number, or the string itself
    int line = 0;
    Kind kind = Kind::string;  // what the file wrote: "a string", 12, or true
};

// The largest settings file read: the one written on first run is under 2 KB, and a file far
// larger is no settings file (the parser is not given one, nor keys of thousands of parts).
inline constexpr size_t kLargestSettingsFile = 1 << 20;

// The settings in the order of their lines. nullopt with "FILE:LINE: what is wrong" in error
// for a file that is not TOML or a value that is not one string, number or true/false; a
// file that cannot be read, is no regular file or is too large is an error too. A dotted key
// or table name is refused before the file is parsed, as no setting has one.
std::optional<std::vector<Setting>> readSettingsFile(const std::string& name, std::string& error);

// The system calls a new file is written with; tests put failing ones in their place.
#ifdef _WIN32
inline ssize_t writeSome(int fd, const void* bytes, size_t count) {
    return ::_write(fd, bytes, static_cast<unsigned>(count < 0x40000000 ? count : 0x40000000));
}
#endif
struct NewFileCalls {
#ifdef _WIN32
    ssize_t (*write)(int, const void*, size_t) = writeSome;
    int (*fsync)(int) = ::_commit;
    int (*close)(int) = ::_close;
#else
    ssize_t (*write)(int, const void*, size_t) = ::write;
    int (*fsync)(int) = ::fsync;
    int (*close)(int) = ::close;
#endif
};

// Writes text as a new file; an existing file is never touched (EEXIST). Returns 0 or the
// error number of the first step that failed (a full disk may only show at fsync or close).
// The file appears whole or not at all.
[[nodiscard]] int writeNewFile(const std::string& name, const std::string& text, const NewFileCalls& calls = {});

}  // namespace zm
