/*
 * Checks the conversion between code page 437 bytes and Unicode, for single characters and for
 * UTF-8 strings. Bytes below 32 have visible glyphs, yet typed control characters must reach the
 * same bytes. A character or text that cannot be converted yields nullopt.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <set>

namespace zm {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndTypesBackToItself) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it shows as a space, which is the glyph of byte 0x20 and types
    // back to that.
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " shares its glyph";
        EXPECT_EQ(unicodeToCp437(glyph), std::optional<uint8_t>(static_cast<uint8_t>(b))) << "byte " << b;
    }
}

TEST(Cp437, GlyphsWhereTablesAreEasilyGotWrong) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0D, U'♪'},      {0x1F, U'▼'}, {0x7F, U'⌂'},
        {0x80, U'Ç'}, {0x82, U'é'}, {0x9B, U'¢'}, {0x9D, U'¥'},      {0x9E, U'₧'}, {0xAF, U'»'},
        {0xB3, U'│'}, {0xBA, U'║'}, {0xC5, U'┼'}, {0xCD, U'═'},      {0xE1, U'ß'}, {0xE6, U'µ'},
        {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int{c.byte};
}

TEST(Cp437, TypedAsciiIsItselfControlsIncluded) {
    EXPECT_EQ(unicodeToCp437(U' '), std::optional<uint8_t>(0x20));
    EXPECT_EQ(unicodeToCp437(U'\t'), std::optional<uint8_t>(9));
    // Two characters lead to byte 13: the carriage return typed here and the note that the byte
    // shows.
    EXPECT_EQ(unicodeToCp437(U'\r'), std::optional<uint8_t>(13));
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, Utf8BothWays) {
    // The literal is split because a hex escape takes in every hex digit after it, and the A would
    // become part of \xBA.
    EXPECT_EQ(cp437ToUtf8("\xBA"
                          "A\x82\x01"),
              "║Aé☺");
    EXPECT_EQ(utf8ToCp437("║Aé☺"), std::optional<std::string>("\xBA"
                                                              "A\x82\x01"));
    // Empty text is a valid result, distinct from the nullopt of a failure.
    EXPECT_EQ(utf8ToCp437(""), std::optional<std::string>(""));
}

TEST(Cp437, RejectsBrokenUtf8AndCharactersTheCodePageLacks) {
    // The last two are well-formed UTF-8 but have no byte in the code page; one such character
    // rejects the whole text.
    const char* bad[] = {
        "\xC0\x80",          // overlong
        "\x80",              // a continuation byte alone
        "\xC3",              // cut short
        "\xE2\x95",          // cut short
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond Unicode
        "a€b",
        "😀",
    };
    for (const char* text : bad) EXPECT_EQ(utf8ToCp437(text), std::nullopt) << text;
}

}  // namespace
}  // namespace zm
