#pragma once

#include <array>
#include <cstddef>
#include <string>

// The byte-wise XOR stream that enciphers resource files. Enciphering and deciphering are the same
// step; an enciphered file ends with a 3-byte marker. The constants below are shared by the game's
// file layer and the encipher tool, so they are fixed once here: changing any of them makes every
// enciphered resource unreadable.
class ResourceCipher {
public:
    using Table = std::array<unsigned char, 256>;

    static constexpr int kStartSum = 29;       // start of the running key sum
    static constexpr int kTableModulus = 251;  // each table entry is the running sum modulo this
    static constexpr int kPickSpan = 97;       // position i picks entry i mod ((i mod span) + base)
    static constexpr int kPickBase = 131;
    static constexpr int kKeyModulus = 256;  // the key byte is (i + entry) modulo this

    static constexpr std::size_t kMarkerSize = 3;
    static constexpr unsigned char kMarker[kMarkerSize] = {0xAF, 0x54, 0x51};  // 0xAF "TQ"

    // Non-empty and printable ASCII only: other keys would divide by zero or give entries outside
    // the table's range.
    static bool isValidKey(const std::string& key);

    // Fills the table from the key; false (table all zero) when the key is not valid.
    static bool buildTable(const std::string& key, Table& table);

    // XORs the first n bytes with the stream.
    static void apply(const Table& table, unsigned char* data, std::size_t n);

    static bool endsWithMarker(const unsigned char* data, std::size_t n);

    // Deciphers in place when the buffer ends with the marker and returns the size without it;
    // any other buffer is left as it is and its size returned.
    static std::size_t decipher(const Table& table, unsigned char* data, std::size_t n);

    // The stored form of a plain file: the stream applied, then the marker.
    static std::string encipher(const Table& table, const std::string& plain);
};

static_assert(ResourceCipher::kStartSum > 0, "start sum must be positive");
static_assert(ResourceCipher::kTableModulus > 0 && ResourceCipher::kTableModulus <= 256,
              "table entries must fit a byte");
static_assert(ResourceCipher::kPickSpan > 0 && ResourceCipher::kPickBase > 0 &&
                  ResourceCipher::kPickSpan - 1 + ResourceCipher::kPickBase <= 256,
              "picked entries must lie inside the table");
static_assert(ResourceCipher::kKeyModulus > 0 && ResourceCipher::kKeyModulus <= 256,
              "key bytes must fit a byte");
