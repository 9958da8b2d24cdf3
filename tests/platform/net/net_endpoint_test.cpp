// The plumbing both sides of online play stand on: what a side sends counts as in flight until
// the far side has it (the host sends away a guest that falls too far behind by it), nothing
// longer than the game's longest message is gathered, and the game's title and wake-up, which
// each new title rings.
#include <chrono>
#include <enet/enet.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/endpoint.h"
#include "platform/net/title_and_wake.h"

namespace zm::net {
namespace {

using namespace std::chrono_literals;

// The deadline only catches a hang, as in the sessions' tests.
constexpr auto kHang = 180s;

// Serves both ends, throwing away what they receive, until done holds or the deadline passes.
bool serveUntil(Endpoint& a, Endpoint& b, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kHang;
    ENetEvent event;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (Endpoint* side : {&a, &b}) {
            while (enet_host_service(side->host(), &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Asks until it holds; the deadline only catches a hang.
bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kHang;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

ENetPeer* connectedPeerOf(Endpoint& side) {
    ENetHost* host = side.host();
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED) return &host->peers[i];
    }
    return nullptr;
}

ENetAddress loopback(uint16_t port) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    return address;
}

TEST(NetEndpoint, WhatIsSentCountsInFlightUntilTheFarSideHasIt) {
    std::string error;
    ASSERT_TRUE(startNetwork(error)) << error;
    Endpoint host;
    Endpoint guest;
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ASSERT_TRUE(host.open(&any, 2));
    ASSERT_TRUE(guest.open(nullptr, 1));
    ENetAddress bound{};
    ASSERT_EQ(enet_socket_get_address(host.host()->socket, &bound), 0);
    ENetPeer* toHost = guest.connect(loopback(bound.port));
    ASSERT_TRUE(toHost);
    ENetPeer* toGuest = nullptr;
    ASSERT_TRUE(serveUntil(host, guest, [&] {
        return toHost->state == ENET_PEER_STATE_CONNECTED && (toGuest = connectedPeerOf(host)) != nullptr;
    }));

    host.send(toGuest, Bytes(1000, 7));
    host.send(toGuest, Bytes(24, 1));
    EXPECT_EQ(host.bytesInFlight(), 1024u);
    // A peer still calling takes nothing: that packet neither counts nor takes off what is in flight.
    ENetPeer* calling = host.connect(loopback(9));
    ASSERT_TRUE(calling);
    host.send(calling, Bytes(500, 2));
    EXPECT_EQ(host.bytesInFlight(), 1024u);
    EXPECT_TRUE(serveUntil(host, guest, [&] { return host.bytesInFlight() == 0; })) << host.bytesInFlight();

    guest.send(toHost, Bytes(30, 3));
    EXPECT_EQ(guest.bytesInFlight(), 30u);
    // Both ends go with that still unacknowledged: ENet lets go of it as the guest's end goes.
}

// A caller's message longer than any of the game's is not gathered: ENet sets nothing aside for
// it (its own limit of 32 MB would hold that much for each caller before it says a word). The
// same caller's next call is the mark that the host has read what came before it.
TEST(NetEndpoint, AMessageLongerThanTheGamesLongestIsNotGathered) {
    struct Case {
        const char* what;
        size_t bytes;
        bool gathered;
    };
    const Case cases[] = {
        {"the longest message", kLargestMessage, true},
        {"one byte longer", kLargestMessage + 1, false},
        {"30 MB", 30 * 1024 * 1024, false},
    };
    std::string error;
    ASSERT_TRUE(startNetwork(error)) << error;
    for (const Case& c : cases) {
        Endpoint host;
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        ASSERT_TRUE(host.open(&any, 2));
        ENetAddress bound{};
        ASSERT_EQ(enet_socket_get_address(host.host()->socket, &bound), 0);
        // A caller of ENet's own limits.
        ENetHost* caller = enet_host_create(nullptr, 2, 1, 0, 0);
        ASSERT_TRUE(caller);
        enet_host_compress_with_range_coder(caller);
        const ENetAddress to = loopback(bound.port);
        ENetPeer* sending = enet_host_connect(caller, &to, 1, 0);
        ENetEvent event;
        ASSERT_TRUE(waitFor([&] {
            enet_host_service(caller, &event, 0);
            enet_host_service(host.host(), &event, 0);
            return sending->state == ENET_PEER_STATE_CONNECTED && connectedPeerOf(host);
        })) << c.what;
        ENetPeer* atHost = connectedPeerOf(host);
        Bytes message(c.bytes, 1);
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        ASSERT_EQ(enet_peer_send(sending, 0, packet), 0) << c.what;
        enet_host_flush(caller);
        ASSERT_TRUE(enet_host_connect(caller, &to, 1, 0)) << c.what;
        enet_host_flush(caller);
        ASSERT_TRUE(waitFor([&] {
            while (enet_host_service(host.host(), &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
            for (size_t i = 0; i < host.host()->peerCount; ++i) {
                const ENetPeer& peer = host.host()->peers[i];
                if (&peer != atHost && peer.state != ENET_PEER_STATE_DISCONNECTED) return true;
            }
            return false;
        })) << c.what;
        EXPECT_EQ(atHost->totalWaitingData > 0, c.gathered) << c.what << ": " << atHost->totalWaitingData;
        enet_host_destroy(caller);
    }
}

TEST(NetTitleAndWake, TheFirstTitleWaitsWithoutAWakeAndEachNewOneWakesTheGame) {
    TitleAndWake notice("first");
    int wakes = 0;
    notice.setWake([&] { ++wakes; });
    EXPECT_EQ(notice.takeTitle(), "first");
    EXPECT_EQ(notice.takeTitle(), std::nullopt) << "a title is taken once";
    EXPECT_EQ(wakes, 0);

    notice.setTitle("second");
    notice.setTitle("third");
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(notice.takeTitle(), "third") << "the latest title is the one shown";

    notice.setWake(nullptr);  // the window is closing
    notice.setTitle("fourth");
    notice.wake();
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(notice.takeTitle(), "fourth");
}

}  // namespace
}  // namespace zm::net
