/*
 * Acts as a small file system over the browser's key and value storage. Opening copies a stored
 * value into an OpenFile, reads and writes work on that copy at its position, and flush or close
 * stores the whole copy again if it changed. The calls that take a name go straight to storage and
 * do not see unflushed writes. To replace a file safely, lock it, write a second one made by
 * createBeside, flush or close that one, call replace, and release the lock last by closing the
 * locked handle.
 */
#include "platform/web/storage_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/web/browser.h"

namespace zm {

namespace {
// The suffix is fixed, so a name has at most one temporary value, and cleaning up needs no search.
constexpr const char* kBesideSuffix = ".new";
}  // namespace

std::string storageKeyOf(const std::string& name) { return "zorblemunk:" + name; }

// The pointer stays good while other files are opened or closed, since map entries do not move;
// only closing this handle ends it.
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

int StorageFileService::createNew(const std::string& name, FileHandle& handle) {
    handle = kNoFile;
    std::string bytes;
    if (browser::storageGet(storageKeyOf(name), bytes)) return EEXIST;
    // The empty value is stored right away so that the name exists for later calls by name, even
    // before the first flush.
    if (int error = browser::storagePut(storageKeyOf(name), {}); error != 0) return error;
    handle = next_++;
    open_.emplace(handle, OpenFile{name, {}, 0, false});
    return 0;
}

int StorageFileService::followLinks(const std::string& name, std::string& target) {
    target = name;
    return 0;
}

namespace {

// All names share device 1 and inode 1, so these numbers cannot tell two files apart. A link count
// of 0 marks an open handle whose stored value is gone.
FileInfo storedFile(bool stored) {
    FileInfo info;
    info.regular = true;
    info.device = 1;
    info.inode = 1;
    info.links = stored ? 1 : 0;
    info.mode = 0644;
    return info;
}

}  // namespace

int StorageFileService::describe(FileHandle handle, FileInfo& info) {
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    std::string bytes;
    info = storedFile(browser::storageGet(storageKeyOf(file->name), bytes));
    return 0;
}

int StorageFileService::describe(const std::string& name, FileInfo& info) {
    std::string bytes;
    if (!browser::storageGet(storageKeyOf(name), bytes)) return ENOENT;
    info = storedFile(true);
    return 0;
}

int StorageFileService::lockExclusive(FileHandle handle, int waitMs) {
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    // The handle doubles as the lock's id, which is how close can release it.
    if (!browser::lockName(storageKeyOf(file->name), handle, waitMs)) return EWOULDBLOCK;
    file->locked = true;
    // Another page may have saved since the open, so the copy is read again, unless that would
    // discard unsaved writes. If the value has vanished, the old copy stays. The position is not
    // moved.
    if (!file->changed) (void)browser::storageGet(storageKeyOf(file->name), file->bytes);
    return 0;
}

void StorageFileService::removeLeftoversBeside(const std::string& name) {
    browser::storageRemove(storageKeyOf(name + kBesideSuffix));
}

int StorageFileService::createBeside(const std::string& name, std::string& tempName, FileHandle& handle) {
    // Only the holder of the lock writes beside the table; a value left by a page closed while
    // it wrote is stale.
    tempName = name + kBesideSuffix;
    handle = kNoFile;
    // Storing an empty value also wipes any leftover under this name, so no separate check for one
    // is needed.
    if (int error = browser::storagePut(storageKeyOf(tempName), {}); error != 0) return error;
    handle = next_++;
    open_.emplace(handle, OpenFile{tempName, {}, 0, false});
    return 0;
}

int StorageFileService::read(FileHandle handle, uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    // A read near the end is cut short: with 10 bytes, position 8 and count 5, done is 2. At the
    // end it stays 0 and the call still succeeds.
    if (file->position < file->bytes.size()) done = std::min(count, file->bytes.size() - file->position);
    std::memcpy(bytes, file->bytes.data() + file->position, done);
    file->position += done;
    return 0;
}

int StorageFileService::write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    OpenFile* file = find(handle);
    if (!file) return EBADF;
    // Writing only ever lengthens the copy. With 10 bytes, position 12 and count 3 it grows to 15,
    // and bytes 10 and 11 are zero; a shorter write inside the file leaves the tail in place.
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
    // Skipping an unchanged file also keeps a handle that was only read from putting its old copy
    // over a newer value saved by another page.
    if (!file->changed) return 0;
    if (int error = browser::storagePut(storageKeyOf(file->name), file->bytes); error != 0) return error;
    // Cleared only after the store succeeded, so a failed flush can be tried again.
    file->changed = false;
    return 0;
}

int StorageFileService::close(FileHandle handle) {
    // The store comes before the unlock, so the next holder of the lock reads the new bytes. The
    // handle is gone afterwards even if this fails, and the unsaved copy with it; a caller that
    // wants to retry must flush before closing.
    int error = flush(handle);
    if (OpenFile* file = find(handle); file && file->locked) browser::unlockName(handle);
    open_.erase(handle);
    return error;
}

// Works on stored values only, so writes to `from` must be flushed first. A handle on `from` with
// unsaved changes would bring that value back when closed.
int StorageFileService::replace(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!browser::storageGet(storageKeyOf(from), bytes)) return ENOENT;
    // The one step: the stored value of `to` is either the old table or the whole new one.
    if (int error = browser::storagePut(storageKeyOf(to), bytes); error != 0) return error;
    // If the page is closed just before this, `to` is already complete and only a leftover
    // remains, which removeLeftoversBeside clears when it has the usual suffix.
    browser::storageRemove(storageKeyOf(from));
    return 0;
}

int StorageFileService::remove(const std::string& name) {
    std::string bytes;
    // The value is fetched just to report a missing name, since storageRemove gives no result.
    if (!browser::storageGet(storageKeyOf(name), bytes)) return ENOENT;
    browser::storageRemove(storageKeyOf(name));
    return 0;
}

}  // namespace zm
