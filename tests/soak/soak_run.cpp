/*
 * Runs the whole program on a virtual platform inside a throwaway directory and turns the way it
 * ended into a RunResult. Each entry point builds a key source and hands it to one shared routine,
 * which wraps it so that the score file is examined before the source answers the prompt. A
 * ProgramExit thrown out of the program brings its exit status, a SoakFailure the rule that broke.
 * Either way the counters are then read from the platform, and a failure is extended with the
 * moment it happened and a script of the keys typed so far.
 */
#include "soak/soak_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "scores/high_score_entry.h"
#include "shell/main_flow.h"
#include "soak/script_writer.h"

namespace zm::soak {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScoreFile = "Zorblem.His";

// Checks the high-score file after every table screen, then hands over to the generator.
class CheckedSource : public KeySource {
public:
    explicit CheckedSource(KeySource& inner) : inner_(inner) {}
    void onTick(SoakPlatform& platform, const GameState& tickStart) override { inner_.onTick(platform, tickStart); }
    void onDelay(SoakPlatform& platform) override { inner_.onDelay(platform); }
    // The check comes before the inner source types anything, so a bad file is reported with the
    // key stream that led to it. The exception passes through the program up to run().
    void onKeyWait(SoakPlatform& platform, Phase phase) override {
        if (phase == Phase::prompt) {
            if (std::string e = checkScoreDirectory(); !e.empty()) throw SoakFailure(e);
        }
        inner_.onKeyWait(platform, phase);
    }

private:
    KeySource& inner_;
};

// Keys from a script, at the times they were typed.
class ReplaySource : public KeySource {
public:
    explicit ReplaySource(Script script) : script_(std::move(script)) {}
    void onTick(SoakPlatform& platform, const GameState&) override { deliverDue(platform); }
    void onDelay(SoakPlatform& platform) override { deliverDue(platform); }
    // When nothing is due, the next event is typed early, because the platform ends the run with
    // kKeysUsedUp if a wait is left without a key. A script that has run out ends that way too.
    void onKeyWait(SoakPlatform& platform, Phase) override {
        if (!deliverDue(platform) && next_ < script_.events.size()) deliver(platform);
    }

private:
    // Relies on events in ascending time: it stops at the first one still ahead. With events at 5,
    // 5 and 9 ms and the clock at 7, the first two are delivered and the third stays.
    bool deliverDue(SoakPlatform& platform) {
        bool any = false;
        while (next_ < script_.events.size() && script_.events[next_].ms <= platform.now()) {
            deliver(platform);
            any = true;
        }
        return any;
    }
    // Events with another action are used up without typing anything.
    void deliver(SoakPlatform& platform) {
        const ScriptEvent& e = script_.events[next_++];
        if (e.action == ScriptEvent::Action::keys) platform.type(e.keys);
    }

