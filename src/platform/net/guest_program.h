#pragma once
// What a guest's machine runs instead of the game: it shows and sounds what the host sends,
// and sends the keys typed here. In play the guest steers player 2 with the keys either player
// steers with (so a pad, which types player 1's keys, steers player 2 too).
#include "platform/net/guest_session.h"
#include "platform/platform.h"

namespace zm::net {

// The key sent for a key typed here: in play player 1's steering keys become player 2's.
TypedKey keyForHost(TypedKey typed, bool inPlay);

// Runs until the session ends, then ends the program with its status (ProgramExit).
// followHostClock: the platform's clock follows the host's game time, so that a headless run's
// script types its keys and takes its dumps at the host's times; a window runs in real time.
[[noreturn]] void runGuest(Platform& platform, GuestSession& session, bool followHostClock);

}  // namespace zm::net
