#pragma once
// Where a guest finds its host: HOST[:PORT], a name or an IPv4 address, the port 1..65535.
#include <cstdint>
#include <optional>
#include <string>

namespace zm::net {

struct HostAddress {
    std::string host;
    uint16_t port = 0;
};

// The host and port of text, the default port when none is given; nothing when it is not an address.
std::optional<HostAddress> parseHostAddress(const std::string& text, uint16_t defaultPort);
// A port given alone: 1..65535.
std::optional<uint16_t> parsePort(const std::string& text);

}  // namespace zm::net
