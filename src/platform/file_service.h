#pragma once
// The file operations behind the high-score file: byte reads and writes on open files, and the
// replacing write (a new file beside the old one, put in its place in one step).
// Every operation returns 0 on success or the operating system's error number, so the caller
// can give the fatal report with that number. PosixFileService is the real one; tests derive
// fault-injecting ones from it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zm {

using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

class FileService {
public:
    virtual ~FileService() = default;

    // Open an existing file for reading and writing. Never creates one.
    [[nodiscard]] virtual int openReadWrite(const std::string& name, FileHandle& handle) = 0;
    // Create a new empty file in the directory of `name`, for writing a replacement of it;
    // its name comes back in `tempName`. When `name` exists, the new file takes its permissions.
    [[nodiscard]] virtual int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) = 0;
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

class PosixFileService : public FileService {
public:
    int openReadWrite(const std::string& name, FileHandle& handle) override;
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override;
    int read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) override;
    int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) override;
    int seek(FileHandle handle, int64_t offset) override;
    int size(FileHandle handle, int64_t& bytes) override;
    int flush(FileHandle handle) override;
    int close(FileHandle handle) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;
};

}  // namespace zm
