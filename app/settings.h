#pragma once
// The settings file of window runs: written commented on first run, read at every start.
#include <CLI/CLI.hpp>

#include "command_line.h"

namespace zm {

// Fills what the command line left open from the settings file (--config, or the one in the
// user's config folder, written with every setting commented out when there is none). Returns
// false with a message naming file, line and setting when a value is bad (like a bad option);
// warns about settings it does not know, which stay in the file untouched.
[[nodiscard]] bool applySettings(CLI::App& app, const Options& options);

// The settings file of a run: --config, or the one in the user's config folder.
std::string settingsFileName(const Options& options);

}  // namespace zm
