#pragma once
// SDL for one window run: its video, on a display someone can see, and its game controllers
// where they can be used. SDL shuts down with it.
#include <string>

namespace zm {

class SdlSession {
public:
    SdlSession() = default;
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // Starts SDL's video. False with a message naming the display when there is none to open a
    // window on.
    bool start(std::string& error);
    // Whether game controllers can be used; without them the keyboard plays as ever.
    bool controllers() const { return controllers_; }

private:
    bool controllers_ = false;
};

}  // namespace zm
