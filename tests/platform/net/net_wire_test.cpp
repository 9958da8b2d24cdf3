// The messages of online play: each comes back from its bytes as it was sent, and bytes that are
// not a message we would send (cut short, too long, values the game cannot show) are refused.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace zm::net {
namespace {

Update sampleUpdate() {
    Update u;
    u.gameMs = 123456;
    u.changes = {
        {Change::Kind::mode, 0, 16, 0, {}},
        {Change::Kind::pixels, 640 * 349 + 630, 0, 0, Bytes(10, 15)},
        {Change::Kind::cells, 1990, 0, 0, Bytes{'H', 'i', 0xB0, 0, 0xFF, 7, 8, 9, 10, 11}},
        {Change::Kind::cursor, 0, 80, 25, {}},
        {Change::Kind::tone, 0, 440, 0, {}},
        {Change::Kind::tone, 0, 0, 0, {}},
        {Change::Kind::silence, 0, 0, 0, {}},
        {Change::Kind::bell, 0, 0, 0, {}},
    };
    return u;
}

TEST(NetWire, EveryMessageReadsBackAsSent) {
    for (bool watch : {false, true}) {
        Hello hello{kProtocolVersion, "1.0.0", {}, watch};
        hello.nonce.fill(7);
        std::optional<Hello> h = decodeHello(encode(hello));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->version, "1.0.0");
        EXPECT_EQ(h->nonce, hello.nonce);
        EXPECT_EQ(h->watch, watch);
    }

    Challenge challenge{kProtocolVersion, "1.0.0", true, {}};
    challenge.nonce.fill(9);
    std::optional<Challenge> c = decodeChallenge(encode(challenge));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->passwordRequired);
    EXPECT_EQ(c->nonce, challenge.nonce);

    Keys keys{41, {{'8', 0}, {0, 75}}, {}};
    keys.mac.fill(3);
    std::optional<Keys> k = decodeKeys(encode(keys));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->sequence, 41u);
    EXPECT_EQ(k->keys, keys.keys);
    EXPECT_EQ(k->mac, keys.mac);

    std::optional<Refused> r = decodeRefused(encode(Refused{"wrong password"}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reason, "wrong password");

    Update update = sampleUpdate();
    std::optional<Update> u = decodeUpdate(encode(update));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->gameMs, update.gameMs);
    EXPECT_EQ(u->changes, update.changes);
    EXPECT_EQ(typeOf(encodeJoined()), MessageType::joined);
}

// A refusal says why whole, as long as a length byte allows, to a guest of this protocol; one of
// protocol 1, which reads 64 bytes at most, gets what it can read; and a protocol 1 host's
// refusal still reads.
TEST(NetWire, ARefusalsReasonArrivesWholeOrAsMuchAsItsReaderReads) {
    struct Case {
        const char* what;
        std::string reason;
        size_t longest;
        size_t kept;
    };
    const std::string longReason =
        "the host runs zorblemunk 1.0.0 (protocol 2); both sides need the same version, and here is more of it";
    const Case cases[] = {
        {"a short reason", "wrong password", kMaxReasonBytes, 14},
        {"a long reason", longReason, kMaxReasonBytes, longReason.size()},
        {"the longest reason", std::string(300, 'x'), kMaxReasonBytes, kMaxReasonBytes},
        {"to a guest of protocol 1", longReason, kMaxReasonBytesOfProtocol1, 64},
    };
    for (const Case& c : cases) {
        std::optional<Refused> r = decodeRefused(encode(Refused{c.reason}, c.longest));
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->reason, c.reason.substr(0, c.kept)) << c.what;
    }
    // As protocol 1 wrote it: the type, a length byte, the text.
    Bytes old = {static_cast<uint8_t>(MessageType::refused), 5, 'n', 'o', 'p', 'e', '!'};
    ASSERT_TRUE(decodeRefused(old));
    EXPECT_EQ(decodeRefused(old)->reason, "nope!");
    EXPECT_LE(longReason.size(), kMaxReasonBytes);
}

// An update too long for one message (whole screens, one after another) goes out in parts of the
// longest message at most, each of the same game time, with every change in order.
TEST(NetWire, ALongUpdateGoesOutInPartsThatReadBackInOrder) {
    constexpr size_t kSurface = 640 * 350;
    struct Case {
        const char* what;
        std::vector<Change> changes;
        size_t parts;
    };
    auto surface = [](uint8_t colour) { return Change{Change::Kind::pixels, 0, 0, 0, Bytes(kSurface, colour)}; };
    const Change tone{Change::Kind::tone, 0, 440, 0, {}};
    const Case cases[] = {
        {"nothing", {}, 1},
        {"a few changes", sampleUpdate().changes, 1},
        {"one whole surface", {surface(1)}, 1},
        {"three whole surfaces and tones between", {surface(1), tone, surface(2), tone, surface(3), tone}, 3},
    };
    for (const Case& c : cases) {
        Update update;
        update.gameMs = 777;
        update.changes = c.changes;
        std::vector<Bytes> parts = encodeInParts(update);
        EXPECT_EQ(parts.size(), c.parts) << c.what;
        std::vector<Change> read;
        for (const Bytes& part : parts) {
            EXPECT_LE(part.size(), kLargestMessage) << c.what;
            std::optional<Update> u = decodeUpdate(part);
            ASSERT_TRUE(u) << c.what;
            EXPECT_EQ(u->gameMs, 777u) << c.what;
            read.insert(read.end(), u->changes.begin(), u->changes.end());
        }
        EXPECT_TRUE(read == c.changes) << c.what;
        if (c.parts == 1) {
            EXPECT_EQ(parts.front(), encode(update)) << c.what;
        }
    }
}

