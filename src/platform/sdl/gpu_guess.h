#pragma once
// Whether a window's display is likely drawn by a GPU, told without making a GL context (which
// costs a software GL a tenth of a second and tens of megabytes before it can say what it is).
#include <SDL.h>

namespace zm {

// False where drawing is known to be in software: an X server with no direct rendering (a
// virtual X server, a remote display), or a GL told to render in software. True otherwise; the
// renderer then still checks its GL's name.
bool likelyDrawnByGpu(SDL_Window* window);

}  // namespace zm
