/*
 * Turns the ease of a key into a curve number or, for a custom curve, into a list of points.
 */
#include "tools/LayoutEase.h"

#include <cstring>

namespace {

// A name's index is the number `read` gives for it, "quadOut" being 5, so inserting or moving a
// name renumbers those after it.
const char* const kNames[] = {"linear",     "sineIn",   "sineOut",   "sineInOut",  "quadIn",    "quadOut",
                              "quadInOut",  "cubicIn",  "cubicOut",  "cubicInOut", "quartIn",   "quartOut",
                              "quartInOut", "quintIn",  "quintOut",  "quintInOut", "expoIn",    "expoOut",
                              "expoInOut",  "circIn",   "circOut",   "circInOut",  "elasticIn", "backOut",
                              "backInOut",  "bounceIn", "bounceOut", "bounceInOut"};

}  // namespace

bool LayoutEase::read(const rapidjson::Value& value, int* type, std::vector<double>* points) {
    points->clear();
    if (value.IsInt()) {
        *type = value.GetInt();
        return *type >= 0 && *type < static_cast<int>(std::size(kNames));
    }
    if (value.IsString()) {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (std::strcmp(value.GetString(), kNames[i]) == 0) {
                *type = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    // The end points (0, 0) and (1, 1) are added around the two given, so [0.25, 0.1, 0.25, 1]
    // becomes eight numbers. A failure part way leaves `points` partly filled, so callers must go
    // by the result.
    if (value.IsArray() && value.Size() == 4) {
        *points = {0.0, 0.0};
        for (const auto& n : value.GetArray()) {
            if (!n.IsNumber()) return false;
            points->push_back(n.GetDouble());
        }
        points->push_back(1.0);
        points->push_back(1.0);
        *type = -1;
        return true;
    }
    return false;
}
