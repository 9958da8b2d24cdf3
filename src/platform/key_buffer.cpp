/*
 * Keeps typed keys in a ring, where head_ is the oldest and a new key goes count_ places after it,
 * wrapping at kCapacity.
 */
#include "platform/key_buffer.h"

namespace zm {

bool KeyBuffer::push(TypedKey key) {
    if (count_ == kCapacity) return false;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
}

size_t KeyBuffer::type(std::span<const TypedKey> keys) {
    size_t kept = 0;
    while (kept < keys.size() && push(keys[kept])) ++kept;
    return kept;
}

uint8_t KeyBuffer::read() {
    if (pendingCode_ != 0) {
        uint8_t code = pendingCode_;
        pendingCode_ = 0;
        return code;
    }
    if (count_ == 0) return 0;
    TypedKey key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    // The code waits outside the ring, so size() has already stopped counting this key.
    if (key.ch == 0) pendingCode_ = key.code;
    return key.ch;
}

}  // namespace zm
