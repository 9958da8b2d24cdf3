// The network thread's wake-up on Windows, which has no eventfd: a UDP socket of the waker's own
// on the loopback, to which a wake sends one byte, waited for beside the host's socket.
#include "platform/net/net_wait.h"

namespace zm::net {

Waker::Waker() {
    fd_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (fd_ == ENET_SOCKET_NULL) return;
    ENetAddress loopback{};
    enet_address_set_host_ip(&loopback, "127.0.0.1");
    loopback.port = 0;
    if (enet_socket_bind(fd_, &loopback) != 0 || enet_socket_set_option(fd_, ENET_SOCKOPT_NONBLOCK, 1) != 0) {
        enet_socket_destroy(fd_);
        fd_ = ENET_SOCKET_NULL;
    }
}

Waker::~Waker() {
    if (fd_ != ENET_SOCKET_NULL) enet_socket_destroy(fd_);
}

void Waker::wake() {
    ENetAddress self{};
    if (enet_socket_get_address(fd_, &self) != 0) return;
    enet_address_set_host_ip(&self, "127.0.0.1");
    char one = 1;
    ENetBuffer buffer{};
    buffer.data = &one;
    buffer.dataLength = 1;
    (void)enet_socket_send(fd_, &self, &buffer, 1);
}

void Waker::wait(ENetHost* host, int timeoutMs) {
    ENetSocketSet readable;
    ENET_SOCKETSET_EMPTY(readable);
    ENET_SOCKETSET_ADD(readable, host->socket);
    ENET_SOCKETSET_ADD(readable, fd_);
    const ENetSocket highest = host->socket > fd_ ? host->socket : fd_;
    if (enet_socketset_select(highest, &readable, nullptr, static_cast<enet_uint32>(timeoutMs)) <= 0) return;
    if (!ENET_SOCKETSET_CHECK(readable, fd_)) return;
    char bytes[64];
    ENetBuffer buffer{};
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    while (enet_socket_receive(fd_, nullptr, &buffer, 1) > 0) {}
}

}  // namespace zm::net
