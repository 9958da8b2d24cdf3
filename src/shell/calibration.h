#pragma once
namespace zm {
struct Game;

// Times 100000 speaker start/stop pairs and sets gameSpeed from it.
void calibrateSpeed(Game& game);
}  // namespace zm
