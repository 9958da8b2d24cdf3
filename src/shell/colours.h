#pragma once
// The colours of colour play and of mono play.
namespace zm {
struct Game;

// Fills the colour scheme and the figures' colours from the colour/mono choice in lastKey.
void setupColours(Game& game);
}  // namespace zm
