/*
 * Turns a window's place into text and back, and keeps that text in a file. Reading passes through
 * the same parser, so damaged text and numbers out of range give no place at all rather than a
 * partial one.
 */
#include "platform/sdl/window_place.h"

#include <fstream>
#include <sstream>

#include "platform/whole_file.h"

namespace zm {

namespace {

// Far more than any display's width: a bigger number is no place a window had.
constexpr int kLargestCoordinate = 1 << 16;

}  // namespace

std::optional<WindowPlace> parseWindowPlace(const std::string& text) {
    std::istringstream in(text);
    WindowPlace place;
    std::string mode, rest;
    // Any word after the mode fails the whole text; trailing blanks and line ends do not.
    if (!(in >> place.x >> place.y >> place.width >> place.height >> mode) || (in >> rest)) return std::nullopt;
    if (mode != "full" && mode != "windowed") return std::nullopt;
    place.fullscreen = mode == "full";
    const auto sane = [](int v, int low) { return v >= low && v <= kLargestCoordinate; };
    // A position may be negative, down to -65536, but a size must be at least 1.
    if (!sane(place.x, -kLargestCoordinate) || !sane(place.y, -kLargestCoordinate) || !sane(place.width, 1) ||
        !sane(place.height, 1)) {
        return std::nullopt;
    }
    return place;
}

// A windowed 640 by 400 at 10, 20 gives "10 20 640 400", then "windowed" on its own line.
std::string windowPlaceText(const WindowPlace& place) {
    return std::to_string(place.x) + " " + std::to_string(place.y) + " " + std::to_string(place.width) + " " +
           std::to_string(place.height) + "\n" + (place.fullscreen ? "full" : "windowed") + "\n";
}

std::optional<WindowPlace> readWindowPlace(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(1024, '\0');  // a place is a few dozen bytes: more is not one
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file ends the read early, so gcount() tells what came; the unused zero bytes must go
    // before parsing.
    text.resize(static_cast<size_t>(in.gcount()));
    return parseWindowPlace(text);
}

int writeWindowPlace(const std::string& file, const WindowPlace& place) {
    return writeWholeFile(file, windowPlaceText(place));
}

}  // namespace zm
