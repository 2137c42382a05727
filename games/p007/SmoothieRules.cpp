/*
 * Stateless helpers that pick the next value in a small cycle: an angle, a look from 1 to 4, or a
 * numbered file name.
 */
#include "games/p007/SmoothieRules.h"

#include <cmath>
#include <cstdio>

float SmoothieRules::outlineAngle(int draw, float current) {
    float g = static_cast<float>(draw * 30);
    // With draw 3, g is 90; if current is already 90, the result is 120.
    if (std::fabs(g - current) < 0.01f) g += 30.f;
    return g;
}

int SmoothieRules::nextCupLook(int tag) {
    const int n = tag + 1;
    return n > 4 ? 1 : n;
}

const char* SmoothieRules::cupSkin(int look) {
    switch (look) {
        case 1:
            return "a";
        case 2:
            return "b";
        case 3:
            return "c";
        case 4:
            return "d";
        default:
            return nullptr;
    }
}

std::string SmoothieRules::numberedPicture(const std::string& file, int n, int& number) {
    const size_t mark = file.rfind('_');
    if (mark == std::string::npos || mark + 2 >= file.size()) return std::string();
    // "cup_04.png" wraps to "cup_01.png"; characters that are not digits read as 0 and give 01.
    if (n == -1) {
        const int current = std::atoi(file.substr(mark + 1, 2).c_str());
        n = current > 3 ? 1 : current + 1;
    }
    number = n;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    std::string out = file;
    out.replace(mark + 1, 2, digits);
    return out;
}
