#pragma once

#include <string>

// A named event of the skeleton with its default values.
struct spEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};
