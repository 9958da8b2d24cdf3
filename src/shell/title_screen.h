#pragma once
// The title page with the keys, where the player chooses colour or mono play.
namespace zm {
struct Game;

// The title and instructions page; returns after "c" or "m" with it in lastKey.
void showTitleScreen(Game& game);
}  // namespace zm
