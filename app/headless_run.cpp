// A headless run, and the headless program's hand-over of every other run to the window's program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/state_dump.h"
#include "platform/display/png_file.h"
#include "platform/headless/headless_platform.h"
#include "runs.h"
#include "shell/main_flow.h"

namespace zm {

int play(Platform& platform, const std::function<void(Game&)>& attach) {
    auto game = std::make_unique<Game>(platform);
    attach(*game);
    try {
        runProgram(*game);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

int runHeadless(const Options& options) {
    // First of all, so that a signal while a long script loads is not lost either.
    Platform::quitOnTerminationSignals();
    std::unique_ptr<HeadlessPlatform> platform;
    try {
        HeadlessHooks hooks;
        hooks.writePng = writePng;
        platform = std::make_unique<HeadlessPlatform>(ScriptFeed::fromFile(options.script), hooks, options.speakerLog);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return kBadScriptStatus;
    }
    const int status =
        play(*platform, [&platform](Game& g) { platform->setStateProvider([&g] { return stateDumpText(g.state); }); });
    return platform->finish(status);
}

#ifdef ZM_HEADLESS_PROGRAM
int runWindowProgram(char** argv) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<size_t>(n) >= self.size()) {
        // Never a program of the same name from wherever this one was started.
        const int why = n < 0 ? errno : ENAMETOOLONG;
        std::fprintf(stderr, "zorblemunk: cannot find the window's program: %s\n", std::strerror(why));
        return kNoDisplayStatus;
    }
    self.resize(static_cast<size_t>(n));
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string installed = folder + ZM_WINDOW_PROGRAM;
    const std::string built = folder + "zorblemunk-window";
    const std::string& window = ::access(installed.c_str(), X_OK) == 0 ? installed : built;
    ::execv(window.c_str(), argv);
    std::fprintf(stderr, "zorblemunk: cannot start the window's program %s: %s\n", window.c_str(),
                 std::strerror(errno));
    return kNoDisplayStatus;
}
#endif

}  // namespace zm
