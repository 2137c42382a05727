#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/popup/FormatString.h"

namespace engine {
class Label;
}

// The colour mark-up of message texts: "<color=RRGGBB>text</color>" colours its text, everything
// else is white. Tags do not nest.
//
// Text that is not a well-formed colour tag stays text: a "<" (or "</") not followed by "color" is
// dropped and what follows is read as text; an opening tag without its closing ">" is plain text,
// all of it; an opening tag without "</color>" colours the rest of the text.
class SimpleHtmlParse {
public:
    SimpleHtmlParse() = delete;

    // Red from bits 16 to 23, green from 8 to 15, blue from 0 to 7.
    static engine::Color3B colorFromRGB(uint32_t rgb);

    static std::vector<FormatString> parseString(const std::string& text);

    // The label shows the spans' texts one after another, each letter in its span's colour.
    static void formatLabelWithColor(engine::Label* label, const std::string& text);
};
