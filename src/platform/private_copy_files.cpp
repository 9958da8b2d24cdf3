/*
 * Redirects file operations to copies in a temporary folder made for this object, and deletes that
 * folder at the end. Each operation passes its names through copyOf, which copies a file on first
 * use and gives the same path from then on.
 */
#include "platform/private_copy_files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zm {

namespace fs = std::filesystem;

PrivateCopyFiles::PrivateCopyFiles() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "zorblemunk-replay-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in pattern, so it is read only after
    // success.
    if (::mkdtemp(pattern.data())) {
        folder_ = pattern;
    } else {
        error_ = errno;
    }
}

PrivateCopyFiles::~PrivateCopyFiles() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (ok()) fs::remove_all(folder_, ignored);
}

std::string PrivateCopyFiles::copyOf(const std::string& name) {
    // A path already in the folder comes back unchanged, so one handed out earlier is not copied
    // again.
    if (!ok() || name.starts_with(folder_ + "/")) return name;
    auto known = copies_.find(name);
    if (known != copies_.end()) return known->second;
    // Numbered, so that two names that end alike stay two copies.
    const std::string copy =
        folder_ + "/" + std::to_string(copies_.size() + 1) + "-" + fs::path(name).filename().string();
    std::error_code error;
    // A file that cannot be read is no table to the game either: the copy is then left out.
    if (fs::is_regular_file(name, error)) fs::copy_file(name, copy, error);
    // Remembered even when nothing was copied, so a file created later under this name is found
    // again.
    copies_.emplace(name, copy);
    return copy;
}

int PrivateCopyFiles::openReadWrite(const std::string& name, FileHandle& handle) {
    return PosixFileService::openReadWrite(copyOf(name), handle);
}

int PrivateCopyFiles::createNew(const std::string& name, FileHandle& handle) {
    return PosixFileService::createNew(copyOf(name), handle);
}

int PrivateCopyFiles::followLinks(const std::string& name, std::string& target) {
    // The copy is a regular file even if name is a link, so there is nothing further to follow.
    target = copyOf(name);
    return 0;
}

int PrivateCopyFiles::describe(const std::string& name, FileInfo& info) {
    return PosixFileService::describe(copyOf(name), info);
}

int PrivateCopyFiles::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    return PosixFileService::createBeside(copyOf(name), tempName, handle);
}

void PrivateCopyFiles::removeLeftoversBeside(const std::string& name) {
    PosixFileService::removeLeftoversBeside(copyOf(name));
}

int PrivateCopyFiles::replace(const std::string& from, const std::string& to) {
    return PosixFileService::replace(copyOf(from), copyOf(to));
}

int PrivateCopyFiles::remove(const std::string& name) { return PosixFileService::remove(copyOf(name)); }

}  // namespace zm
