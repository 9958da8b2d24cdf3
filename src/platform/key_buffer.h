#pragma once
// The type-ahead buffer of the keyboard, as the PC kept it: 15 keys, further keys dropped.
// A key with a character reads as that character; a key without one reads as 0 and then its code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/typed_key.h"

namespace zm {

class KeyBuffer {
public:
    static constexpr int kCapacity = 15;

    // Returns false when the buffer is full and the key was dropped.
    bool push(TypedKey key);
    bool pushChar(uint8_t ch) { return push({ch, 0}); }
    bool pushExtended(uint8_t code) { return push({0, code}); }
    // Keys typed one after another: those that fit go in, the rest are dropped. Returns how many
    // went in, the first ones of keys.
    size_t type(std::span<const TypedKey> keys);

    bool keyWaiting() const { return pendingCode_ != 0 || count_ > 0; }
    // Precondition: keyWaiting().
    uint8_t read();
    void clear() {
        count_ = 0;
        head_ = 0;
        pendingCode_ = 0;
    }
    int size() const { return count_; }

private:
    std::array<TypedKey, kCapacity> keys_{};
    int head_ = 0;
    int count_ = 0;
    uint8_t pendingCode_ = 0;  // the second read of an extended key
};

}  // namespace zm
