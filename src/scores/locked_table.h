#pragma once
// The high-score file while a save works on it. Several games may save into one table at the
// same time (two windows, a shared folder), so a save holds the file's lock from reading the
// stored table until the new one is in place: saves follow one another and each merges into
// what the one before left.
//
// Where the new table goes: symbolic links are followed to the file they lead to, and the new
// table is written beside that file and renamed over it, with its owner and permissions. Where
// that cannot be done (a folder the player may not write, a file owned by someone else in a
// shared folder, a file with several hard links that must stay shared), the file is rewritten
// in place instead. Anything but a regular file is refused.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "scores/high_score_entry.h"

namespace zm {

class Platform;

// How long a save waits for another game's save before it gives up with a report.
inline constexpr int kTableLockWaitMs = 5000;
// The error a save is refused with when the name leads to something that is not a file.
inline constexpr int kNotAFileError = EINVAL;

class LockedTable {
public:
    LockedTable(Platform& platform, std::string fileName);
    // Lets go of the lock; an empty file that open() made for a save that never came is removed.
    ~LockedTable();
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    // Opens the table for reading and writing, making it empty when there is none, and waits for
    // its lock. The file that comes out is the one the name leads to at that moment. Any failure
    // is fatal.
    void open();
    std::vector<HighScoreEntry> readAll();
    // Puts the table in the file's place; any failure is fatal.
    void store(const std::vector<HighScoreEntry>& table);
    // Closes the file and so lets go of the lock; a failure is fatal.
    void close();

private:
    bool openOnce();
    void rewriteInPlace(const std::vector<HighScoreEntry>& table);
    void closeHandle();

    Platform& platform_;
    FileService& files_;
    std::string name_;
    std::string target_;  // where the links lead
    std::string table_;   // the table as the reports name it
    FileHandle handle_ = kNoFile;
    FileInfo info_;
    bool madeEmpty_ = false;
};

}  // namespace zm
