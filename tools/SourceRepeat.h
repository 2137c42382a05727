#pragma once

#include <string>

#include "rapidjson/document.h"

// Repeated entries of a compact source, written once: an entry with "count": n (or "each": [...],
// one object of overrides per copy) stands for n copies. In every text of a copy, "{i}" becomes
// the copy's number ("from", 1 by default; "index": "j" names the counter, so a repeat inside a
// repeat keeps its own). "step": [dx, dy] moves the "pos" of each copy on from the one before;
// with "wrap": k the copies fill rows of k, each row moved by "rowStep": [dx, dy]. A text member
// named "tag", "z" or "actionTag" that reads as a whole number after the counter went in becomes
// that number, so "tag": "{i}" numbers the copies. A member of an "each" object whose name starts
// with "$" is a variable of that copy rather than an override: "{$name}" takes its value in every
// text of the copy and its children (a text that is the token alone takes the value whatever its
// type, so "color": "{$color}" can take a colour list).
class SourceRepeat {
public:
    // Appends the copies of every entry of `list` (an array) to `out` (an array), expanding the
    // entries' own "children" the same way. False with the reason when a repeat is malformed or a
    // "{$name}" is left that no repeat gives.
    static bool expand(const rapidjson::Value& list, rapidjson::Value* out,
                       rapidjson::Document::AllocatorType& alloc, std::string* error);

private:
    static bool expandEntries(const rapidjson::Value& list, rapidjson::Value* out,
                              rapidjson::Document::AllocatorType& alloc, std::string* error);
};
