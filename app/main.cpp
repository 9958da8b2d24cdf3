// The command line: a window by default, or a headless run driven by a script; online, a host
// or a guest.
#include <CLI/CLI.hpp>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/state_dump.h"
#include "platform/headless/headless_platform.h"
#include "platform/net/address.h"
#include "platform/net/guest_program.h"
#include "platform/net/guest_session.h"
#include "platform/net/host_session.h"
#include "platform/private_copy_files.h"
#include "platform/sdl/png_writer.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/guest_keys.h"
#include "shell/main_flow.h"

namespace {

constexpr int kNoDisplayStatus = 1;

struct Options {
    zm::SdlOptions window;
    std::string speakerFilter = "on";
    std::string scaler = "sharp";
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
        platform = std::make_unique<zm::HeadlessPlatform>(zm::loadScript(options.script), hooks, options.speakerLog);
    } catch (const zm::ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return zm::kBadScriptStatus;
    }
    const int status = play(*platform, [&platform](zm::Game& g) {
        platform->setStateProvider([&g] { return zm::stateDumpText(g.state); });
    });
    return platform->finish(status);
}

// The scripts a window run follows and the recording it writes; throws ScriptError.
zm::SdlScripting windowScripting(const Options& options, zm::Game*& game) {
    zm::SdlScripting scripting;
    if (!options.replay.empty()) scripting.replay.emplace(zm::loadScript(options.replay));
    if (!options.dumps.empty()) {
        zm::Script dumps = zm::loadScript(options.dumps);
        for (const zm::ScriptEvent& e : dumps.events) {
            using A = zm::ScriptEvent::Action;
            if (e.action != A::shot && e.action != A::text && e.action != A::state) {
                throw zm::ScriptError(dumps.name + ":" + std::to_string(e.line) +
                                      ": --dumps takes only shot, text and state lines");
            }
        }
        scripting.dumps.emplace(std::move(dumps));
    }
    if (!options.record.empty()) scripting.recorder = std::make_unique<zm::Recorder>(options.record);
    scripting.dumpHooks.stateJson = [&game] { return game ? zm::stateDumpText(game->state) : std::string{}; };
    return scripting;
}

int runWindow(Options options) {
    options.window.speaker.filter = options.speakerFilter == "on";
    options.window.scaler = options.scaler == "pixel"    ? zm::Scaler::pixel
                            : options.scaler == "smooth" ? zm::Scaler::smooth
                                                         : zm::Scaler::sharp;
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
    return play(*platform, [&game](zm::Game& g) { game = &g; });
}

// A guest: joins first, then shows the host's game in the window or follows it headless.
int runGuest(Options options) {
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
            auto scripted =
                std::make_unique<zm::HeadlessPlatform>(zm::loadScript(options.script), hooks, options.speakerLog);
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
    if (!options.headless) {
        options.window.speaker.filter = options.speakerFilter == "on";
        zm::SdlScripting scripting;
        scripting.online = session.get();
        platform = zm::makeSdlPlatform(options.window, std::move(scripting), error);
        if (!platform) {
            std::fprintf(stderr, "zorblemunk: cannot open the game window: %s\n", error.c_str());
            return kNoDisplayStatus;
        }
    }
    try {
        zm::net::runGuest(*platform, *session, options.headless);
    } catch (const zm::ProgramExit& exit) {
        if (headless) return headless->finish(exit.status);
        // In the window the player may not see stderr: why the game is over is said on the screen.
        if (std::optional<zm::net::SessionEnd> end = session->ended()) {
            SDL_ShowSimpleMessageBox(end->status == 0 ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR, "ZORBLEMUNK",
                                     ("The game is over: " + end->message + ".").c_str(), nullptr);
        }
        return exit.status;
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
    host->excludes(join)->excludes(headless)->excludes(replay);
    join->excludes(record)->excludes(replay)->excludes(dumps);
    headless->needs(script);
    for (CLI::Option* windowOnly :
         {scale, fullscreen, square, integer, scaler, crt, volume, filter, record, replay, dumps}) {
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
    options.hosting = host->count() > 0;
    hidePassword(argc, argv, options.password);
    if (!options.password.empty() && !options.hosting && options.join.empty()) {
        std::fprintf(stderr, "zorblemunk: --password goes with --host or --join\n");
        return zm::kBadScriptStatus;
    }
    if (!options.join.empty()) return runGuest(options);
    return options.headless ? runHeadless(options) : runWindow(options);
}
