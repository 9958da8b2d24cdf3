/*
 * Takes apart text given as a port or as HOST[:PORT]; text that fails a check gives nullopt, and
 * the host's name is not looked up here.
 */
#include "platform/net/address.h"

#include <algorithm>
#include <cctype>

namespace zm::net {

std::optional<uint16_t> parsePort(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    // With one to five digits the value is 99999 at most, so stoul cannot throw.
    unsigned long port = std::stoul(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

std::optional<HostAddress> parseHostAddress(const std::string& text, uint16_t defaultPort) {
    HostAddress address{text, defaultPort};
    // The split is at the last colon: "a:b:7000" leaves "a:b" as the host, which the character
    // check below refuses, and "a:" fails on its empty port.
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        std::optional<uint16_t> port = parsePort(text.substr(colon + 1));
        if (!port) return std::nullopt;
        address.host = text.substr(0, colon);
        address.port = *port;
    }
    auto nameChar = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; };
    if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), nameChar)) return std::nullopt;
    return address;
}

}  // namespace zm::net
