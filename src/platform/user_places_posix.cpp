/*
 * Works out the user's folders from an environment lookup, creates folders on demand and picks
 * unused file names. The calls are independent: userPlaces only builds path strings and touches
 * nothing on disk, so a caller has to run makeFolders before it writes into a folder, and
 * timestampedName expects the folder it is given to be usable already.
 */
#include "platform/user_places.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zm {

namespace {

constexpr const char* kProgramFolder = "zorblemunk";
constexpr const char* kScreenshotsFolder = "screenshots";

std::string homeFolder(const EnvironmentLookup& env) {
    // An empty HOME counts as unset, so the account's entry is asked next.
    if (const char* home = env("HOME"); home && *home) return home;
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir && *account->pw_dir) {
        return account->pw_dir;
    }
    return ".";
}

// $variable when it is an absolute path, else the home folder's fallback.
std::string baseFolder(const EnvironmentLookup& env, const char* variable, const char* underHome) {
    if (const char* value = env(variable); value && value[0] == '/') return value;
    return homeFolder(env) + "/" + underHome;
}

bool exists(const std::string& name) {
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as a
    // taken name.
    return ::lstat(name.c_str(), &st) == 0;
}

}  // namespace

UserPlaces userPlaces(const EnvironmentLookup& env) {
    UserPlaces places;
    places.dataFolder = baseFolder(env, "XDG_DATA_HOME", ".local/share") + "/" + kProgramFolder;
    places.screenshotsFolder = places.dataFolder + "/" + kScreenshotsFolder;
    places.configFolder = baseFolder(env, "XDG_CONFIG_HOME", ".config") + "/" + kProgramFolder;
    return places;
}

UserPlaces userPlaces() {
    return userPlaces([](const char* name) { return std::getenv(name); });
}

int makeFolders(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // Parents come first, as mkdir makes one level. A slash at position 0 is the root and ends the
    // recursion.
    if (size_t slash = folder.find_last_of('/'); slash != std::string::npos && slash > 0) {
        if (int error = makeFolders(folder.substr(0, slash)); error != 0) return error;
    }
    // EEXIST counts as success, for instance when another process made the folder after the stat
    // above.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

std::string timestampedName(const std::string& folder, const std::string& stem, const std::string& extension,
                            std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/" + stem + "-" + stamp;
    std::string name = base + "." + extension;
    for (int n = 2; exists(name); ++n) name = base + "-" + std::to_string(n) + "." + extension;
    return name;
}

}  // namespace zm
