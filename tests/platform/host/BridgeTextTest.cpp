/*
 * Checks strict conversion between UTF-8 and UTF-16: well-formed text survives both ways, bad
 * UTF-8 is either reported or marked, and bad UTF-16 is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/BridgeText.h"

using engine::BridgeText;

TEST(BridgeText, AcceptsOnlyWellFormedUtf8) {
    // Bit patterns alone aren't enough: C0 80 decodes to 0 and E0 80 AF to 0x2F, both of which fit
    // in one byte, and F4 90 80 80 gives 0x110000, one past the limit.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain, with|separators", true},
        {"你好，世界", true},
        {"\xF0\x9F\x99\x82", true},           // U+1F642
        {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
        {"\xC0\x80", false},                  // overlong NUL (Java's modified form)
        {"\xE0\x80\xAF", false},              // overlong '/'
        {"\xED\xA0\xBD\xED\xB8\x82", false},  // a surrogate pair spelt in three-byte forms
        {"\xF4\x90\x80\x80", false},          // past U+10FFFF
        {"\xE4\xBD", false},                  // cut short
        {"a\x80z", false},                    // a lone continuation byte
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(BridgeText::isValidUtf8(text), valid) << testing::PrintToString(text);
}

TEST(BridgeText, RoundTripsThroughUtf16AndMarksBadBytes) {
    for (const std::string text : {"", "abc", "中文|测试,1", "小🙂大"}) {
        const std::u16string units = BridgeText::toUtf16(text);
        std::string back;
        ASSERT_TRUE(BridgeText::toUtf8(units.data(), units.size(), back));
        EXPECT_EQ(back, text);
    }
    // 0x1F642 - 0x10000 = 0xF642; its upper ten bits, 0x3D, give D83D and its lower ten, 0x242,
    // give DE42.
    EXPECT_EQ(BridgeText::toUtf16("\xF0\x9F\x99\x82"), (std::u16string{0xD83D, 0xDE42}));
    // Each bad byte becomes one replacement character; what follows is still read.
    EXPECT_EQ(BridgeText::toUtf16("a\xFF\xE4\xBD"
                                  "b"),
              (std::u16string{u'a', 0xFFFD, 0xFFFD, 0xFFFD, u'b'}));
}

TEST(BridgeText, RefusesUnpairedSurrogates) {
    const std::vector<std::u16string> broken = {
        {0xD83D},
        {u'a', 0xDE42},
        {0xD83D, u'a'},
        {0xDE42, 0xD83D},
    };
    for (const std::u16string& units : broken) {
        // The old content shows that a failed conversion clears the output.
        std::string out = "stale";
        EXPECT_FALSE(BridgeText::toUtf8(units.data(), units.size(), out));
        EXPECT_EQ(out, "");
    }
}
