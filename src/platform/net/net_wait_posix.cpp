// The network thread's wake-up on POSIX: an eventfd polled beside the host's socket.
#include "platform/net/net_wait.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zm::net {

Waker::Waker() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
    if (fd_ >= 0) close(fd_);
}

void Waker::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

void Waker::wait(ENetHost* host, int timeoutMs) {
    pollfd fds[2] = {{host->socket, POLLIN, 0}, {fd_, POLLIN, 0}};
    poll(fds, 2, timeoutMs);
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
    }
}

}  // namespace zm::net
