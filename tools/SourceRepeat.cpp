/*
 * Writes each entry of a JSON list out as full copies, depth first, then searches the result for
 * variables that nothing filled. expandEntries() checks an entry's repeat keys, deep-copies the
 * entry for each copy, puts in the overrides and variables, then the counter, then the position,
 * and last calls itself on the copy's children, so inner repeats see the outer values already
 * written in. Nothing is kept between calls: new values come from the caller's allocator, and a
 * failure returns false with its message in *error, which must not be null.
 */
#include "tools/SourceRepeat.h"

#include <cstdlib>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace {

using rapidjson::Value;

// Walks arrays and objects to every text at or below the value and edits it in place. Member names
// are not touched, so a token in a key stays as it is.
void substitute(Value& value, const std::string& token, const std::string& text,
                rapidjson::Document::AllocatorType& alloc) {
    if (value.IsString()) {
        std::string s(value.GetString(), value.GetStringLength());
        bool changed = false;
        // The search resumes behind the inserted text, so a text that itself contains the token is
        // not replaced again and the loop ends.
        for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + text.size())) {
            s.replace(at, token.size(), text);
            changed = true;
        }
        if (changed) value.SetString(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), alloc);
    } else if (value.IsArray()) {
        for (auto& item : value.GetArray()) substitute(item, token, text, alloc);
    } else if (value.IsObject()) {
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            substitute(it->value, token, text, alloc);
    }
}

// A variable of a copy ("$name" in its "each" entry) put in: a text that is the token alone takes
// the variable's value whatever its type ("color": "{$color}" becomes the colour list); inside a
// longer text a text or number variable is written in.
bool putVariable(Value& value, const std::string& token, const Value& variable,
                 rapidjson::Document::AllocatorType& alloc) {
    if (value.IsString()) {
        const std::string s(value.GetString(), value.GetStringLength());
        if (s == token) {
            // A deep copy, because the same variable may be needed by several texts, and a number
            // stays a number here.
            value.CopyFrom(variable, alloc);
            return true;
        }
        // Tested before the variable's type, so a list variable fails only on a longer text that
        // really uses it.
        if (s.find(token) == std::string::npos) return true;
        std::string text;
        if (variable.IsString()) {
            text = variable.GetString();
        } else if (variable.IsInt64()) {
            text = std::to_string(variable.GetInt64());
        } else if (variable.IsNumber()) {
            // The JSON writer gives the short form, 0.5 as "0.5", where std::to_string would give
            // "0.500000".
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.Double(variable.GetDouble());
            text = buffer.GetString();
        } else {
            return false;  // a list or an object cannot stand inside a text
        }
        substitute(value, token, text, alloc);
    } else if (value.IsArray()) {
        for (auto& item : value.GetArray())
            if (!putVariable(item, token, variable, alloc)) return false;
    } else if (value.IsObject()) {
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            if (!putVariable(it->value, token, variable, alloc)) return false;
    }
    return true;
}

// The first "{$name}" left in a text, once every repeat has put its variables in.
std::string leftVariable(const Value& value) {
    if (value.IsString()) {
        const std::string s(value.GetString(), value.GetStringLength());
        const size_t at = s.find("{$");
        // For "color {$c} x" the token starts at 6 and closes at 9, so four characters, "{$c}",
        // are returned for the message. A plain counter such as "{j}" is not looked for and stays
        // as text.
        return at == std::string::npos ? std::string() : s.substr(at, s.find('}', at) - at + 1);
    }
    if (value.IsArray()) {
        for (const auto& item : value.GetArray())
            if (std::string left = leftVariable(item); !left.empty()) return left;
    } else if (value.IsObject()) {
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            if (std::string left = leftVariable(it->value); !left.empty()) return left;
    }
    return std::string();
}

// Looks only at the entry's own three keys, not inside its children. The whole text has to be read
// as a number: "12" becomes 12, while "12a" and an empty text stay texts.
void numberTexts(Value& entry) {
    if (!entry.IsObject()) return;
    for (const char* key : {"tag", "z", "actionTag"}) {
        auto it = entry.FindMember(key);
        if (it == entry.MemberEnd() || !it->value.IsString()) continue;
        char* end = nullptr;
        const long n = std::strtol(it->value.GetString(), &end, 10);
        if (end && *end == '\0' && end != it->value.GetString()) it->value.SetInt(static_cast<int>(n));
    }
}

// A missing key counts as success and leaves x and y alone, so the caller must set their defaults
// first. Both numbers are checked before either is written.
bool pairOf(const Value& entry, const char* key, double* x, double* y) {
    auto it = entry.FindMember(key);
    if (it == entry.MemberEnd()) return true;
    const Value& v = it->value;
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    *x = v[0].GetDouble();
    *y = v[1].GetDouble();
    return true;
}

}  // namespace

bool SourceRepeat::expand(const Value& list, Value* out, rapidjson::Document::AllocatorType& alloc,
                          std::string* error) {
    // Only what this call appends is searched for leftover variables; entries already in the list
    // are not looked at again.
    const rapidjson::SizeType before = out->Size();
    if (!expandEntries(list, out, alloc, error)) return false;
    for (rapidjson::SizeType i = before; i < out->Size(); ++i) {
        const std::string left = leftVariable((*out)[i]);
        if (!left.empty()) return *error = "no repeat gives " + left, false;
    }
    return true;
}

