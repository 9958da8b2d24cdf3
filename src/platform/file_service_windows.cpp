// The table's file operations on Windows, keeping the promises of the POSIX ones: every handle
// lets other games read, write and replace the file as a POSIX descriptor does; the lock is a
// named mutex of the file's full name, as flock is let go when its holder ends however it ends;
// the replacing save reaches the disk before it counts.
#include "platform/file_service.h"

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

#include "platform/windows_text.h"

namespace zm {

namespace {

constexpr const char* kTempMark = ".tmp-";
// A game reading the table through (without the lock) keeps it open for a moment, in which no
// file can be moved over it: the replacing save tries again for this long, then says it may not.
constexpr auto kReplaceRetryPeriod = std::chrono::milliseconds(5);
constexpr auto kReplacePatience = std::chrono::seconds(2);

// The mutex's name: the file's full name, folded to one case as Windows compares names, hashed.
std::wstring lockNameOf(const std::string& name) {
    std::wstring full(32768, L'\0');
    const DWORD n = GetFullPathNameW(toWide(name).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(n > 0 && n < full.size() ? n : 0);
    if (full.empty()) full = toWide(name);
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : full) {
        hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
    }
    wchar_t text[17];
    swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return L"Local\\zorblemunk-table-" + std::wstring(text);
}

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

bool isRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int WindowsFileService::track(int error, const std::string& name, FileHandle handle) {
    if (error == 0) opened_[handle] = Opened{name};
    return error;
}

void WindowsFileService::letGo(FileHandle handle) {
    const int nothing = ::_wopen(L"NUL", _O_RDWR | _O_BINARY);
    if (nothing < 0) return;
    ::_dup2(nothing, handle);
    ::_close(nothing);
}

int WindowsFileService::reopen(FileHandle handle) {
    Opened& known = opened_[handle];
    FileHandle again = kNoFile;
    const int error = openShared(known.name, OPEN_EXISTING, again);
    known.gone = error == ENOENT;
    if (error) return known.gone ? 0 : error;
    ::_dup2(again, handle);
    ::_close(again);
    return 0;
}

int WindowsFileService::openReadWrite(const std::string& name, FileHandle& handle) {
    // Windows refuses to write a read-only file but to an administrator under Wine, which runs
    // as the Unix user; said here so that the table keeps it either way.
    const DWORD attributes = GetFileAttributesW(toWide(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        handle = kNoFile;
        return EACCES;
    }
    const int error = openShared(name, OPEN_EXISTING, handle);
    return track(error, name, handle);
}

int WindowsFileService::createNew(const std::string& name, FileHandle& handle) {
    const int error = openShared(name, CREATE_NEW, handle);
    return track(error, name, handle);
}

// Windows links are not followed: the table is the file of the name.
int WindowsFileService::followLinks(const std::string& name, std::string& target) {
    target = name;
    return 0;
}

int WindowsFileService::describe(FileHandle handle, FileInfo& info) {
    if (auto known = opened_.find(handle); known != opened_.end() && known->second.gone) {
        info = FileInfo{};  // no file has the name any more: as a file with no links
        info.regular = true;
        return 0;
    }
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

// The handle lets go of the file while it waits, so that the holder can put a new file in its
// place, and stands on the file of the name again when it has the lock (or none, when the holder
// removed it): the caller sees then, as on POSIX, whether that is still the file it opened.
int WindowsFileService::lockExclusive(FileHandle handle, int waitMs) {
    auto known = opened_.find(handle);
    if (known == opened_.end()) return EBADF;
    if (known->second.lock) return 0;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lockNameOf(known->second.name).c_str());
    if (!mutex) return errnoOfLastError();
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_TIMEOUT) {
        letGo(handle);
        waited = WaitForSingleObject(mutex, static_cast<DWORD>(waitMs));
        if (int error = reopen(handle); error != 0 && waited != WAIT_TIMEOUT) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
            return error;
        }
    }
    // An abandoned mutex is one whose holder ended without letting go: as flock, it is free.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? EWOULDBLOCK : EIO;
    }
    known->second.lock = mutex;
    return 0;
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
    return track(error, tempName, handle);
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

int WindowsFileService::close(FileHandle handle) {
    if (auto known = opened_.find(handle); known != opened_.end()) {
        if (HANDLE mutex = known->second.lock) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
        opened_.erase(known);
    }
    return _close(handle) == 0 ? 0 : errno;
}

// The new file takes the old one's place in one step, and the move is on the disk when it returns.
// This process's handles on the old file let go of it first and then stand on the new one.
int WindowsFileService::replace(const std::string& from, const std::string& to) {
    std::vector<FileHandle> onIt;
    for (const auto& [handle, known] : opened_) {
        if (known.name == to && !known.gone) onIt.push_back(handle);
    }
    for (FileHandle handle : onIt) letGo(handle);
    const auto deadline = std::chrono::steady_clock::now() + kReplacePatience;
    int error = 0;
    while (!MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = errnoOfLastError();
        if (error != EACCES || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kReplaceRetryPeriod);
        error = 0;
    }
    for (FileHandle handle : onIt) {
        if (int again = reopen(handle); again != 0 && error == 0) error = again;
    }
    return error;
}

// Windows keeps a removed file's name until its last handle closes; this process's own handles let
// go of it first, so that the name is gone at once, as on POSIX.
int WindowsFileService::remove(const std::string& name) {
    for (auto& [handle, known] : opened_) {
        if (known.name == name && !known.gone) {
            letGo(handle);
            known.gone = true;
        }
    }
    return DeleteFileW(toWide(name).c_str()) ? 0 : errnoOfLastError();
}

}  // namespace zm
