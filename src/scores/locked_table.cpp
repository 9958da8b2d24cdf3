#include "scores/locked_table.h"

#include <cerrno>
#include <utility>

#include "platform/plain_file.h"
#include "platform/platform.h"
#include "scores/record_file.h"

namespace zm {

namespace {

// Each new try follows a save by another game that replaced the file while this one waited;
// so many in a row mean something other than a game keeps changing the file.
constexpr int kMaxOpenAttempts = 1000;

}  // namespace

LockedTable::LockedTable(Platform& platform, std::string fileName)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)), table_(tableNamed(name_)) {}

LockedTable::~LockedTable() {
    if (handle_ == kNoFile) return;
    FileInfo there;
    if (madeEmpty_ && files_.describe(target_, there) == 0 && there.sameFileAs(info_)) (void)files_.remove(target_);
    (void)files_.close(std::exchange(handle_, kNoFile));
}

void LockedTable::open() {
    if (int error = files_.followLinks(name_, target_)) {
        tableFailed(platform_, error, "cannot follow the links of", table_);
    }
    if (target_ != name_) table_ += " (a link to " + fullPath(target_) + ")";
    for (int attempt = 1; !openOnce(); ++attempt) {
        if (attempt == kMaxOpenAttempts) {
            platform_.fatalError(EAGAIN, "cannot save into " + table_ + ": it keeps being replaced", kFileBusyStatus);
        }
    }
    files_.removeLeftoversBeside(target_);
}

// True when the file is open, locked, and still the one the name leads to.
bool LockedTable::openOnce() {
    FileHandle handle = kNoFile;
    int error = files_.openReadWrite(target_, handle);
    if (error == ENOENT) {
        error = files_.createNew(target_, handle);
        if (error == EEXIST) return false;  // another game made it just now
        if (error) tableFailed(platform_, error, "cannot create", table_);
        madeEmpty_ = true;
    } else if (error) {
        tableFailed(platform_, error, "cannot write", table_);
    }
    handle_ = handle;

    if ((error = files_.describe(handle_, info_))) {
        tableFailed(platform_, error, "cannot look at", table_);
    }
    if (!info_.regular) {
        platform_.fatalError(kNotAFileError, "cannot write " + table_ + ": it is not a regular file",
                             kFileFailedStatus);
    }
    if ((error = files_.lockExclusive(handle_, kTableLockWaitMs))) {
        if (error == EWOULDBLOCK) {
            platform_.fatalError(error,
                                 "cannot save into " + table_ + ": another game has held it for " +
                                     std::to_string(kTableLockWaitMs / 1000) + " seconds",
                                 kFileBusyStatus);
        }
        tableFailed(platform_, error, "cannot lock", table_);
    }

    // While this game waited, the one that held the lock may have put a new file in the place of
    // this one, or removed the empty file it had made.
    if ((error = files_.describe(handle_, info_))) {
        tableFailed(platform_, error, "cannot look at", table_);
    }
    FileInfo there;
    error = files_.describe(target_, there);
    if (error == 0 && there.sameFileAs(info_) && info_.links > 0) return true;
    if (error != 0 && error != ENOENT) tableFailed(platform_, error, "cannot look at", table_);
    madeEmpty_ = false;
    closeHandle();
    return false;
}

std::vector<HighScoreEntry> LockedTable::readAll() {
    std::vector<HighScoreEntry> table;
    for (int64_t position = 0;; position += kRecordSize) {
        int64_t size = 0;
        if (int error = files_.size(handle_, size)) {
            tableFailed(platform_, error, "cannot find the end of", table_);
        }
        if (position >= size) return table;
        table.push_back(readRecord(platform_, handle_, table_));
    }
}

void LockedTable::store(const std::vector<HighScoreEntry>& table) {
    // Hard links share the file itself: a new file would leave the other names on the old table.
    if (info_.links == 1) {
        TableWriter writer(platform_, target_, table_);
        if (writer.create()) {
            for (const HighScoreEntry& entry : table) writer.write(entry);
            if (writer.commit()) {
                madeEmpty_ = false;  // the name now holds the new table
                return;
            }
        }
    }
    rewriteInPlace(table);
}

// The table never gets shorter (the carry rule only ever appends), so writing it from the
// start covers every byte of the old one.
void LockedTable::rewriteInPlace(const std::vector<HighScoreEntry>& table) {
    std::string bytes;
    for (const HighScoreEntry& entry : table) {
        HighScoreRecord record = encodeRecord(entry);
        bytes.append(record.begin(), record.end());
    }
    if (int error = files_.seek(handle_, 0)) tableFailed(platform_, error, "cannot write", table_);
    size_t done = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (int error = files_.write(handle_, data, bytes.size(), done)) {
        tableFailed(platform_, error, "cannot write", table_);
    }
    if (done < bytes.size()) {
        platform_.fatalError(kShortWriteError, "cannot write " + table_ + ": a record was written only in part",
                             kShortWriteError);
    }
    if (int error = files_.flush(handle_)) tableFailed(platform_, error, "cannot write", table_);
    madeEmpty_ = false;
}

void LockedTable::close() {
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) tableFailed(platform_, error, "cannot close", table_);
}

void LockedTable::closeHandle() { (void)files_.close(std::exchange(handle_, kNoFile)); }

}  // namespace zm