    Script script_;
    size_t next_ = 0;
};

// A fresh directory to run in, left and removed at the end.
class TempDirectory {
public:
    TempDirectory() : old_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "zm-soak-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkdtemp writes the real name over the X's, hence the writable, null-terminated copy of
        // the pattern.
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = name.data();
        fs::current_path(path_);
    }
    // Steps out before removing the tree. Errors go to a code, since an exception leaving a
    // destructor would end the test process.
    ~TempDirectory() {
        std::error_code ignored;
        fs::current_path(old_, ignored);
        fs::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

private:
    fs::path old_;
    fs::path path_;
};

std::string describeMoment(SoakPlatform& platform) {
    std::string where = "game " + std::to_string(platform.gamesStarted()) + ", tick " +
                        std::to_string(platform.ticks()) + " of the run";
    if (Game* game = platform.game(); game && platform.inGraphicsMode()) {
        where +=
            ", level " + std::to_string(game->state.level) + ", tickCounter " + std::to_string(game->state.tickCounter);
    }
    return where + ", at " + std::to_string(platform.now()) + " ms";
}

// Returns text for the failure message: the path, or a note in its place when the stream reports
// an error.
std::string writeScript(const SoakPlatform& platform, const std::string& path) {
    std::ofstream out(path);
    out << "# The keys of a soak run; replay with scripts/soak.sh --replay " << path << "\n";
    for (const TypedKeys& typed : platform.typed()) out << keysLine(typed.ms, typed.keys) << "\n";
    return out ? path : std::string("(could not write " + path + ")");
}

std::string failureScriptPath(const std::string& name) {
    std::error_code ignored;
    fs::create_directories(failureDirectory(), ignored);
    return (fs::path(failureDirectory()) / name).string();
}

RunResult run(KeySource& source, const std::string& label, const std::string& scriptName,
              const std::string& keepScript = {}) {
    // Declared first so that it is destroyed last: the game and the platform are gone before the
    // directory is left and removed.
    TempDirectory directory;
    CheckedSource checked(source);
    SoakPlatform platform(checked);
    auto game = std::make_unique<Game>(platform);
    platform.attach(*game);
    RunResult result;
    try {
        runProgram(*game);
    } catch (const ProgramExit& exit) {
        result.exitStatus = exit.status;
        if (exit.status != 0) {
            result.failure = "the run ended with status " + std::to_string(exit.status);
        } else if (platform.inGraphicsMode()) {
            result.failure = "the run quit in graphics mode";
        } else if (std::string e = checkScoreDirectory(); !e.empty()) {
            result.failure = e;
        }
    } catch (const SoakFailure& failure) {
        // exitStatus keeps its -1 here, as the program never reached its own exit.
        result.failure = failure.what();
    }
    result.ticks = platform.ticks();
    result.games = platform.gamesStarted();
    result.highestLevel = platform.highestLevel();
    result.wraps = platform.wraps();
    result.frightWraps = platform.frightWraps();
    result.immuneWraps = platform.immuneWraps();
    result.levelTicks = platform.levelTicks();
    result.fastestTicks = platform.fastestTicks();
    result.slowestTicks = platform.slowestTicks();
    // Still inside the temporary directory, so keepScript has to be absolute to outlive the run.
    if (!keepScript.empty()) writeScript(platform, keepScript);
    if (!result.failure.empty()) {
        result.failure = label + ": " + result.failure + " (" + describeMoment(platform) + "); keys in " +
                         writeScript(platform, failureScriptPath(scriptName));
    }
    return result;
}

}  // namespace

std::string failureDirectory() {
    const char* out = std::getenv("ZM_SOAK_OUT");
    // A variable set to nothing counts as unset.
    return out && *out ? std::string(out) : (fs::temp_directory_path() / "zm-soak-failures").string();
}

// Returns the first broken rule, or an empty string. It looks at the current directory, so it must
// be called while the run's directory is current.
std::string checkScoreDirectory() {
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename() != kScoreFile)
            return "left behind in the game's directory: " + entry.path().string();
    }
    // No file is fine, and so is an empty one, which passes both size checks and skips the loop.
    if (!fs::exists(kScoreFile)) return {};
    std::ifstream in(kScoreFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() % kRecordSize != 0) return "the high-score file holds " + std::to_string(bytes.size()) + " bytes";
    if (bytes.size() > static_cast<size_t>(kRecordSize * kTableSize)) return "more than ten high scores";
    int32_t last = 0;
    for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
        HighScoreRecord record{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, record.begin());
        HighScoreEntry entry = decodeRecord(record);
        if (entry.nameLength != kNameCapacity) return "a stored name is not ten characters long";
        // Equal scores are allowed: 500, 500, 300 passes, while 300, 500 fails at the second
        // record. The first record has nothing before it to compare with.
        if (at > 0 && entry.score > last) return "the high scores are out of order";
        last = entry.score;
    }
    return {};
}

RunResult soakRun(uint64_t seed, const GeneratorOptions& options, const std::string& keepScript) {
    KeyGenerator generator(seed, options);
    std::string label = "soak seed " + std::to_string(seed);
    RunResult result = run(generator, label, "soak-" + std::to_string(seed) + ".script", keepScript);
    // Counted by the generator, not the platform, so a replay leaves it at 0.
    result.limitKeys = generator.limitKeys();
    return result;
}

RunResult replayRun(const std::string& scriptPath) {
    // Loaded before run() changes directory, so a relative path is still taken from the caller's.
    ReplaySource replay(loadScript(scriptPath));
    // The suffix keeps a failing replay from overwriting its own input in the failure directory:
    // soak-77.script gives soak-77.script.replayed.
    return run(replay, "replay of " + scriptPath, fs::path(scriptPath).filename().string() + ".replayed");
}

}  // namespace zm::soak
