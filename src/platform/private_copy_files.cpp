/*
 * Redirects file operations to copies in a temporary folder that lives as long as the object. Each
 * operation passes its names through one mapping, which copies a file the first time its name is
 * seen and remembers the pair, and then leaves the work to SystemFileService. A name already
 * inside the folder maps to itself, so a result handed out by one operation can be given to the
 * next.
 */
#include "platform/private_copy_files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/whole_file.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#endif

namespace zm {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// mkdtemp's part on Windows: a new folder of this process's own in the temporary folder.
char* makeTemporaryFolder(std::string& pattern) {
    static unsigned made = 0;
    // Drops the six X's that mkdtemp would fill in; process 4120 then tries
    // "zorblemunk-replay-4120-1" first.
    const std::string stem = pattern.substr(0, pattern.size() - 6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
        if (CreateDirectoryW(toWide(name).c_str(), nullptr)) {
            pattern = name;
            return pattern.data();
        }
        // Only a name already taken is worth another number; other errors would come back each
        // time.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    errno = errnoOfLastError();
    return nullptr;
}
#else
// mkdtemp writes the chosen name over the X's in place, so pattern holds the folder's name
// afterwards.
char* makeTemporaryFolder(std::string& pattern) { return ::mkdtemp(pattern.data()); }
#endif

}  // namespace

PrivateCopyFiles::PrivateCopyFiles() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = nameOfPath(base / "zorblemunk-replay-XXXXXX");
    if (makeTemporaryFolder(pattern)) {
        folder_ = pattern;
    } else {
        error_ = errno;
    }
}

PrivateCopyFiles::~PrivateCopyFiles() {
    std::error_code ignored;
    // Errors go to a code, as a destructor must not throw.
    if (ok()) fs::remove_all(pathOfName(folder_), ignored);
}

std::string PrivateCopyFiles::copyOf(const std::string& name) {
    // ok() has to hold before a replay relies on this: without a folder, a name stands for itself.
    if (!ok() || name.starts_with(folder_ + "/")) return name;
    auto known = copies_.find(name);
    if (known != copies_.end()) return known->second;
    // Numbered, so that two names that end alike stay two copies.
    const std::string copy =
        folder_ + "/" + std::to_string(copies_.size() + 1) + "-" + nameOfPath(pathOfName(name).filename());
    std::error_code error;
    // A file that cannot be read is no table to the game either: the copy is then left out.
    if (fs::is_regular_file(pathOfName(name), error)) fs::copy_file(pathOfName(name), pathOfName(copy), error);
    // Remembered even when nothing was copied, so a file that appears under the original name
    // later is not picked up.
    copies_.emplace(name, copy);
    return copy;
}

int PrivateCopyFiles::openReadWrite(const std::string& name, FileHandle& handle) {
    return SystemFileService::openReadWrite(copyOf(name), handle);
}

int PrivateCopyFiles::createNew(const std::string& name, FileHandle& handle) {
    return SystemFileService::createNew(copyOf(name), handle);
}

int PrivateCopyFiles::followLinks(const std::string& name, std::string& target) {
    // The copy is made from what a link leads to, so it is itself the final target.
    target = copyOf(name);
    return 0;
}

int PrivateCopyFiles::describe(const std::string& name, FileInfo& info) {
    return SystemFileService::describe(copyOf(name), info);
}

int PrivateCopyFiles::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    return SystemFileService::createBeside(copyOf(name), tempName, handle);
}

void PrivateCopyFiles::removeLeftoversBeside(const std::string& name) {
    SystemFileService::removeLeftoversBeside(copyOf(name));
}

int PrivateCopyFiles::replace(const std::string& from, const std::string& to) {
    return SystemFileService::replace(copyOf(from), copyOf(to));
}

// The pair stays in copies_, so the name goes on meaning the removed copy and the original is not
// copied again.
int PrivateCopyFiles::remove(const std::string& name) { return SystemFileService::remove(copyOf(name)); }

}  // namespace zm
