#pragma once
// The high-score file in the browser's storage: each file is one stored value under
// "zorblemunk:" and its name, holding the same bytes a disk file would. Open files are worked
// on in memory and stored whole when flushed or closed; a stored value is replaced in one
// step, so the replacing write of a table (written beside, then put in its place) leaves
// either the old table or the new one, never a mix, whenever the page is closed. The lock is
// the browser's lock of the name, which pages of the site in other tabs share; a file locked
// takes up what is stored then, as another page may have saved while this one waited.
// Stored values have no links, owners or modes: each name is one regular file.
#include <map>
#include <string>

#include "platform/file_service.h"

namespace zm {

// The storage key of a file name.
std::string storageKeyOf(const std::string& name);

class StorageFileService : public FileService {
public:
    int openReadWrite(const std::string& name, FileHandle& handle) override;
    int createNew(const std::string& name, FileHandle& handle) override;
    int followLinks(const std::string& name, std::string& target) override;
    int describe(FileHandle handle, FileInfo& info) override;
    int describe(const std::string& name, FileInfo& info) override;
    int lockExclusive(FileHandle handle, int waitMs) override;
    void removeLeftoversBeside(const std::string& name) override;
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override;
    int read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) override;
    int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) override;
    int seek(FileHandle handle, int64_t offset) override;
    int size(FileHandle handle, int64_t& bytes) override;
    int flush(FileHandle handle) override;
    int close(FileHandle handle) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;

private:
    struct OpenFile {
        std::string name;
        std::string bytes;
        size_t position = 0;
        bool changed = false;
        bool locked = false;
    };
    OpenFile* find(FileHandle handle);

    std::map<FileHandle, OpenFile> open_;
    FileHandle next_ = 3;
};

}  // namespace zm
