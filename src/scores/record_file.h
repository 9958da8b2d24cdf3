#pragma once
// The high-score file as the game uses it: read the stored records of an existing file in
// order, and write a whole new table beside it that takes its place only when complete.
// Every failure but the first open is fatal: the platform's run-time error report ends the
// program with the error number (100 for a record cut short, 101 for a write cut short).
#include <cstdint>
#include <string>

#include "platform/file_service.h"
#include "scores/high_score_entry.h"

namespace zm {

class Platform;

inline constexpr int kShortReadError = 100;
inline constexpr int kShortWriteError = 101;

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
    FileHandle handle_ = kNoFile;
    int64_t position_ = 0;
    int openError_ = 0;
};

class TableWriter {
public:
    TableWriter(Platform& platform, std::string fileName);
    // A table not committed is removed, so nothing half-written is left behind.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void create();
    bool created() const { return handle_ != kNoFile; }
    void write(const HighScoreEntry& entry);
    // To the disk, closed, and in the place of the old file.
    void commit();

private:
    [[noreturn]] void fail(int error, const std::string& what);

    Platform& platform_;
    FileService& files_;
    std::string name_;
    std::string tempName_;
    FileHandle handle_ = kNoFile;
};

}  // namespace zm
