// The command line: a window by default, or a headless run driven by a script; online, a host
// or a guest.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#ifndef ZM_HEADLESS_PROGRAM
#include <SDL.h>
#endif
#include <vector>

#include "game/game.h"
#include "game/state_dump.h"
#include "platform/headless/headless_platform.h"
#include "platform/key_bindings.h"
#include "platform/net/address.h"
#include "platform/net/guest_program.h"
#include "platform/net/guest_session.h"
#include "platform/net/host_session.h"
#include "platform/png_file.h"
#include "platform/private_copy_files.h"
#include "platform/sdl/sdl_platform.h"
#ifndef ZM_HEADLESS_PROGRAM
#include "platform/settings/settings_file.h"
#endif
#include "platform/user_places.h"
#include "shell/guest_keys.h"
#include "shell/main_flow.h"

namespace {

constexpr int kNoDisplayStatus = 1;
constexpr const char* kSettingsFileName = "zorblemunk.conf";
constexpr const char* kScoresFileName = "Zorblem.His";
constexpr const char* kPadMappingsFileName = "gamecontrollerdb.txt";
// Options that are no settings: they choose what kind of run this is or where settings come
// from, or they are secrets, which stay out of files.
const std::set<std::string> kNoSettings = {"help",   "version", "headless", "script", "speaker-log", "record",
                                           "replay", "dumps",   "config",   "host",   "join",        "password"};

// What the settings file shows for a setting whose default is worked out at the start.
const std::map<std::string, std::string> kSettingExamples = {{"scale", "2"}};

struct Options {
    zm::SdlOptions window;
    std::string speakerFilter = "on";
    std::string scaler = "sharp";
    std::string config;
    std::string scores;
    std::string playerKeys[2] = {zm::KeyBindings::describe(zm::KeyBindings().steering(1)),
                                 zm::KeyBindings::describe(zm::KeyBindings().steering(2))};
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
    std::string password;
};

// The shared word: --password, or else the environment, which other users cannot read.
std::string passwordOf(const Options& options) {
    if (!options.password.empty()) return options.password;
    const char* fromEnvironment = std::getenv("ZORBLEMUNK_PASSWORD");
    return fromEnvironment ? fromEnvironment : "";
}

// The word stays out of the process list from here on (it was there for the start only).
void hidePassword(int argc, char** argv, const std::string& password) {
    if (password.empty()) return;
    for (int i = 1; i < argc; ++i) {
        char* value = argv[i];
        if (std::strncmp(value, "--password=", 11) == 0) value += 11;
        if (password == value) std::memset(value, 'x', std::strlen(value));
    }
}

// Runs the game on a platform until it quits; the status it ends with.
int play(zm::Platform& platform, const std::function<void(zm::Game&)>& attach) {
    auto game = std::make_unique<zm::Game>(platform);
    attach(*game);
    try {
        zm::runProgram(*game);
    } catch (const zm::ProgramExit& exit) {
        return exit.status;
    }
}

int runHeadless(const Options& options) {
    // First of all, so that a signal while a long script loads is not lost either.
    zm::Platform::quitOnTerminationSignals();
    std::unique_ptr<zm::HeadlessPlatform> platform;
    try {
        zm::HeadlessHooks hooks;
        hooks.writePng = zm::writePng;
        platform =
            std::make_unique<zm::HeadlessPlatform>(zm::ScriptFeed::fromFile(options.script), hooks, options.speakerLog);
    } catch (const zm::ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return zm::kBadScriptStatus;
    }
    const int status = play(*platform, [&platform](zm::Game& g) {
        platform->setStateProvider([&g] { return zm::stateDumpText(g.state); });
    });
    return platform->finish(status);
}

#ifdef ZM_HEADLESS_PROGRAM
// This program runs the headless runs; every other goes to the window's program (the same
// command line, the same process), so a headless run loads none of the window's libraries.
// It sits beside this one in the build, and where it is installed (ZM_WINDOW_PROGRAM, from here).
[[nodiscard]] int runWindowProgram(char** argv) {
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
#else
// The scripts a window run follows and the recording it writes; throws ScriptError.
zm::SdlScripting windowScripting(const Options& options, zm::Game*& game) {
    zm::SdlScripting scripting;
    if (!options.replay.empty()) scripting.replay = zm::ScriptFeed::fromFile(options.replay);
    if (!options.dumps.empty()) {
        zm::ScriptReader dumps(options.dumps);
        while (std::optional<zm::ScriptEvent> e = dumps.next()) {
            using A = zm::ScriptEvent::Action;
            if (e->action != A::shot && e->action != A::text && e->action != A::state) {
                throw zm::ScriptError(dumps.name() + ":" + std::to_string(e->line) +
                                      ": --dumps takes only shot, text and state lines");
            }
        }
        scripting.dumps = zm::ScriptFeed::fromFile(options.dumps);
    }
    if (!options.record.empty()) scripting.recorder = std::make_unique<zm::Recorder>(options.record);
    scripting.dumpHooks.stateJson = [&game] { return game ? zm::stateDumpText(game->state) : std::string{}; };
    return scripting;
}

// The user's places for a window run: the table in the data folder (screenshots go to its
// screenshots folder), the pad mappings beside the settings. A folder that cannot be made is
// reported; play goes on.
void placeFiles(Options& options, const zm::UserPlaces& places) {
    if (int error = zm::makeFolders(places.dataFolder); error != 0) {
        std::fprintf(stderr, "zorblemunk: cannot make the folder %s: %s\n", places.dataFolder.c_str(),
                     std::strerror(error));
    }
    if (options.scores.empty()) options.scores = places.dataFolder + "/" + kScoresFileName;
    if (options.window.padMappings.empty()) {
        const std::string mappings = places.configFolder + "/" + kPadMappingsFileName;
        if (::access(mappings.c_str(), R_OK) == 0) options.window.padMappings = mappings;
    }
}

// The players' steering keys; false with a message when they clash.
bool bindKeys(Options& options) {
    for (int p = 1; p <= 2; ++p) {
        std::string error;
        std::optional<zm::KeyBindings::Steering> keys = zm::KeyBindings::parse(options.playerKeys[p - 1], error);
        if (!keys) return false;  // the option's own check has said why
        options.window.keys.bind(p, std::move(*keys));
    }
    if (std::string clash = options.window.keys.clash(); !clash.empty()) {
        std::fprintf(stderr, "zorblemunk: the keys clash: %s\n", clash.c_str());
        return false;
    }
    return true;
}

// The window's own options from the command line and the settings; false when the keys clash.
bool prepareWindow(Options& options) {
    placeFiles(options, zm::userPlaces());
    if (!bindKeys(options)) return false;
    options.window.speaker.filter = options.speakerFilter == "on";
    options.window.pauseWhenUnfocused = options.pauseWhenUnfocused == "on";
    options.window.scaler = options.scaler == "pixel"    ? zm::Scaler::pixel
                            : options.scaler == "smooth" ? zm::Scaler::smooth
                                                         : zm::Scaler::sharp;
    return true;
}

int runWindow(Options options) {
    if (!prepareWindow(options)) return zm::kBadScriptStatus;
    zm::Game* game = nullptr;
    zm::SdlScripting scripting;
    try {
        scripting = windowScripting(options, game);
    } catch (const zm::ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return zm::kBadScriptStatus;
    }
    // Lives longer than the window, which talks to it to the end.
    std::unique_ptr<zm::net::HostSession> host;
    if (options.hosting) {
        zm::net::HostConfig config;
        if (!options.host.empty()) config.port = *zm::net::parsePort(options.host.front());
        config.password = passwordOf(options);
        config.version = ZM_VERSION;
        config.guestMayType = [&game](const zm::LinkKey& key) { return game && zm::guestMayType(*game, key); };
        std::string error;
        host = zm::net::HostSession::listen(std::move(config), error);
        if (!host) {
            std::fprintf(stderr, "zorblemunk: %s\n", error.c_str());
            return zm::net::kConnectionFailedStatus;
        }
        scripting.online = host.get();
    }
    // A replay plays its table screens on a private copy of the player's table.
    std::optional<zm::PrivateCopyFiles> replayFiles;
    if (!options.replay.empty()) {
        replayFiles.emplace();
        if (!replayFiles->ok()) {
            std::fprintf(stderr, "zorblemunk: cannot make a private folder for the replay's high-score table: %s\n",
                         std::strerror(replayFiles->error()));
            return replayFiles->error();
        }
    }
    std::string error;
    std::unique_ptr<zm::Platform> platform = zm::makeSdlPlatform(options.window, std::move(scripting), error);
    if (!platform) {
        std::fprintf(stderr, "zorblemunk: cannot open the game window: %s\n", error.c_str());
        return kNoDisplayStatus;
    }
    if (replayFiles) platform->setFileService(&*replayFiles);
    return play(*platform, [&game, &options](zm::Game& g) {
        game = &g;
        g.highScoreFile = options.scores;
    });
}

// The value a settings file line would give an option, or nothing when its default is no value
// the option takes (such as a size worked out at the start).
std::optional<std::string> settingsDefault(CLI::Option& option) {
    if (option.get_expected_min() == 0) return "false";
    std::string value = option.capture_default_str()->get_default_str();
    for (int i = 0;; ++i) {
        CLI::Validator* check = nullptr;
        try {
            check = option.get_validator(i);
        } catch (const CLI::OptionNotFound&) {
            break;
        }
        std::string copy = value;
        if (!check || !(*check)(copy).empty()) return std::nullopt;
    }
    const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    return number ? value : "\"" + value + "\"";
}

// What the settings file holds for a window run, written on first run: every setting with
// what it does and its default, each commented out.
std::string defaultSettingsText(CLI::App& app) {
    std::string text =
        "# ZORBLEMUNK settings, read at the start of every game in the window (never by --headless runs).\n"
        "# One setting a line, \"name = value\": the names are the long options of zorblemunk --help\n"
        "# without their \"--\"; strings go in quotes, numbers stand bare, switches are true or false.\n"
        "# An option given on the command line wins for that run. Remove a \"#\" to use a line.\n";
    for (CLI::Option* option : app.get_options([](CLI::Option*) { return true; })) {
        const std::string name = option->get_single_name();
        if (kNoSettings.count(name) || option->get_lnames().empty()) continue;
        // Without a default of its own the line shows an example, so that it is good as it stands.
        std::optional<std::string> value = settingsDefault(*option);
        if (!value) {
            const auto example = kSettingExamples.find(name);
            if (example == kSettingExamples.end()) continue;
            value = example->second;
        }
        text += "\n# " + option->get_description() + "\n#" + name + " = " + *value + "\n";
    }
    return text;
}

// Fills what the command line left open from the settings file. Returns false with a message
// naming file, line and setting when a value is bad (like a bad option); warns about settings
// it does not know, which stay in the file untouched.
bool applySettings(CLI::App& app, const Options& options) {
    std::string name = options.config;
    if (name.empty()) {
        const std::string folder = zm::userPlaces().configFolder;
        name = folder + "/" + kSettingsFileName;
        if (::access(name.c_str(), F_OK) != 0) {
            int error = zm::makeFolders(folder);
            if (error == 0) error = zm::writeNewFile(name, defaultSettingsText(app));
            if (error != 0 && error != EEXIST) {
                std::fprintf(stderr, "zorblemunk: cannot write the settings file %s: %s\n", name.c_str(),
                             std::strerror(error));
                return true;
            }
        }
    }
    std::string error;
    std::optional<std::vector<zm::Setting>> settings = zm::readSettingsFile(name, error);
    if (!settings) {
        std::fprintf(stderr, "zorblemunk: %s\n", error.c_str());
        return false;
    }
    for (const zm::Setting& setting : *settings) {
        const std::string where = name + ":" + std::to_string(setting.line) + ": " + setting.key;
        if (kNoSettings.count(setting.key)) {
            std::fprintf(stderr,
                         "zorblemunk: %s: only the command line takes --%s; the line is left as it is and not used\n",
                         where.c_str(), setting.key.c_str());
            continue;
        }
        CLI::Option* option = app.get_option_no_throw("--" + setting.key);
        if (!option) {
            std::fprintf(stderr, "zorblemunk: %s: no such setting; the line is left as it is and not used\n",
                         where.c_str());
            continue;
        }
        if (option->count() > 0) continue;  // the command line has the say
        if (option->get_expected_min() == 0 && setting.value != "true" && setting.value != "false") {
            std::fprintf(stderr, "zorblemunk: %s: the value must be true or false, not %s\n", where.c_str(),
                         setting.value.c_str());
            return false;
        }
        try {
            option->add_result(setting.value);
            option->run_callback();
        } catch (const CLI::Error& e) {
            // CLI11 names the option first; the place and the setting's name are said already.
            std::string why = e.what();
            if (const std::string own = "--" + setting.key + ": "; why.starts_with(own)) why.erase(0, own.size());
            std::fprintf(stderr, "zorblemunk: %s: %s\n", where.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}

#endif

// A guest: joins first, then shows the host's game in the window or follows it headless.
int runGuest(Options options) {
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless && !prepareWindow(options)) return zm::kBadScriptStatus;
#endif
    zm::net::GuestConfig config;
    config.host = *zm::net::parseHostAddress(options.join, zm::net::kDefaultPort);
    config.password = passwordOf(options);
    config.version = ZM_VERSION;
    std::unique_ptr<zm::Platform> platform;
    zm::HeadlessPlatform* headless = nullptr;
    if (options.headless) {
        zm::Platform::quitOnTerminationSignals();
        try {
            zm::HeadlessHooks hooks;
            hooks.writePng = zm::writePng;
            auto scripted = std::make_unique<zm::HeadlessPlatform>(zm::ScriptFeed::fromFile(options.script), hooks,
                                                                   options.speakerLog);
            headless = scripted.get();
            platform = std::move(scripted);
        } catch (const zm::ScriptError& e) {
            std::fprintf(stderr, "zorblemunk: %s\n", e.what());
            return zm::kBadScriptStatus;
        }
    }
    std::string error;
    std::unique_ptr<zm::net::GuestSession> session = zm::net::GuestSession::join(config, error);
    if (!session) {
        std::fprintf(stderr, "zorblemunk: cannot join %s: %s\n", options.join.c_str(), error.c_str());
        return zm::net::kConnectionFailedStatus;
    }
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless) {
        options.window.pauses = false;  // the game is the host's, and goes on
        zm::SdlScripting scripting;
        scripting.online = session.get();
        platform = zm::makeSdlPlatform(options.window, std::move(scripting), error);
        if (!platform) {
            std::fprintf(stderr, "zorblemunk: cannot open the game window: %s\n", error.c_str());
            return kNoDisplayStatus;
        }
    }
#endif
    try {
        zm::net::runGuest(*platform, *session, options.headless);
    } catch (const zm::ProgramExit& exit) {
        int status = exit.status;
        if (headless) {
            status = headless->finish(exit.status);
        }
#ifndef ZM_HEADLESS_PROGRAM
        else if (std::optional<zm::net::SessionEnd> end = session->ended()) {
            // In the window the player may not see stderr: why the game is over is said on the screen.
            SDL_ShowSimpleMessageBox(end->status == 0 ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR, "ZORBLEMUNK",
                                     ("The game is over: " + end->message + ".").c_str(), nullptr);
        }
#endif
        platform.reset();  // before the session it talks to
        return status;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"Two-player maze chase for one keyboard.", "zorblemunk"};
    app.set_version_flag("--version", "zorblemunk " ZM_VERSION, "Print the version and exit");

    auto* scale = app.add_option("--scale", options.window.scale,
                                 "Window size as a multiple of 640 x 480 (default: the largest that fits the display)")
                      ->check(CLI::Range(1, 16).description(""))
                      ->type_name("N");
    auto* fullscreen = app.add_flag("--fullscreen", options.window.fullscreen, "Start in full screen");
    auto* square = app.add_flag("--square-pixels", options.window.squarePixels,
                                "Show the raw 640 x 350 picture instead of the 4:3 monitor shape");
    auto* integer = app.add_flag("--integer-scaling", options.window.integerScaling,
                                 "Scale by whole multiples only, where one keeps the shape");
    auto* scaler = app.add_option("--scaler", options.scaler,
                                  "sharp: even blocks with smoothed edges (default); pixel: nearest; smooth: linear")
                       ->check(CLI::IsMember({"sharp", "pixel", "smooth"}).description(""))
                       ->type_name("sharp|pixel|smooth");
    auto* crt = app.add_flag("--crt", options.window.crt, "Scanlines and a soft glow, as an old monitor showed them");
    auto* volume =
        app.add_option("--volume", options.window.speaker.volume, "Loudness of the speaker, 0-100 (default 50)")
            ->check(CLI::Range(0, 100).description(""))
            ->type_name("0-100");
    auto* filter = app.add_option("--speaker-filter", options.speakerFilter,
                                  "on: the small speaker in its case (default); off: the plain square wave")
                       ->check(CLI::IsMember({"on", "off"}).description(""))
                       ->type_name("on|off");

    auto* headless = app.add_flag("--headless", options.headless, "Run without a window, driven by a script");
    auto* script =
        app.add_option("--script", options.script, "The script of a headless run")->type_name("FILE")->needs(headless);
    app.add_option("--speaker-log", options.speakerLog, "With --headless: log every speaker request here")
        ->type_name("FILE")
        ->needs(headless);
    auto* record = app.add_option("--record", options.record,
                                  "Write the game played in the window to a script that replays it exactly")
                       ->type_name("FILE");
    auto* replay =
        app.add_option("--replay", options.replay, "Play a recording back in the window at its pace; any key ends it")
            ->type_name("FILE");
    auto* dumps = app.add_option("--dumps", options.dumps,
                                 "In the window: take the shot, text and state lines of FILE at their times")
                      ->type_name("FILE");
    auto* host = app.add_option("--host", options.host, "Host an online game on this UDP port (default 29711)")
                     ->expected(0, 1)
                     ->type_name("[PORT]")
                     ->check([](const std::string& port) {
                         return zm::net::parsePort(port) ? std::string{} : "the port must be 1 to 65535";
                     });
    auto* join = app.add_option("--join", options.join, "Join the online game hosted at HOST (default port 29711)")
                     ->type_name("HOST[:PORT]")
                     ->check([](const std::string& address) {
                         return zm::net::parseHostAddress(address, zm::net::kDefaultPort)
                                    ? std::string{}
                                    : "give a host name or IPv4 address, and a port 1 to 65535 after a colon";
                     });
    app.add_option("--password", options.password,
                   "Online: the word a guest must know (also ZORBLEMUNK_PASSWORD); never sent")
        ->type_name("WORD");
    auto* config = app.add_option("--config", options.config,
                                  "Read the settings from FILE instead of ~/.config/zorblemunk/zorblemunk.conf")
                       ->type_name("FILE");
    auto* scores =
        app.add_option("--scores", options.scores,
                       "The high-score table to play for (default: Zorblem.His in ~/.local/share/zorblemunk)")
            ->type_name("FILE");
    const auto keysCheck = [](const std::string& text) {
        std::string error;
        return zm::KeyBindings::parse(text, error) ? std::string{} : error;
    };
    auto* keys1 = app.add_option("--player1-keys", options.playerKeys[0], "Player 1's up, left, right and down keys")
                      ->check(CLI::Validator(keysCheck, ""))
                      ->type_name("\"UP LEFT RIGHT DOWN\"");
    auto* keys2 = app.add_option("--player2-keys", options.playerKeys[1], "Player 2's up, left, right and down keys")
                      ->check(CLI::Validator(keysCheck, ""))
                      ->type_name("\"UP LEFT RIGHT DOWN\"");
    auto* pads = app.add_option("--pad-mappings", options.window.padMappings,
                                "More game controllers, from a file of SDL mapping lines "
                                "(default: ~/.config/zorblemunk/gamecontrollerdb.txt when there is one)")
                     ->type_name("FILE");
    auto* unfocused = app.add_option("--pause-when-unfocused", options.pauseWhenUnfocused,
                                     "on: the game pauses while its window does not have the keyboard (default); off: "
                                     "it plays on")
                          ->check(CLI::IsMember({"on", "off"}).description(""))
                          ->type_name("on|off");
    host->excludes(join)->excludes(headless)->excludes(replay);
    join->excludes(record)->excludes(replay)->excludes(dumps);
    headless->needs(script);
    for (CLI::Option* windowOnly : {scale, fullscreen, square, integer, scaler, crt, volume, filter, record, replay,
                                    dumps, config, scores, keys1, keys2, pads, unfocused}) {
        headless->excludes(windowOnly);
    }
    app.failure_message(
        [](const CLI::App* a, const CLI::Error& e) { return "zorblemunk: " + CLI::FailureMessage::simple(a, e); });

    // CLI11 answers --version as soon as it meets it; anything beside it is still a bad command line.
    if (argc > 2 && std::find(argv + 1, argv + argc, std::string_view("--version")) != argv + argc) {
        std::string others;
        for (int i = 1; i < argc; ++i) {
            if (argv[i] != std::string_view("--version")) others += std::string(others.empty() ? "" : " ") + argv[i];
        }
        std::fprintf(stderr, "zorblemunk: --version takes nothing beside it: %s\n", others.c_str());
        return zm::kBadScriptStatus;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : zm::kBadScriptStatus;
    }
#ifdef ZM_HEADLESS_PROGRAM
    if (!options.headless) return runWindowProgram(argv);
#endif
    options.hosting = host->count() > 0;
    hidePassword(argc, argv, options.password);
    if (!options.password.empty() && !options.hosting && options.join.empty()) {
        std::fprintf(stderr, "zorblemunk: --password goes with --host or --join\n");
        return zm::kBadScriptStatus;
    }
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless && !applySettings(app, options)) return zm::kBadScriptStatus;
#endif
    if (!options.join.empty()) return runGuest(options);
#ifdef ZM_HEADLESS_PROGRAM
    return runHeadless(options);
#else
    return options.headless ? runHeadless(options) : runWindow(options);
#endif
}
