#pragma once

// The crane's swing over one railing column: the hook goes out and back on either side of the
// column's centre, each half swing a parabola in the phase t. One step per frame moves the phase on
// by a fixed amount, so the swing keeps the frame rate's pace.
class CraneSwing {
public:
    struct Column {
        float centre;
        float minimum;
        float maximum;
    };
    // The four railing columns, by letter index 0..3.
    static const Column kColumns[4];
    static constexpr float kPhaseStep = 0.05f;

    // Sets the column and the starting offset from `side` (0 left, 1 right) and `inset` (0..49: how
    // far in from the column's edge). The hook starts moving right. Returns the offset.
    float start(int letter, int side, float inset);

    // One step. True when the hook moved; then `x` is its new place. A turning step does not move.
    bool step(float& x);

    // Each half swing starts over from its centre after a turn; right after start it keeps the phase.
    void keepPhase() { _recompute = false; }

    const Column& column() const { return _column; }
    float phase() const { return _t; }
    int direction() const { return _dir; }
    float offset() const { return _offset; }

private:
    Column _column{0.f, 0.f, 0.f};
    float _t = 0.f;
    float _a = 0.f;
    float _u = 0.f;
    float _offset = 0.f;
    int _dir = -1;
    bool _recompute = true;
};
