#pragma once

#include <cstdio>
#include <string>

// Node names of the bedroom's layouts are numbered ("clothe_%02d", "%02d%c"): one formatted name.
inline std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}

inline std::string numbered(const char* format, int a, int b) {
    char text[48];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}
