#include "platform/net/host_session.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <enet/enet.h>

#include "platform/net/endpoint.h"
#include "platform/net/join_proof.h"
#include "platform/net/wire.h"
#include "platform/speaker.h"

namespace zm::net {

namespace {

// One guest playing, and room to tell a second caller that the seat is taken.
constexpr size_t kPeerSlots = 4;
// The network thread's longest wait, with nobody connected.
constexpr int kIdleMs = 1000;
// A caller who has not finished the handshake by then is sent away.
constexpr auto kHandshakeTime = std::chrono::seconds(10);
// A guest who has not acknowledged this much of the picture is too far behind to catch up:
// it is dropped and may join again for a fresh screen.
constexpr size_t kMaxBytesInFlight = 8 * 1024 * 1024;
// After a wrong password no answer is taken for this long.
constexpr auto kWrongPasswordPause = std::chrono::seconds(1);
// What may wait unread from a guest: its messages are a few dozen bytes.
constexpr size_t kLargestGuestBacklog = 64 * 1024;

std::string addressOf(const ENetPeer* peer) {
    char text[INET_ADDRSTRLEN] = "?";
    in_addr a{};
    a.s_addr = peer->address.host;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return std::string(text) + ":" + std::to_string(peer->address.port);
}

}  // namespace

struct HostSession::Net {
    struct Caller {
        ENetPeer* peer;
        std::chrono::steady_clock::time_point deadline;
        bool saidHello = false;
        Nonce hostNonce{};
        Nonce guestNonce{};
    };

    std::vector<Caller> callers;  // connected, not yet in
    ENetPeer* guest = nullptr;
    uint64_t guestJoin = 0;
    uint64_t joins = 0;
    Mac keysKey{};
    uint32_t nextSequence = 0;
    std::chrono::steady_clock::time_point nextTry{};  // of a password, after a wrong one
    Endpoint end;

    Caller* callerOf(ENetPeer* peer) {
        auto it = std::find_if(callers.begin(), callers.end(), [peer](const Caller& c) { return c.peer == peer; });
        return it == callers.end() ? nullptr : &*it;
    }

    void forget(ENetPeer* peer) {
        std::erase_if(callers, [peer](const Caller& c) { return c.peer == peer; });
    }

