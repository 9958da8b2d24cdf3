#pragma once
// Window system errors that must not end the game.

namespace zm {

// On X11: a message SDL sends to a window that is already gone (the wake-up its second
// connection sends as the window closes, or a clipboard reply to a requester that went away)
// is ignored instead of ending the program with status 1; every other error is handled as
// before. Does nothing without Xlib.
void tolerateMessagesToGoneWindows();

}  // namespace zm
