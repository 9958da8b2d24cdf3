/*
 * Reads a typed host and optional port, refusing malformed text with nullopt instead of throwing.
 * The form is chosen by the text's shape: a leading bracket, then more than one colon, then a
 * plain name or IPv4 address. Ports go through parsePort, and IPv6 forms must also pass
 * isIPv6Literal.
 */
#include "platform/net/address.h"

#include <algorithm>
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <cctype>

namespace zm::net {

std::optional<uint16_t> parsePort(const std::string& text) {
    // std::stoul throws without digits or on overflow; one to five digits, checked next, rule out
    // both.
    if (text.empty() || text.size() > 5) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    unsigned long port = std::stoul(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

bool isIPv6Literal(const std::string& host) {
    in6_addr ignored{};
    return inet_pton(AF_INET6, host.c_str(), &ignored) == 1;
}

std::optional<HostAddress> parseHostAddress(const std::string& text, uint16_t defaultPort) {
    HostAddress address{text, defaultPort};
    if (!text.empty() && text.front() == '[') {
        // [IPv6] or [IPv6]:PORT.
        const size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        address.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            // After [::1]:4000 the rest is ":4000"; a rest without a leading colon, or a colon
            // with no port, is refused.
            std::optional<uint16_t> port = rest.front() == ':' ? parsePort(rest.substr(1)) : std::nullopt;
            if (!port) return std::nullopt;
            address.port = *port;
        }
        if (!isIPv6Literal(address.host)) return std::nullopt;
        return address;
    }
    // More than one colon: an IPv6 address alone, whose port is the default.
    if (std::count(text.begin(), text.end(), ':') > 1) {
        if (!isIPv6Literal(text)) return std::nullopt;
        return address;
    }
    // At most one colon remains here, so "host:4000" splits cleanly, while "host:" fails on its
    // empty port.
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        std::optional<uint16_t> port = parsePort(text.substr(colon + 1));
        if (!port) return std::nullopt;
        address.host = text.substr(0, colon);
        address.port = *port;
    }
    auto nameChar = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; };
    // Also refuses empty text and ":4000", which leave no host.
    if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), nameChar)) return std::nullopt;
    return address;
}

}  // namespace zm::net
