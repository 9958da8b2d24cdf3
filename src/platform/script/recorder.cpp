#include "platform/script/recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/whole_file.h"

namespace zm {

Recorder::Recorder(const std::string& path) : path_(path) {
    file_ = openFile(path, "wb");
    if (!file_) throw ScriptError(path + ": cannot create the recording: " + std::strerror(errno));
    const bool written = std::fputs(
                             "# A game played in the window. zorblemunk --headless --script FILE plays it again;\n"
                             "# zorblemunk --replay FILE shows it in the window.\n",
                             file_) >= 0 &&
                         std::fflush(file_) == 0;
    if (!written) {
        const int error = errno;
        std::fclose(file_);
        file_ = nullptr;
        throw ScriptError(path + ": cannot write the recording: " + std::strerror(error));
    }
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

// A recording that cannot be written any more would not replay the game: the run ends there,
// with a message, as it does for a dump that cannot be written.
void Recorder::write(const ScriptEvent& event) {
    if (!file_) return;
    const std::string line = formatEvent(event) + "\n";
    if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
        std::fprintf(stderr, "zorblemunk: %s: cannot write the recording any more: %s\n", path_.c_str(),
                     std::strerror(errno));
        std::fflush(stderr);
        std::fclose(file_);
        file_ = nullptr;
        throw ProgramExit{kBadScriptStatus};
    }
}

}  // namespace zm