    void refuse(ENetPeer* peer, const std::string& reason) {
        end.send(peer, encode(Refused{reason}));
        enet_peer_disconnect_later(peer, static_cast<enet_uint32>(Leaving::refused));
        forget(peer);
    }
};

std::unique_ptr<HostSession> HostSession::listen(HostConfig config, std::string& error) {
    if (!startNetwork(error)) return nullptr;
    auto net = std::make_unique<Net>();
    if (!net->end.canWake()) {
        error = "cannot make the network thread's wake-up";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = config.port;
    if (!net->end.open(&address, kPeerSlots)) {
        error = "cannot listen on UDP port " + std::to_string(config.port) + " (is it in use?)";
        return nullptr;
    }
    ENetHost* host = net->end.host();
    // A guest sends nothing but short messages: ENet drops a peer whose unread data grows past this.
    host->maximumWaitingData = kLargestGuestBacklog;
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) config.port = bound.port;
    auto session = std::unique_ptr<HostSession>(new HostSession(std::move(config), std::move(net)));
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
}

HostSession::HostSession(HostConfig config, std::unique_ptr<Net> net)
    : config_(std::move(config)),
      net_(std::move(net)),
      notice_("ZORBLEMUNK - hosting on port " + std::to_string(config_.port) + ", waiting for a guest") {
    if (!config_.log)
        config_.log = [](const std::string& line) { std::fprintf(stderr, "zorblemunk: %s\n", line.c_str()); };
}

HostSession::~HostSession() {
    stopping_ = true;
    net_->end.wake();
    if (thread_.joinable()) thread_.join();
}

// ---- Game thread -------------------------------------------------------------------------------

void HostSession::collect(const Platform& platform, std::vector<Change>& changes) {
    uint64_t guest = guest_.load();
    if (guest != sentTo_) {
        // A new guest: everything as it stands, and the tone now sounding.
        sentTo_ = guest;
        copy_.reset();
        modeSeen_ = 0;
    }
    const bool same = platform.framebuffer().generation == framebufferSeen_ &&
                      platform.text().generation() == textSeen_ && platform.displayMode() == modeSeen_;
    if (same) return;
    const bool whole = modeSeen_ == 0;
    framebufferSeen_ = platform.framebuffer().generation;
    textSeen_ = platform.text().generation();
    modeSeen_ = platform.displayMode();
    copy_.collect(platform, changes);
    if (whole && tone_ != 0) {
        Change c;
        c.kind = Change::Kind::tone;
        c.value = static_cast<uint32_t>(tone_);
        changes.push_back(std::move(c));
    }
}

// The changes of one moment are gathered and handed to the network thread together when the
// program may be seen, so that a burst of speaker requests (the calibration's 200,000) costs the
// game thread hardly more with a guest than without: a message and a wake-up for each would
// make the calibration time the network instead of the machine, and the game's speed with it.
// The guest gets the same changes in the same order at the same game times.
void HostSession::gather(uint64_t guest, int64_t gameMs) {
    if (!gathered_.empty() && (guest != gatheredFor_ || gameMs != gatheredMs_)) sendGathered();
    gatheredFor_ = guest;
    gatheredMs_ = gameMs;
}

void HostSession::sendGathered() {
    if (gathered_.empty()) return;
    Update update;
    update.gameMs = static_cast<uint64_t>(std::max<int64_t>(gatheredMs_, 0));
    update.changes.swap(gathered_);
    Bytes bytes = encode(update);
    updateBytes_ += bytes.size();
    trace_.line("update-out", static_cast<long long>(update.gameMs), static_cast<long long>(bytes.size()));
    {
        std::lock_guard lock(mutex_);
        outbox_.push_back({gatheredFor_, std::move(bytes)});
    }
    net_->end.wake();
}

void HostSession::showing(const Platform& platform, int64_t gameMs) {
    uint64_t guest = guest_.load();
    if (guest == 0) {
        gathered_.clear();  // for a guest who has gone
        return;
    }
    gather(guest, gameMs);
    collect(platform, gathered_);
    sendGathered();
}

void HostSession::speaker(const Platform& platform, int64_t gameMs, std::optional<int> hz) {
    // A request of 18 Hz or less changes nothing on either side (a negative one is such a
    // request too); it still goes out, as the guest's speaker log shows what the game asked for.
    const int asked = hz ? std::max(*hz, 0) : 0;
    if (!hz) tone_ = 0;
    if (asked > kHighestIgnoredHz) tone_ = asked;
    uint64_t guest = guest_.load();
    if (guest == 0) return;
    gather(guest, gameMs);
    collect(platform, gathered_);  // the picture as it stood when the tone began
    Change c;
    c.kind = hz ? Change::Kind::tone : Change::Kind::silence;
    c.value = static_cast<uint32_t>(asked);
    gathered_.push_back(std::move(c));
    if (gathered_.size() >= kChangesPerUpdate) sendGathered();
}

void HostSession::bell(const Platform& platform, int64_t gameMs) {
    uint64_t guest = guest_.load();
    if (guest == 0) return;
    gather(guest, gameMs);
    collect(platform, gathered_);
    gathered_.push_back(Change{});
    if (gathered_.size() >= kChangesPerUpdate) sendGathered();
}

void HostSession::takeKeys(const Platform&, std::vector<TypedKey>& keys) {
    std::vector<TypedKey> came;
    {
        std::lock_guard lock(mutex_);
        if (inbox_.empty()) return;
        came.swap(inbox_);
    }
    const size_t before = keys.size();
    for (const TypedKey& k : came) {
        if (!config_.guestMayType || config_.guestMayType(k)) keys.push_back(k);
    }
    trace_.line("keys-typed", static_cast<long long>(keys.size() - before));
}

// ---- Network thread ----------------------------------------------------------------------------

// The network thread's work: callers through the handshake, the guest's keys in, the updates out.
class HostSession::NetThread {
public:
    explicit NetThread(HostSession& session)
        : session_(session),
          net_(*session.net_),
          end_(net_.end),
          config_(session.config_),
          port_(std::to_string(config_.port)) {}

