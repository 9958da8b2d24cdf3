// A headless run, and the headless program's hand-over of every other run to the window's program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#ifdef _WIN32
#include <vector>
#include <windows.h>

#include "platform/windows_command_line.h"
#include "platform/windows_text.h"
#else
#include <unistd.h>
#endif

#include "game/state_dump.h"
#include "platform/display/png_file.h"
#include "platform/headless/headless_platform.h"
#include "runs.h"
#include "shell/main_flow.h"

namespace zm {

// Runs the game on a platform without a window and, in the headless program, passes the other runs
// to the window's program beside it. runHeadless loads the script into a HeadlessPlatform, and
// play makes a Game on it, lets the caller attach to that game before it starts, and turns the
// ProgramExit that ends it into a status. runWindowProgram finds the neighbour from the path of
// the running executable; on Windows it starts a child and waits, elsewhere it replaces the
// process.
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
    // Declared outside the try because it is still needed after the script has loaded, for the
    // game and for finish().
    std::unique_ptr<HeadlessPlatform> platform;
    try {
        HeadlessHooks hooks;
        hooks.writePng = writePng;
        platform = std::make_unique<HeadlessPlatform>(ScriptFeed::fromFile(options.script), hooks, options.speakerLog);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return kBadScriptStatus;
    }
    // The state text is made each time the platform asks, from the game as it is at that moment.
    const int status =
        play(*platform, [&platform](Game& g) { platform->setStateProvider([&g] { return stateDumpText(g.state); }); });
    // finish() is given the game's status and decides the one the run ends with.
    return platform->finish(status);
}

#if defined(ZM_HEADLESS_PROGRAM) && defined(_WIN32)
// Windows has no exec: the window's program, beside this one, is started with the same arguments
// and the standard handles, and this one waits to end with its status.
int runWindowProgram(char** argv) {
    std::wstring self(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // The call returns 0 when it fails and the full buffer size when the path was cut short;
    // neither gives a usable path.
    if (n == 0 || n >= self.size()) {
        std::fprintf(stderr, "zorblemunk: cannot find the window's program: %s\n", std::strerror(errnoOfLastError()));
        return kNoDisplayStatus;
    }
    self.resize(n);
    // Everything up to and including the last separator is kept, so C:\Games\zorblemunk.exe leads
    // to C:\Games\zorblemunk-window.exe.
    const std::string window = toUtf8(self.substr(0, self.find_last_of(L"\\/") + 1)) + "zorblemunk-window.exe";
    std::vector<std::string> arguments{window};
    // Relies on the null pointer that ends argv; main adds one to the UTF-8 list it builds.
    for (char** a = argv + 1; *a; ++a) arguments.emplace_back(*a);
    // CreateProcessW takes one command line, not a list, and may write into it, so it needs a
    // buffer of its own that can be changed.
    std::wstring line = toWide(windowsCommandLine(arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The three handles reach the child only together with the TRUE for inheriting handles in the
    // call below.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(toWide(window).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::fprintf(stderr, "zorblemunk: cannot start the window's program %s: %s\n", window.c_str(),
                     std::strerror(errnoOfLastError()));
        return kNoDisplayStatus;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    // Stands as the result if the exit code cannot be read.
    DWORD status = kNoDisplayStatus;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
#elif defined(ZM_HEADLESS_PROGRAM)
int runWindowProgram(char** argv) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink adds no terminating zero and cuts a long path without an error, so a completely
    // filled buffer counts as too long.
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
    // The installed name is preferred when it can be executed; otherwise the name used in a build
    // folder is tried.
    const std::string& window = ::access(installed.c_str(), X_OK) == 0 ? installed : built;
    ::execv(window.c_str(), argv);
    // Reached only when execv failed, as on success the new program has taken over this process.
    std::fprintf(stderr, "zorblemunk: cannot start the window's program %s: %s\n", window.c_str(),
                 std::strerror(errno));
    return kNoDisplayStatus;
}
#endif

}  // namespace zm
