#pragma once

// The rules of drawing one of the UFO screen's six pictures in one stroke: which four lights of
// the 5 x 6 grid a picture has (its light order 0 to 3), which steps between them follow the
// picture's lines, and when a stroke has drawn it all. A stroke is fed the light order of each
// light the finger reaches; the light last reached never counts again as touched.
class LightStroke {
public:
    enum class Outcome {
        Reached,    // a new light, or picture 1's one return to light 0: the stroke goes on
        Completed,  // the picture is drawn
        Wrong,      // the stroke left the picture's lines
    };

    static constexpr int kPictures = 6;
    static constexpr int kLights = 4;
    // The (row, column) of each picture's lights, in light order.
    static const int kLightCells[kPictures][kLights][2];

    // May a stroke of the picture go from light order a to b?
    static bool isCorrectStep(int picture, int a, int b);

    void begin(int picture, int startLight);
    Outcome moveTo(int light);
    void reset() { *this = LightStroke(); }

    bool isActive() const { return _start >= 0; }
    int startLight() const { return _start; }
    int lastLight() const { return _last; }
    bool isReached(int light) const { return _reached[light]; }
    int reachedCount() const;

private:
    bool isComplete(int light) const;

    int _picture = 0;
    int _start = -1;
    int _last = -1;
    bool _reached[kLights] = {};
};
