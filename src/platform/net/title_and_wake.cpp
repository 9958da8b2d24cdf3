#include "platform/net/title_and_wake.h"

#include <utility>

namespace zm::net {

void TitleAndWake::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

std::optional<std::string> TitleAndWake::takeTitle() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> title;
    title.swap(title_);
    return title;
}

void TitleAndWake::setTitle(const std::string& title) {
    {
        std::lock_guard lock(mutex_);
        title_ = title;
    }
    wake();
}

void TitleAndWake::wake() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
    }
    // Called outside the lock: the wake-up is the platform's, and nothing of ours waits on it.
    if (wake) wake();
}

}  // namespace zm::net
