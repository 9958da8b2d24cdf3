#pragma once
// Writing a whole output file (a dump, a screenshot) as the high-score table is written: the
// bytes go to a new file beside the old one, which takes its place only once they are all on
// the disk, so a full disk or a crash leaves the older file as it was. Every failure shows: a
// full disk, a device that takes nothing (/dev/full), a folder that cannot be written. And
// opening files by the program's UTF-8 names, which Windows would read in its own code page.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zm {

// Makes the bytes the whole of the file the path leads to (through symbolic links), or of a
// new one. A device or a pipe (/dev/full, /dev/stdout) takes them where it is, and so does a
// file that cannot be replaced: one with several hard links, or one in a folder this process
// may not write. 0, or the error number of the first step that failed (the close included).
[[nodiscard]] int writeWholeFile(const std::string& path, std::string_view bytes);

// std::fopen of a UTF-8 name.
std::FILE* openFile(const std::string& path, const char* mode);
// The path of a UTF-8 name, for the streams and std::filesystem.
std::filesystem::path pathOfName(const std::string& path);
// A path's name in UTF-8.
std::string nameOfPath(const std::filesystem::path& path);
// access(2) of a UTF-8 name: 0, or -1 with errno.
int accessName(const std::string& path, int mode);

}  // namespace zm
