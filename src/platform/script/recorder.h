#pragma once
// The script of a window run, written as it happens: every key at the virtual time and
// keyboard poll where it entered the keyboard buffer, every time-of-day reading, the dumps
// taken and a closing window. One line at a time, flushed, so that a crash or a kill leaves a
// recording of everything up to that moment.
#include <cstdio>
#include <string>

#include "platform/script/script.h"

namespace zm {

class Recorder {
public:
    // Throws ScriptError when the file cannot be created or written.
    explicit Recorder(const std::string& path);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // A line that cannot be written ends the program with kBadScriptStatus (ProgramExit).
    void write(const ScriptEvent& event);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace zm
