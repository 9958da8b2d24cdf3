#include "scores/record_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/plain_file.h"
#include "platform/platform.h"

namespace zm {

std::string tableNamed(const std::string& fileName) { return "the high-score table " + fullPath(fileName); }

std::string failureText(const std::string& doing, const std::string& table, int error) {
    return doing + " " + table + ": " + std::strerror(error);
}

bool isRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

HighScoreEntry readRecord(Platform& platform, FileHandle handle, const std::string& table) {
    HighScoreRecord record{};
    size_t done = 0;
    if (int error = platform.files().read(handle, record.data(), record.size(), done)) {
        platform.fatalError(error, failureText("cannot read", table, error));
    }
    if (done < record.size()) platform.fatalError(kShortReadError, table + " ends in the middle of a record");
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
    if (openError_ != 0) handle_ = kNoFile;
    position_ = 0;
    return openError_ == 0;
}

bool RecordReader::atEnd() {
    int64_t size = 0;
    if (int error = files_.size(handle_, size)) {
        platform_.fatalError(error, failureText("cannot find the end of", table_, error));
    }
    return position_ >= size;
}

HighScoreEntry RecordReader::read() {
    HighScoreEntry entry = readRecord(platform_, handle_, table_);
    position_ += kRecordSize;
    return entry;
}

void RecordReader::close() {
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) platform_.fatalError(error, failureText("cannot close", table_, error));
}

TableWriter::TableWriter(Platform& platform, std::string fileName, std::string table)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)), table_(std::move(table)) {}

TableWriter::~TableWriter() { discard(); }

void TableWriter::discard() {
    if (handle_ != kNoFile) (void)files_.close(std::exchange(handle_, kNoFile));
    if (!tempName_.empty()) (void)files_.remove(std::exchange(tempName_, {}));
}

void TableWriter::fail(int error, const std::string& what) {
    discard();
    platform_.fatalError(error, what);
}

bool TableWriter::create() {
    FileHandle handle = kNoFile;
    if (int error = files_.createBeside(name_, tempName_, handle)) {
        tempName_.clear();  // nothing was made, so nothing is removed
        if (isRefusal(error)) return false;
        platform_.fatalError(error, failureText("cannot make a new copy of", table_, error));
    }
    handle_ = handle;
    return true;
}

void TableWriter::write(const HighScoreEntry& entry) {
    HighScoreRecord record = encodeRecord(entry);
    size_t done = 0;
    if (int error = files_.write(handle_, record.data(), record.size(), done)) {
        fail(error, failureText("cannot write", table_, error));
    }
    if (done < record.size()) fail(kShortWriteError, "cannot write " + table_ + ": a record was written only in part");
}

bool TableWriter::commit() {
    if (int error = files_.flush(handle_)) fail(error, failureText("cannot write", table_, error));
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) fail(error, failureText("cannot close the new copy of", table_, error));
    if (int error = files_.replace(tempName_, name_)) {
        if (isRefusal(error)) {
            discard();
            return false;
        }
        fail(error, failureText("cannot put the new copy in the place of", table_, error));
    }
    tempName_.clear();
    return true;
}

}  // namespace zm
