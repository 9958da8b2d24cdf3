#pragma once
// A log of when each key reached the game, for measuring input latency: set
// ZORBLEMUNK_TRACE_KEYS to a file name. One line per key that went into the keyboard buffer:
//   <sdl_event_ms> <taken_ns> <seen_ns> <key>
// sdl_event_ms is SDL's timestamp of the event; taken_ns the moment the platform took the
// event from the window system, seen_ns the moment the game's key test or read had the key,
// both on the monotonic clock (CLOCK_MONOTONIC) in nanoseconds; key is the character as a
// number, or 0+code for a key without one.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/trace_file.h"

namespace zm {

class KeyTrace {
public:
    // Opens the log named by the environment, if any.
    KeyTrace();

    bool enabled() const { return file_.enabled(); }
    // A key of a window event went into the keyboard buffer.
    void taken(uint8_t ch, uint8_t code, uint32_t eventMs);
    // The game is looking at the keyboard now: every key taken so far is seen.
    void seen();

private:
    struct Pending {
        uint32_t eventMs;
        int64_t takenNs;
        uint8_t ch, code;
    };
    TraceFile file_;
    std::vector<Pending> pending_;
};

}  // namespace zm
