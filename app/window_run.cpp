// A run in the window: its files, keys and scripts set up, then played, replayed or hosted.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/state_dump.h"
#include "platform/net/address.h"
#include "platform/net/guest_session.h"
#include "platform/net/host_session.h"
#include "platform/private_copy_files.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/settings/settings_edit.h"
#include "platform/user_places.h"
#include "platform/whole_file.h"
#include "runs.h"
#include "scores/high_score_entry.h"
#include "scores/top_ten_lines.h"
#include "settings.h"
#include "shell/guest_keys.h"

namespace zm {

namespace {

constexpr const char* kPadMappingsFileName = "gamecontrollerdb.txt";
constexpr const char* kWindowPlaceFileName = "window-place";

// The scripts a window run follows and the recording it writes; throws ScriptError.
SdlScripting windowScripting(const Options& options, Game*& game) {
    SdlScripting scripting;
    if (!options.replay.empty()) scripting.replay = ScriptFeed::fromFile(options.replay);
    if (!options.dumps.empty()) {
        ScriptReader dumps(options.dumps);
        while (std::optional<ScriptEvent> e = dumps.next()) {
            using A = ScriptEvent::Action;
            if (e->action != A::shot && e->action != A::text && e->action != A::state) {
                throw ScriptError(dumps.name() + ":" + std::to_string(e->line) +
                                  ": --dumps takes only shot, text and state lines");
            }
        }
        scripting.dumps = ScriptFeed::fromFile(options.dumps);
    }
    if (!options.record.empty()) scripting.recorder = std::make_unique<Recorder>(options.record);
    scripting.dumpHooks.stateJson = [&game] { return game ? stateDumpText(game->state) : std::string{}; };
    return scripting;
}

// Why the player cannot write into folder (made if missing), or nothing.
std::string whyNotWritable(const std::string& folder) {
    if (int error = makeFolders(folder); error != 0) return std::strerror(error);
    if (accessName(folder, W_OK) != 0) return std::strerror(errno);
    return "";
}

// A data folder the table cannot be kept in is told at the start, on stderr and in the window's
// title, not after a whole game whose names would then be lost: this run's table goes to the
// current folder when the player can write there.
void keepTableElsewhere(Options& options, const std::string& dataFolder, const std::string& why) {
    std::string note = "cannot keep the high-score table in " + dataFolder + " (" + why + ")";
    char here[4096];
    if (::access(".", W_OK) == 0 && ::getcwd(here, sizeof here)) {
        options.scores = kHighScoreFileName;
        note += "; this run's table is in " + std::string(here);
    } else {
        note += "; names typed at the table cannot be saved";
    }
    std::fprintf(stderr, "zorblemunk: %s\n", note.c_str());
    options.window.title += " - " + note;
}

// The user's places for a window run: the table and the window's place in the data folder
// (screenshots go to its screenshots folder), the pad mappings beside the settings.
void placeFiles(Options& options, const UserPlaces& places) {
    const std::string why = whyNotWritable(places.dataFolder);
    if (options.scores.empty()) {
        options.scores = places.dataFolder + "/" + kHighScoreFileName;
        if (!why.empty()) keepTableElsewhere(options, places.dataFolder, why);
    } else if (!why.empty()) {
        std::fprintf(stderr, "zorblemunk: cannot make the folder %s: %s\n", places.dataFolder.c_str(), why.c_str());
    }
    // A replay leaves the player's files as they are, the window's place among them.
    if (why.empty() && options.replay.empty())
        options.window.placeFile = places.dataFolder + "/" + kWindowPlaceFileName;
    if (options.window.padMappings.empty()) {
        const std::string mappings = places.configFolder + "/" + kPadMappingsFileName;
        if (accessName(mappings, R_OK) == 0) options.window.padMappings = mappings;
    }
}

// The players' steering keys; false with a message when they clash.
bool bindKeys(Options& options) {
    for (int p = 1; p <= 2; ++p) {
        std::string error;
        std::optional<KeyBindings::Steering> keys = KeyBindings::parse(options.playerKeys[p - 1], error);
        if (!keys) return false;  // the option's own check has said why
        options.window.keys.bind(p, std::move(*keys));
    }
    if (std::string clash = options.window.keys.clash(); !clash.empty()) {
        std::fprintf(stderr, "zorblemunk: the keys clash: %s\n", clash.c_str());
        return false;
    }
    return true;
}

// The player's table as the window's layer shows it; no table is an empty one.
std::vector<std::string> topTenOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return topTenLines(std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace

WindowLayerHooks windowLayerHooks(const Options& options) {
    WindowLayerHooks hooks;
    const UserPlaces places = userPlaces();
    const char* home = std::getenv("HOME");
    hooks.facts = {ZM_VERSION,
                   options.scores,
                   settingsFileName(options),
                   places.screenshotsFolder,
                   home ? home : "",
                   [file = options.scores] { return topTenOf(file); }};
    hooks.keepSetting = [file = settingsFileName(options)](const std::string& key, const std::string& value) {
        const int error = writeSetting(file, key, value);
        return error == 0 ? std::string{} : "Cannot write the setting to " + file + ": " + std::strerror(error);
    };
    return hooks;
}

bool prepareWindow(Options& options) {
    placeFiles(options, userPlaces());
    if (!bindKeys(options)) return false;
    options.window.speaker.filter = options.speakerFilter == "on";
    options.window.pauseWhenUnfocused = options.pauseWhenUnfocused == "on";
    options.window.scaler = options.scaler == "pixel"    ? Scaler::pixel
                            : options.scaler == "smooth" ? Scaler::smooth
                                                         : Scaler::sharp;
    return true;
}

int runWindow(Options options) {
    if (!prepareWindow(options)) return kBadScriptStatus;
    Game* game = nullptr;
    SdlScripting scripting;
    try {
        scripting = windowScripting(options, game);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return kBadScriptStatus;
    }
    // Lives longer than the window, which talks to it to the end.
    std::unique_ptr<net::HostSession> host;
    if (options.hosting) {
        net::HostConfig config;
        if (!options.host.empty()) config.port = *net::parsePort(options.host.front());
        config.password = passwordOf(options);
        config.version = ZM_VERSION;
        config.guestMayType = [&game](const TypedKey& key) { return game && guestMayType(*game, key); };
        std::string error;
        host = net::HostSession::listen(std::move(config), error);
        if (!host) {
            std::fprintf(stderr, "zorblemunk: %s\n", error.c_str());
            return net::kConnectionFailedStatus;
        }
        scripting.online = host.get();
    }
    // A replay plays its table screens on a private copy of the player's table.
    std::optional<PrivateCopyFiles> replayFiles;
    if (!options.replay.empty()) {
        replayFiles.emplace();
        if (!replayFiles->ok()) {
            std::fprintf(stderr, "zorblemunk: cannot make a private folder for the replay's high-score table: %s\n",
                         std::strerror(replayFiles->error()));
            return kFileFailedStatus;
        }
    }
    std::string error;
    std::unique_ptr<Platform> platform =
        makeSdlPlatform(options.window, std::move(scripting), windowLayerHooks(options), error);
    if (!platform) {
        std::fprintf(stderr, "zorblemunk: cannot open the game window: %s\n", error.c_str());
        return kNoDisplayStatus;
    }
    if (replayFiles) platform->setFileService(&*replayFiles);
    return play(*platform, [&game, &options](Game& g) {
        game = &g;
        g.highScoreFile = options.scores;
    });
}

}  // namespace zm
