#pragma once
// The PC keyboard from SDL's events. Commands (the title page, the start prompt, play) are
// read by key position, as the US keyboard with Caps Lock off typed them, whatever the
// layout; in play the players' key bindings apply. Names are typed as characters: they come
// from text input (so accented letters and every layout work) as code page 437 bytes, and
// keys without a character come as 0 and their code, the way the PC's keyboard service
// delivered them.
#include <vector>

#include "platform/input/key_bindings.h"
#include "platform/input/key_positions.h"

struct SDL_KeyboardEvent;

namespace zm {

// What a key press meant for the platform itself rather than for the game.
// screenshot: the picture as seen (F12); rawScreenshot: the 640 x 350 frame itself (Shift+F12).
enum class WindowKey { none, toggleFullscreen, screenshot, rawScreenshot, pause };

// A key-down event: the keys the platform keeps for itself are reported in windowKey and
// never typed; otherwise what the key types is added to typed (for names, only the keys
// without a character: the characters come as text).
void translateKeyDown(const SDL_KeyboardEvent& event, KeyReading reading, const KeyBindings& bindings,
                      std::vector<TypedKey>& typed, WindowKey& windowKey);

// A text input event, which counts only for names: each character that code page 437 has is
// added to typed, the others are dropped.
void translateText(const char* utf8, KeyReading reading, std::vector<TypedKey>& typed);

}  // namespace zm
