#include "platform/net/endpoint.h"

#include <algorithm>

#include "platform/net/join_proof.h"

namespace zm::net {

namespace {

// Everything goes on one channel, in order.
constexpr size_t kChannels = 1;
// A peer in the game that answers nothing for this long (ms) has gone.
constexpr enet_uint32 kTimeoutMinMs = 3000;
constexpr enet_uint32 kTimeoutMaxMs = 8000;

}  // namespace

bool startNetwork(std::string& error) {
    if (enet_initialize() != 0 || !startCrypto()) {
        error = "cannot start the network library";
        return false;
    }
    return true;
}

Endpoint::~Endpoint() {
    // Destroying the host lets go of every packet, which released() counts off.
    if (host_) enet_host_destroy(host_);
}

bool Endpoint::open(const ENetAddress* address, size_t peers) {
    host_ = enet_host_create(address, peers, kChannels, 0, 0);
    if (!host_) return false;
    held_.assign(host_->peerCount, Held{this});
    // ENet's own limit is 32 MB, which a caller could make it set aside before saying a word.
    host_->maximumPacketSize = kLargestMessage;
    enet_host_compress_with_range_coder(host_);
    return true;
}

ENetPeer* Endpoint::connect(const ENetAddress& address) { return enet_host_connect(host_, &address, kChannels, 0); }

void Endpoint::released(ENetPacket* packet) {
    auto* held = static_cast<Held*>(packet->userData);
    if (!held) return;
    held->bytes -= std::min(held->bytes, packet->dataLength);
    held->end->bytesInFlight_ -= std::min(held->end->bytesInFlight_, packet->dataLength);
}

size_t Endpoint::bytesInFlight(const ENetPeer* peer) const {
    const auto place = static_cast<size_t>(peer - host_->peers);
    return place < held_.size() ? held_[place].bytes : 0;
}

void Endpoint::send(ENetPeer* peer, const Bytes& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    Held& held = held_[static_cast<size_t>(peer - host_->peers)];
    packet->userData = &held;
    packet->freeCallback = released;
    held.bytes += bytes.size();
    bytesInFlight_ += bytes.size();
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void Endpoint::timeOutWhenSilent(ENetPeer* peer) { enet_peer_timeout(peer, 0, kTimeoutMinMs, kTimeoutMaxMs); }

}  // namespace zm::net
