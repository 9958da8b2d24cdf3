#pragma once
// One key as the game reads it from the keyboard buffer, whoever typed it (the keyboard, a pad,
// a script, the far side of online play), and what the game is reading keys for.
#include <cstdint>

namespace zm {

// A character, or (character 0) the code of a key without one.
struct TypedKey {
    uint8_t ch = 0;
    uint8_t code = 0;
    bool operator==(const TypedKey&) const = default;
};

// What the game reads keys for: commands (the title page, the start prompt), play, or a name.
enum class KeyReading { commands, play, names };

}  // namespace zm
