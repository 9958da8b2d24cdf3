#pragma once
// The network thread's wait: until a datagram comes in, the game thread wakes it, or the
// time is up, whichever is first, so that it neither spins nor keeps anything waiting.
#include <enet/enet.h>

namespace zm::net {

class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Any thread.
    void wake();
    // Network thread: waits for the host's socket or a wake, at most timeoutMs.
    void wait(ENetHost* host, int timeoutMs);

private:
    int fd_ = -1;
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

}  // namespace zm::net
