#pragma once

#include <string>

#include "engine/math/Color.h"

// One span of marked-up text: its colour and its text (UTF-8).
struct FormatString {
    engine::Color3B color;
    std::string text;
};
