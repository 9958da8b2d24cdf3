#pragma once
// Where a window run keeps the user's files, as the desktop's base directories say: the data
// folder ($XDG_DATA_HOME, default ~/.local/share) for the table and screenshots, the config
// folder ($XDG_CONFIG_HOME, default ~/.config) for the settings file. Headless runs use none of
// these: their files are named by the script, relative to the current directory.
#include <ctime>
#include <functional>
#include <string>

namespace zm {

struct UserPlaces {
    std::string dataFolder;         // .../zorblemunk
    std::string screenshotsFolder;  // .../zorblemunk/screenshots
    std::string configFolder;       // .../zorblemunk
};

// Reads one environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The places for the environment given. A base directory variable that is empty or not an
// absolute path is ignored, as the base directory rules ask; without HOME the account's home
// directory is used, and without that the current directory.
UserPlaces userPlaces(const EnvironmentLookup& env);
// The same for the process's own environment.
UserPlaces userPlaces();

// Creates the folder and any missing parents (new ones private to the user, 0700). Returns 0
// when the folder is there afterwards, or the error number of what failed.
[[nodiscard]] int makeFolders(const std::string& folder);

// A name in folder that is not taken yet: stem-YYYYMMDD-HHMMSS.extension at the local time
// `when`, with -2, -3 ... before the extension when that is taken.
std::string timestampedName(const std::string& folder, const std::string& stem, const std::string& extension,
                            std::time_t when);

}  // namespace zm
