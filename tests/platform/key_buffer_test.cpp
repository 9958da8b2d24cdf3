/*
 * Fills a KeyBuffer past its limit and reads it back, checking the count, the order and the two
 * reads of an extended key.
 */
#include "platform/key_buffer.h"

#include <gtest/gtest.h>

namespace zm {

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
    KeyBuffer keys;
    for (int i = 0; i < 20; ++i) keys.pushChar(static_cast<uint8_t>('a' + i));
    EXPECT_EQ(keys.size(), 15);
    std::string read;
    while (keys.keyWaiting()) read += static_cast<char>(keys.read());
    EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(KeyBuffer, ExtendedKeyReadsAsZeroThenItsCodeAndTakesOneSlot) {
    KeyBuffer keys;
    keys.pushChar('x');
    keys.pushExtended(75);
    // x and the extended key fill two slots, so 13 of these 20 fit.
    for (int i = 0; i < 20; ++i) keys.pushChar('y');
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.read(), 'x');
    EXPECT_EQ(keys.read(), 0);
    EXPECT_TRUE(keys.keyWaiting());
    EXPECT_EQ(keys.read(), 75);
    EXPECT_EQ(keys.read(), 'y');
}

}  // namespace zm
