/*
 * Reads and writes JSON on top of RapidJSON. Text goes through parse into a document, whose
 * objects the typed getters then read member by member. Getters given the same error string share
 * it as a sticky flag, so a caller can read many members in a row and check once at the end
 * whether it is still empty.
 */
#include "tools/PackJson.h"

#include <cmath>
#include <cstdint>

#include "rapidjson/error/en.h"

namespace {

// Returns false so that checks can return it directly; the getters with a fallback drop it through
// the comma operator. A null error is accepted here, whereas parse needs a real string and
// overwrites it.
bool setError(std::string* error, const std::string& what) {
    if (error && error->empty()) *error = what;
    return false;
}

}  // namespace

bool PackJson::parse(const std::string& text, rapidjson::Document* document, std::string* error) {
    constexpr unsigned kFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                rapidjson::kParseFullPrecisionFlag;
    document->Parse<kFlags>(text.c_str(), text.size());
    if (!document->HasParseError()) return true;
    const size_t offset = document->GetErrorOffset();
    int line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    *error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
             rapidjson::GetParseError_En(document->GetParseError());
    return false;
}

void PackJson::setUp(Writer* writer) {
    // PrettyWriter indents by four spaces by default, so call this before writing any value.
    writer->SetIndent(' ', 1);
}

void PackJson::number(Writer& writer, double value) {
    // Sums of steps (0.1 + 0.25 ...) come out a hair off; a millionth is finer than any reader
    // looks, and the layouts' readers cut to hundredths, where 1.3499999 would lose a whole step.
    if (std::isfinite(value) && std::fabs(value) < 1e9) value = std::round(value * 1e6) / 1e6;
    // Below 1e15 a whole double converts to int64 exactly, so 2.0 is written as 2.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15) {
        writer.Int64(static_cast<int64_t>(value));
    } else {
        writer.Double(value);
    }
}

double PackJson::getNumber(const rapidjson::Value& object, const char* key, double fallback,
                           std::string* error) {
    // FindMember needs a JSON object, and finds the first of duplicate keys.
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber())
        return setError(error, std::string("\"") + key + "\" is not a number"), fallback;
    return it->value.GetDouble();
}

int PackJson::getInt(const rapidjson::Value& object, const char* key, int fallback, std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    // RapidJSON stores 3.0 as a double, so it is refused here, as is a number beyond 32 bits.
    if (!it->value.IsInt())
        return setError(error, std::string("\"") + key + "\" is not a whole number"), fallback;
    return it->value.GetInt();
}

bool PackJson::getBool(const rapidjson::Value& object, const char* key, bool fallback, std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsBool())
        return setError(error, std::string("\"") + key + "\" is not true or false"), fallback;
    return it->value.GetBool();
}

std::string PackJson::getString(const rapidjson::Value& object, const char* key, const std::string& fallback,
                                std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsString()) return setError(error, std::string("\"") + key + "\" is not a text"), fallback;
    // Passing the length keeps text after an embedded zero character.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

bool PackJson::getPair(const rapidjson::Value& object, const char* key, double* a, double* b,
                       bool allowSingle, std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return true;
    const rapidjson::Value& v = it->value;
    if (allowSingle && v.IsNumber()) {
        *a = *b = v.GetDouble();
        return true;
    }
    // Both elements are checked before either output is written, so a failure leaves the pair
    // unchanged.
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
        return setError(error, std::string("\"") + key + "\" is not [a, b]");
    *a = v[0].GetDouble();
    *b = v[1].GetDouble();
    return true;
}

bool PackJson::getColor(const rapidjson::Value& object, const char* key, int rgb[3], std::string* error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return true;
    const rapidjson::Value& v = it->value;
    if (!v.IsArray() || v.Size() != 3)
        return setError(error, std::string("\"") + key + "\" is not [r, g, b]");
    // Channels are stored as they pass, so [10, 20, 300] fails with the first two already written;
    // don't use rgb after false.
    for (unsigned i = 0; i < 3; ++i) {
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255)
            return setError(error, std::string("\"") + key + "\" has a channel outside 0..255");
        rgb[i] = v[i].GetInt();
    }
    return true;
}
