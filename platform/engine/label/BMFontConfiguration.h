#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// A bitmap font description in the AngelCode text format: "info", "common", "page", "chars",
// "char", "kernings" and "kerning" lines of key=value pairs (values may be quoted). Unknown lines
// and keys are skipped; missing numbers read as 0.
class BMFontConfiguration {
public:
    struct Char {
        char32_t id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };
    struct Kerning {
        char32_t first = 0;
        char32_t second = 0;
        int amount = 0;
    };

    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    int pages = 0;
    std::map<int, std::string> pageFiles;  // id -> file as written, relative to the .fnt's folder
    std::vector<Char> chars;
    std::vector<Kerning> kernings;

    // False, with the reason in `error`, when the text has no "common" line or no characters.
    bool parse(const std::string& text, std::string* error);
};

}  // namespace engine
