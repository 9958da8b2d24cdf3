#pragma once
// The window's link to online play: on a host, the seat of a guest somewhere else on the
// network, who is shown what this machine shows, hears what it sounds and may type keys;
// on a guest, the session that brings the host's picture. The platform calls it from its
// game thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/typed_key.h"

namespace zm {

class Platform;

class OnlineLink {
public:
    virtual ~OnlineLink() = default;

    // The program may be seen now (it waits, or asks for keys): what changed goes out, with
    // the speaker requests and bells made since. gameMs is the program's own time, the sum of
    // the delays it asked for.
    virtual void showing(const Platform& /*platform*/, int64_t /*gameMs*/) {}
    // A speaker request at this moment: a tone of hz (which the speaker ignores at 18 Hz or
    // less), or nothing for silence.
    virtual void speaker(const Platform& /*platform*/, int64_t /*gameMs*/, std::optional<int> /*hz*/) {}
    // The text screen's bell.
    virtual void bell(const Platform& /*platform*/, int64_t /*gameMs*/) {}
    // Keys from the far side that may go into the keyboard buffer now, oldest first.
    virtual void takeKeys(const Platform& /*platform*/, std::vector<TypedKey>& /*keys*/) {}
    // The platform's way to end its event wait early, callable from any thread; set once.
    virtual void setWake(std::function<void()> /*wake*/) {}
    // A new window title, when it should change.
    virtual std::optional<std::string> takeTitle() { return std::nullopt; }
};

}  // namespace zm