// On failure the list may already hold the copies made before the faulty entry.
bool SourceRepeat::expandEntries(const Value& list, Value* out, rapidjson::Document::AllocatorType& alloc,
                                 std::string* error) {
    if (!list.IsArray()) return *error = "a list is not an array", false;
    for (const Value& entry : list.GetArray()) {
        if (!entry.IsObject()) return *error = "an entry of a list is not an object", false;
        auto count = entry.FindMember("count");
        auto each = entry.FindMember("each");
        const bool repeated = count != entry.MemberEnd() || each != entry.MemberEnd();
        int n = 1;
        if (count != entry.MemberEnd()) {
            if (!count->value.IsInt() || count->value.GetInt() < 1 || count->value.GetInt() > 1000)
                return *error = "\"count\" must be a whole number from 1 to 1000", false;
            n = count->value.GetInt();
        }
        if (each != entry.MemberEnd()) {
            if (!each->value.IsArray() || each->value.Empty())
                return *error = "\"each\" must be a list of objects", false;
            for (const Value& o : each->value.GetArray())
                if (!o.IsObject()) return *error = "\"each\" must be a list of objects", false;
            if (count != entry.MemberEnd() && static_cast<int>(each->value.Size()) != n)
                return *error = "\"count\" and the length of \"each\" differ", false;
            // "each" alone sets the number of copies; a "count" beside it has to agree, which also
            // keeps the index into "each" within range below.
            n = static_cast<int>(each->value.Size());
        }
        // Needs the final n: with wrap equal to n, every copy falls in row 0 and "rowStep" has no
        // effect unless "wrap" is given.
        int from = 1, wrap = n;
        std::string index = "i";
        double stepX = 0, stepY = 0, rowX = 0, rowY = 0, posX = 0, posY = 0;
        if (auto it = entry.FindMember("from"); it != entry.MemberEnd()) {
            if (!it->value.IsInt()) return *error = "\"from\" is not a whole number", false;
            from = it->value.GetInt();
        }
        if (auto it = entry.FindMember("wrap"); it != entry.MemberEnd()) {
            if (!it->value.IsInt() || it->value.GetInt() < 1)
                return *error = "\"wrap\" must be 1 or more", false;
            wrap = it->value.GetInt();
        }
        if (auto it = entry.FindMember("index"); it != entry.MemberEnd()) {
            if (!it->value.IsString() || it->value.GetStringLength() == 0)
                return *error = "\"index\" must name the counter", false;
            index = it->value.GetString();
        }
        if (!pairOf(entry, "step", &stepX, &stepY) || !pairOf(entry, "rowStep", &rowX, &rowY) ||
            !pairOf(entry, "pos", &posX, &posY))
            return *error = "\"pos\", \"step\" and \"rowStep\" must be [x, y]", false;
        if (!repeated) {
            for (const char* key : {"from", "wrap", "index", "step", "rowStep"})
                if (entry.HasMember(key))
                    return *error =
                               std::string("\"") + key + "\" belongs to a repeat (\"count\" or \"each\")",
                           false;
        }
        for (int c = 0; c < n; ++c) {
            // Each copy starts from the untouched entry, so one copy's overrides cannot leak into
            // the next. The repeat keys are then removed to keep them out of the result.
            Value copy(entry, alloc);
            for (const char* key : {"count", "each", "from", "wrap", "index", "step", "rowStep"})
                copy.EraseMember(key);
            if (repeated) {
                if (each != entry.MemberEnd()) {
                    // Members are taken in their written order, so a variable reaches an override
                    // of the same object only if the override comes before it.
                    for (auto it = each->value[c].MemberBegin(); it != each->value[c].MemberEnd(); ++it) {
                        if (it->name.GetStringLength() > 1 && it->name.GetString()[0] == '$') {
                            const std::string token = "{" + std::string(it->name.GetString()) + "}";
                            if (!putVariable(copy, token, it->value, alloc))
                                return *error = "variable " + token + " is a list or object inside a text",
                                       false;
                            continue;
                        }
                        Value v(it->value, alloc);
                        if (copy.HasMember(it->name)) {
                            copy[it->name] = v;
                        } else {
                            copy.AddMember(Value(it->name, alloc), v, alloc);
                        }
                    }
                }
                // Runs after the overrides and variables, so a "{i}" inside them is filled too. It
                // also reaches the children: "b{i}_{j}" in the second copy becomes "b2_{j}" before
                // an inner repeat counts j.
                substitute(copy, "{" + index + "}", std::to_string(from + c), alloc);
                numberTexts(copy);
                // A copy whose "each" gives its own "pos" stands where it says.
                const bool ownPos = each != entry.MemberEnd() && each->value[c].HasMember("pos");
                if (copy.HasMember("pos") && !ownPos) {
                    // With "wrap" 3, c = 4 is column 1, row 1: "pos" [10, 20], "step" [5, 0] and
                    // "rowStep" [0, -8] give [15, 12]. An entry without "pos" gets none, whatever
                    // its steps.
                    const int col = c % wrap, row = c / wrap;
                    Value pos(rapidjson::kArrayType);
                    pos.PushBack(posX + stepX * col + rowX * row, alloc)
                        .PushBack(posY + stepY * col + rowY * row, alloc);
                    copy["pos"] = pos;
                }
            }
            // Done for plain entries as well, so a repeat nested under an entry that is not
            // repeated is still expanded.
            if (auto kids = copy.FindMember("children"); kids != copy.MemberEnd()) {
                Value expanded(rapidjson::kArrayType);
                if (!expandEntries(kids->value, &expanded, alloc, error)) return false;
                kids->value = expanded;
            }
            // RapidJSON moves the value into the array, so copy is null afterwards and must not be
            // read.
            out->PushBack(copy, alloc);
        }
    }
    return true;
}
