#pragma once
// The command line: every option with its help and its checks, and the run's choices it fills.
#include <CLI/CLI.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/display/window_options.h"
#include "platform/input/key_bindings.h"
#include "platform/net/address.h"

namespace zm {

// Options that are no settings: they choose what kind of run this is or where settings come
// from, or they are secrets, which stay out of files.
inline const std::set<std::string> kNoSettings = {"help",   "version", "headless", "script",  "speaker-log",
                                                  "record", "replay",  "dumps",    "config",  "host",
                                                  "join",   "watch",   "wait",     "password"};

struct Options {
    WindowOptions window;
    std::string speakerFilter = "on";
    std::string scaler = "sharp";
    std::string config;
    std::string scores;
    std::string playerKeys[2] = {KeyBindings::describe(KeyBindings().steering(1)),
                                 KeyBindings::describe(KeyBindings().steering(2))};
    std::string pauseWhenUnfocused = "on";
    bool headless = false;
    std::string script;
    std::string speakerLog;
    std::string record;
    std::string replay;
    std::string dumps;
    std::vector<std::string> host;  // --host [PORT]: empty for the default port
    bool hosting = false;
    std::string join;
    std::string watch;                            // --watch HOST[:PORT]: join to watch only
    int joinWait = net::kDefaultJoinWaitSeconds;  // --wait SECONDS
    std::string password;
};

// Defines every option of the program on app, each filling its field of options, with the
// checks between them.
void defineOptions(CLI::App& app, Options& options);

// Whether --version stands alone, as CLI11 answers it as soon as it meets it; false with a
// message when anything is beside it.
[[nodiscard]] bool versionStandsAlone(int argc, char** argv);

// After parsing: notes whether this run hosts, hides the password from the process list and
// checks that it goes with --host, --join or --watch, and --wait with one of the last two; false
// with a message when it does not.
[[nodiscard]] bool takeOnlineOptions(const CLI::App& app, Options& options, int argc, char** argv);

// The host a guest or watcher joins: --join's or --watch's.
inline const std::string& joinedHost(const Options& options) {
    return options.join.empty() ? options.watch : options.join;
}

// The shared word: --password, or else the environment, which other users cannot read.
std::string passwordOf(const Options& options);

}  // namespace zm
