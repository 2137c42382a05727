#pragma once

#include <string>
#include <vector>

// Reads and writes the game's persisted progress in the engine's key-value store. Every write is
// flushed before it returns. A stored value that does not read as what its key holds (a counter
// that is not a whole number, a flag that is neither "true" nor "false", a list entry that is not a
// whole number) gives the caller's default and one log line naming the key: a hand-edited or
// damaged store never stops the game, and the next write puts a good value back.
class ProgressStore {
public:
    ProgressStore() = delete;

    static int readInt(const char* key, int defaultValue);
    // The same for a number the game holds only within low to high: one outside is clamped, said
    // in one log line and stored clamped, so the next read is quiet.
    static int readInt(const char* key, int defaultValue, int low, int high);
    static bool readBool(const char* key, bool defaultValue);
    static void writeInt(const char* key, int value);
    // Writes between these two reach the store together at the commit, or not at all.
    static void beginTransaction();
    static void commitTransaction();
    static void writeBool(const char* key, bool value);

    // The stored list of whole numbers joined by ','; empty when the key is absent or empty.
    // Entry i that does not parse reads as fallback[i] (0 past fallback's end).
    static std::vector<int> readList(const char* key, const std::vector<int>& fallback = {});
    // The same without the log line: `bad` tells whether an entry was replaced, for a caller that
    // also repairs the list's length and says so in one line.
    static std::vector<int> readList(const char* key, const std::vector<int>& fallback, bool& bad);
    static void writeList(const char* key, const std::vector<int>& list);
    // Clamps every entry into low to high; true when one was outside.
    static bool clampEach(std::vector<int>& list, int low, int high);
    // The same parse of a text; `bad` tells whether an entry was replaced.
    static std::vector<int> parseList(const std::string& text, const std::vector<int>& fallback, bool& bad);

    // Parses a whole decimal number (optional sign, nothing else); false when the text is not one
    // or does not fit an int.
    static bool parseInt(const std::string& text, int& out);
};
