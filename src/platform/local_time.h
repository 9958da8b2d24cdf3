#pragma once
// The time of day by the machine's own clock, as the PC's clock gave it to the game.
#include "platform/platform.h"

namespace zm {

// The local time now, in hundredths of a second; a leap second reads as second 59.
TimeOfDay localTimeOfDay();

}  // namespace zm
