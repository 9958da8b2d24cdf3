// The online play's wire decoders under any bytes: see fuzz/entries.h.
#include <string>

#include "fuzz/entries.h"
#include "platform/net/screen_copy.h"
#include "platform/net/wire.h"
#include "support/fake_platform.h"

namespace zm::fuzz {

namespace {

using net::Bytes;

// Rows count from 1 to kTextRows inclusive, and the cursor must agree as well as the contents.
bool sameScreens(const Platform& a, const Platform& b) {
    if (a.displayMode() != b.displayMode() || a.framebuffer().pixels != b.framebuffer().pixels) return false;
    for (int row = 1; row <= kTextRows; ++row) {
        if (a.text().rowBytes(row) != b.text().rowBytes(row)) return false;
    }
    return a.text().cursorColumn() == b.text().cursorColumn() && a.text().cursorRow() == b.text().cursorRow();
}

// A message that did not decode passes, since bytes may be refused; a decoded one must encode to
// the whole input, so a trailing byte the decoder ignored would be reported.
template <typename Message>
std::string roundTrip(const std::optional<Message>& m, std::span<const uint8_t> bytes, const char* what) {
    if (m && Bytes(bytes.begin(), bytes.end()) != net::encode(*m)) return std::string(what) + " encodes otherwise";
    return {};
}

std::string hostReads(std::span<const uint8_t> bytes) {
    std::optional<net::Hello> hello = net::decodeHello(bytes);
    // A hello with another protocol number is not held to the round trip, but the same bytes still
    // go to the other decoders.
    if (hello && hello->protocol == net::kProtocolVersion) {
        if (std::string p = roundTrip(hello, bytes, "a hello"); !p.empty()) return p;
    }
    if (std::string p = roundTrip(net::decodeAnswer(bytes), bytes, "an answer"); !p.empty()) return p;
    return roundTrip(net::decodeKeys(bytes), bytes, "a keys message");
}

// decodeRefused is only run, its result dropped; the screen copy is reached only by bytes that
// decode as an update.
std::string guestReads(std::span<const uint8_t> bytes) {
    std::optional<net::Challenge> challenge = net::decodeChallenge(bytes);
    if (challenge && challenge->protocol == net::kProtocolVersion) {
        if (std::string p = roundTrip(challenge, bytes, "a challenge"); !p.empty()) return p;
    }
    (void)net::decodeRefused(bytes);
    std::optional<net::Update> update = net::decodeUpdate(bytes);
    if (!update) return {};
    if (std::string p = roundTrip(update, bytes, "an update"); !p.empty()) return p;
    testing::FakePlatform guest;
    net::applyChanges(guest, update->changes);
    // The guest's screens, sent on as a host would, come out the same on a third machine.
    net::ScreenCopy copy;
    net::Update onward;
    copy.collect(guest, onward.changes);
    // Starts out just as guest did, so a change that collect leaves out shows as a difference.
    testing::FakePlatform third;
    net::applyChanges(third, onward.changes);
    if (!sameScreens(guest, third)) return "a copy of the guest's screens differs";
    return {};
}

}  // namespace

std::string wire(const uint8_t* data, size_t size) {
    // Without a selector byte data[0] could not be read and size - 1 would wrap round; a size of 1
    // gives an empty message.
    if (size == 0) return {};
    std::span<const uint8_t> message(data + 1, size - 1);
    return (data[0] & 1) ? hostReads(message) : guestReads(message);
}

}  // namespace zm::fuzz
