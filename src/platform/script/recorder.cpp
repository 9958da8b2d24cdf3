#include "platform/script/recorder.h"

#include <cerrno>
#include <cstring>

namespace zm {

Recorder::Recorder(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) throw ScriptError(path + ": cannot create the recording: " + std::strerror(errno));
    std::fputs(
        "# A game played in the window. zorblemunk --headless --script FILE plays it again;\n"
        "# zorblemunk --replay FILE shows it in the window.\n",
        file_);
    std::fflush(file_);
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

// A recording that cannot be written any more is given up with one message; the game goes on.
void Recorder::write(const ScriptEvent& event) {
    if (!file_) return;
    const std::string line = formatEvent(event) + "\n";
    if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
        std::fprintf(stderr, "zorblemunk: %s: cannot write the recording any more: %s\n", path_.c_str(),
                     std::strerror(errno));
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace zm
