#pragma once

#include <string>

namespace engine {

// Finds installed font files by family name through fontconfig. Safe from any thread.
class SystemFontLocator {
public:
    // The family used for an empty name, and the one that covers Chinese text.
    static const char* const DEFAULT_FAMILY;  // "DejaVu Sans"
    static const char* const CJK_FAMILY;      // "WenQuanYi Micro Hei"

    struct Match {
        std::string file;
        int faceIndex = 0;
    };

    // fontconfig's best match for the family (an unknown family gets its closest substitute).
    // False, with a log line, only when fontconfig knows no font at all.
    static bool find(const std::string& family, Match* match);
};

}  // namespace engine
