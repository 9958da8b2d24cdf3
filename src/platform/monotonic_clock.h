#pragma once
// The machine's monotonic clock (CLOCK_MONOTONIC, shared by every process of the machine): what
// the window paces its frames and delays by, and what the measuring logs stamp their lines with.
#include <cstdint>

namespace zm {

// Nanoseconds on the monotonic clock.
int64_t monotonicNanos();

}  // namespace zm
