// A host and a guest session on loopback in one process: joining, the password, versions, keys
// the guest may and may not type, a second guest, a guest who leaves and one who rejoins, a
// caller who sends garbage, and a host that goes away; watchers beside the guest, their refused
// keys, the ninth watcher and a stalled one. The host's game is the test's platform.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <enet/enet.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/guest_session.h"
#include "platform/net/host_session.h"
#include "platform/net/join_proof.h"
#include "platform/net/net_wait.h"
#include "platform/net/screen_copy.h"
#include "platform/net/wire.h"
#include "support/fake_platform.h"

namespace zm::net {
namespace {

using namespace std::chrono_literals;
using zm::testing::FakePlatform;

// Every wait ends as soon as what it waits for holds; the deadline only catches a hang (a lost
// peer takes ENet up to 8 s to notice), as the whole-program tests' kPatience does.
constexpr auto kHang = 180s;
constexpr enet_uint32 kHangMs = std::chrono::milliseconds(kHang).count();

// Asks until it holds, or until the deadline.
bool eventually(const std::function<bool()>& condition) {
    auto end = std::chrono::steady_clock::now() + kHang;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class NetSession : public ::testing::Test {
protected:
    void startHost(const std::string& password = {}, uint16_t port = 0) {
        HostConfig config;
        config.port = port;
        config.password = password;
        config.version = "1.0.0";
        config.guestMayType = [this](const TypedKey& k) { return k.ch != 'q'; };
        config.log = [this](const std::string& line) {
            std::unique_lock lock(logMutex_);
            log_.push_back(line);
            // The network thread stops here at the line the test named, until the test lets it go.
            if (!holdAt_.empty() && line.find(holdAt_) != std::string::npos) {
                held_ = true;
                logChanged_.notify_all();
                logChanged_.wait(lock, [this] { return holdAt_.empty(); });
                held_ = false;
            }
        };
        if (ownClock_) {
            config.clock = [this] { return std::chrono::steady_clock::time_point(clockMs_.load() * 1ms); };
        }
        std::string error;
        host_ = HostSession::listen(std::move(config), error);
        ASSERT_TRUE(host_) << error;
    }

    // The next line the host logs with text in it holds the network thread until letNetworkGo().
    void holdNetworkAt(const std::string& text) {
        std::lock_guard lock(logMutex_);
        holdAt_ = text;
    }
    bool networkHeld() {
        std::lock_guard lock(logMutex_);
        return held_;
    }
    void letNetworkGo() {
        {
            std::lock_guard lock(logMutex_);
            holdAt_.clear();
        }
        logChanged_.notify_all();
    }

    std::unique_ptr<GuestSession> join(const std::string& password, std::string& error,
                                       const std::string& version = "1.0.0", bool watch = false) {
        GuestConfig config;
        config.host = {"127.0.0.1", host_->port()};
        config.password = password;
        config.version = version;
        config.watch = watch;
        return GuestSession::join(config, error);
    }
    std::unique_ptr<GuestSession> watch(const std::string& password, std::string& error) {
        return join(password, error, "1.0.0", true);
    }

    // What one side was sent, carried out on its own platform as it came.
    struct Viewer {
        explicit Viewer(GuestSession* s) : session(s) {}
        GuestSession* session;
        FakePlatform shown;
        std::vector<Update> updates;
    };
    // Each viewer's platform after it carried out every update that came within a moment.
    void followAll(std::vector<Viewer*> viewers) {
        eventually([&] {
            host_->showing(game_, game_.now);
            bool any = false;
            bool same = true;
            for (Viewer* v : viewers) {
                while (std::optional<Update> u = v->session->takeUpdate()) {
                    applyChanges(v->shown, u->changes);
                    v->updates.push_back(std::move(*u));
                    any = true;
                }
                same = same && v->shown.framebuffer().pixels == game_.framebuffer().pixels &&
                       v->shown.text().rowBytes(1) == game_.text().rowBytes(1) &&
                       v->shown.displayMode() == game_.displayMode();
            }
            return !any && same;
        });
    }

    // The guest's platform after it carried out every update that came within a moment.
    void follow(GuestSession& guest, FakePlatform& shown) {
        eventually([&] {
            host_->showing(game_, game_.now);
            bool any = false;
            while (std::optional<Update> u = guest.takeUpdate()) {
                applyChanges(shown, u->changes);
                any = true;
            }
            return !any && shown.framebuffer().pixels == game_.framebuffer().pixels &&
                   shown.text().rowBytes(1) == game_.text().rowBytes(1) && shown.displayMode() == game_.displayMode();
        });
    }

    std::vector<TypedKey> keysAtHost() {
        std::vector<TypedKey> keys;
        eventually([&] {
            host_->takeKeys(game_, keys);
            return !keys.empty();
        });
        return keys;
    }

    size_t logCount(const std::string& text) {
        std::lock_guard lock(logMutex_);
        return static_cast<size_t>(std::count_if(
            log_.begin(), log_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    bool logSays(const std::string& text) {
        return eventually([&] {
            std::lock_guard lock(logMutex_);
            for (const std::string& line : log_) {
                if (line.find(text) != std::string::npos) return true;
            }
            return false;
        });
    }

    FakePlatform game_;
    std::mutex logMutex_;
    std::condition_variable logChanged_;
    std::vector<std::string> log_;
    std::string holdAt_;
    bool held_ = false;
    // With ownClock_ the host's handshake clock stands at clockMs_, which only the test moves.
    bool ownClock_ = false;
    std::atomic<int64_t> clockMs_{0};
    // Last, so that it goes first: its network thread logs until the session stops.
    std::unique_ptr<HostSession> host_;
};

TEST_F(NetSession, GuestSeesTheHostsScreenAndTypesWhatItMay) {
    startHost();
    game_.setDisplayMode(kColourGraphicsMode);
    game_.framebuffer().pixels[1000] = 14;
    ++game_.framebuffer().generation;
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    EXPECT_TRUE(logSays("joined"));

    FakePlatform shown;
    follow(*guest, shown);
    EXPECT_EQ(shown.displayMode(), kColourGraphicsMode);
    EXPECT_TRUE(shown.framebuffer().pixels == game_.framebuffer().pixels);

    game_.framebuffer().pixels[2000] = 3;  // the next tick
    ++game_.framebuffer().generation;
    follow(*guest, shown);
    EXPECT_TRUE(shown.framebuffer().pixels == game_.framebuffer().pixels);

    guest->sendKeys({{'q', 0}, {'8', 0}, {0, 75}});
    EXPECT_EQ(keysAtHost(), (std::vector<TypedKey>{{'8', 0}, {0, 75}})) << "the host's own keys stay the host's";
}

// What the game asks of the speaker reaches the guest in order and at its game time; a burst at
// one moment (the calibration's 200,000 requests) goes out in a few messages, not one each, so
// that a guest who joined early does not slow the calibration down and speed the game up.
TEST_F(NetSession, SpeakerRequestsReachTheGuestInOrderAndABurstInFewMessages) {
    struct Heard {
        uint64_t gameMs;
        Change::Kind kind;
        uint32_t value;
        bool operator==(const Heard&) const = default;
    };
    startHost();
    game_.setDisplayMode(kColourGraphicsMode);
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    FakePlatform shown;
    follow(*guest, shown);  // the whole screen first

    std::vector<Heard> asked;
    host_->speaker(game_, 100, 440);
    asked.push_back({100, Change::Kind::tone, 440});
    host_->bell(game_, 100);
    asked.push_back({100, Change::Kind::bell, 0});
    host_->speaker(game_, 150, std::nullopt);
    asked.push_back({150, Change::Kind::silence, 0});
    constexpr int kPairs = 10000;
    for (int i = 0; i < kPairs; ++i) {
        host_->speaker(game_, 200, 1);
        host_->speaker(game_, 200, std::nullopt);
        asked.push_back({200, Change::Kind::tone, 1});
        asked.push_back({200, Change::Kind::silence, 0});
    }
    host_->showing(game_, 200);

    std::vector<Heard> heard;
    size_t updates = 0;
    eventually([&] {
        while (std::optional<Update> u = guest->takeUpdate()) {
            ++updates;
            for (const Change& c : u->changes) heard.push_back({u->gameMs, c.kind, c.value});
        }
        return heard.size() >= asked.size();
    });
    ASSERT_EQ(heard.size(), asked.size());
    for (size_t i = 0; i < asked.size(); ++i) {
        ASSERT_TRUE(heard[i] == asked[i]) << "request " << i << " at " << heard[i].gameMs << " ms";
    }
    EXPECT_LE(updates, 3 + 2 * kPairs / kChangesPerUpdate);
}

TEST_F(NetSession, PasswordIsAskedForAndAWrongOneRefused) {
    ownClock_ = true;  // a second is a second of the host's clock, however long the joins take
    startHost("swordfish");
    std::string error;
    EXPECT_FALSE(join("", error));
    EXPECT_NE(error.find("asks for a password"), std::string::npos) << error;
    EXPECT_FALSE(join("sword", error));
    EXPECT_NE(error.find("refused: wrong password"), std::string::npos) << error;
    EXPECT_TRUE(logSays("wrong password"));
    EXPECT_FALSE(join("swordfish", error)) << "the right word at once after a wrong one is not tried";
    EXPECT_NE(error.find("too soon"), std::string::npos) << error;
    clockMs_ += 999;
    EXPECT_FALSE(join("swordfish", error)) << "nor within the second after it";
    EXPECT_NE(error.find("too soon"), std::string::npos) << error;
    clockMs_ += 1;
    {
        std::lock_guard lock(logMutex_);
        for (const std::string& line : log_) EXPECT_EQ(line.find("swordfish"), std::string::npos) << line;
    }

    std::unique_ptr<GuestSession> guest = join("swordfish", error);
    ASSERT_TRUE(guest) << error;
    guest->sendKeys({{'6', 0}});
    EXPECT_EQ(keysAtHost(), (std::vector<TypedKey>{{'6', 0}})) << "signed keys are taken";
}

// Host and guest started at once: the guest's first call finds nobody listening yet, and ENet
// calls again while the join waits.
TEST_F(NetSession, AGuestJoinsAHostThatListensOnlyAfterItsFirstCall) {
    ASSERT_EQ(enet_initialize(), 0);
    ENetSocket early = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    ASSERT_EQ(enet_socket_bind(early, &address), 0);
    ENetAddress bound{};
    ASSERT_EQ(enet_socket_get_address(early, &bound), 0);
    std::string error;
    std::future<std::unique_ptr<GuestSession>> joining = std::async(std::launch::async, [&] {
        GuestConfig config;
        config.host = {"127.0.0.1", bound.port};
        config.version = "1.0.0";
        return GuestSession::join(config, error);
    });
    // The first call comes to a socket that reads it and answers nothing.
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    const bool called = enet_socket_wait(early, &wait, kHangMs) == 0 && (wait & ENET_SOCKET_WAIT_RECEIVE);
    enet_socket_destroy(early);
    ASSERT_TRUE(called);
    startHost({}, bound.port);
    std::unique_ptr<GuestSession> guest = joining.get();
    ASSERT_TRUE(guest) << error;
    EXPECT_TRUE(eventually([&] { return host_->hasGuest(); }));
}

// The guest is told the whole reason, longer than protocol 1's 64 bytes.
TEST_F(NetSession, AnotherVersionIsRefusedWithBothVersionsNamed) {
    startHost();
    std::string error;
    EXPECT_FALSE(join("", error, "0.9.0"));
    EXPECT_EQ(error, "refused: the host runs zorblemunk 1.0.0 (protocol 3); both sides need the same version");
    EXPECT_TRUE(logSays("0.9.0"));
}

TEST_F(NetSession, OneGuestAtATimeAndAGuestMayRejoin) {
    startHost();
    game_.text().write("the start prompt");
    std::string error;
    std::unique_ptr<GuestSession> first = join("", error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(join("", error));
    EXPECT_NE(error.find("has a guest already"), std::string::npos) << error;

    first.reset();  // leaves
    EXPECT_TRUE(logSays("the guest left"));
    EXPECT_TRUE(eventually([&] { return !host_->hasGuest(); }));
    std::optional<std::string> title;
    eventually([&] { return (title = host_->takeTitle()) && title->find("left") != std::string::npos; });
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("the guest left"), std::string::npos);

    std::unique_ptr<GuestSession> again = join("", error);
    ASSERT_TRUE(again) << error;
    FakePlatform shown;
    follow(*again, shown);
    EXPECT_EQ(shown.text().rowBytes(1), game_.text().rowBytes(1)) << "a rejoining guest gets the whole screen";
}

// A refused caller tells the host it leaves, and its seat is free at once: callers in a row,
// more than the host has seats, are each told why.
TEST_F(NetSession, EveryCallerInARowIsToldWhyItIsRefused) {
    startHost();
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    for (int caller = 1; caller <= 8; ++caller) {
        EXPECT_FALSE(join("", error));
        EXPECT_NE(error.find("has a guest already"), std::string::npos) << "caller " << caller << ": " << error;
    }
}

// A raw ENet client: it speaks the handshake by hand, then sends what it likes. It calls from
// the loopback address given (any of 127/8 is this machine), and hangs up as it goes.
class RawGuest {
public:
    explicit RawGuest(uint16_t port, const char* from = "127.0.0.1") {
        ENetAddress own{};
        enet_address_set_host(&own, from);
        host_ = enet_host_create(&own, 1, 1, 0, 0);
        enet_host_compress_with_range_coder(host_);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, 1, 0);
        ENetEvent event;
        connected_ = serveFor(host_, event, kHangMs) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        enet_host_flush(host_);  // the host hears that we heard it
    }
    ~RawGuest() {
        enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(Leaving::guestLeft));
        enet_host_destroy(host_);
    }
    bool connected() const { return connected_; }

    void send(const Bytes& bytes) {
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // The next message, or nothing with the reason of a disconnect in disconnectReason; a
    // refusal's reason goes to refused, when given, and the message after it is waited for.
    std::optional<Bytes> receive(int* disconnectReason = nullptr, std::string* refused = nullptr) {
        ENetEvent event;
        while (serveFor(host_, event, kHangMs) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                Bytes b(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                if (refused && typeOf(b) == MessageType::refused) {
                    *refused = decodeRefused(b) ? decodeRefused(b)->reason : "?";
                    continue;
                }
                return b;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                if (disconnectReason) *disconnectReason = static_cast<int>(event.data);
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // Greets the host, to play or to watch; the challenge, or nothing when none came.
    std::optional<Challenge> greet(bool watch = false) {
        hello_ = Hello{kProtocolVersion, "1.0.0", {}, watch};
        hello_.nonce.fill(5);
        send(encode(hello_));
        std::optional<Bytes> challenge = receive();
        if (!challenge) return std::nullopt;
        return decodeChallenge(*challenge);
    }
    // Greets the host and answers its challenge with the password's proof; false when no challenge came.
    bool greetAndAnswer(const std::string& password = {}, bool watch = false) {
        std::optional<Challenge> challenge = greet(watch);
        if (!challenge) return false;
        Answer answer;
        if (!password.empty()) answer.proof = joinProof(password, challenge->nonce, hello_.nonce);
        send(encode(answer));
        return true;
    }
    bool join(const std::string& password = {}, bool watch = false) {
        if (!greetAndAnswer(password, watch)) return false;
        std::optional<Bytes> joined = receive(nullptr, &lastRefused_);
        return joined && typeOf(*joined) == MessageType::joined;
    }
    bool joinWithoutPassword() { return join(); }
    bool watch(const std::string& password = {}) { return join(password, true); }
    // The reason of the last refusal join() met.
    const std::string& lastRefused() const { return lastRefused_; }

private:
    ENetHost* host_;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    Hello hello_;
    std::string lastRefused_;
};

// Calls that ENet sends and then never serves again: the host's side of its handshake is left
// half-open, as by a caller that sends one datagram and nothing after it.
class HalfOpenCalls {
public:
    HalfOpenCalls(uint16_t port, size_t calls) : host_(enet_host_create(nullptr, calls, 1, 0, 0)) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        for (size_t i = 0; i < calls; ++i) enet_host_connect(host_, &address, 1, 0);
        enet_host_flush(host_);
    }
    ~HalfOpenCalls() { enet_host_destroy(host_); }

private:
    ENetHost* host_;
};

// A guest of protocol 1 reads 64 bytes of a reason at most: it is told the host's version in them.
TEST_F(NetSession, AGuestOfProtocolOneIsToldWhatItCanRead) {
    startHost();
    RawGuest older(host_->port());
    ASSERT_TRUE(older.connected());
    older.send(encode(Hello{1, "0.8.0", {}}));
    std::optional<Bytes> reply = older.receive();
    ASSERT_TRUE(reply && reply->size() >= 2);
    EXPECT_EQ(typeOf(*reply), MessageType::refused);
    EXPECT_LE((*reply)[1], kMaxReasonBytesOfProtocol1);
    EXPECT_EQ(decodeRefused(*reply)->reason, "the host runs zorblemunk 1.0.0 (protocol 3)");
}

// Four callers from one address that never finish joining, however far they get, hold up no
// other address, and their slots are free again two seconds of the host's clock after they came.
TEST_F(NetSession, CallersThatNeverFinishAreLetGoAfterTwoSecondsAndHoldUpNobodyElse) {
    enum class Stops { beforeConnecting, beforeGreeting, beforeAnswering };
    struct Case {
        const char* what;
        Stops stops;
        const char* logged;
    };
    const Case cases[] = {
        {"half-open calls", Stops::beforeConnecting, "did not finish connecting within 2 seconds"},
        {"callers that say nothing", Stops::beforeGreeting, "did not finish joining within 2 seconds"},
        {"callers that do not answer the challenge", Stops::beforeAnswering, "did not finish joining within 2 seconds"},
    };
    constexpr size_t kJam = 4;
    ownClock_ = true;
    startHost();
    for (const Case& c : cases) {
        const size_t before = logCount(c.logged);
        std::optional<HalfOpenCalls> halfOpen;
        std::vector<std::unique_ptr<RawGuest>> jam;
        if (c.stops == Stops::beforeConnecting) {
            halfOpen.emplace(host_->port(), kJam);
        } else {
            for (size_t i = 0; i < kJam; ++i) {
                jam.push_back(std::make_unique<RawGuest>(host_->port()));
                ASSERT_TRUE(jam.back()->connected()) << c.what;
                if (c.stops == Stops::beforeAnswering) {
                    ASSERT_TRUE(jam.back()->greet()) << c.what;
                }
            }
        }
        {
            // Another address joins while they are there; the host has read every call before its.
            RawGuest other(host_->port(), "127.0.0.2");
            ASSERT_TRUE(other.connected()) << c.what;
            ASSERT_TRUE(other.joinWithoutPassword()) << c.what;
            ASSERT_TRUE(eventually([&] { return host_->hasGuest(); })) << c.what;
        }
        ASSERT_TRUE(eventually([&] { return !host_->hasGuest(); })) << c.what;

        clockMs_ += 2000;
        ASSERT_TRUE(eventually([&] { return logCount(c.logged) == before + kJam; })) << c.what;
        for (const std::unique_ptr<RawGuest>& caller : jam) {
            std::optional<Bytes> last = caller->receive();
            ASSERT_TRUE(last) << c.what;
            std::optional<Refused> refused = decodeRefused(*last);
            ASSERT_TRUE(refused) << c.what;
            EXPECT_EQ(refused->reason, "the handshake took too long") << c.what;
        }
        std::string error;
        std::unique_ptr<GuestSession> guest = join("", error);
        ASSERT_TRUE(guest) << c.what << ": " << error;
        guest.reset();
        ASSERT_TRUE(eventually([&] { return !host_->hasGuest(); })) << c.what;
    }
    std::optional<std::string> title;
    eventually([&] { return (title = host_->takeTitle()).has_value(); });
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("the guest left"), std::string::npos) << *title;
}

// A wrong password holds up the next word from its own address only, a second, then twice as
// long after each further one; the caller is told whole how long it waits, and the host says
// on its log and in its title who was refused.
TEST_F(NetSession, WrongPasswordsHoldUpOnlyTheirAddressAndLongerEachTime) {
    ownClock_ = true;
    startHost("swordfish");
    std::string error;
    EXPECT_FALSE(join("sword", error));
    EXPECT_EQ(error, "refused: wrong password; the next word from this address is tried in 1 s");
    EXPECT_TRUE(logSays("refused 127.0.0.1:"));
    std::optional<std::string> title;
    eventually([&] { return (title = host_->takeTitle()) && title->find("refused") != std::string::npos; });
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("refused 127.0.0.1 (wrong password"), std::string::npos) << *title;
    {
        RawGuest other(host_->port(), "127.0.0.2");
        ASSERT_TRUE(other.connected());
        EXPECT_TRUE(other.join("swordfish")) << "another address is not held up";
        ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    }
    ASSERT_TRUE(eventually([&] { return !host_->hasGuest(); }));

    struct Try {
        int64_t afterMs;  // on the host's clock since the last try
        const char* word;
        const char* told;  // empty: joins
    };
    const Try tries[] = {
        {0, "swordfish", "refused: too soon after a wrong password from this address; try again in 1 s"},
        {1000, "sword", "refused: wrong password; the next word from this address is tried in 2 s"},
        {1000, "swordfish", "refused: too soon after a wrong password from this address; try again in 1 s"},
        {999, "swordfish", "refused: too soon after a wrong password from this address; try again in 1 s"},
        {1, "swordfish", ""},
    };
    for (const Try& t : tries) {
        clockMs_ += t.afterMs;
        std::unique_ptr<GuestSession> guest = join(t.word, error);
        if (*t.told == 0) {
            EXPECT_TRUE(guest) << error;
        } else {
            EXPECT_FALSE(guest);
            EXPECT_EQ(error, t.told);
        }
    }
}

// A host without a password says on its log and in its title that anyone may join.
TEST_F(NetSession, AnOpenGameSaysSo) {
    struct Case {
        const char* password;
        bool open;
    };
    for (const Case& c : {Case{"", true}, Case{"swordfish", false}}) {
        host_.reset();
        {
            std::lock_guard lock(logMutex_);
            log_.clear();
        }
        startHost(c.password);
        ASSERT_TRUE(logSays("hosting on UDP port " + std::to_string(host_->port()))) << c.password;
        EXPECT_EQ(logCount("anyone who reaches the port can join"), c.open ? 1u : 0u) << c.password;
        std::optional<std::string> title = host_->takeTitle();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->find("open to anyone") != std::string::npos, c.open) << *title;
    }
}

TEST_F(NetSession, ACallerThatDoesNotGreetIsRefused) {
    startHost();
    RawGuest raw(host_->port());
    ASSERT_TRUE(raw.connected());
    raw.send({0xFF, 1, 2, 3});
    std::optional<Bytes> reply = raw.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(typeOf(*reply), MessageType::refused);
    EXPECT_FALSE(host_->hasGuest());
}

TEST_F(NetSession, AJoinedGuestSendingGarbageIsSentAwayAndTheHostGoesOn) {
    struct Case {
        const char* what;
        Bytes message;
    };
    Keys outOfTurn{5, {{'8', 0}}, {}};
    const Case cases[] = {
        {"not a message", {0xFF, 0xFF}},
        {"a greeting again", encode(Hello{kProtocolVersion, "1.0.0", {}})},
        {"keys out of sequence", encode(outOfTurn)},
        {"a key that is no key", {3, 0, 0, 0, 0, 1, 0, 0}},
    };
    startHost();
    for (const Case& c : cases) {
        RawGuest raw(host_->port());
        ASSERT_TRUE(raw.connected()) << c.what;
        ASSERT_TRUE(raw.joinWithoutPassword()) << c.what;
        ASSERT_TRUE(eventually([&] { return host_->hasGuest(); })) << c.what;
        raw.send(c.message);
        int reason = -1;
        while (raw.receive(&reason)) {}  // the screen, then the end
        EXPECT_EQ(reason, static_cast<int>(Leaving::badMessage)) << c.what;
        EXPECT_TRUE(eventually([&] { return !host_->hasGuest(); })) << c.what;
        std::vector<TypedKey> keys;
        host_->takeKeys(game_, keys);
        EXPECT_TRUE(keys.empty()) << c.what;
        host_->showing(game_, 0);  // the game goes on
    }
    EXPECT_TRUE(logSays("it was sent away"));
}

// A guest that stops answering (a stopped process, a pulled cable) is dropped after a few
// seconds; the host's calls never wait for it, nor for the network thread that serves it.
TEST_F(NetSession, AStalledGuestIsDroppedWhileTheGameGoesOn) {
    startHost();
    RawGuest raw(host_->port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.joinWithoutPassword());
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    auto tick = [&](int64_t gameMs) {
        game_.framebuffer().pixels[0] ^= 1;
        ++game_.framebuffer().generation;
        host_->speaker(game_, gameMs, 440);
        host_->bell(game_, gameMs);
        host_->showing(game_, gameMs);
        std::vector<TypedKey> keys;
        host_->takeKeys(game_, keys);
    };

    // The network thread stands still in the log as it turns a second caller away.
    holdNetworkAt("a guest is playing already");
    RawGuest second(host_->port());
    ASSERT_TRUE(second.connected());
    ASSERT_TRUE(second.greetAndAnswer());
    ASSERT_TRUE(eventually([&] { return networkHeld(); }));
    std::future<void> game = std::async(std::launch::async, [&] {
        for (int64_t ms = 0; ms < 1000; ms += 10) tick(ms);
    });
    const bool wentOn = eventually([&] { return game.wait_for(0s) == std::future_status::ready; });
    letNetworkGo();
    game.get();
    EXPECT_TRUE(wentOn) << "the game waited for the network thread";

    EXPECT_TRUE(eventually([&] {
        tick(1000);
        std::this_thread::sleep_for(10ms);
        return !host_->hasGuest();
    }));
    EXPECT_TRUE(logSays("stopped answering"));
}

// One who comes to watch mid-game is shown the whole screen and the tone sounding first, then
// the very updates the guest is shown; a guest who comes after it is shown the whole screen too,
// and the watcher goes on as before. A watcher types nothing, and the host refuses any key it
// sends while the guest's keys are typed as ever.
TEST_F(NetSession, AWatcherIsShownTheWholeScreenThenWhatTheGuestIsAndNeverTypes) {
    startHost();
    game_.setDisplayMode(kColourGraphicsMode);
    game_.framebuffer().pixels[1000] = 14;
    ++game_.framebuffer().generation;
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    Viewer player(guest.get());
    followAll({&player});

    // The game goes on, and a tone sounds, before the watcher comes.
    game_.framebuffer().pixels[2000] = 3;
    ++game_.framebuffer().generation;
    game_.text().write("3 lives");
    game_.now = 500;
    host_->speaker(game_, 500, 440);
    host_->showing(game_, 500);
    std::unique_ptr<GuestSession> watcher = watch("", error);
    ASSERT_TRUE(watcher) << error;
    EXPECT_TRUE(watcher->watching());
    ASSERT_TRUE(eventually([&] { return host_->watchers() == 1; }));
    EXPECT_TRUE(logSays("(1 watching)"));
    Viewer onlooker(watcher.get());
    followAll({&player, &onlooker});
    ASSERT_FALSE(onlooker.updates.empty());
    ASSERT_EQ(onlooker.shown.speaker.size(), 1u) << "the tone sounding as it came";
    EXPECT_EQ(onlooker.shown.speaker[0].hz, 440);

    // Every update from then on is the guest's too, speaker requests and bells among them.
    for (int64_t ms = 510; ms < 600; ms += 10) {
        game_.now = ms;
        game_.framebuffer().pixels[static_cast<size_t>(ms) * 7] ^= 5;
        ++game_.framebuffer().generation;
        host_->speaker(game_, ms, ms % 20 ? std::optional<int>(330) : std::nullopt);
        host_->bell(game_, ms);
        host_->showing(game_, ms);
    }
    followAll({&player, &onlooker});
    const size_t watched = onlooker.updates.size() - 1;  // the watcher's updates after its first
    ASSERT_GE(watched, 9u) << "one for each tick at least";
    ASSERT_GE(player.updates.size(), watched);
    const auto stream = [](const std::vector<Update>& updates, size_t from) {
        std::vector<std::pair<uint64_t, std::vector<Change>>> out;
        for (size_t i = from; i < updates.size(); ++i) out.emplace_back(updates[i].gameMs, updates[i].changes);
        return out;
    };
    EXPECT_TRUE(stream(onlooker.updates, 1) == stream(player.updates, player.updates.size() - watched))
        << "the watcher was shown otherwise than the guest";

    guest.reset();  // the guest leaves, and another takes its seat while the watcher watches on
    ASSERT_TRUE(eventually([&] { return !host_->hasGuest(); }));
    std::unique_ptr<GuestSession> second = join("", error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    game_.framebuffer().pixels[3000] = 9;
    ++game_.framebuffer().generation;
    Viewer next(second.get());
    followAll({&onlooker, &next});
    EXPECT_EQ(next.shown.text().rowBytes(1), game_.text().rowBytes(1)) << "the new guest is shown the whole screen";

    // A watcher's keys are refused; the guest's go on being typed.
    RawGuest raw(host_->port(), "127.0.0.2");
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.watch());
    ASSERT_TRUE(eventually([&] { return host_->watchers() == 2; }));
    raw.send(encode(Keys{0, {{'8', 0}, {'6', 0}}, {}}));
    EXPECT_TRUE(logSays("keys from watcher 127.0.0.2:"));
    std::vector<TypedKey> typed;
    host_->takeKeys(game_, typed);
    EXPECT_TRUE(typed.empty()) << "a watcher's keys were typed";
    EXPECT_EQ(host_->watchers(), 2u) << "a watcher that types is refused, not sent away";
    watcher->sendKeys({{'8', 0}});  // sends nothing
    second->sendKeys({{'4', 0}});
    EXPECT_EQ(keysAtHost(), (std::vector<TypedKey>{{'4', 0}}));
}

// Up to eight watch beside the guest, all from one address as behind one router; the ninth is
// told why it is refused, and a watcher's leaving makes room. The host's log and title say how
// many watch.
TEST_F(NetSession, TheNinthWatcherIsRefusedWithWhy) {
    startHost();
    game_.text().write("the title page");
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    std::vector<std::unique_ptr<RawGuest>> watchers;
    for (size_t i = 0; i < kMostWatchers; ++i) {
        watchers.push_back(std::make_unique<RawGuest>(host_->port()));
        ASSERT_TRUE(watchers.back()->connected()) << i;
        ASSERT_TRUE(watchers.back()->watch()) << i << ": " << watchers.back()->lastRefused();
    }
    ASSERT_TRUE(eventually([&] { return host_->watchers() == kMostWatchers; }));
    EXPECT_TRUE(logSays("(8 watching)"));
    std::optional<std::string> title;
    eventually([&] { return (title = host_->takeTitle()) && title->find("8 watching") != std::string::npos; });
    ASSERT_TRUE(title);
    EXPECT_NE(title->find("playing, 8 watching"), std::string::npos) << *title;

    RawGuest ninth(host_->port());
    ASSERT_TRUE(ninth.connected());
    EXPECT_FALSE(ninth.watch());
    EXPECT_EQ(ninth.lastRefused(), "the game has 8 watchers already, as many as it takes; try again when one leaves");
    EXPECT_TRUE(logSays("refused 127.0.0.1:"));
    EXPECT_EQ(host_->watchers(), kMostWatchers);
    EXPECT_FALSE(join("", error)) << "nor does a second guest play";
    EXPECT_NE(error.find("has a guest already; --watch watches it"), std::string::npos) << error;

    watchers.pop_back();  // one leaves
    EXPECT_TRUE(logSays("left (7 watching)"));
    ASSERT_TRUE(eventually([&] { return host_->watchers() == kMostWatchers - 1; }));
    std::unique_ptr<GuestSession> watcher = watch("", error);
    ASSERT_TRUE(watcher) << error;
    FakePlatform shown;
    follow(*watcher, shown);
    EXPECT_EQ(shown.text().rowBytes(1), game_.text().rowBytes(1));
}

// Those in from an address do not count against its callers: four may be on their way in at
// once beside them, and a fifth is let go at once. A watcher needs the password as a guest does.
TEST_F(NetSession, AnAddressWithWatchersInStillHasItsFourCallersAndWatchersNeedThePassword) {
    ownClock_ = true;  // no caller runs out of time while the test looks
    startHost("swordfish");
    std::string error;
    EXPECT_FALSE(watch("", error));
    EXPECT_NE(error.find("asks for a password"), std::string::npos) << error;
    std::unique_ptr<GuestSession> guest = join("swordfish", error);
    ASSERT_TRUE(guest) << error;
    std::vector<std::unique_ptr<GuestSession>> watchers;
    for (int i = 0; i < 3; ++i) {
        watchers.push_back(watch("swordfish", error));
        ASSERT_TRUE(watchers.back()) << error;
    }
    ASSERT_TRUE(eventually([&] { return host_->watchers() == 3 && host_->hasGuest(); }));
    std::vector<std::unique_ptr<RawGuest>> callers;
    for (int i = 0; i < 5; ++i) {
        callers.push_back(std::make_unique<RawGuest>(host_->port()));
        ASSERT_TRUE(callers.back()->connected()) << i;
    }
    EXPECT_TRUE(logSays("more than 4 calls at once from there"));
    callers.pop_back();
    for (const std::unique_ptr<RawGuest>& caller : callers) EXPECT_TRUE(caller->greet()) << "a caller was let go";
    EXPECT_EQ(logCount("calls at once"), 1u);
}

// A watcher that stops reading (a stopped process, a full link) is dropped, and neither the
// game nor the guest waits for it: the guest is shown every whole new screen meanwhile.
TEST_F(NetSession, AStalledWatcherIsDroppedWhileTheGameAndTheGuestGoOn) {
    startHost();
    game_.setDisplayMode(kColourGraphicsMode);
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    RawGuest stalled(host_->port(), "127.0.0.2");
    ASSERT_TRUE(stalled.connected());
    ASSERT_TRUE(stalled.watch());  // and never serves its end again
    ASSERT_TRUE(eventually([&] { return host_->watchers() == 1; }));
    Viewer player(guest.get());
    uint8_t colour = 0;
    // Whole screens, each one the guest is shown before the next is drawn.
    const bool dropped = eventually([&] {
        colour = static_cast<uint8_t>((colour + 1) % 16);
        std::fill(game_.framebuffer().pixels.begin(), game_.framebuffer().pixels.end(), colour);
        ++game_.framebuffer().generation;
        game_.now += 10;
        followAll({&player});
        return host_->watchers() == 0;
    });
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(host_->hasGuest());
    EXPECT_TRUE(logSays("watcher 127.0.0.2:"));
    EXPECT_TRUE(logCount("fell too far behind") + logCount("stopped answering") >= 1);
    EXPECT_TRUE(player.shown.framebuffer().pixels == game_.framebuffer().pixels);
}

// A host that quits tells its watchers as it tells its guest.
TEST_F(NetSession, AHostThatQuitsTellsItsWatchersToo) {
    startHost();
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    std::unique_ptr<GuestSession> watcher = watch("", error);
    ASSERT_TRUE(watcher) << error;
    ASSERT_TRUE(eventually([&] { return host_->watchers() == 1 && host_->hasGuest(); }));
    host_.reset();
    for (GuestSession* side : {guest.get(), watcher.get()}) {
        std::optional<SessionEnd> end;
        ASSERT_TRUE(eventually([&] {
            while (side->takeUpdate()) {}
            return (end = side->ended()).has_value();
        }));
        EXPECT_EQ(end->status, 0) << end->message;
        EXPECT_NE(end->message.find("ended the game"), std::string::npos) << end->message;
    }
}

TEST_F(NetSession, AHostThatQuitsTellsTheGuest) {
    startHost();
    std::string error;
    std::unique_ptr<GuestSession> guest = join("", error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(eventually([&] { return host_->hasGuest(); }));
    host_.reset();
    std::optional<SessionEnd> end;
    ASSERT_TRUE(eventually([&] {
        while (guest->takeUpdate()) {}
        return (end = guest->ended()).has_value();
    }));
    EXPECT_EQ(end->status, 0);
    EXPECT_NE(end->message.find("ended the game"), std::string::npos) << end->message;
}

// A host made by hand: it lets the guest in, then does what the test says.
class RawHost {
public:
    RawHost() {
        // Windows sockets need starting first (a no-op elsewhere); the guest may not have yet.
        EXPECT_EQ(enet_initialize(), 0);
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = 0;
        host_ = enet_host_create(&address, 1, 1, 0, 0);
        enet_host_compress_with_range_coder(host_);
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~RawHost() {
        thread_.join();
        enet_host_destroy(host_);  // resets the guest without a word
    }
    uint16_t port() const { return port_; }
    std::function<void(ENetPeer*)> afterJoin;

private:
    void serve() {
        ENetEvent event;
        ENetPeer* peer = nullptr;
        int step = 0;
        auto end = std::chrono::steady_clock::now() + kHang;
        while (step < 2 && std::chrono::steady_clock::now() < end) {
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            enet_packet_destroy(event.packet);
            Bytes reply = step++ == 0 ? encode(Challenge{kProtocolVersion, "1.0.0", false, {}}) : encodeJoined();
            enet_peer_send(peer, 0, enet_packet_create(reply.data(), reply.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(host_);
        }
        if (peer && afterJoin) afterJoin(peer);
        enet_host_flush(host_);
        for (int i = 0; i < 20; ++i) enet_host_service(host_, &event, 10);
    }

    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::thread thread_;
};

SessionEnd endOf(GuestSession& guest) {
    std::optional<SessionEnd> end;
    eventually([&] {
        while (guest.takeUpdate()) {}
        return (end = guest.ended()).has_value();
    });
    return end.value_or(SessionEnd{"did not end", -1});
}

TEST(NetGuest, AHostThatVanishesOrSendsGarbageEndsTheGuestWithStatusFour) {
    struct Case {
        const char* what;
        Bytes sent;  // after the join; nothing: the host just goes
        const char* says;
    };
    const Case cases[] = {
        {"a vanished host", {}, "lost the connection to the host at 127.0.0.1"},
        {"a picture past the surface",
         {13, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 1},
         "cannot show"},
        {"not an update", {0xFF}, "cannot show"},
    };
    for (const Case& c : cases) {
        RawHost host;
        host.afterJoin = [&c](ENetPeer* peer) {
            if (!c.sent.empty()) {
                enet_peer_send(peer, 0, enet_packet_create(c.sent.data(), c.sent.size(), ENET_PACKET_FLAG_RELIABLE));
            }
        };
        GuestConfig config;
        config.host = {"127.0.0.1", host.port()};
        config.version = "1.0.0";
        std::string error;
        std::unique_ptr<GuestSession> guest = GuestSession::join(config, error);
        ASSERT_TRUE(guest) << c.what << ": " << error;
        SessionEnd end = endOf(*guest);
        EXPECT_EQ(end.status, kConnectionFailedStatus) << c.what;
        EXPECT_NE(end.message.find(c.says), std::string::npos) << c.what << ": " << end.message;
    }
}

// The join gives up by itself, after its own wait for an answer; an IPv6 address is refused at
// once, as the network library speaks IPv4 only.
TEST(NetGuest, NoHostThereIsAClearFailure) {
    struct Case {
        HostAddress host;
        const char* says;
    };
    const Case cases[] = {
        {{"127.0.0.1", 9}, "no answer from 127.0.0.1:9"},  // discard: nobody hosts there
        {{"::1", 9}, "[::1]:9 is an IPv6 address"},
    };
    for (const Case& c : cases) {
        GuestConfig config;
        config.host = c.host;
        config.version = "1.0.0";
        config.waitMs = 1000;
        std::string error;
        EXPECT_FALSE(GuestSession::join(config, error));
        EXPECT_EQ(error.find(c.says), 0u) << error;
    }
}

}  // namespace
}  // namespace zm::net
