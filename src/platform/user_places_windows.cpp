// Where a window run keeps the user's files on Windows: the roaming application data folder
// (%APPDATA%, from the shell's known folders) for the table, the screenshots and the settings.
#include "platform/user_places.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <shlobj.h>
#include <windows.h>

#include "platform/windows_text.h"

namespace zm {

namespace {

constexpr const char* kProgramFolder = "zorblemunk";
constexpr const char* kScreenshotsFolder = "screenshots";

std::string knownAppData() {
    PWSTR path = nullptr;
    // Stays empty when the shell call fails, which the last line turns into the current directory.
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path) == S_OK) folder = toUtf8(path);
    // The shell's string is the caller's to free whether or not the call succeeded; a null pointer
    // is accepted.
    CoTaskMemFree(path);
    return folder.empty() ? "." : folder;
}

// Takes "C:\x", "C:/x" and "\\server", but not "C:x", which depends on the drive's current
// directory. The tests run left to right and stop at the terminator, so a short string is not read
// past its end.
bool isAbsolute(const char* path) {
    return path &&
           ((path[0] && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) || (path[0] == '\\' && path[1] == '\\'));
}

bool exists(const std::string& name) { return GetFileAttributesW(toWide(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// APPDATA, when the environment given sets it to an absolute path, stands for the known folder.
UserPlaces userPlaces(const EnvironmentLookup& env) {
    const char* appData = env("APPDATA");
    const std::string base = isAbsolute(appData) ? std::string(appData) : knownAppData();
    UserPlaces places;
    places.dataFolder = base + "\\" + kProgramFolder;
    places.screenshotsFolder = places.dataFolder + "\\" + kScreenshotsFolder;
    // Settings share the data folder here, so one makeFolders call serves both.
    places.configFolder = places.dataFolder;
    return places;
}

UserPlaces userPlaces() {
    // A lookup that finds nothing makes the shell's known folder decide, whatever APPDATA holds in
    // the process's environment.
    return userPlaces([](const char*) -> const char* { return nullptr; });
}

int makeFolders(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    const DWORD found = GetFileAttributesW(toWide(folder).c_str());
    if (found != INVALID_FILE_ATTRIBUTES) return (found & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
    // Either slash separates. The colon test stops at the drive: "C:\a\b" recurses to "C:\a",
    // whose slash follows the colon, so "C:" is never passed on.
    if (size_t slash = folder.find_last_of("/\\");
        slash != std::string::npos && slash > 0 && folder[slash - 1] != ':') {
        if (int error = makeFolders(folder.substr(0, slash)); error != 0) return error;
    }
    if (CreateDirectoryW(toWide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return errnoOfLastError();
}

std::string timestampedName(const std::string& folder, const std::string& stem, const std::string& extension,
                            std::time_t when) {
    std::tm local{};
    // The Windows form takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&local, &when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "\\" + stem + "-" + stamp;
    std::string name = base + "." + extension;
    // Nothing is created here, so a second call within the same second repeats the name unless the
    // first file has been written.
    for (int n = 2; exists(name); ++n) name = base + "-" + std::to_string(n) + "." + extension;
    return name;
}

}  // namespace zm
