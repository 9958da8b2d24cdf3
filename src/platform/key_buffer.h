#pragma once
// The type-ahead buffer of the keyboard, as the PC kept it: 15 keys, further keys dropped.
// A key with a character reads as that character; a key without one reads as 0 and then its code.
#include <array>
#include <cstdint>

namespace zm {

class KeyBuffer {
public:
    static constexpr int kCapacity = 15;

    // Returns false when the buffer is full and the key was dropped.
    bool pushChar(uint8_t ch) { return push({ch, 0}); }
    bool pushExtended(uint8_t code) { return push({0, code}); }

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
    struct Key {
        uint8_t ch;
        uint8_t code;
    };
    bool push(Key key);

    std::array<Key, kCapacity> keys_{};
    int head_ = 0;
    int count_ = 0;
    uint8_t pendingCode_ = 0;  // the second read of an extended key
};

}  // namespace zm
