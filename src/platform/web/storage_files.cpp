#include "platform/web/storage_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/web/browser.h"

namespace zm {

std::string storageKeyOf(const std::string& name) { return "zorblemunk:" + name; }

StorageFileService::OpenFile* StorageFileService::find(FileHandle handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
}

int StorageFileService::openReadWrite(const std::string& name, FileHandle& handle) {
    handle = kNoFile;
    OpenFile file{name, {}, 0, false};
    if (!browser::storageGet(storageKeyOf(name), file.bytes)) return ENOENT;
    handle = next_++;
    open_.emplace(handle, std::move(file));
    return 0;
}

int StorageFileService::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    // One page writes one table at a time; a value left by a page closed mid-write is stale.
    tempName = name + ".tmp";
    handle = kNoFile;
    if (int error = browser::storagePut(storageKeyOf(tempName), {}); error != 0) return error;
    handle = next_++;
    open_.emplace(handle, OpenFile{tempName, {}, 0, false});
    return 0;
}

int StorageFileService::read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    if (file->position < file->bytes.size()) done = std::min(count, file->bytes.size() - file->position);
    std::memcpy(bytes, file->bytes.data() + file->position, done);
    file->position += done;
    return 0;
}

int StorageFileService::write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    if (file->bytes.size() < file->position + count) file->bytes.resize(file->position + count);
    std::memcpy(file->bytes.data() + file->position, bytes, count);
    file->position += count;
    file->changed = true;
    done = count;
    return 0;
}

int StorageFileService::seek(FileHandle handle, int64_t offset) {
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    if (offset < 0) return EINVAL;
    file->position = static_cast<size_t>(offset);
    return 0;
}

int StorageFileService::size(FileHandle handle, int64_t& bytes) {
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    bytes = static_cast<int64_t>(file->bytes.size());
    return 0;
}

int StorageFileService::flush(FileHandle handle) {
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    if (!file->changed) return 0;
    if (int error = browser::storagePut(storageKeyOf(file->name), file->bytes); error != 0) return error;
    file->changed = false;
    return 0;
}

int StorageFileService::close(FileHandle handle) {
    int error = flush(handle);
    open_.erase(handle);
    return error;
}

int StorageFileService::replace(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!browser::storageGet(storageKeyOf(from), bytes)) return ENOENT;
    // The one step: the stored value of `to` is either the old table or the whole new one.
    if (int error = browser::storagePut(storageKeyOf(to), bytes); error != 0) return error;
    browser::storageRemove(storageKeyOf(from));
    return 0;
}

int StorageFileService::remove(const std::string& name) {
    std::string bytes;
    if (!browser::storageGet(storageKeyOf(name), bytes)) return ENOENT;
    browser::storageRemove(storageKeyOf(name));
    return 0;
}

}  // namespace zm
