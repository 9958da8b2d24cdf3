// The program's start: the command line read, the settings of a window run taken in, and the
// run it asks for made. zorblemunk makes the headless runs and hands the others to
// zorblemunk-window, built from the same files.
#include <CLI/CLI.hpp>

#include "command_line.h"
#include "platform/script/script.h"
#include "runs.h"
#ifndef ZM_HEADLESS_PROGRAM
#include "settings.h"
#endif

int main(int argc, char** argv) {
    zm::Options options;
    CLI::App app{"Two-player maze chase for one keyboard.", "zorblemunk"};
    zm::defineOptions(app, options);
    if (!zm::versionStandsAlone(argc, argv)) return zm::kBadScriptStatus;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : zm::kBadScriptStatus;
    }
#ifdef ZM_HEADLESS_PROGRAM
    if (!options.headless) return zm::runWindowProgram(argv);
#endif
    if (!zm::takeOnlineOptions(app, options, argc, argv)) return zm::kBadScriptStatus;
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless && !zm::applySettings(app, options)) return zm::kBadScriptStatus;
#endif
    if (!options.join.empty()) return zm::runGuest(options);
#ifdef ZM_HEADLESS_PROGRAM
    return zm::runHeadless(options);
#else
    return options.headless ? zm::runHeadless(options) : zm::runWindow(options);
#endif
}
