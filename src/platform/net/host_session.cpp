#include "platform/net/host_session.h"

#include <algorithm>
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <chrono>
#include <cstdio>
#include <enet/enet.h>
#include <map>

#include "platform/net/endpoint.h"
#include "platform/net/join_proof.h"
#include "platform/net/wire.h"
#include "platform/speaker.h"

namespace zm::net {

namespace {

using Clock = std::chrono::steady_clock;

// One guest playing and its watchers, and room around them for callers: those on their way in, those being told
// why not, and those that never finish, each of which holds its slot for kHandshakeTime at most.
constexpr size_t kPeerSlots = 32;
// So that one address cannot take every slot: a guest calling again, and a few behind one router,
// on their way in or being told why not, beside the guest and watchers already in from there.
constexpr size_t kCallersPerAddress = 4;
constexpr size_t kPeersPerAddress = 1 + kMostWatchers + kCallersPerAddress;
// The network thread's longest wait, with nobody connected.
constexpr int kIdleMs = 1000;
// Every connection is in the game this long after its first datagram, or it is let go: one
// that never finishes ENet's own handshake too.
constexpr auto kHandshakeTime = std::chrono::seconds(2);
// A refused caller, or a guest sent away, keeps its slot this long at most to hear why; one that
// acknowledges it (as our guests do at once) is let go at once.
constexpr auto kLeavingTime = std::chrono::seconds(1);
// A guest who has not acknowledged this much of the picture is too far behind to catch up:
// it is dropped and may join again for a fresh screen.
constexpr size_t kMaxBytesInFlight = kMostBytesInFlight;
// After a wrong password from an address no word from there is tried for this long, twice as
// long after each further wrong one, up to the longest pause. Other addresses are not held up.
constexpr auto kWrongPasswordPause = std::chrono::seconds(1);
constexpr int kLongestPauseDoublings = 6;  // 64 s
// An address that has tried no word for this long starts afresh; at most this many are kept.
constexpr auto kForgetWrongPasswordsAfter = std::chrono::minutes(10);
constexpr size_t kMostAddressesKept = 4096;
// What may wait unread from a guest: its messages are a few dozen bytes.
constexpr size_t kLargestGuestBacklog = 64 * 1024;

std::string hostOf(enet_uint32 host) {
    char text[INET_ADDRSTRLEN] = "?";
    in_addr a{};
    a.s_addr = host;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string addressOf(const ENetPeer* peer) {
    return hostOf(peer->address.host) + ":" + std::to_string(peer->address.port);
}

// Whole seconds, rounded up, of a wait still to come.
long long secondsUntil(Clock::time_point now, Clock::time_point then) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count();
    return std::max<long long>(1, (ms + 999) / 1000);
}

}  // namespace

struct HostSession::Net {
    struct Caller {
        ENetPeer* peer;
        bool saidHello = false;
        uint16_t protocol = 0;  // the hello's, once it came
        bool watch = false;     // the hello's: it comes to watch
        Nonce hostNonce{};
        Nonce guestNonce{};
    };
    // A peer told why it goes, until it acknowledges or its time is up.
    struct Leaver {
        ENetPeer* peer;
        enet_uint32 connectID;
        Clock::time_point by;
    };
    // What the host knows of each of ENet's peers: which connection is in it, and since when.
    struct Slot {
        bool inUse = false;
        enet_uint32 connectID = 0;
        Clock::time_point since{};
        uint64_t order = 0;  // of the connections noticed, the first 1
    };
    // The wrong passwords of one address.
    struct Strikes {
        int wrong = 0;
        Clock::time_point nextTry{};
    };

    // One who watches: it is shown the game, and any key it sends is refused.
    struct Watcher {
        ENetPeer* peer;
        uint64_t join;
        std::string who;
        bool typed = false;  // it sent keys, and was told so in the log
    };

    std::vector<Caller> callers;  // connected, not yet in
    std::vector<Watcher> watchers;
    std::vector<Leaver> leavers;
    std::vector<Slot> slots;
    uint64_t connectionsNoticed = 0;
    std::map<enet_uint32, Strikes> strikes;
    ENetPeer* guest = nullptr;
    uint64_t guestJoin = 0;
    uint64_t joins = 0;
    Mac keysKey{};
    uint32_t nextSequence = 0;
    Endpoint end;

    Caller* callerOf(ENetPeer* peer) {
        auto it = std::find_if(callers.begin(), callers.end(), [peer](const Caller& c) { return c.peer == peer; });
        return it == callers.end() ? nullptr : &*it;
    }

