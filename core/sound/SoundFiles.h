#pragma once

#include <string>
#include <vector>

// Splits a sound row's list at every `separator`: "a::b" gives "a", "" and "b", and an empty text
// gives one empty piece. Sound rows join file paths with ':' and blocker keys with ','.
std::vector<std::string> splitSoundList(const std::string& text, char separator);
