/*
 * Turns the messages of online play into bytes and back, treating received bytes as possibly
 * short, oversized or malformed. Encoding appends to a writer that starts with the type byte;
 * decoding goes through a reader that remembers a failure, so a decoder can read several fields
 * and check once before it hands them out. Numbers are little-endian whatever the machine. An
 * encoder and its decoder must take the same fields in the same order, since nothing in the bytes
 * names a field. Decoders return nothing rather than a partly filled message, save where another
 * protocol version is announced.
 */
#include "platform/net/wire.h"

#include <algorithm>
#include <limits>

#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/text_screen.h"

namespace zm::net {

namespace {

constexpr size_t kSurfaceBytes = size_t{kScreenWidth} * kScreenHeight;
constexpr size_t kTextCells = size_t{kTextColumns} * kTextRows;
constexpr uint8_t kHighestColour = 15;
// A game time up to this fits a signed 64-bit count of milliseconds, with ample room left for
// adding to it.
constexpr uint64_t kLatestGameMs = uint64_t{1} << 52;
// The wire carries a tone unsigned; a value above this would not fit a 32-bit int.
constexpr uint32_t kHighestTone = std::numeric_limits<int32_t>::max();

class Writer {
public:
    explicit Writer(MessageType type) {
        out_.reserve(64);
        out_.push_back(static_cast<uint8_t>(type));
    }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { little(v, 2); }
    void u32(uint32_t v) { little(v, 4); }
    void u64(uint64_t v) { little(v, 8); }
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // One length byte precedes the text, so longest must not exceed 255; a longer text is cut to
    // its first longest bytes, not refused.
    void text(const std::string& t, size_t longest = kMaxVersionBytes) {
        size_t n = std::min(t.size(), longest);
        u8(static_cast<uint8_t>(n));
        out_.insert(out_.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    }
    size_t size() const { return out_.size(); }
    // Moves the buffer out, so the writer must be replaced before it is used again, as
    // encodeInParts does.
    Bytes take() { return std::move(out_); }

private:
    // Lowest byte first: 0x1234 with n = 2 goes out as 0x34, 0x12.
    void little(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    Bytes out_;
};

// Reads a message after its type byte; any read past the end makes the whole message bad.
class Reader {
public:
    // For an empty message pos_ lies past the end, but ok_ is false then, and bytes() tests ok_
    // before it subtracts.
    Reader(std::span<const uint8_t> message, MessageType type) : in_(message) {
        ok_ = !in_.empty() && in_[0] == static_cast<uint8_t>(type);
        pos_ = 1;
    }
    uint8_t u8() { return static_cast<uint8_t>(little(1)); }
    uint16_t u16() { return static_cast<uint16_t>(little(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little(4)); }
    uint64_t u64() { return little(8); }
    // The span points into the message and is valid only as long as those bytes are. After a
    // failure every later read fails too, even one that would fit.
    std::span<const uint8_t> bytes(size_t n) {
        // While ok_ holds, pos_ is at most the size, so this subtraction cannot wrap, whereas pos_
        // + n could for a huge n. With 10 bytes and pos_ at 7, n = 3 passes and n = 4 fails.
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return {};
        }
        auto b = in_.subspan(pos_, n);
        pos_ += n;
        return b;
    }
    template <size_t N>
    std::array<uint8_t, N> array() {
        std::array<uint8_t, N> a{};
        auto b = bytes(N);
        if (ok_) std::copy(b.begin(), b.end(), a.begin());
        return a;
    }
    std::string text(size_t longest = kMaxVersionBytes) {
        size_t n = u8();
        if (n > longest) ok_ = false;
        auto b = bytes(n);
        return std::string(b.begin(), b.end());
    }
    bool atEnd() const { return pos_ == in_.size(); }
    bool ok() const { return ok_; }
    // True when the message was read whole and nothing is left over.
    bool whole() const { return ok_ && atEnd(); }
    // For a value that was read in full but is out of its range; whole() then refuses the message.
    void fail() { ok_ = false; }

private:
    // After a failed read the span is empty and the result 0, so a caller may read on and test
    // ok() later, but must not take a 0 for real data before that.
    uint64_t little(int n) {
        auto b = bytes(static_cast<size_t>(n));
        uint64_t v = 0;
        for (size_t i = 0; i < b.size(); ++i) v |= uint64_t{b[i]} << (8 * i);
        return v;
    }
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool ok_ = false;
};

bool knownMode(uint32_t mode) { return mode == kTextMode || mode == kMonoGraphicsMode || mode == kColourGraphicsMode; }

// Each kind's fields and widths must match its case in decodeChange, because a change carries no
// total length by which a reader could skip it.
void encodeChange(Writer& w, const Change& c) {
    w.u8(static_cast<uint8_t>(c.kind));
    switch (c.kind) {
        case Change::Kind::mode: w.u8(static_cast<uint8_t>(c.value)); break;
        case Change::Kind::pixels:
            w.u32(c.offset);
            w.u32(static_cast<uint32_t>(c.bytes.size()));
            w.bytes(c.bytes);
            break;
        case Change::Kind::cells:
            w.u16(static_cast<uint16_t>(c.offset));
            w.u16(static_cast<uint16_t>(c.bytes.size()));
            w.bytes(c.bytes);
            break;
        case Change::Kind::cursor:
            w.u8(static_cast<uint8_t>(c.value));
            w.u8(static_cast<uint8_t>(c.second));
            break;
        case Change::Kind::tone: w.u32(c.value); break;
        case Change::Kind::bell:
        case Change::Kind::silence: break;
    }
}

// One change, or nothing when it is not one the host could have made.
std::optional<Change> decodeChange(Reader& r) {
    Change c;
    uint8_t kind = r.u8();
    // The byte may match no kind at all; the default case below refuses it.
    c.kind = static_cast<Change::Kind>(kind);
    switch (c.kind) {
        case Change::Kind::mode:
            c.value = r.u8();
            if (!knownMode(c.value)) return std::nullopt;
            break;
        case Change::Kind::pixels: {
            c.offset = r.u32();
            uint32_t count = r.u32();
            // The offset is checked first so that the subtraction cannot wrap. An offset 10 bytes
            // before the end passes with a count of 10 and fails with 11; one exactly at the end
            // leaves room for 0, which is refused as well.
            if (count == 0 || c.offset > kSurfaceBytes || count > kSurfaceBytes - c.offset) return std::nullopt;
            auto b = r.bytes(count);
            // A short message gives an empty span here, which passes this test and is caught by
            // the ok() check at the end.
            if (std::any_of(b.begin(), b.end(), [](uint8_t p) { return p > kHighestColour; })) return std::nullopt;
            c.bytes.assign(b.begin(), b.end());
            break;
        }
        case Change::Kind::cells: {
            c.offset = r.u16();
            uint32_t count = r.u16();
            if (count == 0 || c.offset > kTextCells || count > kTextCells - c.offset) return std::nullopt;
            auto b = r.bytes(count);
            c.bytes.assign(b.begin(), b.end());
            break;
        }
        case Change::Kind::cursor:
            c.value = r.u8();
            c.second = r.u8();
            // Columns and rows count from 1, so 0 is as wrong as a number past the last one.
            if (c.value < 1 || c.value > kTextColumns || c.second < 1 || c.second > kTextRows) return std::nullopt;
            break;
        case Change::Kind::tone:
            c.value = r.u32();
            if (c.value > kHighestTone) return std::nullopt;
            break;
        case Change::Kind::bell:
        case Change::Kind::silence: break;
        default: return std::nullopt;
    }
    if (!r.ok()) return std::nullopt;
    return c;
}

}  // namespace

std::optional<MessageType> typeOf(std::span<const uint8_t> message) {
    if (message.empty()) return std::nullopt;
    switch (static_cast<MessageType>(message[0])) {
        case MessageType::hello:
        case MessageType::answer:
        case MessageType::keys:
        case MessageType::challenge:
        case MessageType::refused:
        case MessageType::joined:
        case MessageType::update: return static_cast<MessageType>(message[0]);
    }
    return std::nullopt;
}

Bytes encode(const Hello& m) {
    Writer w(MessageType::hello);
    w.u16(m.protocol);
    w.text(m.version);
    w.bytes(m.nonce);
    w.u8(m.watch ? 1 : 0);
    return w.take();
}

Bytes encode(const Challenge& m) {
    Writer w(MessageType::challenge);
    w.u16(m.protocol);
    w.text(m.version);
    w.u8(m.passwordRequired ? 1 : 0);
    w.bytes(m.nonce);
    return w.take();
}

Bytes encode(const Answer& m) {
    Writer w(MessageType::answer);
    w.bytes(m.proof);
    return w.take();
}

// The same bytes as the message up to its MAC, type byte included, so the sender and the receiver
// compute the MAC over identical input. The count is one byte, so there must be no more than 255
// keys.
Bytes macInput(const Keys& m) {
    Writer w(MessageType::keys);
    w.u32(m.sequence);
    w.u8(static_cast<uint8_t>(m.keys.size()));
    for (const TypedKey& k : m.keys) {
        w.u8(k.ch);
        w.u8(k.code);
    }
    return w.take();
}

Bytes encode(const Keys& m) {
    Bytes out = macInput(m);
    out.insert(out.end(), m.mac.begin(), m.mac.end());
    return out;
}

Bytes encode(const Refused& m, size_t longest) {
    static_assert(kMaxReasonBytes <= 255, "a reason's length is one byte");
    Writer w(MessageType::refused);
    w.text(m.reason, std::min(longest, kMaxReasonBytes));
    return w.take();
}

Bytes encodeJoined() { return Writer(MessageType::joined).take(); }

Bytes encode(const Update& m) {
    Writer w(MessageType::update);
    w.u64(m.gameMs);
    for (const Change& c : m.changes) encodeChange(w, c);
    return w.take();
}

// Splits between changes, never inside one, and keeps their order; each part repeats the game
// time, so it decodes as an update by itself.
std::vector<Bytes> encodeInParts(const Update& m) {
    // The bytes of one change: a span is of one screen at most, so any one fits in a message.
    static_assert(1 + 8 + 1 + 4 + 4 + kSurfaceBytes <= kLargestMessage, "the whole surface fits in one message");
    std::vector<Bytes> parts;
    Writer w(MessageType::update);
    w.u64(m.gameMs);
    const size_t header = w.size();
    for (const Change& c : m.changes) {
        Writer one(MessageType::update);
        encodeChange(one, c);
        Bytes change = one.take();
        // The 1 taken off is the type byte of the scratch writer, which is not copied. A part that
        // holds only its header of 1 + 8 = 9 bytes is not closed, or an empty update would go out
        // ahead of a large change.
        if (w.size() + change.size() - 1 > kLargestMessage && w.size() > header) {
            parts.push_back(w.take());
            w = Writer(MessageType::update);
            w.u64(m.gameMs);
        }
        w.bytes(std::span<const uint8_t>(change).subspan(1));
    }
    // Also reached with no changes at all: the result is then one part that carries just the time.
    parts.push_back(w.take());
    return parts;
}

std::optional<Hello> decodeHello(std::span<const uint8_t> message) {
    Reader r(message, MessageType::hello);
    Hello m;
    m.protocol = r.u16();
    m.version = r.text();
    if (!r.ok()) return std::nullopt;
    // Another protocol may lay out the rest differently, so only the protocol and version are
    // filled in here, enough to tell the caller of the mismatch. Compare the protocol before using
    // the nonce or watch.
    if (m.protocol != kProtocolVersion) return m;
    m.nonce = r.array<kNonceBytes>();
    const uint8_t watch = r.u8();
    // Only 0 and 1 are accepted; without this a 2 would pass as not watching.
    if (watch > 1) r.fail();
    m.watch = watch == 1;
    if (!r.whole()) return std::nullopt;
    return m;
}

std::optional<Challenge> decodeChallenge(std::span<const uint8_t> message) {
    Reader r(message, MessageType::challenge);
    Challenge m;
    m.protocol = r.u16();
    m.version = r.text();
    if (!r.ok()) return std::nullopt;
    // As in decodeHello, the fields after the version are left unread and must not be relied on.
    if (m.protocol != kProtocolVersion) return m;
    uint8_t asked = r.u8();
    if (asked > 1) r.fail();
    m.passwordRequired = asked == 1;
    m.nonce = r.array<kNonceBytes>();
    if (!r.whole()) return std::nullopt;
    return m;
}

std::optional<Answer> decodeAnswer(std::span<const uint8_t> message) {
    Reader r(message, MessageType::answer);
    Answer m;
    m.proof = r.array<kMacBytes>();
    if (!r.whole()) return std::nullopt;
    return m;
}

std::optional<Keys> decodeKeys(std::span<const uint8_t> message) {
    Reader r(message, MessageType::keys);
    Keys m;
    m.sequence = r.u32();
    size_t count = r.u8();
    // A count that could not be read comes back as 0 and is refused here too.
    if (count == 0 || count > kMaxKeysPerMessage) return std::nullopt;
    for (size_t i = 0; i < count && r.ok(); ++i) {
        TypedKey k;
        k.ch = r.u8();
        k.code = r.u8();
        // A key has a character or a code, and a character key carries no code.
        if ((k.ch == 0) == (k.code == 0) && r.ok()) return std::nullopt;
        m.keys.push_back(k);
    }
    m.mac = r.array<kMacBytes>();
    if (!r.whole()) return std::nullopt;
    return m;
}

std::optional<Refused> decodeRefused(std::span<const uint8_t> message) {
    Reader r(message, MessageType::refused);
    Refused m;
    m.reason = r.text(kMaxReasonBytes);
    if (!r.whole()) return std::nullopt;
    return m;
}

std::optional<Update> decodeUpdate(std::span<const uint8_t> message) {
    Reader r(message, MessageType::update);
    Update m;
    m.gameMs = r.u64();
    if (!r.ok() || m.gameMs > kLatestGameMs) return std::nullopt;
    // An update may end right after its time. A failed read cannot loop forever, because
    // decodeChange then returns nothing.
    while (!r.atEnd()) {
        std::optional<Change> c = decodeChange(r);
        if (!c) return std::nullopt;
        m.changes.push_back(std::move(*c));
    }
    return m;
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two question marks and a line break
// becomes one. Bytes from 0x80 up are caught either way: as negative numbers where char is signed,
// as above 0x7E where it is not.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return out;
}

}  // namespace zm::net
