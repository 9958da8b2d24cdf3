#pragma once
// A measuring log that an environment variable asks for: the file it names, open for the
// object's life, written a line at a time and flushed, so that a script can follow a run as it
// goes. Without the variable (or when the file cannot be opened) nothing is written.
#include <cstdio>

namespace zm {

class TraceFile {
public:
    // Opens the file `variable` names, if any, and writes `header` into it (nullptr: none); a
    // file that cannot be opened is reported on stderr and the log stays off.
    TraceFile(const char* variable, const char* header);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool enabled() const { return file_ != nullptr; }
    // One line, printf-style, without its line end; nothing while the log is off. Not for two
    // threads at once.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_ = nullptr;
};

}  // namespace zm
