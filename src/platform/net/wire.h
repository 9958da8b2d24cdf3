#pragma once
// The messages of online play, as bytes. Every message starts with its type byte; numbers are
// little-endian; a text is a length byte and that many bytes. Decoding checks every length and
// every value against what the game can show, so bytes from the network can only ever become a
// message we would have sent ourselves, or nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/online_link.h"

namespace zm::net {

// Raised whenever a message changes shape or meaning; both ends must speak the same one.
// 2: a refusal's reason may be as long as its length byte allows (1 read 64 bytes at most).
// 3: a hello says whether the caller plays or only watches.
inline constexpr uint16_t kProtocolVersion = 3;
inline constexpr uint16_t kDefaultPort = 29711;
inline constexpr size_t kNonceBytes = 32;
inline constexpr size_t kMacBytes = 32;
// At most this many keys in one message: a burst of typing, never more than the buffer holds twice.
inline constexpr size_t kMaxKeysPerMessage = 32;
// The longest game version a hello or challenge carries.
inline constexpr size_t kMaxVersionBytes = 64;
// The longest reason a refusal carries, and the longest a guest of protocol 1 reads.
inline constexpr size_t kMaxReasonBytes = 255;
inline constexpr size_t kMaxReasonBytesOfProtocol1 = 64;
// The longest message either side sends: an update holding the whole surface in one span fits.
// ENet is told so, and lets nobody make it gather a longer one.
inline constexpr size_t kLargestMessage = 256 * 1024;

using Nonce = std::array<uint8_t, kNonceBytes>;
using Mac = std::array<uint8_t, kMacBytes>;
using Bytes = std::vector<uint8_t>;

enum class MessageType : uint8_t {
    // Guest to host.
    hello = 1,   // protocol, game version, the guest's nonce, whether it only watches
    answer = 2,  // the proof that the guest knows the password (zeros when none is asked)
    keys = 3,    // a sequence number, keys, and their MAC (zeros without a password)
    // Host to guest.
    challenge = 10,  // protocol, game version, whether a password is asked, the host's nonce
    refused = 11,    // why the guest may not join
    joined = 12,     // the guest is in; the whole screen follows
    update = 13,     // changes of the screen and the speaker, in the order they happened
};

struct Hello {
    uint16_t protocol = kProtocolVersion;
    std::string version;
    Nonce nonce{};       // only read when the protocol is ours
    bool watch = false;  // a watcher sees and hears the game and never types; only read when the protocol is ours
};

struct Challenge {
    uint16_t protocol = kProtocolVersion;
    std::string version;
    bool passwordRequired = false;
    Nonce nonce{};
};

struct Answer {
    Mac proof{};
};

struct Keys {
    uint32_t sequence = 0;
    std::vector<TypedKey> keys;
    Mac mac{};
};

struct Refused {
    std::string reason;
};

// One change of what the guest shows or sounds.
struct Change {
    enum class Kind : uint8_t {
        mode = 1,    // value: display mode (3, 15 or 16); the new mode's screen is cleared
        pixels = 2,  // offset into the 640 x 350 surface, then colour indices 0..15
        cells = 3,   // offset into the 80 x 25 text cells, then characters
        cursor = 4,  // value: column 1..80, second: row 1..25
        tone = 5,    // value: hz (the speaker ignores 18 Hz or less)
        bell = 6,
        silence = 7,
    };
    Kind kind = Kind::bell;
    uint32_t offset = 0;
    uint32_t value = 0;
    uint32_t second = 0;
    Bytes bytes;
    bool operator==(const Change&) const = default;
};

struct Update {
    uint64_t gameMs = 0;  // the host's game time when it was sent
    std::vector<Change> changes;
};

// The type of a message, or nothing for an empty one or an unknown type.
std::optional<MessageType> typeOf(std::span<const uint8_t> message);

Bytes encode(const Hello& m);
Bytes encode(const Challenge& m);
Bytes encode(const Answer& m);
Bytes encode(const Keys& m);
// The reason whole, up to longest bytes: kMaxReasonBytesOfProtocol1 for a caller of protocol 1.
Bytes encode(const Refused& m, size_t longest = kMaxReasonBytes);
Bytes encodeJoined();
Bytes encode(const Update& m);
// The update as messages of kLargestMessage bytes at most, each of the same game time, whose
// changes in order are the update's.
std::vector<Bytes> encodeInParts(const Update& m);

// Each returns nothing unless the message is whole, of its type, and every value fits.
// A hello or challenge of another protocol decodes as far as its version, which keeps its
// place in every protocol so that the far side can say what it found.
std::optional<Hello> decodeHello(std::span<const uint8_t> message);
std::optional<Challenge> decodeChallenge(std::span<const uint8_t> message);
std::optional<Answer> decodeAnswer(std::span<const uint8_t> message);
std::optional<Keys> decodeKeys(std::span<const uint8_t> message);
std::optional<Refused> decodeRefused(std::span<const uint8_t> message);
std::optional<Update> decodeUpdate(std::span<const uint8_t> message);

// The bytes a keys message's MAC covers: its sequence number and its keys.
Bytes macInput(const Keys& m);

// A text from the far side made safe to print: printable ASCII kept, anything else as '?'.
std::string printable(const std::string& text);

}  // namespace zm::net
