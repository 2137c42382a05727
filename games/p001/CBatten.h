#pragma once

// What a cracked batten remembers: how many strikes it has taken.
class CBatten {
public:
    int getHits() const { return _hits; }
    int hit() { return ++_hits; }

private:
    int _hits = 0;
};
