#pragma once
// What a session's network thread has for the game thread beyond its messages: a new window
// title, and the platform's wake-up, so that the window's event wait ends as soon as something
// came in. Any thread may call each.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zm::net {

class TitleAndWake {
public:
    // The first title waits for the game without a wake-up: the game takes it as it starts.
    explicit TitleAndWake(std::string firstTitle) : title_(std::move(firstTitle)) {}

    // The platform's wake-up (nothing: none).
    void setWake(std::function<void()> wake);
    // The title once it changed, then nothing until it changes again.
    std::optional<std::string> takeTitle();

    // A new title for the game to take, and the game woken to take it.
    void setTitle(const std::string& title);
    // Wakes the game, when it has given a way.
    void wake();

private:
    std::mutex mutex_;
    std::optional<std::string> title_;
    std::function<void()> wake_;
};

}  // namespace zm::net
