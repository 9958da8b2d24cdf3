#pragma once
// Where a guest finds its host: HOST[:PORT], a name or an IPv4 address, or an IPv6 address
// alone or in brackets before its port ([::1]:4000); the port 1..65535.
#include <cstdint>
#include <optional>
#include <string>

namespace zm::net {

// How long a guest keeps calling a host that does not answer, by default.
inline constexpr int kDefaultJoinWaitSeconds = 10;

struct HostAddress {
    std::string host;  // a name, or an address without brackets
    uint16_t port = 0;
};

// The host and port of text, the default port when none is given; nothing when it is not an address.
std::optional<HostAddress> parseHostAddress(const std::string& text, uint16_t defaultPort);
// A port given alone: 1..65535.
std::optional<uint16_t> parsePort(const std::string& text);
// Whether host is an IPv6 address (without brackets).
bool isIPv6Literal(const std::string& host);

}  // namespace zm::net
