#pragma once

#include <vector>

// A closed polygon as (x, y) pairs, for hit tests against bounding boxes.
struct spPolygon {
    std::vector<float> vertices;
};

spPolygon* spPolygon_create(int capacity);
void spPolygon_dispose(spPolygon* self);
// Even-odd rule; points exactly on an edge may fall either way.
bool spPolygon_containsPoint(const spPolygon* self, float x, float y);
bool spPolygon_containsPoint(const float* vertices, int count, float x, float y);
