#pragma once
// The file operations behind the high-score file: byte reads and writes on open files, the lock
// that lets one game at a time save, and the replacing write (a new file beside the old one,
// put in its place in one step).
// Every operation returns 0 on success or the operating system's error number, so the caller
// can give the fatal report with that number. SystemFileService is the real one (PosixFileService,
// or WindowsFileService in the Windows build); tests derive fault-injecting ones from it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace zm {

using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// What a save needs to know of a file: which one it is, whether links share it, whom it belongs to.
struct FileInfo {
    bool regular = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t links = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;  // the permission bits

    bool sameFileAs(const FileInfo& other) const { return device == other.device && inode == other.inode; }
};

class FileService {
public:
    virtual ~FileService() = default;

    // Open an existing file for reading and writing. Never creates one.
    [[nodiscard]] virtual int openReadWrite(const std::string& name, FileHandle& handle) = 0;
    // Create `name` empty and open it for reading and writing; EEXIST when it is already there.
    [[nodiscard]] virtual int createNew(const std::string& name, FileHandle& handle) = 0;
    // The name that symbolic links starting at `name` lead to in the end (`name` itself when it
    // is no link). The end need not exist yet.
    [[nodiscard]] virtual int followLinks(const std::string& name, std::string& target) = 0;
    [[nodiscard]] virtual int describe(FileHandle handle, FileInfo& info) = 0;
    // Of the file the name leads to; ENOENT when there is none.
    [[nodiscard]] virtual int describe(const std::string& name, FileInfo& info) = 0;
    // Hold the only lock on the open file, waiting up to `waitMs` for another holder to let go
    // (EWOULDBLOCK when it did not). Closing the handle lets go.
    [[nodiscard]] virtual int lockExclusive(FileHandle handle, int waitMs) = 0;
    // Create a new empty file in the directory of `name`, for writing a replacement of it;
    // its name comes back in `tempName`. When `name` exists, the new file takes its owner, group
    // and permissions; EPERM (and nothing made) when this process may not give it that owner.
    [[nodiscard]] virtual int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) = 0;
    // Remove what createBeside made for `name` and left behind, by any process. Only for the
    // holder of the lock on `name`, when no other replacement can be under way. What cannot be
    // removed stays; nothing depends on it.
    virtual void removeLeftoversBeside(const std::string& name) = 0;
    // Fewer bytes than asked for (`done` < `count`) with result 0 means the end of the file
    // or a full disk: the caller decides what that means.
    [[nodiscard]] virtual int read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) = 0;
    [[nodiscard]] virtual int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) = 0;
    [[nodiscard]] virtual int seek(FileHandle handle, int64_t offset) = 0;
    [[nodiscard]] virtual int size(FileHandle handle, int64_t& bytes) = 0;
    // Everything written so far reaches the disk.
    [[nodiscard]] virtual int flush(FileHandle handle) = 0;
    [[nodiscard]] virtual int close(FileHandle handle) = 0;
    // Put the file `from` in the place of `to` in one step, and make that durable.
    [[nodiscard]] virtual int replace(const std::string& from, const std::string& to) = 0;
    [[nodiscard]] virtual int remove(const std::string& name) = 0;
};

// The errors by which a folder or a file refuses this process a change that another way of
// writing may still make (the file rewritten in place instead of replaced).
bool isRefusal(int error);

#ifdef _WIN32
// Wide names and handles shared for reading, writing and replacing. Windows moves no file over
// one that is open, so the lock is a named mutex of the file's full name (held by this service
// for the handle, and let go when the process ends), a game waiting for it keeps no handle on the
// file, and the replacing save (MoveFileExW with write-through) lets go of this process's own
// handles on the file and opens them again on the new one.
class WindowsFileService : public FileService {
public:
    int openReadWrite(const std::string& name, FileHandle& handle) override;
    int createNew(const std::string& name, FileHandle& handle) override;
    int followLinks(const std::string& name, std::string& target) override;
    int describe(FileHandle handle, FileInfo& info) override;
    int describe(const std::string& name, FileInfo& info) override;
    int lockExclusive(FileHandle handle, int waitMs) override;
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override;
    void removeLeftoversBeside(const std::string& name) override;
    int read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) override;
    int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) override;
    int seek(FileHandle handle, int64_t offset) override;
    int size(FileHandle handle, int64_t& bytes) override;
    int flush(FileHandle handle) override;
    int close(FileHandle handle) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;

private:
    struct Opened {
        std::string name;
        bool gone = false;     // the file was removed while the handle waited: it stands on no file
        void* lock = nullptr;  // the mutex held for it
    };
    int track(int error, const std::string& name, FileHandle handle);
    // Points the handle at no file (letting go of the one it had), and back at the file of the name.
    void letGo(FileHandle handle);
    int reopen(FileHandle handle);
    std::map<FileHandle, Opened> opened_;
};

using SystemFileService = WindowsFileService;
#else
class PosixFileService : public FileService {
public:
    int openReadWrite(const std::string& name, FileHandle& handle) override;
    int createNew(const std::string& name, FileHandle& handle) override;
    int followLinks(const std::string& name, std::string& target) override;
    int describe(FileHandle handle, FileInfo& info) override;
    int describe(const std::string& name, FileInfo& info) override;
    int lockExclusive(FileHandle handle, int waitMs) override;
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override;
    void removeLeftoversBeside(const std::string& name) override;
    int read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) override;
    int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) override;
    int seek(FileHandle handle, int64_t offset) override;
    int size(FileHandle handle, int64_t& bytes) override;
    int flush(FileHandle handle) override;
    int close(FileHandle handle) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;
};

using SystemFileService = PosixFileService;
#endif

}  // namespace zm
