#include "platform/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace zm {
namespace {

std::vector<int> typed(const char* utf8, int& count) {
    KeyBuffer keys;
    count = translateText(utf8, keys);
    std::vector<int> out;
    while (keys.keyWaiting()) out.push_back(keys.read());
    return out;
}

TEST(WindowTextInput, CharactersArriveAsCodePage437Bytes) {
    struct Case {
        const char* utf8;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"q", {'q'}},
        {"\xC3\xA9", {130}},                       // e acute
        {"\xC3\xA9" "a\xC3\xBC", {130, 'a', 129}},  // several characters in one event
        {"\xE2\x82\xAC", {}},                      // the euro sign: the code page has none
        {"a\xE2\x82\xAC" "b", {'a', 'b'}},          // only the missing one is dropped
        {"\xC2\xA3", {156}},                       // pound
        {"\xC2\xA2\xC2\xA5\xC2\xBB", {155, 157, 175}},
        {"\xF0\x9F\x98\x80", {}},                  // an emoji, four bytes
        {"", {}},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(typed(c.utf8, count), c.bytes) << c.utf8;
        EXPECT_EQ(count, static_cast<int>(c.bytes.size())) << c.utf8;
    }
}

TEST(WindowTextInput, AFullBufferDropsTheRestAndCountsOnlyWhatWentIn) {
    KeyBuffer keys;
    std::string sixteen(16, 'x');
    EXPECT_EQ(translateText(sixteen.c_str(), keys), KeyBuffer::kCapacity);
    EXPECT_EQ(keys.size(), KeyBuffer::kCapacity);
}

}  // namespace
}  // namespace zm
