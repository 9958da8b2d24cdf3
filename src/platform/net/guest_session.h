#pragma once
// The guest's side of online play: it joins a host (the handshake, the password's proof), then
// a network thread brings the host's updates in the order they were made and sends the keys
// typed here. A watcher joins the same way and only sees and hears: it sends no keys. When the
// host goes away the session says why and with what exit status.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/net_trace.h"
#include "platform/net/title_and_wake.h"
#include "platform/net/wire.h"
#include "platform/online_link.h"

namespace zm::net {

// Exit status of a guest whose host could not be reached, refused it, or was lost.
inline constexpr int kConnectionFailedStatus = 4;

struct GuestConfig {
    HostAddress host;
    std::string password;
    std::string version;  // the game's; the host must run the same
    // How long (ms) to keep calling before saying that nothing answered.
    int waitMs = kDefaultJoinWaitSeconds * 1000;
    bool watch = false;  // only watch: see and hear the game, never type
};

struct SessionEnd {
    std::string message;  // for the player, without the program's name
    int status = 0;
};

class GuestSession final : public OnlineLink {
public:
    // Connects and joins, calling again while the host does not answer until the config's wait
    // is over. Nothing, with the reason in error, when that fails: "no answer from HOST:PORT ..."
    // when nothing answered, "refused: REASON" with the host's reason whole when it refused.
    static std::unique_ptr<GuestSession> join(const GuestConfig& config, std::string& error);
    ~GuestSession() override;
    GuestSession(const GuestSession&) = delete;
    GuestSession& operator=(const GuestSession&) = delete;

    // Game thread. The next update from the host, oldest first.
    std::optional<Update> takeUpdate();
    // Waits up to timeoutMs of real time for an update or the end of the session.
    void waitForUpdate(int timeoutMs);
    // Sends keys typed here, in order.
    void sendKeys(const std::vector<TypedKey>& keys);
    // Whether this side only watches, and so sends no keys.
    bool watching() const { return watching_; }
    // Once the session is over: why, and the exit status.
    std::optional<SessionEnd> ended();
    // The update of that game time is on the guest's screens now (for the trace).
    void applied(uint64_t gameMs) { trace_.line("update-applied", static_cast<long long>(gameMs)); }

    void setWake(std::function<void()> wake) override { notice_.setWake(std::move(wake)); }
    std::optional<std::string> takeTitle() override { return notice_.takeTitle(); }

    struct Net;

private:
    GuestSession(const GuestConfig& config, std::unique_ptr<Net> net);
    void run();
    void finish(SessionEnd end);

    std::string where_;
    bool watching_ = false;
    std::unique_ptr<Net> net_;
    NetTrace trace_;
    Mac keysKey_{};
    bool signKeys_ = false;
    uint32_t sequence_ = 0;

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Update> inbox_;
    std::vector<Bytes> outbox_;
    std::optional<SessionEnd> end_;
    TitleAndWake notice_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace zm::net
