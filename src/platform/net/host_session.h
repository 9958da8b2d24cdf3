#pragma once
// The host's side of online play: it listens on a UDP port (ENet), lets one guest and up to
// kMostWatchers watchers join after the handshake (same protocol and game version, and the
// password when one is set), sends each of them the whole screen and from then on every change of
// the screens and every speaker request as they happen, and hands the guest's keys to the game
// thread, which types those the guest may use; a watcher never types. The game never waits for
// the network: a guest or watcher that leaves, stalls, falls behind or talks nonsense is dropped
// and the game goes on; either may join again at any time and is sent the whole screen.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/net_trace.h"
#include "platform/net/screen_copy.h"
#include "platform/net/title_and_wake.h"
#include "platform/online_link.h"

namespace zm::net {

// The changes of one moment go to the guest together, in updates of this many at most.
inline constexpr size_t kChangesPerUpdate = 256;
// Watchers beside the guest, at most.
inline constexpr size_t kMostWatchers = 8;

struct HostConfig {
    uint16_t port = kDefaultPort;
    std::string password;  // empty: anyone may join
    std::string version;   // the game's; a guest must run the same
    // Game thread: whether a key from the guest may go into the keyboard buffer now.
    std::function<bool(const TypedKey&)> guestMayType;
    // One line for each guest or watcher that joins, leaves or is refused.
    std::function<void(const std::string&)> log;
    // Network thread: the clock of the handshake's deadline and of the pauses after wrong
    // passwords; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

class HostSession final : public OnlineLink {
public:
    // Listens on the port of every IPv4 interface (port 0: one the system chooses), and says so
    // in the log, and whether anyone may join. Nothing, with the reason in error, when it cannot.
    static std::unique_ptr<HostSession> listen(HostConfig config, std::string& error);
    ~HostSession() override;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Game thread. Speaker requests and bells go out with what showing() sends next (or once
    // kChangesPerUpdate of them have gathered), in their order and at their game times.
    void showing(const Platform& platform, int64_t gameMs) override;
    void speaker(const Platform& platform, int64_t gameMs, std::optional<int> hz) override;
    void bell(const Platform& platform, int64_t gameMs) override;
    void takeKeys(const Platform& platform, std::vector<TypedKey>& keys) override;
    void setWake(std::function<void()> wake) override { notice_.setWake(std::move(wake)); }
    std::optional<std::string> takeTitle() override { return notice_.takeTitle(); }

    // The UDP port listened on (the one given, or the one the system chose for port 0).
    uint16_t port() const { return config_.port; }
    // Whether a guest is in now.
    bool hasGuest() const { return guest_.load() != 0; }
    // How many watch now.
    size_t watchers() const { return watchers_.load(); }
    // The bytes of the updates queued for guests so far, before compression.
    uint64_t updateBytes() const { return updateBytes_; }

    struct Net;       // the network thread's own state
    class NetThread;  // the network thread's work

private:
    HostSession(HostConfig config, std::unique_ptr<Net> net);
    void followViewers(const Platform& platform, int64_t gameMs);
    void gather(int64_t gameMs);
    void sendGathered();
    void queue(const Update& update, const std::vector<uint64_t>& to);
    void collect(const Platform& platform, std::vector<Change>& changes);
    void run();
    // The window's title: the port, whether anyone may join, the state, how many watch, the last
    // caller refused.
    std::string titleOf(const std::string& state) const;

    static constexpr const char* kWaiting = "waiting for a guest";

    HostConfig config_;
    std::unique_ptr<Net> net_;
    NetTrace trace_;

    // Shared by both threads, under mutex_.
    std::mutex mutex_;
    struct Outgoing {
        std::vector<uint64_t> to;  // the joins it was made for; sent to those of them still in
        Bytes bytes;
    };
    std::vector<Outgoing> outbox_;
    std::vector<TypedKey> inbox_;
    // The joins of the guest and the watchers in now, who are to be shown the game.
    std::vector<uint64_t> viewers_;
    // Network thread: who was refused last, and why (empty: nobody since the last join).
    std::string lastRefused_;
    TitleAndWake notice_;
    // The join number of the guest now in (0: none); raised by each join.
    std::atomic<uint64_t> guest_{0};
    std::atomic<size_t> watchers_{0};
    // Raised by each change of viewers_, so that the game thread looks at it only then.
    std::atomic<uint64_t> viewersChanged_{0};
    std::atomic<bool> stopping_{false};

    // Game thread.
    uint64_t viewersSeen_ = 0;     // the viewersChanged_ last looked at
    std::vector<uint64_t> shown_;  // the joins sent the whole screen, whom copy_ is of
    ScreenCopy copy_;
    uint64_t framebufferSeen_ = 0;
    uint64_t textSeen_ = 0;
    uint8_t modeSeen_ = 0;
    int tone_ = 0;  // the tone sounding now, 0 for none
    uint64_t updateBytes_ = 0;
    // Changes of the moment gatheredMs_ for shown_, not yet handed to the network thread.
    std::vector<Change> gathered_;
    int64_t gatheredMs_ = 0;

    std::thread thread_;
};

}  // namespace zm::net
