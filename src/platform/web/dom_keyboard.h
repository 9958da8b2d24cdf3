#pragma once
// The PC keyboard from the browser's key presses. In play (the graphics screens) a key types
// by its position, as a US keyboard with Caps Lock off would, so the steering keys sit where
// the game put them whatever the player's layout; on the text screens (the title page, the
// table and its names) it types the character the player's layout gives. Keys without a
// character arrive as 0 and their code, as the PC's keyboard service delivered them.
#include <vector>

#include "platform/script/script.h"
#include "platform/web/browser.h"

namespace zm {

// The keys a press types into the buffer (none for keys the game has no use for).
std::vector<ScriptKey> translateDomKey(const browser::DomKey& press, bool byPosition);

}  // namespace zm
