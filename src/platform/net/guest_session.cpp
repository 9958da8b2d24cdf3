#include "platform/net/guest_session.h"

#include <chrono>
#include <enet/enet.h>

#include "platform/net/join_proof.h"
#include "platform/net/net_wait.h"

namespace zm::net {

namespace {

constexpr int kServiceMs = 10;
// Each step of joining waits this long for the host at most.
constexpr enet_uint32 kStepMs = 5000;
constexpr enet_uint32 kTimeoutMinMs = 3000;
constexpr enet_uint32 kTimeoutMaxMs = 8000;

}  // namespace

struct GuestSession::Net {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    Waker waker;

    ~Net() {
        // A join that failed half-way, or a goodbye not yet acknowledged: the host is told at once,
        // or its seat for the caller would stay taken until ENet gives up on us.
        if (peer) enet_peer_disconnect_now(peer, static_cast<enet_uint32>(Leaving::guestLeft));
        if (host) enet_host_destroy(host);
    }

    void send(const Bytes& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    }

    // The next message from the host within ms, or nothing (with why in error) when none came.
    std::optional<Bytes> receive(enet_uint32 ms, std::string& error) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ENetEvent event;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            int got = serveFor(host, event, static_cast<enet_uint32>(left.count()));
            if (got <= 0) break;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                Bytes bytes(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                return bytes;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                error = "the host closed the connection";
                peer = nullptr;
                return std::nullopt;
            }
        }
        error = "no answer from the host";
        return std::nullopt;
    }
};

std::unique_ptr<GuestSession> GuestSession::join(const GuestConfig& config, std::string& error) {
    const std::string where = config.host.host + ":" + std::to_string(config.host.port);
    if (enet_initialize() != 0 || !startCrypto()) {
        error = "cannot start the network library";
        return nullptr;
    }
    auto net = std::make_unique<Net>();
    net->host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!net->host || !net->waker.ok()) {
        error = "cannot open a UDP socket";
        return nullptr;
    }
    enet_host_compress_with_range_coder(net->host);
    ENetAddress address{};
    address.port = config.host.port;
    if (enet_address_set_host(&address, config.host.host.c_str()) != 0) {
        error = "cannot find the host " + config.host.host;
        return nullptr;
    }
    net->peer = enet_host_connect(net->host, &address, 1, 0);
    ENetEvent event;
    if (!net->peer || serveFor(net->host, event, kStepMs) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
        error = "no game is hosted at " + where + " (or its UDP port is closed)";
        return nullptr;
    }

    Hello hello;
    hello.version = config.version;
    hello.nonce = randomNonce();
    net->send(encode(hello));
    std::optional<Bytes> reply = net->receive(kStepMs, error);
    if (!reply) return nullptr;
    if (typeOf(*reply) == MessageType::refused) {
        std::optional<Refused> refused = decodeRefused(*reply);
        error = "the host refused us: " + (refused ? printable(refused->reason) : std::string("no reason given"));
        return nullptr;
    }
    std::optional<Challenge> challenge = decodeChallenge(*reply);
    if (!challenge) {
        error = "the host at " + where + " does not speak this game's protocol";
        return nullptr;
    }
    if (challenge->protocol != kProtocolVersion || challenge->version != config.version) {
        error = "the host runs zorblemunk " + printable(challenge->version) + " (protocol " +
                std::to_string(challenge->protocol) + "), this is " + config.version + " (protocol " +
                std::to_string(kProtocolVersion) + "): both sides need the same version";
        return nullptr;
    }
    if (challenge->passwordRequired && config.password.empty()) {
        error = "the host asks for a password: join with --password WORD";
        return nullptr;
    }
    Answer answer;
    if (challenge->passwordRequired) answer.proof = joinProof(config.password, challenge->nonce, hello.nonce);
    net->send(encode(answer));
    reply = net->receive(kStepMs, error);
    if (!reply) return nullptr;
    if (typeOf(*reply) == MessageType::refused) {
        std::optional<Refused> refused = decodeRefused(*reply);
        error = "the host refused us: " + (refused ? printable(refused->reason) : std::string("no reason given"));
        return nullptr;
    }
    if (typeOf(*reply) != MessageType::joined || reply->size() != 1) {
        error = "the host at " + where + " does not speak this game's protocol";
        return nullptr;
    }
    enet_peer_timeout(net->peer, 0, kTimeoutMinMs, kTimeoutMaxMs);

    auto session = std::unique_ptr<GuestSession>(new GuestSession(config, std::move(net)));
    if (challenge->passwordRequired) {
        session->signKeys_ = true;
        session->keysKey_ = sessionKey(config.password, challenge->nonce, hello.nonce);
    }
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
}

