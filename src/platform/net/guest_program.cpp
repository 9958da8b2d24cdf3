#include "platform/net/guest_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/net/screen_copy.h"
#include "platform/steering_keys.h"

namespace zm::net {

namespace {

// Waits this long at most for the host between looks at the keyboard (headless).
constexpr int kHeadlessWaitMs = 20;

}  // namespace

TypedKey keyForHost(TypedKey typed, bool inPlay) {
    if (!inPlay || typed.ch == 0) return typed;
    for (int d = 0; d < 4; ++d) {
        if (typed.ch == uint8_t(steeringCharacter(1, d))) return {uint8_t(steeringCharacter(2, d)), 0};
    }
    return typed;
}

void runGuest(Platform& platform, GuestSession& session, bool followHostClock) {
    int64_t clock = 0;
    std::vector<TypedKey> typed;
    for (;;) {
        if (followHostClock) session.waitForUpdate(kHeadlessWaitMs);
        while (std::optional<Update> update = session.takeUpdate()) {
            // The clock first: what the script does before this moment sees the screen as it was.
            const auto hostMs = static_cast<int64_t>(update->gameMs);
            if (followHostClock && hostMs > clock) {
                platform.delay(static_cast<int>(std::min<int64_t>(hostMs - clock, 1 << 30)));
                clock = hostMs;
            }
            applyChanges(platform, update->changes);
            session.applied(update->gameMs);
        }
        if (std::optional<SessionEnd> end = session.ended()) {
            std::fprintf(stderr, "zorblemunk: %s\n", end->message.c_str());
            std::fflush(stderr);
            platform.noSound();
            platform.setDisplayMode(kTextMode);
            platform.exitProcess(end->status);
        }
        // A headless clock only moves with the host's; this also tells the platform that the
        // program is busy, so that it does not take the loop for one waiting for a key.
        if (followHostClock) platform.delay(0);
        typed.clear();
        while (platform.keyPressed()) {
            TypedKey k{platform.readKey(), 0};
            if (k.ch == 0) k.code = platform.readKey();
            if (k.ch == 0 && k.code == 0) continue;  // no key at all: nothing to send
            typed.push_back(keyForHost(k, platform.inGraphicsMode()));
        }
        if (!typed.empty()) session.sendKeys(typed);
    }
}

}  // namespace zm::net
