#include "platform/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>
#include <vector>

namespace zm {
namespace {

std::vector<int> typed(const char* utf8) {
    std::vector<TypedKey> keys;
    translateText(utf8, keys);
    std::vector<int> out;
    for (TypedKey k : keys) {
        EXPECT_EQ(k.code, 0);
        out.push_back(k.ch);
    }
    return out;
}

TEST(WindowTextInput, CharactersArriveAsCodePage437Bytes) {
    struct Case {
        const char* utf8;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"q", {'q'}},
        {"\xC3\xA9", {130}},  // e acute
        {"\xC3\xA9"
         "a\xC3\xBC",
         {130, 'a', 129}},     // several characters in one event
        {"\xE2\x82\xAC", {}},  // the euro sign: the code page has none
        {"a\xE2\x82\xAC"
         "b",
         {'a', 'b'}},         // only the missing one is dropped
        {"\xC2\xA3", {156}},  // pound
        {"\xC2\xA2\xC2\xA5\xC2\xBB", {155, 157, 175}},
        {"\xF0\x9F\x98\x80", {}},  // an emoji, four bytes
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed(c.utf8), c.bytes) << c.utf8;
    }
}

}  // namespace
}  // namespace zm
