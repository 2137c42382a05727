#pragma once

#include <functional>
#include <vector>

// The stitch rules of one hole: eight points in four columns (point k is in column k / 2), to be
// sewn in the order of one of five lines. The first point of the line is where the needle starts.
// A stitch may go only to a point not sewn yet whose column equals or neighbours the column of the
// last one.
class StitchLine {
public:
    static constexpr int kLineCount = 5;
    static constexpr int kPointCount = 8;

    // The points of line 1..5 in sewing order; null for another number.
    static const int* pointsOf(int line);
    static int columnOf(int point) { return point / 2; }

    // Takes line 1..5 (any other number is taken as line 1) and starts it again.
    void setLine(int line);
    int getLine() const { return _line; }
    const std::vector<int>& getPattern() const { return _pattern; }
    const std::vector<int>& getSewn() const { return _sewn; }
    int current() const { return _sewn.empty() ? -1 : _sewn.back(); }
    bool isSewn(int point) const;

    // Back to the first point alone.
    void reset();
    // The first point of the line, in line order, that may be stitched next and for which `near`
    // holds; -1 when there is none.
    int nextStitch(const std::function<bool(int)>& near) const;
    // Adds the point; false (nothing changes) when the rules do not allow it.
    bool stitch(int point);
    // Takes the last stitch back; the first point is never taken back.
    bool undo();
    // Undo and reset make sense with 2 to 7 points sewn.
    bool canEdit() const { return _sewn.size() >= 2 && _sewn.size() < kPointCount; }
    // True when the line is full or some point may still be stitched.
    bool haveContactHint() const;
    // -1 while fewer than eight points are sewn, 1 for the line's own order, 0 for another.
    int result() const;

private:
    bool allowed(int point) const;

    int _line = 1;
    std::vector<int> _pattern;
    std::vector<int> _sewn;
};
