#include "platform/file_service.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zm {

namespace {

constexpr const char* kTempMark = ".tmp-";
// As many links in a row as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr auto kLockRetryPeriod = std::chrono::milliseconds(5);

std::string directoryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

std::string baseNameOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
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

FileInfo infoOf(const struct stat& s) {
    FileInfo info;
    info.regular = S_ISREG(s.st_mode);
    info.device = s.st_dev;
    info.inode = s.st_ino;
    info.links = s.st_nlink;
    info.owner = s.st_uid;
    info.group = s.st_gid;
    info.mode = s.st_mode & 07777;
    return info;
}

// Gives the new file the owner, group and permissions of the one it is to replace. The owner
// first: a change of owner clears the set-id bits that the mode may then set again.
int copyOwnerAndMode(FileHandle handle, const struct stat& old) {
    struct stat made {};
    if (::fstat(handle, &made) != 0) return errno;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(handle, old.st_uid, old.st_gid) != 0) {
        return errno;
    }
    return ::fchmod(handle, old.st_mode & 07777) == 0 ? 0 : errno;
}

bool isLeftoverOf(const std::string& entry, const std::string& base) {
    const std::string prefix = base + kTempMark;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return entry.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

bool isRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int PosixFileService::openReadWrite(const std::string& name, FileHandle& handle) {
    handle = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    return handle < 0 ? errno : 0;
}

int PosixFileService::createNew(const std::string& name, FileHandle& handle) {
    handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return handle < 0 ? errno : 0;
}

int PosixFileService::followLinks(const std::string& name, std::string& target) {
    std::string path = name;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat s {};
        if (::lstat(path.c_str(), &s) != 0) {
            if (errno != ENOENT) return errno;
            target = path;  // a name not made yet: the file will be made there
            return 0;
        }
        if (!S_ISLNK(s.st_mode)) {
            target = path;
            return 0;
        }
        std::vector<char> link(static_cast<size_t>(s.st_size > 0 ? s.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        // A link changed under us to a longer one: read it again at its new size.
        if (static_cast<size_t>(n) == link.size()) continue;
        std::string to(link.data(), static_cast<size_t>(n));
        path = to.starts_with('/') ? to : directoryOf(path) + "/" + to;
    }
    return ELOOP;
}

int PosixFileService::describe(FileHandle handle, FileInfo& info) {
    struct stat s {};
    if (::fstat(handle, &s) != 0) return errno;
    info = infoOf(s);
    return 0;
}

int PosixFileService::describe(const std::string& name, FileInfo& info) {
    struct stat s {};
    if (::stat(name.c_str(), &s) != 0) return errno;
    info = infoOf(s);
    return 0;
}

int PosixFileService::lockExclusive(FileHandle handle, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(kLockRetryPeriod);
    }
    return 0;
}

int PosixFileService::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    // The process id keeps two running copies apart; a file left by a crashed process that had
    // our id is stale (that process is gone) and is replaced.
    tempName = name + kTempMark + std::to_string(::getpid());
    handle = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0 && errno == EEXIST) {
        ::unlink(tempName.c_str());
        handle = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (handle < 0) return errno;
    struct stat old {};
    if (::stat(name.c_str(), &old) == 0) {
        if (int error = copyOwnerAndMode(handle, old)) {
            ::close(handle);
            ::unlink(tempName.c_str());
            handle = kNoFile;
            return error;
        }
    }
    return 0;
}

void PosixFileService::removeLeftoversBeside(const std::string& name) {
    const std::string dir = directoryOf(name);
    const std::string base = baseNameOf(name);
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        if (isLeftoverOf(entry->d_name, base)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& leftover : leftovers) ::unlink((dir + "/" + leftover).c_str());
}

int PosixFileService::read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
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

int PosixFileService::close(FileHandle handle) { return ::close(handle) == 0 ? 0 : errno; }

int PosixFileService::replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return syncDirectory(directoryOf(to));
}

int PosixFileService::remove(const std::string& name) { return ::unlink(name.c_str()) == 0 ? 0 : errno; }

}  // namespace zm