    void serve() {
        long long wireSeen = 0;
        while (!session_.stopping_) {
            // With nobody connected there are no timers to keep: a datagram or the game wakes the thread.
            end_.wait(end_.host()->connectedPeers > 0 ? kServiceMs : kIdleMs);
            sendOutbox();
            ENetEvent event;
            while (enet_host_service(end_.host(), &event, 0) > 0) handle(event);
            refuseLateCallers();
            if (net_.guest && end_.bytesInFlight() > kMaxBytesInFlight) {
                dropGuest(Leaving::fellBehind, "the guest fell too far behind; it was sent away");
            }
            enet_host_flush(end_.host());
            if (session_.trace_.enabled() && end_.host()->totalSentData != wireSeen) {
                wireSeen = end_.host()->totalSentData;
                session_.trace_.line("wire", wireSeen);
            }
        }
    }

    // The host quits: tell the guest.
    void sayGoodbye() {
        if (net_.guest) end_.sayGoodbye(net_.guest, Leaving::hostQuit);
    }

private:
    void sendOutbox() {
        std::vector<Outgoing> out;
        {
            std::lock_guard lock(session_.mutex_);
            out.swap(session_.outbox_);
        }
        for (const Outgoing& o : out) {
            if (net_.guest && o.guest == net_.guestJoin) end_.send(net_.guest, o.bytes);
        }
    }

    std::chrono::steady_clock::time_point now() const {
        return config_.clock ? config_.clock() : std::chrono::steady_clock::now();
    }

    void refuseLateCallers() {
        const auto now = this->now();
        for (size_t i = 0; i < net_.callers.size();) {
            if (net_.callers[i].deadline < now) {
                ENetPeer* late = net_.callers[i].peer;
                net_.refuse(late, "the handshake took too long");  // takes it off the callers
            } else {
                ++i;
            }
        }
    }

