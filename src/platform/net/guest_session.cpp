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

using Clock = std::chrono::steady_clock;

// Each step of the handshake waits this long for the host at most.
constexpr enet_uint32 kStepMs = 5000;
// A call that has had no answer for this long is made again, rather than waiting out ENet's
// ever longer pauses between its resends, so that a host that starts listening late is found.
constexpr enet_uint32 kCallMs = 1000;

std::string hostAndPort(const HostAddress& host) {
    return host.host.find(':') == std::string::npos ? host.host + ":" + std::to_string(host.port)
                                                    : "[" + host.host + "]:" + std::to_string(host.port);
}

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

enet_uint32 msUntil(Clock::time_point end) {
    return static_cast<enet_uint32>(
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

}  // namespace

struct GuestSession::Net {
    explicit Net(const HostAddress& host) : where(hostAndPort(host)) {}

    ~Net() { hangUp(); }

    // A join that failed half-way, or a goodbye not yet acknowledged: the host is told at once,
    // or its slot for the caller would stay taken until it gives up on us.
    void hangUp() {
        if (peer) enet_peer_disconnect_now(peer, static_cast<enet_uint32>(Leaving::guestLeft));
        peer = nullptr;
    }

    void send(const Bytes& bytes) { end.send(peer, bytes); }

    // Calls the host until it answers, making the call again every kCallMs, until the end.
    bool call(const ENetAddress& address, Clock::time_point end) {
        do {
            hangUp();
            peer = this->end.connect(address);
            if (!peer) return false;
            ENetEvent event;
            const enet_uint32 ms = std::min(kCallMs, msUntil(end));
            const auto callEnd = Clock::now() + std::chrono::milliseconds(ms);
            while (serveFor(this->end.host(), event, msUntil(callEnd)) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) return true;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        } while (Clock::now() < end);
        return false;
    }

    // The next message from the host within ms, or nothing (with why in error) when none came.
    std::optional<Bytes> receive(enet_uint32 ms, std::string& error) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        ENetEvent event;
        for (;;) {
            const enet_uint32 left = msUntil(deadline);
            if (left == 0) break;
            int got = serveFor(end.host(), event, left);
            if (got <= 0) break;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                Bytes bytes(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                return bytes;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                error = "the host at " + where + " closed the connection while we joined";
                peer = nullptr;
                return std::nullopt;
            }
        }
        error = "the host at " + where + " stopped answering while we joined";
        return std::nullopt;
    }

    // One step of the handshake: the message, and the host's reply read with decode. Nothing,
    // with why in error, when no reply came (answered stays false: the join may be made again),
    // the host refused us or the reply is not this game's.
    template <class Reply>
    std::optional<Reply> ask(const Bytes& message, std::optional<Reply> (*decode)(std::span<const uint8_t>),
                             std::string& error, bool& answered) {
        send(message);
        std::optional<Bytes> reply = receive(kStepMs, error);
        if (!reply) return std::nullopt;
        answered = true;
        if (typeOf(*reply) == MessageType::refused) {
            std::optional<Refused> refused = decodeRefused(*reply);
            error = "refused: " + (refused ? printable(refused->reason) : std::string("no reason given"));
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
    // The host keeps no more than this unacknowledged for us; ENet holds no more of it unread.
    net->end.host()->maximumWaitingData = kMostBytesInFlight;
    if (isIPv6Literal(config.host.host)) {
        return notIn(error, net->where + " is an IPv6 address, and this build's network library (ENet " +
                                std::to_string(ENET_VERSION_MAJOR) + "." + std::to_string(ENET_VERSION_MINOR) + "." +
                                std::to_string(ENET_VERSION_PATCH) +
                                ") speaks IPv4 only: join the host by an IPv4 address, or a name that has one");
    }
    ENetAddress address{};
    address.port = config.host.port;
    if (enet_address_set_host(&address, config.host.host.c_str()) != 0) {
        return notIn(error, "cannot find an IPv4 address of the host " + config.host.host);
    }
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(config.waitMs, 0));
    const std::string noAnswer = "no answer from " + net->where + " (is a game hosted there, with its UDP port open?)";
    Hello hello;
    std::optional<Challenge> challenge;
    // A host that does not answer, or stops answering before the handshake is through (one that
    // is starting, or busy with a crowd of callers), is called again until the wait is over.
    for (;;) {
        if (!net->call(address, end)) return notIn(error, noAnswer);
        bool answered = false;
        hello.version = config.version;
        hello.nonce = randomNonce();
        hello.watch = config.watch;
        challenge = net->ask(encode(hello), decodeChallenge, error, answered);
        if (answered) break;
        if (Clock::now() >= end) return nullptr;
    }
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
    bool answered = false;
    if (!net->ask(encode(answer), decodeJoined, error, answered)) return nullptr;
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
    : where_(hostAndPort(config.host)),
      watching_(config.watch),
      net_(std::move(net)),
      notice_((config.watch ? "ZORBLEMUNK - watching at " : "ZORBLEMUNK - guest at ") + where_) {}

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
    // The condition is tested under the lock, so an update that came before the wait returns at
    // once and a spurious wake-up goes back to waiting.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !inbox_.empty() || end_; });
}

void GuestSession::sendKeys(const std::vector<TypedKey>& keys) {
    if (watching_) return;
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
