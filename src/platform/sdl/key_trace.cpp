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
    std::fprintf(file_, "# sdl_event_ms taken_ns seen_ns\n");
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

void KeyTrace::taken(int keys, uint32_t eventMs) {
    if (!file_) return;
    int64_t now = monotonicNanos();
    for (int i = 0; i < keys; ++i) pending_.push_back({eventMs, now});
}

void KeyTrace::seen() {
    if (!file_ || pending_.empty()) return;
    int64_t now = monotonicNanos();
    for (const Pending& p : pending_) {
        std::fprintf(file_, "%u %lld %lld\n", p.eventMs, static_cast<long long>(p.takenNs), static_cast<long long>(now));
    }
    std::fflush(file_);
    pending_.clear();
}

}  // namespace zm