// A newer guest's greeting still shows its version, so that the host can say what it found.
TEST(NetWire, AnotherProtocolsGreetingReadsAsFarAsItsVersion) {
    Bytes bytes = encode(Hello{kProtocolVersion + 1, "2.0.0", {}});
    bytes.resize(bytes.size() - kNonceBytes - 1 + 3);  // whatever a later protocol sends after it
    std::optional<Hello> h = decodeHello(bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->protocol, kProtocolVersion + 1);
    EXPECT_EQ(h->version, "2.0.0");
}

TEST(NetWire, EveryShorterUpdateIsRefusedOrAWholeOne) {
    Bytes bytes = encode(sampleUpdate());
    // Cut inside a change: refused. Cut between changes: the changes before the cut, no more.
    size_t whole = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::optional<Update> u = decodeUpdate({bytes.data(), n});
        if (u) ++whole;
    }
    EXPECT_EQ(whole, 8u);  // after the header and after each of the first seven changes
    EXPECT_FALSE(decodeKeys({bytes.data(), bytes.size()}));  // not its type
}

Bytes updateWith(const std::vector<uint8_t>& change) {
    Bytes bytes = encode(Update{});
    bytes.insert(bytes.end(), change.begin(), change.end());
    return bytes;
}

TEST(NetWire, ChangesTheGameCannotShowAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> change;
    };
    const Case cases[] = {
        {"an unknown kind", {99}},
        {"an unknown display mode", {1, 4}},
        {"a colour past 15", {2, 0, 0, 0, 0, 1, 0, 0, 0, 16}},
        {"no pixels", {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 224000 = 0x36B00: one pixel at the end runs past the surface
        {"pixels past the surface", {2, 0x00, 0x6B, 0x03, 0x00, 1, 0, 0, 0, 1}},
        {"a count past the message", {2, 0, 0, 0, 0, 5, 0, 0, 0, 1, 1}},
        {"a huge count", {2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        // 2000 = 0x7D0
        {"cells past the screen", {3, 0xD0, 0x07, 1, 0, 'x'}},
        {"column 0", {4, 0, 1}},
        {"column 81", {4, 81, 1}},
        {"row 26", {4, 1, 26}},
        {"a tone past int", {5, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeUpdate(updateWith(c.change))) << c.what;
    // The last pixel and the last cell themselves are fine.
    EXPECT_TRUE(decodeUpdate(updateWith({2, 0xFF, 0x6A, 0x03, 0x00, 1, 0, 0, 0, 15})));
    EXPECT_TRUE(decodeUpdate(updateWith({3, 0xCF, 0x07, 1, 0, 'x'})));
}

// A greeting says whether its caller plays or watches, in one byte that is 0 or 1 and the last.
TEST(NetWire, AGreetingPlaysOrWatchesAndNothingElse) {
    Bytes bytes = encode(Hello{kProtocolVersion, "1.0.0", {}, true});
    for (uint8_t role : {uint8_t{2}, uint8_t{0xFF}}) {
        bytes.back() = role;
        EXPECT_FALSE(decodeHello(bytes)) << int(role);
    }
    bytes.pop_back();
    EXPECT_FALSE(decodeHello(bytes)) << "no role";
    bytes.push_back(0);
    bytes.push_back(0);
    EXPECT_FALSE(decodeHello(bytes)) << "a byte left over";
}

TEST(NetWire, KeysMustBeKeysAndFewEnough) {
    EXPECT_FALSE(decodeKeys(encode(Keys{0, {}, {}}))) << "no key";
    EXPECT_FALSE(decodeKeys(encode(Keys{0, {{0, 0}}, {}}))) << "neither character nor code";
    EXPECT_FALSE(decodeKeys(encode(Keys{0, {{'a', 75}}, {}}))) << "both";
    EXPECT_FALSE(decodeKeys(encode(Keys{0, std::vector<TypedKey>(kMaxKeysPerMessage + 1, {'8', 0}), {}})));
    Bytes longer = encode(Keys{0, {{'8', 0}}, {}});
    longer.push_back(0);
    EXPECT_FALSE(decodeKeys(longer)) << "a byte left over";
}

TEST(NetWire, FarSideTextPrintsWithoutControlCharacters) {
    EXPECT_EQ(printable("wrong\x1b[2J password\n\xC3\xA9"), "wrong?[2J password???");
}

}  // namespace
}  // namespace zm::net
