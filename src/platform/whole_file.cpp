/*
 * Writes through one descriptor, keeping the first error and closing whatever was opened.
 */
#include "platform/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zm {

int writeWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : 0;
    while (error == 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        // A write that takes nothing sets no errno; without an error here the loop would never
        // end.
        if (n == 0) error = ENOSPC;
        if (n > 0) bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace zm
