#include "platform/key_buffer.h"

#include <gtest/gtest.h>
#include <vector>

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

// The platforms type a batch of keys at once (a script's keys line, a pad's presses, the far
// side's keys): the batch fills what room is left, in order, and what went in is what they
// trace and record as taken.
TEST(KeyBuffer, ABatchFillsTheRoomLeftInOrderAndSaysHowManyWentIn) {
    struct Case {
        int before;  // keys waiting already
        size_t typed;
        size_t kept;
    };
    const Case cases[] = {{0, 3, 3}, {12, 3, 3}, {13, 3, 2}, {15, 3, 0}, {0, 20, 15}, {4, 0, 0}};
    for (const Case& c : cases) {
        KeyBuffer keys;
        for (int i = 0; i < c.before; ++i) keys.pushChar('.');
        std::vector<TypedKey> batch;
        for (size_t i = 0; i < c.typed; ++i) {
            batch.push_back(i % 2 == 0 ? TypedKey{static_cast<uint8_t>('a' + i), 0} : TypedKey{0, 75});
        }
        EXPECT_EQ(keys.type(batch), c.kept) << c.before << " waiting, " << c.typed << " typed";
        for (int i = 0; i < c.before; ++i) keys.read();
        for (size_t i = 0; i < c.kept; ++i) {
            if (batch[i].ch != 0) {
                EXPECT_EQ(keys.read(), batch[i].ch) << "key " << i;
            } else {
                EXPECT_EQ(keys.read(), 0) << "key " << i;
                EXPECT_EQ(keys.read(), batch[i].code) << "key " << i;
            }
        }
        EXPECT_FALSE(keys.keyWaiting()) << c.before << " waiting, " << c.typed << " typed";
    }
}

}  // namespace zm
