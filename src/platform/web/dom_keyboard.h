#pragma once
// The PC keyboard from the browser's key presses, as the window reads SDL's: commands (the
// title page, the start prompt) by key position as the US keyboard with Caps Lock off typed
// them, play through the players' key bindings, and names as the characters the player's
// layout gives. Keys without a character arrive as 0 and their code, as the PC's keyboard
// service delivered them. A key with no position (an on-screen keyboard's) and the text an
// input method gives outside names count as the US keyboard's key that types the same.
#include <optional>

#include "platform/input/key_bindings.h"
#include "platform/input/key_positions.h"
#include "platform/web/browser.h"

namespace zm {

// The key a press types into the buffer, or nothing for keys the game has no use for.
std::optional<TypedKey> translateDomKey(const browser::DomKey& press, KeyReading reading, const KeyBindings& bindings);

}  // namespace zm
