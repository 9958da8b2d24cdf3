// The program's start: the command line read, the settings of a window run taken in, and the
// run it asks for made. zorblemunk makes the headless runs and hands the others to
// zorblemunk-window, built from the same files.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <io.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "platform/windows_text.h"
#else
#include <unistd.h>
#endif

#include "command_line.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "runs.h"
#ifndef ZM_HEADLESS_PROGRAM
#include "settings.h"
#endif

namespace {

#ifdef _WIN32
// A Windows program started without a console has no standard handles, and its C run-time gives
// writes to them nowhere to go: nothing is opened in their place.
bool openClosedStandardDescriptors() { return false; }

// Windows gives main its arguments in the local code page; the program's are UTF-8, as Windows
// holds them (UTF-16) and as the console shows them.
std::vector<std::string> argumentsInUtf8() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i) arguments.push_back(zm::toUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}
#else
// Opens /dev/null on each of standard input, output and error that the program was started
// without, as servers do, so that no file opened later takes its number: a recording would
// otherwise get the messages meant for stderr, a table what is written to stdout. True when
// stdout was one of them.
bool openClosedStandardDescriptors() {
    bool outputClosed = false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        outputClosed = outputClosed || fd == STDOUT_FILENO;
        // The lowest free number is the one closed, as the lower ones are open by now.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return outputClosed;
}
#endif

// The answer of --help or --version reached stdout; false, with a line on stderr, when stdout
// was closed or did not take it all (a full disk, /dev/full).
bool answerWritten(bool outputClosed) {
    std::cout.flush();
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
    const int error = errno;
    if (written && !outputClosed) return true;
    std::fprintf(stderr, "zorblemunk: cannot write the answer to stdout: %s\n",
                 outputClosed ? "it is closed" : std::strerror(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    // Messages and dumps written to the standard streams are bytes, lines ending as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> utf8 = argumentsInUtf8();
    std::vector<char*> utf8Argv;
    for (std::string& argument : utf8) utf8Argv.push_back(argument.data());
    utf8Argv.push_back(nullptr);
    if (!utf8.empty()) {
        argc = static_cast<int>(utf8.size());
        argv = utf8Argv.data();
    }
#endif
    const bool outputClosed = openClosedStandardDescriptors();
    zm::Options options;
    CLI::App app{"Two-player maze chase for one keyboard.", "zorblemunk"};
    zm::defineOptions(app, options);
    if (!zm::versionStandsAlone(argc, argv)) return zm::kBadScriptStatus;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (app.exit(e) != 0) return zm::kBadScriptStatus;
        return answerWritten(outputClosed) ? 0 : zm::kFileFailedStatus;
    }
#ifdef ZM_HEADLESS_PROGRAM
    if (!options.headless) return zm::runWindowProgram(argv);
#endif
    if (!zm::takeOnlineOptions(app, options, argc, argv)) return zm::kBadScriptStatus;
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless && !zm::applySettings(app, options)) return zm::kBadScriptStatus;
#endif
    if (!zm::joinedHost(options).empty()) return zm::runGuest(options);
#ifdef ZM_HEADLESS_PROGRAM
    return zm::runHeadless(options);
#else
    return options.headless ? zm::runHeadless(options) : zm::runWindow(options);
#endif
}