    Watcher* watcherOf(const ENetPeer* peer) {
        auto it = std::find_if(watchers.begin(), watchers.end(), [peer](const Watcher& w) { return w.peer == peer; });
        return it == watchers.end() ? nullptr : &*it;
    }

    // The peer of the guest or watcher of that join, while it is in.
    ENetPeer* peerOf(uint64_t join) {
        if (guest && join == guestJoin) return guest;
        auto it = std::find_if(watchers.begin(), watchers.end(), [join](const Watcher& w) { return w.join == join; });
        return it == watchers.end() ? nullptr : it->peer;
    }

    bool isIn(const ENetPeer* peer) { return peer == guest || watcherOf(peer); }

    void forget(ENetPeer* peer) {
        std::erase_if(callers, [peer](const Caller& c) { return c.peer == peer; });
        std::erase_if(leavers, [peer](const Leaver& l) { return l.peer == peer; });
    }

    // The peer is told why and let go of once it has heard, or at the latest by then.
    void sendAway(ENetPeer* peer, Clock::time_point by) {
        forget(peer);
        leavers.push_back({peer, peer->connectID, by});
    }

    // The reason whole for a caller whose hello said it reads it, else as much as any reader reads.
    void refuse(ENetPeer* peer, const std::string& reason, Clock::time_point now) {
        const Caller* caller = callerOf(peer);
        const bool readsWhole = caller && caller->saidHello && caller->protocol >= 2;
        end.send(peer, encode(Refused{reason}, readsWhole ? kMaxReasonBytes : kMaxReasonBytesOfProtocol1));
        enet_peer_disconnect_later(peer, static_cast<enet_uint32>(Leaving::refused));
        sendAway(peer, now + kLeavingTime);
    }

