#pragma once

#include <vector>

#include "rapidjson/document.h"

// The ease of a key in a compact source: a name ("linear", "sineIn" ... "bounceInOut", in the
// layout editor's numbering, which both generations share), the editor's number itself, or
// [x1, y1, x2, y2], the two inner points of a custom curve from (0, 0) to (1, 1).
class LayoutEase {
public:
    // False for an unknown name or a malformed curve. `points` is filled for a custom curve only.
    static bool read(const rapidjson::Value& value, int* type, std::vector<double>* points);
};
