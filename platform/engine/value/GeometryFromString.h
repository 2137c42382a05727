#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {

// Point, size and rect texts of property lists: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Numbers read
// as atof does; a text of any other shape gives zero.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

}  // namespace engine
