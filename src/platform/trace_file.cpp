/*
 * Looks the variable up once, at construction; unset, empty or unopenable leaves file_ null, which
 * turns line and the destructor into no-ops.
 */
#include "platform/trace_file.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/whole_file.h"

namespace zm {

TraceFile::TraceFile(const char* variable, const char* header) {
    const char* path = std::getenv(variable);
    if (!path || !*path) return;
    file_ = openFile(path, "wb");
    if (!file_) {
        std::perror(path);
        return;
    }
    // Passed through "%s" so that a percent sign in the header is written as it stands.
    if (header) line("%s", header);
}

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

void TraceFile::line(const char* format, ...) {
    if (!file_) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace zm
