#pragma once
// The spare-life icons on the top band.
namespace zm {
struct Game;

int lifeIconColumn(int player, int index);
void drawLifeIcon(Game& game, int player, int index);
}  // namespace zm
