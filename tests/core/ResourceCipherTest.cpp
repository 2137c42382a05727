/*
 * Pins the resource cipher from the key to the stored bytes. A key is first turned into a table,
 * and that table drives both directions: enciphering appends a three-byte marker, and deciphering
 * works in place and returns the shorter length when it finds the marker at the end. Bytes without
 * it come back unchanged. Fixed vectors guard the format, round trips guard the two directions
 * against each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, \xAF is -81 and shifting it would give a negative index.
        const unsigned char c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string marker() {
    return std::string("\xAF\x54\x51", 3);
}

ResourceCipher::Table tableFor(const std::string& key) {
    ResourceCipher::Table table;
    EXPECT_TRUE(ResourceCipher::buildTable(key, table));
    return table;
}

// Takes the bytes by value, since the cipher overwrites its buffer, and cuts them to the returned
// length. For an empty string the pointer is to the terminator and the size is 0.
std::string decipher(const ResourceCipher::Table& table, std::string bytes) {
    const size_t n =
        ResourceCipher::decipher(table, reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
    bytes.resize(n);
    return bytes;
}

}  // namespace

// Pinned output of the shipped constants and key: any change to the constants, the table building
// or the stream makes every enciphered resource unreadable, and only a fixed vector notices.
TEST(ResourceCipher, PinnedVectorOfTheShippedConstants) {
    const ResourceCipher::Table table = tableFor(ResourceKeySetting::defaultKey());
    // Running sum from 29: 29 + 'H' (72) = 101, + 'q' (113) = 214, + '3' (51) = 265 mod 251 = 14.
    EXPECT_EQ(table[0], 101);
    EXPECT_EQ(table[1], 214);
    EXPECT_EQ(table[2], 14);
    EXPECT_EQ(table[255], 44);

    // The 13 plain bytes and the marker af5451 make 16 bytes, so 32 hex digits: nothing is padded.
    EXPECT_EQ(hex(ResourceCipher::encipher(table, "HELLO, Vimsy!")), "2d925c2997394cb37506bc7c6caf5451");

    // The stream itself, beyond the first pick window and past a table wrap.
    std::string zeros(4096, '\0');
    // Zeros lay the XOR stream bare. Its first byte is 0x65, and 'H' 0x48 ^ 0x65 = 0x2d, the first
    // byte of the vector above.
    const std::string stream = ResourceCipher::encipher(table, zeros);
    struct Case {
        size_t at;
        unsigned char byte;
    } cases[] = {{0, 0x65},   {1, 0xd7},   {3, 0x65},   {130, 0x15}, {131, 0x6a}, {132, 0xe2},
                 {255, 0xdc}, {256, 0xdd}, {300, 0x06}, {511, 0x73}, {4095, 0xc9}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(stream[c.at]), c.byte) << "at " << c.at;
    }
}

TEST(ResourceCipher, DecipherHandlesMarkerEdges) {
    const ResourceCipher::Table table = tableFor(ResourceKeySetting::defaultKey());
    const char raw[] = "{\"widgetTree\": {}}\n\xff\x00\x80 bytes";
    // The explicit length keeps the zero byte inside the text and drops only the terminator.
    const std::string plain(raw, sizeof raw - 1);
    struct Case {
        const char* name;
        std::string stored;
        std::string expected;
    } cases[] = {
        {"marker only", marker(), ""},
        {"round trip", ResourceCipher::encipher(table, plain), plain},
        {"empty", "", ""},
        {"one byte", "\xAF", "\xAF"},
        {"two bytes of the marker", "\x54\x51", "\x54\x51"},
        {"wrong last marker byte", "abc\xAF\x54\x52", "abc\xAF\x54\x52"},
        {"marker not at the end", "\xAF\x54\x51xyz", "\xAF\x54\x51xyz"},
        {"plain text", "plain text", "plain text"},
    };
    for (const Case& c : cases) EXPECT_EQ(decipher(table, c.stored), c.expected) << c.name;
}

TEST(ResourceCipher, BytesWithTheHighBitSet) {
    // Every byte value survives, whether char is signed or not on the target.
    const ResourceCipher::Table table = tableFor(ResourceKeySetting::defaultKey());
    std::string all;
    // Three rounds put each byte value at three offsets, 256 apart, and run past the end of the
    // table.
    for (int i = 0; i < 256 * 3; ++i) all += static_cast<char>(i & 0xFF);
    const std::string stored = ResourceCipher::encipher(table, all);
    // Cut to the plain length, as the marker alone would make the two differ.
    EXPECT_NE(stored.substr(0, all.size()), all);
    EXPECT_EQ(decipher(table, stored), all);
}

TEST(ResourceCipher, KeysMustBeNonEmptyPrintableAscii) {
    // Space (0x20) and '~' (0x7E) are the ends of the accepted range, and 0x7F lies just past it.
    struct Case {
        std::string key;
        bool valid;
    } cases[] = {
        {"", false},          {"k", true},
        {" ~", true},         {std::string("a\0b", 3), false},
        {"tab\there", false}, {"caf\xC3\xA9", false},
        {"\x7F", false},      {"Hq3Tr7Vx1Nc5Bz9Lm2Wd6Ks8Pf4Gy0Ju", true},
    };
    for (const Case& c : cases) {
        ResourceCipher::Table table;
        // Filled first, so the zeros expected after a refusal show that buildTable itself cleared
        // the table.
        table.fill(7);
        EXPECT_EQ(ResourceCipher::isValidKey(c.key), c.valid) << hex(c.key);
        EXPECT_EQ(ResourceCipher::buildTable(c.key, table), c.valid) << hex(c.key);
        if (!c.valid) {
            for (unsigned char b : table) ASSERT_EQ(b, 0) << hex(c.key);
        }
    }
    // A short key is walked round and round: "k" gives a plain arithmetic running sum.
    ResourceCipher::Table table;
    ASSERT_TRUE(ResourceCipher::buildTable("k", table));
    // 'k' is 107, so the first entry is 136 and the tenth is 29 + 1070 = 1099 mod 251 = 95.
    EXPECT_EQ(table[0], (29 + 'k') % 251);
    EXPECT_EQ(table[9], (29 + 10 * 'k') % 251);
}
