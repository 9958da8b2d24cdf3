#include "scores/record_file.h"

#include <utility>

#include "platform/platform.h"

namespace zm {

RecordReader::RecordReader(Platform& platform, std::string fileName)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)) {}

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
    if (int error = files_.size(handle_, size)) platform_.fatalError(error, "cannot find the end of " + name_);
    return position_ >= size;
}

HighScoreEntry RecordReader::read() {
    HighScoreRecord record{};
    size_t done = 0;
    if (int error = files_.read(handle_, record.data(), record.size(), done)) {
        platform_.fatalError(error, "cannot read " + name_);
    }
    if (done < record.size()) platform_.fatalError(kShortReadError, "a record of " + name_ + " is cut short");
    position_ += kRecordSize;
    return decodeRecord(record);
}

void RecordReader::close() {
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) platform_.fatalError(error, "cannot close " + name_);
}

TableWriter::TableWriter(Platform& platform, std::string fileName)
    : platform_(platform), files_(platform.files()), name_(std::move(fileName)) {}

TableWriter::~TableWriter() {
    if (handle_ == kNoFile) return;
    (void)files_.close(handle_);
    (void)files_.remove(tempName_);
}

void TableWriter::fail(int error, const std::string& what) {
    if (handle_ != kNoFile) (void)files_.close(std::exchange(handle_, kNoFile));
    if (!tempName_.empty()) (void)files_.remove(tempName_);
    platform_.fatalError(error, what);
}

void TableWriter::create() {
    FileHandle handle = kNoFile;
    if (int error = files_.createBeside(name_, tempName_, handle)) {
        tempName_.clear();  // nothing was made, so nothing is removed
        platform_.fatalError(error, "cannot create " + name_);
    }
    handle_ = handle;
}

void TableWriter::write(const HighScoreEntry& entry) {
    HighScoreRecord record = encodeRecord(entry);
    size_t done = 0;
    if (int error = files_.write(handle_, record.data(), record.size(), done)) fail(error, "cannot write " + name_);
    if (done < record.size()) fail(kShortWriteError, "a record of " + name_ + " could not be written whole");
}

void TableWriter::commit() {
    if (int error = files_.flush(handle_)) fail(error, "cannot write " + name_ + " to the disk");
    FileHandle handle = std::exchange(handle_, kNoFile);
    if (int error = files_.close(handle)) fail(error, "cannot close " + name_);
    if (int error = files_.replace(tempName_, name_)) fail(error, "cannot put the new " + name_ + " in place");
    tempName_.clear();
}

}  // namespace zm
