/*
 * Reads high-score records one by one through an open handle, and builds a new table under a
 * temporary name that replaces the old file only on commit. System failures end in tableFailed,
 * which does not return, so the code after such a check runs only on success. A refusal to create
 * or replace the file comes back as false instead, leaving the caller free to save another way.
 * Open or create comes first and close or commit last; the destructors clear up when a fatal error
 * cuts that short.
 */
#include "scores/record_file.h"

#include <cstring>
#include <utility>

#include "platform/plain_file.h"
#include "platform/platform.h"

namespace zm {

std::string tableNamed(const std::string& fileName) { return "the high-score table " + fullPath(fileName); }

void tableFailed(Platform& platform, int error, const std::string& doing, const std::string& table) {
    platform.fatalError(error, doing + " " + table + ": " + std::strerror(error), kFileFailedStatus);
}

HighScoreEntry readRecord(Platform& platform, FileHandle handle, const std::string& table) {
    HighScoreRecord record{};
    size_t done = 0;
    if (int error = platform.files().read(handle, record.data(), record.size(), done)) {
        tableFailed(platform, error, "cannot read", table);
    }
    // A read can succeed and still be short. In a 40-byte file the records at 0 and 15 are whole,
    // but the one at 30 gets only 10 of its 15 bytes.
    if (done < record.size()) {
        platform.fatalError(kShortReadError, table + " ends in the middle of a record", kShortReadError);
    }
    return decodeRecord(record);
}

RecordReader::RecordReader(Platform& platform, std::string fileName)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)), table_(tableNamed(name_)) {}

RecordReader::~RecordReader() {
    // Only reached open when a fatal error is on its way out.
    if (handle_ != kNoFile) (void)files_.close(handle_);
}

bool RecordReader::open() {
    openError_ = files_.openReadWrite(name_, handle_);
    // Keeps the destructor from closing a handle that was never opened.
    if (openError_ != 0) handle_ = kNoFile;
    position_ = 0;
    return openError_ == 0;
}

bool RecordReader::atEnd() {
    int64_t size = 0;
    if (int error = files_.size(handle_, size)) {
        tableFailed(platform_, error, "cannot find the end of", table_);
    }
    return position_ >= size;
}

HighScoreEntry RecordReader::read() {
    HighScoreEntry entry = readRecord(platform_, handle_, table_);
    position_ += kRecordSize;
    return entry;
}

void RecordReader::close() {
    // The member is emptied before the close, so if a failure here unwinds, the destructor does
    // not close the handle again.
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) tableFailed(platform_, error, "cannot close", table_);
}

TableWriter::TableWriter(Platform& platform, std::string fileName, std::string table)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)), table_(std::move(table)) {}

TableWriter::~TableWriter() { discard(); }

// Can be called repeatedly, since both members are emptied as they are used: fail calls it and the
// destructor calls it again. After a successful commit it finds nothing to do.
void TableWriter::discard() {
    if (handle_ != kNoFile) (void)files_.close(std::exchange(handle_, kNoFile));
    if (!tempName_.empty()) (void)files_.remove(std::exchange(tempName_, {}));
}

void TableWriter::fail(int error, const std::string& doing) {
    discard();
    tableFailed(platform_, error, doing, table_);
}

bool TableWriter::create() {
    FileHandle handle = kNoFile;
    if (int error = files_.createBeside(name_, tempName_, handle)) {
        tempName_.clear();  // nothing was made, so nothing is removed
        if (isRefusal(error)) return false;
        tableFailed(platform_, error, "cannot make a new copy of", table_);
    }
    handle_ = handle;
    return true;
}

void TableWriter::write(const HighScoreEntry& entry) {
    HighScoreRecord record = encodeRecord(entry);
    size_t done = 0;
    if (int error = files_.write(handle_, record.data(), record.size(), done)) {
        fail(error, "cannot write");
    }
    if (done < record.size()) {
        discard();
        platform_.fatalError(kShortWriteError, "cannot write " + table_ + ": a record was written only in part",
                             kShortWriteError);
    }
}

// The order matters: the new table is flushed and closed before it takes the old name, so that
// name does not lead to a half-written table.
bool TableWriter::commit() {
    if (int error = files_.flush(handle_)) fail(error, "cannot write");
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) fail(error, "cannot close the new copy of");
    if (int error = files_.replace(tempName_, name_)) {
        if (isRefusal(error)) {
            discard();
            return false;
        }
        fail(error, "cannot put the new copy in the place of");
    }
    // The file now goes by name_, so the temporary name is forgotten and the destructor removes
    // nothing.
    tempName_.clear();
    return true;
}

}  // namespace zm
