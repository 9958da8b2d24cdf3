#pragma once
// The PC keyboard from SDL's events: characters come from text input (so accented letters
// and every keyboard layout work) as code page 437 bytes; keys without a character come
// from key events as 0 and their code, the way the PC's keyboard service delivered them.
#include <cstdint>
#include <vector>

struct SDL_KeyboardEvent;

namespace zm {

// One key as the game will read it: a character, or (character 0) a key code.
struct TypedKey {
    uint8_t ch;
    uint8_t code;
    bool operator==(const TypedKey&) const = default;
};

// What a key press meant for the platform itself rather than for the game.
enum class WindowKey { none, toggleFullscreen, screenshot };

// A key-down event: the keys the platform keeps for itself are reported in windowKey and
// never typed; a key without a character is added to typed.
void translateKeyDown(const SDL_KeyboardEvent& event, std::vector<TypedKey>& typed, WindowKey& windowKey);

// A text input event: each character that code page 437 has is added to typed, the others
// are dropped.
void translateText(const char* utf8, std::vector<TypedKey>& typed);

}  // namespace zm
