#pragma once
// The speed calibration at start-up: the speed of play follows how fast the machine drives the speaker.
namespace zm {
struct Game;

// Times 100000 speaker start/stop pairs and sets gameSpeed from it.
void calibrateSpeed(Game& game);
}  // namespace zm
