// The program in a web page: the game (with ?record=1 recorded, the recording offered at the
// end), or with ?script=FILE a headless script run in the page at full speed (its dumps written
// into the page), or with &replay=1 that script played at its own pace.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/state_dump.h"
#include "platform/headless/headless_platform.h"
#include "platform/script/recorder.h"
#include "platform/web/browser.h"
#include "platform/web/storage_files.h"
#include "platform/web/web_platform.h"
#include "scores/table_check.h"
#include "scores/top_ten_lines.h"
#include "shell/main_flow.h"

// In the game's namespace, as the list of what may be under a wait names it (web_asyncify.json).
namespace zm {
namespace {

int play(zm::Platform& platform, zm::Game*& current) {
    auto game = std::make_unique<zm::Game>(platform);
    current = game.get();
    try {
        zm::runProgram(*game);
    } catch (const zm::ProgramExit& exit) {
        current = nullptr;
        return exit.status;
    }
    current = nullptr;
    return 0;
}

// Dumps go into the page under the names the script gives them.
zm::DumpHooks pageDumps(zm::Game*& game) {
    zm::DumpHooks hooks;
    hooks.writePng = [](const zm::RgbImage& image, const std::string& name, std::string&) {
        zm::browser::writeShotDump(name, image.rgb.data(), image.width, image.height);
        return true;
    };
    hooks.writeText = [](const std::string& contents, const std::string& name, std::string&) {
        zm::browser::writeTextDump(name, contents);
        return true;
    };
    hooks.stateJson = [&game] { return game ? zm::stateDumpText(game->state) : std::string{}; };
    return hooks;
}

// A script run works on its own copy of the table, as a run in a fresh folder would; a replay
// starts from the player's table, which it leaves as it was.
void copyStoredTable() {
    std::string bytes;
    if (!zm::browser::storageGet(zm::storageKeyOf(zm::kHighScoreFileName), bytes)) return;
    std::ofstream(zm::kHighScoreFileName, std::ios::binary) << bytes;
}

// What the layer over the game tells: the version, and the table kept in the page's storage.
zm::LayerFacts layerFacts() {
    zm::LayerFacts facts;
    facts.version = ZM_VERSION;
    facts.topTen = [] {
        std::string bytes;
        if (!zm::browser::storageGet(zm::storageKeyOf(zm::kHighScoreFileName), bytes))
            return std::vector<std::string>{};
        return zm::topTenLines(bytes);
    };
    return facts;
}

int runScript(const std::string& path, bool replay) {
    std::string text, error;
    if (!zm::browser::fetchText(path, text, error)) {
        std::fprintf(stderr, "zorblemunk: %s: cannot read the script: %s\n", path.c_str(), error.c_str());
        return zm::kBadScriptStatus;
    }
    zm::Game* game = nullptr;
    try {
        zm::Script script = zm::parseScript(text, path);
        if (replay) {
            copyStoredTable();
            zm::Scripting scripting;
            scripting.replay.emplace(std::move(script));
            scripting.dumpHooks = pageDumps(game);
            std::unique_ptr<zm::Platform> platform =
                zm::makeWebPlatform(std::move(scripting), nullptr, {}, layerFacts());
            return play(*platform, game);
        }
        zm::HeadlessPlatform platform(std::move(script), pageDumps(game));
        return play(platform, game);
    } catch (const zm::ScriptError& e) {
        std::fprintf(stderr, "zorblemunk: %s\n", e.what());
        return zm::kBadScriptStatus;
    }
}

// A file the player loads must be a table with something in it.
std::string loadedTableFault(const std::string& bytes) { return bytes.empty() ? "it is empty" : zm::tableFault(bytes); }

// The table kept in the page's storage, checked before play: a damaged one is reported, and the
// game keeps its table beside it instead of ending on it.
void checkStoredTable() {
    std::string bytes;
    if (!zm::browser::storageGet(zm::storageKeyOf(zm::kHighScoreFileName), bytes)) return;
    if (std::string fault = zm::tableFault(bytes); !fault.empty()) zm::browser::reportDamagedTable(fault);
}

// The game as the player plays it; a recording, asked for, is written as it goes into the
// program's own files and offered once the game has ended.
int playInThePage() {
    constexpr const char* kRecording = "recording.script";
    const bool recording = zm::browser::queryParameter("record") == "1";
    zm::Scripting scripting;
    if (recording) scripting.recorder = std::make_unique<zm::Recorder>(kRecording);
    checkStoredTable();
    zm::StorageFileService files;
    int status = 0;
    {
        std::unique_ptr<zm::Platform> platform =
            zm::makeWebPlatform(std::move(scripting), &files, loadedTableFault, layerFacts());
        zm::Game* game = nullptr;
        status = play(*platform, game);
    }
    if (recording) {
        std::ifstream in(kRecording, std::ios::binary);
        zm::browser::offerRecording(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return status;
}

}  // namespace
}  // namespace zm

int main() {
    const std::string script = zm::browser::queryParameter("script");
    int status = 0;
    if (!script.empty()) {
        status = zm::runScript(script, zm::browser::queryParameter("replay") == "1");
    } else {
        status = zm::playInThePage();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    zm::browser::showExitStatus(status);
    return status;
}
