/*
 * Judges a one-stroke drawing light by light. begin sets the start, then moveTo checks each step
 * against the picture's lines, marks the light and asks isComplete whether the drawing is done.
 */
#include "games/p006/LightStroke.h"

const int LightStroke::kLightCells[kPictures][kLights][2] = {
    {{0, 0}, {1, 5}, {3, 4}, {4, 0}},  // a ring
    {{1, 4}, {0, 1}, {3, 0}, {3, 4}},  // a triangle 0-1-2 with a tail 0-3
    {{0, 2}, {1, 4}, {4, 1}, {4, 4}},  // a path
    {{0, 1}, {0, 4}, {3, 1}, {3, 4}},  // a ring
    {{1, 0}, {1, 5}, {4, 4}, {2, 3}},  // a ring
    {{1, 1}, {4, 4}, {2, 4}, {4, 2}},  // a path
};

namespace {
bool isRing(int picture) {
    return picture == 0 || picture == 3 || picture == 4;
}
}  // namespace

bool LightStroke::isCorrectStep(int picture, int a, int b) {
    if (a < 0 || a >= kLights || b < 0 || b >= kLights) return false;
    // Neighbours on the ring, wrapping round: from 0 these are 1 and 3, from 3 they are 0 and 2.
    if (isRing(picture)) return b == (a + 1) % 4 || b == (a + 3) % 4;
    if (picture == 1) {
        switch (a) {
            case 0:
                return b != 0;
            case 1:
                return b == 0 || b == 2;
            case 2:
                return b == 0 || b == 1;
            default:
                return b == 0;
        }
    }
    // The paths 0-1-2-3.
    return b == a + 1 || b == a - 1;
}

// The start light indexes _reached unchecked, so it must be 0 to 3.
void LightStroke::begin(int picture, int startLight) {
    reset();
    _picture = picture;
    _start = _last = startLight;
    _reached[startLight] = true;
}

int LightStroke::reachedCount() const {
    int n = 0;
    for (bool reached : _reached) n += reached ? 1 : 0;
    return n;
}

// Called once the stroke has just reached `light`.
bool LightStroke::isComplete(int light) const {
    if (reachedCount() < kLights) return false;
    // A ring is closed only by coming back to the start after all four lights.
    if (isRing(_picture)) return light == _start;
    if (_picture != 1) return true;
    if (_start == 3) return light == 0;
    // A stroke begun at 1 or 2 never completes: light 3 leads only back to 0, which moveTo then
    // rejects.
    if (_start == 1 || _start == 2) return light != 3;
    return true;
}

LightStroke::Outcome LightStroke::moveTo(int light) {
    if (!isActive() || !isCorrectStep(_picture, _last, light)) return Outcome::Wrong;
    if (!_reached[light]) {
        // Marked before isComplete, which counts the marks.
        _reached[light] = true;
        if (isComplete(light)) return Outcome::Completed;
        _last = light;
        return Outcome::Reached;
    }
    if (_picture != 1 || light != 0 || _start == 3)
        return isComplete(light) ? Outcome::Completed : Outcome::Wrong;
    // Picture 1 allows one return to light 0: from a stroke that began there, round the triangle.
    if (reachedCount() == 2 || _start == 1 || _start == 2) return Outcome::Wrong;
    // For example 0-1-2-0 goes on here, and the step to 3 then completes the picture.
    _last = light;
    return Outcome::Reached;
}
