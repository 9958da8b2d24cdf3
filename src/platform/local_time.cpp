/*
 * Splits the system's real-time clock into local hours, minutes, seconds and hundredths.
 */
#include "platform/local_time.h"

#include <algorithm>
#include <ctime>

namespace zm {

TimeOfDay localTimeOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
#ifdef _WIN32
    const std::time_t seconds = ts.tv_sec;
    localtime_s(&local, &seconds);
#else
    localtime_r(&ts.tv_sec, &local);
#endif
    // The division drops the remainder: 987654321 ns gives 98, so hundredths stay within 0 to 99.
    return {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
            static_cast<uint16_t>(std::min(local.tm_sec, 59)), static_cast<uint16_t>(ts.tv_nsec / 10000000)};
}

}  // namespace zm
