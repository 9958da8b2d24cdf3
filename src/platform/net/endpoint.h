#pragma once
// One side's ENet plumbing, the same for the host and the guest: the library started, a socket
// of one channel with compression, the network thread's wake-up, the reliable send (counting
// what ENet still holds), the time-outs of a peer in the game, and the goodbye.
#include <cstddef>
#include <enet/enet.h>
#include <string>
#include <vector>

#include "platform/net/net_wait.h"
#include "platform/net/wire.h"

namespace zm::net {

// The network thread looks after ENet's own timers (resends, pings) at least this often.
inline constexpr int kServiceMs = 10;
// The most the host lets a guest leave unacknowledged before it drops it, and so the most a
// guest's ENet holds for it unread.
inline constexpr size_t kMostBytesInFlight = 8 * 1024 * 1024;

// Starts ENet and the random numbers of the handshake; false, with the reason in error, when
// either cannot start.
bool startNetwork(std::string& error);

class Endpoint {
public:
    Endpoint() = default;
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    // Opens the socket for this many peers: on address to listen there, or on a port the system
    // chooses (nullptr) to call a host. No packet longer than the longest message goes out or is
    // gathered from its fragments. False when there is no socket to be had.
    bool open(const ENetAddress* address, size_t peers);
    // Calls the host at address; nothing when ENet has no room for the call.
    ENetPeer* connect(const ENetAddress& address);
    ENetHost* host() const { return host_; }

    // Whether the network thread can be woken: without, it cannot serve.
    bool canWake() const { return waker_.ok(); }
    // Any thread: ends the network thread's wait.
    void wake() { waker_.wake(); }
    // Network thread: waits for a datagram or a wake, at most timeoutMs.
    void wait(int timeoutMs) { waker_.wait(host_, timeoutMs); }

    // Sends the bytes to the peer, reliably and in order. A packet ENet will not take is dropped.
    void send(ENetPeer* peer, const Bytes& bytes);
    // The bytes sent that ENet still holds: not yet acknowledged, or not yet let go of; of all
    // peers, or of one.
    size_t bytesInFlight() const { return bytesInFlight_; }
    size_t bytesInFlight(const ENetPeer* peer) const;

    // Tells the peer why we leave, and waits a moment for it to hear.
    void sayGoodbye(ENetPeer* peer, Leaving why) { net::sayGoodbye(host_, peer, why); }

    // A peer in the game that answers nothing for a few seconds has gone.
    static void timeOutWhenSilent(ENetPeer* peer);

private:
    // What one of ENet's peers holds of ours. ENet lets go of a peer's packets when it resets
    // the peer, before the peer is used again.
    struct Held {
        Endpoint* end;
        size_t bytes = 0;
    };
    static void released(ENetPacket* packet);

    ENetHost* host_ = nullptr;
    Waker waker_;
    size_t bytesInFlight_ = 0;
    std::vector<Held> held_;  // one for each of ENet's peers, by its place
};

}  // namespace zm::net
