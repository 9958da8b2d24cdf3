#include "platform/net/guest_session.h"

#include <algorithm>
#include <chrono>
#include <enet/enet.h>
#include <span>
#include <string>
#include <utility>

#include "platform/net/endpoint.h"
#include "platform/net/join_proof.h"

namespace zm::net {

namespace {

// Each step of joining waits this long for the host at most.
constexpr enet_uint32 kStepMs = 5000;

std::string hostAndPort(const HostAddress& host) { return host.host + ":" + std::to_string(host.port); }

// The host's last word of the handshake: we are in.
struct Joined {};
std::optional<Joined> decodeJoined(std::span<const uint8_t> message) {
    if (typeOf(message) != MessageType::joined || message.size() != 1) return std::nullopt;
    return Joined{};
}

// A join that did not get in: why, for the player, and no session.
std::unique_ptr<GuestSession> notIn(std::string& error, std::string why) {
    error = std::move(why);
    return nullptr;
}

}  // namespace

struct GuestSession::Net {
    explicit Net(const HostAddress& host) : where(hostAndPort(host)) {}

    ~Net() {
        // A join that failed half-way, or a goodbye not yet acknowledged: the host is told at once,
        // or its seat for the caller would stay taken until ENet gives up on us.
        if (peer) enet_peer_disconnect_now(peer, static_cast<enet_uint32>(Leaving::guestLeft));
    }

    void send(const Bytes& bytes) { end.send(peer, bytes); }

    // The next message from the host within ms, or nothing (with why in error) when none came.
    std::optional<Bytes> receive(enet_uint32 ms, std::string& error) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ENetEvent event;
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            int got = serveFor(end.host(), event, static_cast<enet_uint32>(left.count()));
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

    // One step of the handshake: the message, and the host's reply read with decode. Nothing,
    // with why in error, when no reply came, the host refused us or the reply is not this game's.
    template <class Reply>
    std::optional<Reply> ask(const Bytes& message, std::optional<Reply> (*decode)(std::span<const uint8_t>),
                             std::string& error) {
        send(message);
        std::optional<Bytes> reply = receive(kStepMs, error);
        if (!reply) return std::nullopt;
        if (typeOf(*reply) == MessageType::refused) {
            std::optional<Refused> refused = decodeRefused(*reply);
            error = "the host refused us: " + (refused ? printable(refused->reason) : std::string("no reason given"));
            return std::nullopt;
        }
        std::optional<Reply> decoded = decode(*reply);
        if (!decoded) error = "the host at " + where + " does not speak this game's protocol";
        return decoded;
    }

    const std::string where;
    Endpoint end;
    ENetPeer* peer = nullptr;
};

std::unique_ptr<GuestSession> GuestSession::join(const GuestConfig& config, std::string& error) {
    if (!startNetwork(error)) return nullptr;
    auto net = std::make_unique<Net>(config.host);
    if (!net->end.open(nullptr, 1) || !net->end.canWake()) return notIn(error, "cannot open a UDP socket");
    ENetAddress address{};
    address.port = config.host.port;
    if (enet_address_set_host(&address, config.host.host.c_str()) != 0) {
        return notIn(error, "cannot find the host " + config.host.host);
    }
    net->peer = net->end.connect(address);
    ENetEvent event;
    if (!net->peer || serveFor(net->end.host(), event, kStepMs) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
        return notIn(error, "no game is hosted at " + net->where + " (or its UDP port is closed)");
    }

    Hello hello;
    hello.version = config.version;
    hello.nonce = randomNonce();
    std::optional<Challenge> challenge = net->ask(encode(hello), decodeChallenge, error);
    if (!challenge) return nullptr;
    if (challenge->protocol != kProtocolVersion || challenge->version != config.version) {
        return notIn(error, "the host runs zorblemunk " + printable(challenge->version) + " (protocol " +
                                std::to_string(challenge->protocol) + "), this is " + config.version + " (protocol " +
                                std::to_string(kProtocolVersion) + "): both sides need the same version");
    }
    if (challenge->passwordRequired && config.password.empty()) {
        return notIn(error, "the host asks for a password: join with --password WORD");
    }
    Answer answer;
    if (challenge->passwordRequired) answer.proof = joinProof(config.password, challenge->nonce, hello.nonce);
    if (!net->ask(encode(answer), decodeJoined, error)) return nullptr;
    Endpoint::timeOutWhenSilent(net->peer);

    auto session = std::unique_ptr<GuestSession>(new GuestSession(config, std::move(net)));
    if (challenge->passwordRequired) {
        session->signKeys_ = true;
        session->keysKey_ = sessionKey(config.password, challenge->nonce, hello.nonce);
    }
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
}

GuestSession::GuestSession(const GuestConfig& config, std::unique_ptr<Net> net)
    : where_(hostAndPort(config.host)), net_(std::move(net)), notice_("ZORBLEMUNK - guest at " + where_) {}

GuestSession::~GuestSession() {
    stopping_ = true;
    net_->end.wake();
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

void GuestSession::sendKeys(const std::vector<TypedKey>& keys) {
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
    net_->end.wake();
}

std::optional<SessionEnd> GuestSession::ended() {
    std::lock_guard lock(mutex_);
    // Updates that came before the end are shown first.
    if (!inbox_.empty()) return std::nullopt;
    return end_;
}

void GuestSession::finish(SessionEnd end) {
    {
        std::lock_guard lock(mutex_);
        if (!end_) end_ = std::move(end);
    }
    arrived_.notify_all();
    notice_.wake();
}

void GuestSession::run() {
    Net& net = *net_;
    while (!stopping_ && !ended()) {
        net.end.wait(kServiceMs);
        std::vector<Bytes> out;
        {
            std::lock_guard lock(mutex_);
            out.swap(outbox_);
        }
        if (net.peer) {
            for (const Bytes& b : out) net.send(b);
        }
        ENetEvent event;
        while (net.peer && enet_host_service(net.end.host(), &event, 0) > 0) {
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
                {
                    std::lock_guard lock(mutex_);
                    inbox_.push_back(std::move(*update));
                }
                arrived_.notify_all();
                notice_.wake();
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
        if (net.peer) enet_host_flush(net.end.host());
    }
    // Leaving: tell the host.
    if (net.peer) net.end.sayGoodbye(net.peer, Leaving::guestLeft);
}

}  // namespace zm::net
