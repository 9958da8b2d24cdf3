#pragma once
namespace zm {
struct Game;

// The title and instructions page; returns after "c" or "m" with it in lastKey.
void showTitleScreen(Game& game);
}  // namespace zm
