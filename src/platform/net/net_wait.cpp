/*
 * Keeps an ENet host served while a thread waits, either for one event or for peers to acknowledge
 * a disconnect, against a steady-clock deadline that changes of the system time do not move.
 */
#include "platform/net/net_wait.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace zm::net {

namespace {

// The longest single wait of serveFor and of the goodbye.
constexpr enet_uint32 kSliceMs = 10;
// How long a goodbye waits for its acknowledgement at most.
constexpr auto kGoodbyeTime = std::chrono::milliseconds(300);

}  // namespace

int serveFor(ENetHost* host, ENetEvent& event, enet_uint32 ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Less than a whole millisecond left counts as none, so ms = 0 returns without serving the
        // host.
        if (left.count() <= 0) return 0;
        const int got = enet_host_service(host, &event, std::min(kSliceMs, static_cast<enet_uint32>(left.count())));
        if (got != 0) return got;
    }
}

void sayGoodbye(ENetHost* host, ENetPeer* peer, Leaving why) { sayGoodbye(host, std::vector<ENetPeer*>{peer}, why); }

void sayGoodbye(ENetHost* host, std::vector<ENetPeer*> peers, Leaving why) {
    if (peers.empty()) return;
    for (ENetPeer* peer : peers) enet_peer_disconnect(peer, static_cast<enet_uint32>(why));
    const auto end = std::chrono::steady_clock::now() + kGoodbyeTime;
    ENetEvent event;
    do {  // the first service sends the messages
        const int got = enet_host_service(host, &event, kSliceMs);
        if (got < 0) return;
        // A peer that times out raises this event too, so it is not waited for any longer.
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) std::erase(peers, event.peer);
        // ENet hands a received packet over to whoever services the host, so it would leak if not
        // destroyed here.
        if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    } while (!peers.empty() && std::chrono::steady_clock::now() < end);
}

}  // namespace zm::net
