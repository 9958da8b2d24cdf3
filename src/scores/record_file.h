#pragma once
// The high-score file as the game uses it: read the stored records of an existing file in
// order, and write a whole new table beside it that takes its place only when complete.
// Every failure but the first open is fatal: the platform's run-time error report names the
// table by its full path, what was being done and the error number, and ends the program. The
// game's own errors, 100 for a record cut short and 101 for a write cut short, are their own
// exit status; an operation the system fails ends with the status of a failed file.
#include <cstdint>
#include <string>

#include "platform/file_service.h"
#include "scores/high_score_entry.h"

namespace zm {

class Platform;

inline constexpr int kShortReadError = 100;
inline constexpr int kShortWriteError = 101;

// "the high-score table /full/path/Zorblem.His", for the reports.
std::string tableNamed(const std::string& fileName);
// Ends the program on an operation the system failed: "<doing> <table>: <the system's words for
// the error>", with its number, and the status of a failed file.
[[noreturn]] void tableFailed(Platform& platform, int error, const std::string& doing, const std::string& table);

// Reads the next record at the handle's position; a failure or a record cut short is fatal.
HighScoreEntry readRecord(Platform& platform, FileHandle handle, const std::string& table);

class RecordReader {
public:
    RecordReader(Platform& platform, std::string fileName);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Open the existing file for reading and writing, never creating it. False when that
    // failed; openError() then tells why.
    bool open();
    int openError() const { return openError_; }
    bool atEnd();
    HighScoreEntry read();
    void close();

private:
    Platform& platform_;
    FileService& files_;
    std::string name_;
    std::string table_;
    FileHandle handle_ = kNoFile;
    int64_t position_ = 0;
    int openError_ = 0;
};

// A new table written beside the one named, which takes its place on commit.
class TableWriter {
public:
    // `table` names the table in the reports.
    TableWriter(Platform& platform, std::string fileName, std::string table);
    // A table not committed is removed, so nothing half-written is left behind.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // False, with nothing made, when the folder or the old file's owner does not let this
    // process put a new file in its place; any other failure is fatal.
    bool create();
    void write(const HighScoreEntry& entry);
    // To the disk, closed, and in the place of the old file. False, with the new file removed,
    // when the folder does not let it take that place; any other failure is fatal.
    bool commit();

private:
    // Removes the new file, then ends the program as tableFailed does.
    [[noreturn]] void fail(int error, const std::string& doing);
    void discard();

    Platform& platform_;
    FileService& files_;
    std::string name_;
    std::string table_;
    std::string tempName_;
    FileHandle handle_ = kNoFile;
};

}  // namespace zm
