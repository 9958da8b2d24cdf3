/*
 * Pairs the time each key was taken with the time the game looked, holding keys in pending_ until
 * seen() writes them out.
 */
#include "platform/sdl/key_trace.h"

#include "platform/monotonic_clock.h"

namespace zm {

KeyTrace::KeyTrace() : file_("ZORBLEMUNK_TRACE_KEYS", "# sdl_event_ms taken_ns seen_ns key") {}

void KeyTrace::taken(uint8_t ch, uint8_t code, uint32_t eventMs) {
    if (file_.enabled()) pending_.push_back({eventMs, monotonicNanos(), ch, code});
}

void KeyTrace::seen() {
    if (!file_.enabled() || pending_.empty()) return;
    // One reading serves the whole batch, so keys that waited together share their seen_ns.
    int64_t now = monotonicNanos();
    for (const Pending& p : pending_) {
        file_.line("%u %lld %lld %s%u", p.eventMs, static_cast<long long>(p.takenNs), static_cast<long long>(now),
                   p.ch == 0 ? "0+" : "", p.ch == 0 ? p.code : p.ch);
    }
    pending_.clear();
}

}  // namespace zm
