#pragma once

// The loft clock's hands as numbers: the minute hand's whole rotation since the dial went on (it
// runs past 360 and below 0), the hour hand that follows it, and the hour marks at which the loft
// mends one sundry while time runs back.
class ClockHands {
public:
    // A quarter past eight, with the last hour mark well ahead so that turning back mends first at
    // eight o'clock.
    static constexpr float kStartMinutes = 2970.f;
    static constexpr float kStartMark = 3240.f;

    // The hand's turn for a finger that moved `h` degrees about the dial (clockwise positive):
    // slowed on big moves and capped, so that one move turns the hand at most 33.6 degrees.
    static float turnFor(float h);
    // Whether the minute hand stands within 10 degrees of twelve.
    static bool nearTwelve(float minutes);
    // The hour hand for a minute hand at `minutes`.
    static float hourFor(float minutes);

    void start();
    void turn(float delta) { _minutes += delta; }
    // Call after each turn: true when the hour hand has moved, the minute hand stands at twelve and
    // more than 710 degrees lie between here and the last mark, which then moves here.
    bool passHourMark();

    float minutes() const { return _minutes; }
    float hour() const { return hourFor(_minutes); }
    float mark() const { return _mark; }
    float touchBegin() const { return _touchBegin; }
    void beginTouch() { _touchBegin = _minutes; }
    // Forward turning is given back when the finger lifts.
    bool endedForwards() const { return _minutes > _touchBegin; }
    void backToTouchBegin() { _minutes = _touchBegin; }

private:
    float _minutes = 0.f;
    float _touchBegin = 0.f;
    float _mark = 0.f;
    float _lastHour = 0.f;
};
