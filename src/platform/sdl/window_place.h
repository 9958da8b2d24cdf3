#pragma once
// Where the window was and how big, kept between runs in a small file of the data folder (not
// the settings file, which is the player's): the place and size it had last out of full screen,
// and whether it was in full screen. Plain text, "x y width height" and "full" or "windowed".
#include <optional>
#include <string>

namespace zm {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// The place a file's text gives; nullopt for text that is not one (a damaged or foreign file
// is passed over: the window opens as it would the first time).
std::optional<WindowPlace> parseWindowPlace(const std::string& text);
std::string windowPlaceText(const WindowPlace& place);

// The place kept in file; nullopt when there is none or it cannot be read.
std::optional<WindowPlace> readWindowPlace(const std::string& file);
// Keeps the place in file; 0 or the error number.
[[nodiscard]] int writeWindowPlace(const std::string& file, const WindowPlace& place);

}  // namespace zm
