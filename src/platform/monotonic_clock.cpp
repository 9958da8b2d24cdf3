/*
 * Joins seconds and nanoseconds into one count, widened to 64 bits before multiplying.
 */
#include "platform/monotonic_clock.h"

#include <ctime>

namespace zm {

int64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace zm
