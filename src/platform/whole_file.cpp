/*
 * Writes a file by filling a temporary one beside the target and moving it into place, or
 * overwrites the file directly where replacing would not do. Errors travel as errno numbers with 0
 * for success, and the first one survives the later clean-up steps. The name helpers at the end
 * widen UTF-8 for Windows and pass names through elsewhere.
 */
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>

#include "platform/windows_text.h"
#else
#include <unistd.h>
#endif

#include "platform/file_service.h"

namespace zm {

namespace {

// The open already empties the file, so a failure after it loses the old contents.
int writeInPlace(const std::string& path, std::string_view bytes) {
#ifdef _WIN32
    const int fd = ::_wopen(toWide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
    int error = fd < 0 ? errno : 0;
    while (error == 0 && !bytes.empty()) {
#ifdef _WIN32
        const int n = ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        // Taking nothing without an error would repeat the loop for ever, so it counts as a full
        // disk.
        if (n == 0) error = ENOSPC;
        // If 4096 of 10000 bytes were taken, the next turn offers the remaining 5904.
        if (n > 0) bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

int writeWholeFile(const std::string& path, std::string_view bytes) {
    SystemFileService files;
    FileInfo old;
    const int found = files.describe(path, old);
    // ENOENT goes on: the file is then a new one.
    if (found != 0 && found != ENOENT) return found;
    // Hard links share the file itself: a new file would leave the other names on the old one.
    if (found == 0 && (!old.regular || old.links > 1)) return writeInPlace(path, bytes);
    std::string target;
    // Replacing the path itself would put a file where the symbolic link was.
    if (int error = files.followLinks(path, target)) return error;

    std::string temp;
    FileHandle handle = kNoFile;
    if (int error = files.createBeside(target, temp, handle)) {
        return found == 0 && isRefusal(error) ? writeInPlace(target, bytes) : error;
    }
    size_t done = 0;
    int error = files.write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
    if (error == 0 && done < bytes.size()) error = ENOSPC;
    // Flushed before the replace, so that the target's name never leads to bytes not yet stored.
    if (error == 0) error = files.flush(handle);
    // Closes after a failure as well, but reports the close's error only if nothing failed
    // earlier.
    if (const int closed = files.close(handle); error == 0) error = closed;
    if (error == 0) error = files.replace(temp, target);
    if (error != 0) (void)files.remove(temp);
    return error;
}

#ifdef _WIN32
std::FILE* openFile(const std::string& path, const char* mode) {
    return ::_wfopen(toWide(path).c_str(), toWide(mode).c_str());
}

std::filesystem::path pathOfName(const std::string& path) { return std::filesystem::path(toWide(path)); }

std::string nameOfPath(const std::filesystem::path& path) { return toUtf8(path.wstring()); }

int accessName(const std::string& path, int mode) { return ::_waccess(toWide(path).c_str(), mode); }
#else
std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::filesystem::path pathOfName(const std::string& path) { return std::filesystem::path(path); }

std::string nameOfPath(const std::filesystem::path& path) { return path.string(); }

int accessName(const std::string& path, int mode) { return ::access(path.c_str(), mode); }
#endif

}  // namespace zm