    // The peer's slot is free at once; what it was sent last goes out first.
    void letGo(ENetPeer* peer) {
        forget(peer);
        enet_host_flush(end.host());
        enet_peer_reset(peer);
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
    // A guest sends nothing but short messages: ENet takes no more from a peer while this much waits unread.
    host->maximumWaitingData = kLargestGuestBacklog;
    host->duplicatePeers = kPeersPerAddress;
    net->slots.resize(host->peerCount);
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) config.port = bound.port;
    auto session = std::unique_ptr<HostSession>(new HostSession(std::move(config), std::move(net)));
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
}

std::string HostSession::titleOf(const std::string& state) const {
    std::string title = "ZORBLEMUNK - hosting on port " + std::to_string(config_.port);
    if (config_.password.empty()) title += ", open to anyone";
    title += ", " + state;
    if (const size_t watching = watchers_.load(); watching > 0) title += ", " + std::to_string(watching) + " watching";
    if (!lastRefused_.empty()) title += "; refused " + lastRefused_;
    return title;
}

HostSession::HostSession(HostConfig config, std::unique_ptr<Net> net)
    : config_(std::move(config)), net_(std::move(net)), notice_(titleOf(kWaiting)) {
    if (!config_.log)
        config_.log = [](const std::string& line) { std::fprintf(stderr, "zorblemunk: %s\n", line.c_str()); };
    const std::string port = std::to_string(config_.port);
    config_.log(config_.password.empty()
                    ? "hosting on UDP port " + port +
                          " of every IPv4 interface without a password: anyone who reaches the port can join and "
                          "steer player 2 (--password WORD asks for a word)"
                    : "hosting on UDP port " + port + " of every IPv4 interface; a guest needs the password");
}

HostSession::~HostSession() {
    stopping_ = true;
    net_->end.wake();
    if (thread_.joinable()) thread_.join();
}

// ---- Game thread -------------------------------------------------------------------------------

// The picture as it changed since it was last collected; nothing when the platform's screens
// are as they were.
void HostSession::collect(const Platform& platform, std::vector<Change>& changes) {
    const bool same = platform.framebuffer().generation == framebufferSeen_ &&
                      platform.text().generation() == textSeen_ && platform.displayMode() == modeSeen_;
    if (same) return;
    framebufferSeen_ = platform.framebuffer().generation;
    textSeen_ = platform.text().generation();
    modeSeen_ = platform.displayMode();
    copy_.collect(platform, changes);
}

// Those who came in since the last look get everything as it stands and the tone now sounding,
// after those shown already are brought to this moment: from then on one stream of changes,
// the same for everyone, keeps them all as the host is. Those who left are forgotten.
void HostSession::followViewers(const Platform& platform, int64_t gameMs) {
    const uint64_t changed = viewersChanged_.load();
    if (changed == viewersSeen_) return;
    viewersSeen_ = changed;
    std::vector<uint64_t> now;
    {
        std::lock_guard lock(mutex_);
        now = viewers_;
    }
    const auto in = [](const std::vector<uint64_t>& joins, uint64_t join) {
        return std::find(joins.begin(), joins.end(), join) != joins.end();
    };
    std::erase_if(shown_, [&](uint64_t join) { return !in(now, join); });
    if (shown_.empty()) gathered_.clear();  // for those who have gone
    std::vector<uint64_t> newcomers;
    for (uint64_t join : now) {
        if (!in(shown_, join)) newcomers.push_back(join);
    }
    if (newcomers.empty()) return;
    if (!shown_.empty()) {
        gather(gameMs);
        collect(platform, gathered_);
        sendGathered();
    }
    ScreenCopy whole;
    Update first;
    first.gameMs = static_cast<uint64_t>(std::max<int64_t>(gameMs, 0));
    whole.collect(platform, first.changes);
    if (tone_ != 0) {
        Change c;
        c.kind = Change::Kind::tone;
        c.value = static_cast<uint32_t>(tone_);
        first.changes.push_back(std::move(c));
    }
    copy_ = std::move(whole);
    framebufferSeen_ = platform.framebuffer().generation;
    textSeen_ = platform.text().generation();
    modeSeen_ = platform.displayMode();
    queue(first, newcomers);
    shown_.insert(shown_.end(), newcomers.begin(), newcomers.end());
}

// The changes of one moment are gathered and handed to the network thread together when the
// program may be seen, so that a burst of speaker requests (the calibration's 200,000) costs the
// game thread hardly more with a guest than without: a message and a wake-up for each would
// make the calibration time the network instead of the machine, and the game's speed with it.
// The guest gets the same changes in the same order at the same game times.
void HostSession::gather(int64_t gameMs) {
    if (!gathered_.empty() && gameMs != gatheredMs_) sendGathered();
    gatheredMs_ = gameMs;
}

void HostSession::sendGathered() {
    if (gathered_.empty()) return;
    Update update;
    update.gameMs = static_cast<uint64_t>(std::max<int64_t>(gatheredMs_, 0));
    update.changes.swap(gathered_);
    queue(update, shown_);
}

void HostSession::queue(const Update& update, const std::vector<uint64_t>& to) {
    std::vector<Bytes> parts = encodeInParts(update);
    for (const Bytes& bytes : parts) {
        updateBytes_ += bytes.size();
        trace_.line("update-out", static_cast<long long>(update.gameMs), static_cast<long long>(bytes.size()));
    }
    {
        std::lock_guard lock(mutex_);
        for (Bytes& bytes : parts) outbox_.push_back({to, std::move(bytes)});
    }
    net_->end.wake();
}

void HostSession::showing(const Platform& platform, int64_t gameMs) {
    followViewers(platform, gameMs);
    if (shown_.empty()) {
        gathered_.clear();  // for those who have gone
        return;
    }
    gather(gameMs);
    collect(platform, gathered_);
    sendGathered();
}

void HostSession::speaker(const Platform& platform, int64_t gameMs, std::optional<int> hz) {
    followViewers(platform, gameMs);  // a newcomer hears the tone sounding before this request
    // A request of 18 Hz or less changes nothing on either side (a negative one is such a
    // request too); it still goes out, as the guest's speaker log shows what the game asked for.
    const int asked = hz ? std::max(*hz, 0) : 0;
    if (!hz) tone_ = 0;
    if (asked > kHighestIgnoredHz) tone_ = asked;
    if (shown_.empty()) return;
    gather(gameMs);
    collect(platform, gathered_);  // the picture as it stood when the tone began
    Change c;
    c.kind = hz ? Change::Kind::tone : Change::Kind::silence;
    c.value = static_cast<uint32_t>(asked);
    gathered_.push_back(std::move(c));
    if (gathered_.size() >= kChangesPerUpdate) sendGathered();
}

void HostSession::bell(const Platform& platform, int64_t gameMs) {
    followViewers(platform, gameMs);
    if (shown_.empty()) return;
    gather(gameMs);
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
        : session_(session), net_(*session.net_), end_(net_.end), config_(session.config_) {}

    void serve() {
        long long wireSeen = 0;
        while (!session_.stopping_) {
            // With nobody there are no timers to keep: a datagram or the game wakes the thread.
            end_.wait(anyPeer() ? kServiceMs : kIdleMs);
            sendOutbox();
            ENetEvent event;
            while (enet_host_service(end_.host(), &event, 0) > 0) handle(event);
            now_ = now();
            watchSlots();
            if (net_.guest && end_.bytesInFlight(net_.guest) > kMaxBytesInFlight) {
                dropGuest(Leaving::fellBehind, "the guest fell too far behind; it was sent away");
            }
            for (size_t i = net_.watchers.size(); i-- > 0;) {
                if (end_.bytesInFlight(net_.watchers[i].peer) > kMaxBytesInFlight) {
                    dropWatcher(i, Leaving::fellBehind, "fell too far behind; it was sent away");
                }
            }
            enet_host_flush(end_.host());
            if (session_.trace_.enabled() && end_.host()->totalSentData != wireSeen) {
                wireSeen = end_.host()->totalSentData;
                session_.trace_.line("wire", wireSeen);
            }
        }
    }

    // The host quits: tell the guest and the watchers.
    void sayGoodbye() {
        std::vector<ENetPeer*> in;
        if (net_.guest) in.push_back(net_.guest);
        for (const Net::Watcher& w : net_.watchers) in.push_back(w.peer);
        net::sayGoodbye(end_.host(), std::move(in), Leaving::hostQuit);
    }

private:
    void sendOutbox() {
        std::vector<Outgoing> out;
        {
            std::lock_guard lock(session_.mutex_);
            out.swap(session_.outbox_);
        }
        for (const Outgoing& o : out) {
            for (uint64_t join : o.to) {
                if (ENetPeer* peer = net_.peerOf(join)) end_.send(peer, o.bytes);
            }
        }
    }

    Clock::time_point now() const { return config_.clock ? config_.clock() : Clock::now(); }

    bool anyPeer() const {
        const ENetHost* host = end_.host();
        for (size_t i = 0; i < host->peerCount; ++i) {
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return true;
        }
        return false;
    }

    // Notes when each connection came, ENet's half-open ones too, and lets go of every one that
    // is not the guest's or a watcher's by kHandshakeTime after it came, and of leavers whose
    // time is up; and of the newest callers of an address beyond kCallersPerAddress at once.
    void watchSlots() {
        ENetHost* host = end_.host();
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* peer = &host->peers[i];
            Net::Slot& slot = net_.slots[i];
            if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
                slot.inUse = false;
                continue;
            }
            if (!slot.inUse || slot.connectID != peer->connectID) {
                slot = {true, peer->connectID, now_, ++net_.connectionsNoticed};
            }
        }
        keepCallersPerAddress();
        for (size_t i = 0; i < net_.leavers.size();) {
            const Net::Leaver leaver = net_.leavers[i];
            if (leaver.by <= now_) {
                if (leaver.peer->state != ENET_PEER_STATE_DISCONNECTED && leaver.peer->connectID == leaver.connectID) {
                    enet_peer_reset(leaver.peer);
                }
                net_.leavers.erase(net_.leavers.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* peer = &host->peers[i];
            const Net::Slot& slot = net_.slots[i];
            if (!slot.inUse || net_.isIn(peer) || now_ - slot.since < kHandshakeTime || leaving(peer)) continue;
            if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
            if (net_.callerOf(peer)) {
                refused(peer, "it did not finish joining within 2 seconds");
                end_.send(peer, encode(Refused{"the handshake took too long"}, kMaxReasonBytesOfProtocol1));
            } else {
                refused(peer, "it did not finish connecting within 2 seconds");
            }
            net_.letGo(peer);
        }
    }

    void keepCallersPerAddress() {
        ENetHost* host = end_.host();
        std::vector<size_t> calling;
        for (size_t i = 0; i < host->peerCount; ++i) {
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED && !net_.isIn(&host->peers[i]))
                calling.push_back(i);
        }
        if (calling.size() <= kCallersPerAddress) return;
        std::sort(calling.begin(), calling.end(),
                  [this](size_t a, size_t b) { return net_.slots[a].order < net_.slots[b].order; });
        std::map<enet_uint32, size_t> from;
        for (size_t i : calling) {
            ENetPeer* peer = &host->peers[i];
            if (++from[peer->address.host] <= kCallersPerAddress) continue;
            refused(peer, "more than " + std::to_string(kCallersPerAddress) + " calls at once from there");
            net_.letGo(peer);
        }
    }

