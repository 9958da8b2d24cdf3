#pragma once
// The network thread's waits: until a datagram comes in, the game thread wakes it, or the
// time is up, whichever is first, so that it neither spins nor keeps anything waiting; a wait
// for the far side that keeps ENet resending; and the goodbye with the reason for leaving, to
// one peer or several.
#include <enet/enet.h>
#include <vector>

namespace zm::net {

class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool ok() const { return fd_ != ENET_SOCKET_NULL; }
    // Any thread.
    void wake();
    // Network thread: waits for the host's socket or a wake, at most timeoutMs.
    void wait(ENetHost* host, int timeoutMs);

private:
    // An eventfd; on Windows, a UDP socket of its own on the loopback that a wake sends a byte to.
    ENetSocket fd_ = ENET_SOCKET_NULL;
};

// The reasons sent with a disconnect.
enum class Leaving : enet_uint32 {
    unknown = 0,
    guestLeft = 1,
    hostQuit = 2,
    refused = 3,
    badMessage = 4,
    fellBehind = 5,
};

// Serves the host until an event comes or ms have passed, in short waits: ENet sends again what
// was lost only while it is served, so a single long wait would leave a lost datagram (the first
// connect, say, before the host listens) unsent to its end. 1 with the event, 0 when the time is
// up, -1 on an error.
int serveFor(ENetHost* host, ENetEvent& event, enet_uint32 ms);

// Disconnects from the peer with the reason, and serves the host until the peer acknowledges it
// or a moment has passed. The message goes out however late this thread runs.
void sayGoodbye(ENetHost* host, ENetPeer* peer, Leaving why);
// The same to each of the peers at once, until each has acknowledged it or the moment has passed.
void sayGoodbye(ENetHost* host, std::vector<ENetPeer*> peers, Leaving why);

}  // namespace zm::net
