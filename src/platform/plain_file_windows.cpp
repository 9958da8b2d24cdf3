// The files a user names for the program to read, on Windows: a folder or a device (NUL, CON,
// a pipe) is told for what it is, and nothing is read from one.
#include "platform/plain_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <windows.h>

#include "platform/whole_file.h"
#include "platform/windows_text.h"

namespace zm {

namespace {

std::string kindOf(HANDLE file) {
    switch (GetFileType(file)) {
        case FILE_TYPE_PIPE: return "it is a named pipe, not a file";
        case FILE_TYPE_CHAR: return "it is a character device, not a file";
        default: return "it is not a regular file";
    }
}

// Must run before another system call replaces the last error. The error is turned into an errno
// value first, so the text is the generic one for that number.
std::string reasonOfLastError() { return std::error_code(errnoOfLastError(), std::generic_category()).message(); }

}  // namespace

std::string notAFile(const std::string& path) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing name has to
    // be ruled out before that bit is tested.
    const DWORD found = GetFileAttributesW(toWide(path).c_str());
    if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)) return "it is a directory, not a file";
    return {};
}

std::string readPlainFile(const std::string& path, std::string& bytes, size_t limit) {
    bytes.clear();
    if (std::string why = notAFile(path); !why.empty()) return why;
    // Without FILE_SHARE_WRITE the open would fail while another program has the file open for
    // writing.
    HANDLE file =
        CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return reasonOfLastError();
    // The check by name finds only directories; a device such as NUL opens like a file and is told
    // apart by its handle's type.
    std::string why = GetFileType(file) == FILE_TYPE_DISK ? std::string() : kindOf(file);
    char buffer[65536];
    while (why.empty() && bytes.size() < limit) {
        DWORD n = 0;
        const DWORD asked = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        if (!ReadFile(file, buffer, asked, &n, nullptr)) why = reasonOfLastError();
        // Zero bytes mean the end of the file, or a failed read, whose reason is already in why.
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    CloseHandle(file);
    if (!why.empty()) bytes.clear();
    return why;
}

std::string fullPath(const std::string& name) {
    std::error_code error;
    // Needs no existing file: the name is joined to the current folder, and ".." is then resolved
    // in the text alone.
    const std::filesystem::path full = std::filesystem::absolute(pathOfName(name), error);
    return error ? name : nameOfPath(full.lexically_normal());
}

}  // namespace zm