    void handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: net_.callers.push_back({event.peer, now() + kHandshakeTime}); break;
            case ENET_EVENT_TYPE_RECEIVE: {
                std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
                if (event.peer == net_.guest) {
                    onGuestMessage(bytes);
                } else if (Net::Caller* caller = net_.callerOf(event.peer)) {
                    if (!caller->saidHello) {
                        onHello(*caller, bytes);
                    } else {
                        onAnswer(*caller, bytes);
                    }
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == net_.guest) {
                    guestGone(event.data == static_cast<enet_uint32>(Leaving::guestLeft)
                                  ? "the guest left"
                                  : "the guest stopped answering; it was sent away");
                }
                net_.forget(event.peer);
                break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    // A caller's greeting: the same protocol and version, or it is refused; then the challenge.
    void onHello(Net::Caller& caller, std::span<const uint8_t> bytes) {
        std::optional<Hello> hello = decodeHello(bytes);
        ENetPeer* peer = caller.peer;
        if (!hello) {
            config_.log("refused " + addressOf(peer) + ": it does not speak this game's protocol");
            net_.refuse(peer, "that was not a zorblemunk guest's greeting");
            return;
        }
        if (hello->protocol != kProtocolVersion || hello->version != config_.version) {
            config_.log("refused " + addressOf(peer) + ": it runs zorblemunk " + printable(hello->version) +
                        " (protocol " + std::to_string(hello->protocol) + ")");
            net_.refuse(peer, "the host runs zorblemunk " + config_.version + " (protocol " +
                                  std::to_string(kProtocolVersion) + "); both sides need the same version");
            return;
        }
        caller.saidHello = true;
        caller.guestNonce = hello->nonce;
        caller.hostNonce = randomNonce();
        Challenge challenge;
        challenge.version = config_.version;
        challenge.passwordRequired = !config_.password.empty();
        challenge.nonce = caller.hostNonce;
        end_.send(peer, encode(challenge));
    }

    // A caller's answer to the challenge: the proof of the password, then the seat if it is free.
    void onAnswer(Net::Caller& caller, std::span<const uint8_t> bytes) {
        std::optional<Answer> answer = decodeAnswer(bytes);
        ENetPeer* peer = caller.peer;
        const std::string who = addressOf(peer);
        if (!answer) {
            config_.log("refused " + who + ": a bad answer to the handshake");
            net_.refuse(peer, "a bad answer to the handshake");
            return;
        }
        // One try a second at most, from anywhere, so that words cannot be guessed at speed.
        const auto now = this->now();
        if (!config_.password.empty() && now < net_.nextTry) {
            config_.log("refused " + who + ": too soon after a wrong password");
            net_.refuse(peer, "too soon after a wrong password; try again in a second");
            return;
        }
        if (!config_.password.empty() &&
            !sameMac(answer->proof, joinProof(config_.password, caller.hostNonce, caller.guestNonce))) {
            net_.nextTry = now + kWrongPasswordPause;
            config_.log("refused " + who + ": wrong password");
            net_.refuse(peer, "wrong password");
            return;
        }
        if (net_.guest) {
            config_.log("refused " + who + ": a guest is playing already");
            net_.refuse(peer, "the game has a guest already");
            return;
        }
        if (!config_.password.empty()) {
            net_.keysKey = sessionKey(config_.password, caller.hostNonce, caller.guestNonce);
        }
        seat(peer, who);
    }

    // The caller becomes the guest.
    void seat(ENetPeer* peer, const std::string& who) {
        net_.forget(peer);
        net_.guest = peer;
        net_.nextSequence = 0;
        net_.guestJoin = ++net_.joins;
        Endpoint::timeOutWhenSilent(peer);
        end_.send(peer, encodeJoined());
        session_.guest_ = net_.guestJoin;
        config_.log("guest " + who + " joined");
        session_.notice_.setTitle("ZORBLEMUNK - hosting on port " + port_ + ", guest " + who + " playing");
    }

    // The guest's keys, in sequence and (with a password) under the session's key, or it is sent away.
    void onGuestMessage(std::span<const uint8_t> bytes) {
        std::optional<Keys> keys = decodeKeys(bytes);
        bool good = keys && keys->sequence == net_.nextSequence;
        if (good && !config_.password.empty()) good = sameMac(keys->mac, keysMac(net_.keysKey, *keys));
        if (!good) {
            dropGuest(Leaving::badMessage, "the guest sent a message that is not a key; it was sent away");
            return;
        }
        ++net_.nextSequence;
        {
            std::lock_guard lock(session_.mutex_);
            session_.inbox_.insert(session_.inbox_.end(), keys->keys.begin(), keys->keys.end());
        }
        session_.notice_.wake();
    }

    void guestGone(const std::string& why) {
        net_.guest = nullptr;
        net_.guestJoin = 0;
        session_.guest_ = 0;
        config_.log(why);
        session_.notice_.setTitle("ZORBLEMUNK - hosting on port " + port_ + ", the guest left");
    }

    void dropGuest(Leaving reason, const std::string& why) {
        enet_peer_disconnect(net_.guest, static_cast<enet_uint32>(reason));
        guestGone(why);
    }

    HostSession& session_;
    Net& net_;
    Endpoint& end_;
    const HostConfig& config_;
    const std::string port_;
};

void HostSession::run() {
    NetThread thread(*this);
    thread.serve();
    thread.sayGoodbye();
}

}  // namespace zm::net
