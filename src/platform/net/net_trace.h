#pragma once
// A log of online play's traffic, for measuring its latency and bandwidth: set
// ZORBLEMUNK_TRACE_NET to a file name. One line per event, the time on the monotonic clock
// (CLOCK_MONOTONIC, shared by every process of the machine) in nanoseconds first:
//   <ns> keys-sent <sequence> <count>        the guest sent keys
//   <ns> keys-typed <count>                  the host put a guest's keys into the keyboard buffer
//   <ns> update-out <game_ms> <bytes>        the host queued an update of that game time
//   <ns> update-in <game_ms> <bytes>         the guest received it
//   <ns> update-applied <game_ms>            the guest carried it out on its screens (the window shows
//                                            them at its next frame)
//   <ns> wire <total_bytes>                  all the host has sent so far, headers and compression included
#include <mutex>

#include "platform/trace_file.h"

namespace zm::net {

class NetTrace {
public:
    // Opens the log named by the environment, if any.
    NetTrace();

    bool enabled() const { return file_.enabled(); }
    // Any thread: one line, the time, the event and up to two numbers (negative ones are left out).
    void line(const char* event, long long a = -1, long long b = -1);

private:
    TraceFile file_;
    std::mutex mutex_;
};

}  // namespace zm::net