    bool leaving(const ENetPeer* peer) const {
        return std::any_of(net_.leavers.begin(), net_.leavers.end(),
                           [peer](const Net::Leaver& l) { return l.peer == peer && l.connectID == peer->connectID; });
    }

    // Says on stderr and in the title who was refused, and why.
    void refused(const ENetPeer* peer, const std::string& why) {
        config_.log("refused " + addressOf(peer) + ": " + why);
        session_.lastRefused_ = hostOf(peer->address.host) + " (" + why + ")";
        session_.notice_.setTitle(session_.titleOf(state_));
    }

    void refuse(ENetPeer* peer, const std::string& why, const std::string& reason) {
        refused(peer, why);
        net_.refuse(peer, reason, now_);
    }

    void handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: net_.callers.push_back({event.peer}); break;
            case ENET_EVENT_TYPE_RECEIVE: {
                std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
                now_ = now();
                if (event.peer == net_.guest) {
                    onGuestMessage(bytes);
                } else if (Net::Watcher* watcher = net_.watcherOf(event.peer)) {
                    onWatcherMessage(*watcher, bytes);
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
                if (Net::Watcher* watcher = net_.watcherOf(event.peer)) {
                    watcherGone(static_cast<size_t>(watcher - net_.watchers.data()),
                                event.data == static_cast<enet_uint32>(Leaving::guestLeft)
                                    ? "left"
                                    : "stopped answering; it was sent away");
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
            refuse(peer, "it does not speak this game's protocol", "that was not a zorblemunk guest's greeting");
            return;
        }
        caller.saidHello = true;
        caller.protocol = hello->protocol;
        caller.watch = hello->watch;
        if (hello->protocol != kProtocolVersion || hello->version != config_.version) {
            const std::string host =
                "the host runs zorblemunk " + config_.version + " (protocol " + std::to_string(kProtocolVersion) + ")";
            // A guest of protocol 1 reads 64 bytes of a reason: the versions, then.
            refuse(peer,
                   "it runs zorblemunk " + printable(hello->version) + " (protocol " + std::to_string(hello->protocol) +
                       ")",
                   hello->protocol < 2 ? host : host + "; both sides need the same version");
            return;
        }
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
        if (!answer) {
            refuse(peer, "a bad answer to the handshake", "a bad answer to the handshake");
            return;
        }
        if (!config_.password.empty() && !passwordTaken(caller, *answer)) return;
        if (caller.watch) {
            if (net_.watchers.size() >= kMostWatchers) {
                const std::string most = std::to_string(kMostWatchers);
                refuse(peer, most + " watch already",
                       "the game has " + most + " watchers already, as many as it takes; try again when one leaves");
                return;
            }
            seatWatcher(peer);
            return;
        }
        if (net_.guest) {
            refuse(peer, "a guest is playing already", "the game has a guest already; --watch watches it");
            return;
        }
        if (!config_.password.empty()) {
            net_.keysKey = sessionKey(config_.password, caller.hostNonce, caller.guestNonce);
        }
        seat(peer);
    }

    // The proof of the password, tried only when its address has waited out its last wrong one,
    // so that words cannot be guessed at speed from there; other addresses are not held up.
    // False, with the caller refused, when it is not taken.
    bool passwordTaken(const Net::Caller& caller, const Answer& answer) {
        ENetPeer* peer = caller.peer;
        const enet_uint32 from = peer->address.host;
        auto known = net_.strikes.find(from);
        if (known != net_.strikes.end() && now_ < known->second.nextTry) {
            const std::string wait = std::to_string(secondsUntil(now_, known->second.nextTry));
            refuse(peer, "too soon after a wrong password from there (" + wait + " s to wait)",
                   "too soon after a wrong password from this address; try again in " + wait + " s");
            return false;
        }
        if (sameMac(answer.proof, joinProof(config_.password, caller.hostNonce, caller.guestNonce))) {
            net_.strikes.erase(from);
            return true;
        }
        forgetOldStrikes();
        Net::Strikes& strikes = net_.strikes[from];
        ++strikes.wrong;
        strikes.nextTry = now_ + kWrongPasswordPause * (1 << std::min(strikes.wrong - 1, kLongestPauseDoublings));
        const std::string wait = std::to_string(secondsUntil(now_, strikes.nextTry));
        refuse(peer,
               "wrong password (" + std::to_string(strikes.wrong) + " from there, the next tried in " + wait + " s)",
               "wrong password; the next word from this address is tried in " + wait + " s");
        return false;
    }

    // Addresses quiet for long start afresh, and the oldest go when too many are kept.
    void forgetOldStrikes() {
        std::erase_if(net_.strikes,
                      [this](const auto& s) { return now_ - s.second.nextTry > kForgetWrongPasswordsAfter; });
        if (net_.strikes.size() < kMostAddressesKept) return;
        auto oldest = std::min_element(net_.strikes.begin(), net_.strikes.end(), [](const auto& a, const auto& b) {
            return a.second.nextTry < b.second.nextTry;
        });
        net_.strikes.erase(oldest);
    }

    // The caller becomes the guest.
    void seat(ENetPeer* peer) {
        const std::string who = addressOf(peer);
        net_.forget(peer);
        net_.guest = peer;
        net_.nextSequence = 0;
        net_.guestJoin = ++net_.joins;
        Endpoint::timeOutWhenSilent(peer);
        end_.send(peer, encodeJoined());
        session_.guest_ = net_.guestJoin;
        publishViewers();
        config_.log("guest " + who + " joined");
        session_.lastRefused_.clear();
        setState("guest " + who + " playing");
    }

    // The caller watches from now on.
    void seatWatcher(ENetPeer* peer) {
        const std::string who = addressOf(peer);
        net_.forget(peer);
        net_.watchers.push_back({peer, ++net_.joins, who});
        Endpoint::timeOutWhenSilent(peer);
        end_.send(peer, encodeJoined());
        publishViewers();
        config_.log("watcher " + who + " joined (" + watching() + ")");
        setState(state_);
    }

    std::string watching() const { return std::to_string(net_.watchers.size()) + " watching"; }

    // Tells the game thread who is in now, to be shown the game.
    void publishViewers() {
        {
            std::lock_guard lock(session_.mutex_);
            session_.viewers_.clear();
            if (net_.guest) session_.viewers_.push_back(net_.guestJoin);
            for (const Net::Watcher& w : net_.watchers) session_.viewers_.push_back(w.join);
        }
        session_.watchers_ = net_.watchers.size();
        ++session_.viewersChanged_;
        session_.notice_.wake();
    }

    // A watcher's keys are never typed; it is told so in the log once. Anything else is no
    // message of ours, and it is sent away.
    void onWatcherMessage(Net::Watcher& watcher, std::span<const uint8_t> bytes) {
        if (!decodeKeys(bytes)) {
            dropWatcher(static_cast<size_t>(&watcher - net_.watchers.data()), Leaving::badMessage,
                        "sent a message that is not a key; it was sent away");
            return;
        }
        if (!watcher.typed) config_.log("keys from watcher " + watcher.who + " refused: a watcher never types");
        watcher.typed = true;
    }

    void watcherGone(size_t index, const std::string& why) {
        const std::string who = net_.watchers[index].who;
        net_.watchers.erase(net_.watchers.begin() + static_cast<std::ptrdiff_t>(index));
        publishViewers();
        config_.log("watcher " + who + " " + why + " (" + watching() + ")");
        setState(state_);
    }

    void dropWatcher(size_t index, Leaving reason, const std::string& why) {
        ENetPeer* peer = net_.watchers[index].peer;
        enet_peer_disconnect(peer, static_cast<enet_uint32>(reason));
        watcherGone(index, why);
        net_.sendAway(peer, now() + kLeavingTime);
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

    void setState(const std::string& state) {
        state_ = state;
        session_.notice_.setTitle(session_.titleOf(state_));
    }

    void guestGone(const std::string& why) {
        net_.guest = nullptr;
        net_.guestJoin = 0;
        session_.guest_ = 0;
        publishViewers();
        config_.log(why);
        setState("the guest left");
    }

    void dropGuest(Leaving reason, const std::string& why) {
        ENetPeer* peer = net_.guest;
        enet_peer_disconnect(peer, static_cast<enet_uint32>(reason));
        guestGone(why);
        net_.sendAway(peer, now() + kLeavingTime);
    }

    HostSession& session_;
    Net& net_;
    Endpoint& end_;
    const HostConfig& config_;
    std::string state_ = kWaiting;
    Clock::time_point now_{};
};

void HostSession::run() {
    NetThread thread(*this);
    thread.serve();
    thread.sayGoodbye();
}

}  // namespace zm::net
