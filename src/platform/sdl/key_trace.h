#pragma once
// A log of when each key reached the game, for measuring input latency: set
// ZORBLEMUNK_TRACE_KEYS to a file name. One line per key:
//   <sdl_event_ms> <taken_ns> <seen_ns>
// sdl_event_ms is SDL's timestamp of the event; taken_ns the moment the platform took the
// event from the window system, seen_ns the moment the game's key test or read had the key,
// both on the monotonic clock (CLOCK_MONOTONIC) in nanoseconds.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zm {

class KeyTrace {
public:
    // Opens the log named by the environment, if any.
    KeyTrace();
    ~KeyTrace();
    KeyTrace(const KeyTrace&) = delete;
    KeyTrace& operator=(const KeyTrace&) = delete;

    bool enabled() const { return file_ != nullptr; }
    // keys typed by one window event.
    void taken(int keys, uint32_t eventMs);
    // The game is looking at the keyboard now: every key taken so far is seen.
    void seen();

    static int64_t monotonicNanos();

private:
    struct Pending {
        uint32_t eventMs;
        int64_t takenNs;
    };
    std::FILE* file_ = nullptr;
    std::vector<Pending> pending_;
};

}  // namespace zm
