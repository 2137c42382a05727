#pragma once

// The stretch of a box along one axis, for the separating-axis test.
struct Projection {
    float min = 0.f;
    float max = 0.f;

    float getMin() const { return min; }
    float getMax() const { return max; }
    // Touching counts as overlapping.
    bool overlap(const Projection& other) const { return !(min > other.max || other.min > max); }
};
