/*
 * Appends timestamped events to a trace file; the time is read before the lock, so waiting for
 * another thread does not delay it, though lines may land out of order.
 */
#include "platform/net/net_trace.h"

#include "platform/monotonic_clock.h"

namespace zm::net {

NetTrace::NetTrace() : file_("ZORBLEMUNK_TRACE_NET", nullptr) {}

void NetTrace::line(const char* event, long long a, long long b) {
    if (!file_.enabled()) return;
    const long long ns = monotonicNanos();
    std::lock_guard lock(mutex_);
    if (b >= 0) {
        file_.line("%lld %s %lld %lld", ns, event, a, b);
    } else if (a >= 0) {
        file_.line("%lld %s %lld", ns, event, a);
    } else {
        file_.line("%lld %s", ns, event);
    }
}

}  // namespace zm::net
