// The settings file of window runs: its first-run text made from the options, and its lines
// given to the options the command line left open.
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/settings/settings_file.h"
#include "platform/shown_text.h"
#include "platform/user_places.h"
#include "platform/whole_file.h"

namespace zm {

namespace {

constexpr const char* kSettingsFileName = "zorblemunk.conf";
// What the settings file shows for a setting whose default is worked out at the start.
const std::map<std::string, std::string> kSettingExamples = {{"scale", "2"}};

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

}  // namespace

std::string settingsFileName(const Options& options) {
    return options.config.empty() ? userPlaces().configFolder + "/" + kSettingsFileName : options.config;
}

bool applySettings(CLI::App& app, const Options& options) {
    std::string name = options.config;
    if (name.empty()) {
        const std::string folder = userPlaces().configFolder;
        name = folder + "/" + kSettingsFileName;
        if (accessName(name, F_OK) != 0) {
            int error = makeFolders(folder);
            if (error == 0) error = writeNewFile(name, defaultSettingsText(app));
            if (error != 0 && error != EEXIST) {
                std::fprintf(stderr, "zorblemunk: cannot write the settings file %s: %s\n", name.c_str(),
                             std::strerror(error));
                return true;
            }
        }
    }
    std::string error;
    std::optional<std::vector<Setting>> settings = readSettingsFile(name, error);
    if (!settings) {
        std::fprintf(stderr, "zorblemunk: %s\n", error.c_str());
        return false;
    }
    for (const Setting& setting : *settings) {
        const std::string where = name + ":" + std::to_string(setting.line) + ": " + shownText(setting.key);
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
                         shownText(setting.value).c_str());
            return false;
        }
        // A switch or a number is never taken for a file of that name.
        if (option->get_type_name() == "FILE" && setting.kind != Setting::Kind::string) {
            std::fprintf(stderr, "zorblemunk: %s: the value must be a file name in quotes, not %s\n", where.c_str(),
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

}  // namespace zm
