/*
 * Reads a file the user named only if it is a regular one, and builds the full path that messages
 * show. A read checks the type by name first and again on the opened descriptor, with the same
 * wording for both. Failures come back as text, so an empty string means success. The path side
 * falls back on /proc when the current folder cannot be asked for directly.
 */
#include "platform/plain_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zm {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode)) return "it is a character device, not a file";
    if (S_ISBLK(mode)) return "it is a block device, not a file";
    return "it is not a regular file";
}

// The folder the process stands in: where getcwd cannot say, because the folder was deleted,
// the system still knows where it stood.
std::filesystem::path currentFolder(bool& deleted) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    deleted = false;
    if (!error) return folder;
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/cwd", target, sizeof target - 1);
    if (n <= 0) return {};
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    // Linux adds this ending to the link of a removed folder: "/tmp/a (deleted)" becomes "/tmp/a".
    if (path.ends_with(kDeleted)) path.erase(path.size() - kDeleted.size());
    deleted = true;
    return path;
}

}  // namespace

std::string notAFile(const std::string& path) {
    struct stat found {};
    // A failed stat gives the empty answer whatever its cause; readPlainFile then gets the reason
    // from open.
    if (::stat(path.c_str(), &found) != 0 || S_ISREG(found.st_mode)) return {};
    return kindOf(found.st_mode);
}

std::string readPlainFile(const std::string& path, std::string& bytes, size_t limit) {
    bytes.clear();
    // Told apart before opening, as opening a device may do something; checked again on the
    // descriptor, for a name that changed in between.
    if (std::string why = notAFile(path); !why.empty()) return why;
    // Without O_NONBLOCK, a named pipe that took the name since the check would hold this open
    // until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat opened {};
    std::string why;
    if (::fstat(fd, &opened) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(opened.st_mode)) {
        why = kindOf(opened.st_mode);
    }
    char buffer[65536];
    while (why.empty() && bytes.size() < limit) {
        // With a limit of 70000, full reads ask for 65536 and then 4464 bytes, so the limit is
        // never passed.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // A read that fails midway leaves no partial contents with the caller.
    if (!why.empty()) bytes.clear();
    return why;
}

std::string fullPath(const std::string& name) {
    const std::filesystem::path path = name;
    if (path.is_absolute()) return path.lexically_normal().string();
    bool deleted = false;
    const std::filesystem::path folder = currentFolder(deleted);
    if (folder.empty()) return name;
    const std::string full = (folder / path).lexically_normal().string();
    return deleted ? full + " (in the current folder, which has been deleted)" : full;
}

}  // namespace zm
