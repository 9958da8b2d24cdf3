#include "platform/net/net_trace.h"

#include <cstdlib>
#include <ctime>

namespace zm::net {

NetTrace::NetTrace() {
    const char* name = std::getenv("ZORBLEMUNK_TRACE_NET");
    if (name && *name) file_ = std::fopen(name, "w");
}

NetTrace::~NetTrace() {
    if (file_) std::fclose(file_);
}

void NetTrace::line(const char* event, long long a, long long b) {
    if (!file_) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long ns = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    std::lock_guard lock(mutex_);
    if (b >= 0) {
        std::fprintf(file_, "%lld %s %lld %lld\n", ns, event, a, b);
    } else if (a >= 0) {
        std::fprintf(file_, "%lld %s %lld\n", ns, event, a);
    } else {
        std::fprintf(file_, "%lld %s\n", ns, event);
    }
    std::fflush(file_);
}

}  // namespace zm::net
