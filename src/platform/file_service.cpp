/*
 * Wraps the POSIX file calls so that each method returns 0 or the errno of the failure. To change
 * a file without a half-written state, a caller makes a temporary one with createBeside, writes
 * it, flushes it, closes it and calls replace. The flush must come before replace, which syncs the
 * directory but not the file's contents.
 */
#include "platform/file_service.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zm {

namespace {

std::string directoryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// A rename lasts only once the directory that holds it has reached the disk.
int syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a directory; the rename itself has been made.
    return result == EINVAL ? 0 : result;
}

}  // namespace

int PosixFileService::openReadWrite(const std::string& name, FileHandle& handle) {
    handle = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    return handle < 0 ? errno : 0;
}

int PosixFileService::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    // The process id keeps two running copies apart; a file left by a crashed process that had
    // our id is stale (that process is gone) and is replaced.
    tempName = name + ".tmp-" + std::to_string(::getpid());
    // O_EXCL makes the open fail on a name already there instead of writing into that file.
    handle = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0 && errno == EEXIST) {
        ::unlink(tempName.c_str());
        handle = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (handle < 0) return errno;
    struct stat old {};
    // Carries the old file's permissions over, so that one of mode 0600 does not come back as
    // 0644. With no old file stat fails and the mode from the creation stands.
    if (::stat(name.c_str(), &old) == 0 && ::fchmod(handle, old.st_mode & 07777) != 0) {
        int error = errno;
        ::close(handle);
        ::unlink(tempName.c_str());
        handle = kNoFile;
        return error;
    }
    return 0;
}

int PosixFileService::read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // End of file is no error: asked for 100 bytes with 60 left, this returns 0 with done at
        // 60, so callers must check done.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int PosixFileService::write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int PosixFileService::seek(FileHandle handle, int64_t offset) {
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int PosixFileService::size(FileHandle handle, int64_t& bytes) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return errno;
    bytes = info.st_size;
    return 0;
}

int PosixFileService::flush(FileHandle handle) { return ::fsync(handle) == 0 ? 0 : errno; }

// Not retried on EINTR, as Linux has by then freed the descriptor and its number may belong to
// another file.
int PosixFileService::close(FileHandle handle) { return ::close(handle) == 0 ? 0 : errno; }

// An error does not prove that the old file is still there, since the directory sync can fail
// after the rename was made.
int PosixFileService::replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return syncDirectory(directoryOf(to));
}

int PosixFileService::remove(const std::string& name) { return ::unlink(name.c_str()) == 0 ? 0 : errno; }

}  // namespace zm
