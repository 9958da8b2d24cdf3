#pragma once
// A ghost's drawing step: the vertical wrap, the picture for its state, the step reset.
namespace zm {
struct Game;

void drawGhost(Game& game);
}  // namespace zm
