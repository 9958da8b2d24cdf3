// The table's file operations on Windows, keeping the promises of the POSIX ones: every handle
// lets other games read, write and replace the file as a POSIX descriptor does, the lock is a byte
// far beyond any record (Windows locks keep out reads and writes of what they cover), and the
// replacing save reaches the disk before it counts.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <windows.h>

#include "platform/file_service.h"
#include "platform/windows_text.h"

namespace zm {

namespace {

constexpr const char* kTempMark = ".tmp-";
constexpr auto kLockRetryPeriod = std::chrono::milliseconds(5);
// The locked byte: past the end of any table, so that locking it keeps no one from the records.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

HANDLE osHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

// Opens with the sharing a POSIX descriptor has, and wraps the handle in a C run-time descriptor
// so that FileHandle stays a number. Closing that descriptor closes the handle.
int openShared(const std::string& name, DWORD disposition, FileHandle& handle) {
    handle = kNoFile;
    HANDLE h = CreateFileW(toWide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errnoOfLastError();
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return EMFILE;
    }
    handle = fd;
    return 0;
}

FileInfo infoOf(const BY_HANDLE_FILE_INFORMATION& found) {
    FileInfo info;
    info.regular = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    info.device = found.dwVolumeSerialNumber;
    info.inode = (static_cast<uint64_t>(found.nFileIndexHigh) << 32) | found.nFileIndexLow;
    info.links = found.nNumberOfLinks;
    info.mode = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return info;
}

std::string directoryOf(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
}

std::string baseNameOf(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool isLeftoverOf(const std::string& entry, const std::string& base) {
    const std::string prefix = base + kTempMark;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return entry.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

int WindowsFileService::openReadWrite(const std::string& name, FileHandle& handle) {
    return openShared(name, OPEN_EXISTING, handle);
}

int WindowsFileService::createNew(const std::string& name, FileHandle& handle) {
    return openShared(name, CREATE_NEW, handle);
}

// Windows links are not followed: the table is the file of the name.
int WindowsFileService::followLinks(const std::string& name, std::string& target) {
    target = name;
    return 0;
}

int WindowsFileService::describe(FileHandle handle, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION found{};
    if (!GetFileInformationByHandle(osHandle(handle), &found)) return errnoOfLastError();
    info = infoOf(found);
    return 0;
}

int WindowsFileService::describe(const std::string& name, FileInfo& info) {
    HANDLE h = CreateFileW(toWide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errnoOfLastError();
    BY_HANDLE_FILE_INFORMATION found{};
    const int error = GetFileInformationByHandle(h, &found) ? 0 : errnoOfLastError();
    CloseHandle(h);
    if (error == 0) info = infoOf(found);
    return error;
}

int WindowsFileService::lockExclusive(FileHandle handle, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(osHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
        const int error = errnoOfLastError();
        if (error != EWOULDBLOCK && GetLastError() != ERROR_IO_PENDING) return error;
        if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(kLockRetryPeriod);
    }
}

int WindowsFileService::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    // As on POSIX: the process id keeps two games apart, and a file of a gone process with our
    // id is stale.
    tempName = name + kTempMark + std::to_string(GetCurrentProcessId());
    int error = openShared(tempName, CREATE_NEW, handle);
    if (error == EEXIST) {
        DeleteFileW(toWide(tempName).c_str());
        error = openShared(tempName, CREATE_NEW, handle);
    }
    return error;
}

void WindowsFileService::removeLeftoversBeside(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string base = baseNameOf(name);
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(toWide(directoryOf(name))), error), end; !error && it != end;
         it.increment(error)) {
        if (isLeftoverOf(toUtf8(it->path().filename().wstring()), base)) leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers) DeleteFileW(leftover.wstring().c_str());
}

int WindowsFileService::read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(osHandle(handle), bytes + done, static_cast<DWORD>(count - done), &n, nullptr)) {
            return errnoOfLastError();
        }
        if (n == 0) break;
        done += n;
    }
    return 0;
}

int WindowsFileService::write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!WriteFile(osHandle(handle), bytes + done, static_cast<DWORD>(count - done), &n, nullptr)) {
            return errnoOfLastError();
        }
        if (n == 0) break;
        done += n;
    }
    return 0;
}

int WindowsFileService::seek(FileHandle handle, int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    return SetFilePointerEx(osHandle(handle), to, nullptr, FILE_BEGIN) ? 0 : errnoOfLastError();
}

int WindowsFileService::size(FileHandle handle, int64_t& bytes) {
    LARGE_INTEGER found{};
    if (!GetFileSizeEx(osHandle(handle), &found)) return errnoOfLastError();
    bytes = found.QuadPart;
    return 0;
}

int WindowsFileService::flush(FileHandle handle) { return FlushFileBuffers(osHandle(handle)) ? 0 : errnoOfLastError(); }

int WindowsFileService::close(FileHandle handle) { return _close(handle) == 0 ? 0 : errno; }

// The new file takes the old one's place in one step, and the move is on the disk when it returns.
int WindowsFileService::replace(const std::string& from, const std::string& to) {
    return MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : errnoOfLastError();
}

int WindowsFileService::remove(const std::string& name) {
    return DeleteFileW(toWide(name).c_str()) ? 0 : errnoOfLastError();
}

}  // namespace zm
