#pragma once
// The PC keyboard from SDL's events: characters come from text input (so accented letters
// and every keyboard layout work) as code page 437 bytes; keys without a character come
// from key events as 0 and their code, the way the PC's keyboard service delivered them.
#include "platform/key_buffer.h"

struct SDL_KeyboardEvent;

namespace zm {

// What a key press meant for the platform itself rather than for the game.
enum class WindowKey { none, toggleFullscreen, screenshot };

// A key-down event: the keys the platform keeps for itself are reported, never typed;
// keys without a character go into the buffer. Returns how many keys were typed (0 or 1).
int translateKeyDown(const SDL_KeyboardEvent& event, KeyBuffer& keys, WindowKey& windowKey);

// A text input event: each character code page 437 has goes into the buffer, others are
// dropped. Returns how many keys were typed.
int translateText(const char* utf8, KeyBuffer& keys);

}  // namespace zm
