#include "platform/sdl/key_trace.h"

#include <cstdlib>
#include <ctime>

namespace zm {

KeyTrace::KeyTrace() {
    const char* path = std::getenv("ZORBLEMUNK_TRACE_KEYS");
    if (!path || !*path) return;
    file_ = std::fopen(path, "w");
    if (!file_) {
        std::perror(path);
        return;
    }
    std::fprintf(file_, "# sdl_event_ms taken_ns seen_ns key\n");
    std::fflush(file_);
}

KeyTrace::~KeyTrace() {
    if (file_) std::fclose(file_);
}

int64_t KeyTrace::monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void KeyTrace::taken(uint8_t ch, uint8_t code, uint32_t eventMs) {
    if (file_) pending_.push_back({eventMs, monotonicNanos(), ch, code});
}

void KeyTrace::seen() {
    if (!file_ || pending_.empty()) return;
    int64_t now = monotonicNanos();
    for (const Pending& p : pending_) {
        std::fprintf(file_, "%u %lld %lld ", p.eventMs, static_cast<long long>(p.takenNs), static_cast<long long>(now));
        if (p.ch == 0) {
            std::fprintf(file_, "0+%u\n", p.code);
        } else {
            std::fprintf(file_, "%u\n", p.ch);
        }
    }
    std::fflush(file_);
    pending_.clear();
}

}  // namespace zm
