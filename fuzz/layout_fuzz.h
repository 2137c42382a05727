#pragma once

#include <cstddef>
#include <cstdint>

// One layout generation read from the input and played a few frames; the two layout targets share
// this and differ in the generation they force.
int fuzzLayout(const uint8_t* data, size_t size, bool firstGeneration);
