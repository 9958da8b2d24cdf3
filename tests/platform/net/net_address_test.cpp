// Where a guest finds its host: a name or an IPv4 address with or without a port, an IPv6
// address alone or in brackets before its port, and what is none of these.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/net/address.h"

namespace zm::net {
namespace {

TEST(NetAddress, HostAndPortAreReadOrTheTextRefused) {
    struct Case {
        const char* text;
        std::optional<HostAddress> read;  // nothing: not an address
    };
    const Case cases[] = {
        {"game.example.net", HostAddress{"game.example.net", 29711}},
        {"192.0.2.7:4000", HostAddress{"192.0.2.7", 4000}},
        {"::1", HostAddress{"::1", 29711}},
        {"2001:db8::7", HostAddress{"2001:db8::7", 29711}},
        {"[::1]:4000", HostAddress{"::1", 4000}},
        {"[2001:db8::7]", HostAddress{"2001:db8::7", 29711}},
        {"[::1]:", std::nullopt},
        {"[::1]4000", std::nullopt},
        {"[::1", std::nullopt},
        {"[game.example.net]:4000", std::nullopt},
        {"[192.0.2.7]:4000", std::nullopt},
        {"1:2:3", std::nullopt},
        {"host:", std::nullopt},
        {"host:65536", std::nullopt},
        {":4000", std::nullopt},
        {"a b", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<HostAddress> read = parseHostAddress(c.text, 29711);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
        if (!read) continue;
        EXPECT_EQ(read->host, c.read->host) << c.text;
        EXPECT_EQ(read->port, c.read->port) << c.text;
    }
}

}  // namespace
}  // namespace zm::net