GuestSession::GuestSession(const GuestConfig& config, std::unique_ptr<Net> net)
    : where_(config.host.host + ":" + std::to_string(config.host.port)), net_(std::move(net)) {
    title_ = "ZORBLEMUNK - guest at " + where_;
}

GuestSession::~GuestSession() {
    stopping_ = true;
    net_->waker.wake();
    if (thread_.joinable()) thread_.join();
}

std::optional<Update> GuestSession::takeUpdate() {
    std::lock_guard lock(mutex_);
    if (inbox_.empty()) return std::nullopt;
    Update u = std::move(inbox_.front());
    inbox_.pop_front();
    return u;
}

void GuestSession::waitForUpdate(int timeoutMs) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !inbox_.empty() || end_; });
}

void GuestSession::sendKeys(const std::vector<LinkKey>& keys) {
    for (size_t first = 0; first < keys.size(); first += kMaxKeysPerMessage) {
        Keys m;
        m.sequence = sequence_++;
        m.keys.assign(keys.begin() + static_cast<std::ptrdiff_t>(first),
                      keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), first + kMaxKeysPerMessage)));
        if (signKeys_) m.mac = keysMac(keysKey_, m);
        trace_.line("keys-sent", m.sequence, static_cast<long long>(m.keys.size()));
        std::lock_guard lock(mutex_);
        outbox_.push_back(encode(m));
    }
    net_->waker.wake();
}

std::optional<SessionEnd> GuestSession::ended() {
    std::lock_guard lock(mutex_);
    // Updates that came before the end are shown first.
    if (!inbox_.empty()) return std::nullopt;
    return end_;
}

void GuestSession::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wakeGame_ = std::move(wake);
}

std::optional<std::string> GuestSession::takeTitle() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> title;
    title.swap(title_);
    return title;
}

void GuestSession::finish(SessionEnd end) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (!end_) end_ = std::move(end);
        wake = wakeGame_;
    }
    arrived_.notify_all();
    if (wake) wake();
}

void GuestSession::run() {
    Net& net = *net_;
    while (!stopping_ && !ended()) {
        net.waker.wait(net.host, kServiceMs);
        std::vector<Bytes> out;
        {
            std::lock_guard lock(mutex_);
            out.swap(outbox_);
        }
        if (net.peer) {
            for (const Bytes& b : out) net.send(b);
        }
        ENetEvent event;
        while (net.peer && enet_host_service(net.host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::optional<Update> update = decodeUpdate({event.packet->data, event.packet->dataLength});
                if (update) {
                    trace_.line("update-in", static_cast<long long>(update->gameMs),
                                static_cast<long long>(event.packet->dataLength));
                }
                enet_packet_destroy(event.packet);
                if (!update) {
                    enet_peer_disconnect(net.peer, static_cast<enet_uint32>(Leaving::badMessage));
                    finish({"the host at " + where_ + " sent a message this game cannot show; we left",
                            kConnectionFailedStatus});
                    break;
                }
                std::function<void()> wake;
                {
                    std::lock_guard lock(mutex_);
                    inbox_.push_back(std::move(*update));
                    wake = wakeGame_;
                }
                arrived_.notify_all();
                if (wake) wake();
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                net.peer = nullptr;
                switch (static_cast<Leaving>(event.data)) {
                    case Leaving::hostQuit: finish({"the host ended the game", 0}); break;
                    case Leaving::fellBehind:
                        finish({"the host sent us away: this side fell too far behind", kConnectionFailedStatus});
                        break;
                    case Leaving::badMessage:
                        finish({"the host sent us away: it could not read a message of ours", kConnectionFailedStatus});
                        break;
                    default: finish({"lost the connection to the host at " + where_, kConnectionFailedStatus}); break;
                }
            }
        }
        if (net.peer) enet_host_flush(net.host);
    }
    // Leaving: tell the host.
    if (net.peer) sayGoodbye(net.host, net.peer, Leaving::guestLeft);
}

}  // namespace zm::net
