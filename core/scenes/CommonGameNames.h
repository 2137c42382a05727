#pragma once

#include <string>

#include "core/scenes/PLoader.h"

// The screens' names, for logs, analytics and the scene base.
namespace Common {

// "Map", "P001" to "P012", "Book", "Cloth", "Welcome"; any other number is "P" and the number with
// at least three digits ("P043", "P1234").
std::string getGameName(GameNumber number);
// The number whose name is exactly `name`; otherwise the integer the text holds after its first
// character ("P020" gives 20, "X" and "map" give 0). An empty name gives 0.
GameNumber getGameNumber(const std::string& name);

}  // namespace Common
