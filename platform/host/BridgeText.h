#pragma once

#include <string>

namespace engine {

// Texts cross the bridge as UTF-16 on the Java side and as UTF-8 here. The JNI "UTF" calls use
// Java's modified UTF-8, which differs from ours for characters outside the BMP and for NUL, and
// some VMs abort on bytes they do not accept, so the bridge converts itself.
class BridgeText {
public:
    BridgeText() = delete;

    // Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
    static bool isValidUtf8(const std::string& text);
    // Each byte that does not start a well-formed sequence becomes U+FFFD, so whatever we send
    // arrives as a valid Java string.
    static std::u16string toUtf16(const std::string& text);
    // False, with `out` emptied, when the units hold an unpaired surrogate.
    static bool toUtf8(const char16_t* units, size_t count, std::string& out);
};

}  // namespace engine
